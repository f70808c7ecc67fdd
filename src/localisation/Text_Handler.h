#pragma once
// Localised labels and button captions. Each knows one text key ("key_" + the name of its
// enumeration value) and writes the current language's text into its text widget, shaped for
// right-to-left display when the stored language is Arabic. They refresh when enabled and on
// every language-change broadcast of UI_Theme.

#include <cstdint>
#include <string>
#include <string_view>

#include "localisation/UI_Theme.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

/// The text a localised widget shows for `key` now: the player's language applied to the kit
/// (Language_Handler::language_in_use: the device language on a first start; left as it is
/// when "setlanguage" holds an unknown name), the kit's text with "{0}" replaced by `argument`,
/// and the Arabic display form when the stored language is "Arabic". Writes it into `widget`
/// and marks the widget right to left for Arabic.
void show_localised_text(hf::ui::Text& widget, std::string_view key, std::string_view argument = {});

/// Writes the text named `text_name` ("lion", "not_enough_coins") into `label` in the player's
/// language. A label with a Text_Handler takes the name (and `argument`) and so follows later
/// language changes by itself; one without shows the text once. A name that is no Text_Name is
/// shown as it stands. Null labels are skipped.
void show_text_name(hf::ui::Text* label, std::string_view text_name, std::string_view argument = {});

class Text_Handler : public hf::Component {
 public:
  enum class Text_Name : int32_t {
    congratsh = 0, congratsd = 1, failh = 2, faild = 3, gcompleted = 4, gfailed = 5, gpaused = 6,
    missions = 7, levels = 8, inapp = 9, store = 10, setting = 11, music = 12, sound = 13,
    sensitivity = 14, exith = 15, exitd = 16, hotgames = 17, daily = 18, day = 19,
    pleaseWait = 20, skip = 21, clearDes = 22, failedDes = 23, tips = 24, description = 25,
    facethefear = 26, equipped = 27, ammosarelimitedusewisely = 28, animalkilled = 29,
    animlasnames = 30, beawareofattackinganimals = 31, bestofluck = 32, bulletsused = 33,
    gohuntcarnivorousanimalsonly = 34, loading = 35, missiontips = 36, remainingtime = 37,
    reward = 38, youcanclaimyourreward = 39, enemies = 40, score = 41, congratsreward = 42,
    failedreward = 43, deathvalley = 44, mysteriousland = 45, unleashthebeast = 46,
    videoisnotavailable = 47, stag = 48, lion = 49, elephant = 50, bear = 51, giraffe = 52,
    wolf = 53, zebra = 54, rhino = 55, bull = 56, kingkong = 57, dino = 58, jeep = 59,
    legojeep = 60, rubicon = 61, heli = 62,
    // Captions the game adds to the design's list, so that nothing a player reads is fixed text.
    weapon_rifle = 63, weapon_sniper = 64, weapon_shotgun = 65, weapon_smg = 66, weapon_pistol = 67,
    weapon_bow = 68, weapon_crossbow = 69, weapon_assault = 70, weapon_magnum = 71, weapon_elephant_gun = 72,
    medikit_x1 = 73, medikit_x3 = 74, medikit_x5 = 75, not_enough_coins = 76, go_to_store_for_coins = 77,
    mission_unlocked = 78, weapon_bought = 79, not_enough_coins_to_buy = 80, watch_video_reward = 81,
    videos_unavailable_here = 82, reward_coins_one = 83, reward_coins_other = 84, reward_gems_one = 85,
    reward_gems_other = 86, reward_medikit_one = 87, reward_medikit_other = 88, default_language = 89,
    owned = 90, stat_damage = 91, stat_fire_rate = 92, stat_magazine = 93, stat_zoom = 94, stat_per_second = 95,
    stat_magnification = 96,
  };
  static constexpr int32_t kTextNameCount = 97;

  Text_Name txt_Name = Text_Name::congratsh;  ///< Which text; its key is "key_" + the value's name.
  int32_t ref_font_ID = 0;  ///< Index into UI_Theme's fonts; reset to 0 when out of range.
  /// Replaces "{0}" in the text: the number or name the code fills in ("+{0} coins").
  std::string argument;

  /// "key_" + the value's name.
  static const std::string& key_of(Text_Name name);

  /// Rewrites the label in the current language.
  void Update_language_Theme_Meta();

  static void reflect(hf::Reflect<Text_Handler>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_disabled() override;

 private:
  UI_Theme::SubscriptionId subscription_ = 0;
  bool warned_no_widget_ = false;
};

class Buttons_Handler : public hf::Component {
 public:
  enum class Buttons_Name : int32_t {
    none = 0, play = 1, more = 2, rate = 3, free = 4, setting = 5, medikit = 6, weapons = 7,
    back = 8, yes = 9, no = 10, video = 11, home = 12, resume = 13, restart = 14, store = 15,
    exith = 16, next = 17, missions = 18, continuee = 19, auto_ = 20, languages = 21, skip = 22,
    buy = 23,
    // Captions the game adds: the level's controls, the daily Claim, the way to coin packs and
    // the promoted game's button.
    heal = 24, gas = 25, brake = 26, drive_mode = 27, fire = 28, zoom = 29, jump = 30, switch_weapon = 31,
    pick_up = 32, get_in_out = 33, claim = 34, get_coins = 35, change_view = 36,
    get_game = 37,
  };
  static constexpr int32_t kButtonsNameCount = 38;

