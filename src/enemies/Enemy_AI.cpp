/*
 * Drives one creature as a state machine stepped every frame: the mode, happy or aggressive, picks
 * the set of rules and the status marks the stage within them. The frame step measures the
 * distance to the player, advances the status and settles current_Target, speed and can_Move,
 * which Move_Towards_Target then hands to the navigation agent. Delayed changes go through invoke
 * by method name, and several of those methods test the status again when they fire. Damage enters
 * through ApplyDamage and ends in emeyDied; the first-kill cut-scene that may follow is
 * coordinated between creatures through two preference flags.
 */
#include "enemies/Enemy_AI.h"

#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "enemies/enemy_links.h"
#include "platform/prefs/prefs.h"
#include "platform/world/collider.h"
#include "platform/world/nav_surface.h"
#include "play/Sound_Controller.h"
#include "play/UIController.h"

namespace {

/// Every creature reaches for full health when it first runs, whatever its template says.
constexpr float kFullHealth = 100.0f;
/// active_Car_no of the helicopter: nothing on the ground can strike it, so every creature flees.
constexpr int32_t kHelicopterCar = 3;
/// Until the level has settled (the player's rig placed, the hit points chosen) distances are
/// meaningless; the template's dist stands in.
constexpr double kDistanceSettleSeconds = 1.0;
/// The common destination is a whole area rather than a point: creatures sent there count as
/// arrived anywhere within this of it, so a herd does not pile up on one spot.
constexpr float kCommonDestinationRadius = 150.0f;
/// Arrival at an ordinary patrol point.
constexpr float kPatrolArrivalRadius = 2.0f;
/// Agent settings while a creature is held still (struck, shot).
constexpr float kHoldAcceleration = 10.0f;
/// A shot attacking creature goes for the player at this speed, whatever its template.
constexpr float kShotChaseSpeed = 7.0f;
// Delays of the named transitions, seconds of scaled time.
constexpr float kStrikeSeconds = 4.0f;        // a strike lasts before the creature runs off
constexpr float kShotStaggerSeconds = 0.5f;   // an attacking creature reels from a shot
constexpr float kShotHulkSeconds = 0.68f;     // a non-attacking creature reels from a shot
constexpr float kDestinationClearSeconds = 3.0f;
constexpr float kAttackSoundBlockSeconds = 3.0f;
constexpr float kCutSceneSeconds = 4.5f;
constexpr float kScorePopupSeconds = 0.8f;
// Must stay longer than the score popup's 0.8 s and the cut-scene's 4.5 s, because both delayed
// calls belong to the dead creature itself. The cut-scene timer starts in a frame step after the
// death, which leaves it just under half a second to spare.
constexpr float kCorpseSeconds = 5.0f;

const char* status_name(Enemy_AI::enemyStatus s) {
  return hf::enum_name(s);
}
const char* mode_name(Enemy_AI::enemyMode m) {
  return hf::enum_name(m);
}

hf::Prefs& prefs() { return GamePrefs(); }

}  // namespace

