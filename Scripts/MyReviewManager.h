#pragma once
// Asks the store's in-app review flow for its prompt: request a flow, then launch it. Each
// request has its own review client; a failed request ends quietly.
#include <memory>
#include <optional>

#include "platform/review.h"
#include "platform/scene.h"

namespace ms {

class MyReviewManager : public Component {
 public:
  static MyReviewManager* Inctance;

  // A stepped routine started by the caller on one of its own components. It keeps what it
  // needs itself, so it runs safely to its end even if this manager is gone.
  Routine RequestReview();

  int RequestsStarted() const { return _requests; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<review::Client> _reviewManager;  // the client of the latest request
  std::optional<review::ReviewInfo> _reviewInfo;
  int _requests = 0;
};

}  // namespace ms
