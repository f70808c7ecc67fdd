#include "platform/nav/nav_crowd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <glm/geometric.hpp>
#include <spdlog/spdlog.h>

#include "platform/nav/nav_internal.h"

namespace hf {
namespace {

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "nav handles assume 32-bit Detour polygon references");

/// Walls and neighbours within this many radii feed steering. Detour steers by the six nearest
/// only, and in a herd of hundreds (one animal every ten metres or so) those are well inside
/// eight radii; a wider search only walks more of the neighbour grid, which is the part of a
/// crowd step that grows with the herd.
constexpr float kCollisionQueryRadii = 8.0f;

/// How far ahead, in radii, a corridor is straightened when the next corner is in sight.
constexpr float kPathOptimizationRadii = 30.0f;

/// Steering features every agent uses. Separation is off: like Unity's agents, ours part by
/// avoidance alone, and separation makes idle groups drift.
constexpr unsigned char kSteering = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

/// Detour integrates velocity explicitly; past 50 ms a sprinting agent covers most of its radius
/// in one step and starts cutting corners, so longer frames are split...
constexpr float kMaxSubstep = 0.05f;
/// ...but no more than this often: after a multi-second hitch, walking agents through every
/// 50 ms would make the next frame late too.
constexpr int kMaxSubsteps = 4;

/// A destination within this of the current one keeps the current plan. Chasing code sets the
/// destination every frame; replanning for every centimetre would starve Detour's path queue.
constexpr float kRetargetTolerance = 0.1f;

/// Within this many radii of its path's end an agent stops avoiding. Detour's avoidance keeps
/// a radius clear of mesh borders, but the mesh is already eroded by that radius, so a goal by
/// a border would otherwise stay out of reach, the agent stalling half a metre short.
constexpr float kGoalApproachRadii = 3.0f;

/// Corners read when measuring the distance left; a longer path reads as unknown.
constexpr int kMaxRemainingCorners = 256;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool non_negative(float v) { return std::isfinite(v) && v >= 0.0f; }

void set_medium_avoidance(dtCrowd& crowd) {
  // Detour's medium preset: a third of its default samples, and at hunting-game densities
  // nobody can tell the difference.
  dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd.setObstacleAvoidanceParams(0, &p);
}

}  // namespace

