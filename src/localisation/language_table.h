#pragma once
// The game's seven languages and the stored name that picks one. Every label reads the current
// language from here before it writes its text; the language screen (Language_Handler) stores
// the player's choice. The table sits in its own file so that the labels need not know the
// screen, which itself shows its captions through the labels.

#include <array>
#include <cstdint>
#include <string_view>

/// One row of the game's language table.
struct LanguageRow {
  const char* name;     ///< Stored under "setlanguage", and the device-language name.
  const char* code;     ///< Culture code of the kit's text table.
  const char* native;   ///< The language's own name: the default entry names it so.
};

struct LanguageTable {
  static constexpr int32_t kLanguageCount = 7;
  static constexpr std::array<LanguageRow, kLanguageCount> kLanguages{{
      {"English", "en", "English"},
      {"Chinese", "zh-CN", "中文"},
      {"Dutch", "nl", "Nederlands"},
      {"Japanese", "ja", "日本語"},
      {"Portuguese", "pt-BR", "Português"},
      {"French", "fr-FR", "Français"},
      {"Arabic", "ar", "العربية"},
  }};
  /// The only stored name that selects right-to-left shaping.
  static constexpr std::string_view kArabic = "Arabic";

  /// Row of a stored name (exact, case-sensitive), or -1 when it is not in the table.
  static int32_t find_index(std::string_view name);
  /// Row of a stored name, English (0) when it is not in the table.
  static int32_t index_of(std::string_view name);
  /// Row of the language the labels speak: the stored one (-1 when "setlanguage" holds a name
  /// not in the table). On a first start nothing is stored yet: the device language is stored
  /// then (English when the device speaks none of the seven) and its row returned.
  static int32_t language_in_use();
};
