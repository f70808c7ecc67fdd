// The menu's captions come from the text tables in the player's language, from the first start on:
// no screen or dialogue shows a key the tables lack or a text of another language.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "localisation/Language_Handler.h"
#include "menus/UIScreens.h"
#include "menus/menu_fixture.h"

namespace hf::test {
namespace {

class Captions : public MenuTest {
 protected:
  /// Texts on screen for which `fits` is false, each with where it is.
  std::vector<std::string> shown_texts_failing(const std::function<bool(const std::string&)>& fits) {
    std::vector<std::string> out;
    ui::DrawList list;
    ui::collect_draw_list(list);
    for (const auto& c : list)
      if (c.kind == ui::DrawKind::kText && !fits(std::string(c.text)))
        out.push_back(std::string(c.text) + " at " + (c.source ? c.source->path() : std::string("?")));
    return out;
  }
  /// Shows every screen and every dialogue of the menu in turn; `check` names what is shown.
  void visit_every_screen_and_dialogue(const std::function<void(const std::string&)>& check) {
    UIScreens& screens = *hub().ref_UIScreens.get();
    for (int n = 0; n <= 6; ++n) {
      screens.setScreen(n);
      frames(2);
      check("screen " + std::to_string(n));
    }
    screens.setScreen(0);
    for (const char* dialog : {"SettingDialog", "ExitDialog", "FreeCoinsDialog", "DailyPanel", "RewardDialog"}) {
      at(std::string("MenuCanvas/") + dialog)->set_active(true);
      frames(2);
      check(dialog);
      at(std::string("MenuCanvas/") + dialog)->set_active(false);
    }
  }
};

TEST_F(Captions, EveryScreenAndDialogueShowsTextsFromTheTables) {
  open_menu();
  // A key a table lacks shows as its placeholder, "[key_...]".
  visit_every_screen_and_dialogue([&](const std::string& where) {
    EXPECT_THAT(shown_texts_failing([](const std::string& t) { return !t.starts_with("[key_"); }),
                ::testing::IsEmpty())
        << where;
  });
}

TEST_F(Captions, TheStoredLanguageIsTheOneShown) {
  prefs().set_string("setlanguage", "French");
  open_menu();
  EXPECT_EQ(text("MenuCanvas/MainMenu/Play/Caption"), table_text("fr-FR", "key_play"));
  EXPECT_EQ(text("MenuCanvas/TopBar/Store/Caption"), table_text("fr-FR", "key_store"));
}


// The device language as the process environment reports it.
class DeviceLocale {
 public:
  explicit DeviceLocale(const char* locale) {
    for (const char* v : {"LANGUAGE", "LC_MESSAGES", "LANG"}) unsetenv(v);
    setenv("LC_ALL", locale, 1);
  }
  ~DeviceLocale() { unsetenv("LC_ALL"); }
};

class FirstStart : public MenuTest {};

TEST_F(FirstStart, TheGameSpeaksTheDeviceLanguageFromTheSplashOn) {
  DeviceLocale french("fr_FR.UTF-8");
  load("Splash");
  for (int i = 0; i < 400 && engine().active_scene() != "Main_MenuS"; ++i) frames(1);
  ASSERT_EQ(engine().active_scene(), "Main_MenuS");
  frames(1);
  EXPECT_EQ(prefs().get_string("setlanguage"), "French");
  EXPECT_EQ(text("MenuCanvas/MainMenu/Play/Caption"), table_text("fr-FR", "key_play"));
}

TEST_F(FirstStart, AChoiceOnceMadeOutlivesTheLanguageScreen) {
  DeviceLocale french("fr_FR.UTF-8");
  prefs().set_string("setlanguage", "Dutch");
  open_menu();
  tap("MenuCanvas/MainMenu/Language");
  frames(2);
  EXPECT_EQ(prefs().get_string("setlanguage"), "Dutch") << "the device language shows as the default entry only";
  EXPECT_EQ(text("MenuCanvas/Languages/Default/Caption"), table_text("nl", "key_default_language", "Français"));
  hub().ref_UIScreens->setScreen(0);
  frames(1);
  EXPECT_EQ(text("MenuCanvas/MainMenu/Play/Caption"), table_text("nl", "key_play"));
}

// Every text a player reads in French is French: a text of the French table (with its number
// or name filled in), a language's own name on the language screen, or only digits and signs.
TEST_F(Captions, EveryScreenAndDialogueSpeaksThePlayersLanguage) {
  prefs().set_string("setlanguage", "French");
  prefs().set_int("Gold", 10);
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/assets/locales/fr-FR.json");
  std::vector<std::string> texts;
  const nlohmann::json table = nlohmann::json::parse(in);
  for (const auto& [key, value] : table.items()) texts.push_back(value.get<std::string>());
  auto french = [&](const std::string& shown) {
    if (shown.find_first_not_of("0123456789 +-:/<>().,%x") == std::string::npos) return true;
    for (const LanguageRow& row : Language_Handler::kLanguages)
      if (shown == row.native) return true;
    for (const std::string& t : texts) {
      const size_t at = t.find("{0}");
      if (at == std::string::npos ? shown == t
                                  : shown.size() >= t.size() - 3 && shown.starts_with(t.substr(0, at)) &&
                                        shown.ends_with(t.substr(at + 3)))
        return true;
    }
    return false;
  };
  open_menu();
  auto check = [&](const std::string& where) {
    EXPECT_THAT(shown_texts_failing(french), ::testing::IsEmpty()) << where;
  };
  visit_every_screen_and_dialogue(check);
  hub().ref_UIScreens->setScreen(2);
  tap("MenuCanvas/Levels/Missions/Mission2");
  check("the mission pop-up");
  hub().ref_UIScreens->setScreen(4);
  tap("MenuCanvas/FreeCoins/Pack0/Watch");
  check("the no-video message");
}

}  // namespace
}  // namespace hf::test
