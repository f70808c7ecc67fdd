/*
 * Checks how a text gets from the JSON language tables to the screen, and the other looks that
 * depend on language or level. Most tests write a language name to the preferences, then enable a
 * component or call UI_Theme::ref_updateAllText(), and compare the result with shipped_text(),
 * which reads the table by itself. The table and scene tests at either end need no engine and
 * inspect the shipped JSON directly. The kit's folder, the subscriber list and the process
 * environment are shared by the whole run, so the fixture sets the folder and locale before each
 * test and clears them after it.
 */
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "localisation/Change_Texture.h"
#include "localisation/Language_Handler.h"
#include "localisation/Text_Handler.h"
#include "localisation/UI_Theme.h"
#include "localisation/tittle_Change_Sprite.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/arabic.h"
#include "play/Sound_Controller.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "play/UIController.h"
#include "play/level_banner.h"
#include "support/game_fixture.h"

namespace hf::test {
namespace {

using TextName = Text_Handler::Text_Name;
using ButtonName = Buttons_Handler::Buttons_Name;

std::filesystem::path shipped_locales() { return std::filesystem::path(HF_SOURCE_DIR) / "assets/locales"; }

// Loads the table afresh for each call instead of asking the Localisation instance, so the
// expected text does not come from the code under test. A failed load or a missing key comes back
// as a bracketed message, which then shows up in the failed comparison.
std::string shipped_text(const std::string& code, const std::string& key) {
  LanguageDataResult r = load_language_data(shipped_locales(), code);
  if (!r.ok()) return "(unreadable: " + r.error() + ")";
  auto t = r->find(key);
  // The result must be a string of its own, since the table in r is gone once the function
  // returns.
  return t ? std::string(*t) : "(missing)";
}

// The device language as the process environment reports it.
void set_device_locale(const char* locale) {
  // These variables can also name a language, and GNU gettext puts LANGUAGE even before LC_ALL.
  // Clearing them leaves LC_ALL as the one source, whatever the machine running the tests has set.
  unsetenv("LANGUAGE");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  setenv("LC_ALL", locale, 1);
}

// Fixture with the shipped tables, a British English device and the theme, settings and sound
// objects in place before a test makes its first label. No language is stored, so a test that
// writes none behaves as a first start.
class Localised : public GameTest {
 protected:
  Localised() {
    Localisation::reset();
    Localisation::set_folder(shipped_locales());
    set_device_locale("en_GB.UTF-8");
    // button_sounds() counts in the captured trace, so capture must be on before a test does
    // anything that plays a sound.
    engine().tracer().capture(true);
    theme_ = engine().create_object("Theme")->add_component<UI_Theme>();
    // Two fonts make 0 and 1 the valid font indexes; the font fallback test relies on this count.
    theme_->ref_Text_Font = {"Noto Sans", "Noto Sans Arabic"};
    engine().create_object("Settings")->add_component<Constants>();
    engine().create_object("Sound")->add_component<Sound_Controller>();
  }
  ~Localised() override {
    Localisation::reset();
    // Some tests point the kit at a temporary folder and delete it, so the folder is cleared here
    // and does not reach the next test.
    Localisation::set_folder({});
    unsetenv("LC_ALL");
  }

  // Components are set up on an inactive object, so they are enabled with their fields set,
  // as a scene load does it.
  ui::Text* label(TextName name, SceneObject* parent = nullptr, int font = 0) {
    SceneObject* o = engine().create_object("Label", parent);
    o->set_active(false);
    auto* text = o->add_component<ui::Text>();
    auto* handler = o->add_component<Text_Handler>();
    handler->txt_Name = name;
    handler->ref_font_ID = font;
    // Enabling fills the text at once, so callers can compare the returned text without running a
    // frame.
    o->set_active(true);
    return text;
  }
  // Unlike a label, whose text sits beside its handler, a button shows its wording on a child
  // object. The caption is therefore created under the button, and before the button is enabled,
  // as the handler fills it at that moment.
  ui::Text* button(ButtonName name) {
    SceneObject* o = engine().create_object("Button");
    o->set_active(false);
    auto* caption = engine().create_object("Caption", o)->add_component<ui::Text>();
    o->add_component<Buttons_Handler>()->btn_Name = name;
    o->set_active(true);
    return caption;
  }
  // Counts the trace records captured so far that contain "sound" in quotes. The count grows
  // through the whole test, so a test with earlier sounds must compare it with a value taken
  // before the step it checks.
  int button_sounds() const {
    int n = 0;
    // The cast is needed because the method is const while engine() is called on a non-const
    // object; the trace is only read.
    for (const auto& line : const_cast<Localised*>(this)->engine().tracer().captured()) n += line.dump().find("\"sound\"") != std::string::npos;
    return n;
  }

