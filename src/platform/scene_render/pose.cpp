/*
 * Turns a model's kind, a part's role and a PoseInput into one rotation and offset from rest.
 * Names are resolved first: part_role maps a part name to a role, and clip_from_name maps a
 * loosely worded clip name to a Clip. pose_part then picks the function for the kind, which
 * branches on clip and role. Strides, strikes, flinches and falls run on clip_time; breathing,
 * wings, rotors and wind run on time; wheels follow travel. blend mixes two finished poses for a
 * cross-fade. No state is kept between calls, so the same input gives the same pose.
 */
#include "platform/scene_render/pose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace hf::scene {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Stride frequencies of a 1 m tall (at the hips) animal; bigger animals step more slowly, as
// a pendulum of their leg length would (frequency ~ 1 / sqrt(length)).
constexpr float kWalkHz = 1.3f;
constexpr float kRunHz = 2.6f;
// The render system stretches an animation's attack clip over this same kAttackCycleSeconds, so
// one loop of the animation plays one whole strike.
constexpr float kAttackSeconds = kAttackCycleSeconds;
// The flinch of "hit" is over in this time, s.
constexpr float kHitSeconds = 0.35f;
// How far the root pivot sinks once the body lies on its side, as a share of its rest height:
// what is left is about half the trunk's width.
constexpr float kQuadrupedDeathDrop = 0.66f;
constexpr float kBipedDeathDrop = 0.62f;
// A soldier falls on his back: his hips end a hand's breadth above the ground.
constexpr float kSoldierDeathDrop = 0.84f;
// Rotor speeds, turns per second: a real main rotor turns about five times a second; the tail
// rotor about five times faster. Both read as a blur at 60 frames per second.
constexpr float kRotorTurnsPerSecond = 5.0f;
constexpr float kTailRotorTurnsPerSecond = 23.0f;
constexpr float kWingbeatHz = 3.5f;

