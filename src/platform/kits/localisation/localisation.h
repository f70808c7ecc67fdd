#pragma once
// The localisation kit: one text table per culture code, read from
// `<folder>/<code>.json` (a flat JSON object of key -> text), the current language, and the
// text for a key. Tables are read the first time their language is chosen and kept, so a
// language change after that is a pointer swap: labels may switch languages freely while a
// panel refreshes.
//
// The kit is a process-wide single instance, created on first use. Creating it sets the
// running engine's time scale to 1: the kit is first touched from menus, and a menu must never
// come up frozen because the scene before it was left paused.
//
// Game loop only; nothing here locks.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/status.h"

namespace hf {

/// The language the kit starts in, before anyone asks for another one.
inline constexpr std::string_view kDefaultCultureCode = "en";

/// Hash and equality that let a std::string map be searched with a string_view.
struct TextKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct TextKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
using TextMap = std::unordered_map<std::string, std::string, TextKeyHash, TextKeyEqual>;

/// One language's text table.
class LanguageData {
 public:
  LanguageData(std::string culture_code, TextMap texts)
      : code_(std::move(culture_code)), texts_(std::move(texts)) {}

  const std::string& code() const { return code_; }  ///< "en", "zh-CN", ...
  /// The text for `key`, or nullopt when this table has no such key.
  std::optional<std::string_view> find(std::string_view key) const;
  const TextMap& texts() const { return texts_; }

 private:
  std::string code_;
  TextMap texts_;
};

/// A text table, or an error naming the file and what was wrong.
using LanguageDataResult = Result<LanguageData>;

/// Longest text a table may hold for one key, characters (code points): as many as the renderer
/// draws in one label. The longest shipped text is under a hundred; a label thousands of
/// characters long is a broken table, and drawing it would cost seconds a frame.
inline constexpr std::size_t kMaxTextValueChars = 2048;
/// Largest text table file read, bytes.
inline constexpr std::size_t kMaxTextTableBytes = 4u * 1024u * 1024u;

/// Parses a table: a JSON object whose every value is a string of at most kMaxTextValueChars.
/// `source` names the text in messages (usually its file).
LanguageDataResult parse_language_data(std::string_view json_text, std::string culture_code,
                                       const std::string& source);
/// Reads `<folder>/<culture_code>.json`.
LanguageDataResult load_language_data(const std::filesystem::path& folder, std::string culture_code);

class Localisation {
 public:
  /// The kit, created on first use (which sets the engine's time scale to 1).
  static Localisation& instance();
  /// True once instance() has made the kit (and not been reset since).
  static bool exists();
  /// Drops the kit and its tables; the next instance() makes a fresh one. Tests, and a
  /// frontend that points the kit at another asset folder.
  static void reset();

  /// Where tables are read from. The default is $HF_ASSETS/locales, else the source tree's
  /// assets/locales; an empty path restores it. Changing it forgets the tables read so far.
  static void set_folder(std::filesystem::path folder);
  static std::filesystem::path folder();

  /// Makes `culture_code` the current language. False, with a logged error naming the file,
  /// when its table cannot be read: the current language then stays as it was.
  bool change_language(std::string_view culture_code);
  const std::string& current_language() const { return current_code_; }

  /// The current language's table, or null when it could not be read.
  const LanguageData* language_data();

  /// The current language's text for `key`. A key the table lacks gives the placeholder
  /// "[key]", so the gap shows on screen; each missing key is logged once per language. The
  /// view stays valid until the kit is reset or its folder changes.
  std::string_view text(std::string_view key);

  /// What text() shows for a missing key.
  static std::string placeholder(std::string_view key);

 private:
  Localisation();
  const LanguageData* table_for(std::string_view code);

  std::string current_code_{kDefaultCultureCode};
  const LanguageData* current_ = nullptr;
  bool current_tried_ = false;  ///< The current table was looked for (found or not).
  std::unordered_map<std::string, std::unique_ptr<LanguageData>, TextKeyHash, TextKeyEqual> tables_;
  std::unordered_set<std::string, TextKeyHash, TextKeyEqual> unreadable_;  ///< Codes whose table failed.
  /// Placeholders handed out, by language then key, so their views stay valid and each gap
  /// is logged once.
  std::unordered_map<std::string, TextMap, TextKeyHash, TextKeyEqual> missing_;
};

}  // namespace hf