  UI_Theme* theme_ = nullptr;
};

TEST(LanguageTable, NamesMatchExactlyAndUnknownOnesMeanEnglish) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"English", 0}, {"Chinese", 1}, {"Dutch", 2}, {"Japanese", 3}, {"Portuguese", 4},
               {"French", 5},  {"Arabic", 6},  {"German", 0}, {"arabic", 0}, {"", 0}, {"Arabic ", 0}};
  // The match neither folds case nor trims: "arabic" and "Arabic " both end at 0, the same index
  // as a language that is not in the table.
  for (const Case& c : cases) EXPECT_EQ(Language_Handler::index_of(c.name), c.index) << '"' << c.name << '"';
  // find_index() tells an unknown name (-1) from English (0), which index_of() cannot.
  EXPECT_EQ(Language_Handler::find_index("German"), -1);
  EXPECT_STREQ(Language_Handler::kLanguages[4].code, "pt-BR");
  EXPECT_STREQ(Language_Handler::kLanguages[6].native, "العربية");
}

// Compares the key set the code can ask for with the key set of each table, in both directions, so
// a new name without a translation fails, and so does a leftover translation without a name.
TEST(LanguageTables, EveryTableHoldsEveryKeyAndNothingElse) {
  std::set<std::string> keys;
  for (const auto& [name, value] : EnumNames<TextName>::names()) keys.insert("key_" + name);
  for (const auto& [name, value] : EnumNames<ButtonName>::names()) keys.insert("key_" + name);
  // The set merges the shared names: 97 + 38 - 5 = 130. Whoever adds a label or button name has to
  // raise this number, and the total below, along with the tables.
  ASSERT_EQ(keys.size(), 130u) << "97 label and 38 button names, 5 of them shared";
  // The HUD writes a few texts by key itself: the goal of each hunt, the level won, the reasons
  // a level is lost.
  for (int32_t animal = 0; !LevelBanner::goal_key(animal).empty(); ++animal)
    keys.insert(std::string(LevelBanner::goal_key(animal)));
  keys.insert(LevelBanner::kClearKey);
  // Three reasons are looked up, but the set grows by two because one of them gives a key it
  // already holds. The total is then 130 + 11 + 1 + 2 = 144.
  for (const char* reason : {"time", "health", "called"}) keys.insert(std::string(UIController::fail_reason_key(reason)));
  ASSERT_EQ(keys.size(), 130u + 11u + 1u + 2u) << "eleven goals, the level won, two new reasons (and faild)";

  // English is the reference for two checks in the loop: which texts need a {0}, and how much of a
  // table was left untranslated.
  const LanguageDataResult english = load_language_data(shipped_locales(), "en");
  ASSERT_TRUE(english.ok()) << english.error();
  for (const LanguageRow& row : Language_Handler::kLanguages) {
    SCOPED_TRACE(row.code);
    const LanguageDataResult table = load_language_data(shipped_locales(), row.code);
    ASSERT_TRUE(table.ok()) << table.error();
    std::set<std::string> have;
    int same_as_english = 0;
    for (const auto& [key, text] : table->texts()) {
      have.insert(key);
      EXPECT_FALSE(text.empty()) << key;
      // The number or name a label fills in must have its place in every language.
      const auto english_text = english->find(key);
      if (english_text && english_text->find("{0}") != std::string_view::npos) {
        EXPECT_NE(text.find("{0}"), std::string::npos) << key;
      }
      if (english->find(key) == text) ++same_as_english;
    }
    // Two loops rather than one comparison of the sets, so that a failure names each missing or
    // stray key.
    for (const std::string& k : keys) EXPECT_TRUE(have.contains(k)) << "missing " << k;
    for (const std::string& k : have) EXPECT_TRUE(keys.contains(k)) << "stray " << k;
    // Names such as "King Kong" may stay as they are; a table that is mostly English is a copy.
    if (std::string_view(row.code) != "en") {
      // With 144 keys the limit is 144 / 4 = 36, so up to 35 texts may equal the English ones.
      // English itself is exempt, as it matches in full.
      EXPECT_LT(same_as_english, static_cast<int>(keys.size()) / 4);
    }
  }
}

