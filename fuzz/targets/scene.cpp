// Scene and template data as the loader meets it: parsed with its limits, then checked against
// the registered components (the platform's widgets, animators and sound sources, and one of
// the target's own with a field of every kind scene data can set) and the shipped templates a
// scene may name. The seeds are shipped scenes, templates and the tests' fixture scenes.
#include "fuzz_support.h"
#include "platform/core/data_file.h"
#include "platform/anim/register_types.h"
#include "platform/audio_source/register_types.h"
#include "platform/core/engine.h"
#include "platform/ui/register_types.h"

namespace hf::fuzz {
namespace {

enum class Kind : int32_t { kNone = 0, kBear = 1, kLion = 2 };

}  // namespace
}  // namespace hf::fuzz

HF_ENUM_NAMES(hf::fuzz::Kind, {"none", 0}, {"bear", 1}, {"lion", 2});

namespace hf::fuzz {
namespace {

struct Entry {
  std::string name;
  int32_t amount = 0;
  std::vector<ObjectRef> places;
  static void reflect(Reflect<Entry>& r) {
    r.field("name", &Entry::name).field("amount", &Entry::amount).field("places", &Entry::places);
  }
};

class EveryField : public Component {
 public:
  static void reflect(Reflect<EveryField>& r) {
    r.field("flag", &EveryField::flag)
        .field("count", &EveryField::count)
        .field("speed", &EveryField::speed)
        .field("label", &EveryField::label)
        .field("size", &EveryField::size)
        .field("point", &EveryField::point)
        .field("tint", &EveryField::tint)
        .field("turn", &EveryField::turn)
        .field("spawn", &EveryField::spawn)
        .field("target", &EveryField::target)
        .field("peer", &EveryField::peer)
        .field("kind", &EveryField::kind)
        .field("kinds", &EveryField::kinds)
        .field("entries", &EveryField::entries)
        .field("grid", &EveryField::grid);
  }
  bool flag = false;
  int32_t count = 0;
  float speed = 0;
  std::string label;
  glm::vec2 size{0};
  glm::vec3 point{0};
  glm::vec4 tint{1};
  glm::quat turn{1, 0, 0, 0};
  TemplateRef spawn;
  ObjectRef target;
  Ref<EveryField> peer;
  Kind kind = Kind::kNone;
  std::vector<Kind> kinds;
  std::vector<Entry> entries;
  std::vector<std::vector<float>> grid;
};
Engine& engine() {
  static Engine* made = [] {
    register_ui_types(TypeRegistry::global());
    register_anim_types(TypeRegistry::global());
    register_audio_source_types(TypeRegistry::global());
    TypeRegistry::global().add<EveryField>("EveryField");
    Engine::Config config;
    config.template_dirs = {std::string(HF_SOURCE_DIR) + "/assets/templates"};
    return new Engine(std::move(config));
  }();
  return *made;
}

}  // namespace
}  // namespace hf::fuzz

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json scene;
  if (!hf::parse_json(hf::fuzz::text(data, size), "fuzz.json", scene).empty()) return 0;
  hf::fuzz::engine().check_scene_json(scene, "fuzz.json");
  // The same data as the root object of a template.
  hf::fuzz::engine().check_scene_json({{"objects", nlohmann::json::array()}, {"templates", {{"Fuzzed", scene}}}},
                                      "fuzz.json");
  return 0;
}
