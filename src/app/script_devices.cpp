#include "app/script_devices.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "enemies/Enemy_AI.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/scene_render/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"
#include "player/InputControl.h"
#include "player/player_links.h"

namespace hf::app {

namespace {

// The hit zone a hunter aims at on an animal: the vitals, behind the shoulder.
constexpr const char* kAimZone = "Chest";

// The finger a drag or a slide lands with (a tap uses the last one).
constexpr int32_t kScriptFinger = kMaxTouches - 2;

int16_t stick_value(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * input_map::kGamepadAxisRange)); }

/// The camera on the screen: the enabled one of highest depth that does not film into a texture.
const scene::Camera* screen_camera() {
  const scene::Camera* best = nullptr;
  for (const scene::Camera* c : scene::Camera::all())
    if (c->active_and_enabled() && c->target_texture.empty() && (best == nullptr || c->depth > best->depth)) best = c;
  return best;
}

bool alive(const SceneObject& o) {
  const Enemy_AI* ai = o.get_component<Enemy_AI>();
  return ai == nullptr || (ai->health > 0.0f && ai->ref_enemyStatus != Enemy_AI::enemyStatus::death);
}

/// Where a hunter aims: an animal's chest, or else the middle of the object's colliders (its
/// hit zones), or its origin without any.
glm::vec3 aim_point(const SceneObject& o) {
  if (const Transform* chest = o.transform().find_child(kAimZone); chest != nullptr && chest->object().active_self())
    return chest->position();
  glm::vec3 sum{0.0f};
  int n = 0;
  auto visit = [&](auto& self, const SceneObject& at) -> void {
    if (!at.active_in_hierarchy()) return;
    if (const Collider* c = at.get_component<Collider>(); c != nullptr && c->enabled()) {
      sum += at.transform().transform_point(c->center);
      ++n;
    }
    for (const Transform* child : at.transform().children()) self(self, child->object());
  };
  visit(visit, o);
  return n > 0 ? sum / static_cast<float>(n) : o.transform().position();
}

bool within(const SceneObject* hit, const SceneObject& target) {
  for (const SceneObject* o = hit; o != nullptr; o = o->parent())
    if (o == &target) return true;
  return false;
}

/// A slider's or scroll bar's value as a distance along its track, pixels, and the track's rect.
std::optional<std::pair<float, ui::Direction>> track_distance(const SceneObject& w, float value, const ui::ScreenRect& r) {
  if (const auto* s = w.get_component<ui::Slider>()) {
    const float span = s->max_value - s->min_value;
    const float n = span != 0.0f ? std::clamp((value - s->min_value) / span, 0.0f, 1.0f) : 0.0f;
    const float length = s->direction == ui::Direction::kLeftToRight || s->direction == ui::Direction::kRightToLeft ? r.width : r.height;
    return std::make_pair(n * length, s->direction);
  }
  if (const auto* b = w.get_component<ui::ScrollBar>()) {
    const float length = b->direction == ui::Direction::kLeftToRight || b->direction == ui::Direction::kRightToLeft ? r.width : r.height;
    const float handle = b->size() * length;
    return std::make_pair(std::clamp(value, 0.0f, 1.0f) * (length - handle) + handle * 0.5f, b->direction);
  }
  return std::nullopt;
}

}  // namespace

ScriptDevices::ScriptDevices(Input& input) : input_(input) {
  mouse_ = glm::vec2(input_.screen_size()) * 0.5f;
}

void ScriptDevices::deliver(SDL_Event& e) {
  // A window run has a renderer: the event waits in SDL's queue with the real ones and is
  // polled at the start of the next frame.
  if (services().renderer != nullptr) {
    if (SDL_PushEvent(&e) < 0) spdlog::error("script: an input event could not be queued: {}", SDL_GetError());
    return;
  }
  input_.feed_sdl_event(e);
}

