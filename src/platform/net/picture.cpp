#include "platform/net/picture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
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
// stb leaves the Huffman tables a JPEG never defines as whatever malloc returned, so a scan that
// names one decoded differently from run to run (and tripped stb's own assertion by chance).
// Zeroed memory makes such a file decode the same every time, to pixels of no meaning.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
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
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type and CRC around every PNG chunk's data.
constexpr std::size_t kPngChunkOverhead = 12;

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

bool is_png(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// stb_image grows its buffer to what an IDAT chunk declares before reading it, so a few bytes
// claiming a 2 GB chunk took 2 GB. A chunk longer than what is left of the file is refused.
std::string overlong_png_chunk(std::span<const std::uint8_t> bytes) {
  for (std::size_t pos = kPngSignature.size(); pos + 8 <= bytes.size();) {
    const std::uint32_t length = read_be32(&bytes[pos]);
    const std::size_t left = bytes.size() - pos - 8;
    if (length > left) {
      const std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
      return fmt::format("broken PNG: its \"{}\" chunk declares {} bytes, but only {} follow", type, length, left);
    }
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4), bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                   "IEND"))
      break;  // stb reads no further, whatever follows
    pos += kPngChunkOverhead + length;
  }
  return {};
}

// stb_image copies a first IDAT chunk of no bytes from a null buffer (undefined behaviour the
// sanitiser stops the game for). An empty IDAT holds no image data, so the picture is decoded
// without them. Returns the bytes to decode: `bytes` itself, or `storage` filled with the copy.
std::span<const std::uint8_t> without_empty_idat(std::span<const std::uint8_t> bytes,
                                                 std::vector<std::uint8_t>& storage) {
  std::vector<std::pair<std::size_t, std::size_t>> keep;  // [from, to) ranges of bytes
  std::size_t kept_from = 0;
  std::size_t pos = kPngSignature.size();
  while (pos + 8 <= bytes.size()) {
    const std::uint32_t length = read_be32(&bytes[pos]);
    if (length > bytes.size() - pos - 8) break;  // a cut-off chunk: stb refuses it by itself
    const std::size_t next = pos + 8 + length + 4;
    if (length == 0 && std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8), "IDAT")) {
      keep.emplace_back(kept_from, pos);
      kept_from = std::min(next, bytes.size());
    }
    pos = next;
  }
  if (keep.empty()) return bytes;
  keep.emplace_back(kept_from, bytes.size());
  storage.clear();
  storage.reserve(bytes.size() - kPngChunkOverhead);
  for (const auto& [from, to] : keep)
    storage.insert(storage.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(to));
  return storage;
}

// stb_image (as Debian ships it) trusts a JPEG Huffman table's sixteen code counts: counts that
// add up to more than 256 make it write past the end of the table. Every table it could read is
// checked here first: those of the segments before the first scan, walked as stb walks them,
// and after it every "FF C4" in the file (scan data never holds one; stb's own search for the
// next marker there is too intricate to copy). Returns what is wrong, or empty.
std::string bad_jpeg_huffman_table(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kMarker = 0xFF, kStartOfImage = 0xD8, kHuffmanTables = 0xC4, kStartOfScan = 0xDA;
  constexpr std::size_t kMaxCodes = 256;
  if (bytes.size() < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage) return {};
  const auto byte_at = [&](std::size_t i) -> std::size_t { return i < bytes.size() ? bytes[i] : 0; };
  // The tables of the segment whose marker is at `at`, read while it has bytes left, as stb
  // does, even one that runs past the segment's end.
  const auto check_tables = [&](std::size_t at) -> std::string {
    std::ptrdiff_t left = static_cast<std::ptrdiff_t>((byte_at(at + 2) << 8) | byte_at(at + 3)) - 2;
    for (std::size_t table = at + 4; left > 0 && table < bytes.size();) {
      std::size_t codes = 0;
      for (std::size_t i = 1; i <= 16; ++i) codes += byte_at(table + i);
      if (codes > kMaxCodes) return fmt::format("broken JPEG: a Huffman table of {} codes, more than {}", codes, kMaxCodes);
      table += 17 + codes;
      left -= static_cast<std::ptrdiff_t>(17 + codes);
    }
    return {};
  };
  std::size_t pos = 2;
  while (pos + 4 <= bytes.size()) {
    if (bytes[pos] != kMarker || bytes[pos + 1] == kMarker) {  // stray or fill bytes
      ++pos;
      continue;
    }
    const std::uint8_t marker = bytes[pos + 1];
    if (marker == kHuffmanTables)
      if (std::string why = check_tables(pos); !why.empty()) return why;
    if (marker == kStartOfScan) break;
    pos += 2 + ((std::size_t{bytes[pos + 2]} << 8) | bytes[pos + 3]);
  }
  for (; pos + 1 < bytes.size(); ++pos)
    if (bytes[pos] == kMarker && bytes[pos + 1] == kHuffmanTables)
      if (std::string why = check_tables(pos); !why.empty()) return why;
  return {};
}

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

PictureDecodeResult too_large(int width, int height) {
  PictureDecodeResult result;
  result.status = PictureDecodeStatus::kTooLarge;
  result.error = fmt::format("picture is {}x{}, above the {} pixel limit per side", width, height, kMaxPictureSide);
  return result;
}

// The header of the one format the bytes claim to be. stbi_info_from_memory would try every
// format after the right one had refused the picture, and report "unknown image type" for a
// PNG whose only fault is its size.
bool read_header(std::span<const std::uint8_t> bytes, int* width, int* height, int* channels) {
  stbi__context context;
  stbi__start_mem(&context, bytes.data(), static_cast<int>(bytes.size()));
  if (is_png(bytes)) return stbi__png_info(&context, width, height, channels) != 0;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return stbi__jpeg_info(&context, width, height, channels) != 0;
  stbi__err("unknown image type", "Image not of any known type, or corrupt");
  return false;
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
  std::vector<std::uint8_t> repaired;
  if (is_png(bytes)) bytes = without_empty_idat(bytes, repaired);
  if (std::string why = is_png(bytes) ? overlong_png_chunk(bytes) : bad_jpeg_huffman_table(bytes); !why.empty()) {
    result.error = std::move(why);
    return result;
  }
  const int length = static_cast<int>(bytes.size());

  // Read the header first so an oversized picture is refused before any pixel is allocated.
  int width = 0, height = 0, channels = 0;
  if (!read_header(bytes, &width, &height, &channels)) {
    if (is_png(bytes) && bytes.size() >= 24) {
      // Say how large, from the IHDR chunk that follows the signature.
      width = static_cast<int>(std::min<std::uint32_t>(read_be32(&bytes[16]), INT_MAX));
      height = static_cast<int>(std::min<std::uint32_t>(read_be32(&bytes[20]), INT_MAX));
      if (width > kMaxPictureSide || height > kMaxPictureSide) return too_large(width, height);
    }
    return failure("not a readable PNG or JPEG");
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) return too_large(width, height);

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
