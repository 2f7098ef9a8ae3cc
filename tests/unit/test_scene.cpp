// The object model and the frame loop: lifecycle order, deferred destruction, routines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/scene.h"
#include "frame_step.h"

using namespace ms;

namespace {


// Records every handler call as "<name>.<handler>".
struct Log {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  // Counts exact matches of the whole line, so "a.start" is not found inside a longer name. Zero
  // means the handler never ran since the log was last cleared.
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : lines) n += l == s ? 1 : 0;
    return n;
  }
  // Gives the position of the first match, which lets a test compare the order of two handlers. An
  // absent line gives -1, lower than any real position.
  int IndexOf(const std::string& s) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return static_cast<int>(i);
    return -1;
  }
};

// A component that writes each handler call to a log it does not own. The pointer is used up to
// OnDestroy, so the log must be declared before the world: locals are destroyed in reverse order,
// and the world's teardown still reaches the log.
struct Probe : Component {
  Log* log = nullptr;
  std::string name;
  // Optional code a test runs from inside the update pass, after the ".update" line is logged. It
  // is how the tests create or destroy objects in the middle of a frame.
  std::function<void()> onUpdate;
  Probe(Log* l, std::string n) : log(l), name(std::move(n)) {}
  void OnCreate() override { log->Add(name + ".create"); }
  void OnEnable() override { log->Add(name + ".enable"); }
  void OnStart() override { log->Add(name + ".start"); }
  void OnUpdate() override {
    log->Add(name + ".update");
    if (onUpdate) onUpdate();
  }
  void OnAfterUpdate() override { log->Add(name + ".after"); }
  void OnDisable() override { log->Add(name + ".disable"); }
  void OnDestroy() override { log->Add(name + ".destroy"); }
};

}  // namespace

TEST(Lifecycle, HandlersRunInFrameOrder) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  GameObject* o = CreateObject("a");
  o->AddComponent<Probe>(&log, "a");
  // No frame has run yet: create and enable happen inside AddComponent, while start waits for the
  // first frame.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a.create", "a.enable"}));
  w.RunFrame(kStep);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.update",
                                                 "a.after"}));
  w.RunFrame(kStep);
  EXPECT_EQ(log.Count("a.start"), 1);
  EXPECT_EQ(log.Count("a.update"), 2);
}

TEST(Lifecycle, ObjectMadeDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  auto* maker = CreateObject("m")->AddComponent<Probe>(&log, "m");
  // The maker updates in both frames below. Without this guard the second frame would make another
  // "late" and the counts would no longer describe a single object.
  bool made = false;
  maker->onUpdate = [&] {
    if (made) return;
    made = true;
    CreateObject("late")->AddComponent<Probe>(&log, "late");
  };
  w.RunFrame(kStep);
  // Creation is immediate even in the middle of an update, but start, update and the after-update
  // pass all leave the new object alone until the next frame, although the after-update pass comes
  // later in this same frame.
  EXPECT_EQ(log.Count("late.create"), 1);
  EXPECT_EQ(log.Count("late.start"), 0);
  EXPECT_EQ(log.Count("late.update"), 0);
  EXPECT_EQ(log.Count("late.after"), 0);
  w.RunFrame(kStep);
  EXPECT_LT(log.IndexOf("late.start"), log.IndexOf("late.update"));
  EXPECT_EQ(log.Count("late.update"), 1);
}

