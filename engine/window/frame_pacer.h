#pragma once
// Which of the display's frames the browser build runs a game frame in. The browser calls once
// per display refresh (60, 90, 120 or 144 times a second, each call a few milliseconds early or
// late); the game runs at its own target (30 or 60 fps). The frames are due on a schedule that
// advances by exactly the target's period, and a call runs the frame that is due when it comes
// no more than half a refresh before it: the frames keep the target's rate on average however
// the calls jitter, instead of losing most of a refresh each time a call comes a little late.
// A machine that cannot keep up runs a frame in every call, and one that has fallen behind
// starts the schedule again rather than running frames back to back to catch up.

namespace ms::engine {

class FramePacer {
 public:
  explicit FramePacer(double periodMs = 1000.0 / 30.0) : period_(periodMs) {}
  void SetPeriod(double periodMs) { period_ = periodMs; }
  // A call from the display at `nowMs`: true when the game runs a frame in it.
  bool Due(double nowMs);

 private:
  double period_;
  double next_ = 0;            // when the next frame is due
  double lastCall_ = 0;
  bool started_ = false;
  double refresh_ = 1000.0 / 60.0;  // the display's refresh interval, as the calls come
};

}  // namespace ms::engine
