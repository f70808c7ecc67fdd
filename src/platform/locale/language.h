#pragma once
// Which language the player's device is set to, as one of the engine's language names. The
// language screen offers the device language as its default entry; the stored choice itself is
// a name from the same list ("English", "Chinese", ...).

#include <string>
#include <string_view>

namespace hf {

/// The name reported when no usable language is set ("C", "POSIX", empty or an unknown code).
inline constexpr std::string_view kUnknownLanguage = "Unknown";

/// English name of the language of a locale id, in the engine's spelling: "English", "Chinese",
/// "Dutch", "Japanese", "Portuguese", "French", "Arabic", and for every other language its
/// English name ("German", "Spanish", ...). Region, script and variant are ignored, so every
/// "zh*" id gives "Chinese" and every "pt*" id "Portuguese". Accepts POSIX ids
/// ("pt_BR.UTF-8@euro") and BCP 47 tags ("zh-Hant-TW"). Returns kUnknownLanguage for an
/// empty id, "C", "POSIX" or a language ICU has no English name for.
std::string language_name_for_locale(std::string_view locale_id);

/// The device language from the process environment, read the way gettext picks the language
/// of messages: the first entry of LANGUAGE, unless the locale is "C"/"POSIX", then LC_ALL,
/// LC_MESSAGES, LANG (first one set and non-empty). kUnknownLanguage when none is set.
std::string device_language();

}  // namespace hf
