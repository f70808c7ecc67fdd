#include "enemies/Animal_Walking_AI.h"

#include <spdlog/spdlog.h>

#include "enemies/enemy_links.h"
#include "platform/world/nav_surface.h"

namespace {
/// The player nearer than this makes the animal walk off...
constexpr float kWalkOffDistance = 30.0f;
/// ...and nearer than this run.
constexpr float kRunOffDistance = 20.0f;
constexpr float kRunSpeed = 8.0f;
constexpr float kWalkSpeed = 4.0f;
/// The wander pick waits for the first findway and then comes at most this often.
constexpr float kFirstWanderSeconds = 3.0f;
constexpr float kWanderEverySeconds = 4.0f;
constexpr float kDestinationClearSeconds = 3.0f;
/// A dead animal lies this long before it is removed.
constexpr float kCorpseSeconds = 5.0f;
/// Wandering scatter round the animal, m: a whole number in [-80, 80) on x and z.
constexpr int kWanderRange = 80;
/// Flight: the player's x plus a whole number in [50, 100), and the player's z plus 80.
constexpr int kFleeMinX = 50;
constexpr int kFleeMaxX = 100;
constexpr float kFleeZ = 80.0f;
/// Candidates the walk-off search draws per frame. Each costs a mesh sample and a path search;
/// a frame that finds nothing tries again on the next one spent in the walk-off band.
constexpr int kWalkOffCandidatesPerFrame = 4;
}  // namespace

void Animal_Walking_AI::reflect(hf::Reflect<Animal_Walking_AI>& r) {
  r.field("health", &Animal_Walking_AI::health)
      .field("walkRadius", &Animal_Walking_AI::walkRadius)
      .field("common_Destination", &Animal_Walking_AI::common_Destination)
      .field("ref_enemyStatus", &Animal_Walking_AI::ref_enemyStatus)
      .method("ApplyDamage", &Animal_Walking_AI::ApplyDamage)
      .method("emeyDied", &Animal_Walking_AI::emeyDied)
      .method("findway", &Animal_Walking_AI::findway)
      .method("ChangeDestination", &Animal_Walking_AI::ChangeDestination);
}

void Animal_Walking_AI::on_first_run() {
  isgotsecondposition = false;
  ref_agent = hf::Ref<hf::NavMeshAgent>(object().get_component<hf::NavMeshAgent>());
  anim_ = hf::Ref<hf::ClipAnimation>(object().get_component<hf::ClipAnimation>());
  if (!ref_agent) spdlog::error("{} (Animal_Walking_AI): no NavMeshAgent on the animal; it cannot move", object().path());
  play("idle");
  path = hf::NavPath{};
  invoke_repeating("findway", kFirstWanderSeconds, kWanderEverySeconds);
  if (hf::SceneObject* car = enemy_links::player_object()) player = car->ref();
}

void Animal_Walking_AI::play(const char* clip) {
  if (hf::ClipAnimation* a = anim_.get()) a->play(clip);
}

glm::vec3 Animal_Walking_AI::flee_candidate(const glm::vec3& player_at) const {
  const glm::vec3 base(player_at.x + static_cast<float>(hf::random().range(kFleeMinX, kFleeMaxX)),
                       transform().position().y, player_at.z + kFleeZ);
  return enemy_links::random_inside_unit_sphere() * walkRadius + base;
}

void Animal_Walking_AI::stand_still_test() {
  hf::NavMeshAgent* agent = ref_agent.get();
  if (agent == nullptr) return;
  const glm::vec3 v = agent->velocity();
  if (v.x == 0.0f && v.z == 0.0f) {
    spdlog::debug("Please check me i am not moving and my name is {}", object().name());
    isgotsecondposition = true;
  }
}

void Animal_Walking_AI::on_frame() {
  if (change_destination_.take_due(engine().time().time)) ChangeDestination();
  hf::NavMeshAgent* agent = ref_agent.get();
  const hf::SceneObject* target = player.get();
  if (target == nullptr) {
    // The car marker may register after the animal first ran.
    if (hf::SceneObject* car = enemy_links::player_object()) player = car->ref();
    target = player.get();
  }
  const glm::vec3 me = transform().position();
  if (target != nullptr) dist = glm::distance(me, target->transform().position());

  if (target != nullptr && dist < kWalkOffDistance && can_Move && !isgotsecondposition) {
    const glm::vec3 player_at = target->transform().position();
    if (dist < kRunOffDistance) {
      // Every frame a fresh candidate: a panicking animal does not plan.
      if (agent != nullptr) agent->set_speed(kRunSpeed);
      play("run");
      const glm::vec3 candidate = flee_candidate(player_at);
      if (auto sampled = hf::nav_sample_position(candidate, walkRadius, hf::kNavWalkableMask)) hit = *sampled;
      else hit.position = candidate;  // used unchecked, as designed: the agent snaps or keeps its plan
      if (agent != nullptr) agent->set_destination(hit.position);
    } else {
      if (agent != nullptr) agent->set_speed(kWalkSpeed);
      play("walk");
      if (can_search && agent != nullptr) {
        for (int i = 0; i < kWalkOffCandidatesPerFrame; ++i) {
          const auto sampled = hf::nav_sample_position(flee_candidate(player_at), walkRadius, hf::kNavWalkableMask);
          if (!sampled) continue;
          hit = *sampled;
          if (agent->calculate_path(hit.position, path) && path.status == hf::NavPathStatus::Complete) {
            agent->set_destination(hit.position);
            can_search = false;
            break;
          }
        }
      }
    }
    stand_still_test();
    _DoNotRun = true;
  } else if (_DoNotRun && can_Move && !isgotsecondposition) {
    const glm::vec3 base(me.x + static_cast<float>(hf::random().range(-kWanderRange, kWanderRange)), me.y,
                         me.z + static_cast<float>(hf::random().range(-kWanderRange, kWanderRange)));
    const glm::vec3 candidate = enemy_links::random_inside_unit_sphere() * walkRadius + base;
    if (auto sampled = hf::nav_sample_position(candidate, walkRadius, hf::kNavWalkableMask)) hit = *sampled;
    else hit.position = candidate;
    if (agent != nullptr) agent->set_destination(hit.position);
    play("walk");
    _DoNotRun = false;
    stand_still_test();
  }

  if (isgotsecondposition) {
    hf::SceneObject* gather = common_Destination.get();
    if (gather == nullptr) gather = enemy_links::find_named("commonDestination1");
    if (gather != nullptr && agent != nullptr) agent->set_destination(gather->transform().position());
    change_destination_.arm(engine().time().time + kDestinationClearSeconds);
  }
}

void Animal_Walking_AI::ApplyDamage(int32_t Damage) {
  if (ref_enemyStatus == enemyStatus::death) return;
  health -= static_cast<float>(Damage);
  play("death");
  emeyDied();
}

void Animal_Walking_AI::emeyDied() {
  if (ref_enemyStatus == enemyStatus::death) return;
  can_Move = false;
  ref_enemyStatus = enemyStatus::death;
  if (hf::NavMeshAgent* agent = ref_agent.get()) agent->stop();
  HF_TRACE("animal_death", {{"object", object().path()}});
  engine().destroy(&object(), kCorpseSeconds);
}
