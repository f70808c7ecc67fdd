#pragma once
// Display form of right-to-left text for the game's text renderer, which draws code points
// strictly left to right and joins nothing: the label text must arrive already shaped
// (contextual letter forms) and already in visual order.

#include <string>
#include <string_view>

namespace hf {

/// Turns logical-order Arabic UTF-8 into the string a left-to-right renderer draws correctly:
/// - letters become their joined presentation forms (lam + alef become one ligature);
/// - diacritic marks (tashkeel) are kept, as their spacing presentation forms
///   (U+FE70..U+FE7F); other combining marks stay after their base letter;
/// - ASCII digits become Eastern Arabic-Indic digits (U+0660..U+0669);
/// - the result is in visual order for a right-to-left paragraph: Arabic reversed, runs of
///   Latin text and numbers kept in reading order, brackets mirrored, lines ('\n') in order.
/// Invalid UTF-8 never fails: each bad sequence becomes U+FFFD, and the first such text is
/// logged once per process.
std::string arabic_display_form(std::string_view utf8_logical);

/// The text a label shows in the given stored language name: the Arabic display form when the
/// name is exactly "Arabic", otherwise the text itself, untouched.
std::string display_text_for_language(std::string_view utf8, std::string_view language_name);

}  // namespace hf
