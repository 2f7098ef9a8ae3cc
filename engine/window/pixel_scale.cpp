#include "engine/window/pixel_scale.h"

#include <algorithm>
#include <numeric>

namespace ms::engine {

PixelScale::PixelScale(Settings s) : s_(s) {
  s_.floor = std::clamp(s_.floor, 0.05, 1.0);
  window_.reserve(static_cast<size_t>(std::max(1, s_.windowFrames)));
}

void PixelScale::Pin(double scale) {
  pinned_ = scale > 0;
  if (pinned_) scale_ = std::clamp(scale, s_.floor, 1.0);
  window_.clear();
  goodWindows_ = 0;
  justRose_ = false;
}

bool PixelScale::AddFrame(double intervalMs) {
  if (pinned_ || !(intervalMs > 0) || intervalMs > s_.ignoreAboveMs) return false;
  window_.push_back(intervalMs);
  if (static_cast<int>(window_.size()) < std::max(1, s_.windowFrames)) return false;
  const double mean = std::accumulate(window_.begin(), window_.end(), 0.0) / static_cast<double>(window_.size());
  window_.clear();  // each window is judged once, on frames drawn at one size
  const double before = scale_;
  // Notches do not land on exactly the same values twice: "the same size" is within a few per cent.
  auto reaches = [](double scale, double failed) { return scale >= failed * 0.97; };
  if (mean > s_.targetMs * s_.slowFactor) {
    goodWindows_ = 0;
    if (justRose_) {
      // A notch up that did not hold: that size waits twice as long before its next try.
      failed_ = std::min(failed_, scale_);
      failedWait_ = std::min(std::max(failedWait_ * 2, s_.goodWindowsToRise * 2), s_.maxWaitWindows);
    }
    // A notch up that failed goes back to the size it rose from, which held; a size that held
    // before and is slow now steps down.
    scale_ = justRose_ ? held_ : std::max(s_.floor, scale_ * kDown);
    justRose_ = false;
  } else if (mean <= s_.targetMs * s_.goodFactor) {
    if (justRose_ && reaches(scale_, failed_)) {
      failed_ = 2.0;  // the size that failed holds now (the load went)
      failedWait_ = 0;
    }
    justRose_ = false;
    const double next = std::min(1.0, scale_ * kUp);
    const int wait = reaches(next, failed_) ? failedWait_ : s_.goodWindowsToRise;
    if (scale_ < 1.0 && ++goodWindows_ >= wait) {
      goodWindows_ = 0;
      held_ = scale_;
      scale_ = next;
      justRose_ = true;
    }
  } else {
    goodWindows_ = 0;  // between the two: hold the size
  }
  return scale_ != before;
}

}  // namespace ms::engine
