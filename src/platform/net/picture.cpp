#include "platform/net/picture.h"

#include <climits>
#include <memory>
#include <string_view>

#include <fmt/format.h>

// Only the two formats the cross-promotion server serves: every decoder left out is attack
// surface a hostile server cannot reach. STB_IMAGE_STATIC keeps the decoder private to this
// file, so another library embedding stb_image cannot collide with it at link time.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace hf {

namespace {

constexpr int kRgbaChannels = 4;

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// stb reports its own dimension cap as a failure named "too large"; keep that apart from a
// broken file so the caller can say which it was.
PictureDecodeResult failure(std::string_view what) {
  const char* reason = stbi_failure_reason();
  const std::string_view why = reason != nullptr ? reason : "unknown";
  PictureDecodeResult result;
  result.status = why == "too large" ? PictureDecodeStatus::kTooLarge : PictureDecodeStatus::kUnreadable;
  result.error = fmt::format("{} ({})", what, why);
  return result;
}

}  // namespace

PictureDecodeResult decode_picture(std::span<const std::uint8_t> bytes) {
  PictureDecodeResult result;
  if (bytes.empty()) {
    result.error = "picture is empty";
    return result;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    result.status = PictureDecodeStatus::kTooLarge;
    result.error = fmt::format("picture of {} bytes is too large to decode", bytes.size());
    return result;
  }
  const int length = static_cast<int>(bytes.size());

  // Read the header first so an oversized picture is refused before any pixel is allocated.
  // (stb's own STBI_MAX_DIMENSIONS would do it too, but its failure reads "unknown image type"
  // once every other format has been tried, which hides the real reason.)
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    return failure("not a readable PNG or JPEG");
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    result.status = PictureDecodeStatus::kTooLarge;
    result.error = fmt::format("picture is {}x{}, above the {} pixel limit per side", width, height,
                               kMaxPictureSide);
    return result;
  }

  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, kRgbaChannels));
  if (!pixels) return failure("picture could not be decoded");

  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                           kRgbaChannels;
  result.status = PictureDecodeStatus::kOk;
  result.picture.width = width;
  result.picture.height = height;
  result.picture.pixels.assign(pixels.get(), pixels.get() + size);
  return result;
}

}  // namespace hf