TEST_F(Localised, KeysAreKeyPlusTheValueName) {
  EXPECT_EQ(Text_Handler::key_of(TextName::congratsh), "key_congratsh");
  EXPECT_EQ(Text_Handler::key_of(TextName::heli), "key_heli");
  // auto is a C++ keyword, so the enumerator carries an underscore that its value name, and with
  // it the key, does not have.
  EXPECT_EQ(Buttons_Handler::key_of(ButtonName::auto_), "key_auto");
  EXPECT_EQ(Buttons_Handler::key_of(ButtonName::missions), Text_Handler::key_of(TextName::missions))
      << "a button and a label of the same name show the same text";
}

// One start of the game: the device's locale and the stored language before it, then the stored
// language and the default entry expected after it.
struct DeviceCase {
  const char* locale;
  const char* stored_before;  ///< "" on a first start.
  const char* stored_after;
  const char* native;         ///< The device language's own name, as the default entry names it.
  const char* flag;
};

// Runs the Localised fixture once per DeviceCase; the locale of the case replaces the British one
// set by the constructor.
class DeviceLanguage : public Localised, public ::testing::WithParamInterface<DeviceCase> {};

// Two languages are in play and may differ. The default entry's wording follows the stored
// language, while the name and flag in it follow the device: with pt_BR and a stored Dutch, the
// Dutch sentence names Português beside flag_pt.
TEST_P(DeviceLanguage, IsTheDefaultEntryAndTheLanguageUntilThePlayerChoosesOne) {
  const DeviceCase& c = GetParam();
  set_device_locale(c.locale);
  // For a first start nothing is written at all, so the preference is absent rather than an empty
  // string.
  if (*c.stored_before != '\0') prefs().set_string(pref_keys::setlanguage, c.stored_before);
  SceneObject* screen = engine().create_object("Language screen");
  screen->set_active(false);
  auto* handler = screen->add_component<Language_Handler>();
  // One flag per row of kLanguages, in the same order, as the flag is picked by language index.
  handler->flag_sprites = {"flag_en", "flag_zh", "flag_nl", "flag_ja", "flag_pt", "flag_fr", "flag_ar"};
  handler->ref_Default_language_Text = engine().create_object("Default caption")->add_component<ui::Text>();
  handler->ref_Default_Language_img = engine().create_object("Default flag")->add_component<ui::Image>();
  screen->set_active(true);
  frames(1);

  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), c.stored_after) << "a stored choice is never replaced";
  const LanguageRow& shown = Language_Handler::kLanguages[static_cast<size_t>(Language_Handler::index_of(c.stored_after))];
  std::string caption = shipped_text(shown.code, "key_default_language");
  // 3 is the length of "{0}". The table text must contain it: without it find() gives npos and
  // replace() throws std::out_of_range.
  caption.replace(caption.find("{0}"), 3, c.native);
  // Shaping has to come after the name is filled in, because the display form reorders the whole
  // sentence, the inserted name included.
  if (std::string_view(shown.name) == Language_Handler::kArabic) caption = arabic_display_form(caption);
  EXPECT_EQ(handler->ref_Default_language_Text->text, caption);
  EXPECT_EQ(handler->ref_Default_Language_img->sprite, c.flag);
  EXPECT_EQ(Game_Controller::Instance().ref_Language_Handler.get(), handler);
  EXPECT_EQ(button_sounds(), 1) << "the stored language is applied once, at first run";
}

// The cases cover a language without a table (de_DE gives English), a region other than the
// table's own (zh_TW gives Chinese), a stored choice that differs from the device, a right-to-left
// language, and the plain "C" locale, which counts as English.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceLanguage,
    ::testing::Values(DeviceCase{"de_DE.UTF-8", "", "English", "English", "flag_en"},
                      DeviceCase{"zh_TW.UTF-8", "", "Chinese", "中文", "flag_zh"},
                      DeviceCase{"pt_BR.UTF-8", "Dutch", "Dutch", "Português", "flag_pt"},
                      DeviceCase{"ar_EG.UTF-8", "", "Arabic", "العربية", "flag_ar"},
                      DeviceCase{"C", "French", "French", "English", "flag_en"}),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name, so "de_DE.UTF-8"
      // becomes "de_DE_UTF_8".
      std::string name = info.param.locale;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Follows Change_Lang() through its effects: the stored name, the kit's language, the marked entry
