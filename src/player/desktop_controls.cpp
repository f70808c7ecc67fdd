#include "player/desktop_controls.h"

#include <vector>

#include "core/Game_Controller.h"
#include "platform/input/input.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/ui/binding.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui.h"
#include "player/InputControl.h"
#include "player/player_links.h"
#include "play/UIController.h"

namespace desktop_controls {

namespace {
template <size_t N>
bool any_down(const hf::Input& in, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (in.key_down(k)) return true;
  return false;
}
template <size_t N>
bool any_held(const hf::Input& in, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (in.key(k)) return true;
  return false;
}
constexpr uint32_t bit_of(UI_Controller::Button b) { return 1u << static_cast<uint32_t>(b); }

// The on-screen button a key stands for: the widget under the shooter's controls whose press
// calls that button's handler. Pressing it rather than the handler alone also tells the HUD's
// referee what the button tells it: the fire flag, the zoom's aiming mark, the jump timer, and
// a weapon change's lock on the vehicle switch.
hf::ui::Selectable* on_screen_button(UI_Controller& ui, UI_Controller::Button b) {
  const std::string_view handler = UI_Controller::press_handler(b);
  auto stands_for = [&](const hf::ui::Selectable& s) {
    for (const hf::ui::ClickBinding& binding : s.on_down)
      if (binding.target.get() == &ui.object() && binding.type != nullptr && binding.type->name == "UI_Controller" &&
          binding.method == handler)
        return true;
    return false;
  };
  std::vector<hf::Transform*> open{&ui.object().transform()};
  while (!open.empty()) {
    hf::Transform* t = open.back();
    open.pop_back();
    for (hf::ui::Selectable* s : t->object().get_components<hf::ui::Selectable>())
      if (stands_for(*s)) return s;
    open.insert(open.end(), t->children().begin(), t->children().end());
  }
  return nullptr;
}

// A key pressed or let go as a finger on its on-screen button would be; with none on screen,
// the handler alone. A greyed-out button takes no press: false.
bool press_button(UI_Controller& ui, UI_Controller::Button b) {
  hf::ui::Selectable* s = on_screen_button(ui, b);
  if (s == nullptr) {
    ui.press(b);
    return true;
  }
  if (!s->interactable) return false;
  hf::ui::fire_all(s->on_down, *s, "on_down");
  return true;
}
void release_button(UI_Controller& ui, UI_Controller::Button b) {
  if (hf::ui::Selectable* s = on_screen_button(ui, b)) hf::ui::fire_all(s->on_up, *s, "on_up");
  else ui.release(b);
}

bool kit_zoomed(const InputControl& state) {
  const hf::FpsPlayer* p = state.player();
  const hf::FpsWeapons* w = p != nullptr ? p->weapons.get() : nullptr;
  return w != nullptr && w->zoomed();
}
}  // namespace

bool shooter_in_play() {
  const InputControl* state = player_links::input_control();
  if (state == nullptr || !state->active_and_enabled()) return false;
  const hf::FpsPlayer* p = state->player();
  if (p == nullptr || p->restarting || p->dead() || !p->active_and_enabled()) return false;
  if (state->engine().time_scale() <= 0.0f) return false;
  if (const UIController* hud = Game_Controller::Instance().ref_UIController.get())
    for (const hf::ObjectRef& panel : hud->ref_gameStatusPanel)
      if (const hf::SceneObject* o = panel.get(); o != nullptr && o->active_in_hierarchy()) return false;
  return true;
}

bool mouse_over_widget(const hf::Input& in, const hf::SceneObject* aim) {
  if (in.pointer_lock() || in.screen_width() <= 0) return false;
  // Input reports window pixels; the widgets lay out in drawable pixels.
  const float scale = hf::ui::screen_size().x / static_cast<float>(in.screen_width());
  // The mouse's touch, when it plays one, is where the widgets saw the press.
  const hf::Touch* touch = in.find_touch(hf::kMouseTouchId);
  const glm::vec2 where = touch != nullptr ? touch->position : in.mouse_position();
  const hf::SceneObject* at = hf::ui::object_at(in.to_top_left(where) * scale);
  return at != nullptr && at != aim;
}

void apply(InputControl& state, hf::Input& in) {
  InputControl::DesktopState& d = state.desktop;
  // One-frame pulses written last frame end now.
  if (d.wheel_pulse) state.mouseWheel = 0.0f;
  if (d.prev_pulse) state.selectPrevPress = false;
  if (d.reload_pulse) state.reloadPress = false;
  d.wheel_pulse = d.prev_pulse = d.reload_pulse = false;

  if (UI_Controller* ui = player_links::ui_controller()) {
    // The zoom press made when the key was let go has been read by the kit: it ends now.
    if (d.zoom_out_pending) release_button(*ui, UI_Controller::Button::Zoom);
    d.zoom_out_pending = false;
    const hf::ui::TouchArea* aim = state.touchAim.get();
    for (const KeyButton& kb : kKeyButtons) {
      const uint32_t bit = bit_of(kb.button);
      if (in.key_down(kb.key) && (d.held_buttons & bit) == 0) {
        if (kb.key == "Mouse 0" && mouse_over_widget(in, aim != nullptr ? &aim->object() : nullptr)) continue;
        if (press_button(*ui, kb.button)) d.held_buttons |= bit;
      } else if (in.key_up(kb.key) && (d.held_buttons & bit) != 0) {
        d.held_buttons &= ~bit;
        release_button(*ui, kb.button);
        // Zoom lasts while held: letting go presses zoom once more, which zooms back out, unless
        // the kit already came out of it (a reload or a weapon change does).
        if (kb.button == UI_Controller::Button::Zoom && kit_zoomed(state) && press_button(*ui, kb.button))
          d.zoom_out_pending = true;
      }
    }
    // Fire held keeps an automatic weapon firing: the kit repeats on the hold, at the weapon's
    // rate; the press alone still fires a single-shot weapon once.
    if ((d.held_buttons & bit_of(UI_Controller::Button::Fire)) != 0) state.fireHold = true;
    // As the heal button: the medical kit's time bonus is asked for while the bar still shows
    // the hurt, then the kit heals.
    if (any_down(in, kHealKeys)) {
      if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->consume_Health();
      ui->consume_Health();
    }
  }

  const float wheel = in.axis("Mouse ScrollWheel");
  const bool next = wheel > 0.0f;
  const bool previous = !next && (wheel < 0.0f || any_down(in, kPreviousWeaponKeys));
  if (next) {
    state.mouseWheel = wheel;
    d.wheel_pulse = true;
  } else if (previous) {
    state.selectPrevPress = true;
    d.prev_pulse = true;
  }
  // A weapon changed by the wheel locks the vehicle switch as the weapon button does.
  if (next || previous)
    if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->weaponChange();
  if (any_down(in, kReloadKeys)) {
    state.reloadPress = true;
    d.reload_pulse = true;
  }

  const bool sprint = any_held(in, kSprintKeys);
  if (sprint) state.sprintHold = true;
  else if (d.sprint) state.sprintHold = false;
  d.sprint = sprint;

  const float mouse_x = in.axis("Mouse X");
  const float mouse_y = in.axis("Mouse Y");
  if (mouse_x != 0.0f || mouse_y != 0.0f) {
    // The mouse also moves the look stick axes; counting both would turn twice as fast.
    state.lookX += mouse_x / hf::input_map::kMouseAxisPerPixel;
    state.lookY += mouse_y / hf::input_map::kMouseAxisPerPixel;
  } else {
    const float dt = state.engine().time().unscaled_delta;
    state.lookX += state.lookInput.x * kStickLookPixelsPerSecond * dt;
    state.lookY += state.lookInput.y * kStickLookPixelsPerSecond * dt;
  }
}

}  // namespace desktop_controls
