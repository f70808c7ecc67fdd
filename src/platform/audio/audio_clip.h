#pragma once
// A decoded sound held in memory as signed 16-bit PCM at the file's own rate. Decoding happens
// once, when the clip is loaded, so a broken file is reported at load time rather than at the
// moment the game tries to play it, and the silent backend knows every clip's length without a
// sound device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"

namespace hf {

class AudioClip;

/// A decoded clip, or an error naming the file and what was wrong.
using ClipLoadResult = Result<std::shared_ptr<const AudioClip>>;

class AudioClip {
 public:
  /// Stereo is the widest layout kept; wider files are folded down to stereo on load, since the
  /// game pans nothing beyond left/right.
  static constexpr int kMaxChannels = 2;
  /// Lowest and highest sample rates accepted. Below 4 kHz nothing recognisable survives, and
  /// 192 kHz is the highest rate any audio hardware we target offers.
  static constexpr int kMinSampleRate = 4000;
  static constexpr int kMaxSampleRate = 192000;

  /// Builds a clip from interleaved samples. Used for generated sounds and by tests.
  static ClipLoadResult from_samples(std::string name, std::vector<int16_t> samples,
                                     int sample_rate, int channels);

  const std::string& name() const { return name_; }  ///< File stem, e.g. "bear_attack".
  int sample_rate() const { return sample_rate_; }   ///< Hz. [Limit: kMinSampleRate..kMaxSampleRate]
  int channels() const { return channels_; }         ///< 1 (mono) or 2 (stereo).
  size_t frame_count() const { return samples_.size() / static_cast<size_t>(channels_); }  ///< > 0.
  double length_seconds() const { return static_cast<double>(frame_count()) / sample_rate_; }  ///< s, > 0.
  std::span<const int16_t> samples() const { return samples_; }  ///< Interleaved, channels() per frame.

 private:
  AudioClip(std::string name, std::vector<int16_t> samples, int sample_rate, int channels);

  std::string name_;
  std::vector<int16_t> samples_;
  int sample_rate_;
  int channels_;
};

/// Decodes a WAV image held in memory. `origin` (a path, usually) is only used in messages.
ClipLoadResult decode_wav(std::span<const uint8_t> bytes, std::string name, std::string_view origin);

/// Reads and decodes a WAV file.
ClipLoadResult load_wav_file(const std::filesystem::path& path, std::string name);

}  // namespace hf
