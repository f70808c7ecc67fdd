/*
 * Steers a soldier frame by frame: a navigation agent moves it, animator triggers pick its clips,
 * and enemy_mode decides which branch of on_frame runs. While calmed it alternates between walking
 * to a patrol point and counting idle_time down there; a player in sight switches it to a firing
 * mode, where distance chooses between chasing, turning and starting combat. isCombatStart keeps a
 * running combat from being started again, canCall keeps a chase from sending its trigger every
 * frame, and dest_POS is shared by patrol and cover, so both advance the same circuit.
 */
#include "enemies/Enemy_Behaviour.h"

#include <limits>

#include <spdlog/spdlog.h>

namespace {
/// Sight, speeds and idling of every soldier, whatever the scene says: the design sets them
/// when a soldier is created.
constexpr float kSightRange = 15.0f;
constexpr float kPatrolSpeed = 3.5f;
constexpr float kChaseSpeed = 4.0f;
/// Idling lasts a whole number of seconds in [5, 7), so soldiers on one circuit drift apart.
constexpr int kIdleSecondsMin = 5;
constexpr int kIdleSecondsEnd = 7;
/// Farther than this the soldier chases; at close range it fights; between the two it only
/// keeps turning to face the player.
constexpr float kChaseBeyond = 7.0f;
// The 2 m gap below kChaseBeyond keeps a player who hovers near one limit from flipping the
// soldier between chase and combat.
constexpr float kCombatWithin = 5.0f;
/// At its patrol point: the remaining distance lies in this window while it stands there.
constexpr float kAtPointMin = 0.1f;
constexpr float kAtPointMax = 1.0f;
/// The countdown ends a little before zero, as the design has it.
constexpr float kIdleEnd = 0.1f;
constexpr float kCoverSpeed = 4.0f;
constexpr float kCoverAfterFiringSeconds = 2.0f;
constexpr float kWalkAcceleration = 8.0f;
/// Braking hard enough that a soldier told to stop stands within a step.
constexpr float kStopAcceleration = 100.0f;

const char* status_name(Enemy_Behaviour::EnemyStatus s) {
  return hf::enum_name(s);
}
const char* mode_name(Enemy_Behaviour::EnemyMode m) {
  return hf::enum_name(m);
}
}  // namespace

// The strings are lookup names: the delayed call in Go_4_AttackType4 asks for "Go_4_Cover" by
// text, so a renamed method needs both places changed.
void Enemy_Behaviour::reflect(hf::Reflect<Enemy_Behaviour>& r) {
  r.field("ref_petrolingPOS", &Enemy_Behaviour::ref_petrolingPOS)
      .field("ref_enemy_Child", &Enemy_Behaviour::ref_enemy_Child)
      .field("enemy_mode", &Enemy_Behaviour::enemy_mode)
      .field("enemy_status", &Enemy_Behaviour::enemy_status)
      .method("Go_4_Petrolling", &Enemy_Behaviour::Go_4_Petrolling)
      .method("Go_4_AttackType1", &Enemy_Behaviour::Go_4_AttackType1)
      .method("Go_4_AttackType2", &Enemy_Behaviour::Go_4_AttackType2)
      .method("Go_4_AttackType3", &Enemy_Behaviour::Go_4_AttackType3)
      .method("Go_4_AttackType4", &Enemy_Behaviour::Go_4_AttackType4)
      .method("Go_4_Cover", &Enemy_Behaviour::Go_4_Cover)
      .method("Go_4_Reloading", &Enemy_Behaviour::Go_4_Reloading)
      .method("LookAtPlayer", &Enemy_Behaviour::LookAtPlayer);
}

// The references must be fetched before set_default_Anim, because trigger and stop_Navemesh do
// nothing while ref_anim and ref_nav are empty.
void Enemy_Behaviour::on_created() {
  set_default_Values();
  set_Component_refrences();
  set_default_Anim();
}

void Enemy_Behaviour::on_first_run() { Go_4_Petrolling(); }

