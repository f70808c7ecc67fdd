#include "platform/locale/language.h"

#include <array>
#include <cstdlib>
#include <utility>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace hf {
namespace {

// ICU names a few languages more precisely than the engine's language list does; the list has
// one entry for each of these, so ICU's name would never match a stored language name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEngineSpellings{{
    {"nb", "Norwegian"},
    {"nn", "Norwegian"},
    {"no", "Norwegian"},
    {"sh", "SerboCroatian"},
}};

// POSIX ids carry a code set and a modifier ("de_DE.UTF-8@euro") that say nothing about the
// language; ICU would read "@euro" as a keyword list, so both are cut off first.
std::string_view strip_posix_suffixes(std::string_view id) {
  const size_t cut = id.find_first_of(".@");
  return cut == std::string_view::npos ? id : id.substr(0, cut);
}

bool is_neutral_locale(std::string_view id) { return id.empty() || id == "C" || id == "POSIX"; }

const char* env_value(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

}  // namespace

std::string language_name_for_locale(std::string_view locale_id) {
  const std::string_view bare = strip_posix_suffixes(locale_id);
  if (is_neutral_locale(bare)) return std::string(kUnknownLanguage);

  // createCanonical also folds retired codes ("iw" -> "he", "in" -> "id").
  const icu::Locale locale = icu::Locale::createCanonical(std::string(bare).c_str());
  if (locale.isBogus()) return std::string(kUnknownLanguage);
  const std::string_view language = locale.getLanguage();
  if (language.empty()) return std::string(kUnknownLanguage);

  for (const auto& [code, name] : kEngineSpellings) {
    if (code == language) return std::string(name);
  }

  // Ask for the bare language so ICU does not append a region ("Portuguese (Brazil)").
  icu::UnicodeString display;
  icu::Locale(std::string(language).c_str()).getDisplayLanguage(icu::Locale::getEnglish(), display);
  std::string name;
  display.toUTF8String(name);
  // ICU falls back to echoing the code when it has no English name for it.
  if (name.empty() || name == language) return std::string(kUnknownLanguage);
  return name;
}

std::string device_language() {
  const char* messages_locale = env_value("LC_ALL");
  if (messages_locale == nullptr) messages_locale = env_value("LC_MESSAGES");
  if (messages_locale == nullptr) messages_locale = env_value("LANG");
  const std::string_view locale = messages_locale != nullptr ? messages_locale : "";

  // LANGUAGE is a priority list ("pt_BR:pt:en"); like gettext, it only counts once a real
  // locale is selected, and an entry naming no known language gives way to the next one.
  if (const char* list = env_value("LANGUAGE");
      list != nullptr && !is_neutral_locale(strip_posix_suffixes(locale))) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      std::string name = language_name_for_locale(entry);
      if (name != kUnknownLanguage) return name;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return language_name_for_locale(locale);
}

}  // namespace hf