std::unique_ptr<NavCrowd> NavCrowd::create(NavMesh& mesh, const NavCrowdSettings& settings) {
  if (settings.capacity < 1 || settings.capacity > 65535 || !positive(settings.max_agent_radius) ||
      !positive(settings.destination_reach)) {
    spdlog::warn("nav crowd: settings out of range (capacity {}, max_agent_radius {}, destination_reach {})",
                 settings.capacity, settings.max_agent_radius, settings.destination_reach);
    return nullptr;
  }
  std::unique_ptr<NavCrowd> crowd(new NavCrowd());
  crowd->settings_ = settings;
  crowd->crowd_ = dtAllocCrowd();
  if (!crowd->crowd_ || !crowd->crowd_->init(settings.capacity, settings.max_agent_radius, mesh.detour_mesh())) {
    spdlog::warn("nav crowd: Detour could not allocate {} agents", settings.capacity);
    return nullptr;
  }
  set_medium_avoidance(*crowd->crowd_);
  nav_set_filter(*crowd->crowd_->getEditableFilter(0), kNavAllAreas);
  crowd->slots_.resize(static_cast<size_t>(settings.capacity));
  crowd->corners_ = std::make_unique<float[]>(kMaxRemainingCorners * 3);
  return crowd;
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

const NavCrowd::Slot* NavCrowd::slot(NavAgentHandle agent) const {
  if (agent.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[agent.index];
  return s.live && s.generation == agent.generation ? &s : nullptr;
}

NavCrowd::Slot* NavCrowd::slot(NavAgentHandle agent) {
  return const_cast<Slot*>(static_cast<const NavCrowd*>(this)->slot(agent));
}

bool NavCrowd::is_valid(NavAgentHandle agent) const { return slot(agent) != nullptr; }

bool NavCrowd::place(glm::vec3 point, glm::vec3 reach, glm::vec3& placed, uint32_t& poly) const {
  if (!finite(point)) return false;
  dtPolyRef ref = 0;
  const dtStatus status =
      crowd_->getNavMeshQuery()->findNearestPoly(&point.x, &reach.x, crowd_->getFilter(0), &ref, &placed.x);
  poly = ref;
  return dtStatusSucceed(status) && ref != 0;
}

void NavCrowd::apply_params(uint32_t index) {
  const Slot& s = slots_[index];
  dtCrowdAgentParams p{};
  p.radius = s.params.radius;
  p.height = s.params.height;
  p.maxAcceleration = s.params.acceleration;
  // Braking is Detour's own acceleration limit acting on a zero desired speed, which is what
  // keeps a stopped agent's path intact.
  p.maxSpeed = s.stopped ? 0.0f : s.params.speed;
  p.collisionQueryRange = s.params.radius * kCollisionQueryRadii;
  p.pathOptimizationRange = s.params.radius * kPathOptimizationRadii;
  // An agent with nowhere to go has nothing to avoid with; sampling velocities round a zero
  // top speed only wastes the step.
  const bool avoid = p.maxSpeed > 0.0f && !s.near_goal;
  p.updateFlags = avoid ? kSteering : static_cast<unsigned char>(kSteering & ~DT_CROWD_OBSTACLE_AVOIDANCE);
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  crowd_->updateAgentParameters(static_cast<int>(index), &p);
}

std::optional<NavAgentHandle> NavCrowd::add_agent(glm::vec3 position, const NavAgentParams& params) {
  if (!positive(params.radius) || !positive(params.height) || !non_negative(params.speed) ||
      !non_negative(params.acceleration)) {
    spdlog::warn("nav crowd: agent params out of range (radius {}, height {}, speed {}, acceleration {})",
                 params.radius, params.height, params.speed, params.acceleration);
    return std::nullopt;
  }
  if (live_ >= capacity()) {
    spdlog::warn("nav crowd: all {} agent slots are in use", capacity());
    return std::nullopt;
  }
  NavAgentParams p = params;
  p.radius = std::min(p.radius, settings_.max_agent_radius);
  glm::vec3 placed;
  uint32_t poly = 0;
  if (!place(position, {2.0f * p.radius, p.height, 2.0f * p.radius}, placed, poly)) return std::nullopt;

  dtCrowdAgentParams initial{};
  initial.radius = p.radius;
  initial.height = p.height;
  const int index = crowd_->addAgent(&placed.x, &initial);
  if (index < 0) return std::nullopt;
  Slot& s = slots_[static_cast<size_t>(index)];
  const uint32_t generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  s = Slot{.generation = generation, .live = true, .params = p, .target = placed};
  apply_params(static_cast<uint32_t>(index));
  ++live_;
  return NavAgentHandle{static_cast<uint32_t>(index), s.generation};
}

bool NavCrowd::remove_agent(NavAgentHandle agent) {
  Slot* s = slot(agent);
  if (!s) return false;
  crowd_->removeAgent(static_cast<int>(agent.index));
  s->live = false;
  --live_;
  return true;
}

bool NavCrowd::set_destination(NavAgentHandle agent, glm::vec3 target) {
  Slot* s = slot(agent);
  if (!s) return false;
  const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(agent.index));
  const bool planning_or_planned = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                                   ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                                   ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH ||
                                   ag->targetState == DT_CROWDAGENT_TARGET_VALID;
  // The mesh does not change under a crowd, so the same point snaps where it did last time.
  // A patrolling creature asks for its target every frame, and the search round it was a
  // sixth of a crowd's frame.
  const bool keeps_plan = s->has_target && planning_or_planned;
  if (keeps_plan && target == s->asked) return true;
  glm::vec3 placed;
  uint32_t poly = 0;
  if (!place(target, glm::vec3(settings_.destination_reach), placed, poly)) return false;
  if (keeps_plan && glm::distance(placed, s->target) <= kRetargetTolerance) return true;
  if (!crowd_->requestMoveTarget(static_cast<int>(agent.index), poly, &placed.x)) return false;
  s->has_target = true;
  s->target = placed;
  s->asked = target;
  return true;
}

bool NavCrowd::reset_path(NavAgentHandle agent) {
  Slot* s = slot(agent);
  if (!s) return false;
  crowd_->resetMoveTarget(static_cast<int>(agent.index));
  s->has_target = false;
  return true;
}

bool NavCrowd::set_speed(NavAgentHandle agent, float speed) {
  Slot* s = slot(agent);
  if (!s || !non_negative(speed)) return false;
  if (s->params.speed != speed) {
    s->params.speed = speed;
    apply_params(agent.index);
  }
  return true;
}

bool NavCrowd::set_acceleration(NavAgentHandle agent, float acceleration) {
  Slot* s = slot(agent);
  if (!s || !non_negative(acceleration)) return false;
  if (s->params.acceleration != acceleration) {
    s->params.acceleration = acceleration;
    apply_params(agent.index);
  }
  return true;
}

bool NavCrowd::set_radius(NavAgentHandle agent, float radius) {
  Slot* s = slot(agent);
  if (!s || !positive(radius)) return false;
  s->params.radius = std::min(radius, settings_.max_agent_radius);
  apply_params(agent.index);
  return true;
}

bool NavCrowd::stop(NavAgentHandle agent) {
  Slot* s = slot(agent);
  if (!s) return false;
  if (!s->stopped) {
    s->stopped = true;
    apply_params(agent.index);
  }
  return true;
}

bool NavCrowd::resume(NavAgentHandle agent) {
  Slot* s = slot(agent);
  if (!s) return false;
  if (s->stopped) {
    s->stopped = false;
    apply_params(agent.index);
  }
  return true;
}

bool NavCrowd::is_stopped(NavAgentHandle agent) const {
  const Slot* s = slot(agent);
  return s && s->stopped;
}

bool NavCrowd::warp(NavAgentHandle agent, glm::vec3 position) {
  Slot* s = slot(agent);
  if (!s) return false;
  glm::vec3 placed;
  uint32_t poly = 0;
  if (!place(position, {2.0f * s->params.radius, s->params.height, 2.0f * s->params.radius}, placed, poly))
    return false;

  // Detour has no teleport; this resets the agent the way addAgent sets up a new one, so the
  // slot (and every handle to it) survives.
  dtCrowdAgent* ag = crowd_->getEditableAgent(static_cast<int>(agent.index));
  ag->corridor.reset(poly, &placed.x);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0.0f;
  ag->targetReplanTime = 0.0f;
  ag->nneis = 0;
  ag->ncorners = 0;
  ag->desiredSpeed = 0.0f;
  dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
  dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
  dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
  dtVset(ag->disp, 0.0f, 0.0f, 0.0f);
  dtVcopy(ag->npos, &placed.x);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  crowd_->resetMoveTarget(static_cast<int>(agent.index));

  if (s->has_target) {
    glm::vec3 target;
    uint32_t target_poly = 0;
    s->has_target = place(s->target, glm::vec3(settings_.destination_reach), target, target_poly) &&
                    crowd_->requestMoveTarget(static_cast<int>(agent.index), target_poly, &target.x);
  }
  return true;
}

glm::vec3 NavCrowd::position(NavAgentHandle agent) const {
  if (!slot(agent)) return glm::vec3(0.0f);
  return nav_vec(crowd_->getAgent(static_cast<int>(agent.index))->npos);
}

glm::vec3 NavCrowd::velocity(NavAgentHandle agent) const {
  if (!slot(agent)) return glm::vec3(0.0f);
  return nav_vec(crowd_->getAgent(static_cast<int>(agent.index))->vel);
}

glm::vec3 NavCrowd::destination(NavAgentHandle agent) const {
  const Slot* s = slot(agent);
  if (!s) return glm::vec3(0.0f);
  return s->has_target ? s->target : position(agent);
}

float NavCrowd::remaining_distance(NavAgentHandle agent) const {
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  if (!slot(agent)) return kUnknown;
  const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(agent.index));
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return kUnknown;

  const dtPathCorridor& corridor = ag->corridor;
  int count = 0;
  const dtStatus status = crowd_->getNavMeshQuery()->findStraightPath(
      corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), corners_.get(), nullptr,
      nullptr, &count, kMaxRemainingCorners);
  if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || count == 0) return kUnknown;
  float total = 0.0f;
  for (int i = 1; i < count; ++i) total += glm::distance(nav_vec(&corners_[(i - 1) * 3]), nav_vec(&corners_[i * 3]));
  return total <= kNavArrivedDistance ? 0.0f : total;
}

