#pragma once
// Calls that the outside-service stand-ins answer "on a later frame": each posted call runs in
// the input phase of the first frame after the one it was posted in (a call posted between
// frames runs in the next frame). Calls posted while due calls run wait for a later frame.
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/core/world.h"

namespace ms::engine {

class LaterFrames {
 public:
  explicit LaterFrames(const World& world) : world_(&world) {}

  void Post(std::function<void()> fn) {
    entries_.push_back(Entry{world_->FrameCount(), std::move(fn)});
  }
  // Runs the calls that are due, in the order they were posted (from a service's OnInput).
  void RunDue() {
    const std::int64_t frame = world_->FrameCount();
    while (!entries_.empty() && entries_.front().frame < frame) {
      std::function<void()> fn = std::move(entries_.front().fn);
      entries_.pop_front();
      fn();
    }
  }
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::int64_t frame;
    std::function<void()> fn;
  };
  const World* world_;
  std::deque<Entry> entries_;
};

}  // namespace ms::engine
