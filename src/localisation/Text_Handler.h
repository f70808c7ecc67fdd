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

/// The text a localised widget shows for `key` now: the stored language applied to the kit
/// (left as it is when "setlanguage" is missing or unknown), the kit's text, and the Arabic
/// display form when the stored language is "Arabic". Writes it into `widget` and marks the
/// widget right to left for Arabic. A text with a "{0}" in it shows `arg` there (a count the
/// game fills in), put in before the Arabic shaping so the number sits where the sentence has it.
void show_localised_text(hf::ui::Text& widget, std::string_view key, std::string_view arg = {});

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
  };
  static constexpr int32_t kTextNameCount = 63;

  Text_Name txt_Name = Text_Name::congratsh;  ///< Which text; its key is "key_" + the value's name.
  int32_t ref_font_ID = 0;  ///< Index into UI_Theme's fonts; reset to 0 when out of range.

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
  };
  static constexpr int32_t kButtonsNameCount = 24;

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
              {"dino", 58}, {"jeep", 59}, {"legojeep", 60}, {"rubicon", 61}, {"heli", 62});

HF_ENUM_NAMES(Buttons_Handler::Buttons_Name, {"none", 0}, {"play", 1}, {"more", 2}, {"rate", 3},
              {"free", 4}, {"setting", 5}, {"medikit", 6}, {"weapons", 7}, {"back", 8}, {"yes", 9},
              {"no", 10}, {"video", 11}, {"home", 12}, {"resume", 13}, {"restart", 14},
              {"store", 15}, {"exith", 16}, {"next", 17}, {"missions", 18}, {"continuee", 19},
              {"auto", 20}, {"languages", 21}, {"skip", 22}, {"buy", 23});
