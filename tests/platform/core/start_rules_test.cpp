// A type's start order and required fields, as the scene loader and the frame apply them.

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/type_registry.h"
#include "support/recorder.h"
#include "support/test_types.h"

namespace hf::test {

class EarlyRecorder : public Recorder {
 public:
  static void reflect(Reflect<EarlyRecorder>& r) { r.inherit<Recorder>(); }
};
HF_TEST_COMPONENT(EarlyRecorder);
class LateRecorder : public Recorder {
 public:
  static void reflect(Reflect<LateRecorder>& r) { r.inherit<Recorder>(); }
};
HF_TEST_COMPONENT(LateRecorder);

class NeedsTarget : public Component {
 public:
  static void reflect(Reflect<NeedsTarget>& r) { r.field("target", &NeedsTarget::target); }
  Ref<Recorder> target;
};
HF_TEST_COMPONENT(NeedsTarget);

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A root is activated by the lowest start order of its own components, wherever the file lists
// it; a frame's first runs go by each component's own, a child's too, then by when it started.
TEST(StartRules, RootsAndFirstRunsFollowTheTypesOrderNotTheFile) {
  TypeRegistry::global().set_start_order<EarlyRecorder>(-5);
  TypeRegistry::global().set_start_order<LateRecorder>(5);
  TestEngine t;
  const auto r = t.engine.load_scene_json(Json::parse(R"({"objects": [
      {"name": "L", "components": [{"type": "LateRecorder"}]},
      {"name": "P", "components": [{"type": "Recorder"}],
       "children": [{"name": "E2", "components": [{"type": "EarlyRecorder"}]}]},
      {"name": "E", "components": [{"type": "EarlyRecorder"}]}]})"),
                                          "Order", "order.json");
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_THAT(log(), ElementsAre("E.created", "E.enabled", "P.created", "P.enabled", "E2.created", "E2.enabled",
                                 "L.created", "L.enabled"));
  log().clear();
  t.frames(1);
  EXPECT_THAT(std::vector<std::string>(log().begin(), log().begin() + 4),
              ElementsAre("E.first_run", "E2.first_run", "P.first_run", "L.first_run"));
}

TEST(StartRules, ARequiredReferenceLeftOutOrNullRefusesTheScene) {
  TypeRegistry::global().require_field<NeedsTarget>("target");
  for (const char* fields : {R"({})", R"({"target": null})"}) {
    SCOPED_TRACE(fields);
    TestEngine t;
    const std::string scene = std::string(R"({"objects": [{"name": "T", "components": [{"type": "Recorder"}]},
        {"name": "Holder", "components": [{"type": "NeedsTarget", "fields": )") + fields + "}]}]}";
    const auto r = t.engine.load_scene_json(Json::parse(scene), "Needs", "needs.json");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.message(), HasSubstr("Holder"));
    EXPECT_THAT(r.message(), HasSubstr("NeedsTarget.target"));
    EXPECT_THAT(r.message(), HasSubstr("required reference is not set"));
    EXPECT_TRUE(t.engine.roots().empty());
  }
  TestEngine t;
  const auto ok = t.engine.load_scene_json(Json::parse(R"({"objects": [{"name": "T", "components": [{"type": "Recorder"}]},
      {"name": "Holder", "components": [{"type": "NeedsTarget", "fields": {"target": "T"}}]}]})"),
                                           "Needs", "needs.json");
  EXPECT_TRUE(ok.ok) << ok.message();
  // A misspelt field would otherwise never be required: the registering code is told at once.
  EXPECT_THROW(TypeRegistry::global().require_field<NeedsTarget>("taget"), std::logic_error);
}

}  // namespace hf::test
