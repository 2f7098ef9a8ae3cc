#pragma once
// The share of the canvas's full pixel count that the browser build draws, driven by measured
// frame times: where the machine cannot fill every pixel at the target rate (a phone, or WebGL
// without a GPU), fewer pixels are drawn and the page stretches them, so that the game keeps
// its frame rate. The scale drops at once when a run of frames comes too slow, and rises one
// notch at a time after the frames have held the target for a while; a notch that was tried
// and failed goes back to the size that held and waits twice as long before it is tried
// again, so the size does not see-saw.
#include <vector>

namespace ms::engine {

class PixelScale {
 public:
  struct Settings {
    double targetMs = 1000.0 / 30.0;  // the frame time to hold
    double floor = 0.5;               // the smallest scale (of the full pixel ratio)
    int windowFrames = 15;            // frames judged together
    // The frames come on the target's schedule while the machine keeps up, so a window's mean
    // is the target to within a few tenths of a millisecond: a size whose frames miss it by 2 %
    // (29.4 fps of 30) is too slow, and only one that holds it within 1 % is grown from.
    double slowFactor = 1.02;         // a window is slow when its mean exceeds target * this
    double goodFactor = 1.01;         // and good when its mean stays within target * this
    int goodWindowsToRise = 4;        // good windows in a row before a notch up
    int maxWaitWindows = 64;          // the longest wait before a failed notch is tried again
    double ignoreAboveMs = 400;       // longer gaps are pauses (a blocked page), not frames
  };
  PixelScale() : PixelScale(Settings{}) {}
  explicit PixelScale(Settings s);

  // One frame's interval in milliseconds; true when the scale changed.
  bool AddFrame(double intervalMs);
  double Scale() const { return scale_; }
  // Holds the scale at `scale` (clamped to [floor, 1]) and stops adapting; a value <= 0 adapts again.
  void Pin(double scale);
  bool Pinned() const { return pinned_; }

 private:
  static constexpr double kDown = 0.8, kUp = 1.12;
  Settings s_;
  double scale_ = 1.0;
  bool pinned_ = false;
  std::vector<double> window_;
  int goodWindows_ = 0;
  bool justRose_ = false;    // the last change was a notch up, not yet judged
  double held_ = 1.0;        // the size it rose from
  double failed_ = 2.0;      // the smallest scale a notch up reached and could not hold
  int failedWait_ = 0;       // good windows before a notch up to that scale is tried again
};

}  // namespace ms::engine