// and the texts of a label and a button that lie outside the language screen.
TEST_F(Localised, ChoosingAnEntryStoresItsNameMarksItAndRefreshesEveryLabel) {
  SceneObject* screen = engine().create_object("Language screen");
  screen->set_active(false);
  auto* handler = screen->add_component<Language_Handler>();
  handler->normal_Sprite = "entry";
  handler->selected_Sprite = "entry_selected";
  // Entries are added in the order of kLanguages, so an entry's position is also the index passed
  // to Change_Lang(). Each has its picture on itself and its caption as first child, where
  // entry_colour looks for it.
  for (const LanguageRow& row : Language_Handler::kLanguages) {
    SceneObject* entry = engine().create_object(row.name, screen);
    entry->add_component<ui::Image>();
    engine().create_object("Caption", entry)->add_component<ui::Text>();
    handler->ref_languages.push_back(entry->ref());
  }
  screen->set_active(true);
  frames(1);
  ui::Text* title = label(TextName::missions);
  ui::Text* play = button(ButtonName::play);
  auto entry_image = [&](int i) { return handler->ref_languages[i]->get_component<ui::Image>()->sprite; };
  auto entry_colour = [&](int i) {
    return handler->ref_languages[i]->transform().child(0).object().get_component<ui::Text>()->color;
  };

  handler->Change_Lang(5);
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "French");
  // The preference holds the language's name, the kit its code; both have to move together.
  EXPECT_EQ(Localisation::instance().current_language(), "fr-FR");
  EXPECT_EQ(title->text, shipped_text("fr-FR", "key_missions"));
  EXPECT_EQ(play->text, shipped_text("fr-FR", "key_play"));
  EXPECT_EQ(entry_image(5), "entry_selected");
  EXPECT_EQ(entry_colour(5), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(entry_image(0), "entry");
  EXPECT_EQ(entry_colour(0), glm::vec4(1, 1, 1, 1));
  // 0 is English, the language the fixture's en_GB device had selected when the screen was
  // enabled.
  EXPECT_EQ(handler->prev_lang, 0);

  // The entry already selected: the sound plays, the same name is stored, labels refresh.
  const int sounds = button_sounds();
  // A marker that no table holds: if it is gone afterwards, the label really was written again and
  // did not merely keep its old, equal text.
  title->text = "stale";
  handler->Change_Lang(5);
  EXPECT_EQ(button_sounds(), sounds + 1);
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "French");
  EXPECT_EQ(title->text, shipped_text("fr-FR", "key_missions"));
  EXPECT_EQ(entry_image(5), "entry_selected");

  handler->Change_Lang(6);
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "Arabic");
  EXPECT_EQ(entry_image(5), "entry");

  // The seven languages have indexes 0 to 6, so 9 lies outside. Arabic, chosen just before, must
  // stay both stored and current.
  handler->Change_Lang(9);
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "Arabic") << "a bad index changes nothing";
  EXPECT_EQ(handler->current_lang, 6);
}

// Overwrites texts with "stale" to see who gets refreshed. Enabling a label runs the broadcast to
// all subscribers, enabling a button writes its own caption, yet the button is subscribed too and
// follows later broadcasts.
TEST_F(Localised, EnablingALabelRefreshesEverySubscribedLabelButAButtonOnlyItself) {
  prefs().set_string(pref_keys::setlanguage, "Dutch");
  ui::Text* first = label(TextName::score);
  EXPECT_EQ(first->text, shipped_text("nl", "key_score"));

  first->text = "stale";
  ui::Text* caption = button(ButtonName::back);
  EXPECT_EQ(caption->text, shipped_text("nl", "key_back"));
  EXPECT_EQ(first->text, "stale") << "a button refreshes only itself when enabled";

  ui::Text* second = label(TextName::enemies);
  EXPECT_EQ(first->text, shipped_text("nl", "key_score")) << "a label refreshes everything subscribed";
  EXPECT_EQ(second->text, shipped_text("nl", "key_enemies"));

  // A disabled label is not told about the change; enabling it brings it up to date.
  second->object().set_active(false);
  // Storing a language does not touch the labels by itself; the broadcast on the next line makes
  // them read it.
  prefs().set_string(pref_keys::setlanguage, "Japanese");
  UI_Theme::ref_updateAllText();
  EXPECT_EQ(first->text, shipped_text("ja", "key_score"));
  EXPECT_EQ(caption->text, shipped_text("ja", "key_back"));
  EXPECT_EQ(second->text, shipped_text("nl", "key_enemies"));
  second->object().set_active(true);
  EXPECT_EQ(second->text, shipped_text("ja", "key_enemies"));
}

