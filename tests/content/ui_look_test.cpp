// How the shipped menus and HUD look to a player: widgets drawn from nine-sliced pictures,
// locked tiles under a padlock instead of black, the store's tiles with their price or owned and
// the chosen weapon's figures, every caption inside its box in every language, and Arabic
// mirroring the layout but not the thumb controls.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/pref_keys.h"
#include "localisation/Language_Handler.h"
#include "localisation/Text_Handler.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/arabic.h"
#include "platform/locale/line_break.h"
#include "platform/render/text_raster.h"
#include "platform/scene_render/text_fit.h"
#include "platform/scene_render/ui_draw.h"
#include "content/content_fixture.h"

namespace hf::test {
namespace {

// Drives the menus by object path and reads them back in two ways: at() and text() give what the
// scene holds, drawn() gives what goes into the draw list. The two can differ, as with a locked
// tile whose Image is black while its drawn colour is only dimmed, so a check has to pick the side
// it means.
class ShippedLook : public ContentTest {
 protected:
  // The language preference is written before the scene loads, so the menu comes up in that
  // language instead of being switched afterwards. The preference stays set, and a level started
  // later in the same test runs in it too.
  void open_menu(std::string_view language) {
    prefs().set_string(pref_keys::setlanguage, std::string(language));
    const SceneLoadResult r = engine().load_scene_now("Main_MenuS");
    ASSERT_TRUE(r.ok) << r.message();
    seconds(0.2);
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = engine().find_path(path);
    if (o == nullptr) ADD_FAILURE() << "no object at " << path;
    return *o;
  }
  // A missing object counts as not shown and adds no failure of its own, unlike at(). The whole
  // chain of parents matters: an active object under a hidden panel is not shown.
  bool shown(const std::string& path) {
    const SceneObject* o = engine().find_path(path);
    return o != nullptr && o->active_in_hierarchy();
  }
  void click(const std::string& path) {
    const ui::ClickResult r = ui::click(path);
    ASSERT_TRUE(r.ok()) << r.message;
    // Game time passes after the click, so the next look or click meets the screen it led to.
    seconds(0.3);
  }
  std::string text(const std::string& path) { return at(path).get_component<ui::Text>()->text; }
  /// What the player sees of the picture on that object this frame.
  ui::DrawCommand drawn(const std::string& path) {
    const SceneObject* o = &at(path);
    // Takes the first command that came from this very object and is not text. Children are
    // separate sources, so an icon inside a button needs its own path.
    for (const ui::DrawCommand& c : ui::collect_draw_list())
      if (c.source == o && c.kind != ui::DrawKind::kText) return c;
    // The default command returned after the failure lets the calling test carry on with its other
    // checks.
    ADD_FAILURE() << path << " draws no picture";
    return {};
  }
};

TEST_F(ShippedLook, ButtonsPanelsAndBarsAreDrawnFromSlicedPictures) {
  open_menu("English");
  std::unordered_map<std::string, scene::SliceBorder> slices;
  const Status read = scene::SpriteLibrary::read_slices(kAssets / "sprites" / "slices.json", slices);
  ASSERT_TRUE(read.ok) << read.message;
  int buttons = 0;
  std::vector<std::string> flat;
  // A std::function rather than auto, because the lambda has to call itself by name for the
  // children.
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    const auto* button = o.get_component<ui::Button>();
    const auto* image = o.get_component<ui::Image>();
    if (button != nullptr && image != nullptr) {
      ++buttons;
      // The exit dialogue's featured games take their pictures when it opens.
      if (image->sprite.empty() && o.name().rfind("Game", 0) != 0) flat.push_back(o.path());
      // The normal and pressed pictures go in pairs: a button wearing the first must name the
      // second, or its look would not match while held down.
      if (image->sprite == "ui_button") {
        EXPECT_EQ(button->pressed_sprite, "ui_button_pressed") << o.path();
      }
    }
    // rfind with position 0 is a prefix test. Any image named ui_..., on a button or not, needs a
    // border entry, since the borders are looked up by sprite name.
    if (image != nullptr && image->sprite.rfind("ui_", 0) == 0) {
      EXPECT_TRUE(slices.count(image->sprite)) << o.path() << ": " << image->sprite << " is not in slices.json";
    }
    for (Transform* t : o.transform().children()) walk(t->object());
  };
  walk(at("MenuCanvas"));
  // Guards the check below, which would pass trivially if the walk had found no buttons.
  EXPECT_GT(buttons, 60);
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(flat.empty()) << "flat buttons: " << flat.front();
}

TEST_F(ShippedLook, LockedTilesShowTheirPictureUnderAPadlockAndTheStoreItsPricesAndFigures) {
  open_menu("English");
  click("MenuCanvas/MainMenu/Play");
  click("MenuCanvas/Levels/Missions/Mission1");
  const std::string row = "MenuCanvas/Levels/LevelRow/";
  // Level 2 is locked: the row colours it black, the player sees the lion dimmed under a lock.
  EXPECT_EQ(at(row + "Level2").get_component<ui::Image>()->color, glm::vec4(0, 0, 0, 1));
  // Read from the draw list, not from the Image, whose colour was just seen to be black.
  const glm::vec4 locked = drawn(row + "Level2").color;
  EXPECT_GT(locked.r, 0.3f) << "not a black square";
  EXPECT_LT(locked.r, 0.6f) << "but dimmed";
  EXPECT_TRUE(shown(row + "Level2/Lock"));
  // Level 1 is chosen: grey to the game, in full colour inside its frame to the player.
  EXPECT_EQ(drawn(row + "Level1").color, glm::vec4(1.0f));
  EXPECT_FALSE(shown(row + "Level1/Lock"));
  EXPECT_TRUE(shown(row + "Level1/Highlight"));
  EXPECT_TRUE(shown("MenuCanvas/Levels/Missions/Mission2/Lock")) << "a locked mission: its landscape under the padlock";

  click(row + "Level1");
  click(row + "Next");
  const std::string shelf = "MenuCanvas/Store/Panels/WeaponsPanel/";
  EXPECT_EQ(drawn(shelf + "W8").color, glm::vec4(1.0f)) << "the Magnum is shown, not a black square";
  EXPECT_EQ(text(shelf + "W8/Status/Text"), "1500");
  EXPECT_TRUE(shown(shelf + "W8/Status/Coin"));
  EXPECT_EQ(text(shelf + "W0/Status/Text"), "Equipped") << "the weapon the level starts with";
  EXPECT_EQ(text(shelf + "W1/Status/Text"), "Owned");
  EXPECT_FALSE(shown(shelf + "W1/Status/Coin"));

  click(shelf + "W9");
  // The prefix stops before the row number, so adding "0/Value" gives Row0/Value.
  const std::string stats = "MenuCanvas/Store/Detail/Stats/Row";
  EXPECT_EQ(text(stats + "0/Value"), "160") << "damage";
  EXPECT_EQ(text(stats + "1/Value"), "0.8/s") << "fire rate";
  EXPECT_EQ(text(stats + "2/Value"), "2") << "magazine";
  EXPECT_EQ(text(stats + "3/Value"), "×3.0") << "zoom";
  // A fill of 1 is a full bar, so a damage of 160 is the top of that scale.
  EXPECT_FLOAT_EQ(at(stats + "0/Track/Bar").get_component<ui::Image>()->fill_amount(), 1.0f) << "the hardest-hitting gun";
  EXPECT_TRUE(shown("MenuCanvas/Store/Detail/Stats"));
  click("MenuCanvas/Store/Tabs/Medikit");
  EXPECT_FALSE(shown("MenuCanvas/Store/Detail/Stats")) << "a medikit has no figures";
}

// Every label and button caption of the menus and the HUD, in every language, measured in the
// game's own fonts: after fitting, none is wider than its box.
TEST_F(ShippedLook, EveryCaptionFitsItsBoxInEveryLanguage) {
  TextRaster raster;
  ASSERT_TRUE(raster.error().empty()) << raster.error();
  // Holds copies rather than pointers, because the menu's captions are measured only after a level
  // has been started.
  struct Caption {
    std::string path, key;
    ui::ScreenRect rect;
    float size;
    ui::TextOverflow overflow;
  };
  std::vector<Caption> captions;
  auto collect = [&](SceneObject& root) {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
      std::string key;
      SceneObject* label = &o;
      if (const auto* t = o.get_component<Text_Handler>()) key = Text_Handler::key_of(t->txt_Name);
      // A button's key sits on the button but its text on the first child, so the label moves
      // there and that child's box is the one measured. This key replaces one found by
      // Text_Handler on the same object.
      if (const auto* b = o.get_component<Buttons_Handler>(); b && !o.transform().children().empty()) {
        key = Buttons_Handler::key_of(b->btn_Name);
        label = &o.transform().children().front()->object();
      }
      const auto* text = label->get_component<ui::Text>();
      if (!key.empty() && text != nullptr && key != "key_none") {
        // The font size is multiplied by the canvas scale to match the rectangle's units: size 20
        // at a scale of 1.5 is measured as 30.
        const float scale = ui::canvas_scale_of(*label);
        captions.push_back({label->path(), key, ui::rect_of(*label), text->font_size * scale, text->overflow});
      }
      for (Transform* t : o.transform().children()) walk(t->object());
    };
    walk(root);
  };
  // The boxes are collected once, in the English layout, and every language's text is then fitted
  // into those same boxes.
  open_menu("English");
  collect(at("MenuCanvas"));
  start_level(1, 1, 0);
  seconds(0.1);
  collect(at("HUD"));
  ASSERT_GT(captions.size(), 120u);

