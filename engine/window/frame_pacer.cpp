#include "engine/window/frame_pacer.h"

#include <algorithm>

namespace ms::engine {

bool FramePacer::Due(double nowMs) {
  if (!started_) {
    started_ = true;
    lastCall_ = nowMs;
    next_ = nowMs;
  }
  // The calls' interval, smoothed; a pause (a hidden page, a blocked thread) is not a refresh.
  const double interval = nowMs - lastCall_;
  lastCall_ = nowMs;
  if (interval > 0 && interval < 100) refresh_ += 0.1 * (interval - refresh_);
  const double early = 0.5 * std::min(refresh_, period_);
  if (nowMs < next_ - early) return false;
  // More than a period behind: the schedule starts again from this frame.
  next_ = nowMs - next_ > period_ ? nowMs + period_ : next_ + period_;
  return true;
}

}  // namespace ms::engine
