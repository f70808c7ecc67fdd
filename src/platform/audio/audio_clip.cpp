#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

namespace hf {
namespace {

// The largest clip the game ships is a 30 s music loop of about 1.3 MB; a file a hundred times
// that is not one of ours, and reading it whole would stall the frame that asked for it.
constexpr std::uintmax_t kMaxFileBytes = 128u * 1024u * 1024u;

struct WavBuffer {
  Uint8* data = nullptr;
  ~WavBuffer() { SDL_FreeWAV(data); }
};

// SDL allocates what a RIFF chunk declares before reading it: a few bytes claiming a 4 GB data
// chunk would take 4 GB. A chunk longer than what is left of the file is refused first.
// Returns what is wrong, or empty.
std::string overlong_riff_chunk(std::span<const uint8_t> bytes) {
  constexpr size_t kChunkHeader = 8;  // id, size
  // "RIFF", size, "WAVE", then the chunks; SDL also takes a file that starts at "WAVE".
  size_t first = 0;
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) first = 12;
  else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "WAVE", 4) == 0) first = 4;
  else return {};
  for (size_t pos = first; pos + kChunkHeader <= bytes.size();) {
    const uint32_t length = uint32_t{bytes[pos + 4]} | uint32_t{bytes[pos + 5]} << 8 | uint32_t{bytes[pos + 6]} << 16 |
                            uint32_t{bytes[pos + 7]} << 24;
    const size_t left = bytes.size() - pos - kChunkHeader;
    if (length > left) {
      const std::string id(reinterpret_cast<const char*>(&bytes[pos]), 4);
      return fmt::format("its \"{}\" chunk declares {} bytes, but only {} follow", id, length, left);
    }
    pos += kChunkHeader + length + (length & 1);  // chunks are padded to an even size
  }
  return {};
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sample_rate, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), sample_rate_(sample_rate), channels_(channels) {}

ClipLoadResult AudioClip::from_samples(std::string name, std::vector<int16_t> samples, int sample_rate,
                                       int channels) {
  if (channels < 1 || channels > kMaxChannels) {
    return ClipLoadResult::failure(fmt::format("clip '{}': {} channels (expected 1 or 2)", name, channels));
  }
  if (sample_rate < kMinSampleRate || sample_rate > kMaxSampleRate) {
    return ClipLoadResult::failure(fmt::format("clip '{}': sample rate {} Hz outside {}..{}", name, sample_rate,
                                 kMinSampleRate, kMaxSampleRate));
  }
  if (samples.empty() || samples.size() % static_cast<size_t>(channels) != 0) {
    return ClipLoadResult::failure(fmt::format("clip '{}': {} samples do not make whole {}-channel frames", name,
                                 samples.size(), channels));
  }
  return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), std::move(samples), sample_rate, channels));
}

ClipLoadResult decode_wav(std::span<const uint8_t> bytes, std::string name, std::string_view origin) {
  if (bytes.empty()) return ClipLoadResult::failure(fmt::format("{}: file is empty", origin));
  if (bytes.size() > kMaxFileBytes) {
    return ClipLoadResult::failure(fmt::format("{}: {} bytes is too large for a sound clip", origin, bytes.size()));
  }
  if (const std::string why = overlong_riff_chunk(bytes); !why.empty())
    return ClipLoadResult::failure(fmt::format("{}: not a readable WAV file ({})", origin, why));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return ClipLoadResult::failure(fmt::format("{}: {}", origin, SDL_GetError()));

  SDL_AudioSpec format_info{};
  WavBuffer wav;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(rw, 1, &format_info, &wav.data, &length) == nullptr) {
    return ClipLoadResult::failure(fmt::format("{}: not a readable WAV file ({})", origin, SDL_GetError()));
  }
  if (format_info.freq < AudioClip::kMinSampleRate || format_info.freq > AudioClip::kMaxSampleRate) {
    return ClipLoadResult::failure(fmt::format("{}: sample rate {} Hz outside {}..{}", origin, format_info.freq,
                                 AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate));
  }
  if (format_info.channels == 0) return ClipLoadResult::failure(fmt::format("{}: header declares no channels", origin));

  const int channels = format_info.channels > AudioClip::kMaxChannels ? AudioClip::kMaxChannels : format_info.channels;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format_info.format, format_info.channels, format_info.freq, AUDIO_S16SYS,
                        static_cast<Uint8>(channels), format_info.freq) < 0) {
    return ClipLoadResult::failure(fmt::format("{}: cannot convert its sample format ({})", origin, SDL_GetError()));
  }
  // SDL converts in place and may need more room than the input holds (8-bit to 16-bit doubles it).
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
  if (length > 0) std::memcpy(work.data(), wav.data, length);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    return ClipLoadResult::failure(fmt::format("{}: sample conversion failed ({})", origin, SDL_GetError()));
  }
  const size_t out_bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
  const size_t frame_bytes = sizeof(int16_t) * static_cast<size_t>(channels);
  const size_t frames = out_bytes / frame_bytes;
  if (frames == 0) return ClipLoadResult::failure(fmt::format("{}: holds no audio samples", origin));

  std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
  ClipLoadResult result = AudioClip::from_samples(std::move(name), std::move(samples), format_info.freq, channels);
  if (!result.ok()) return ClipLoadResult::failure(fmt::format("{}: {}", origin, result.error()));
  return result;
}

ClipLoadResult load_wav_file(const std::filesystem::path& path, std::string name) {
  const std::string origin = path.string();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ClipLoadResult::failure(fmt::format("{}: cannot read ({})", origin, ec.message()));
  if (size > kMaxFileBytes) {
    return ClipLoadResult::failure(fmt::format("{}: {} bytes is too large for a sound clip", origin, size));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ClipLoadResult::failure(fmt::format("{}: cannot open for reading", origin));
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return ClipLoadResult::failure(fmt::format("{}: read failed after {} of {} bytes", origin, in.gcount(), size));
  }
  return decode_wav(bytes, std::move(name), origin);
}

}  // namespace hf