TEST(Lifecycle, DisabledComponentsAndInactiveObjectsAreSkipped) {
  // Each case sets exactly one flag, so the same expectations are checked once for a component
  // switched off itself and once for one switched off through its parent.
  struct Case {
    const char* what;
    bool disableComponent;
    bool deactivateParent;
  };
  for (Case c : {Case{"component off", true, false}, Case{"parent inactive", false, true}}) {
    SCOPED_TRACE(c.what);
    Log log;
    engine::World w;
    GameObject* parent = CreateObject("p");
    GameObject* child = CreateObject("c", &parent->GetTransform());
    auto* p = child->AddComponent<Probe>(&log, "c");
    if (c.disableComponent) p->SetEnabled(false);
    if (c.deactivateParent) parent->SetActive(false);
    // The disable handler runs at the moment of the switch, before any frame, and also reaches a
    // child whose parent was deactivated.
    EXPECT_EQ(log.Count("c.disable"), 1);
    w.RunFrame(kStep);
    EXPECT_EQ(log.Count("c.start"), 0);
    EXPECT_EQ(log.Count("c.update"), 0);
    if (c.disableComponent) p->SetEnabled(true);
    if (c.deactivateParent) parent->SetActive(true);
    // One enable came from AddComponent and the second from waking up. Start did not run while it
    // slept, so it comes in the next frame.
    EXPECT_EQ(log.Count("c.enable"), 2);
    w.RunFrame(kStep);
    EXPECT_EQ(log.Count("c.start"), 1);
    EXPECT_EQ(log.Count("c.update"), 1);
  }
}

TEST(Lifecycle, InactiveObjectIsCreatedWhenFirstActivated) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  GameObject* o = CreateObject("o");
  o->SetActive(false);
  o->AddComponent<Probe>(&log, "o");
  // Adding a component to an inactive object runs no handler at all, not even create. Both create
  // and enable follow inside SetActive(true), without a frame in between.
  EXPECT_TRUE(log.lines.empty());
  o->SetActive(true);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"o.create", "o.enable"}));
}

TEST(Lifecycle, BuildDefersCreationUntilEveryComponentExists) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  // Looks for its sibling only in OnCreate, so the flag tells whether the Probe was already on the
  // object when that handler ran.
  struct Peer : Component {
    bool sawSibling = false;
    void OnCreate() override { sawSibling = Object().GetComponent<Probe>() != nullptr; }
  };
  Template t("T", [&](Transform* parent) {
    GameObject* o = CreateObject("t", parent);
    // Peer has to be added before Probe. In the other order its OnCreate would find the sibling
    // even if creation were not held back until the builder returns.
    auto* peer = o->AddComponent<Peer>();
    o->AddComponent<Probe>(&log, "t");
    EXPECT_FALSE(peer->sawSibling);
    return o;
  });
  GameObject* o = Instantiate(t, Vec3(1, 2, 3), math::Identity());
  // By the time Instantiate returns, the held-back OnCreate calls have run, again without a frame.
  EXPECT_TRUE(o->GetComponent<Peer>()->sawSibling);
  EXPECT_EQ(o->GetTransform().Position(), Vec3(1, 2, 3));
  EXPECT_EQ(log.Count("t.create"), 1);
}

TEST(Lifecycle, HandlersInheritedFromABaseClassRun) {
  // The update loops visit only components whose class has the handler: one that gets it
  // from its base class has it too.
  Log log;
  engine::World w;
  struct Quiet : Probe {
    using Probe::Probe;
  };
  // Has no handlers of its own, so it sits in the world beside Quiet without taking part in the
  // update passes.
  struct Idle : Component {};
  CreateObject("q")->AddComponent<Quiet>(&log, "q");
  CreateObject("i")->AddComponent<Idle>();
  w.RunFrame(kStep);
  w.RunFrame(kStep);
  EXPECT_EQ(log.Count("q.update"), 2);
  EXPECT_EQ(log.Count("q.after"), 2);
}

