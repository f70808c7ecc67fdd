#include "platform/net/picture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/test_pictures.h"

namespace hf {
namespace {

using namespace std::literals;

TEST(DecodePicture, PngKeepsEveryPixelRgbaTopRowFirst) {
  const std::vector<std::uint8_t> rgba = test::sample_rgba();
  const PictureDecodeResult r = decode_picture(test::encode_png(test::kSampleWidth, test::kSampleHeight, rgba));
  ASSERT_EQ(r.status, PictureDecodeStatus::kOk) << r.error;
  EXPECT_EQ(r.picture.width, test::kSampleWidth);
  EXPECT_EQ(r.picture.height, test::kSampleHeight);
  EXPECT_EQ(r.picture.pixels, rgba);
}

TEST(DecodePicture, JpegDecodesToRgba) {
  const PictureDecodeResult r =
      decode_picture(test::encode_jpeg(test::kSampleWidth, test::kSampleHeight, test::sample_rgba()));
  ASSERT_EQ(r.status, PictureDecodeStatus::kOk) << r.error;
  EXPECT_EQ(r.picture.width, test::kSampleWidth);
  EXPECT_EQ(r.picture.height, test::kSampleHeight);
  ASSERT_EQ(r.picture.pixels.size(), std::size_t{test::kSampleWidth * test::kSampleHeight * 4});
  EXPECT_EQ(r.picture.pixels[3], 255) << "JPEG has no alpha, so it must come out opaque";
}

TEST(DecodePicture, RefusesWhatIsNotAReadablePngOrJpeg) {
  const std::vector<std::uint8_t> png = test::encode_png(test::kSampleWidth, test::kSampleHeight, test::sample_rgba());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureDecodeStatus expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, PictureDecodeStatus::kUnreadable},
      {"text", test::bytes_of("<html>not found</html>"), PictureDecodeStatus::kUnreadable},
      {"truncated png", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)},
       PictureDecodeStatus::kUnreadable},
      // GIF is a real picture format, but not one the loader accepts.
      {"gif", test::bytes_of("GIF89a\x01\x00\x01\x00\x00\x00\x00;"sv), PictureDecodeStatus::kUnreadable},
      {"wider than the cap", test::encode_png(kMaxPictureSide + 1, 1, std::vector<std::uint8_t>((kMaxPictureSide + 1) * 4, 9)),
       PictureDecodeStatus::kTooLarge},
  };
  for (const Case& c : cases) {
    const PictureDecodeResult r = decode_picture(c.bytes);
    EXPECT_EQ(r.status, c.expected) << c.name << ": " << r.error;
    EXPECT_FALSE(r.error.empty()) << c.name;
    EXPECT_TRUE(r.picture.pixels.empty()) << c.name;
  }
}

std::vector<std::uint8_t> bad_file(const char* name) {
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/tests/data/bad/pictures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePicture, HostilePicturesFromAPromotionServer) {
  // A first IDAT chunk of no bytes made the decoder copy from a null buffer.
  const std::vector<std::uint8_t> empty_idat = bad_file("empty_idat.png");
  ASSERT_FALSE(empty_idat.empty());
  const PictureDecodeResult decoded = decode_picture(empty_idat);
  ASSERT_EQ(decoded.status, PictureDecodeStatus::kOk) << decoded.error;
  EXPECT_EQ(decoded.picture.width, 2);
  EXPECT_EQ(decoded.picture.pixels[0], 200);

  // Found by the fuzzer: Huffman tables of more than 256 codes made the decoder write past them.
  const std::vector<std::uint8_t> huffman = bad_file("huffman_overflow.jpg");
  ASSERT_FALSE(huffman.empty());
  const PictureDecodeResult broken = decode_picture(huffman);
  EXPECT_EQ(broken.status, PictureDecodeStatus::kUnreadable);
  EXPECT_NE(broken.error.find("a Huffman table of"), std::string::npos) << broken.error;

  // Found by the fuzzer: a PNG of 144 bytes whose IDAT claims 2 GB made the decoder take 2 GB.
  const PictureDecodeResult huge_idat = decode_picture(bad_file("huge_idat.png"));
  EXPECT_EQ(huge_idat.status, PictureDecodeStatus::kUnreadable);
  EXPECT_NE(huge_idat.error.find("chunk declares"), std::string::npos) << huge_idat.error;

  // Found by the fuzzer: a scan naming a Huffman table the file never defines read whatever
  // memory held, and decoded (or stopped the game) differently from one run to the next.
  const std::vector<std::uint8_t> undefined_table = bad_file("undefined_huffman_table.jpg");
  ASSERT_FALSE(undefined_table.empty());
  const PictureDecodeResult first = decode_picture(undefined_table);
  for (int run = 0; run < 5; ++run) {
    const PictureDecodeResult again = decode_picture(undefined_table);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.picture.pixels, first.picture.pixels) << "run " << run;
  }

  // A header claiming 65535x65535 was reported as "unknown image type".
  const PictureDecodeResult huge = decode_picture(bad_file("huge_header.png"));
  EXPECT_EQ(huge.status, PictureDecodeStatus::kTooLarge);
  EXPECT_EQ(huge.error, "picture is 65535x65535, above the 4096 pixel limit per side");
}

}  // namespace
}  // namespace hf
