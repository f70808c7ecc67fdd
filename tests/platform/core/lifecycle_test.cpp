/*
 * Steps a test engine frame by frame and checks when component hooks run, when destroyed objects
 * go away, and how messages and transforms follow the object tree. Recorder components write their
 * hook calls to a shared log(), and the tests compare that log with an exact sequence, so a hook
 * that runs early, late or twice shows up. Creating objects, activating them and destroying them
 * act at once, while first_run and frame entries need t.frames().
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorder.h"
#include "support/test_types.h"

namespace hf::test {
HF_TEST_COMPONENT(Recorder);

using ::testing::ElementsAre;

TEST(Lifecycle, HooksRunInOrderAcrossFrames) {
  TestEngine t;
  SceneObject* o = t.engine.create_object("A");
  o->add_component<Recorder>();
  // The first two hooks run inside add_component(), before any frame.
  EXPECT_THAT(log(), ElementsAre("A.created", "A.enabled"));
  t.frames(2);
  // first_run comes once, just ahead of the component's first frame, and the second frame adds
  // only its own entry.
  EXPECT_THAT(log(), ElementsAre("A.created", "A.enabled", "A.first_run", "A.frame", "A.frame"));
  log().clear();
  t.engine.destroy(o);
  // Both hooks run inside destroy(), without waiting for a frame; disabled comes first.
  EXPECT_THAT(log(), ElementsAre("A.disabled", "A.destroyed"));
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
  TestEngine t;
  SceneObject* parent = t.engine.create_object("P");
  // Switched off before the child exists, so even the child's created hook is held back until the
  // parent becomes active.
  parent->set_active(false);
  SceneObject* child = t.engine.create_object("C", parent);
  auto* rec = child->add_component<Recorder>();
  EXPECT_TRUE(log().empty()) << "nothing runs below an inactive parent";
  EXPECT_FALSE(child->active_in_hierarchy());
  EXPECT_TRUE(child->active_self());

  parent->set_active(true);
  EXPECT_THAT(log(), ElementsAre("C.created", "C.enabled"));
  rec->set_enabled(false);
  // The parent goes off and on while the component itself is disabled; neither change may add a
  // hook call.
  parent->set_active(false);
  parent->set_active(true);
  EXPECT_THAT(log(), ElementsAre("C.created", "C.enabled", "C.disabled")) << "a disabled component stays quiet";
  t.frames(1);
  EXPECT_EQ(std::count(log().begin(), log().end(), "C.frame"), 0);
  rec->set_enabled(true);
  t.frames(1);
  // first_run appears only now, because no frame had passed while the component was enabled.
  EXPECT_THAT(log(), ElementsAre("C.created", "C.enabled", "C.disabled", "C.enabled", "C.first_run", "C.frame"));
}

class Spawner : public Component {
 public:
  int frames = 0;
  SceneObject* made = nullptr;

 protected:
  void on_frame() override {
    // The counter limits this to a single spawn, on the first frame; later frames would otherwise
    // add more entries to the log.
    if (++frames == 1) {
      made = engine().create_object("Spawned");
      made->add_component<Recorder>();
    }
  }
};
HF_TEST_COMPONENT(Spawner);

TEST(Lifecycle, ObjectSpawnedDuringAFrameStartsNextFrame) {
  TestEngine t;
  auto* s = t.engine.create_object("S")->add_component<Spawner>();
  t.frames(1);  // the spawner's first run and first frame, which spawns
  // The spawned object gets created and enabled inside the spawner's frame, but it does not join
  // the frame that is already under way.
  EXPECT_THAT(log(), ElementsAre("Spawned.created", "Spawned.enabled"));
  t.frames(1);
  EXPECT_THAT(log(), ElementsAre("Spawned.created", "Spawned.enabled", "Spawned.first_run", "Spawned.frame"));
  EXPECT_TRUE(s->made != nullptr);
}

TEST(Lifecycle, DestroyAfterADelayUsesScaledTime) {
  TestEngine t;
  SceneObject* o = t.engine.create_object("Dead");
  ObjectRef ref = o->ref();
  t.engine.destroy(o, 1.0f);
  // 59 steps of 1/60 s make about 0.983 s, just short of the 1 s delay.
  t.frames(59, 1.0f / 60.0f);
  EXPECT_TRUE(ref.alive());
  // At scale 0 the 120 frames add nothing to the delay, so the object outlives them and goes in
  // the first frame after time resumes.
  t.engine.set_time_scale(0.0f);
  t.frames(120);
  EXPECT_TRUE(ref.alive()) << "a paused game does not clear its dead";
  t.engine.set_time_scale(1.0f);
  t.frames(1);
  EXPECT_FALSE(ref.alive());
}

TEST(Lifecycle, DestroyIsImmediateForHandlesAndFreesAtFrameEnd) {
  TestEngine t;
  SceneObject* parent = t.engine.create_object("P");
  SceneObject* child = t.engine.create_object("C", parent);
  auto* rec = child->add_component<Recorder>();
  Ref<Recorder> rref(rec);
  ObjectRef cref = child->ref();
  // Destroying the parent takes the child along: its handles read as dead and find() misses it at
  // once. The object count is checked only after a frame, when the objects have been released.
  t.engine.destroy(parent);
  EXPECT_FALSE(rref.alive());
  EXPECT_FALSE(cref.alive());
  EXPECT_EQ(t.engine.find("C"), nullptr);
  t.frames(1);
  EXPECT_EQ(t.engine.object_count(), 0u);
}

TEST(Lifecycle, RefsStayDeadWhenSlotsAreReused) {
  TestEngine t;
  ObjectRef first = t.engine.create_object("One")->ref();
  t.engine.destroy(first.get());
  // The frame lets the engine release the first object, so that the second may take over its slot.
  t.frames(1);
  SceneObject* second = t.engine.create_object("Two");
  EXPECT_FALSE(first.alive());
  EXPECT_TRUE(second->ref().alive());
  EXPECT_FALSE(first == second->ref());
}

TEST(Lifecycle, MessagesReachEveryReceiverAndNeedNone) {
  TestEngine t;
  SceneObject* o = t.engine.create_object("M");
  auto* a = o->add_component<Recorder>();
  auto* b = o->add_component<Recorder>();
  // The return value is the number of components that received the message: two Recorders here,
  // and 0 without an error for a name that none of them has.
  EXPECT_EQ(o->send_message("Count", int32_t{3}), 2);
  EXPECT_EQ(a->counts, 3);
  EXPECT_EQ(b->counts, 3);
  EXPECT_EQ(o->send_message("NoSuchMethod"), 0);
}

// An event with several values, as an ad plug-in delivers them by method name.
class Failure_Listener : public Component {
 public:
  // Ties the string used by callers to the member function; the parameter types give the signature
  // text checked below.
  static void reflect(Reflect<Failure_Listener>& r) { r.method("Failed", &Failure_Listener::Failed); }
  void Failed(std::string placement, int32_t code, bool cached) {
    heard.push_back(placement + ":" + std::to_string(code) + ":" + (cached ? "cached" : "fresh"));
  }
  std::vector<std::string> heard;
};
HF_TEST_COMPONENT(Failure_Listener);

TEST(Lifecycle, NamedMethodsTakeSeveralArgumentsAndRefuseTheWrongCount) {
  TestEngine t;
  SceneObject* o = t.engine.create_object("Ads");
  auto* listener = o->add_component<Failure_Listener>();
  const MethodInfo* info = listener->type().method("Failed");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->signature(), "string, int, bool");

  const std::vector<Value> args{std::string("banner"), int32_t{7}, true};
  EXPECT_EQ(o->send_message("Failed", args), 1);
  const std::vector<Value> two{std::string("banner"), int32_t{7}};
  // True means that the name was found, not that the method ran. The calls with two values and
  // with one value both return true, yet add nothing to heard.
  EXPECT_TRUE(listener->call_method("Failed", two)) << "found, though not called";
  EXPECT_TRUE(listener->call_method("Failed", Value(std::string("banner"))));
  EXPECT_EQ(listener->heard, std::vector<std::string>{"banner:7:cached"})
      << "only the call with every argument reaches the method";
}

TEST(Lifecycle, ActiveSubtreeListsRootFirstDepthFirstSkippingInactive) {
  TestEngine t;
  SceneObject* root = t.engine.create_object("Root");
  SceneObject* a = t.engine.create_object("A", root);
  t.engine.create_object("A1", a);
  SceneObject* b = t.engine.create_object("B", root);
  t.engine.create_object("B1", b);
  // B1 is active itself but disappears with its parent. A1 comes before C because a branch is
  // finished before the next sibling begins.
  b->set_active(false);
  t.engine.create_object("C", root);
  std::vector<std::string> names;
  for (Transform* tr : root->transform().active_subtree()) names.push_back(tr->object().name());
  EXPECT_THAT(names, ElementsAre("Root", "A", "A1", "C"));
}

TEST(Lifecycle, TransformKeepsWorldPlacementWhenReparented) {
  TestEngine t;
  SceneObject* p = t.engine.create_object("P");
  p->transform().set_position({10, 0, 0});
  p->transform().set_euler_angles({0, 90, 0});
  SceneObject* c = t.engine.create_object("C");
  c->transform().set_position({10, 0, 5});
  // Reparenting keeps the world position, so the local one is recomputed. The child is 5 along
  // world +Z from the parent, whose own +X points along world -Z after the 90° turn, which gives
  // local x = -5.
  c->transform().set_parent(&p->transform());
  EXPECT_NEAR(c->transform().position().z, 5.0f, 1e-4f);
  EXPECT_NEAR(c->transform().local_position().x, -5.0f, 1e-4f) << "+Z of a 90° yawed parent is world +X";
  EXPECT_EQ(&c->transform().root(), &p->transform());
  // p is already the parent of c, so hanging it below c is refused with false.
  EXPECT_FALSE(p->transform().set_parent(&c->transform())) << "no cycles";
  // From (10, 0, 5) the target lies along world +Z, and forward() must say so despite the parent's
  // turn.
  c->transform().look_at({10, 0, 10});
  EXPECT_NEAR(c->transform().forward().z, 1.0f, 1e-4f);
  // The yaw of 250 lies beyond 180 on purpose: it has to come back as 250, not as the equal angle
  // -110.
  const glm::vec3 e{10, 250, 30};
  const glm::vec3 back = euler_degrees_from_quat(quat_from_euler_degrees(e));
  EXPECT_NEAR(back.x, e.x, 1e-3f);
  EXPECT_NEAR(back.y, e.y, 1e-3f);
  EXPECT_NEAR(back.z, e.z, 1e-3f);
}

}  // namespace hf::test
