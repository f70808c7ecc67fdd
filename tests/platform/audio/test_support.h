#pragma once
// Helpers shared by the audio tests: a captured log and WAV images built in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include "platform/audio/audio_clip.h"
#include "support/log_capture.h"

namespace hf::test {


/// A canonical PCM WAV: 44-byte header then `data`.
inline std::vector<uint8_t> wav_bytes(const std::vector<uint8_t>& data, uint32_t rate, uint16_t channels,
                                      uint16_t bits, uint16_t format_tag = 1) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  tag("RIFF");
  put(36 + static_cast<uint32_t>(data.size()), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(format_tag, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * block, 4);
  put(block, 2);
  put(bits, 2);
  tag("data");
  put(static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

/// `frames` frames of 16-bit silence-ish ramp, as WAV data bytes.
inline std::vector<uint8_t> pcm16(size_t frames, uint16_t channels) {
  std::vector<uint8_t> data(frames * channels * 2);
  for (size_t i = 0; i < frames * channels; ++i) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int>((i * 37) % 2000) - 1000));
    data[i * 2] = static_cast<uint8_t>(v & 0xFF);  // WAV is little-endian whatever the host
    data[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
  }
  return data;
}

/// A loud 441 Hz sawtooth at 22.05 kHz, for tests that listen to what a device plays.
inline std::shared_ptr<const AudioClip> tone(const std::string& name, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
  return AudioClip::from_samples(name, std::move(s), 22050, 1).value();
}

}  // namespace hf::test
