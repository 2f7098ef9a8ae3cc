#pragma once
// The store review stand-in of a world (platform/review.h): requests and launches complete in
// the input phase of a later frame and are counted.
#include <memory>

#include "engine/core/world.h"
#include "engine/services/later_frames.h"
#include "platform/review.h"

namespace ms::engine {

class ReviewService : public Service {
 public:
  ReviewService();

  std::shared_ptr<review::Operation> Request();
  // A launch with information no request gave ends with an error.
  std::shared_ptr<review::Operation> Launch(const review::ReviewInfo& info);
  int Requests() const { return requests_; }
  int Launches() const { return launches_; }
  // Makes the following requests end with an error (the store refused).
  void SetRequestsFail(bool fail) { failRequests_ = fail; }

  void OnInput() override { later_.RunDue(); }

 private:
  LaterFrames later_;
  int requests_ = 0;
  int launches_ = 0;
  int lastInfo_ = 0;
  bool failRequests_ = false;
};

}  // namespace ms::engine
