#include "localisation/language_table.h"

#include <string>

#include "core/pref_keys.h"
#include "platform/locale/language.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/canvas.h"

int32_t LanguageTable::find_index(std::string_view name) {
  for (int32_t i = 0; i < kLanguageCount; ++i)
    if (name == kLanguages[static_cast<size_t>(i)].name) return i;
  return -1;
}

int32_t LanguageTable::index_of(std::string_view name) {
  const int32_t i = find_index(name);
  return i < 0 ? 0 : i;
}

int32_t LanguageTable::language_in_use() {
  const std::string stored = GamePrefs().get_string(pref_keys::setlanguage);
  int32_t index = 0;
  if (!stored.empty()) {
    index = find_index(stored);
  } else {
    // The first label of a first start: the game speaks the device's language from its first
    // screen, not only once the language screen has been opened.
    index = index_of(hf::device_language());
    GamePrefs().set_string(pref_keys::setlanguage, kLanguages[static_cast<size_t>(index)].name);
  }
  // Every label asks here before it writes its text, so the layout turns with the language in
  // the same frame as the captions do, in the menus and in a level alike.
  hf::ui::set_layout_right_to_left(index >= 0 && kLanguages[static_cast<size_t>(index)].name == kArabic);
  return index;
}