NavPathStatus NavCrowd::path_status(NavAgentHandle agent) const {
  if (!slot(agent)) return NavPathStatus::Invalid;
  const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(agent.index));
  switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
    case DT_CROWDAGENT_TARGET_VALID:
      // Detour's own partial flag is not kept up to date; whether the corridor ends in the
      // destination's polygon is the ground truth.
      return ag->corridor.getLastPoly() == ag->targetRef ? NavPathStatus::Complete : NavPathStatus::Partial;
    default:
      return NavPathStatus::Invalid;
  }
}

bool NavCrowd::has_path(NavAgentHandle agent) const {
  if (!slot(agent)) return false;
  const unsigned char state = crowd_->getAgent(static_cast<int>(agent.index))->targetState;
  return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavCrowd::path_pending(NavAgentHandle agent) const {
  if (!slot(agent)) return false;
  const unsigned char state = crowd_->getAgent(static_cast<int>(agent.index))->targetState;
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavCrowd::step(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  const int substeps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep)), 1, kMaxSubsteps);
  const float h = dt / static_cast<float>(substeps);
  for (int i = 0; i < substeps; ++i) {
    update_goal_approach();
    crowd_->update(h, nullptr);
  }
}

void NavCrowd::update_goal_approach() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.live) continue;
    const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(i));
    bool near = false;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
      near = dtVdist2DSqr(ag->npos, end) < dtSqr(kGoalApproachRadii * s.params.radius);
    }
    if (near != s.near_goal) {
      s.near_goal = near;
      apply_params(i);
    }
  }
}

}  // namespace hf
