#include "Scripts/MyReviewManager.h"

namespace ms {

MyReviewManager* MyReviewManager::Inctance = nullptr;

void MyReviewManager::OnCreate() { Inctance = this; }

void MyReviewManager::OnDestroy() {
  if (Inctance == this) Inctance = nullptr;
}

Routine MyReviewManager::RequestReview() {
  // The routine runs on the caller's component: it keeps its client and operations itself and
  // reaches this manager only through a checked handle.
  Ref<MyReviewManager> self(this);
  std::shared_ptr<review::Client> client(review::CreateClient());
  ++_requests;
  _reviewManager = client;
  std::shared_ptr<review::Operation> request = client->RequestReviewFlow();
  while (!request->IsDone()) co_await NextFrame();
  if (request->error) co_return;
  const review::ReviewInfo info = request->info;
  if (MyReviewManager* m = self.Get()) m->_reviewInfo = info;
  std::shared_ptr<review::Operation> launch = client->LaunchReviewFlow(info);
  while (!launch->IsDone()) co_await NextFrame();
  if (MyReviewManager* m = self.Get()) m->_reviewInfo.reset();
}

}  // namespace ms