// With Y up and +Z forward, a positive angle about X tips an upright part forward and a
// forward-pointing one down, and swings a hanging leg back; negative angles do the reverse.
glm::quat rot_x(float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); }
glm::quat rot_y(float a) { return glm::angleAxis(a, glm::vec3(0, 1, 0)); }
glm::quat rot_z(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A fall speeds up like something dropped.
float fall_ease(float t) {
  // The clamp holds the result at 1 once 0.7 s are over, so the body stays down: 0.35 s gives 0.5
  // squared, a quarter of the fall, and 2 s still gives 1.
  const float s = clamp01(t / kDeathFallSeconds);
  return s * s;
}
// 0 -> 1 -> 0 over one strike, with a quick lunge and a slower recovery.
float strike(float clip_time) {
  const float s = std::fmod(std::max(clip_time, 0.0f), kAttackSeconds) / kAttackSeconds;
  // Sine rises to 1 over the first 30% and cosine falls from 1 to 0 over the rest, so the two meet
  // at the peak. At 0.27 s the result is 1; at 0.585 s, s is 0.65 and the result is cos(45°),
  // about 0.71.
  return s < 0.3f ? std::sin(s / 0.3f * kPi * 0.5f) : std::cos((s - 0.3f) / 0.7f * kPi * 0.5f);
}
// Strongest on the first frame, then fading in a straight line: 0.175 s gives 0.5, and from 0.35 s
// on the part is back at rest.
float flinch(float clip_time) { return clamp01(1.0f - clip_time / kHitSeconds); }

// The angle within the stride, 2π per full cycle. A pivot 1 m up walks at 1.3 Hz, one 4 m up at
// 0.65 Hz; the 0.1 m floor keeps a zero or negative size out of the root and the division. Size
// must stay the same during a clip: it scales all the time elapsed so far, so a change would make
// the legs jump.
float stride_phase(const PoseInput& in, float hz) {
  const float f = hz / std::sqrt(std::max(in.size, 0.1f));
  return kTwoPi * (f * in.clip_time + in.phase);
}

PartPose rotation(glm::quat q) { return {q, glm::vec3(0.0f)}; }

PartPose quadruped(PartRole role, const PoseInput& in) {
  // Phase shifts the idle clock by up to 10 s, so neighbours breathe and look about at different
  // moments. The render system wraps time at 3600 s; the idle frequencies, in hundredths of a
  // hertz, complete whole cycles in that span (0.17 Hz makes 612), so the wrap does not show.
  const float t = in.time + in.phase * 10.0f;
  switch (in.clip) {
    case Clip::kIdle: {
      const float breathe = std::sin(kTwoPi * 0.3f * t);
      switch (role) {
        case PartRole::kBody: return {glm::quat(1, 0, 0, 0), {0.0f, breathe * 0.006f * in.size, 0.0f}};
        case PartRole::kNeck: return rotation(rot_x(0.06f + 0.05f * std::sin(kTwoPi * 0.17f * t)));
        case PartRole::kHead: return rotation(rot_y(0.18f * std::sin(kTwoPi * 0.09f * t)));
        case PartRole::kTail: return rotation(rot_y(0.3f * std::sin(kTwoPi * 0.5f * t)));
        case PartRole::kTrunk: return rotation(rot_x(0.12f * std::sin(kTwoPi * 0.4f * t)));
        default: return {};
      }
    }
    case Clip::kWalk:
    case Clip::kRun: {
      const bool run = in.clip == Clip::kRun;
      const float w = stride_phase(in, run ? kRunHz : kWalkHz);
      const float swing = run ? 0.6f : 0.35f;
      // A walk moves diagonal pairs together; a run (a gallop, loosely) moves the front pair
      // together and the back pair half a stride later, with a slight lead between sides.
      const float lead = run ? 0.45f : kPi;        // front right behind front left
      const float back = kPi;                      // back left half a stride behind front left
      // In a walk the offsets from w are 0 for front left, π for front right, π for back left and
      // 0 for back right, which pairs the diagonals. In a run they are 0, 0.45, π and π + 0.45.
      const float back_right = run ? kPi + lead : 0.0f;
      switch (role) {
        case PartRole::kLegFrontLeft: return rotation(rot_x(swing * std::sin(w)));
        case PartRole::kLegFrontRight: return rotation(rot_x(swing * std::sin(w + lead)));
        case PartRole::kLegBackLeft: return rotation(rot_x(swing * std::sin(w + back)));
        case PartRole::kLegBackRight: return rotation(rot_x(swing * std::sin(w + back_right)));
        case PartRole::kBody: {
          // Both forms repeat twice per stride, but the run's |sin| only lifts the body, by up to
          // 5% of size, while the walk's cosine moves it 1.2% either way about rest.
          const float bob = run ? std::abs(std::sin(w)) * 0.05f : std::cos(2.0f * w) * 0.012f;
          const glm::quat pitch = rot_x(run ? 0.07f * std::sin(w + kPi * 0.5f) : 0.0f);
          return {pitch, {0.0f, bob * in.size, 0.0f}};
        }
        case PartRole::kNeck: return rotation(rot_x((run ? 0.1f : 0.05f) * std::sin(2.0f * w)));
        case PartRole::kTail: return rotation(rot_x(run ? -0.35f : 0.0f) * rot_y(0.25f * std::sin(w)));
        case PartRole::kTrunk: return rotation(rot_x(0.15f * std::sin(w)));
        default: return {};
      }
    }
    case Clip::kAttack: {
      const float k = strike(in.clip_time);
      switch (role) {
        case PartRole::kBody: return {rot_x(-0.08f * k), {0.0f, 0.0f, 0.12f * in.size * k}};
        case PartRole::kNeck: return rotation(rot_x(0.35f * k));
        case PartRole::kJaw: return rotation(rot_x(0.5f * k));
        case PartRole::kLegFrontLeft:
        case PartRole::kLegFrontRight: return rotation(rot_x(-0.35f * k));
        case PartRole::kTail: return rotation(rot_x(-0.4f * k));
        case PartRole::kTrunk: return rotation(rot_x(-0.9f * k));
        default: return {};
      }
    }
    case Clip::kHit: {
      const float k = flinch(in.clip_time);
      switch (role) {
        case PartRole::kBody: return {rot_x(-0.1f * k) * rot_z(0.08f * k), {0.0f, 0.0f, -0.05f * in.size * k}};
        case PartRole::kNeck: return rotation(rot_x(-0.3f * k));
        default: return {};
      }
    }
    case Clip::kDeath: {
      const float e = fall_ease(in.clip_time);
      switch (role) {
        // A quarter roll about Z lays the body on its side while the pivot sinks with it. Without
        // the drop it would hang at standing height; at size 1 the pivot ends 0.34 m up.
        case PartRole::kBody: return {rot_z(kPi * 0.5f * e), {0.0f, -kQuadrupedDeathDrop * in.size * e, 0.0f}};
        case PartRole::kLegFrontLeft:
        case PartRole::kLegFrontRight: return rotation(rot_x(-0.3f * e));
        case PartRole::kLegBackLeft:
        case PartRole::kLegBackRight: return rotation(rot_x(0.3f * e));
        case PartRole::kNeck: return rotation(rot_x(-0.25f * e));
        case PartRole::kJaw: return rotation(rot_x(0.3f * e));
        default: return {};
      }
    }
  }
  return {};
}

PartPose biped(PartRole role, const PoseInput& in) {
  const float t = in.time + in.phase * 10.0f;
  switch (in.clip) {
    case Clip::kIdle: {
      const float breathe = std::sin(kTwoPi * 0.25f * t);
      switch (role) {
        case PartRole::kBody: return {glm::quat(1, 0, 0, 0), {0.0f, breathe * 0.008f * in.size, 0.0f}};
        case PartRole::kHead: return rotation(rot_y(0.25f * std::sin(kTwoPi * 0.08f * t)));
        case PartRole::kArmLeft: return rotation(rot_x(0.05f * breathe));
        case PartRole::kArmRight: return rotation(rot_x(-0.05f * breathe));
        case PartRole::kTail: return rotation(rot_y(0.15f * std::sin(kTwoPi * 0.3f * t)));
        default: return {};
      }
    }
    case Clip::kWalk:
    case Clip::kRun: {
      const bool run = in.clip == Clip::kRun;
      const float w = stride_phase(in, run ? kRunHz * 0.8f : kWalkHz * 0.8f);
      const float legs = run ? 0.7f : 0.4f;
      const float arms = run ? 0.6f : 0.3f;
      switch (role) {
        case PartRole::kLegLeft: return rotation(rot_x(legs * std::sin(w)));
        case PartRole::kLegRight: return rotation(rot_x(-legs * std::sin(w)));
        // Each arm takes the opposite sign to the leg on its own side, so the left arm swings with
        // the right leg.
        case PartRole::kArmLeft: return rotation(rot_x(-arms * std::sin(w)));
        case PartRole::kArmRight: return rotation(rot_x(arms * std::sin(w)));
        case PartRole::kBody: {
          // cos(2w) peaks at w = 0, when the legs pass each other, and is lowest a quarter stride
          // later, when they are widest apart, so the body rises and dips twice per stride.
          const float bob = std::cos(2.0f * w) * (run ? 0.04f : 0.02f);
          return {rot_x(run ? 0.12f : 0.0f) * rot_y(0.06f * std::sin(w)), {0.0f, bob * in.size, 0.0f}};
        }
        case PartRole::kTail: return rotation(rot_y(0.2f * std::sin(w)));
        case PartRole::kNeck: return rotation(rot_x(0.05f * std::sin(2.0f * w)));
        default: return {};
      }
    }
    case Clip::kAttack: {
      const float k = strike(in.clip_time);
      switch (role) {
        // Arms thrown up and forward, then brought down; a biped's short arms barely show
        // it, its bite (neck and jaw) carries the strike.
        case PartRole::kArmLeft:
        case PartRole::kArmRight: return rotation(rot_x(-1.9f * k));
        case PartRole::kBody: return {rot_x(-0.1f * k), {0.0f, 0.0f, 0.1f * in.size * k}};
        case PartRole::kNeck: return rotation(rot_x(0.4f * k));
        case PartRole::kJaw: return rotation(rot_x(0.6f * k));
        default: return {};
      }
    }
    case Clip::kHit: {
      const float k = flinch(in.clip_time);
      switch (role) {
        case PartRole::kBody: return {rot_x(-0.12f * k), {0.0f, 0.0f, -0.05f * in.size * k}};
        case PartRole::kHead: return rotation(rot_x(-0.3f * k));
        case PartRole::kArmLeft:
        case PartRole::kArmRight: return rotation(rot_x(-0.4f * k));
        default: return {};
      }
    }
    case Clip::kDeath: {
      const float e = fall_ease(in.clip_time);
      switch (role) {
        case PartRole::kBody: return {rot_z(-kPi * 0.5f * e), {0.0f, -kBipedDeathDrop * in.size * e, 0.0f}};
        case PartRole::kArmLeft:
        case PartRole::kArmRight: return rotation(rot_x(-0.6f * e));
        case PartRole::kJaw: return rotation(rot_x(0.35f * e));
        default: return {};
      }
    }
  }
  return {};
}

PartPose soldier(PartRole role, const PoseInput& in) {
  const float t = in.time + in.phase * 10.0f;
  switch (in.clip) {
    case Clip::kIdle: {
      const float breathe = std::sin(kTwoPi * 0.3f * t);
      switch (role) {
        // Breathing and the gait bob are plain metres for a soldier, not shares of size as in the
        // animals; his death drop does scale with size.
        case PartRole::kBody: return {glm::quat(1, 0, 0, 0), {0.0f, breathe * 0.004f, 0.0f}};
        case PartRole::kHead: return rotation(rot_y(0.3f * std::sin(kTwoPi * 0.1f * t)));
        default: return {};
      }
    }
    case Clip::kWalk:
    case Clip::kRun: {
      const bool run = in.clip == Clip::kRun;
      const float w = stride_phase(in, run ? kRunHz * 0.75f : kWalkHz * 0.75f);
      const float legs = run ? 0.8f : 0.45f;
      switch (role) {
        case PartRole::kLegLeft: return rotation(rot_x(legs * std::sin(w)));
        case PartRole::kLegRight: return rotation(rot_x(-legs * std::sin(w)));
        // The right arm holds the rifle at the ready, so only the free arm swings.
        case PartRole::kArmLeft: return rotation(rot_x(-(run ? 0.3f : 0.15f) * std::sin(w)));
        case PartRole::kBody: {
          const float bob = std::abs(std::cos(w)) * (run ? 0.05f : 0.02f);
          return {rot_x(run ? 0.14f : 0.03f), {0.0f, bob, 0.0f}};
        }
        default: return {};
      }
    }
    // The kick is 1 at a shot, 0 after 0.08 s, and stays 0 until the next shot at 0.18 s; a clip
    // time of 0.22 s is 0.04 s into the second shot and gives 0.5. Five such periods fill
    // kAttackCycleSeconds, so a stretched animation clip begins its next loop on a fresh shot;
    // changing one length alone breaks that.
    case Clip::kAttack: {
      // Bursts: the rifle kicks back on each shot, a few shots a second.
      const float kick = clamp01(1.0f - std::fmod(std::max(in.clip_time, 0.0f), 0.18f) / 0.08f);
      switch (role) {
        case PartRole::kArmRight: return rotation(rot_x(-0.12f * kick));
        case PartRole::kArmLeft: return rotation(rot_x(-0.06f * kick));
        case PartRole::kBody: return {rot_x(-0.02f * kick), glm::vec3(0.0f)};
        default: return {};
      }
    }
    case Clip::kHit: {
      const float k = flinch(in.clip_time);
      switch (role) {
        case PartRole::kBody: return {rot_x(-0.15f * k), glm::vec3(0.0f)};
        case PartRole::kHead: return rotation(rot_x(-0.3f * k));
        default: return {};
      }
    }
    case Clip::kDeath: {
      const float e = fall_ease(in.clip_time);
      switch (role) {
        // Turning about X instead of Z sends the upright body backwards, towards -Z.
        case PartRole::kBody: return {rot_x(-kPi * 0.5f * e), {0.0f, -kSoldierDeathDrop * in.size * e, 0.0f}};
        case PartRole::kArmLeft:
        case PartRole::kArmRight: return rotation(rot_x(-0.8f * e));
        default: return {};
      }
    }
  }
  return {};
}

PartPose bird(PartRole role, const PoseInput& in) {
  // Death is the only clip that stops the wingbeat. The body rolls half a turn onto its back with
  // no offset, so any loss of height has to come from moving the object itself.
  if (in.clip == Clip::kDeath) {
    const float e = fall_ease(in.clip_time);
    switch (role) {
      case PartRole::kBody: return rotation(rot_z(kPi * e));
      case PartRole::kWingLeft: return rotation(rot_z(-0.9f * e));
      case PartRole::kWingRight: return rotation(rot_z(0.9f * e));
      default: return {};
    }
  }
  const float hz = in.clip == Clip::kRun ? kWingbeatHz * 1.5f : kWingbeatHz;
  const float w = kTwoPi * (hz * in.time + in.phase);
  const float flap = 0.6f * std::sin(w);
  switch (role) {
    case PartRole::kWingLeft: return rotation(rot_z(flap));
    case PartRole::kWingRight: return rotation(rot_z(-flap));
    case PartRole::kBody: return {glm::quat(1, 0, 0, 0), {0.0f, -0.03f * std::sin(w), 0.0f}};
    case PartRole::kTail: return rotation(rot_x(0.1f * std::sin(w * 0.5f)));
    default: return {};
  }
}

PartPose car(PartRole role, const PoseInput& in) {
  switch (role) {
    case PartRole::kWheelFrontLeft:
    case PartRole::kWheelFrontRight:
    // Distance over radius is the angle in radians: 0.8 m on a 0.4 m wheel turns it 2 rad. A
    // falling travel turns it back, and the 0.05 m floor prevents a division by zero. The clip
    // plays no part.
    case PartRole::kWheelBack: return rotation(rot_x(in.travel / std::max(in.wheel_radius, 0.05f)));
    default: return {};
  }
}

PartPose helicopter(PartRole role, const PoseInput& in) {
  switch (role) {
    // fmod drops whole turns, which leave the rotor facing the same way: at 0.25 s, 1.25 turns
    // become a quarter turn. The clip is not consulted, so rotors spin in death too.
    case PartRole::kRotor: return rotation(rot_y(std::fmod(kTwoPi * kRotorTurnsPerSecond * in.time, kTwoPi)));
    case PartRole::kTailRotor: return rotation(rot_x(std::fmod(kTwoPi * kTailRotorTurnsPerSecond * in.time, kTwoPi)));
    default: return {};
  }
}

PartPose tree(PartRole role, const PoseInput& in) {
  if (role != PartRole::kCrown) return {};
  const float t = in.time + in.phase * 20.0f;
  // Two frequencies on two axes, 1 rad out of step, make the crown wander instead of rocking along
  // one line. Both complete whole cycles in the render system's 3600 s clock.
  return rotation(rot_x(0.025f * std::sin(kTwoPi * 0.21f * t)) * rot_z(0.018f * std::sin(kTwoPi * 0.33f * t + 1.0f)));
}

}  // namespace

