#pragma once
// Clips by name, loaded from one folder the first time they are asked for. A name is the file's
// stem: "bear_attack" is <folder>/bear_attack.wav. Game code asks for clips while it sets up a
// scene, so a missing or broken file must not stop the scene: the caller gets null (every
// backend treats a null clip as silence) and the problem is logged once per name.
// Not thread-safe: the game thread owns the library.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace hf {

class AudioClipLibrary {
 public:
  /// Longest accepted clip name; stems are short identifiers, so a longer one is a bug upstream.
  static constexpr size_t kMaxNameLength = 64;

  explicit AudioClipLibrary(std::filesystem::path directory);

  /// The clip named `name`, loading it on first use; null (warned once) when it is missing,
  /// broken or the name is not a plain stem of letters, digits, '_' and '-'.
  std::shared_ptr<const AudioClip> get(std::string_view name);

  /// True when `name` is a plain stem and <folder>/<name>.wav exists. Checks the disk but loads
  /// nothing and logs nothing: scene validation asks this for every clip a scene names.
  bool has(std::string_view name) const;

  /// Stems of every .wav in the folder, sorted. Empty when the folder is missing.
  std::vector<std::string> available() const;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache_;  ///< Null = failed.
};

}  // namespace hf