void Enemy_Behaviour::set_default_Values() {
  idle_time_value = static_cast<float>(hf::random().range(kIdleSecondsMin, kIdleSecondsEnd));
  enemySight = kSightRange;
  petrolingSpeed = kPatrolSpeed;
  chasingSpeed = kChaseSpeed;
}

void Enemy_Behaviour::set_Component_refrences() {
  ref_anim = hf::Ref<hf::Animator>(object().get_component_in_children<hf::Animator>());
  ref_nav = hf::Ref<hf::NavMeshAgent>(object().get_component<hf::NavMeshAgent>());
  hf::SceneObject* pivot = engine().find("FPS_Player_Pivot");
  ref_player_pos = pivot != nullptr ? pivot->ref() : hf::ObjectRef();
  if (!ref_nav) spdlog::error("{} (Enemy_Behaviour): no NavMeshAgent on the soldier; it cannot move", object().path());
}

// Runs at creation and again on arrival at each patrol point. The upper bound of the draw is
// excluded, so idle_no is 0 or 1.
void Enemy_Behaviour::set_default_Anim() {
  idle_no = hf::random().range(0, 2);
  trigger(idle_no == 0 ? "Idle1" : "Idle2");
  stop_Navemesh();
  set_mode(EnemyMode::calmed);
  set_status(EnemyStatus::idle);
}

void Enemy_Behaviour::Go_4_Petrolling() {
  // A full countdown is also the mark of "not yet arrived": on_frame starts the idle clip only
  // while idle_time is still at idle_time_value.
  idle_time = idle_time_value;
  const glm::vec3 destination = get_petrolingDest();
  if (hf::NavMeshAgent* nav = ref_nav.get()) nav->set_destination(destination);
  start_Navemesh(petrolingSpeed);
  trigger("canWalk");
  set_status(EnemyStatus::walk);
}

// Each call hands out one point and moves dest_POS on, wrapping at the end: three points give 0,
// 1, 2, 0. Call it once per trip, since a second call skips a point. An index outside the array
// restarts at 0, and a point that is gone still uses up its turn.
glm::vec3 Enemy_Behaviour::get_petrolingDest() {
  if (ref_petrolingPOS.empty()) {
    if (!warned_no_points_)
      spdlog::warn("{} (Enemy_Behaviour): ref_petrolingPOS is empty; the soldier stays where it is", object().path());
    warned_no_points_ = true;
    return transform().position();
  }
  if (dest_POS < 0 || dest_POS >= static_cast<int32_t>(ref_petrolingPOS.size())) dest_POS = 0;
  const hf::SceneObject* point = ref_petrolingPOS[static_cast<size_t>(dest_POS)].get();
  if (point == nullptr)
    spdlog::warn("{} (Enemy_Behaviour): patrol point {} of ref_petrolingPOS is gone; standing instead",
                 object().path(), dest_POS);
  const glm::vec3 at = point != nullptr ? point->transform().position() : transform().position();
  dest_POS = (dest_POS + 1) % static_cast<int32_t>(ref_petrolingPOS.size());
  return at;
}

float Enemy_Behaviour::playerDistance() {
  const hf::SceneObject* player = ref_player_pos.get();
  if (player == nullptr) {
    if (!warned_no_player_)
      spdlog::warn("{} (Enemy_Behaviour): there is no \"FPS_Player_Pivot\"; the soldier never sees the player",
                   object().path());
    warned_no_player_ = true;
    // Infinity fails the sight test, so a calm soldier goes on patrolling when there is no player.
    return std::numeric_limits<float>::infinity();
  }
  return glm::distance(player->transform().position(), transform().position());
}

void Enemy_Behaviour::setEnemy_Mode() { set_mode(EnemyMode::attackedType4); }

