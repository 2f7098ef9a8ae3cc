// Event raise semantics: the handlers subscribed when a raise began are visited, once each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event.h"

using namespace ms;

TEST(Event, RaiseVisitsSnapshotOfHandlers) {
  Event<int> ev;
  std::vector<std::string> calls;
  SubscriptionId a = 0, b = 0, c = 0;
  a = ev.Add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    ev.Remove(a);  // itself
    ev.Remove(b);  // one not reached yet: still visited by this raise
    c = ev.Add([&](int w) { calls.push_back("c" + std::to_string(w)); });
  });
  b = ev.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  ev.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
  calls.clear();
  ev.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"c2"}));
  EXPECT_EQ(ev.Count(), 1);
  ev.Remove(c);
  ev.Remove(c);  // twice is harmless
  EXPECT_EQ(ev.Count(), 0);
}

TEST(Event, NestedRaiseAndRaiiSubscription) {
  Event<> ev;
  int outer = 0, inner = 0;
  ev.Add([&] {
    if (++outer == 1) ev.Raise();
  });
  {
    Subscription<> s(ev, [&] { ++inner; });
    ev.Raise();
  }
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(inner, 2);
  ev.Raise();
  EXPECT_EQ(inner, 2);  // gone with its subscription
}
