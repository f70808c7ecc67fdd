#pragma once
// Pictures fetched from the network, decoded to plain RGBA for the renderer to upload.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hf {

/// 8-bit RGBA, rows top first, no padding between rows.
struct Picture {
  int width = 0;                      ///< Pixels. [Limit: 0 when empty, else 1..kMaxPictureSide]
  int height = 0;                     ///< Pixels. [Limit: 0 when empty, else 1..kMaxPictureSide]
  std::vector<std::uint8_t> pixels;   ///< width * height * 4 bytes.
};

/// Largest side a downloaded picture may have. Promotional art is a few hundred pixels; the
/// cap stops a small, highly compressed file from expanding into gigabytes of pixels.
inline constexpr int kMaxPictureSide = 4096;

enum class PictureDecodeStatus : std::uint8_t {
  kOk,
  kUnreadable,  ///< Not a PNG or JPEG, or a broken one.
  kTooLarge,    ///< A side above kMaxPictureSide.
};

struct PictureDecodeResult {
  PictureDecodeStatus status = PictureDecodeStatus::kUnreadable;
  Picture picture;    ///< Filled only when status is kOk.
  std::string error;  ///< Why decoding failed; empty on success.
};

/// Decodes a PNG or JPEG held in memory. Any thread; never throws or crashes on bad bytes.
PictureDecodeResult decode_picture(std::span<const std::uint8_t> bytes);

}  // namespace hf