// Scene files give the enum fields as names, so the reader has to map "bestofluck" and "auto" back
// to their values. The first label and the caption are filled by the load alone, with no frame
// run.
TEST_F(Localised, ScenesNameLabelsByTheirValueNames) {
  prefs().set_string(pref_keys::setlanguage, "Chinese");
  const Json scene = Json::parse(R"({"objects": [
    {"name": "Hint", "components": [{"type": "Text"},
      {"type": "Text_Handler", "fields": {"txt_Name": "bestofluck", "ref_font_ID": 1}}]},
    {"name": "Auto", "components": [{"type": "Buttons_Handler", "fields": {"btn_Name": "auto"}}],
     "children": [{"name": "Caption", "components": [{"type": "Text"}]}]}]})");
  const SceneLoadResult r = engine().load_scene_json(scene, "Labels", "labels.json");
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_EQ(engine().find("Hint")->get_component<ui::Text>()->text, shipped_text("zh-CN", "key_bestofluck"));
  EXPECT_EQ(engine().find("Caption")->get_component<ui::Text>()->text, shipped_text("zh-CN", "key_auto"));

  // The name lacks the c of "bestofluck". The load must fail and its message must name the field,
  // rather than leave the label with a default text.
  const Json wrong = Json::parse(R"({"objects": [{"name": "Bad", "components": [
    {"type": "Text_Handler", "fields": {"txt_Name": "bestofluk"}}]}]})");
  const SceneLoadResult refused = engine().load_scene_json(wrong, "Bad", "bad.json");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message().find("txt_Name"), std::string::npos) << refused.message();
}

// No language screen exists here: enabling a single label is enough to detect the device language
// and store its name.
TEST_F(Localised, OnAFirstStartTheFirstLabelSpeaksTheDeviceLanguageAndStoresIt) {
  set_device_locale("ja_JP.UTF-8");
  ui::Text* text = label(TextName::loading);
  EXPECT_EQ(text->text, shipped_text("ja", "key_loading"));
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "Japanese");
  // A name outside the table is not the same as no name. The kit stays at Japanese, and the device
  // language is not detected and stored again.
  prefs().set_string(pref_keys::setlanguage, "Klingon");
  UI_Theme::ref_updateAllText();
  EXPECT_EQ(text->text, shipped_text("ja", "key_loading")) << "an unknown name leaves the kit as it is";
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "Klingon") << "and is not a first start";
}

TEST_F(Localised, ALabelFillsItsArgumentInEveryLanguage) {
  SceneObject* o = engine().create_object("Reward");
  o->set_active(false);
  auto* text = o->add_component<ui::Text>();
  o->add_component<Text_Handler>();
  o->set_active(true);
  // The name is given without the "key_" prefix, and once, before the loop. The refreshes below
  // change just the language, so both the name and the 250 must be remembered from here.
  show_text_name(text, "reward_coins_other", "250");
  for (const LanguageRow& row : Language_Handler::kLanguages) {
    SCOPED_TRACE(row.name);
    prefs().set_string(pref_keys::setlanguage, row.name);
    UI_Theme::ref_updateAllText();
    std::string expected = shipped_text(row.code, "key_reward_coins_other");
    expected.replace(expected.find("{0}"), 3, "250");
    // The display form also turns the digits of 250 into Eastern Arabic ones, so the number has to
    // be in place before the call.
    if (std::string_view(row.name) == Language_Handler::kArabic) expected = arabic_display_form(expected);
    EXPECT_EQ(text->text, expected);
  }
  show_text_name(text, "no such text");
  EXPECT_EQ(text->text, "no such text") << "a name that is no text shows as it stands";
}

// Walks through the languages on the same two objects, so each text must replace the one before.
// Arabic is left out because its labels show a display form that differs from the table text.
TEST_F(Localised, TheOtherSixLanguagesShowTheirTablesUntouched) {
  ui::Text* text = label(TextName::congratsd);
  ui::Text* caption = button(ButtonName::restart);
  for (const LanguageRow& row : Language_Handler::kLanguages) {
    if (std::string_view(row.name) == Language_Handler::kArabic) continue;
    SCOPED_TRACE(row.name);
    prefs().set_string(pref_keys::setlanguage, row.name);
    UI_Theme::ref_updateAllText();
    EXPECT_EQ(text->text, shipped_text(row.code, "key_congratsd"));
    EXPECT_EQ(caption->text, shipped_text(row.code, "key_restart"));
    EXPECT_FALSE(text->right_to_left);
  }
}

