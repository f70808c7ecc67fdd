#include "platform/audio/mixer_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/silent_audio_backend.h"
#include "platform/audio/test_support.h"

namespace hf {
namespace {

std::shared_ptr<const AudioClip> tone(const std::string& name, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
  return AudioClip::from_samples(name, std::move(s), 22050, 1).clip;
}

/// Polls until `done` holds or `limit` passes; the dummy driver consumes audio in real time.
template <typename Fn>
bool eventually(Fn done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dummy driver mixes in real time without hardware, so this runs the same in CI.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudioBackend::OpenResult opened = MixerAudioBackend::open();
    if (!opened.backend) GTEST_SKIP() << "SDL_mixer did not open on the dummy driver: " << opened.error;
    audio = std::move(opened.backend);
  }
  std::unique_ptr<MixerAudioBackend> audio;
};

TEST_F(MixerBackendTest, OpensOnTheDummyDriver) {
  EXPECT_EQ(audio->driver(), "dummy");
  EXPECT_GT(audio->device_rate(), 0);
  EXPECT_EQ(audio->allocated_channels(), MixerAudioBackend::kInitialChannels);
}

TEST_F(MixerBackendTest, ClipPlaysToItsEndAndStopCutsIt) {
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("blip", 0.05));
  audio->play(s);
  EXPECT_TRUE(audio->is_playing(s));
  EXPECT_TRUE(eventually([&] { return !audio->is_playing(s); }, std::chrono::seconds(3)));

  audio->set_clip(s, tone("long", 5.0));
  audio->play(s);
  EXPECT_TRUE(audio->is_playing(s));
  audio->stop(s);
  EXPECT_FALSE(audio->is_playing(s));
}

TEST_F(MixerBackendTest, LoopingClipOutlivesItsLength) {
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("loop", 0.02));
  audio->set_loop(s, true);
  audio->play(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(audio->is_playing(s));
  audio->stop(s);
  EXPECT_FALSE(audio->is_playing(s));
}

TEST_F(MixerBackendTest, OneShotsOverlapTheOwnClipAndGrowTheChannelPool) {
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("music", 5.0));
  audio->set_loop(s, true);
  audio->play(s);
  auto shot = tone("shot", 2.0);
  const int burst = MixerAudioBackend::kInitialChannels + 8;
  for (int i = 0; i < burst; ++i) audio->play_one_shot(s, shot, 0.5f);
  EXPECT_TRUE(audio->is_playing(s)) << "one-shots must take free channels, not the source's own";
  EXPECT_GE(audio->allocated_channels(), burst + 1);

  audio->stop(s);
  EXPECT_FALSE(audio->is_playing(s));
  audio->destroy_source(s);  // halts its one-shots too; the clip memory must outlive no channel
}

TEST_F(MixerBackendTest, SourcesDoNotStopEachOther) {
  SourceId a = audio->create_source();
  SourceId b = audio->create_source();
  audio->set_clip(a, tone("a", 5.0));
  audio->set_clip(b, tone("b", 5.0));
  audio->play(a);
  audio->play(b);
  audio->stop(a);
  EXPECT_FALSE(audio->is_playing(a));
  EXPECT_TRUE(audio->is_playing(b));
  audio->destroy_source(a);
  SourceId c = audio->create_source();
  audio->stop(a);
  EXPECT_TRUE(audio->is_playing(b));
  EXPECT_FALSE(audio->is_playing(c));
}

TEST_F(MixerBackendTest, OnlyOneMixerAtATime) {
  MixerAudioBackend::OpenResult second = MixerAudioBackend::open();
  EXPECT_FALSE(second.backend);
  EXPECT_NE(second.error.find("already open"), std::string::npos) << second.error;
  audio.reset();
  EXPECT_TRUE(MixerAudioBackend::open().backend) << "closing the first must free the device again";
}

TEST(AudioBackendFactory, FallsBackToSilentAndSaysWhy) {
  test::LogCapture log;
  EXPECT_EQ(make_audio_backend(false)->name(), "silent");

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto backend = make_audio_backend(true);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(backend->name(), "silent");
  EXPECT_EQ(log.warnings_containing("running silent"), 1);
}

TEST(AudioBackendFactory, PicksTheMixerWhenADeviceOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = make_audio_backend(true);
  if (backend->name() != "mixer") GTEST_SKIP() << "no dummy audio driver in this SDL build";
  SourceId s = backend->create_source();
  EXPECT_TRUE(s.valid());
}

}  // namespace
}  // namespace hf