void ScriptDevices::key(std::string_view name, bool down) {
  SDL_Event e{};
  for (const auto& b : input_map::kMouseButtons)
    if (input_map::same_name(b.key, name)) {
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = static_cast<uint8_t>(b.button);
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<int>(mouse_.x);
      e.button.y = static_cast<int>(mouse_.y);
      const uint32_t mask = SDL_BUTTON(b.button);
      buttons_ = down ? (buttons_ | mask) : (buttons_ & ~mask);
      deliver(e);
      return;
    }
  for (const auto& b : input_map::kGamepadButtons)
    if (input_map::same_name(b.key, name)) {
      e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      e.cbutton.button = static_cast<uint8_t>(b.button);
      e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
      deliver(e);
      return;
    }
  for (const auto& g : input_map::kGamepadAxes)
    if (!g.key.empty() && input_map::same_name(g.key, name)) {
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.axis = static_cast<uint8_t>(g.sdl_axis);
      e.caxis.value = down ? stick_value(1.0f) : 0;
      deliver(e);
      return;
    }
  const std::string terminated(name);
  const SDL_Scancode code = SDL_GetScancodeFromName(terminated.c_str());
  if (code == SDL_SCANCODE_UNKNOWN) {
    spdlog::error("script: '{}' is neither a key nor a mouse or gamepad button", name);
    return;
  }
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  deliver(e);
}

void ScriptDevices::mouse_to(glm::vec2 at) { mouse_move(at - mouse_ - carried_); }

bool ScriptDevices::mouse_move(glm::vec2 delta) {
  const glm::vec2 total = delta + carried_;
  const glm::vec2 whole{std::trunc(total.x), std::trunc(total.y)};
  carried_ = total - whole;
  if (whole == glm::vec2(0.0f)) return false;
  // A captured pointer stays put on the screen however far it moves; a free one stops at the
  // window's edge, as SDL reports it.
  if (!input_.pointer_lock()) {
    const glm::vec2 screen(input_.screen_size());
    mouse_ = glm::clamp(mouse_ + whole, glm::vec2(0.0f), screen - 1.0f);
  }
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = buttons_;
  e.motion.x = static_cast<int>(mouse_.x);
  e.motion.y = static_cast<int>(mouse_.y);
  e.motion.xrel = static_cast<int>(whole.x);
  e.motion.yrel = static_cast<int>(whole.y);
  deliver(e);
  return true;
}

void ScriptDevices::stick(std::string_view which, glm::vec2 at) {
  const bool left = which == "left";
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<uint8_t>(left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX);
  e.caxis.value = stick_value(at.x);
  deliver(e);
  e.caxis.axis = static_cast<uint8_t>(left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY);
  e.caxis.value = stick_value(-at.y);  // SDL's sticks read down-positive
  deliver(e);
}

