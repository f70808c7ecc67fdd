/*
 * Loads scenes and templates from test data, from JSON text and from files written on the spot,
 * and checks both sides: good data ends up in component fields, bad data is refused with a message
 * naming the place. Pointer is the component whose reflected fields the data sets, while Recorder
 * and Waiter supply the delayed calls and routines that a reload has to drop. A failed load must
 * leave the running scene as it was, so those tests load CoreB first and look for its object Other
 * after each attempt. load_scene_now() acts at once, while load_scene() and reload_scene() need a
 * frame to take effect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/log_capture.h"
#include "support/recorder.h"
#include "support/test_types.h"

namespace hf::test {

namespace {
enum class Kind : int32_t { none = 0, bear = 1, lion = 2 };
}  // namespace
}  // namespace hf::test

// Stands outside the namespaces and so uses the full type name. The order of the names here is the
// order in which the error for an unknown value lists them.
HF_ENUM_NAMES(hf::test::Kind, {"none", 0}, {"bear", 1}, {"lion", 2});

namespace hf::test {
namespace {

/// A component with one field of each kind scene data can set.
class Pointer : public Component {
 public:
  // These strings are the keys that scene data may use under "fields". A key that is not
  // registered, such as "cout" in the bad cases, is refused, so renaming one here breaks the data
  // that uses it.
  static void reflect(Reflect<Pointer>& r) {
    r.field("target", &Pointer::target)
        .field("by_id", &Pointer::by_id)
        .field("recorder", &Pointer::recorder)
        .field("spawn", &Pointer::spawn)
        .field("points", &Pointer::points)
        .field("count", &Pointer::count)
        .field("speed", &Pointer::speed)
        .field("tint", &Pointer::tint)
        .field("kind", &Pointer::kind)
        .field("mode", &Pointer::mode);
  }
  ObjectRef target, by_id;
  // Scene data names an object, and the reference is bound to that object's Recorder; loading
  // fails if it has none.
  Ref<Recorder> recorder;
  TemplateRef spawn;
  std::vector<ObjectRef> points;
  int32_t count = 0;
  float speed = 0;
  glm::vec4 tint{1};
  Kind kind = Kind::none;
  Kind mode = Kind::none;
};
HF_TEST_COMPONENT(Pointer);

/// Waits frame after frame until its scene goes.
class Waiter : public Component {
 public:
  Routine forever() {
    // This loop has no exit of its own. The routine ends when the engine drops it, which is what
    // the reload test counts on.
    for (;;) co_await next_frame();
  }
};
HF_TEST_COMPONENT(Waiter);

// Gives back a string of its own, so it can be called directly on the temporary result of a load.
std::string first_error(const SceneLoadResult& r) { return r.errors.empty() ? "" : r.errors[0].text(); }

}  // namespace

TEST(Scene, LoadsObjectsFieldsReferencesAndTemplates) {
  TestEngine t({"CoreA", "CoreB"});
  auto r = t.engine.load_scene_now("CoreA");
  ASSERT_TRUE(r.ok) << r.message();
  auto* p = t.engine.find("Pointer")->get_component<Pointer>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->target.get(), t.engine.find_path("World/Start"));
  // A reference by id and one by path must arrive at the same object.
  EXPECT_EQ(p->by_id.get(), p->target.get());
  EXPECT_EQ(p->recorder->label, "keeper");
  ASSERT_EQ(p->points.size(), 2u);
  // An inactive object can still be the target of a reference.
  EXPECT_FALSE(p->points[1]->active_self());
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  // The alpha value comes from a byte: 128 of 255, about 0.502.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->kind, Kind::lion);
  EXPECT_EQ(static_cast<int>(p->mode), 2);
  EXPECT_EQ(p->target->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(t.engine.active_scene_index(), 0);

  SceneObject* critter = t.engine.spawn(p->spawn, {5, 0, 5});
  ASSERT_NE(critter, nullptr);
  EXPECT_EQ(critter->transform().position(), glm::vec3(5, 0, 5));
  // glm takes w first, so this is the identity: the spawned object is placed without being turned.
  EXPECT_EQ(critter->transform().rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(critter->transform().find_child("Head")->object().layer(), 13);

  // Looks the template up by name, without a scene field that refers to it.
  const Template* rock = t.engine.find_template("Rock");
  ASSERT_NE(rock, nullptr);
  SceneObject* r1 = t.engine.spawn(*rock, {0, 0, 0});
  auto* moss = r1->transform().find_child("Moss")->object().get_component<Pointer>();
  EXPECT_EQ(moss->target.get(), r1) << "'.' names the template's own root";
}

TEST(Scene, ReloadDropsCallsRoutinesAndObjectsButKeepsPersistentOnes) {
  TestEngine t({"CoreA", "CoreB"});
  ASSERT_TRUE(t.engine.load_scene_now("CoreA").ok);
  Ref<Recorder> keeper(t.engine.find("Keeper")->get_component<Recorder>());
  Ref<Pointer> pointer(t.engine.find("Pointer")->get_component<Pointer>());
  auto* hidden_rec = t.engine.find_path("World/Hidden")->get_component<Recorder>();
  // Despite its name this Recorder sits on Keeper, the object that survives a reload, so its 10 s
  // call is the one still pending afterwards.
  auto* world_rec = t.engine.find("Keeper")->get_component<Recorder>();
  world_rec->invoke("Ping", 10.0f);
  auto* scene_rec = t.engine.find("World")->add_component<Recorder>();
  scene_rec->invoke("Ping", 0.5f);
  // A repeating call counts as one pending call however often it fires. With the Ping on World and
  // the one on Keeper that makes three.
  scene_rec->invoke_repeating("Count", 0.1f, 0.1f);
  Ref<Recorder> hidden(hidden_rec);
  auto* sequencer = t.engine.find("World")->add_component<Waiter>();
  sequencer->start_routine(sequencer->forever());
  t.frames(2);
  EXPECT_EQ(t.engine.pending_calls(), 3u);
  EXPECT_EQ(t.engine.running_routines(), 1u);

  // Only asks for the reload; the old scene goes during the following frame.
  t.engine.reload_scene();
  t.frames(1);
  EXPECT_TRUE(keeper.alive()) << "persistent objects survive";
  EXPECT_FALSE(pointer.alive()) << "a reference into the unloaded scene reads as dead";
  EXPECT_FALSE(hidden.alive());
  EXPECT_EQ(t.engine.pending_calls(), 1u) << "only the persistent object's call is left";
  EXPECT_EQ(t.engine.running_routines(), 0u) << "the scene's routines ended with it";
  EXPECT_EQ(t.engine.roots().size(), 4u);  // Keeper + the three reloaded roots

  // The number is an index into the scene list given to TestEngine, so 1 means CoreB.
  t.engine.load_scene(1);
  t.frames(1);
  EXPECT_EQ(t.engine.active_scene(), "CoreB");
  EXPECT_NE(t.engine.find("Other"), nullptr);
  EXPECT_EQ(t.engine.find("Pointer"), nullptr);
}

TEST(Scene, BrokenFileLeavesTheCurrentSceneRunning) {
  TestEngine t({"CoreB", "Broken", "Truncated"});
  ASSERT_TRUE(t.engine.load_scene_now("CoreB").ok);
  // Three kinds of failure: a field of the wrong type, JSON that is cut short, and a name that is
  // not in the scene list.
  for (const char* name : {"Broken", "Truncated", "Missing"}) {
    auto r = t.engine.load_scene_now(name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_NE(t.engine.find("Other"), nullptr) << name;
    EXPECT_EQ(t.engine.active_scene(), "CoreB");
  }
  // The message must lead to the spot: file, object, component field and the type that was
  // expected.
  EXPECT_THAT(first_error(t.engine.load_scene_now("Broken")),
              ::testing::AllOf(::testing::HasSubstr("Broken.json"), ::testing::HasSubstr("object 'Oops'"),
                               ::testing::HasSubstr("Recorder.label"), ::testing::HasSubstr("expected a string")));
  EXPECT_THAT(first_error(t.engine.load_scene_now("Truncated")), ::testing::HasSubstr("not valid JSON"));
  t.engine.load_scene("Broken");  // at the end of the frame: logged, nothing else happens
  t.frames(1);
  EXPECT_EQ(t.engine.active_scene(), "CoreB");
}

// One faulty scene. The json text must be well-formed, because the test parses it before the
// engine sees it; the fault lies in what it says. expected is a part of the message, not the
// whole.
struct BadCase {
  const char* what;
  const char* json;
  const char* expected;
};

class BadScene : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScene, IsRefusedWithAMessageNamingThePlace) {
  TestEngine t;
  const BadCase& c = GetParam();
  // The last argument is the file name that messages show; no such file is opened, since the JSON
  // is passed in directly.
  auto r = t.engine.load_scene_json(Json::parse(c.json), "Bad", "bad.json");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message(), ::testing::HasSubstr(c.expected)) << r.message();
  // The count stays 0 even where the fault sits deep in a component's fields, so loading must find
  // it before leaving any object behind.
  EXPECT_EQ(t.engine.object_count(), 0u) << "nothing was made";
}

// The range cases lie just or far beyond a limit: 9999999999 against 2147483647 for a 32-bit
// integer, 40 against the top layer 31, and 1e300 and -1e39 against about 3.4e38 for a float. The
// template cases rely on the test data: Loop must exist there and refer to itself, while Ghost
// must not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScene,
    ::testing::Values(
        BadCase{"no objects", R"({"name": "x"})", "bad.json, field 'objects': missing"},
        BadCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "object 'A', field 'components[0]': unknown component type 'Nope'"},
        BadCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"cout": 1}}]}]})",
                "field 'components[0].Pointer.cout': unknown field of Pointer"},
        BadCase{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"count": "three"}}]}]})",
                "Pointer.count': expected an integer, found a string"},
        BadCase{"missing reference", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"target": "B/C"}}]}]})",
                "reference 'B/C' names no object"},
        BadCase{"reference without the component", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"recorder": "A"}}]}]})",
                "object 'A' has no Recorder component"},
        BadCase{"bad element", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"points": ["A", 4]}}]}]})",
                "Pointer.points[1]': expected a reference"},
        BadCase{"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"kind": "tiger"}}]}]})",
                "unknown value \"tiger\" (known: none, bear, lion)"},
        BadCase{"missing template", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"spawn": "Ghost"}}]}]})",
                "template 'Ghost'"},
        BadCase{"template including itself", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"spawn": "Loop"}}]}]})",
                "the template includes itself"},
        BadCase{"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", "layer must be 0 to 31"},
        BadCase{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "field 'colour': unknown key"},
        BadCase{"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", "used twice"},
        BadCase{"int too large", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"count": 9999999999}}]}]})",
                "does not fit a 32-bit integer"},
        BadCase{"short vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "expected a vector3 of 3 numbers"},
        // A double past float range turned into an infinite speed (undefined in C++ besides).
        BadCase{"float too large", R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "fields": {"speed": 1e300}}]}]})",
                "Pointer.speed': 1e+300 does not fit a 32-bit float"},
        BadCase{"position too large", R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
                "field 'position[1]': -1e+39 does not fit a 32-bit float"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest accepts letters, digits and underscores in these names, so "unknown type"
      // becomes unknown_type. Two descriptions must not turn into the same name. The cast matters
      // because isalnum() is undefined for negative char values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Scene, CheckingAFileLoadsNothing) {
  TestEngine t({"CoreA"});
  // The check reports errors as a load would, but makes no objects, as the count below shows.
  EXPECT_TRUE(t.engine.check_scene("CoreA").ok) << t.engine.check_scene("CoreA").message();
  EXPECT_EQ(t.engine.object_count(), 0u);
  EXPECT_FALSE(t.engine.check_scene("../etc/passwd").ok) << "names are file names, not paths";
}

}  // namespace hf::test

namespace hf::test {
namespace {

// Writes `depth` objects each the only child of the one before, as a scene or a template.
std::string deep_objects(int depth) {
  std::string json;
  // Each pass opens an object and an array, so a depth of 2 gives {"name": "L", "children":
  // [{"name": "L", "children": [{}]}]}. At 20000 the brackets nest more than 40000 deep, far past
  // the limit of 128.
  for (int i = 0; i < depth; ++i) json += "{\"name\": \"L\", \"children\": [";
  json += "{}";
  for (int i = 0; i < depth; ++i) json += "]}";
  return json;
}

TEST(Scene, HostileFilesAreRefusedByNameAndTheRunningSceneGoesOn) {
  const std::filesystem::path made = std::filesystem::temp_directory_path() / ("hf_hostile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(made);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine reads it.
  std::ofstream(made / "Deep.json") << "{\"objects\": [" << deep_objects(20000) << "]}";
  std::ofstream(made / "DeepTemplate.json") << deep_objects(20000);
  const std::string bad = std::string(HF_SOURCE_DIR) + "/tests/data/bad";
  Engine::Config c = TestEngine::config({});
  // Scene folders are added to the configured ones, so CoreB can still be found, while the
  // template folders are replaced altogether.
  c.scene_dirs.push_back(bad + "/scenes");
  c.scene_dirs.push_back(made);
  c.template_dirs = {bad + "/templates", made};
  Engine engine(std::move(c));
  ASSERT_TRUE(engine.load_scene_now("CoreB").ok);

  struct Case {
    // Only compared with null to choose between the scene and the template path; the name to load
    // is the next member.
    const char* scene;     // "scene", or nullptr for a template
    const char* name;
    const char* expected;  // part of the message, after the file's name
  };
  // HugeNumber exists both as a scene and as a template. The different numbers, 1e400 and 1e999,
  // show that the message comes from the right file.
  const Case cases[] = {
      {"scene", "HugeNumber", "number overflow parsing '1e400'"},
      {"scene", "Deep", "nested more than 128 arrays and objects deep"},
      {nullptr, "HugeNumber", "number overflow parsing '1e999'"},
      {nullptr, "DeepTemplate", "nested more than 128 arrays and objects deep"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> said;
    if (k.scene != nullptr) {
      SceneLoadResult r = engine.load_scene_now(k.name);
      EXPECT_FALSE(r.ok);
      for (const LoadError& e : r.errors) said.push_back(e.text());
    } else {
      // A template lookup returns just a null pointer, so its message has to be taken from the
      // log. The capture lives only in this branch and sees the warnings of this one lookup.
      LogCapture log;
      EXPECT_EQ(engine.find_template(k.name), nullptr);
      said = log.warning_lines();
    }
    // One fault must give one message, and the assertion also protects the access to the first
    // element below.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_THAT(said[0], ::testing::AllOf(::testing::HasSubstr(std::string(k.name) + ".json: "),
                                          ::testing::HasSubstr(k.expected)));
    EXPECT_EQ(engine.active_scene(), "CoreB");
    EXPECT_NE(engine.find("Other"), nullptr);
  }
  std::filesystem::remove_all(made);
}

}  // namespace
}  // namespace hf::test
