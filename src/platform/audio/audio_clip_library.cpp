/*
 * Resolves a clip name to a WAV in one folder and remembers the outcome, good or bad, as long as
 * the library lives. Loading fills the cache, the existence check reads it without adding to it,
 * and the listing looks at the disk alone.
 */
#include "platform/audio/audio_clip_library.h"

#include <algorithm>
#include <system_error>

#include <spdlog/spdlog.h>

namespace hf {
namespace {

// Dots and slashes fail, so "../x" is turned down before a path is built from it.
bool is_plain_stem(std::string_view name) {
  if (name.empty() || name.size() > AudioClipLibrary::kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

AudioClipLibrary::AudioClipLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::shared_ptr<const AudioClip> AudioClipLibrary::get(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;

  std::shared_ptr<const AudioClip> clip;
  if (!is_plain_stem(name)) {
    spdlog::warn("audio: clip name '{}' is not a plain file stem (letters, digits, '_' and '-', at most {})",
                 name, kMaxNameLength);
  } else {
    const std::filesystem::path path = directory_ / (std::string(name) + ".wav");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      spdlog::warn("audio: no clip '{}' ({} does not exist)", name, path.string());
    } else {
      ClipLoadResult loaded = load_wav_file(path, std::string(name));
      if (loaded.ok()) {
        clip = std::move(loaded.value());
      } else {
        spdlog::warn("audio: clip '{}' refused: {}", name, loaded.error());
      }
    }
  }
  // Failures are stored as null, so a repeated request ends at the lookup above, with no disk
  // access or second warning.
  cache_.emplace(std::string(name), clip);
  return clip;
}

bool AudioClipLibrary::has(std::string_view name) const {
  // A null entry falls through to the disk check, so a file that exists but failed to decode still
  // counts as present.
  if (auto it = cache_.find(name); it != cache_.end() && it->second) return true;
  if (!is_plain_stem(name)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(directory_ / (std::string(name) + ".wav"), ec);
}

std::vector<std::string> AudioClipLibrary::available() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets ec, which ends the loop before its first pass.
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() == ".wav" && it->is_regular_file(ec)) names.push_back(p.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hf