  const scene::LineBreaks breaks = [](std::string_view t) { return line_break_offsets(t); };
  for (const LanguageRow& row : Language_Handler::kLanguages) {
    const LanguageDataResult table = load_language_data(kAssets / "locales", row.code);
    ASSERT_TRUE(table.ok()) << table.error();
    const std::string family(scene::font_family_for_culture(row.code));
    const scene::MeasureText measure = [&](std::string_view t, float s) {
      // Rounds to the nearest whole pixel size and keeps it in range: 17.6 becomes 18, while 0.2
      // rounds to 0 and is raised to 1.
      return glm::vec2(raster.measure(t, std::clamp(static_cast<int>(s + 0.5f), 1, kMaxTextPixelSize), family));
    };
    for (const Caption& c : captions) {
      // A box without width gives nothing to fit into, and text set to overflow may run past its
      // box by design.
      if (c.rect.width <= 0.0f || c.overflow == ui::TextOverflow::kOverflow) continue;
      std::string shown(table->find(c.key).value_or(""));
      // A number takes the place of the marker, so the caption is measured at a realistic length:
      // "{0} m" becomes "1000 m".
      if (const size_t at = shown.find("{0}"); at != std::string::npos) shown.replace(at, 3, "1000");
      shown = display_text_for_language(shown, row.name);
      const scene::FittedText f =
          scene::fit_text(shown, c.size, {c.rect.width, c.rect.height}, c.overflow, row.name == Language_Handler::kArabic,
                          measure, breaks);
      // One pixel of slack absorbs rounding, so a box 200 wide accepts a block of up to 201. Only
      // the width is checked, not the height.
      EXPECT_LE(f.block.x, c.rect.width + 1.0f) << row.name << ": " << c.path << " \"" << shown << "\" is "
                                                << f.block.x << " px wide in a box of " << c.rect.width;
    }
  }
}

