#pragma once
// The store's in-app review flow (a local stand-in): request a flow, then launch it; both are
// asynchronous operations that complete on a later frame. The stand-in records every request
// and launch.
#include <memory>

namespace ms::review {

struct ReviewInfo {
  int id = 0;
};

// An asynchronous operation: poll IsDone() (for example from a stepped routine's WaitUntil).
struct Operation {
  bool done = false;
  bool error = false;
  ReviewInfo info;
  bool IsDone() const { return done; }
};

class Client {
 public:
  std::shared_ptr<Operation> RequestReviewFlow();
  std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info);
};

std::unique_ptr<Client> CreateClient();
int RequestCount();
int LaunchCount();

}  // namespace ms::review