TEST(Lifecycle, ComponentsThatWaitedStartInCreationOrderBeforeTheirFirstUpdate) {
  Log log;
  engine::World w;
  GameObject* holder = CreateObject("holder");
  auto* a = CreateObject("a")->AddComponent<Probe>(&log, "a");
  auto* b = CreateObject("b", &holder->GetTransform())->AddComponent<Probe>(&log, "b");
  auto* c = CreateObject("c")->AddComponent<Probe>(&log, "c");
  // a sleeps through its own switch and b through its parent, so both ways of missing the first
  // start are covered.
  a->SetEnabled(false);
  holder->SetActive(false);
  w.RunFrame(kStep);  // only c starts; a and b wait over several frames
  w.RunFrame(kStep);
  w.RunFrame(kStep);
  EXPECT_EQ(log.Count("a.start") + log.Count("b.start"), 0);
  EXPECT_EQ(log.Count("c.start"), 1);
  // Woken in the opposite order of their creation, with a new component after them.
  holder->SetActive(true);
  a->SetEnabled(true);
  CreateObject("d")->AddComponent<Probe>(&log, "d");
  // Drops the enable and create lines logged by the waking above, so the comparison sees one frame
  // only. In it all starts come before all updates, and both follow creation order a, b, c, d, not
  // the waking order b, a, d.
  log.lines.clear();
  w.RunFrame(kStep);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a.start", "b.start", "d.start", "a.update",
                                                 "b.update", "c.update", "d.update", "a.after",
                                                 "b.after", "c.after", "d.after"}));
  // Sent back to sleep and woken again, nothing starts twice.
  a->SetEnabled(false);
  w.RunFrame(kStep);
  a->SetEnabled(true);
  // b goes to sleep while a has just been woken, so the next frame must show one update for a,
  // none for b, and no start for either.
  b->SetEnabled(false);
  log.lines.clear();
  w.RunFrame(kStep);
  EXPECT_EQ(log.Count("a.start") + log.Count("b.start"), 0);
  EXPECT_EQ(log.Count("a.update"), 1);
  EXPECT_EQ(log.Count("b.update"), 0);
  (void)c;
}

TEST(Lifecycle, ActiveInHierarchyFollowsEveryParent) {
  // Each case changes the tree of root > mid > leaf (plus a spare root `other`) and says
  // whether the leaf's component is active and updates afterwards.
  struct Case {
    const char* what;
    // Runs after the first frame, when the leaf's component has already started, so only its
    // active state decides whether it updates next.
    std::function<void(GameObject* root, GameObject* mid, GameObject* leaf, GameObject* other)> change;
    bool active;
  };
  // An object's own switch is kept apart from its parents' state. With root off, mid off, root on,
  // mid's own switch still holds the leaf inactive. A leaf moved out of an inactive tree becomes
  // active, because its own switch was never turned off.
  const std::vector<Case> cases = {
      {"root deactivated", [](auto* r, auto*, auto*, auto*) { r->SetActive(false); }, false},
      {"root off and on", [](auto* r, auto*, auto*, auto*) { r->SetActive(false); r->SetActive(true); }, true},
      {"mid off under an inactive root, root on",
       [](auto* r, auto* m, auto*, auto*) { r->SetActive(false); m->SetActive(false); r->SetActive(true); },
       false},
      {"moved under an inactive root",
       [](auto*, auto*, auto* l, auto* o) { o->SetActive(false); l->GetTransform().SetParent(&o->GetTransform()); },
       false},
      {"moved out of an inactive tree",
       [](auto* r, auto*, auto* l, auto*) { r->SetActive(false); l->GetTransform().SetParent(nullptr); }, true},
      {"its branch moved under an inactive root",
       [](auto*, auto* m, auto*, auto* o) { o->SetActive(false); m->GetTransform().SetParent(&o->GetTransform()); },
       false},
      {"a new child made under it, then mid off",
       [](auto*, auto* m, auto* l, auto*) { CreateObject("x", &l->GetTransform()); m->SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    engine::World w;
    GameObject* root = CreateObject("root");
    GameObject* mid = CreateObject("mid", &root->GetTransform());
    GameObject* leaf = CreateObject("leaf", &mid->GetTransform());
    GameObject* other = CreateObject("other");
    auto* p = leaf->AddComponent<Probe>(&log, "p");
    w.RunFrame(kStep);
    c.change(root, mid, leaf, other);
    // Checked before the next frame: the state must follow the change at once, not at the next
    // update.
    EXPECT_EQ(leaf->ActiveInHierarchy(), c.active);
    EXPECT_EQ(p->ActiveAndEnabled(), c.active);
    // Only the case that makes "x" gives the leaf a child. That child must share the leaf's state,
    // even though it was added after the tree was built.
    if (leaf->GetTransform().ChildCount() > 0) {
      EXPECT_EQ(leaf->GetTransform().Child(0)->Object().ActiveInHierarchy(), c.active);
    }
    // The frame before the change already logged an update, which would spoil the count below.
    log.lines.clear();
    w.RunFrame(kStep);
    EXPECT_EQ(log.Count("p.update"), c.active ? 1 : 0);
  }
  // An object made under an inactive parent is inactive in the hierarchy from the start.
  engine::World w;
  GameObject* off = CreateObject("off");
  off->SetActive(false);
  GameObject* kid = CreateObject("kid", &off->GetTransform());
  // Its own switch stays on; only the parent holds it back. That is why turning the parent on is
  // enough to activate it.
  EXPECT_TRUE(kid->ActiveSelf());
  EXPECT_FALSE(kid->ActiveInHierarchy());
  off->SetActive(true);
  EXPECT_TRUE(kid->ActiveInHierarchy());
}

TEST(Destruction, DeferredToEndOfFrameWithHandlers) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  GameObject* a = CreateObject("a");
  auto* pa = a->AddComponent<Probe>(&log, "a");
  GameObject* child = CreateObject("child", &a->GetTransform());
  child->AddComponent<Probe>(&log, "child");
  Ref<GameObject> refA(a);
  Ref<Probe> refP(pa);
  Ref<GameObject> refChild(child);
  bool destroyed = false;
  // Created last, so it updates after a and child. That is why a still logs one update in the
  // frame that destroys it.
  CreateObject("killer")->AddComponent<Probe>(&log, "k")->onUpdate = [&] {
    if (destroyed) return;
    destroyed = true;
    Destroy(refA.Get());
    EXPECT_TRUE(refA);                        // still there for the rest of this frame
    EXPECT_EQ(FindRootObject("a"), nullptr);  // but no longer found
  };
  w.RunFrame(kStep);
  // The refs read false once the frame has ended. Destroying the object also takes its component
  // and its child, so all three refs clear together.
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refP);
  EXPECT_FALSE(refChild);
  EXPECT_EQ(log.Count("a.disable"), 1);
  EXPECT_EQ(log.Count("a.destroy"), 1);
  EXPECT_EQ(log.Count("child.destroy"), 1);
  EXPECT_LT(log.IndexOf("a.disable"), log.IndexOf("a.destroy"));
  w.RunFrame(kStep);
  EXPECT_EQ(log.Count("a.update"), 1);  // never updated again
}

