// The menu's captions come from the text tables in the player's language: no screen or
// dialogue shows a key the tables lack.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "menus/UIScreens.h"
#include "menus/menu_fixture.h"

namespace hf::test {
namespace {

class Captions : public MenuTest {
 protected:
  /// Texts on screen that show a table's placeholder ("[key_...]") instead of a text.
  std::vector<std::string> gaps() {
    std::vector<std::string> out;
    ui::DrawList list;
    ui::collect_draw_list(list);
    for (const auto& c : list)
      if (c.kind == ui::DrawKind::kText && c.text.starts_with("[key_"))
        out.push_back(std::string(c.text) + " at " + (c.source ? c.source->path() : std::string("?")));
    return out;
  }
  std::string table_text(const char* code, const std::string& key) {
    std::ifstream in(std::string(HF_SOURCE_DIR) + "/assets/locales/" + code + ".json");
    return nlohmann::json::parse(in).value(key, std::string("<missing>"));
  }
};

TEST_F(Captions, EveryScreenAndDialogueShowsTextsFromTheTables) {
  open_menu();
  UIScreens& screens = *hub().ref_UIScreens.get();
  for (int n = 0; n <= 6; ++n) {
    screens.setScreen(n);
    frames(2);
    EXPECT_THAT(gaps(), ::testing::IsEmpty()) << "screen " << n;
  }
  screens.setScreen(0);
  for (const char* dialog : {"SettingDialog", "ExitDialog", "FreeCoinsDialog", "DailyPanel", "RewardDialog"}) {
    at(std::string("MenuCanvas/") + dialog)->set_active(true);
    frames(2);
    EXPECT_THAT(gaps(), ::testing::IsEmpty()) << dialog;
    at(std::string("MenuCanvas/") + dialog)->set_active(false);
  }
}

TEST_F(Captions, TheStoredLanguageIsTheOneShown) {
  prefs().set_string("setlanguage", "French");
  open_menu();
  EXPECT_EQ(text("MenuCanvas/MainMenu/Play/Caption"), table_text("fr-FR", "key_play"));
  EXPECT_EQ(text("MenuCanvas/TopBar/Store/Caption"), table_text("fr-FR", "key_store"));
}

}  // namespace
}  // namespace hf::test