TEST_F(ShippedLook, ArabicMirrorsTheMenusAndTheHudButTheThumbControlsKeepTheirSide) {
  open_menu("Arabic");
  EXPECT_GT(ui::rect_of(at("MenuCanvas/TopBar/Exit")).x, 1000.0f) << "the way out at the right";
  EXPECT_LT(ui::rect_of(at("MenuCanvas/MainMenu/Play")).x, 300.0f);
  EXPECT_GT(ui::rect_of(at("MenuCanvas/MainMenu/Setting")).x, 900.0f);
  click("MenuCanvas/MainMenu/Play");
  const ui::ScreenRect back = ui::rect_of(at("MenuCanvas/TopBar/Back"));
  EXPECT_GT(back.x, 1000.0f);
  // Moving the button to the other side does not turn its picture, so the flip is checked
  // separately in the draw command.
  EXPECT_TRUE(drawn("MenuCanvas/TopBar/Back/Icon").flip_x) << "the back arrow points right";
  EXPECT_GT(ui::rect_of(at("MenuCanvas/Levels/LevelRow/Level1")).x, ui::rect_of(at("MenuCanvas/Levels/LevelRow/Level2")).x)
      << "the levels run from the right";
  EXPECT_TRUE(ui::click("MenuCanvas/TopBar/Back").ok()) << "and a finger finds it where it is drawn";

  start_level(1, 1, 0);
  seconds(6.5);  // the opening view shows no HUD
  const std::string g = "HUD/Gameplay/";
  EXPECT_GT(ui::rect_of(at(g + "HealthBack")).x, 900.0f) << "the health bar reads from the right";
  // The bar has to drain towards the mirrored side as well, which its position alone would not
  // show.
  EXPECT_TRUE(drawn(g + "HealthBack/HealthBar").fill_from_right);
  EXPECT_LT(ui::rect_of(at(g + "Pause")).x, 200.0f);
  EXPECT_LT(ui::rect_of(at(g + "ShooterButtons/MoveStick")).x, 100.0f) << "the move stick stays under the left thumb";
  EXPECT_GT(ui::rect_of(at(g + "ShooterButtons/Fire")).x, 1000.0f);
  EXPECT_LT(ui::rect_of(at(g + "CarButtons/SteeringWheel")).x, 100.0f);
}

}  // namespace
}  // namespace hf::test