TEST(Destruction, SingleComponent) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  GameObject* o = CreateObject("o");
  auto* p = o->AddComponent<Probe>(&log, "p");
  Ref<Probe> r(p);
  // Removes the component, not its object. Lookup stops finding it at once, while its destroy
  // handler is counted after the next frame. It was destroyed before its first frame, so it never
  // updates.
  Destroy(p);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  w.RunFrame(kStep);
  EXPECT_FALSE(r);
  EXPECT_EQ(log.Count("p.destroy"), 1);
  EXPECT_EQ(log.Count("p.update"), 0);
}

TEST(Scenes, LoadReplacesSceneAndKeepsMarkedObjects) {
  Log log;  // outlives the world, whose teardown still logs
  engine::World w;
  // The builder runs when the scene is loaded, not here. It holds the log by reference, one more
  // reason for the log to outlive the world.
  RegisterScene("One", [&] { CreateObject("one")->AddComponent<Probe>(&log, "one"); });
  RegisterScene("Two", [&] { CreateObject("two")->AddComponent<Probe>(&log, "two"); });
  w.LoadSceneNow("One");
  GameObject* keep = CreateObject("keep");
  keep->KeepAcrossSceneLoads();
  w.RunFrame(kStep);
  // Only requests the change: the current scene keeps its name until a frame runs. LoadSceneNow
  // above switches without waiting for one.
  LoadScene("Two");
  EXPECT_EQ(CurrentSceneName(), "One");
  w.RunFrame(kStep);
  EXPECT_EQ(CurrentSceneName(), "Two");
  EXPECT_EQ(FindRootObject("one"), nullptr);
  EXPECT_NE(FindRootObject("two"), nullptr);
  EXPECT_NE(FindRootObject("keep"), nullptr);
  EXPECT_EQ(log.Count("one.destroy"), 1);
}