std::optional<Clip> clip_named(std::string_view name) {
  // The match is exact and case-sensitive. A new Clip has to be added to this list as well as to
  // clip_name, or its name will not be found.
  for (Clip c : {Clip::kIdle, Clip::kWalk, Clip::kRun, Clip::kAttack, Clip::kHit, Clip::kDeath})
    if (name == clip_name(c)) return c;
  return std::nullopt;
}

Clip clip_from_name(std::string_view name) {
  if (const std::optional<Clip> exact = clip_named(name)) return *exact;
  // The render system asks for every animated model every frame: the name is folded to lower
  // case on the stack (only A-Z: the words are plain ASCII), and only a name longer than any
  // a scene uses takes a copy on the heap.
  constexpr size_t kFoldedOnStack = 64;
  std::array<char, kFoldedOnStack> buffer{};
  std::string long_name;
  char* folded = buffer.data();
  // Names of up to 64 characters stay in the buffer; from 65 on, long_name holds them. Both
  // outlive lower, which only points into them.
  if (name.size() > buffer.size()) {
    long_name.resize(name.size());
    folded = long_name.data();
  }
  for (size_t i = 0; i < name.size(); ++i)
    folded[i] = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + ('a' - 'A')) : name[i];
  const std::string_view lower(folded, name.size());
  const auto has = [lower](std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
      if (lower.find(w) != std::string_view::npos) return true;
    return false;
  };
  // Death first: "die_hit" is a death; attack before run: "run_attack" strikes.
  if (has({"death", "dead", "die"})) return Clip::kDeath;
  if (has({"attack", "fire", "shoot", "strike", "bite"})) return Clip::kAttack;
  if (has({"hit", "damage", "hurt"})) return Clip::kHit;
  if (has({"run", "chase", "gallop", "sprint"})) return Clip::kRun;
  if (has({"walk", "patrol", "move", "wander"})) return Clip::kWalk;
  return Clip::kIdle;
}

