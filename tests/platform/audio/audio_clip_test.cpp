/*
 * Checks how WAV bytes become an AudioClip and how AudioClipLibrary finds clips by file stem in a
 * folder. The decoding tests mostly build their files in memory and expect either a clip with the
 * right layout or an error naming the origin. The library tests write files to a folder of their
 * own, where a failed request must give null and a single logged warning, even when it is
 * repeated.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_clip_library.h"
#include "platform/audio/test_support.h"

namespace hf {
namespace {

using test::pcm16;
using test::wav_bytes;

TEST(AudioClipDecode, ConvertsEveryLayoutToSigned16AtItsOwnRate) {
  struct Case {
    const char* what;
    std::vector<uint8_t> wav;
    int channels;
    int rate;
    size_t frames;
  };
  // 8-bit input doubles in size on conversion and four channels fold to two: both exercise the
  // in-place conversion buffer's sizing.
  const Case cases[] = {
      {"16-bit mono", wav_bytes(pcm16(2205, 1), 22050, 1, 16), 1, 22050, 2205},
      {"16-bit stereo", wav_bytes(pcm16(4410, 2), 44100, 2, 16), 2, 44100, 4410},
      {"8-bit stereo", wav_bytes(std::vector<uint8_t>(2 * 1000, 0x90), 11025, 2, 8), 2, 11025, 1000},
      {"16-bit quad", wav_bytes(pcm16(800, 4), 8000, 4, 16), 2, 8000, 800},
  };
  // Frames count one sample for each output channel: the 2000 bytes of 8-bit stereo make 1000
  // frames, and the quad clip keeps its 800 frames while folding to two channels. Length follows
  // from frames and rate, as in 2205 / 22050 = 0.1 s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipLoadResult r = decode_wav(c.wav, "clip", c.what);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value()->name(), "clip");
    EXPECT_EQ(r.value()->channels(), c.channels);
    EXPECT_EQ(r.value()->sample_rate(), c.rate);
    EXPECT_EQ(r.value()->frame_count(), c.frames);
    EXPECT_DOUBLE_EQ(r.value()->length_seconds(), static_cast<double>(c.frames) / c.rate);
  }
}

TEST(AudioClipDecode, SampleValuesSurviveMonoDecoding) {
  ClipLoadResult r = decode_wav(wav_bytes(pcm16(4, 1), 22050, 1, 16), "ramp", "ramp.wav");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto s = r.value()->samples();
  ASSERT_EQ(s.size(), 4u);
  // The expected values lie on a ramp rising by 37 a sample: -1000, -963, -926, -889. Swapped
  // bytes, a changed scale or a shifted start would all show here.
  EXPECT_EQ(s[0], -1000);
  EXPECT_EQ(s[1], -963);
  EXPECT_EQ(s[3], -889);
}

TEST(AudioClipDecode, RefusesBrokenFilesNamingTheOrigin) {
  const std::vector<uint8_t> good = wav_bytes(pcm16(100, 1), 22050, 1, 16);
  std::vector<uint8_t> zero_channels = good;
  // This is the low byte of a 16-bit little-endian field. For a mono file the high byte is 0
  // already, so clearing this one makes the count zero.
  zero_channels[22] = 0;  // channel count field of the fmt chunk
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expect;  ///< A word the message must contain.
  };
  // The cut at 20 bytes leaves the 12-byte RIFF header and the 8-byte head of the fmt chunk, but
  // nothing of its body. Other cases keep a valid container and spoil a single property, so that
  // the expected word ties the refusal to that property.
  const Case cases[] = {
      {"empty file", {}, "empty"},
      {"text, not audio", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "WAV"},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), "WAV"},
      {"zero channels", zero_channels, "WAV"},
      {"no samples", wav_bytes({}, 22050, 1, 16), "samples"},
      {"rate too low", wav_bytes(pcm16(100, 1), 1000, 1, 16), "sample rate"},
      {"compressed codec", wav_bytes(pcm16(100, 1), 22050, 1, 16, 0x55), "WAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipLoadResult r = decode_wav(c.bytes, "broken", "sounds/broken.wav");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("sounds/broken.wav"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(c.expect), std::string::npos) << r.error();
  }
}

// A file that cannot be opened gives an empty vector rather than an error, so callers must check
// for that before using the bytes.
std::vector<uint8_t> bad_sound(const char* name) {
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/tests/data/bad/sounds/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Found by the fuzzer: a file of a few bytes whose chunk claims gigabytes made SDL allocate them.
TEST(AudioClipDecode, AChunkLongerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
  for (const char* name : {"huge_data_chunk.wav", "headerless_huge_chunk.wav"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = bad_sound(name);
    // Keeps a missing test file from being taken for a refusal by the decoder.
    ASSERT_FALSE(bytes.empty());
    ClipLoadResult r = decode_wav(bytes, "huge", name);
    EXPECT_FALSE(r.ok());
    // The wording ties the refusal to the size the chunk claims, not to some later decoding
    // failure.
    EXPECT_NE(r.error().find("chunk declares"), std::string::npos) << r.error();
  }
}

TEST(AudioClipFromSamples, RejectsImpossibleLayouts) {
  EXPECT_TRUE(AudioClip::from_samples("ok", std::vector<int16_t>(10), 22050, 2).ok());
  // Eleven samples in two channels would leave half a frame over. The 12 samples for three
  // channels below do divide evenly, so there the channel count itself is what gets refused.
  EXPECT_FALSE(AudioClip::from_samples("odd", std::vector<int16_t>(11), 22050, 2).ok());
  EXPECT_FALSE(AudioClip::from_samples("empty", {}, 22050, 1).ok());
  EXPECT_FALSE(AudioClip::from_samples("many", std::vector<int16_t>(12), 22050, 3).ok());
  EXPECT_FALSE(AudioClip::from_samples("fast", std::vector<int16_t>(12), 400000, 1).ok());
}

// Gives each test an empty folder named after it, so tests of this fixture do not see one
// another's files.
class AudioClipLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("hf_audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown would not have run
    // then.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are written
  // out before a library reads them. Any subfolder in the name must exist already.
  void write(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(AudioClipLibraryTest, LoadsByStemOnceAndListsWhatIsThere) {
  write("shot.wav", wav_bytes(pcm16(2205, 1), 22050, 1, 16));
  // A file of another type in the same folder must be neither listed nor reported as a clip.
  write("notes.txt", {'x'});
  AudioClipLibrary lib(dir_);
  auto a = lib.get("shot");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "shot");
  EXPECT_NEAR(a->length_seconds(), 0.1, 1e-9);
  EXPECT_EQ(lib.get("shot"), a) << "a second request must reuse the loaded clip";
  EXPECT_EQ(lib.available(), std::vector<std::string>{"shot"});
  EXPECT_TRUE(lib.has("shot"));
  EXPECT_FALSE(lib.has("notes"));
  EXPECT_FALSE(lib.has("../shot"));
}

TEST_F(AudioClipLibraryTest, MissingClipIsNullAndWarnedOnce) {
  test::LogCapture log;
  AudioClipLibrary lib(dir_);
  EXPECT_FALSE(lib.get("growl"));
  // The failure has to be remembered: a game asking for a missing sound again and again must not
  // fill the log.
  EXPECT_FALSE(lib.get("growl"));
  EXPECT_EQ(log.warnings_containing("growl"), 1);
  EXPECT_EQ(log.warnings_containing("does not exist"), 1);
}

TEST_F(AudioClipLibraryTest, CorruptClipIsNullWithTheFileAndReasonInTheWarning) {
  // The RIFF tag is right but the form type after the size is not WAVE, so the file exists and
  // opens, yet fails in decoding.
  write("broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'j', 'u', 'n', 'k'});
  test::LogCapture log;
  AudioClipLibrary lib(dir_);
  EXPECT_FALSE(lib.get("broken"));
  EXPECT_FALSE(lib.get("broken"));
  const auto path = (dir_ / "broken.wav").string();
  EXPECT_EQ(log.warnings_containing(path), 1);
  EXPECT_EQ(log.warnings_containing("not a readable WAV"), 1);
}

TEST_F(AudioClipLibraryTest, NamesThatAreNotPlainStemsNeverTouchTheDisk) {
  write("ok.wav", wav_bytes(pcm16(100, 1), 22050, 1, 16));
  std::filesystem::create_directories(dir_ / "sub");
  write("sub/inner.wav", wav_bytes(pcm16(100, 1), 22050, 1, 16));
  test::LogCapture log;
  // The library is rooted in the subfolder, so "../ok" and "inner.wav" would both lead to real
  // files if joined to the root carelessly. A null therefore shows that the name was refused, not
  // that nothing was there.
  AudioClipLibrary lib(dir_ / "sub");
  for (const char* bad : {"../ok", "", "a b", "inner.wav", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(lib.get(bad));
  }
  // One warning for each of the five names above; the plain stem below still loads afterwards.
  EXPECT_EQ(log.warnings_containing("not a plain file stem"), 5);
  EXPECT_TRUE(lib.get("inner"));
}

TEST_F(AudioClipLibraryTest, MissingFolderListsNothing) {
  AudioClipLibrary lib(dir_ / "nowhere");
  EXPECT_TRUE(lib.available().empty());
}

}  // namespace
}  // namespace hf
