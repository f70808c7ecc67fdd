// The creature's state table, one row per case, each on a fresh copy of the small level: a
// creature is put in a status, mode and kind, something happens (the player comes near, a
// hit, the target is reached, time passes), and the row says where it must end up.

#include <functional>

#include <gtest/gtest.h>

#include "enemy_fixture.h"

namespace hf::test {
namespace {

using Status = Enemy_AI::enemyStatus;
using Mode = Enemy_AI::enemyMode;
using Kind = Enemy_AI::enemyType;

constexpr glm::vec3 kCreatureAt{20, 0, 20};
constexpr glm::vec3 kPlayerFar{50, 1, 50};  // about 42 m off: no alarm
constexpr glm::vec3 kCommon{30, 0, 30};     // commonDestination1

struct Row {
  const char* name;
  Status status;
  Mode mode;
  bool attacking;
  /// What happens once the creature stands in its status; the player starts far away.
  std::function<void(EnemyTest&, Enemy_AI&)> event;
  float then_seconds;  ///< Frames stepped after the event.
  Status want_status;
  Mode want_mode;
  /// Further checks on the side effects.
  std::function<void(EnemyTest&, Enemy_AI&)> check = nullptr;
};

class CreatureStates : public EnemyTest, public ::testing::WithParamInterface<Row> {};

glm::vec3 player_near(const Enemy_AI& ai, float metres) {
  const glm::vec3 at = ai.transform().position();
  return {at.x + metres, at.y, at.z};
}
void target_self(EnemyTest&, Enemy_AI& ai) { ai.current_Target = ai.transform().position(); }
bool playing(const Enemy_AI& ai, const char* clip) { return ai.ref_anim->is_playing(clip); }

TEST_P(CreatureStates, Row) {
  const Row& row = GetParam();
  load_level();
  place_player(kPlayerFar);
  Enemy_AI* ai = spawn(kCreatureAt, row.attacking);
  ASSERT_NE(ai, nullptr);
  // Long enough for the first second's rule to lapse and for the stand-still flag of the first
  // frames to have cleared, so only the row's own event acts.
  seconds(4.0f);
  ai->isgotsecondposition = false;
  ai->ref_enemyStatus = row.status;
  ai->ref_enemyMode = row.mode;
  ASSERT_EQ(ai->ref_enemyType, row.attacking ? Kind::attacking : Kind::non_attacking);
  engine().tracer().clear_captured();
  row.event(*this, *ai);
  seconds(row.then_seconds);
  EXPECT_EQ(ai->ref_enemyStatus, row.want_status);
  EXPECT_EQ(ai->ref_enemyMode, row.want_mode);
  if (row.check) row.check(*this, *ai);
}

const Row kRows[] = {
    {"the player within alert_Threshold alarms a calm creature", Status::idle, Mode::happy, true,
     [](EnemyTest& t, Enemy_AI& ai) {
       ai.can_Move = false;
       t.place_player(player_near(ai, 14.5f));
     },
     0.05f, Status::idle, Mode::aggressive,
     [](EnemyTest&, Enemy_AI& ai) { EXPECT_TRUE(ai.can_Move) << "the alarm frees the creature every frame"; }},
    {"just beyond alert_Threshold nothing happens", Status::petroling, Mode::happy, true,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 15.5f)); }, 0.05f, Status::petroling,
     Mode::happy},
    {"idle turns to patrolling a point near itself", Status::idle, Mode::happy, true, [](EnemyTest&, Enemy_AI&) {},
     0.0f + kFrame, Status::petroling, Mode::happy,
     [](EnemyTest&, Enemy_AI& ai) {
       const glm::vec3 d = ai.current_Target - ai.transform().position();
       EXPECT_LE(std::abs(d.x), 10.0f + 10.0f + 0.5f);
       EXPECT_LE(std::abs(d.z), 5.0f + 10.0f + 0.5f);
       EXPECT_TRUE(ai.isvalidPath);
     }},
    {"a patrol point reached gives way to the next", Status::petroling, Mode::happy, true, target_self, kFrame,
     Status::petroling, Mode::happy,
     [](EnemyTest&, Enemy_AI& ai) { EXPECT_GT(glm::distance(ai.current_Target, ai.transform().position()), 0.5f); }},
    {"the common destination counts as reached within 150 m", Status::petroling, Mode::happy, true,
     [](EnemyTest&, Enemy_AI& ai) { ai.current_Target = kCommon; }, kFrame, Status::petroling, Mode::happy,
     [](EnemyTest&, Enemy_AI& ai) { EXPECT_NE(ai.current_Target, kCommon) << "14 m from it is within 150"; }},
    {"the common destination farther than 150 m is still on its way", Status::petroling, Mode::happy, true,
     [](EnemyTest& t, Enemy_AI& ai) {
       const glm::vec3 far{200, 0, 200};
       t.object("commonDestination1")->transform().set_position(far);
       ai.current_Target = far;
     },
     kFrame, Status::petroling, Mode::happy,
     [](EnemyTest&, Enemy_AI& ai) { EXPECT_EQ(ai.current_Target, glm::vec3(200, 0, 200)); }},
    {"an alarmed predator on patrol gives chase", Status::petroling, Mode::aggressive, true,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 10.0f)); }, kFrame, Status::chasing,
     Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_FLOAT_EQ(ai.speed, ai.player_chase_speed);
       EXPECT_TRUE(playing(ai, "run"));
       EXPECT_EQ(ai.current_Target, t.object("PlayerHit")->transform().position()) << "it runs for the hit point";
     }},
    {"a chasing predator within reach strikes", Status::chasing, Mode::aggressive, true,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 2.0f)); }, kFrame, Status::attacking,
     Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_TRUE(playing(ai, "attack"));
       EXPECT_TRUE(ai.ref_agent->is_stopped());
       EXPECT_NEAR(t.hud().health(), 0.9f, 1e-5f) << "one strike of 10 %";
       ASSERT_EQ(t.count("creature_strike"), 1u);
       EXPECT_EQ(t.traced("creature_strike")[0]["damage"], 10.0f);
     }},
    {"a strike ends after 4 s with a run to a far point", Status::chasing, Mode::aggressive, true,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 2.0f)); }, 4.0f + kFrame, Status::fake_chasing,
     Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_EQ(t.count("creature_strike"), 1u) << "no second strike while the first plays out";
       EXPECT_FLOAT_EQ(ai.speed, ai.fake_chase_speed);
       EXPECT_TRUE(playing(ai, "run"));
     }},
    // The strike held the agent, so the stand-still rule has sent the creature to the common
    // destination; being within 150 m of it counts as arrival at the far point, and with the
    // player still within reach the next strike follows at once. That is the design's loop.
    {"after a strike beside the player the stand-still rule brings the next strike", Status::chasing,
     Mode::aggressive, true, [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 2.0f)); },
     4.0f + 3 * kFrame, Status::attacking, Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_TRUE(ai.isgotsecondposition);
       EXPECT_EQ(t.count("creature_strike"), 2u);
     }},
    {"a predator at its far point turns back at once", Status::fake_chasing, Mode::aggressive, true, target_self,
     2 * kFrame, Status::chasing, Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_FLOAT_EQ(ai.speed, ai.player_chase_speed);
       EXPECT_EQ(ai.current_Target, t.object("PlayerHit")->transform().position());
       EXPECT_EQ(t.count("creature_status"), 2u) << "fake_attacking on the way";
     }},
    {"reach is 150 m while the target is the common destination", Status::fake_chasing, Mode::aggressive, true,
     [](EnemyTest&, Enemy_AI& ai) { ai.current_Target = kCommon; }, kFrame, Status::fake_attacking, Mode::aggressive,
     [](EnemyTest&, Enemy_AI& ai) { EXPECT_FLOAT_EQ(ai.attacking_Dist, 150.0f); }},
    {"a shot predator reels, then chases at 7 m/s", Status::petroling, Mode::happy, true,
     [](EnemyTest&, Enemy_AI& ai) {
       ai.ApplyDamage(50);
       EXPECT_FALSE(ai.can_Move);
       EXPECT_TRUE(playing(ai, "hit"));
     },
     0.55f, Status::chasing, Mode::aggressive, [](EnemyTest&, Enemy_AI& ai) { EXPECT_FLOAT_EQ(ai.speed, 7.0f); }},
    {"a shot that leaves health at the threshold does not alarm", Status::petroling, Mode::happy, true,
     [](EnemyTest&, Enemy_AI& ai) {
       ai.anger_Threshold = 75.0f;
       ai.ApplyDamage(25);
     },
     1.0f, Status::petroling, Mode::happy},
    {"shot prey reels for 0.68 s, then is alarmed", Status::petroling, Mode::happy, false,
     [](EnemyTest& t, Enemy_AI& ai) {
       // 20 m off, out of alarm range, with the forward point beyond it on the mesh.
       t.place_player(ai.transform().position() + glm::vec3(-14, 0, -14));
       ai.ApplyDamage(50);
       t.seconds(0.6f);
       EXPECT_EQ(ai.ref_enemyMode, Mode::happy);
       EXPECT_FALSE(ai.can_Move);
     },
     // 0.68 s is the 41st frame; on the next the stand-still rule (the reel held the agent)
     // makes the common destination its target, which is within reach, and it hides.
     5 * kFrame, Status::chasing, Mode::aggressive, [](EnemyTest&, Enemy_AI& ai) { EXPECT_TRUE(ai.can_Move); }},
    {"alarmed prey on patrol runs for a point beyond the player", Status::petroling, Mode::aggressive, false,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 10.0f)); }, kFrame, Status::chasing,
     Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       const glm::vec3 p = t.object("PlayerHit")->transform().position();
       // Base (p.x + 10..19, p.z + 20), scattered 10 m: always on the +x, +z side in world axes.
       EXPECT_GE(ai.current_Target.x, p.x - 0.5f);
       EXPECT_GE(ai.current_Target.z, p.z + 9.5f);
       EXPECT_FLOAT_EQ(ai.speed, ai.player_chase_speed);
       EXPECT_TRUE(playing(ai, "run"));
     }},
    {"prey at its forward point hides, then walks to a far point", Status::chasing, Mode::aggressive, false,
     target_self, 2 * kFrame, Status::fake_petroling, Mode::aggressive,
     [](EnemyTest& t, Enemy_AI& ai) {
       EXPECT_FLOAT_EQ(ai.speed, ai.basic_speed);
       EXPECT_TRUE(playing(ai, "walk"));
       EXPECT_EQ(t.traced("creature_status")[0]["to"], "hiding");
     }},
    {"prey at its far point calms down", Status::fake_petroling, Mode::aggressive, false, target_self, kFrame,
     Status::idle, Mode::happy},
    {"an aggressive creature standing idle stays idle", Status::idle, Mode::aggressive, true,
     [](EnemyTest& t, Enemy_AI& ai) { t.place_player(player_near(ai, 10.0f)); }, 1.0f, Status::idle,
     Mode::aggressive},
    {"a killing hit ends every rule", Status::chasing, Mode::aggressive, true,
     [](EnemyTest& t, Enemy_AI& ai) {
       t.place_player(player_near(ai, 2.5f));
       ai.ApplyDamage(100);
     },
     1.0f, Status::death, Mode::aggressive,
     [](EnemyTest& t, Enemy_AI&) { EXPECT_EQ(t.count("creature_strike"), 0u) << "the dead do not strike"; }},
};

INSTANTIATE_TEST_SUITE_P(Table, CreatureStates, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
}  // namespace hf::test
