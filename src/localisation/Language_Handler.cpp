/*
 * Carries a language choice from the preferences or a call with a table index to the entries, the
 * localisation kit and the labels. At creation the device language fills the default entry; at
 * first run the stored name is read back and selected. Change_Lang does the actual switch: it
 * marks the entry, points the kit at the language, stores the name and then broadcasts through
 * UI_Theme. Labels read the stored name, not this component's fields, so the preference is the
 * state they share with it.
 */
#include "localisation/Language_Handler.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "localisation/Text_Handler.h"
#include "localisation/UI_Theme.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/language.h"
#include "platform/prefs/prefs.h"
#include "play/Sound_Controller.h"

namespace {
constexpr glm::vec4 kEntryNormalColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kEntrySelectedColour{0.0f, 1.0f, 0.0f, 1.0f};
}  // namespace

void Language_Handler::reflect(hf::Reflect<Language_Handler>& r) {
  r.field("ref_languages", &Language_Handler::ref_languages)
      .field("normal_Sprite", &Language_Handler::normal_Sprite)
      .field("selected_Sprite", &Language_Handler::selected_Sprite)
      .field("flag_sprites", &Language_Handler::flag_sprites)
      .field("ref_Default_language_Text", &Language_Handler::ref_Default_language_Text)
      .field("ref_Default_Language_img", &Language_Handler::ref_Default_Language_img)
      .method("Change_Lang", &Language_Handler::Change_Lang)
      .method("set_System_Language", &Language_Handler::set_System_Language)
      .method("check_Selected_Language", &Language_Handler::check_Selected_Language)
      .method("set_Language", &Language_Handler::set_Language);
}

void Language_Handler::on_created() {
  Game_Controller::Instance().ref_Language_Handler = hf::Ref<Language_Handler>(this);
  spdlog::info("The system language is {}", hf::device_language());
  set_System_Language();
}

void Language_Handler::on_first_run() { check_Selected_Language(); }

void Language_Handler::set_System_Language() {
  // index_of turns a device language outside the table into row 0, so the result can index
  // kLanguages without a check.
  const int32_t index = index_of(hf::device_language());
  const LanguageRow& row = kLanguages[static_cast<size_t>(index)];
  // Showing this caption can itself store the device language, because show_text_name leads to
  // language_in_use, which stores it when nothing is stored yet. The test at the end then finds a
  // name and skips Change_Lang, and on_first_run selects the entry instead.
  if (hf::ui::Text* caption = ref_Default_language_Text.get())
    show_text_name(caption, "default_language", row.native);
  if (hf::ui::Image* flag = ref_Default_Language_img.get()) {
    if (static_cast<size_t>(index) < flag_sprites.size()) flag->set_sprite(flag_sprites[static_cast<size_t>(index)]);
    else spdlog::warn("{}: Language_Handler has {} flag sprites, no flag for {}", object().path(), flag_sprites.size(), row.name);
  }
  // Opening the language screen must not undo the player's choice: the device language is
  // applied only while none is stored.
  if (find_index(GamePrefs().get_string(pref_keys::setlanguage)) < 0) Change_Lang(index);
}

void Language_Handler::check_Selected_Language() {
  // A stored name outside the table selects row 0, and Change_Lang then replaces it with
  // "English".
  Change_Lang(index_of(GamePrefs().get_string(pref_keys::setlanguage)));
}

void Language_Handler::show_entry(int32_t index, bool selected) {
  // A missing entry costs only the highlight: Change_Lang still switches and stores the language.
  if (index < 0 || static_cast<size_t>(index) >= ref_languages.size()) {
    spdlog::warn("{}: Language_Handler has {} language entries, none for index {}", object().path(),
                 ref_languages.size(), index);
    return;
  }
  hf::SceneObject* entry = ref_languages[static_cast<size_t>(index)].get();
  if (entry == nullptr) return;
  if (auto* background = entry->get_component<hf::ui::Image>())
    background->set_sprite(selected ? selected_Sprite : normal_Sprite);
  const auto& children = entry->transform().children();
  if (!children.empty()) {
    if (auto* caption = children.front()->object().get_component<hf::ui::Text>())
      caption->color = selected ? kEntrySelectedColour : kEntryNormalColour;
  }
}

void Language_Handler::Change_Lang(int32_t Lang_index) {
  if (Lang_index < 0 || Lang_index >= kLanguageCount) {
    // A scene binding with a wrong index: refusing it keeps the stored language valid.
    spdlog::warn("{}: Change_Lang({}) is outside 0..{}; ignored", object().path(), Lang_index, kLanguageCount - 1);
    return;
  }
  if (Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get()) sound->_BtnSound();
  prev_lang = current_lang;
  current_lang = Lang_index;
  // The old entry is cleared before the new one is marked, so choosing the current language again
  // leaves it marked: with both at 2, entry 2 turns normal and then selected.
  show_entry(prev_lang, false);
  show_entry(current_lang, true);
  const LanguageRow& row = kLanguages[static_cast<size_t>(current_lang)];
  hf::Localisation::instance().change_language(row.code);
  // Must come before the broadcast: each refreshed label reads this name through language_in_use
  // and points the kit at its row, so broadcasting first would redraw the labels in the previous
  // language.
  GamePrefs().set_string(pref_keys::setlanguage, row.name);
  UI_Theme::ref_updateAllText();
}

// Kept apart from the name under setlanguage: writing this number neither switches the kit nor
// refreshes labels.
void Language_Handler::set_Language(int32_t language_Index) { GamePrefs().set_int(pref_keys::Language, language_Index); }

int32_t Language_Handler::get_Language() const { return GamePrefs().get_int(pref_keys::Language, 0); }