void Enemy_Behaviour::on_frame() {
  if (enemy_status == EnemyStatus::death) return;
  const float distance = playerDistance();

  // Runs before the calmed branch, so a soldier that sees the player at 14 m skips idling in the
  // same frame. attackedType3 is not excluded and becomes attackedType4 here; the first two attack
  // types and defensive keep their mode.
  if (distance < enemySight && enemy_mode != EnemyMode::attackedType1 && enemy_mode != EnemyMode::attackedType2 &&
      enemy_mode != EnemyMode::defensive)
    setEnemy_Mode();

  if (enemy_mode == EnemyMode::calmed) {
    const hf::NavMeshAgent* nav = ref_nav.get();
    const float remaining = nav != nullptr ? nav->remaining_distance() : std::numeric_limits<float>::infinity();
    if (remaining > kAtPointMin && remaining < kAtPointMax) {
      // True on the first frame at the point only, because the subtraction below then takes
      // idle_time under its start value. With 5 s drawn, the soldier idles about 4.9 s before
      // walking on.
      if (idle_time >= idle_time_value) set_default_Anim();
      idle_time -= engine().time().delta;
      if (idle_time <= kIdleEnd) Go_4_Petrolling();
    }
  }

  if (enemy_mode == EnemyMode::attackedType1 || enemy_mode == EnemyMode::attackedType2) {
    // These two modes stop the agent on each frame within 5 m, so the soldier stands while it
    // fires.
    if (distance > kChaseBeyond) {
      Go_4_Player();
    } else if (distance <= kCombatWithin) {
      if (!isCombatStart) begin_combat();
      stop_Navemesh();
    }
  }

  // Turning comes first and at every distance. At 9 m the soldier also chases, at 6 m it only
  // turns while the agent keeps its last order, and at 4 m it opens combat once.
  if (enemy_mode == EnemyMode::attackedType3 || enemy_mode == EnemyMode::attackedType4) {
    LookAtPlayer();
    if (distance > kChaseBeyond) {
      Go_4_chaseing_Player();
    } else if (distance <= kCombatWithin && !isCombatStart) {
      begin_combat();
    }
  }
}

// Called on each frame of a chase, so the destination follows the player. Clearing isCombatStart
// lets a new combat begin at close range, and canCall lets "canRun" through once.
void Enemy_Behaviour::Go_4_chaseing_Player() {
  isCombatStart = false;
  set_status(EnemyStatus::run);
  if (const hf::SceneObject* player = ref_player_pos.get())
    if (hf::NavMeshAgent* nav = ref_nav.get()) nav->set_destination(player->transform().position());
  start_Navemesh(chasingSpeed);
  if (canCall) trigger("canRun");
  canCall = false;
}

// The walking, aiming counterpart of Go_4_chaseing_Player. It turns the soldier itself, because
// the branch of on_frame that calls it does not.
void Enemy_Behaviour::Go_4_Player() {
  isCombatStart = false;
  LookAtPlayer();
  set_status(EnemyStatus::walkAim);
  if (const hf::SceneObject* player = ref_player_pos.get())
    if (hf::NavMeshAgent* nav = ref_nav.get()) nav->set_destination(player->transform().position());
  start_Navemesh(chasingSpeed);
  if (canCall) trigger("canWalk_Aim");
  canCall = false;
}

void Enemy_Behaviour::begin_combat() { start_routine(startCombat()); }

hf::Routine Enemy_Behaviour::startCombat() {
  // Must be set before the wait below, or on_frame could start a second combat in the meantime.
  isCombatStart = true;
  stop_Navemesh();
  HF_TRACE("soldier_combat", {{"object", object().path()}, {"mode", mode_name(enemy_mode)}});
  co_await hf::next_frame();
  // The mode is read after the wait, so a change made during that frame decides which attack runs.
  switch (enemy_mode) {
    case EnemyMode::attackedType1: Go_4_AttackType1(); break;
    case EnemyMode::attackedType2: Go_4_AttackType2(); break;
    case EnemyMode::attackedType3: Go_4_AttackType3(); break;
    case EnemyMode::attackedType4: Go_4_AttackType4(); break;
    default: break;
  }
}

