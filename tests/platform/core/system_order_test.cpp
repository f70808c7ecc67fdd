/*
 * Checks that an engine runs its systems by the order table in its config and not by when they
 * were added. Each test builds an engine from such a table, adds systems that write their names to
 * the shared log, and compares that log after stepping, or the list the engine reports for a
 * phase. The log is shared between tests, so each clears it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorder.h"

namespace hf {
namespace {

using ::testing::ElementsAre;
using test::log;
using test::TestEngine;

Engine::Config ordered(std::vector<SystemSlot> order) {
  Engine::Config c = TestEngine::config({});
  c.system_order = std::move(order);
  return c;
}

// The lambda keeps the pointer, not the text, so the name must outlive the engine; the literals
// passed here do.
Engine::SystemFn logs(const char* name) {
  return [name](float) { log().push_back(name); };
}

TEST(SystemOrder, TheTableDecidesTheOrderNotTheOrderOfAdding) {
  log().clear();
  Engine engine(ordered({{SystemPhase::Input, "script"}, {SystemPhase::Input, "input"}, {SystemPhase::Late, "mix"}}));
  engine.add_system(SystemPhase::Late, "mix", logs("mix"));
  engine.add_system(SystemPhase::Input, "input", logs("input"));
  engine.add_system(SystemPhase::Input, "script", logs("script"));
  engine.step(1.0f / 60.0f);
  EXPECT_THAT(log(), ElementsAre("script", "input", "mix"));
}

TEST(SystemOrder, UnlistedOrMisplacedSystemsRunLastInTheOrderAdded) {
  log().clear();
  Engine engine(ordered({{SystemPhase::Input, "input"}, {SystemPhase::Late, "script"}}));
  engine.add_system(SystemPhase::Input, "stray", logs("stray"));
  engine.add_system(SystemPhase::Input, "script", logs("script"));  // the table has it in Late
  engine.add_system(SystemPhase::Input, "input", logs("input"));
  // Only input has a row for this phase. The row for script is in Late, so here it counts as
  // unlisted and follows stray.
  EXPECT_THAT(engine.systems_in(SystemPhase::Input), ElementsAre("input", "stray", "script"));
  EXPECT_TRUE(engine.systems_in(SystemPhase::Late).empty());

  Engine untabled(TestEngine::config({}));
  untabled.add_system(SystemPhase::Input, "b", logs("b"));
  untabled.add_system(SystemPhase::Input, "a", logs("a"));
  EXPECT_THAT(untabled.systems_in(SystemPhase::Input), ElementsAre("b", "a"));
}

// A script starts the autoplayer from inside its own system: one added on an earlier line while
// a later one runs must neither run the running one twice nor run itself before next frame.
TEST(SystemOrder, ASystemAddedOnAnEarlierLineWhileOneRunsStartsNextFrame) {
  log().clear();
  Engine engine(ordered({{SystemPhase::Input, "first"}, {SystemPhase::Input, "second"}, {SystemPhase::Input, "third"}}));
  engine.add_system(SystemPhase::Input, "third", logs("third"));
  engine.add_system(SystemPhase::Input, "second", [&engine, added = false](float) mutable {
    log().push_back("second");
    if (!added) engine.add_system(SystemPhase::Input, "first", logs("first"));
    added = true;
  });
  engine.step(1.0f / 60.0f);
  engine.step(1.0f / 60.0f);
  // Frame one gives second, third; frame two gives first, second, third.
  EXPECT_THAT(log(), ElementsAre("second", "third", "first", "second", "third"));
}

}  // namespace
}  // namespace hf