TEST_F(Localised, ArabicLabelsAreShapedForRightToLeftDisplayAndSwitchBack) {
  // A small table with known strings, so the expected display forms can be written down.
  const auto folder = std::filesystem::temp_directory_path() / ("hf_ar_labels_" + std::to_string(::getpid()));
  // The process id in the folder name keeps test runs going on at the same time from writing into
  // each other's tables.
  std::filesystem::create_directories(folder);
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the kit is pointed at the folder.
  std::ofstream(folder / "ar.json") << R"({"key_score": "سلام", "key_levels": "الصفحة 3 من 10", "key_play": "لا"})";
  std::ofstream(folder / "en.json") << R"({"key_score": "Score 10", "key_levels": "Levels", "key_play": "Play"})";
  Localisation::set_folder(folder);

  ui::Text* score = label(TextName::score);
  ui::Text* levels = label(TextName::levels);
  ui::Text* play = button(ButtonName::play);
  // The fixture's en_GB locale picks en.json on this first start, which gives the state the test
  // later returns to.
  EXPECT_EQ(score->text, "Score 10");

  prefs().set_string(pref_keys::setlanguage, "Arabic");
  UI_Theme::ref_updateAllText();
  // Joined forms (seen initial, lam-alef ligature, meem isolated), last letter first.
  EXPECT_EQ(score->text, "\uFEE1\uFEFC\uFEB3");
  // Digits turn Eastern Arabic-Indic and numbers keep their own digit order.
  EXPECT_EQ(levels->text, "\u0661\u0660 \uFEE6\uFEE3 \u0663 \uFE94\uFEA4\uFED4\uFEBC\uFEDF\uFE8D");
  EXPECT_EQ(play->text, "\uFEFB");
  EXPECT_TRUE(score->right_to_left);
  EXPECT_TRUE(play->right_to_left);

  // Going back must undo the shaping and clear the direction flag as well, or English text would
  // be laid out from the right.
  prefs().set_string(pref_keys::setlanguage, "English");
  UI_Theme::ref_updateAllText();
  EXPECT_EQ(score->text, "Score 10");
  EXPECT_EQ(play->text, "Play");
  EXPECT_FALSE(score->right_to_left);
  std::filesystem::remove_all(folder);
}

