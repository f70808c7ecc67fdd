/*
 * Looks up interface texts in per-language tables that are loaded on demand and cached. A request
 * goes from text through language_data to table_for, which parses a file once and remembers either
 * the table or the failure. Returned views and the current-table pointer refer into the kit's own
 * maps, so those maps only grow until set_folder or reset empties them. The chosen folder is held
 * outside the kit and therefore outlives a reset.
 */
#include "platform/kits/localisation/localisation.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/core/data_file.h"
#include "platform/core/engine.h"

namespace hf {
namespace {

// The kit is created on first use and dropped only by reset(), like the engine's own
// process-wide services.
std::unique_ptr<Localisation>& instance_slot() {
  static std::unique_ptr<Localisation> kit;
  return kit;
}

std::optional<std::filesystem::path>& folder_override() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

}  // namespace

std::optional<std::string_view> LanguageData::find(std::string_view key) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  // Views the string inside the map, so it is valid only as long as this table.
  return std::string_view(it->second);
}

// All or nothing: the first bad entry rejects the whole table, and the error names its key.
LanguageDataResult parse_language_data(std::string_view json_text, std::string culture_code,
                                       const std::string& source) {
  nlohmann::json j;
  if (std::string error = parse_json(json_text, source, j); !error.empty()) {
    return LanguageDataResult::failure(std::move(error));
  }
  if (!j.is_object()) {
    return LanguageDataResult::failure(fmt::format("{}: expected an object of \"key\": \"text\" pairs, found {}", source,
                               j.type_name()));
  }
  TextMap texts;
  texts.reserve(j.size());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string()) {
      return LanguageDataResult::failure(fmt::format("{}: key \"{}\": expected a text, found {}", source, it.key(),
                                 it.value().type_name()));
    }
    const std::string& text = it.value().get_ref<const std::string&>();
    // The parser has checked the UTF-8: every byte that does not continue a character starts one.
    const auto chars = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (chars > kMaxTextValueChars) {
      return LanguageDataResult::failure(fmt::format("{}: key \"{}\": a text of {} characters, more than the {} a label may have",
                                 source, it.key(), chars, kMaxTextValueChars));
    }
    texts.emplace(it.key(), it.value().get<std::string>());
  }
  return LanguageData(std::move(culture_code), std::move(texts));
}

LanguageDataResult load_language_data(const std::filesystem::path& folder, std::string culture_code) {
  const std::filesystem::path file = folder / (culture_code + ".json");
  DataFileRead read = read_data_file(file, kMaxTextTableBytes);
  if (!read.ok()) {
    return LanguageDataResult::failure(fmt::format("{} (no text table for language \"{}\")", read.error(), culture_code));
  }
  // The code can be moved away here because the path and the error text no longer need it.
  return parse_language_data(read.value(), std::move(culture_code), file.string());
}

Localisation::Localisation() {
  if (Engine* engine = Engine::current_or_null()) engine->set_time_scale(1.0f);
}

Localisation& Localisation::instance() {
  auto& kit = instance_slot();
  // The constructor is private, so std::make_unique could not call it.
  if (!kit) kit.reset(new Localisation());
  return *kit;
}

bool Localisation::exists() { return instance_slot() != nullptr; }

void Localisation::reset() { instance_slot().reset(); }

void Localisation::set_folder(std::filesystem::path folder) {
  if (folder.empty()) folder_override().reset();
  else folder_override() = std::move(folder);
  // An existing kit is emptied but none is created, since creating one would touch the time scale.
  // current_ points into tables_ and must be dropped with it; the language code stays, and its
  // table is read from the new folder on next use.
  if (auto& kit = instance_slot()) {
    kit->tables_.clear();
    kit->unreadable_.clear();
    kit->missing_.clear();
    kit->current_ = nullptr;
    kit->current_tried_ = false;
  }
}

std::filesystem::path Localisation::folder() {
  if (folder_override()) return *folder_override();
  // An empty variable counts as unset.
  if (const char* assets = std::getenv("HF_ASSETS"); assets != nullptr && *assets != '\0')
    return std::filesystem::path(assets) / "locales";
  return HF_KIT_DEFAULT_LOCALES;
}

const LanguageData* Localisation::table_for(std::string_view code) {
  if (auto it = tables_.find(code); it != tables_.end()) return it->second.get();
  // A broken table is reported once, not on every label that asks.
  if (unreadable_.contains(code)) return nullptr;
  LanguageDataResult loaded = load_language_data(folder(), std::string(code));
  if (!loaded.ok()) {
    spdlog::error("localisation: {}", loaded.error());
    unreadable_.emplace(code);
    return nullptr;
  }
  auto table = std::make_unique<LanguageData>(std::move(loaded).value());
  const LanguageData* raw = table.get();
  // The map owns the table through a pointer, so raw stays valid when later insertions rehash the
  // map.
  tables_.emplace(std::string(code), std::move(table));
  return raw;
}

bool Localisation::change_language(std::string_view culture_code) {
  // Labels ask for their language on every refresh; the common case is "no change".
  if (culture_code == current_code_ && current_tried_) return current_ != nullptr;
  const LanguageData* table = table_for(culture_code);
  // Nothing has been assigned yet, so a failed switch keeps the previous language and table.
  if (table == nullptr) return false;
  current_code_ = std::string(culture_code);
  current_ = table;
  current_tried_ = true;
  return true;
}

// Loads the starting language lazily, and again after a folder change; a failure is remembered as
// null and not retried.
const LanguageData* Localisation::language_data() {
  if (!current_tried_) {
    current_ = table_for(current_code_);
    current_tried_ = true;
  }
  return current_;
}

std::string Localisation::placeholder(std::string_view key) { return fmt::format("[{}]", key); }

std::string_view Localisation::text(std::string_view key) {
  if (const LanguageData* data = language_data()) {
    if (auto found = data->find(key)) return *found;
  }
  // Reached for a missing key and also when the whole table is missing, so every label still gets
  // some text.
  TextMap& gaps = missing_[current_code_];
  if (auto it = gaps.find(key); it != gaps.end()) return it->second;
  spdlog::warn("localisation: no text for key \"{}\" in language \"{}\" ({}); showing a placeholder",
               key, current_code_, (folder() / (current_code_ + ".json")).string());
  // The map's nodes do not move on a rehash, so views of earlier placeholders survive this
  // insertion. For key "play" the stored text is "[play]", and the next request finds it above
  // without a warning.
  return gaps.emplace(std::string(key), placeholder(key)).first->second;
}

}  // namespace hf