// --- Routines ---------------------------------------------------------------------------------

namespace {
// Its routines note the frame number each time they resume, so a test can compare exact frames.
// They use the component's members after every wait, so a routine must not be resumed once its
// owner is gone.
struct Waiter : Component {
  std::vector<std::int64_t> resumedAt;
  bool flag = false;
  Routine WaitThenMark(double s) {
    co_await WaitSeconds(s);
    resumedAt.push_back(Time::FrameCount());
  }
  // The wait comes before the mark, so starting the routine records nothing, and n waits give n
  // entries.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      resumedAt.push_back(Time::FrameCount());
    }
  }
  Routine EndThenWait() {
    co_await EndOfFrame();
    resumedAt.push_back(Time::FrameCount());
    co_await WaitSeconds(0.5);
    resumedAt.push_back(Time::FrameCount());
  }
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    resumedAt.push_back(Time::FrameCount());
  }
};
}  // namespace

TEST(Routines, WaitSecondsResumesOnTheRightFrame) {
  struct Case {
    double seconds;
    std::int64_t frames;  // after the frame it started in
  };
  // The frame counts fit 30 frames a second: 0.5 s is 15 frames, 1.5 s is 45. A wait of zero still
  // gives up the current frame and resumes in the next one.
  for (Case c : {Case{0.5, 15}, Case{0.1, 3}, Case{1.5, 45}, Case{2.0, 60}, Case{0.0, 1}}) {
    SCOPED_TRACE(c.seconds);
    engine::World w;
    auto* wt = CreateObject("w")->AddComponent<Waiter>();
    w.RunFrame(kStep);  // frame 1
    wt->StartRoutine(wt->WaitThenMark(c.seconds));
    // Must run past the longest wait, 60 frames. The extra frames also show that a finished
    // routine does not mark twice.
    for (int i = 0; i < 100; ++i) w.RunFrame(kStep);
    ASSERT_EQ(wt->resumedAt.size(), 1u);
    EXPECT_EQ(wt->resumedAt[0], 1 + c.frames);
  }
}

