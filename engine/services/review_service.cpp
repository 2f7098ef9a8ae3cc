// The store review stand-in.
#include "engine/services/review_service.h"

namespace ms::engine {

ReviewService::ReviewService() : later_(World::Current()) {}

std::shared_ptr<review::Operation> ReviewService::Request() {
  ++requests_;
  auto op = std::make_shared<review::Operation>();
  const bool fail = failRequests_;
  // A refused request gets id 0 and uses up no number: success, failure, success gives 1, 0, 2.
  const int info = fail ? 0 : ++lastInfo_;
  // The outcome is fixed at the call, so a later SetRequestsFail leaves waiting requests alone.
  // The callback shares ownership of the operation, so the caller may drop its pointer.
  later_.Post([op, fail, info] {
    op->error = fail;
    op->info.id = info;
    op->done = true;
  });
  return op;
}

std::shared_ptr<review::Operation> ReviewService::Launch(const review::ReviewInfo& info) {
  ++launches_;
  auto op = std::make_shared<review::Operation>();
  // Ids are handed out in sequence from 1, so a range test is enough: with lastInfo_ at 2, ids 1
  // and 2 pass while 0 and 3 end with an error.
  const bool known = info.id > 0 && info.id <= lastInfo_;
  later_.Post([op, known, info] {
    op->error = !known;
    op->info = info;
    op->done = true;
  });
  return op;
}

}  // namespace ms::engine

namespace ms::review {
namespace {
engine::ReviewService& Service() { return engine::World::Current().Get<engine::ReviewService>(); }
}  // namespace

std::shared_ptr<Operation> Client::RequestReviewFlow() { return Service().Request(); }
std::shared_ptr<Operation> Client::LaunchReviewFlow(const ReviewInfo& info) {
  return Service().Launch(info);
}
std::unique_ptr<Client> CreateClient() { return std::make_unique<Client>(); }
int RequestCount() { return Service().Requests(); }
int LaunchCount() { return Service().Launches(); }

}  // namespace ms::review