bool ScriptDevices::aim(std::string_view tag, std::string& why) {
  why.clear();
  Engine* engine = Engine::current_or_null();
  const scene::Camera* cam = screen_camera();
  const FpsPlayer* fps = player_links::kit_player();
  const InputControl* controls = player_links::input_control();
  if (engine == nullptr || cam == nullptr || fps == nullptr || controls == nullptr || !input_.pointer_lock()) {
    why = "the pointer is not captured: no level is being played on foot";
    return false;
  }
  const glm::vec3 eye = cam->transform().position();
  const SceneObject* target = nullptr;
  float nearest = 0.0f;
  for (const SceneObject* o : engine->find_with_tag(tag)) {
    if (!o->active_in_hierarchy() || !alive(*o)) continue;
    const float d = glm::distance(eye, aim_point(*o));
    if (target == nullptr || d < nearest) {
      target = o;
      nearest = d;
    }
  }
  if (target == nullptr) {
    why = "nothing tagged '" + std::string(tag) + "' is there to aim at";
    return false;
  }
  // A hand leads a moving animal by the frames its motion takes to show on the screen.
  const glm::vec3 point = aim_point(*target);
  const double now = engine->time().unscaled_time;
  glm::vec3 lead{0.0f};
  if (target == aim_target_ && now > aim_time_) lead = (point - aim_last_) / static_cast<float>(now - aim_time_) * (kAimLeadFrames * engine->time().unscaled_delta);
  aim_target_ = target;
  aim_last_ = point;
  aim_time_ = now;

  const glm::vec3 forward = cam->transform().forward();
  const glm::vec3 to = point + lead - eye;
  const float off_by = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(to), forward), -1.0f, 1.0f)));
  if (const auto hit = ray_cast(eye, forward); hit && within(hit->object, *target) && off_by <= kAimToleranceDegrees) {
    const uint64_t frame = engine->time().frame;
    // On target, but a motion sent lately may still turn the view off it: hold still and look
    // again once the view shows it.
    return !aim_moved_ || frame >= aim_moved_frame_ + kAimSettleFrames;
  }

  const float yaw_now = glm::degrees(std::atan2(forward.x, forward.z));
  const float pitch_now = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
  const float yaw_want = glm::degrees(std::atan2(to.x, to.z));
  const float pitch_want = glm::degrees(std::atan2(to.y, glm::length(glm::vec2(to.x, to.z))));
  const float yaw_error = std::remainder(yaw_want - yaw_now, 360.0f);
  const float pitch_error = pitch_want - pitch_now;
  // A pixel of motion turns the view by the kit's sensitivity times the player's setting.
  const float degrees_per_pixel = std::max(fps->look_sensitivity * controls->look_scale, 1e-4f);
  glm::vec2 pixels{yaw_error, -pitch_error};  // the mouse moves down to look down
  pixels *= kAimGain / degrees_per_pixel;
  if (mouse_move(glm::clamp(pixels, glm::vec2(-kAimPixelsPerFrame), glm::vec2(kAimPixelsPerFrame)))) {
    aim_moved_ = true;
    aim_moved_frame_ = engine->time().frame;
  }
  return false;
}

glm::vec2 ScriptDevices::window_point(glm::vec2 screen) {
  // Widgets lay out in drawable pixels; the window counts logical points (fewer on high-DPI).
  const Input* in = services().input;
  const float scale = in != nullptr && in->screen_width() > 0 ? ui::screen_size().x / static_cast<float>(in->screen_width()) : 1.0f;
  return screen / std::max(scale, 1e-3f);
}

glm::vec2 ScriptDevices::to_input(glm::vec2 screen) const {
  // The input layer counts window pixels from the bottom left.
  return input_.to_top_left(window_point(screen));
}

void ScriptDevices::finger_down(const SceneObject& widget, glm::vec2 offset) {
  if (finger_) finger_up();
  input_.touch_down(kScriptFinger, to_input(ui::rect_of(widget).center() + offset));
  finger_ = true;
}

void ScriptDevices::finger_to(const SceneObject& widget, glm::vec2 offset) {
  if (finger_) input_.touch_move(kScriptFinger, to_input(ui::rect_of(widget).center() + offset));
}

void ScriptDevices::finger_up() {
  if (finger_) input_.touch_up(kScriptFinger);
  finger_ = false;
}

std::optional<glm::vec2> ScriptDevices::value_offset(const SceneObject& widget, float value) {
  const ui::ScreenRect r = ui::rect_of(widget);
  const auto track = track_distance(widget, value, r);
  if (!track) return std::nullopt;
  const auto [at, direction] = *track;
  switch (direction) {
    case ui::Direction::kLeftToRight: return glm::vec2(at - r.width * 0.5f, 0.0f);
    case ui::Direction::kRightToLeft: return glm::vec2(r.width * 0.5f - at, 0.0f);
    case ui::Direction::kBottomToTop: return glm::vec2(0.0f, r.height * 0.5f - at);
    case ui::Direction::kTopToBottom: return glm::vec2(0.0f, at - r.height * 0.5f);
  }
  return std::nullopt;
}

}  // namespace hf::app