TEST(Routines, FirstStepRunsAtOnceAndFramesAdvanceOneByOne) {
  engine::World w;
  auto* wt = CreateObject("w")->AddComponent<Waiter>();
  w.RunFrame(kStep);
  wt->StartRoutine(wt->Frames(3));
  EXPECT_TRUE(wt->resumedAt.empty());
  for (int i = 0; i < 5; ++i) w.RunFrame(kStep);
  // The first step ran inside StartRoutine, after frame 1, so the first wait ends in frame 2. Had
  // that step been put off to frame 2, the marks would be 3, 4, 5.
  EXPECT_EQ(wt->resumedAt, (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_EQ(w.RoutineCount(), 0);
}

TEST(Routines, EndOfFrameResumesInTheSameFrame) {
  engine::World w;
  auto* wt = CreateObject("w")->AddComponent<Waiter>();
  wt->StartRoutine(wt->EndThenWait());
  w.RunFrame(kStep);  // frame 1: end of frame
  for (int i = 0; i < 20; ++i) w.RunFrame(kStep);
  // The first mark falls in frame 1 itself. The half-second wait then counts from there: 1 + 15 =
  // 16.
  EXPECT_EQ(wt->resumedAt, (std::vector<std::int64_t>{1, 16}));
}

TEST(Routines, WaitUntilAndDestroyedOwnerNeverResumes) {
  engine::World w;
  auto* a = CreateObject("a")->AddComponent<Waiter>();
  auto* b = CreateObject("b")->AddComponent<Waiter>();
  a->StartRoutine(a->Until());
  b->StartRoutine(b->Until());
  w.RunFrame(kStep);
  // b's predicate is still false, so its routine is waiting when the owner goes. The zero count at
  // the end needs that routine dropped with b, as well as a's finished.
  Destroy(&b->Object());
  w.RunFrame(kStep);
  a->flag = true;
  w.RunFrame(kStep);
  // Frames 1 and 2 ran with the flag down; it was raised before frame 3, which is where the wait
  // ends.
  EXPECT_EQ(a->resumedAt, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(w.RoutineCount(), 0);
}

TEST(Routines, StopRoutineAndStopAll) {
  engine::World w;
  auto* a = CreateObject("a")->AddComponent<Waiter>();
  RoutineId id = a->StartRoutine(a->Frames(10));
  a->StartRoutine(a->WaitThenMark(0.2));
  w.RunFrame(kStep);
  a->StopRoutine(id);
  w.RunFrame(kStep);
  // The single entry is from frame 1, before the stop. The other routine is still waiting out its
  // 0.2 s, 6 frames.
  EXPECT_EQ(a->resumedAt.size(), 1u);
  a->StopAllRoutines();
  // Ten more frames reach past frame 6, where the 0.2 s wait would have ended, so an unchanged
  // size shows that it was stopped too.
  for (int i = 0; i < 10; ++i) w.RunFrame(kStep);
  EXPECT_EQ(a->resumedAt.size(), 1u);
}

TEST(Transforms, ParentsAndConversions) {
  engine::World w;
  GameObject* p = CreateObject("p");
  p->GetTransform().SetPosition(Vec3(10, 0, 0));
  p->GetTransform().SetRotation(math::Euler(0, 90, 0));  // forward becomes +X
  p->GetTransform().SetLocalScale(Vec3(2));
  GameObject* c = CreateObject("c", &p->GetTransform());
  c->GetTransform().SetLocalPosition(Vec3(0, 0, 1));
  // Scale, then rotation, then position: local (0, 0, 1) becomes (0, 0, 2), turns to (2, 0, 0),
  // and ends at (12, 0, 0).
  Vec3 wp = c->GetTransform().Position();
  EXPECT_NEAR(wp.x, 12, 1e-5);
  EXPECT_NEAR(wp.y, 0, 1e-5);
  EXPECT_NEAR(wp.z, 0, 1e-5);
  Vec3 back = p->GetTransform().InverseTransformPoint(wp);
  EXPECT_NEAR(back.z, 1, 1e-5);
  c->GetTransform().SetParent(nullptr);  // keeps the world pose
  EXPECT_NEAR(c->GetTransform().Position().x, 12, 1e-5);
  EXPECT_EQ(FindObjectByPath("c"), c);
  // The path follows the current parent: "c" while it is a root, "p/c" once it is back under p.
  c->GetTransform().SetParent(&p->GetTransform());
  EXPECT_EQ(FindObjectByPath("p/c"), c);
  EXPECT_EQ(c->Path(), "p/c");
}

TEST(Routines, WaitUntilPredicatesCountDownTheirOwnStateOnly) {
  // Two waits in a row on state the routine keeps in a local; the state is released exactly
  // once when the routine ends (a predicate destroyed twice would show as a lost reference).
  struct Holder : Component {
    int steps = 0;
    Routine Run(std::shared_ptr<bool> gate) {
      // The predicates capture this raw pointer and not the shared one, so they add nothing to the
      // use count. The argument kept by the suspended routine is what keeps the flag alive.
      bool* g = gate.get();
      co_await WaitUntil([g] { return *g; });
      ++steps;
      *g = false;
      co_await WaitUntil([g] { return *g; });
      ++steps;
    }
  };
  engine::World w;
  auto gate = std::make_shared<bool>(false);
  auto* h = CreateObject("h")->AddComponent<Holder>();
  h->StartRoutine(h->Run(gate));
  w.RunFrame(kStep);
  EXPECT_EQ(gate.use_count(), 2);  // ours and the routine's argument
  *gate = true;
  w.RunFrame(kStep);
  // The routine lowered the gate right after its first step, so the second wait really suspends
  // and needs the gate raised again.
  EXPECT_EQ(h->steps, 1);
  w.RunFrame(kStep);
  EXPECT_EQ(h->steps, 1);  // waiting again
  *gate = true;
  w.RunFrame(kStep);
  EXPECT_EQ(h->steps, 2);
  // The finished routine has released its argument, leaving only the test's own reference.
  EXPECT_EQ(gate.use_count(), 1);
}