void Enemy_Behaviour::Go_4_AttackType1() {
  canCall = true;
  trigger("canFire_Stand");
  // Only a soldier that was aiming, reloading or already shooting on the walk becomes walkShoot;
  // from any other status the trigger is sent and the status stays.
  if (enemy_status == EnemyStatus::walkAim || enemy_status == EnemyStatus::reload ||
      enemy_status == EnemyStatus::walkShoot)
    set_status(EnemyStatus::walkShoot);
}

void Enemy_Behaviour::Go_4_AttackType2() {
  canCall = true;
  trigger("canFire_Crouch");
  if (enemy_status == EnemyStatus::walkAim || enemy_status == EnemyStatus::reload ||
      enemy_status == EnemyStatus::walkShoot)
    set_status(EnemyStatus::walkShoot);
}

void Enemy_Behaviour::Go_4_AttackType3() {
  canCall = true;
  trigger("canFire_Crouch");
  set_status(EnemyStatus::runShoot);
}

// Setting canCall lets the next chase send its trigger again. Two seconds after the firing
// trigger, the delayed call sends the soldier on to its next patrol point.
void Enemy_Behaviour::Go_4_AttackType4() {
  canCall = true;
  trigger("canFire_Stand");
  set_status(EnemyStatus::runShoot);
  invoke("Go_4_Cover", kCoverAfterFiringSeconds);
}

void Enemy_Behaviour::Go_4_Cover() {
  // Staying true keeps on_frame from opening another combat during the run to cover; only a chase,
  // beyond 7 m, clears it. canCall goes false because "canRun" is sent right here, so a chase that
  // follows does not repeat it.
  isCombatStart = true;
  canCall = false;
  // Saved before get_petrolingDest advances the index, so the trace names the point being run to
  // and not the one after it.
  const int32_t point = dest_POS;
  const glm::vec3 destination = get_petrolingDest();
  if (hf::NavMeshAgent* nav = ref_nav.get()) nav->set_destination(destination);
  start_Navemesh(kCoverSpeed);
  trigger("canRun");
  set_status(EnemyStatus::run);
  HF_TRACE("soldier_cover", {{"object", object().path()}, {"point", point}});
}

void Enemy_Behaviour::Go_4_Reloading() {
  LookAtPlayer();
  trigger("canReload");
  set_status(EnemyStatus::reload);
}

// Turns only the child part; the root's heading is not touched here. With either object gone,
// nothing turns.
void Enemy_Behaviour::LookAtPlayer() {
  hf::SceneObject* child = ref_enemy_Child.get();
  const hf::SceneObject* player = ref_player_pos.get();
  if (child != nullptr && player != nullptr) child->transform().look_at(player->transform().position());
}

void Enemy_Behaviour::start_Navemesh(float desire_speed) {
  hf::NavMeshAgent* nav = ref_nav.get();
  if (nav == nullptr) return;
  // Has to be set on every start, because stop_Navemesh leaves the much higher braking value on
  // the agent.
  nav->set_acceleration(kWalkAcceleration);
  nav->set_speed(desire_speed);
  nav->resume();
}

void Enemy_Behaviour::stop_Navemesh() {
  hf::NavMeshAgent* nav = ref_nav.get();
  if (nav == nullptr) return;
  nav->set_acceleration(kStopAcceleration);
  nav->set_speed(0.0f);
  nav->stop();
}

void Enemy_Behaviour::trigger(const char* name) {
  if (hf::Animator* anim = ref_anim.get()) anim->set_trigger(name);
}

void Enemy_Behaviour::set_status(EnemyStatus s) {
  // Chasing sets the same status each frame; leaving early limits the trace to real changes.
  if (s == enemy_status) return;
  HF_TRACE("soldier_status", {{"object", object().path()}, {"from", status_name(enemy_status)}, {"to", status_name(s)}});
  enemy_status = s;
}

void Enemy_Behaviour::set_mode(EnemyMode m) {
  if (m == enemy_mode) return;
  HF_TRACE("soldier_mode", {{"object", object().path()}, {"from", mode_name(enemy_mode)}, {"to", mode_name(m)}});
  enemy_mode = m;
}
