#pragma once
// The language screen: detects the device language and shows it as the default entry, lets the
// player pick one of the seven languages, points the localisation kit at it, stores its name
// under "setlanguage" (the one place every label reads the current language from) and asks
// every enabled label to refresh. The device language is the game's language until the player
// chooses one; a choice once stored is never replaced by it.

#include <cstdint>
#include <string>
#include <vector>

#include "localisation/language_table.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

/// The language table's names stay reachable through the screen's (Language_Handler::kLanguages,
/// ::index_of, ...), as the rest of the game and the tests name them.
class Language_Handler : public hf::Component, public LanguageTable {
 public:
  std::vector<hf::ObjectRef> ref_languages;  ///< 7 entries in table order: an Image, first child a Text.
  std::string normal_Sprite;                 ///< Entry background when not selected.
  std::string selected_Sprite;               ///< Entry background when selected.
  std::vector<std::string> flag_sprites;     ///< 7 flags in table order.
  hf::Ref<hf::ui::Text> ref_Default_language_Text;  ///< Caption of the default entry ("default_language").
  hf::Ref<hf::ui::Image> ref_Default_Language_img;  ///< Flag of the default entry.
  int32_t current_lang = 0;  ///< Selected entry. [Limit: 0..6]
  int32_t prev_lang = 0;     ///< Entry selected before. [Limit: 0..6]

  /// Selects, applies and stores a language; out-of-range indices are refused with a warning.
  void Change_Lang(int32_t Lang_index);
  /// Shows the device language as the default entry (at creation) and applies it when the
  /// player has no language stored yet.
  void set_System_Language();
  /// Applies the stored language (at first run).
  void check_Selected_Language();
  void set_Language(int32_t language_Index);  ///< Stores the int "Language".
  int32_t get_Language() const;               ///< The int "Language", absent = 0.

  static void reflect(hf::Reflect<Language_Handler>& r);

 protected:
  void on_created() override;
  void on_first_run() override;

 private:
  void show_entry(int32_t index, bool selected);
};