std::string_view clip_name(Clip clip) {
  switch (clip) {
    case Clip::kIdle: return "idle";
    case Clip::kWalk: return "walk";
    case Clip::kRun: return "run";
    case Clip::kAttack: return "attack";
    case Clip::kHit: return "hit";
    case Clip::kDeath: return "death";
  }
  return "idle";
}

PartRole part_role(ModelKind kind, std::string_view n) {
  // Names must match exactly. Both back wheels share kWheelBack, since car turns wheels alike.
  // "trunk" is kept out because its role depends on the kind. A new row needs the array size
  // raised with it.
  static constexpr std::array<std::pair<std::string_view, PartRole>, 22> kRoles = {{
      {"body", PartRole::kBody},           {"neck", PartRole::kNeck},
      {"head", PartRole::kHead},           {"jaw", PartRole::kJaw},
      {"tail", PartRole::kTail},           {"leg_fl", PartRole::kLegFrontLeft},
      {"leg_fr", PartRole::kLegFrontRight},{"leg_bl", PartRole::kLegBackLeft},
      {"leg_br", PartRole::kLegBackRight}, {"leg_l", PartRole::kLegLeft},
      {"leg_r", PartRole::kLegRight},      {"arm_l", PartRole::kArmLeft},
      {"arm_r", PartRole::kArmRight},      {"wing_l", PartRole::kWingLeft},
      {"wing_r", PartRole::kWingRight},    {"rotor", PartRole::kRotor},
      {"tail_rotor", PartRole::kTailRotor},{"wheel_fl", PartRole::kWheelFrontLeft},
      {"wheel_fr", PartRole::kWheelFrontRight}, {"wheel_bl", PartRole::kWheelBack},
      {"wheel_br", PartRole::kWheelBack},  {"crown", PartRole::kCrown},
  }};
  if (n == "trunk") return kind == ModelKind::kQuadruped ? PartRole::kTrunk : PartRole::kOther;
  for (const auto& [name, role] : kRoles)
    if (n == name) return role;
  return PartRole::kOther;
}