  Buttons_Name btn_Name = Buttons_Name::none;  ///< Which caption; its key is "key_" + the value's name.
  int32_t ref_font_ID = 0;  ///< Index into UI_Theme's fonts.
  int32_t ref_bg_ID = 0;    ///< Index into UI_Theme's backgrounds.

  /// "key_" + the value's name ("key_auto" for auto_, whose name is a C++ keyword).
  static const std::string& key_of(Buttons_Name name);

  /// Rewrites the caption (the text widget of the first child) in the current language.
  void Update_language_Theme_Meta();

  static void reflect(hf::Reflect<Buttons_Handler>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  UI_Theme::SubscriptionId subscription_ = 0;
  bool warned_no_widget_ = false;
};

HF_ENUM_NAMES(Text_Handler::Text_Name, {"congratsh", 0}, {"congratsd", 1}, {"failh", 2}, {"faild", 3},
              {"gcompleted", 4}, {"gfailed", 5}, {"gpaused", 6}, {"missions", 7}, {"levels", 8},
              {"inapp", 9}, {"store", 10}, {"setting", 11}, {"music", 12}, {"sound", 13},
              {"sensitivity", 14}, {"exith", 15}, {"exitd", 16}, {"hotgames", 17}, {"daily", 18},
              {"day", 19}, {"pleaseWait", 20}, {"skip", 21}, {"clearDes", 22}, {"failedDes", 23},
              {"tips", 24}, {"description", 25}, {"facethefear", 26}, {"equipped", 27},
              {"ammosarelimitedusewisely", 28}, {"animalkilled", 29}, {"animlasnames", 30},
              {"beawareofattackinganimals", 31}, {"bestofluck", 32}, {"bulletsused", 33},
              {"gohuntcarnivorousanimalsonly", 34}, {"loading", 35}, {"missiontips", 36},
              {"remainingtime", 37}, {"reward", 38}, {"youcanclaimyourreward", 39}, {"enemies", 40},
              {"score", 41}, {"congratsreward", 42}, {"failedreward", 43}, {"deathvalley", 44},
              {"mysteriousland", 45}, {"unleashthebeast", 46}, {"videoisnotavailable", 47},
              {"stag", 48}, {"lion", 49}, {"elephant", 50}, {"bear", 51}, {"giraffe", 52},
              {"wolf", 53}, {"zebra", 54}, {"rhino", 55}, {"bull", 56}, {"kingkong", 57},
              {"dino", 58}, {"jeep", 59}, {"legojeep", 60}, {"rubicon", 61}, {"heli", 62},
              {"weapon_rifle", 63}, {"weapon_sniper", 64}, {"weapon_shotgun", 65}, {"weapon_smg", 66},
              {"weapon_pistol", 67}, {"weapon_bow", 68}, {"weapon_crossbow", 69}, {"weapon_assault", 70},
              {"weapon_magnum", 71}, {"weapon_elephant_gun", 72}, {"medikit_x1", 73}, {"medikit_x3", 74},
              {"medikit_x5", 75}, {"not_enough_coins", 76}, {"go_to_store_for_coins", 77},
              {"mission_unlocked", 78}, {"weapon_bought", 79}, {"not_enough_coins_to_buy", 80},
              {"watch_video_reward", 81}, {"videos_unavailable_here", 82}, {"reward_coins_one", 83},
              {"reward_coins_other", 84}, {"reward_gems_one", 85}, {"reward_gems_other", 86},
              {"reward_medikit_one", 87}, {"reward_medikit_other", 88}, {"default_language", 89},
              {"owned", 90}, {"stat_damage", 91}, {"stat_fire_rate", 92}, {"stat_magazine", 93}, {"stat_zoom", 94},
              {"stat_per_second", 95}, {"stat_magnification", 96});

HF_ENUM_NAMES(Buttons_Handler::Buttons_Name, {"none", 0}, {"play", 1}, {"more", 2}, {"rate", 3},
              {"free", 4}, {"setting", 5}, {"medikit", 6}, {"weapons", 7}, {"back", 8}, {"yes", 9},
              {"no", 10}, {"video", 11}, {"home", 12}, {"resume", 13}, {"restart", 14},
              {"store", 15}, {"exith", 16}, {"next", 17}, {"missions", 18}, {"continuee", 19},
              {"auto", 20}, {"languages", 21}, {"skip", 22}, {"buy", 23}, {"heal", 24}, {"gas", 25},
              {"brake", 26}, {"drive_mode", 27}, {"fire", 28}, {"zoom", 29}, {"jump", 30},
              {"switch_weapon", 31}, {"pick_up", 32}, {"get_in_out", 33}, {"claim", 34}, {"get_coins", 35},
              {"change_view", 36}, {"get_game", 37});
