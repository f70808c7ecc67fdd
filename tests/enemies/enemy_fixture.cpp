/*
 * Sets up a running level for the enemy tests and reads back what happened in it. load_level()
 * comes first, because the other helpers look up scene objects or rely on the managers it brings
 * into the hub. The install functions then add optional parts to that hub, while traced() and
 * plays_of() filter the recorded trace lines and audio events.
 */
#include "enemy_fixture.h"

#include "core/Constants.h"
#include "play/Sound_Controller.h"
#include "support/test_types.h"

namespace hf::test {

HF_TEST_COMPONENT(CutScene_Switcher);
HF_TEST_COMPONENT(Joystick_StandIn);
HF_TEST_COMPONENT(Weapons_StandIn);

namespace {
Engine::Config config() {
  Engine::Config c;
  const std::string root = HF_SOURCE_DIR;
  c.scene_dirs = {root + "/tests/data/scenes"};
  c.template_dirs = {root + "/tests/data/templates", root + "/assets/templates"};
  // A fixed seed keeps the engine's random choices the same from run to run.
  c.seed = 7;
  return c;
}
}  // namespace

EnemyTest::EnemyTest() : GameRig(config(), {.sounds = true, .physics = true}) {}

void EnemyTest::load_level() {
  const auto r = engine().load_scene_now("EnemyLevel");
  // A failed ASSERT leaves only this function. Called from SetUp it also keeps the test body from
  // running; called from a test body, the test goes on.
  ASSERT_TRUE(r.ok) << r.message();
  frames(1);
  ASSERT_TRUE(hub().ref_Scene_Controller.alive());
  ASSERT_TRUE(hub().ref_UIController.alive());
  ASSERT_NE(services().nav_mesh, nullptr) << "the level's mesh is built by its first frame";
}

Enemy_AI* EnemyTest::spawn(glm::vec3 at, bool attacking, const char* tmpl) {
  const Template* t = engine().find_template(tmpl);
  EXPECT_NE(t, nullptr) << tmpl;
  // ASSERT needs a void function, so each failure is recorded with EXPECT and null is returned by
  // hand.
  if (t == nullptr) return nullptr;
  SceneObject* o = engine().spawn(*t, at);
  EXPECT_NE(o, nullptr) << tmpl;
  if (o == nullptr) return nullptr;
  auto* ai = o->get_component<Enemy_AI>();
  EXPECT_NE(ai, nullptr) << tmpl;
  if (ai != nullptr) ai->is_animal_attacking = attacking;
  return ai;
}

void EnemyTest::place_player(glm::vec3 at) {
  object("PlayerHit")->transform().set_position(at);
  object("PlayerCar")->transform().set_position(at - glm::vec3(0, 0.5f, 0));
}

CutScene_Switcher& EnemyTest::install_switcher() {
  SceneObject* o = engine().create_object("ModeSwitcher");
  auto* s = o->add_component<CutScene_Switcher>();
  s->car = object("PlayerCar")->ref();
  s->camera = engine().create_object("CarCamera")->ref();
  s->black = engine().create_object("BlackImage")->ref();
  // Camera, black image and weapons start switched off, so a test can see the cut-scene turn them
  // on.
  s->camera->set_active(false);
  s->black->set_active(false);
  auto* weapons = engine().create_object("Weapons")->add_component<Weapons_StandIn>();
  weapons->set_enabled(false);
  s->weapons = Ref<Component>(weapons);
  // The hub's reference is typed after the real switcher; only its handle is used here.
  hub().ref_gpButtonsHandler = Ref<GPButtonsHandler>::from_raw(s->handle());
  return *s;
}

void EnemyTest::install_sound_manager() {
  SceneObject* o = engine().create_object("SoundManager");
  // Kept inactive while it is put together, so the manager first becomes active with its clip and
  // audio source already set.
  o->set_active(false);
  o->add_component<Constants>();  // the sound setting the manager obeys; on in a fresh store
  auto* source = o->add_component<AudioSource>();
  auto* sound = o->add_component<Sound_Controller>();
  sound->cage_hit = audio_clip("cage_hit");
  sound->ref_audio = Ref<AudioSource>(source);
  o->set_active(true);
  ASSERT_TRUE(hub().ref_soundController.alive());
}

std::vector<nlohmann::json> EnemyTest::traced(const std::string& event) const {
  std::vector<nlohmann::json> out;
  for (const auto& line : engine().tracer().captured())
    if (line.value("event", "") == event) out.push_back(line);
  return out;
}

int EnemyTest::plays_of(const std::string& clip) const {
  int n = 0;
  // Only one-shots count; the same clip played in another way is left out.
  for (const AudioEvent& e : audio().events())
    if (e.kind == AudioEventKind::kOneShot && e.clip == clip) ++n;
  return n;
}

}  // namespace hf::test