TEST_F(Localised, AKeyMissingFromTheTableShowsAPlaceholder) {
  const auto folder = std::filesystem::temp_directory_path() / ("hf_gap_labels_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "en.json") << R"({"key_score": "Score"})";
  Localisation::set_folder(folder);
  // The placeholder is the key in square brackets, so a gap in a table can be seen on screen and
  // traced to its key.
  EXPECT_EQ(label(TextName::bear)->text, "[key_bear]");
  std::filesystem::remove_all(folder);
}

// The theme has two fonts, so 2 and -1 are out of range. The handler corrects its own ref_font_ID
// when it is enabled, which is why the test reads the field back and not the font shown.
TEST_F(Localised, AFontIndexOutsideTheThemeFallsBackToTheFirst) {
  struct Case {
    int given, kept;
  } cases[] = {{1, 1}, {2, 0}, {-1, 0}, {0, 0}};
  for (const Case& c : cases) {
    SceneObject& o = label(TextName::music, nullptr, c.given)->object();
    EXPECT_EQ(o.get_component<Text_Handler>()->ref_font_ID, c.kept) << c.given;
  }
}

TEST_F(Localised, TheFirstThemeStaysAndALaterCopyDestroysItself) {
  EXPECT_EQ(Game_Controller::Instance().ref_UI_Theme_Meta.get(), theme_);
  SceneObject* second = engine().create_object("Theme 2");
  // The component returned here is not kept, because the second theme destroys its object while it
  // is being added.
  second->add_component<UI_Theme>();
  EXPECT_TRUE(second->destroyed());
  EXPECT_EQ(UI_Theme::instance.get(), theme_);
  EXPECT_EQ(Game_Controller::Instance().ref_UI_Theme_Meta.get(), theme_);
  EXPECT_TRUE(theme_->object().persistent());
  EXPECT_EQ(theme_->get_Font(1), "Noto Sans Arabic");
  EXPECT_EQ(theme_->get_Font(7), "") << "out of range is a warning, not a crash";
}

// The first subscriber changes the list while the broadcast walks through it: it removes the
// second, which has not run yet, and adds a third. Neither may be called in that round.
TEST_F(Localised, TheBroadcastSurvivesLabelsLeavingWhileItRuns) {
  std::vector<int> calls;
  UI_Theme::SubscriptionId second = 0;
  UI_Theme::SubscriptionId third = 0;
  const auto first = UI_Theme::subscribe([&] {
    calls.push_back(1);
    // second is captured by reference, so it holds the real id by the time the broadcast runs,
    // although it was still 0 when this subscriber was made.
    UI_Theme::unsubscribe(second);
    third = UI_Theme::subscribe([&] { calls.push_back(3); });
  });
  second = UI_Theme::subscribe([&] { calls.push_back(2); });
  UI_Theme::ref_updateAllText();
  EXPECT_EQ(calls, std::vector<int>{1}) << "removed ones are skipped, new ones wait";
  // Removed before the next round, since it would otherwise subscribe a further callback each time
  // it is called.
  UI_Theme::unsubscribe(first);
  calls.clear();
  UI_Theme::ref_updateAllText();
  EXPECT_EQ(calls, std::vector<int>{3});
  UI_Theme::unsubscribe(third);
  // Ids have to be given back by their owner. A callback left in the shared list would refer to
  // the local vector of a test that has ended.
  EXPECT_EQ(UI_Theme::subscriber_count(), 0u);
}

// The sprites stand in the order of kLanguages and are picked by the stored name's index: Japanese
// is 3 and gives title_ja. An empty or unknown name gives the first sprite, as index_of() falls
// back to 0.
TEST_F(Localised, TitlePictureFollowsTheStoredLanguage) {
  struct Case {
    const char* stored;
    const char* sprite;
  } cases[] = {{"Japanese", "title_ja"}, {"", "title_en"}, {"Klingon", "title_en"}, {"Arabic", "title_ar"}};
  for (const Case& c : cases) {
    prefs().set_string(pref_keys::setlanguage, c.stored);
    SceneObject* o = engine().create_object("Title");
    o->set_active(false);
    auto* image = o->add_component<ui::Image>();
    auto* title = o->add_component<tittle_Change_Sprite>();
    title->Tittle_Image = image;
    title->tittle_Sprites = {"title_en", "title_zh", "title_nl", "title_ja", "title_pt", "title_fr", "title_ar"};
    o->set_active(true);
    EXPECT_EQ(image->sprite, c.sprite) << '"' << c.stored << '"';
  }
}

// Covers the mapping from level number to look, including 0 and negative levels, which give look
// 1, and then the effect of that look on materials.
TEST_F(Localised, SceneryLooksFollowTheLevelAndTheCar) {
  struct Case {
    int level, first_look;
  } levels[] = {{1, 0}, {2, 1}, {9, 0}, {10, 0}, {11, 1}, {0, 1}, {-3, 1}};
  for (const Case& c : levels) EXPECT_EQ(Change_Texture::level_set(c.level), c.first_look) << c.level;

  // Materials are looked up by name in a store shared by all objects, so it is emptied to keep
  // earlier tests from supplying the "trees" texture.
  scene::clear_materials();
  // Gives each object the same full set of choices, so its kind alone decides which list is used.
  // The objects are active while their fields are set; the looks are checked after the frame below
  // has run.
  auto place = [&](Change_Texture::object_name kind) {
    SceneObject* o = engine().create_object("Scenery");
    auto* renderer = o->add_component<scene::MeshRenderer>();
    auto* look = o->add_component<Change_Texture>();
    look->ref_ojbect_name = kind;
    look->ref_trees_M = "trees";
    look->ref_trees_textrs = {"trees_summer", "trees_autumn"};
    look->terrain_m = {"ground_a", "ground_b"};
    look->woodbox_m = {"box_a", "box_b"};
    look->grass_m = {"grass_a", "grass_b"};
    return renderer;
  };
  // Level 11 has look 1 in the table above, the second entry of each pair: ground_b and
  // trees_autumn.
  Game_Controller::Instance().selected_Level = 11;
  Game_Controller::Instance().active_Car_no = 2;
  scene::MeshRenderer* terrain = place(Change_Texture::object_name::terrain);
  scene::MeshRenderer* box = place(Change_Texture::object_name::woodbox);
  scene::MeshRenderer* grass = place(Change_Texture::object_name::grass);
  scene::MeshRenderer* weed = place(Change_Texture::object_name::weed);  // no weed materials: a warning
  frames(1);
  EXPECT_EQ(terrain->material, "ground_b");
  // Trees change through the texture of a material shared by name, whereas ground, boxes and grass
  // get another material on their renderer.
  EXPECT_EQ(scene::material("trees").main_texture, "trees_autumn");
  EXPECT_EQ(box->material, "box_b");
  EXPECT_EQ(grass->material, "grass_b");
  EXPECT_EQ(weed->material, "");
}


// A scene's text without a mission's "Levels" object: the level worlds are nine tenths of a
// mission scene, hold no text, and would make parsing it the slowest step of the whole run.
std::string without_level_worlds(const std::filesystem::path& file) {
  // Works on lines and not on parsed JSON, so it depends on the files' layout: root objects open
  // with a brace indented by four spaces and have their name on the next line, indented by six.
  std::ifstream in(file);
  std::string text, line;
  bool skipping = false;
  std::vector<std::string> held;
  while (std::getline(in, line)) {
    if (!skipping && line == "      \"name\": \"Levels\"," && !held.empty() && held.back() == "    {") {
      // The object's opening brace was kept a moment ago, before its name was known, so it is
      // taken back here.
      held.pop_back();
      skipping = true;
      continue;
    }
    if (skipping) {
      // The closing line is dropped as well, comma included, which leaves a valid list. This needs
      // another object after "Levels"; the last one in a list closes without the comma that ends
      // the skipping.
      skipping = line != "    },";
      continue;
    }
    held.push_back(line);
  }
  for (const std::string& l : held) text += l + "\n";
  return text;
}

// A scene's fixed text is read by every player, so a text with a letter in it must be a label
// (a Text_Handler on its object, or the caption of a Buttons_Handler): only the game's name and
// the language entries, which name each language in itself, stand as written.
TEST(ShippedScenes, EveryWordingInThemComesFromTheTextTables) {
  // Walks the object tree of each scene in the build list and collects the texts that break the
  // rule, so one run reports all offenders in a scene with their paths.
  const std::filesystem::path scenes = std::filesystem::path(HF_SOURCE_DIR) / "assets/scenes";
  std::ifstream list_in(scenes / "build_list.json");
  const Json list = Json::parse(list_in);
  auto has = [](const Json& o, const char* type) {
    for (const Json& c : o.value("components", Json::array()))
      if (c.at("type") == type) return true;
    return false;
  };
  auto text_of = [](const Json& o) -> std::string {
    for (const Json& c : o.value("components", Json::array()))
      if (c.at("type") == "Text") return c.value("fields", Json::object()).value("text", std::string());
    return {};
  };
  // Bytes from 0x80 up belong to non-ASCII UTF-8 characters and count as wording, so Chinese or
  // Arabic text is caught too, while "10" or "+" passes. The bytes are read as unsigned because
  // isalpha() must not get a negative value.
  auto wording = [](const std::string& t) {
    for (unsigned char ch : t)
      if (std::isalpha(ch) || ch >= 0x80) return true;
    return false;
  };
  for (const Json& name : list.at("scenes")) {
    SCOPED_TRACE(name.get<std::string>());
    const Json scene = Json::parse(without_level_worlds(scenes / (name.get<std::string>() + ".json")));
    std::vector<std::string> fixed;
    // A std::function rather than auto, because the lambda calls itself. The caption flag comes
    // from the parent, as an object cannot tell from its own JSON that it is a button's caption.
    std::function<void(const Json&, const std::string&, bool)> walk = [&](const Json& o, const std::string& path,
                                                                          bool caption) {
      const std::string here = path + "/" + o.at("name").get<std::string>();
      const std::string t = text_of(o);
      const bool standing = here == "/SplashCanvas/Title" || here.starts_with("/MenuCanvas/Languages/Lang") ||
                            t == "II";  // the pause sign
      if (wording(t) && !caption && !has(o, "Text_Handler") && !standing) fixed.push_back(here + " \"" + t + "\"");
      const Json children = o.value("children", Json::array());
      // Just the first child of a Buttons_Handler object is excused as its caption; a text in a
      // second child needs a handler of its own.
      for (size_t i = 0; i < children.size(); ++i) walk(children[i], here, i == 0 && has(o, "Buttons_Handler"));
    };
    for (const Json& root : scene.at("objects")) walk(root, "", false);
    EXPECT_THAT(fixed, ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace hf::test
