#include "mission.h"

#include <iterator>
#include <string>
#include <tuple>

#include <fmt/format.h>

#include "art/vehicles.h"
#include "store/weapon_table.h"

namespace levelgen {

namespace {

using namespace std::string_literals;

// The HUD is laid out for a 1280 x 720 landscape screen and scaled half by width, half by
// height, so it stays usable from 4:3 tablets to 21:9 phones.
const glm::vec2 kReference{1280.0f, 720.0f};

constexpr glm::vec2 kTopLeft{0.0f, 0.0f};
constexpr glm::vec2 kTop{0.5f, 0.0f};
constexpr glm::vec2 kTopRight{1.0f, 0.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kRight{1.0f, 0.5f};
constexpr glm::vec2 kBottomLeft{0.0f, 1.0f};
constexpr glm::vec2 kBottomRight{1.0f, 1.0f};

constexpr uint32_t kPanelInk = 0x1E2A1E;
constexpr uint32_t kGold = 0xF2C14E;

// The HUD's look, the same pictures as the menus' (assets/sprites, nine-sliced where they
// stretch): raised rounded buttons, round thumb controls, wells behind the counters.
constexpr uint32_t kControlTint = 0x4A5A42;   // the on-screen controls over the world
constexpr uint32_t kPanelGold = 0xE9A93C;     // a panel's buttons, as in the menus
constexpr uint32_t kPanelGreen = 0x6FA843;    // a panel's first choice
constexpr uint32_t kDarkCaption = 0x2A1A08;   // captions on gold

const std::string kUi = paths::kGameUi;

// A flat rectangle.
J panel_image(J& o, uint32_t rgb, float alpha = 1.0f, bool catches_touches = true) {
  component(o, "Image", J{{"color", colour(rgb, alpha)}, {"raycast_target", catches_touches}});
  return o;
}

// A button with a caption, calling `bindings` on click.
J button(std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view caption,
         J on_click, uint32_t rgb = kControlTint, float font = 22.0f, uint32_t caption_rgb = 0xFFFFFF) {
  J o = widget(name, anchor, anchor, pos, size);
  component(o, "Image", J{{"sprite", "ui_button"}, {"color", colour(rgb, rgb == kControlTint ? 0.9f : 1.0f)}});
  component(o, "Button", J{{"on_click", std::move(on_click)}, {"pressed_sprite", "ui_button_pressed"}});
  child(o, label("Caption", caption, font, caption_rgb));
  return o;
}

// A panel's button: gold with a dark caption, or green for the choice the panel leads to.
J panel_button(std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view caption,
               J on_click, bool first_choice, float font = 24.0f) {
  return button(name, anchor, pos, size, caption, std::move(on_click), first_choice ? kPanelGreen : kPanelGold, font,
                first_choice ? 0xFFFFFF : kDarkCaption);
}

// A hold-down button: press and release bindings (the shooter controls are one-frame pulses).
// Round, as a thumb finds it without looking.
J hold_button(std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view caption,
              J on_down, J on_up, uint32_t rgb = 0x8A9A80, float font = 20.0f) {
  J o = widget(name, anchor, anchor, pos, size);
  component(o, "Image", J{{"sprite", "hud_round"}, {"color", colour(rgb)}});
  component(o, "Button", J{{"on_down", std::move(on_down)}, {"on_up", std::move(on_up)}, {"pressed_sprite", "hud_round_pressed"}});
  // The caption keeps inside the circle: its box is the circle's middle, not the square's.
  J cap = label("Caption", caption, font);
  cap["components"][0]["fields"] = stretch(std::min(size.x, size.y) * 0.12f);
  cap["components"][1]["fields"]["overflow"] = "shrink";
  child(o, std::move(cap));
  return o;
}

// Gives a button its caption in the player's language: the caption is the button's first
// child, and the English text written here shows only until the language layer rewrites it.
J captioned(J o, std::string_view button_name) {
  component(o, "Buttons_Handler", J{{"btn_Name", std::string(button_name)}});
  return o;
}

J ui_click(std::string_view arg) { return J::array({call(kUi, "UIController", "ButtonClicked", std::string(arg))}); }
J canvas_click(std::string_view arg) {
  return J::array({call(kUi, "GamePlayCanvasPanel", "ButtonClicked", std::string(arg))});
}
J kit(std::string_view method) { return J::array({call(paths::kHud, "UI_Controller", method)}); }
// A shooter button that also tells the HUD referee (its fire flag, the weapon-change lock, the
// zoom's aiming mark, the jump timer), the kit's handler first.
J kit_and_hud(std::string_view kit_method, std::string_view hud_method) {
  return J::array({call(paths::kHud, "UI_Controller", kit_method), call(kUi, "UIController", hud_method)});
}

// A picture: a sprite tinted `rgb`, catching no touches.
J picture(std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view sprite,
          uint32_t rgb = 0xFFFFFF, float alpha = 1.0f) {
  J o = widget(name, anchor, anchor, pos, size);
  component(o, "Image", J{{"sprite", std::string(sprite)}, {"color", colour(rgb, alpha)}, {"raycast_target", false}});
  return o;
}

J text_widget(std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view text, float font,
              std::string_view align, uint32_t rgb = 0xFFFFFF) {
  J o = widget(name, anchor, anchor, pos, size);
  component(o, "Text", J{{"text", std::string(text)}, {"font_size", font}, {"color", colour(rgb)},
                         {"alignment", std::string(align)}, {"vertical_alignment", "middle"}});
  return o;
}

J full_screen(std::string_view name, uint32_t rgb, float alpha) {
  J o = object(name);
  component(o, "UIRect", stretch());
  panel_image(o, rgb, alpha);
  return o;
}

// A round touch stick with its knob; it stays under the left thumb in every language.
J stick(std::string_view name, std::string_view joystick, const std::string& path, glm::vec2 pos, float side) {
  J o = widget(name, kBottomLeft, kBottomLeft, pos, {side, side});
  o["components"][0]["fields"]["keep_left_to_right"] = true;
  component(o, "Image", J{{"sprite", "stick_base"}, {"raycast_target", true}});
  J thumb = widget("Thumb", kCentre, kCentre, {0.0f, 0.0f}, {side * 0.46f, side * 0.46f});
  component(thumb, "Image", J{{"sprite", "stick_knob"}, {"raycast_target", false}});
  child(o, std::move(thumb));
  component(o, "VirtualJoystick",
            J{{"joystick_name", std::string(joystick)}, {"dead_zone", 0.12}, {"thumb", path + "/Thumb"}});
  return o;
}

J crosshair() {
  // A dot with four ticks: it must show on sky, grass and rock alike. The alerter colours it
  // green, and red while the centre of the view is on an enemy.
  J o = widget("Crosshair", kCentre, kCentre, {0.0f, 0.0f}, {6.0f, 6.0f});
  panel_image(o, 0xFFFFFF, 1.0f, false);
  component(o, "Camera_CrossAlerter", J{{"ref_crossHair", std::string(paths::kGameplay) + "/AimMark/Crosshair"}});
  const struct {
    const char* name;
    glm::vec2 at;
    glm::vec2 size;
  } ticks[] = {{"Up", {0.0f, -14.0f}, {3.0f, 12.0f}},
               {"Down", {0.0f, 14.0f}, {3.0f, 12.0f}},
               {"Left", {-14.0f, 0.0f}, {12.0f, 3.0f}},
               {"Right", {14.0f, 0.0f}, {12.0f, 3.0f}}};
  for (const auto& t : ticks) {
    J tick = widget(t.name, kCentre, kCentre, t.at, t.size);
    panel_image(tick, 0xFFFFFF, 0.95f, false);
    child(o, std::move(tick));
  }
  return o;
}

// What the player aims with on foot: the crosshair, the scope of the scoped weapons and the hit
// marker. The kit shows this object while the player is on foot; it is the first thing of the
// HUD drawn, so the scope's black sides never cover the counters or the controls.
J aim_mark() {
  const std::string a = std::string(paths::kGameplay) + "/AimMark";
  J o = object("AimMark");
  component(o, "UIRect", stretch());
  component(o, "AimMark",
            J{{"ref_weapons", paths::kWeapons}, {"ref_crosshair", a + "/Crosshair"}, {"ref_scope", a + "/Scope"},
              {"ref_hit_marker", a + "/HitMarker"}});
  J scope = object("Scope");
  component(scope, "UIRect", stretch());
  inactive(scope);
  // The lens fills the screen's height; the sides beyond it are black at any aspect.
  constexpr float kLens = 720.0f;
  child(scope, picture("Lens", kCentre, {0.0f, 0.0f}, {kLens, kLens}, "scope"));
  for (const auto& [name, lo, hi, pivot, width] :
       {std::tuple{"SideLeft", glm::vec2(0.0f, 0.0f), glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, 0.5f), -kLens * 0.5f + 1.0f},
        std::tuple{"SideRight", glm::vec2(0.5f, 0.0f), glm::vec2(1.0f, 1.0f), glm::vec2(1.0f, 0.5f), -kLens * 0.5f + 1.0f}}) {
    J side = object(name);
    component(side, "UIRect", J{{"anchor_min", vec(lo)}, {"anchor_max", vec(hi)}, {"pivot", vec(pivot)},
                                {"anchored_position", vec(glm::vec2(0.0f))}, {"size_delta", vec(glm::vec2(width, 0.0f))}});
    panel_image(side, 0x000000, 1.0f, false);
    child(scope, std::move(side));
  }
  child(o, std::move(scope));
  child(o, crosshair());
  J marker = picture("HitMarker", kCentre, {0.0f, 0.0f}, {56.0f, 56.0f}, "hit_marker");
  inactive(marker);
  child(o, std::move(marker));
  return o;
}

// A counter of the HUD with its icon on the left and its figure after it.
J counter(std::string_view name, glm::vec2 anchor, glm::vec2 pos, float width, std::string_view icon, uint32_t icon_rgb,
          std::string_view text, float font, uint32_t rgb = 0xFFFFFF) {
  constexpr float kIcon = 32.0f, kGap = 6.0f;
  J o = widget(name, anchor, anchor, pos, {kIcon + kGap + width, kIcon});
  // A dark well under the figure keeps it readable over a bright sky.
  J well = object("Well");
  component(well, "UIRect", J{{"anchor_min", vec(glm::vec2(0.0f))}, {"anchor_max", vec(glm::vec2(1.0f))},
                              {"pivot", vec(glm::vec2(0.5f))}, {"anchored_position", vec(glm::vec2(2.0f, 0.0f))},
                              {"size_delta", vec(glm::vec2(12.0f, 2.0f))}});
  component(well, "Image", J{{"sprite", "ui_inset"}, {"raycast_target", false}});
  child(o, std::move(well));
  child(o, picture("Icon", kLeft, {0.0f, 0.0f}, {kIcon, kIcon}, icon, icon_rgb));
  J value = widget("Value", kLeft, kLeft, {kIcon + kGap, 0.0f}, {width, kIcon});
  component(value, "Text", J{{"text", std::string(text)}, {"font_size", font}, {"color", colour(rgb)},
                             {"alignment", "left"}, {"vertical_alignment", "middle"}});
  child(o, std::move(value));
  return o;
}

// The store's picture of each weapon of the level's list, by the weapon's name.
std::string weapon_sprite(std::string_view weapon) {
  static const char* const kStoreOrder[] = {"pistol", "smg",      "rifle",    "shotgun", "sniper",
                                            "bow",    "crossbow", "assault", "magnum",  "elephant_gun"};
  for (size_t i = 0; i < std::size(kStoreOrder); ++i)
    if (weapon == kStoreOrder[i]) return fmt::format("weapon_{}", i);
  return "weapon_0";
}

J weapon_list();

// Picks a weapon by its picture: arrows step through the weapons, a tap on the picture takes it
// in hand (and locks the vehicle switch as any weapon change does).
J weapon_picker() {
  const std::string p = std::string(paths::kGameplay) + "/ShooterButtons/WeaponPicker";
  J o = widget("WeaponPicker", kLeft, kLeft, {24.0f, -20.0f}, {250.0f, 76.0f});
  J buttons = J::array();
  const J weapons = weapon_list();
  for (size_t i = 0; i < weapons.size(); ++i) {
    const std::string name = fmt::format("W{}", i);
    J b = widget(name, kCentre, kCentre, {0.0f, 0.0f}, {124.0f, 76.0f});
    component(b, "Image", J{{"sprite", weapon_sprite(weapons[i]["name"].get<std::string>())}, {"raycast_target", true}});
    component(b, "Button", J{{"on_click", J::array({call(paths::kWeapons, "FpsWeapons", "SelectWeapon", static_cast<int>(i)),
                                                    call(kUi, "UIController", "weaponChange")})}});
    if (i != 0) inactive(b);
    buttons.push_back(p + "/" + name);
    child(o, std::move(b));
  }
  for (const auto& [name, anchor, icon, method] : {std::tuple{"Back", kLeft, "icon_prev", "Back_button"},
                                                   std::tuple{"Next", kRight, "icon_next", "Next_button"}}) {
    J arrow = button(name, anchor, {0.0f, 0.0f}, {54.0f, 76.0f}, "", J::array({call(p, "Change_Weapons_Button", method)}));
    child(arrow, picture("Icon", kCentre, {0.0f, 0.0f}, {34.0f, 34.0f}, icon));
    child(o, std::move(arrow));
  }
  component(o, "Change_Weapons_Button", J{{"weapons_Buttons", std::move(buttons)}, {"ref_weapons", paths::kWeapons}});
  return o;
}

J gameplay_widgets() {
  const std::string g = paths::kGameplay;
  J root = object("Gameplay");
  component(root, "UIRect", stretch());
  child(root, aim_mark());

  // Health and medical kits, top left.
  J back = widget("HealthBack", kTopLeft, kTopLeft, {20.0f, 18.0f}, {300.0f, 28.0f});
  component(back, "Image", J{{"sprite", "ui_inset"}, {"raycast_target", false}});
  J bar = object("HealthBar");
  component(bar, "UIRect", stretch(3.0f));
  component(bar, "Image", J{{"sprite", "ui_bar"}, {"color", colour(0x00FF00)}, {"fill_amount", 1.0}, {"raycast_target", false}});
  child(back, std::move(bar));
  child(root, std::move(back));
  child(root, counter("MedKits", kTopLeft, {330.0f, 16.0f}, 50.0f, "medikit_icon", 0xFFFFFF, "1", 22.0f));
  // The time bonus is asked for first, while the bar still shows the hurt it is paid for; then
  // the kit heals and spends the medical kit.
  J heal = captioned(button("Heal", kTopLeft, {20.0f, 54.0f}, {140.0f, 46.0f}, "+ HEAL",
                            J::array({call(kUi, "UIController", "consume_Health"),
                                      call(paths::kHud, "UI_Controller", "consume_Health")}),
                            0xB8483A),
                     "heal");
  heal["children"][0]["components"][0]["fields"] = stretch(0.0f);
  heal["children"][0]["components"][0]["fields"]["anchored_position"] = vec(glm::vec2(18.0f, 0.0f));
  heal["children"][0]["components"][0]["fields"]["size_delta"] = vec(glm::vec2(-44.0f, -4.0f));
  child(heal, picture("Icon", kLeft, {8.0f, 0.0f}, {30.0f, 30.0f}, "medikit_icon"));
  child(root, std::move(heal));

  // Time, score and the kill count, top middle and top right.
  child(root, counter("RemainingTime", kTop, {0.0f, 14.0f}, 96.0f, "icon_clock", 0xFFFFFF, "", 36.0f));
  child(root, button("Pause", kTopRight, {-20.0f, 14.0f}, {64.0f, 56.0f}, "II", ui_click("Pause"), kControlTint, 26.0f));
  child(root, counter("EnemiesLeft", kTopRight, {-104.0f, 12.0f}, 72.0f, "icon_kills", 0xFFFFFF, "", 24.0f));
  child(root, counter("Score", kTopRight, {-104.0f, 48.0f}, 72.0f, "coin", kGold, "0", 22.0f, kGold));
  J map = widget("Minimap", kTopRight, kTopRight, {-20.0f, 88.0f}, {150.0f, 150.0f});
  // The dark panel frames the map picture the Minimap draws inside it (and shows beyond the
  // level's edge); the picture is redrawn every other frame, the blips every frame.
  panel_image(map, 0x0B1A0B, 0.85f, false);
  component(map, "Minimap",
            J{{"tracked", J::array({paths::kCar, paths::kFpsPlayer})}, {"range", 120.0}, {"blip_tag", "Enemy"},
              {"refresh_interval", 2}});
  child(root, std::move(map));
  J pop_score = text_widget("AnimatedScore", kCentre, {0.0f, -150.0f}, {260.0f, 60.0f}, "", 44.0f, "center", kGold);
  child(root, std::move(pop_score));
  J pop_time = text_widget("AnimatedTime", kCentre, {0.0f, -96.0f}, {260.0f, 50.0f}, "", 36.0f, "center", 0x9FE8FF);
  child(pop_time, picture("Clock", kLeft, {64.0f, 0.0f}, {34.0f, 34.0f}, "icon_clock", 0x9FE8FF));
  child(root, std::move(pop_time));

  // Driving: pedals on the right, the wheel (or left and right buttons) on the left.
  // The driving and shooting controls keep their side in every language: hands do not change
  // with the language the captions are in.
  J car = object("CarButtons");
  component(car, "UIRect", stretch());
  car["components"][0]["fields"]["keep_left_to_right"] = true;
  auto pedal = [](std::string_view name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::string_view caption,
                  std::string_view kind) {
    J o = widget(name, anchor, anchor, pos, size);
    component(o, "Image", J{{"sprite", "ui_button"}, {"color", colour(kControlTint, 0.85f)}});
    component(o, "CarPedal", J{{"kind", std::string(kind)}});
    J cap = label("Caption", caption, 22.0f);
    cap["components"][1]["fields"]["overflow"] = "shrink";
    child(o, std::move(cap));
    return o;
  };
  child(car, captioned(pedal("Accelerate", kBottomRight, {-30.0f, -30.0f}, {130.0f, 160.0f}, "GAS", "accelerate"), "gas"));
  child(car, captioned(pedal("Brake", kBottomRight, {-180.0f, -30.0f}, {120.0f, 110.0f}, "BRAKE", "brake"), "brake"));
  for (const auto& [name, x, icon, kind] :
       {std::tuple{"Left", 24.0f, "icon_prev", "left"}, std::tuple{"Right", 134.0f, "icon_next", "right"}}) {
    J p = pedal(name, kLeft, {x, 30.0f}, {100.0f, 100.0f}, "", kind);
    child(p, picture("Icon", kCentre, {0.0f, 0.0f}, {48.0f, 48.0f}, icon));
    child(car, std::move(p));
  }
  J wheel = widget("SteeringWheel", kBottomLeft, kBottomLeft, {36.0f, -36.0f}, {220.0f, 220.0f});
  component(wheel, "Image", J{{"sprite", "stick_base"}, {"raycast_target", true}});
  J rim = object("Rim");
  component(rim, "UIRect", stretch(30.0f));
  component(rim, "Image", J{{"sprite", "hud_round"}, {"color", colour(0xFFFFFF, 0.2f)}, {"raycast_target", false}});
  child(wheel, std::move(rim));
  // The knob on the rim turns with the wheel, so the player sees how far it is turned.
  J knob = widget("Knob", kCentre, kCentre, {0.0f, -80.0f}, {48.0f, 48.0f});
  component(knob, "Image", J{{"sprite", "stick_knob"}, {"raycast_target", false}});
  child(wheel, std::move(knob));
  component(wheel, "SteeringWheel", J{{"max_turn", 180.0}, {"knob", g + "/CarButtons/SteeringWheel/Knob"}});
  child(car, std::move(wheel));
  child(car, captioned(button("DriveMode", kBottomLeft, {270.0f, -36.0f}, {110.0f, 50.0f}, "MODE",
                              J::array({call(paths::kSwitcher, "GPButtonsHandler", "ChangeDriveMode")}), kControlTint,
                              18.0f),
                       "drive_mode"));
  child(root, std::move(car));

  // On foot: the walking stick on the left, the shooter's buttons on the right.
  J foot = object("ShooterButtons");
  component(foot, "UIRect", stretch());
  foot["components"][0]["fields"]["keep_left_to_right"] = true;
  // The rounds of the weapon in hand: only on foot, where there is a weapon in hand.
  child(foot, counter("Ammo", kBottomRight, {-30.0f, -212.0f}, 96.0f, "icon_ammo", 0xFFFFFF, "", 24.0f));
  child(foot, captioned(hold_button("Fire", kBottomRight, {-30.0f, -36.0f}, {150.0f, 150.0f}, "FIRE",
                                    kit_and_hud("weapon_Fire_Down", "firePressed"),
                                    kit_and_hud("weapon_Fire_UP", "fireReleased"), 0xE0604A, 26.0f),
                        "fire"));
  child(foot, captioned(hold_button("Zoom", kBottomRight, {-196.0f, -36.0f}, {100.0f, 100.0f}, "ZOOM",
                                    kit_and_hud("weapon_Zoom_Down", "zoom"), kit("weapon_Zoom_UP")),
                        "zoom"));
  child(foot, captioned(hold_button("Jump", kBottomRight, {-30.0f, -250.0f}, {88.0f, 88.0f}, "JUMP",
                                    kit_and_hud("Jump_Pressed", "jump"), kit("Jump_UP")),
                        "jump"));
  child(foot, captioned(hold_button("Weapon", kBottomRight, {-140.0f, -250.0f}, {88.0f, 88.0f}, "GUN",
                                    kit_and_hud("weapon_Switch_Down", "weaponChange"), kit("weapon_Switch_UP")),
                        "switch_weapon"));
  // First or third person: the kit turns its view round on each press.
  child(foot, captioned(hold_button("View", kBottomRight, {-250.0f, -250.0f}, {88.0f, 88.0f}, "VIEW",
                                    kit("switch_Player_Down"), kit("switch_Player_UP")),
                        "change_view"));
  child(foot, weapon_picker());
  J pick = captioned(hold_button("PickUp", kRight, {-30.0f, 80.0f}, {96.0f, 96.0f}, "TAKE", kit("invenotry_Pick_Down"),
                                 kit("invenotry_Pick_Up")),
                     "pick_up");
  inactive(pick);
  child(foot, std::move(pick));
  child(foot, stick("MoveStick", "MovingPlayer", g + "/ShooterButtons/MoveStick", {36.0f, -36.0f}, 220.0f));
  child(root, std::move(foot));

  // The vehicle switch stays on in every mode; the helicopter has its own stick and slider.
  J switch_button = captioned(button("SwitchButton", kRight, {-24.0f, -70.0f}, {130.0f, 64.0f}, "IN / OUT",
                                     J::array({call(paths::kSwitcher, "GPButtonsHandler", "Switch_Car_Control")}),
                                     0x8A6A2A, 20.0f),
                              "get_in_out");
  switch_button["components"][0]["fields"]["keep_left_to_right"] = true;
  child(root, std::move(switch_button));
  // The helicopter's stick shows only while flying (the mode switcher shows it); in a car level
  // it would lie over the steering wheel.
  J heli_stick = stick("HeliStick", "HeliStick", g + "/HeliStick", {36.0f, -36.0f}, 220.0f);
  inactive(heli_stick);
  child(root, std::move(heli_stick));
  J slider = widget("HeliSlider", kBottomRight, kBottomRight, {-40.0f, -40.0f}, {64.0f, 300.0f});
  slider["components"][0]["fields"]["keep_left_to_right"] = true;
  component(slider, "Image", J{{"sprite", "ui_inset"}, {"raycast_target", true}});
  J handle = object("Handle");
  component(handle, "UIRect", stretch(4.0f));
  component(handle, "Image", J{{"sprite", "ui_bar"}, {"color", colour(0xFFFFFF, 0.8f)}, {"raycast_target", false}});
  child(slider, std::move(handle));
  component(slider, "ScrollBar",
            J{{"value", 0.5}, {"size", 0.2}, {"direction", "bottom_to_top"}, {"handle_rect", g + "/HeliSlider/Handle"},
              {"on_up", J::array({call(paths::kIntro, "Introduction_Scene_Controller", "Deselect_Scroll_Bar")})}});
  child(root, std::move(slider));
  return root;
}

// Labels with a text key show it in the player's language (the English text is what shows
// until the language layer has rewritten it).
J& localised(J& o, std::string_view text_key) {
  component(o, "Text_Handler", J{{"txt_Name", std::string(text_key)}});
  return o;
}

J dialog_box(std::string_view title, std::string_view text_key, float height) {
  J box = widget("Box", kCentre, kCentre, {0.0f, 0.0f}, {460.0f, height});
  component(box, "Image", J{{"sprite", "ui_dialog"}});
  J head = widget("Title", kTop, kTop, {0.0f, 18.0f}, {420.0f, 56.0f});
  component(head, "Text", J{{"text", std::string(title)}, {"font_size", 40.0}, {"color", colour(kGold)},
                            {"alignment", "center"}, {"vertical_alignment", "middle"}});
  localised(head, text_key);
  child(box, std::move(head));
  return box;
}

J sensitivity_slider() {
  const std::string at = std::string(paths::kSensitivity);
  J o = widget("Sensitivity", kTop, kTop, {100.0f, 100.0f}, {200.0f, 26.0f});
  component(o, "Image", J{{"sprite", "ui_inset"}});
  // The menu's slider runs over the same range, so a value set in either reads the same.
  component(o, "Slider",
            J{{"min_value", 0.1}, {"max_value", 1.0}, {"value", 0.5}, {"fill_rect", at + "/Fill"},
              {"on_value_changed", J::array({call(paths::kHud, "Setting_Screen", "Set_Sensitivity")})}});
  J fill = object("Fill");
  component(fill, "UIRect", J{{"anchor_min", vec(glm::vec2(0.0f))}, {"anchor_max", vec(glm::vec2(0.5f, 1.0f))},
                              {"size_delta", vec(glm::vec2(0.0f))}});
  component(fill, "Image", J{{"sprite", "ui_bar"}, {"color", colour(kPanelGold)}, {"raycast_target", false}});
  child(o, std::move(fill));
  return o;
}

// While the game stands paused the level is seen from above, round the panel: a finger pans the
// map, two pinch it closer and twist it round. Low enough over the ground for the fog to leave
// it clear, and over the middle of the hunting ground (the start and the spawns ahead of it).
J pause_map() {
  J o = object("MapView");
  at(o, {0.0f, 60.0f, -20.0f});
  turned(o, {90.0f, 0.0f, 0.0f});
  component(o, "Camera",
            J{{"projection", "orthographic"}, {"ortho_size", 90.0}, {"near", 1.0}, {"far", 300.0}, {"depth", 20.0}});
  component(o, "TouchCamera");
  return o;
}

J pause_panel() {
  J o = full_screen("PausePanel", 0x000000, 0.55f);
  inactive(o);
  component(o, "PausePanel");
  component(o, "Animator",
            J{{"states", J::array({J{{"name", "Idle"}, {"length", 1.0}, {"loop", true}}, J{{"name", "Pause"}, {"length", 0.5}},
                                   J{{"name", "Pauser"}, {"length", 0.5}}})},
              {"default_state", "Idle"},
              {"update_mode", "unscaled"}});
  component(o, "Dialouge_Anims", J{{"ref_dialouge_name", "pause"}});
  J box = dialog_box("PAUSED", "gpaused", 460.0f);
  // The look sensitivity, the same setting as the menu's: the settings component on the HUD
  // shows the stored value in it and stores every change; the look takes it on resuming.
  J caption = text_widget("SensitivityLabel", kTop, {-110.0f, 92.0f}, {200.0f, 40.0f}, "Sensitivity", 24.0f, "left");
  child(box, std::move(localised(caption, "sensitivity")));
  child(box, sensitivity_slider());
  child(box, captioned(panel_button("Resume", kTop, {0.0f, 180.0f}, {300.0f, 64.0f}, "RESUME", ui_click("Resume"), true, 26.0f),
                       "resume"));
  child(box, captioned(panel_button("Restart", kTop, {0.0f, 264.0f}, {300.0f, 64.0f}, "RESTART", ui_click("Restart"), false),
                       "restart"));
  child(box, captioned(panel_button("Home", kTop, {0.0f, 348.0f}, {300.0f, 64.0f}, "MENU", ui_click("Home"), false), "home"));
  child(o, std::move(box));
  child(o, pause_map());
  return o;
}

J complete_panel() {
  const std::string p = std::string(paths::kHud) + "/CompletePanel/Box";
  J o = full_screen("CompletePanel", 0x000000, 0.5f);
  inactive(o);
  component(o, "GameCompletePanel",
            J{{"ref_reward", p + "/Reward"}, {"ref_used_bullets", p + "/Bullets"}, {"ref_killed_animals", p + "/Killed"}});
  J box = dialog_box("LEVEL COMPLETE", "gcompleted", 430.0f);
  const char* rows[] = {"Reward", "Bullets", "Killed"};
  const char* names[] = {"Reward", "Shots", "Animals"};
  const char* keys[] = {"reward", "bulletsused", "animalkilled"};
  for (int i = 0; i < 3; ++i) {
    const float y = 96.0f + 46.0f * static_cast<float>(i);
    J caption = text_widget(fmt::format("{}Label", rows[i]), kTop, {-70.0f, y}, {200.0f, 40.0f}, names[i], 26.0f, "left");
    child(box, std::move(localised(caption, keys[i])));
    child(box, text_widget(rows[i], kTop, {110.0f, y}, {140.0f, 40.0f}, "0", 26.0f, "right", kGold));
  }
  child(box, captioned(panel_button("Next", kTop, {0.0f, 252.0f}, {300.0f, 60.0f}, "NEXT LEVEL", ui_click("Next"), true),
                       "next"));
  child(box, captioned(panel_button("Restart", kTop, {-78.0f, 330.0f}, {144.0f, 60.0f}, "AGAIN", ui_click("Restart"), false, 22.0f),
                       "restart"));
  child(box, captioned(panel_button("Home", kTop, {78.0f, 330.0f}, {144.0f, 60.0f}, "MENU", ui_click("Home"), false, 22.0f),
                       "home"));
  child(o, std::move(box));
  return o;
}

J failed_panel() {
  J o = full_screen("FailedPanel", 0x200000, 0.55f);
  inactive(o);
  component(o, "LevelFailedPanel");
  component(o, "GameOverPanel");
  J box = dialog_box("LEVEL FAILED", "gfailed", 350.0f);
  // Why it was lost; the HUD writes it when the panel shows.
  child(box, text_widget("Reason", kTop, {0.0f, 82.0f}, {420.0f, 44.0f}, "", 24.0f, "center", 0xFFB0A0));
  // The level is over: the simpler canvas controller, which keeps no level status, serves it.
  child(box, captioned(panel_button("Restart", kTop, {0.0f, 150.0f}, {300.0f, 64.0f}, "TRY AGAIN", canvas_click("Restart"), true, 26.0f),
                       "restart"));
  child(box, captioned(panel_button("Home", kTop, {0.0f, 234.0f}, {300.0f, 64.0f}, "MENU", canvas_click("Home"), false), "home"));
  child(o, std::move(box));
  return o;
}

// The goal at the start and the word that the level is won, across the top under the counters.
J banner() {
  const std::string b = std::string(paths::kHud) + "/Banner";
  J o = object("Banner");
  component(o, "UIRect", stretch());
  component(o, "LevelBanner", J{{"ref_box", b + "/Box"}, {"ref_text", b + "/Box/Text"}, {"ref_icon", b + "/Box/Icon"}});
  J box = widget("Box", kTop, kTop, {0.0f, 92.0f}, {640.0f, 72.0f});
  component(box, "Image", J{{"sprite", "ui_panel"}, {"raycast_target", false}});
  child(box, picture("Icon", kLeft, {8.0f, 0.0f}, {64.0f, 64.0f}, "animal_stag"));
  J text = widget("Text", kCentre, kCentre, {30.0f, 0.0f}, {540.0f, 64.0f});
  component(text, "Text", J{{"text", ""}, {"font_size", 32.0}, {"color", colour(kGold)}, {"alignment", "center"},
                            {"vertical_alignment", "middle"}});
  child(box, std::move(text));
  child(o, std::move(box));
  return o;
}

J hud() {
  const std::string h = paths::kHud;
  J o = object(paths::kHud);
  component(o, "Canvas", J{{"reference_resolution", vec(kReference)}, {"match_width_or_height", 0.5}, {"sort_order", 0}});
  component(o, "UI_Controller",
            J{{"ref_painObj", h + "/Pain"},
              {"ref_pickUP_btn", h + "/Gameplay/ShooterButtons/PickUp"},
              {"ref_FPSPlayer_component", paths::kFpsPlayer},
              {"ref_bullets", h + "/Gameplay/ShooterButtons/Ammo/Value"},
              {"ref_painKiller", h + "/Gameplay/MedKits/Value"},
              {"ref_Health", h + "/Gameplay/HealthBack/HealthBar"},
              {"default_heal_value", 25.0}});
  component(o, "Setting_Screen", J{{"sensitivity_Slider", std::string(paths::kSensitivity)}});
  // Screen effects sit under everything that takes touches.
  J pain = full_screen("Pain", 0xB00000, 0.22f);
  inactive(pain);
  pain["components"].back()["fields"]["raycast_target"] = false;
  component(pain, "DamageSplash", J{{"rf_imgs", J::array({h + "/Pain"})}});
  child(o, std::move(pain));
  // The flash takes the next of its pictures on every hit.
  J flash = object("DamageFlash");
  component(flash, "UIRect", stretch());
  component(flash, "Image", J{{"sprite", "damage_flash_0"}, {"color", colour(0xFFFFFF, 0.9f)}, {"raycast_target", false}});
  inactive(flash);
  component(flash, "Image_Fader",
            J{{"fade_duration", 0.5}, {"ref_imgs", J::array({"damage_flash_0", "damage_flash_1", "damage_flash_2"})}});
  child(o, std::move(flash));
  // The cover of the cut from the first-kill cut-scene back to play: black at the cut, gone
  // within a moment, and under the HUD, so the counters and controls stay in sight.
  J cut = full_screen("CutBlack", 0x000000, 1.0f);
  inactive(cut);
  component(cut, "Image_Fader", J{{"fade_duration", 0.6}});
  child(o, std::move(cut));
  child(o, gameplay_widgets());

  J skip = captioned(panel_button("SkipIntro", kBottomRight, {-30.0f, -30.0f}, {170.0f, 64.0f}, "SKIP",
                                  J::array({call(paths::kIntro, "Introduction_Scene_Controller", "Skip_Button_Method")}),
                                  false, 26.0f),
                     "skip");
  inactive(skip);
  child(o, std::move(skip));
  child(o, banner());
  // The fall of the fail cut-scene darkens the screen to this.
  J fall = full_screen("FailFade", 0x140000, 0.85f);
  inactive(fall);
  fall["components"].back()["fields"]["raycast_target"] = false;
  child(o, std::move(fall));
  child(o, pause_panel());
  child(o, complete_panel());
  child(o, failed_panel());

  // Home and Next show this screen; its loader opens the menu (the same name for every mission).
  J loading = full_screen("Loading", 0x0B120B, 1.0f);
  loading["components"].back()["fields"]["sprite"] = "splash_backdrop";
  loading["components"].back()["fields"]["color"] = colour(0xFFFFFF);
  inactive(loading);
  J loading_caption = label("Caption", "Loading...", 40.0f);
  child(loading, std::move(localised(loading_caption, "loading")));
  component(loading, "loadingScene",
            J{{"ref_sceneList", J::array({"Main_MenuS", "Main_MenuS", "Main_MenuS"})}, {"ref_selectSceneType", "home"}});
  child(o, std::move(loading));
  J black = full_screen("BlackCover", 0x000000, 1.0f);
  inactive(black);
  child(o, std::move(black));
  return o;
}

J game_ui() {
  const std::string h = std::string(paths::kHud);
  const std::string g = paths::kGameplay;
  J o = object(paths::kGameUi);
  const J panels = J::array({h + "/PausePanel", h + "/CompletePanel", h + "/FailedPanel"});
  component(o, "UIController",
            J{{"ChangeModeButton", g + "/SwitchButton"},
              {"Remaining_Time", g + "/RemainingTime/Value"},
              {"ref_crossHair", g + "/AimMark/Crosshair"},
              {"ref_skip", h + "/SkipIntro"},
              {"ref_LoadingScreen", h + "/Loading"},
              {"ref_gameStatusPanel", panels},
              {"ref_objs_To_Hide", J::array({g})},
              {"ref_painObj", h + "/Pain"},
              {"ref_ammos_Info", g + "/ShooterButtons/Ammo/Value"},
              {"ref_HealthBar", g + "/HealthBack/HealthBar"},
              {"ref_availble_HealthTEXT", g + "/MedKits/Value"},
              {"ref_basicUI", J::array({g + "/HealthBack", g + "/RemainingTime", g + "/Score", g + "/EnemiesLeft"})},
              {"ref_damgaeFader", h + "/DamageFlash"},
              {"ref_aimMark", g + "/AimMark"},
              {"ref_banner", h + "/Banner"},
              {"ref_failReason", h + "/FailedPanel/Box/Reason"}});
  component(o, "GamePlayCanvasPanel", J{{"ref_LoadingScreen", h + "/Loading"}, {"ref_gameStatusPanel", panels}});
  return o;
}

J managers_settings() {
  J o = object("Constants");
  component(o, "Constants");
  return o;
}

J managers_sound() {
  J o = object("Sound_Controller");
  component(o, "AudioSource", J{{"clip", "music_loop"}, {"loop", true}, {"volume", 0.6}});
  component(o, "Sound_Controller",
            J{{"ButtonSound", "button_click"},
              {"gameComplete", "level_complete"},
              {"gameFailed", "level_failed"},
              {"cage_hit", "cage_hit"},
              {"ref_bombPlanted", "bomb_planted"},
              {"ref_bombDefused", "bomb_defused"},
              {"ref_terrorsitWin", "enemy_win"},
              {"VoiceOvers", J::array({"vo_01", "vo_02", "vo_03", "vo_04", "vo_05", "vo_06"})},
              {"DeathVoiceOvers", J::array({"vo_death_01", "vo_death_02", "vo_death_03"})},
              {"ref_whistles", J::array({"whistle_01", "whistle_02", "whistle_03"})}});
  return o;
}

// Each mission has its own light: high savanna noon, a golden afternoon, a hazy dusk.
J sun(int mission) {
  struct Palette {
    uint32_t sun, zenith, horizon, ground, amb_sky, amb_ground;
    float intensity, fog_start, fog_end;
    glm::vec3 angle;
  };
  const Palette palettes[] = {
      {0xFFF1DC, 0x3F7DC8, 0xBFD8EC, 0x8C9A7A, 0x8E9FB8, 0x6B5E49, 1.15f, 80.0f, 340.0f, {42.0f, -35.0f, 0.0f}},
      {0xFFD9A8, 0x4E78B8, 0xE8CFA4, 0x9A8A66, 0x9C9A9E, 0x6E5A40, 1.1f, 70.0f, 300.0f, {28.0f, 60.0f, 0.0f}},
      {0xF5B98A, 0x2E4A7A, 0xC9A48E, 0x7A7060, 0x7E7E96, 0x5A4A40, 1.0f, 55.0f, 260.0f, {18.0f, 140.0f, 0.0f}},
  };
  const Palette& p = palettes[mission - 1];
  J o = object("Sun");
  turned(o, p.angle);
  component(o, "Light",
            J{{"color", colour(p.sun)},
              {"intensity", p.intensity},
              {"shadows", true},
              {"shadow_distance", 80.0},
              {"sky_zenith", colour(p.zenith)},
              {"sky_horizon", colour(p.horizon)},
              {"sky_ground", colour(p.ground)},
              {"ambient_sky", colour(p.amb_sky)},
              {"ambient_ground", colour(p.amb_ground)},
              {"fog", true},
              {"fog_color", colour(p.horizon)},
              {"fog_start", p.fog_start},
              {"fog_end", p.fog_end}});
  return o;
}

J level_controller() {
  const std::string g = paths::kGameplay;
  J modes = J::array();
  for (int m = 0; m <= kMissions; ++m) modes.push_back(fmt::format("Missions/Mission{}", m));
  J o = object("LevelController");
  component(o, "Scene_Controller",
            J{{"ref_enemies_List", enemy_templates()},
              {"ref_Player_Hit_Pts", J::array({paths::kFpsPivot})},
              {"hit_Index", 0},
              {"Enemies_Left", g + "/EnemiesLeft/Value"},
              {"static_score", g + "/Score/Value"},
              {"animated_score", g + "/AnimatedScore"},
              {"animated_time", g + "/AnimatedTime"},
              {"ref_playerWeapon", paths::kWeapons},
              {"ref_FPSPlayer", paths::kFpsPlayer},
              {"hud", paths::kGameUi},
              {"ref_modes", std::move(modes)},
              {"Blood_Effect", "Blood_Splash"}});
  return o;
}

J missions(int mission) {
  J root = object("Missions");
  for (int m = 0; m <= kMissions; ++m) {
    J o = object(fmt::format("Mission{}", m));
    J fields = J::object();
    // Entry N is mission N; the others stay empty, as only this mission's scene is opened for it.
    if (m == mission) {
      J list = J::array();
      for (int l = 1; l <= kLevelsPerMission; ++l) list.push_back(fmt::format("LevelData/Level{}", l));
      fields["ref_levelMetas"] = std::move(list);
    }
    component(o, "MissionMetas", std::move(fields));
    child(root, std::move(o));
  }
  return root;
}

// The clip each weapon is heard by: the Magnum shares the pistol's bark and the elephant gun the
// hunting rifle's boom, as no clip of their own was made.
std::string shot_sound(std::string_view kit_name) {
  if (kit_name == "magnum") return "gun_pistol";
  if (kit_name == "elephant_gun") return "gun_rifle";
  return "gun_" + std::string(kit_name);
}

J weapon(const WeaponRow& w) {
  J o{{"name", std::string(w.kit_name)}, {"kind", w.arrow ? "arrow" : "ray"}, {"damage", w.damage},
      {"fire_rate", w.fire_rate}, {"automatic", w.automatic}, {"magazine_size", w.magazine},
      {"bullets_left", w.magazine}, {"reserve_ammo", w.reserve}, {"reload_seconds", w.reload_seconds},
      {"zoom_fov", w.zoom_fov}};
  if (w.arrow) o["arrow_speed"] = 75.0;
  if (w.scope) o["scope"] = true;
  o["shot_sound"] = shot_sound(w.kit_name);
  return o;
}

// The game's weapon table, in its order: the store sells weapon i and the level carries it at
// position i. The first two are always carried (the car's first weapon, then the
// helicopter's), the rest once the store has handed them out or sold them.
J weapon_list() {
  J list = J::array();
  for (const WeaponRow& w : kWeaponTable) list.push_back(weapon(w));
  return list;
}

J weapons_object() {
  J o = object(paths::kWeapons);
  // The player's own gun is heard flat, at the ear, whichever way the view turns.
  component(o, "AudioSource", J{{"volume", 0.8}});
  component(o, "FpsWeapons", J{{"player", paths::kFpsPlayer}, {"normal_fov", 60.0}, {"weapons", weapon_list()},
                                {"sound", paths::kWeapons}, {"reload_sound", "reload"}});
  component(o, "WeaponsHandler");
  return o;
}

J player_car() {
  const std::string c = paths::kCar;
  const std::string g = paths::kGameplay;
  J car = object(paths::kCar);
  at(car, {0.0f, 6.0f, -70.0f});
  // At rest the springs carry the car: Bullet pushes each wheel with stiffness x compression x
  // mass, so four of them hold it up at g / (4 x stiffness) = 8 cm short of their rest length.
  // The ground under the resting car is therefore this far below the chassis origin.
  constexpr float kSuspensionRest = 0.35f;
  constexpr float kSuspensionStiffness = 30.0f;
  constexpr float kSag = 9.81f / (4.0f * kSuspensionStiffness);
  constexpr float kGround = -(kSuspensionRest + hf::art::kCarWheelRadius - kSag);
  // The chassis box sits above the wheels: its floor clears the ground by about 0.6 m.
  component(car, "Collider", J{{"shape", "box"}, {"center", vec(glm::vec3(0.0f, 0.35f, 0.0f))}, {"size", vec(glm::vec3(1.9f, 0.9f, 4.1f))}});
  component(car, "Rigidbody", J{{"mass", 1200.0}});
  component(car, "CarController",
            J{{"wheel_base", hf::art::kCarWheelBase}, {"track", hf::art::kCarTrack},
              {"wheel_radius", hf::art::kCarWheelRadius},
              {"suspension_rest", kSuspensionRest}, {"suspension_stiffness", kSuspensionStiffness},
              {"max_engine_force", 3200.0}, {"max_steer_angle", 30.0},
              {"accelerate_pedal", g + "/CarButtons/Accelerate"}, {"brake_pedal", g + "/CarButtons/Brake"},
              {"left_pedal", g + "/CarButtons/Left"}, {"right_pedal", g + "/CarButtons/Right"},
              {"steering_wheel", g + "/CarButtons/SteeringWheel"}});
  component(car, "Player_Handler",
            J{{"All_Birds", J::array({"Flock_Bird"})},
              {"Flying_Places_back", J::array({c + "/BirdMarkers/B1", c + "/BirdMarkers/B2", c + "/BirdMarkers/B3"})}});
  // The engine is heard from the car: full at the follow camera's distance, fading out across
  // the level once the player walks away from it. The car controller revs it with the speed.
  component(car, "AudioSource", J{{"clip", "car_engine_loop"}, {"loop", true}, {"volume", 0.45}, {"play_on_awake", true},
                                  {"spatial", true}, {"min_distance", 9.0}, {"max_distance", 110.0}});
  // Dresses the car as the one chosen in the showroom (the jeep is what the scene draws).
  component(car, "Car_Model_Switcher", J{{"ref_Body", c + "/Body"}, {"ref_Driver", c + "/Character"}});

  // Every car model stands its tyres on its y = 0 over the physics wheels, so it is drawn
  // down at the ground.
  J body = object("Body");
  at(body, {0.0f, kGround, 0.0f});
  component(body, "MeshRenderer", J{{"model", "jeep"}});
  child(car, std::move(body));

  // Where the shooter rides, hidden, and so where it stands when it gets out: beside the
  // driver's door (the jeep is left-hand drive), on the ground.
  const glm::vec3 door{-1.6f, kGround, 0.1f};
  J seat = object("Seat");
  at(seat, door);
  child(car, std::move(seat));

  // Standing behind the wheel in the jeep's tub, so only the hunter's upper body shows above
  // the sides (the character has no seated pose).
  J character = object("Character");
  at(character, {-0.35f, kGround + 0.45f, 0.05f});
  component(character, "Animator",
            J{{"default_state", "idle"},
              {"states", J::array({J{{"name", "idle"}, {"length", 1.0}, {"loop", true}}, J{{"name", "C_PickUP_Down"}, {"length", 1.5}}})}});
  component(character, "MeshRenderer", J{{"model", "soldier"}, {"seed", 4}});
  child(car, std::move(character));

  // The shooter rides in the car until it is put in its seat (or in the helicopter).
  J fps = object("FPS Player");
  at(fps, door);
  component(fps, "InputControl");
  component(fps, "FpsPlayer",
            J{{"walk_speed", 4.5}, {"sprint_speed", 7.5}, {"camera_pivot", std::string(paths::kFpsCamera)},
              {"weapons", paths::kWeapons}, {"crosshair", g + "/AimMark"}, {"look_sensitivity", 0.2},
              {"third_person_view", std::string(paths::kFpsCamera) + "/ThirdPersonView"},
              {"third_person_body", std::string(paths::kFpsPlayer) + "/Body"}});
  // The hunter as the third-person view shows it (the first-person view has no body to see).
  J hunter = object("Body");
  inactive(hunter);
  component(hunter, "MeshRenderer", J{{"model", "soldier"}, {"seed", 4}});
  child(fps, std::move(hunter));
  J eye = object("FPS Camera");
  at(eye, {0.0f, 1.6f, 0.0f});
  component(eye, "Camera", J{{"fov", 60.0}, {"near", 0.1}, {"far", 600.0}, {"depth", 1.0}});
  // The weapon in hand, scaled down so it frames the lower right of the view rather than fill
  // it; it follows the kit's weapon in hand and flashes at its muzzle on each shot.
  J gun = object("Gun");
  at(gun, {0.2f, -0.19f, 0.32f});
  gun["scale"] = vec(glm::vec3(0.5f));
  component(gun, "MeshRenderer", J{{"model", "rifle"}, {"cast_shadows", false}});
  component(gun, "Weapon_View_Handler",
            J{{"ref_weapons", paths::kWeapons}, {"ref_Flash", std::string(paths::kFpsCamera) + "/Gun/Flash"}});
  J flash = object("Flash");
  inactive(flash);
  component(flash, "MeshRenderer", J{{"model", "muzzle_flash"}, {"cast_shadows", false}});
  child(gun, std::move(flash));
  child(eye, std::move(gun));
  // Behind and a little above the eye, following the look: the hunter's head sits low in the
  // picture, clear of the crosshair, and the sight line stays within a hand's width of the shot's.
  J behind = object("ThirdPersonView");
  inactive(behind);
  at(behind, {0.0f, 0.35f, -3.0f});
  component(behind, "Camera", J{{"fov", 60.0}, {"near", 0.1}, {"far", 600.0}, {"depth", 1.5}});
  child(eye, std::move(behind));
  child(fps, std::move(eye));
  J pivot = object("FPS_Player_Pivot");  // the chest: where animals strike and soldiers aim
  at(pivot, {0.0f, 1.2f, 0.0f});
  child(fps, std::move(pivot));
  child(car, std::move(fps));

  J markers = object("BirdMarkers");
  for (int i = 0; i < 3; ++i) {
    J m = object(fmt::format("B{}", i + 1));
    at(m, {-6.0f + 6.0f * static_cast<float>(i), 0.0f, -10.0f});
    child(markers, std::move(m));
  }
  child(car, std::move(markers));

  // The opening view circles the car.
  J intro = object("IntroPivot");
  component(intro, "Rotate_Object", J{{"Object", c + "/IntroPivot"}, {"ref_ojbect_type", "car"}});
  // A finger dragged over the opening view turns it about the camera's own place (the circling
  // goes on): a look round the hunting ground before the hunt.
  J look = object("IntroLook");
  at(look, {0.0f, 3.2f, 10.5f});
  component(look, "CameraMovement", J{{"sensX", 6.0}, {"sensY", 6.0}, {"minY", -45.0}, {"maxY", 45.0}});
  J view = object("IntroView");
  turned(view, {12.0f, 180.0f, 0.0f});
  component(view, "Camera", J{{"fov", 55.0}, {"far", 600.0}, {"depth", 5.0}});
  child(look, std::move(view));
  child(intro, std::move(look));
  child(car, std::move(intro));

  J third = object("ThirdPersonCamera");
  at(third, {3.0f, 2.5f, -6.0f});
  component(third, "Camera", J{{"fov", 55.0}, {"far", 600.0}, {"depth", 2.0}});
  child(car, std::move(third));
  return car;
}

J car_camera() {
  J o = object("CarCamera");
  at(o, {0.0f, 9.0f, -78.0f});
  component(o, "Camera", J{{"fov", 60.0}, {"far", 600.0}, {"depth", 1.0}});
  component(o, "CarCamera", J{{"target", paths::kCar}, {"distance", 7.5}, {"height", 3.0}, {"look_height", 1.2}});
  return o;
}

// The helicopter's body, and its rotors on objects of their own that spin them: the main rotor
// about its mast (a "heli" spin is about the object's z, so its object stands z up), the tail
// rotor about its axle. `base` is where the model's ground point goes in `parent`.
void add_helicopter_model(J& parent, const std::string& parent_path, glm::vec3 base) {
  // Where the model's rotors turn, in its own space (art/vehicles.cpp).
  constexpr glm::vec3 kRotorHub{0.0f, 3.2f, 0.0f};
  constexpr glm::vec3 kTailHub{0.2f, 2.5f, -6.9f};
  J body = object("Body");
  at(body, base);
  component(body, "MeshRenderer", J{{"model", "helicopter"}, {"hidden_parts", J::array({"rotor", "tail_rotor"})}});
  child(parent, std::move(body));
  J rotor = object("Rotor");
  at(rotor, base + kRotorHub);
  turned(rotor, {-90.0f, 0.0f, 0.0f});
  component(rotor, "Rotate_Object", J{{"Object", parent_path + "/Rotor"}, {"ref_ojbect_type", "heli"}});
  J blades = object("Blades");
  turned(blades, {90.0f, 0.0f, 0.0f});
  component(blades, "MeshRenderer", J{{"model", "helicopter"}, {"part", "rotor"}});
  child(rotor, std::move(blades));
  child(parent, std::move(rotor));
  J tail = object("TailRotor");
  at(tail, base + kTailHub);
  component(tail, "Rotate_Object", J{{"Object", parent_path + "/TailRotor"}, {"ref_ojbect_type", "rarefan"}});
  component(tail, "MeshRenderer", J{{"model", "helicopter"}, {"part", "tail_rotor"}});
  child(parent, std::move(tail));
}

J helicopter() {
  const std::string g = paths::kGameplay;
  J o = object(paths::kHeli);
  inactive(o);  // shown by the introduction in helicopter levels only
  at(o, {0.0f, 42.0f, -60.0f});
  component(o, "Helicopter_Flight",
            J{{"stick_name", "HeliStick"}, {"altitude_slider", g + "/HeliSlider"},
              {"area_min", vec(glm::vec2(-110.0f))}, {"area_max", vec(glm::vec2(110.0f))},
              {"rotor_sound", std::string(paths::kHeliCamera)}});
  component(o, "JoystickEvent", J{{"joystick_name", "HeliStick"}});
  add_helicopter_model(o, paths::kHeli, {0.0f, -1.2f, 0.0f});
  J seat = object("Seat");
  at(seat, {0.55f, -0.7f, 0.6f});
  child(o, std::move(seat));
  // The pilot's view circles the helicopter: a drag over the left of the screen turns it (at the
  // look sensitivity the pause panel's slider sets), and so does the pad's right stick.
  J look = object("HeliLook");
  component(look, "Smooth_Camera_Movement",
            J{{"sliderObj", std::string(paths::kSensitivity)}, {"TouchSensMult", 0.5}, {"minimumY", -30.0}, {"maximumY", 40.0}});
  J pad = object("HeliPad");
  component(pad, "MouseLook_c", J{{"sensitivityX", 2.0}, {"sensitivityY", 2.0}, {"minimumY", -30.0}, {"maximumY", 40.0}});
  J cam = object("HeliCamera");
  at(cam, {0.0f, 5.0f, -15.0f});
  turned(cam, {16.0f, 0.0f, 0.0f});
  component(cam, "Camera", J{{"fov", 60.0}, {"far", 700.0}, {"depth", 1.0}});
  // The rotor, full while flying (this camera is the listener then) and still heard from the
  // ground, a long way off, once the player has climbed down.
  component(cam, "AudioSource", J{{"clip", "helicopter_loop"}, {"loop", true}, {"volume", 0.5}, {"play_on_awake", true},
                                  {"spatial", true}, {"min_distance", 20.0}, {"max_distance", 300.0}});
  child(pad, std::move(cam));
  child(look, std::move(pad));
  child(o, std::move(look));
  return o;
}

J introduction() {
  J o = object(paths::kIntro);
  component(o, "Introduction_Scene_Controller",
            J{{"ref_introduction_scene_Object", std::string(paths::kCar) + "/IntroPivot"},
              {"ref_game_play_Objects", J::array({paths::kGameplay})},
              {"skip_btn", std::string(paths::kHud) + "/SkipIntro"},
              {"FPS_Car_Parent", paths::kCar},
              {"FPS_Car_Place", std::string(paths::kCar) + "/Seat"},
              {"FPS_Heli_Parent", paths::kHeli},
              {"FPS_Heli_Place", std::string(paths::kHeli) + "/Seat"},
              {"FPS_Object", paths::kFpsPlayer},
              {"black_image", std::string(paths::kHud) + "/BlackCover"},
              {"ref_Car_Objects", J::array({paths::kCar})},
              {"ref_Heli_Objects", J::array({paths::kHeli})},
              {"ref_Scroll_Bar", std::string(paths::kGameplay) + "/HeliSlider"}});
  return o;
}

J switcher() {
  const std::string g = paths::kGameplay;
  J o = object(paths::kSwitcher);
  component(o, "GPButtonsHandler",
            J{{"PlayerCar", paths::kCar},
              {"car_Camera", "CarCamera"},
              {"car_Buttons", g + "/CarButtons"},
              {"shooter_Player", std::string(paths::kCar) + "/Character"},
              {"FPS_Shooter", paths::kFpsPlayer},
              {"FPS_Weapons", paths::kWeapons},
              {"shooter_Camera", paths::kFpsCamera},
              {"shooter_Buttons", g + "/ShooterButtons"},
              {"switch_control", g + "/SwitchButton"},
              {"ref_Black_Image", std::string(paths::kHud) + "/CutBlack"},
              {"ref_3rd_person_Camera", std::string(paths::kCar) + "/ThirdPersonCamera"},
              {"ref_player_weapon", paths::kWeapons},
              {"ref_Player_Controls", "PlayerControls"},
              {"ref_UI_Controller", paths::kHud},
              {"Heli_camera", paths::kHeliCamera},
              {"Heli_look", std::string(paths::kHeli) + "/HeliLook/HeliPad"},
              {"Heli_joystick", g + "/HeliStick"},
              {"Heli_Scroll_Bar", g + "/HeliSlider"}});
  return o;
}

J player_controls() {
  J o = object("PlayerControls");
  component(o, "Joystic_Controller", J{{"minX", 0.2}, {"maxX", 0.85}, {"minY", 0.2}, {"maxY", 0.85}, {"ref_input", paths::kFpsPlayer}});
  component(o, "RotatingExample");
  return o;
}

J fail_video() {
  J o = object("FailVideo");
  component(o, "Tutorial_Act",
            J{{"ref_fade", std::string(paths::kHud) + "/FailFade"}, {"ref_view", paths::kFpsCamera}, {"fall_seconds", 1.6}});
  return o;
}

J scene_templates() {
  J blood = object("Blood_Splash");
  component(blood, "MeshRenderer", J{{"model", "blood"}});
  J bird = object("Flock_Bird");
  component(bird, "MeshRenderer", J{{"model", "bird"}, {"clip", "walk"}});
  component(bird, "Flying_Handling");
  // A flushed flock is heard passing over and away.
  component(bird, "AudioSource", J{{"volume", 0.5}, {"spatial", true}, {"min_distance", 8.0}, {"max_distance", 100.0}});
  component(bird, "AmbientCalls", J{{"clips", J::array({"birds_02"})}, {"min_interval", 4.0}, {"max_interval", 9.0}});
  return J{{"Blood_Splash", std::move(blood)}, {"Flock_Bird", std::move(bird)}};
}

}  // namespace

J mission_scene(int mission, const Templates& templates) {
  const std::vector<LevelPlan> plan = mission_plan(mission);
  J scene = J::object();
  scene["name"] = fmt::format("Mission{}", mission);
  scene["comment"] = fmt::format(
      "Mission {}: eleven hunts, one world each (stag, lion, elephant, bear, giraffe, wolf, zebra, rhino, bull, "
      "kingkong, dino). Made by tools/levelgen; change the generator and rerun it rather than editing this file.",
      mission);
  scene["templates"] = scene_templates();
  J objects = J::array();
  // Kept only when this scene is the first loaded (a direct start); otherwise the splash's
  // copies survive and these remove themselves.
  // First, so every material is defined before any scenery's look is chosen.
  objects.push_back(level_materials());
  objects.push_back(managers_settings());
  objects.push_back(managers_sound());
  objects.push_back(sun(mission));
  // The HUD registers itself before the level controller sets the countdown into it, and the
  // level world (with its soldiers) comes on while the shooter is still active, so the
  // soldiers find the player: creation order is first-run order.
  objects.push_back(hud());
  objects.push_back(game_ui());
  objects.push_back(level_controller());

  J levels = object("Levels");
  J data = object("LevelData");
  for (const LevelPlan& p : plan) {
    World w = build_world(p, templates);
    child(data, level_meta(p, w));
    child(levels, std::move(w.object));
  }
  objects.push_back(std::move(levels));
  objects.push_back(std::move(data));
  objects.push_back(missions(mission));

  objects.push_back(player_car());
  objects.push_back(car_camera());
  objects.push_back(weapons_object());
  objects.push_back(helicopter());
  objects.push_back(introduction());
  objects.push_back(switcher());
  objects.push_back(player_controls());
  objects.push_back(fail_video());
  scene["objects"] = std::move(objects);
  return scene;
}

}  // namespace levelgen