// The strings given to invoke in this class are names registered here, so renaming a delayed
// method means changing its entry here and its invoke call together.
void Enemy_AI::reflect(hf::Reflect<Enemy_AI>& r) {
  r.field("health", &Enemy_AI::health)
      .field("anger_Threshold", &Enemy_AI::anger_Threshold)
      .field("damgae_per_hit", &Enemy_AI::damgae_per_hit)
      .field("attacking_Dist", &Enemy_AI::attacking_Dist)
      .field("basic_speed", &Enemy_AI::basic_speed)
      .field("player_chase_speed", &Enemy_AI::player_chase_speed)
      .field("fake_chase_speed", &Enemy_AI::fake_chase_speed)
      .field("walkRadius", &Enemy_AI::walkRadius)
      .field("alert_Threshold", &Enemy_AI::alert_Threshold)
      .field("death_score", &Enemy_AI::death_score)
      .field("ref_enemyStatus", &Enemy_AI::ref_enemyStatus)
      .field("ref_enemyMode", &Enemy_AI::ref_enemyMode)
      .field("ref_enemyType", &Enemy_AI::ref_enemyType)
      .field("dist", &Enemy_AI::dist)
      .field("ref_attacking_Sound", &Enemy_AI::ref_attacking_Sound)
      .field("ref_death_Sound", &Enemy_AI::ref_death_Sound)
      .field("ref_boold", &Enemy_AI::ref_boold)
      .field("effect_camera", &Enemy_AI::effect_camera)
      .method("ApplyDamage", &Enemy_AI::ApplyDamage)
      .method("hulk_Mode", &Enemy_AI::hulk_Mode)
      .method("fake_Target", &Enemy_AI::fake_Target)
      .method("chase_target_Again", &Enemy_AI::chase_target_Again)
      .method("fake_Target_nonAttacking", &Enemy_AI::fake_Target_nonAttacking)
      .method("ChangeDestination", &Enemy_AI::ChangeDestination)
      .method("changestatus", &Enemy_AI::changestatus)
      .method("changeThem", &Enemy_AI::changeThem)
      .method("AddingScoreEeffect", &Enemy_AI::AddingScoreEeffect)
      .method("emeyDied", &Enemy_AI::emeyDied)
      .method("playattacksound", &Enemy_AI::playattacksound)
      .method("Test", &Enemy_AI::Test)
      .method("Test2", &Enemy_AI::Test2)
      .method("reset_AttackingAnaimal", &Enemy_AI::reset_AttackingAnaimal)
      .method("reset_nonAttackingAnaimal", &Enemy_AI::reset_nonAttackingAnaimal);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Enemy_AI::on_created() {
  if (hf::SceneObject* o = ref_boold.get()) o->set_active(false);
  if (hf::SceneObject* o = effect_camera.get()) o->set_active(false);
  // Remembers the kind set in the template, because on_first_run may overwrite ref_enemyType when
  // the helicopter is the active car.
  is_animal_attacking = ref_enemyType == enemyType::attacking;
}

void Enemy_AI::on_first_run() {
  if (Game_Controller::Instance().active_Car_no == kHelicopterCar) {
    ref_enemyType = enemyType::non_attacking;
  } else {
    ref_enemyType = is_animal_attacking ? enemyType::attacking : enemyType::non_attacking;
  }
  // The aggressive rules rewrite attacking_Dist every frame, so the template's value is saved here
  // to be put back whenever the target is not the common destination.
  basic_attacking_distance = attacking_Dist;
  soundisplayed = true;
  isvalidPath = false;
  set_BasicParams();
}

void Enemy_AI::set_BasicParams() {
  path = hf::NavPath{};
  ref_anim = hf::Ref<hf::ClipAnimation>(object().get_component<hf::ClipAnimation>());
  ref_agent = hf::Ref<hf::NavMeshAgent>(object().get_component<hf::NavMeshAgent>());
  audio_ = hf::Ref<hf::AudioSource>(object().get_component<hf::AudioSource>());
  if (!ref_agent) spdlog::error("{} (Enemy_AI): no NavMeshAgent on the creature; it cannot move", object().path());
  health = kFullHealth;
  // Transitions change speed, and Move_Towards_Target applies it to the agent; basic_speed and the
  // two chase speeds stay as configured so that a later transition can return to them.
  speed = basic_speed;
  play("walk");
}

void Enemy_AI::receive_paths(const Enemy_Paths& paths) {
  ref_Petroling_POS = paths.ref_Petroling_POS;
  ref_Hiding_POS = paths.ref_Hiding_POS;
  ref_Fake_Targets_POS = paths.ref_Fake_Targets_POS;
}

// ---------------------------------------------------------------------------------------------
// The per-frame step

void Enemy_AI::on_frame() {
  // Taken before anything else, so a due clearing of isgotsecondposition counts in this frame; the
  // stand-still test further down may set the flag again straight away.
  if (change_destination_.take_due(engine().time().time)) ChangeDestination();
  const glm::vec3 me = transform().position();

  // 1. The first creature to find itself dead while neither cut-scene flag is set runs it.
  if (ref_enemyStatus == enemyStatus::death) {
    const enemy_links::CutScene_Flags& flags = enemy_links::cut_scene_flags(prefs());
    if (flags.effect == 0 && flags.resetstate == 0) start_cut_scene();
  }

  // 2. Until the player presses a pedal the car is held, by every creature, every frame. Asked
  // again: the cut-scene just started sets the flag.
  if (enemy_links::cut_scene_flags(prefs()).resetstate == 1) enemy_links::hold_player_car();

  // 3-4. Distance and the proximity alarm.
  glm::vec3 target_point;
  // target_point is assigned only when player_hit_point returns true, so the distance must stay
  // behind both conditions. Otherwise dist keeps its last value, at first the template's, and the
  // alarm below works from that.
  if (engine().time().time_since_scene_load > kDistanceSettleSeconds && player_hit_point(target_point))
    dist = glm::distance(me, target_point);
  if (dist <= alert_Threshold) alert_Enemy(false);

  // 5. Face the player while the strike plays.
  if (ref_enemyStatus == enemyStatus::attacking && ref_anim && ref_anim->is_playing("attack")) {
    if (hf::SceneObject* player = enemy_links::player_object()) transform().look_at(player->transform().position());
    playattacksound();
  }

  // 6. Mode rules.
  const glm::vec3 common = common_destination();
  // Happy creatures loop between patrol points: idle becomes petroling with a fresh target, and
  // arrival draws the next one. A creature 100 m from the common destination already counts as
  // arrived (100 < 150), while at an ordinary point it must come within 2 m.
  if (ref_enemyMode == enemyMode::happy) {
    if (ref_enemyStatus == enemyStatus::idle) {
      set_status(enemyStatus::petroling);
      current_Target = get_PetrolingPOS();
    }
    // Exact comparison of the vectors works because a creature sent to the common destination gets
    // a copy of the very same position. If that object moved, an older copy would no longer match
    // and the small radius would apply.
    const float arrival = current_Target == common ? kCommonDestinationRadius : kPatrolArrivalRadius;
    if (glm::distance(current_Target, me) < arrival && ref_enemyStatus == enemyStatus::petroling)
      current_Target = get_PetrolingPOS();
  } else if (ref_enemyMode == enemyMode::aggressive && ref_enemyType == enemyType::attacking) {
    // The attacking cycle runs petroling, chasing, attacking, fake_chasing, fake_attacking and
    // back to chasing. Each arrival test below acts on just one of the two running statuses, so a
    // creature standing within range does not trigger its step again on every frame.
    if (ref_enemyStatus == enemyStatus::petroling) {
      set_status(enemyStatus::chasing);
      speed = player_chase_speed;
      play("run");
    }
    // Only a chasing creature follows the player; in fake_chasing the target stays at the point
    // drawn by get_FakePOS, so that it really runs away before turning back.
    if (ref_enemyStatus == enemyStatus::chasing && player_hit_point(target_point)) current_Target = target_point;
    attacking_Dist = current_Target == common ? kCommonDestinationRadius : basic_attacking_distance;
    if (glm::distance(current_Target, me) < attacking_Dist) {
      if (ref_enemyStatus == enemyStatus::chasing) {
        // A strike: stand, roar, take a bite out of the health bar, and run off 4 s later.
        if (hf::NavMeshAgent* agent = ref_agent.get()) agent->stop();
        // The status changes before the delayed call is queued. It stops a second strike on the
        // next frame, and fake_Target reads it four seconds later to tell the end of a strike from
        // the end of a stagger.
        set_status(enemyStatus::attacking);
        can_Move = false;
        if (Sound_Controller* sound = enemy_links::sound()) sound->cage_HITSound();
        play("attack");
        if (UIController* hud = enemy_links::hud()) hud->damage_HealthBAR(damgae_per_hit);
        HF_TRACE("creature_strike", {{"object", object().path()}, {"damage", damgae_per_hit}});
        invoke("fake_Target", kStrikeSeconds);
      } else if (ref_enemyStatus == enemyStatus::fake_chasing) {
        // With zero delay the next stage still goes through invoke, and chase_target_Again accepts
        // only this status, so it has to be set first.
        set_status(enemyStatus::fake_attacking);
        invoke("chase_target_Again", 0.0f);
      }
    }
  } else if (ref_enemyMode == enemyMode::aggressive && ref_enemyType == enemyType::non_attacking) {
    // A fleeing creature uses the chasing status too, but its target is a point drawn once from
    // the player's position, not the player. Arrival leads through hiding to fake_petroling, a
    // walk to a second random point, and arrival there makes the creature idle and happy again.
    if (ref_enemyStatus == enemyStatus::petroling) {
      set_status(enemyStatus::chasing);
      speed = player_chase_speed;
      play("run");
      current_Target = get_forwardPt();
    }
    attacking_Dist = current_Target == common ? kCommonDestinationRadius : basic_attacking_distance;
    if (glm::distance(current_Target, me) < attacking_Dist) {
      if (ref_enemyStatus == enemyStatus::chasing) {
        set_status(enemyStatus::hiding);
        invoke("fake_Target_nonAttacking", 0.0f);
      } else if (ref_enemyStatus == enemyStatus::fake_petroling) {
        set_status(enemyStatus::idle);
        set_mode(enemyMode::happy);
      }
    }
  }

  // 7. Stand-still test: exactly zero across the ground (also on the first frames after a
  // spawn and while a strike holds the agent).
  if (hf::NavMeshAgent* agent = ref_agent.get()) {
    // Only x and z are tested, so vertical movement alone still counts as standing. The comparison
    // is with exact zero: an agent creeping at 0.01 m/s is treated as moving.
    const glm::vec3 v = agent->velocity();
    if (v.x == 0.0f && v.z == 0.0f) isgotsecondposition = true;
  }

  // 8. A creature found standing heads for the common destination until the flag clears.
  if (isgotsecondposition) {
    // This runs after the mode rules, so it overrides whatever target they chose in this frame.
    current_Target = common;
    change_destination_.arm(engine().time().time + kDestinationClearSeconds);
  }

  // 9.
  if (health > 0.0f) Move_Towards_Target();
}

// Turns the decisions into agent calls, repeated every frame so that a changed target or speed
// takes effect at once. The caller's health test matters because the proximity alarm can set
// can_Move again on a dead creature, and the moving branch would then resume the agent that
// emeyDied stopped.
void Enemy_AI::Move_Towards_Target() {
  hf::NavMeshAgent* agent = ref_agent.get();
  if (agent == nullptr) return;
  if (can_Move && health > 0.0f) {
    agent->set_speed(speed);
    agent->resume();
    agent->set_destination(current_Target);
  } else {
    agent->set_acceleration(kHoldAcceleration);
    agent->set_speed(0.0f);
    agent->stop();
    can_Move = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Destinations

bool Enemy_AI::player_hit_point(glm::vec3& out) {
  // Returns false and leaves out untouched when there is no level controller or no point on it.
  // Callers depend on that: pick_destination fills the argument beforehand as its fallback, and
  // the others use the value only on true. The warning is given once per creature, since this is
  // asked every frame.
  Scene_Controller* level = enemy_links::level();
  hf::SceneObject* point = level != nullptr ? level->get_Player_hit_PT().get() : nullptr;
  if (point == nullptr) {
    if (!warned_no_hit_point_)
      spdlog::warn("{} (Enemy_AI): the level controller offers no point on the player; the creature keeps its last "
                   "distance and target",
                   object().path());
    warned_no_hit_point_ = true;
    return false;
  }
  out = point->transform().position();
  return true;
}

glm::vec3 Enemy_AI::common_destination() {
  if (hf::SceneObject* o = enemy_links::find_named("commonDestination1")) return o->transform().position();
  if (!warned_no_common_)
    spdlog::warn("{} (Enemy_AI): the scene has no object named \"commonDestination1\"; the creature's own position "
                 "stands in for it",
                 object().path());
  warned_no_common_ = true;
  return transform().position();
}

glm::vec3 Enemy_AI::get_PetrolingPOS() { return pick_destination(Picker::Petroling); }
glm::vec3 Enemy_AI::get_FakePOS() { return pick_destination(Picker::Fake); }
glm::vec3 Enemy_AI::get_forwardPt() { return pick_destination(Picker::Forward); }

// Draws a base point, scatters it by walkRadius, snaps it to the mesh and accepts it only if a
// complete path leads there. A partial or failed path costs one attempt; when all attempts are
// spent, the common destination is returned instead.
glm::vec3 Enemy_AI::pick_destination(Picker which) {
  static constexpr const char* kInvalid[] = {"Invalid get_Petroling", "Invalid get_Fake", "Invalid forward"};
  static constexpr const char* kPartial[] = {"Partial get_Petroling", "Partial get_Fake", "Partial forward"};
  // The numeric value of Picker indexes both message arrays, so their entries must keep the order
  // of its enumerators.
  const auto index = static_cast<size_t>(which);
  hf::Random& random = hf::random();
  hf::NavMeshAgent* agent = ref_agent.get();
  for (int attempt = 0; attempt < kDestinationPickAttempts; ++attempt) {
    const glm::vec3 me = transform().position();
    glm::vec3 base = me;
    switch (which) {
      case Picker::Petroling:
        // The upper bound is exclusive, so x shifts by -10 to 9 and z by -5 to 4 whole metres.
        // From x = 100 the base lies between 90 and 109 before the scatter is added.
        base = {me.x + static_cast<float>(random.range(-10, 10)), me.y, me.z + static_cast<float>(random.range(-5, 5))};
        break;
      case Picker::Fake:
        base = {me.x + static_cast<float>(random.range(-50, 50)), me.y, me.z + static_cast<float>(random.range(-50, 50))};
        break;
      case Picker::Forward: {
        glm::vec3 p = me;
        player_hit_point(p);  // without one the creature's own position is the base
        // World axes on purpose: the forward point always lies on the +x, +z side.
        base = {p.x + static_cast<float>(random.range(10, 20)), me.y, p.z + 20.0f};
        break;
      }
    }
    const glm::vec3 candidate = enemy_links::random_inside_unit_sphere() * walkRadius + base;
    const auto sampled = hf::nav_sample_position(candidate, walkRadius, hf::kNavWalkableMask);
    if (!sampled) {
      // Nothing on the mesh near the candidate: the same as an invalid path, so draw again
      // rather than walk towards a point that is not on the mesh.
      isvalidPath = false;
      spdlog::debug("{}", kInvalid[index]);
      continue;
    }
    hit = *sampled;
    // Leaving here keeps isvalidPath from the previous attempt or call. The return then gives the
    // point just sampled if that earlier result was valid, otherwise the common destination.
    if (agent == nullptr || !agent->calculate_path(hit.position, path)) break;  // no computation: keep isvalidPath
    if (path.status == hf::NavPathStatus::Complete) {
      isvalidPath = true;
      break;
    }
    isvalidPath = false;
    spdlog::debug("{}", path.status == hf::NavPathStatus::Partial ? kPartial[index] : kInvalid[index]);
    if (attempt + 1 == kDestinationPickAttempts)
      spdlog::debug("{} (Enemy_AI): no reachable destination in {} tries; off to the common destination",
                    object().path(), kDestinationPickAttempts);
  }
  return isvalidPath ? hit.position : common_destination();
}

// ---------------------------------------------------------------------------------------------
// Alarm, damage, delayed transitions

void Enemy_AI::alert_Enemy(bool via_shoot) {
  if (via_shoot && ref_enemyType == enemyType::attacking) {
    can_Move = false;
    play("hit");
    invoke("fake_Target", kShotStaggerSeconds);
  } else if (via_shoot) {
    can_Move = false;
    play("hit");
    invoke("hulk_Mode", kShotHulkSeconds);
  } else {
    can_Move = true;
    set_mode(enemyMode::aggressive);
  }
}

void Enemy_AI::hulk_Mode() {
  can_Move = true;
  set_mode(enemyMode::aggressive);
}

// With a threshold of 70, a hit of 40 takes 100 down to 60 and makes the creature reel; a second
// hit of 60 brings it to 0, so it reels and then dies in the same call. Death comes last so that
// its clip and status replace the hit reaction, and a fake_Target still waiting returns early on
// the death status.
void Enemy_AI::ApplyDamage(int32_t Damage) {
  if (ref_enemyStatus == enemyStatus::death) return;
  health -= static_cast<float>(Damage);
  HF_TRACE("creature_damaged", {{"object", object().path()}, {"damage", Damage}, {"health", health}});
  if (health < anger_Threshold) alert_Enemy(true);
  if (health <= 0.0f) emeyDied();
}

void Enemy_AI::fake_Target() {
  if (ref_enemyStatus == enemyStatus::death) return;
  glm::vec3 p;
  // Reached after a strike or after a shot, and the status tells which. While still attacking, the
  // creature runs off to a random point; from other living statuses it turns aggressive and goes
  // for the player. A shot during a strike therefore also leads to running off, after 0.5 s.
  if (ref_enemyStatus == enemyStatus::attacking) {
    set_status(enemyStatus::fake_chasing);
    if (hf::NavMeshAgent* agent = ref_agent.get()) agent->resume();
    can_Move = true;
    play("run");
    current_Target = get_FakePOS();
    speed = fake_chase_speed;
    return;
  }
  can_Move = true;
  play("run");
  speed = kShotChaseSpeed;
  set_status(enemyStatus::chasing);
  set_mode(enemyMode::aggressive);
  // Without a hit point the previous target stays, and the chasing rule in on_frame tries again
  // every frame.
  if (player_hit_point(p)) current_Target = p;
}

void Enemy_AI::chase_target_Again() {
  // Drops the call if the status has moved on since it was queued, for example because the
  // creature was killed, so a corpse is not sent chasing.
  if (ref_enemyStatus != enemyStatus::fake_attacking) return;
  if (hf::NavMeshAgent* agent = ref_agent.get()) agent->resume();
  speed = player_chase_speed;
  can_Move = true;
  play("run");
  set_status(enemyStatus::chasing);
  glm::vec3 p;
  if (player_hit_point(p)) current_Target = p;
}

void Enemy_AI::fake_Target_nonAttacking() {
  // Same guard as for the attacking kind: only a creature still hiding goes on to its second
  // point, at walking pace.
  if (ref_enemyStatus != enemyStatus::hiding) return;
  set_status(enemyStatus::fake_petroling);
  current_Target = get_FakePOS();
  speed = basic_speed;
  play("walk");
}

void Enemy_AI::ChangeDestination() { isgotsecondposition = false; }
void Enemy_AI::changestatus() { soundisplayed = true; }

void Enemy_AI::playattacksound() {
  // Here a true soundisplayed means the sound may play. on_frame calls this on every frame of the
  // attack clip, so the flag is cleared at once and changestatus sets it again 3 s later: a clip
  // begun at 0 s can sound again only from 3 s on.
  if (!soundisplayed) return;
  // The strike sound is the creature's own voice; the sound setting governs only the manager.
  if (enemy_links::sound() != nullptr) play_once(ref_attacking_Sound);
  soundisplayed = false;
  invoke("changestatus", kAttackSoundBlockSeconds);
}

// Leaves target, speed and clip alone; the chasing rule in on_frame supplies the player's position
// as the target.
void Enemy_AI::reset_AttackingAnaimal() {
  can_Move = true;
  set_status(enemyStatus::chasing);
  set_mode(enemyMode::aggressive);
}

// Idle together with happy is the state from which on_frame starts a new patrol.
void Enemy_AI::reset_nonAttackingAnaimal() {
  set_status(enemyStatus::idle);
  set_mode(enemyMode::happy);
}

// ---------------------------------------------------------------------------------------------
// Death, score and the first-kill cut-scene

void Enemy_AI::emeyDied() {
  // ApplyDamage is not the only way in, since the method is also registered by name. This test
  // keeps the kill count, the score and the removal to one per creature.
  if (ref_enemyStatus == enemyStatus::death) return;
  can_Move = false;
  set_status(enemyStatus::death);
  if (hf::NavMeshAgent* agent = ref_agent.get()) agent->stop();
  cross_fade("death");
  if (hf::SceneObject* blood = ref_boold.get()) blood->set_active(true);
  play_once(ref_death_Sound);
  HF_TRACE("creature_death", {{"object", object().path()}, {"score", death_score}});

  if (Scene_Controller* level = enemy_links::level()) {
    // The kill is counted at once, but the score is added only when the popup closes 0.8 s later,
    // in AddingScoreEeffect.
    level->enemie_Died();
    level->ref_adding_Die_Enemies += 1;
    if (hf::SceneObject* popup = level->animated_score.get()) {
      popup->set_active(true);
      if (auto* text = popup->get_component_in_children<hf::ui::Text>()) text->set_text(std::to_string(death_score));
    }
  } else {
    spdlog::warn("{} (Enemy_AI): died with no level controller registered; its death and score are not counted",
                 object().path());
  }
  invoke("AddingScoreEeffect", kScorePopupSeconds);
  engine().destroy(&object(), kCorpseSeconds);
}

void Enemy_AI::AddingScoreEeffect() {
  // The level controller is looked up again because it may have gone during the delay. The popup
  // belongs to the level, so a later death replaces its text, yet each creature still adds its own
  // death_score.
  Scene_Controller* level = enemy_links::level();
  if (level == nullptr) return;
  if (hf::SceneObject* popup = level->animated_score.get()) popup->set_active(false);
  level->add_gameplay_score(death_score);
}

void Enemy_AI::start_cut_scene() {
  if (hf::SceneObject* camera = effect_camera.get()) {
    camera->set_active(true);
    camera->transform().look_at(transform().position());
  }
  CutScene_Refs refs;
  // mode_switcher fills refs through the pointer, so it has to run before the car and the weapons
  // are read from refs. Each reference is tested, so a scene lacking one of them skips only that
  // step.
  if (hf::Component* switcher = enemy_links::mode_switcher(&refs)) switcher->call_method("DeactiveAll");
  if (hf::SceneObject* car = refs.PlayerCar.get())
    if (auto* body = car->get_component<hf::Rigidbody>()) body->set_kinematic(true);
  if (UIController* hud = enemy_links::hud()) hud->fireReleased();
  if (hf::Component* weapons = refs.weapon_handling.get()) weapons->set_enabled(true);
  // Setting this flag stops other dead creatures from starting a second cut-scene, and makes every
  // creature's frame step hold the car from now on.
  prefs().set_int(pref_keys::resetstate, 1);
  HF_TRACE("cutscene_start", {{"object", object().path()}});
  invoke("changeThem", kCutSceneSeconds);
}

void Enemy_AI::changeThem() {
  // The effect flag is set before the view is switched, so a repeated call returns here and
  // on_frame starts no further cut-scene while it stays set.
  if (prefs().get_int(pref_keys::effect, 0) != 0) return;
  prefs().set_int(pref_keys::effect, 1);
  CutScene_Refs refs;
  hf::Component* switcher = enemy_links::mode_switcher(&refs);
  if (hf::SceneObject* black = refs.ref_Black_Image.get()) black->set_active(true);
  if (hf::SceneObject* camera = refs.car_Camera.get()) camera->set_active(true);
  if (switcher != nullptr) switcher->call_method("Active_Shooter");
  HF_TRACE("cutscene_end", {{"object", object().path()}});
}

// ---------------------------------------------------------------------------------------------

void Enemy_AI::set_status(enemyStatus s) {
  // Setting the same status again is ignored, so the trace records real transitions only. All
  // changes after loading should pass through here to keep that record complete.
  if (s == ref_enemyStatus) return;
  HF_TRACE("creature_status", {{"object", object().path()}, {"from", status_name(ref_enemyStatus)}, {"to", status_name(s)}});
  ref_enemyStatus = s;
}

void Enemy_AI::set_mode(enemyMode m) {
  // The proximity alarm asks for aggressive on every frame the player is near; without this test
  // each of those frames would write a trace entry.
  if (m == ref_enemyMode) return;
  HF_TRACE("creature_mode", {{"object", object().path()}, {"from", mode_name(ref_enemyMode)}, {"to", mode_name(m)}});
  ref_enemyMode = m;
}

void Enemy_AI::play(std::string_view clip) {
  if (hf::ClipAnimation* anim = ref_anim.get()) anim->play(clip);
}

void Enemy_AI::cross_fade(std::string_view clip) {
  if (hf::ClipAnimation* anim = ref_anim.get()) anim->cross_fade(clip);
}

void Enemy_AI::play_once(const hf::AudioClipRef& clip) {
  // An unset clip or a missing audio source makes this do nothing, so a template may leave its
  // sounds out.
  if (!clip.is_set()) return;
  if (hf::AudioSource* source = audio_.get()) source->play_one_shot(clip);
}
