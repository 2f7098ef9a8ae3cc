#pragma once
// Events: a list of callbacks raised with arguments.
//
// A raise visits exactly the handlers that were subscribed when it began, in subscription
// order: a handler added during a raise is first called by the next raise; a handler removed
// during a raise (by itself or by another handler) is still called by that raise if it had not
// been reached yet, as a snapshot would. Raising allocates nothing.
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace ms {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Subscribes a handler; the id removes it again.
  SubscriptionId Add(Handler h) {
    entries_.push_back(Entry{++lastId_, std::move(h), false, 0});
    return lastId_;
  }
  // Removes a handler; unknown or already removed ids are ignored.
  void Remove(SubscriptionId id) {
    for (auto& e : entries_) {
      if (e.id == id && !e.removed) {
        e.removed = true;
        e.removedAtRaise = raiseSerial_;
      }
    }
    Compact();
  }
  void Clear() {
    for (auto& e : entries_) {
      if (!e.removed) {
        e.removed = true;
        e.removedAtRaise = raiseSerial_;
      }
    }
    Compact();
  }
  // Number of live handlers.
  int Count() const {
    int n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }

  void Raise(Args... args) {
    const std::uint64_t serial = ++raiseSerial_;
    const std::size_t n = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < n; ++i) {
      Entry& e = entries_[i];
      // Removed before this raise began: skip. Removed during it: still visited.
      if (e.removed && e.removedAtRaise < serial) continue;
      if (e.fn) e.fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    SubscriptionId id;
    Handler fn;
    bool removed;
    std::uint64_t removedAtRaise;
  };
  void Compact() {
    if (depth_ != 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }

  std::deque<Entry> entries_;  // a deque keeps a running handler in place while others are added
  SubscriptionId lastId_ = 0;
  std::uint64_t raiseSerial_ = 0;
  int depth_ = 0;
};

// Removes its handler from the event when it goes out of scope (or on Reset).
// The event must outlive the subscription, or the subscription must be Reset first.
template <class... Args>
class Subscription {
 public:
  Subscription() = default;
  Subscription(Event<Args...>& ev, typename Event<Args...>::Handler h)
      : ev_(&ev), id_(ev.Add(std::move(h))) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept : ev_(o.ev_), id_(o.id_) { o.ev_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      ev_ = o.ev_;
      id_ = o.id_;
      o.ev_ = nullptr;
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (ev_) ev_->Remove(id_);
    ev_ = nullptr;
  }
  bool Active() const { return ev_ != nullptr; }

 private:
  Event<Args...>* ev_ = nullptr;
  SubscriptionId id_ = 0;
};

}  // namespace ms