PartPose pose_part(ModelKind kind, PartRole role, const PoseInput& input) {
  if (role == PartRole::kOther) return {};
  switch (kind) {
    case ModelKind::kStatic: return {};
    case ModelKind::kQuadruped: return quadruped(role, input);
    case ModelKind::kBiped: return biped(role, input);
    case ModelKind::kSoldier: return soldier(role, input);
    case ModelKind::kBird: return bird(role, input);
    case ModelKind::kCar: return car(role, input);
    case ModelKind::kHelicopter: return helicopter(role, input);
    case ModelKind::kTree: return tree(role, input);
  }
  return {};
}

// Weight 0 gives from and 1 gives to. The rotation follows the arc by slerp while the offset moves
// in a straight line: from 0 to -0.4 m at weight 0.25 gives -0.1 m. The render system passes the
// clip fading out as from.
PartPose blend(const PartPose& from, const PartPose& to, float weight) {
  const float w = clamp01(weight);
  return {glm::slerp(from.rotation, to.rotation, w), glm::mix(from.offset, to.offset, w)};
}

PartPose pose_part(ModelKind kind, std::string_view part_name, std::string_view clip, float time) {
  // One time feeds both clocks. The other inputs keep their defaults, size 1, phase 0 and travel
  // 0, so car wheels do not turn here.
  PoseInput in;
  in.clip = clip_from_name(clip);
  in.clip_time = time;
  in.time = time;
  return pose_part(kind, part_role(kind, part_name), in);
}

}  // namespace hf::scene
