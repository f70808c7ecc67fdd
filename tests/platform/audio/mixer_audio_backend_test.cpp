/*
 * Runs the SDL_mixer backend on SDL's dummy driver and checks playback, the voice limit, the
 * signal after the final mix and the factory that chooses a backend. The dummy driver consumes
 * audio in real time, so tests sleep or poll instead of stepping a clock. Only one mixer can be
 * open at a time, so each fixture owns its backend and must release it before another opens.
 */
#include "platform/audio/mixer_audio_backend.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/audio/backend_choice.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/audio/test_support.h"

namespace hf {
namespace {

using test::tone;

/// Polls until `done` holds or `limit` passes; the dummy driver consumes audio in real time.
template <typename Fn>
bool eventually(Fn done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A last look after the deadline, so that a condition that came true during the final sleep
  // still counts.
  return done();
}

class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dummy driver mixes in real time without hardware, so this runs the same in CI.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudioBackend::OpenResult opened = MixerAudioBackend::open();
    // Skipping in SetUp keeps the test body from running, so the bodies can use the backend
    // without a null check.
    if (!opened.backend) GTEST_SKIP() << "SDL_mixer did not open on the dummy driver: " << opened.error;
    audio = std::move(opened.backend);
  }
  std::unique_ptr<MixerAudioBackend> audio;
};

TEST_F(MixerBackendTest, OpensOnTheDummyDriver) {
  EXPECT_EQ(audio->driver(), "dummy");
  EXPECT_GT(audio->device_rate(), 0);
  EXPECT_EQ(audio->allocated_channels(), kMaxVoices);
}

TEST_F(MixerBackendTest, ClipPlaysToItsEndAndStopCutsIt) {
  SourceId s = audio->create_source();
  // A clip of 0.05 s ends by itself well within the 3 s allowed below, even on a busy machine.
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
  // More than seven lengths of the 0.02 s clip, so without looping it would have ended long ago.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(audio->is_playing(s));
  audio->stop(s);
  EXPECT_FALSE(audio->is_playing(s));
}

TEST_F(MixerBackendTest, ABurstOfOneShotsStaysWithinTheVoicesAndLeavesTheLoopAlone) {
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("music", 5.0));
  audio->set_loop(s, true);
  audio->play(s);
  std::vector<std::shared_ptr<const AudioClip>> shots;
  // The clips are built before any is played, so the calls follow each other quickly and the 0.5 s
  // shots overlap, which is what fills the voices.
  for (int i = 0; i < 40; ++i) shots.push_back(tone("shot" + std::to_string(i), 0.5));
  for (const auto& shot : shots) audio->play_one_shot(s, shot, 0.5f);
  EXPECT_EQ(audio->voice_count(), kMaxVoices);
  EXPECT_TRUE(audio->is_playing(s)) << "one-shots give way to each other, never to the source's own loop";

  SourceId other = audio->create_source();
  audio->set_clip(other, tone("engine", 5.0));
  audio->play(other);
  EXPECT_TRUE(audio->is_playing(other)) << "a new own clip takes a one-shot's place";
  EXPECT_EQ(audio->voice_count(), kMaxVoices);
  audio->destroy_source(s);  // halts its one-shots too; the clip memory must outlive no channel
  // The one voice left is the clip on the other source.
  EXPECT_EQ(audio->voice_count(), 1);
}

// What reaches the device, taken after SDL_mixer's final mix: energy per ear and how often the
// left ear's signal crosses zero (its pitch).
class DeviceOutput {
 public:
  // The sides hold sums of squared samples, not averages, so they grow with listening time;
  // compare measures taken over like durations. The crossings are a plain count until listen()
  // divides them by the frames heard.
  struct Measure {
    double left = 0.0, right = 0.0;
    double crossings_per_frame = 0.0;
  };
  DeviceOutput() { Mix_SetPostMix(&DeviceOutput::take, this); }
  // Unhooks the callback before the members go, since the audio thread would otherwise keep
  // calling take() with a dead object. A test's local instance also goes before the fixture closes
  // the mixer.
  ~DeviceOutput() { Mix_SetPostMix(nullptr, nullptr); }
  /// Lets a buffer or two pass for a change to reach the output, then listens for `ms`.
  Measure listen(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    {
      // The lock covers just the reset. Held through the sleep below, it would block the audio
      // callback and nothing would be measured.
      std::lock_guard lock(mutex_);
      sum_ = {};
      frames_ = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::lock_guard lock(mutex_);
    Measure m = sum_;
    // With no frames heard the count stays as it is, which avoids dividing by zero.
    if (frames_ > 0) m.crossings_per_frame /= static_cast<double>(frames_);
    return m;
  }

 private:
  // Called on SDL's audio thread, hence the lock. It reads the stream as interleaved 16-bit
  // stereo: 4096 bytes are 2048 samples, or 1024 frames.
  static void SDLCALL take(void* self, Uint8* stream, int len) {
    auto* out = static_cast<DeviceOutput*>(self);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    std::lock_guard lock(out->mutex_);
    for (int i = 0; i + 1 < len / 2; i += 2) {
      out->sum_.left += static_cast<double>(s[i]) * s[i];
      out->sum_.right += static_cast<double>(s[i + 1]) * s[i + 1];
      // A change of sign on the left, with zero counted as positive. The last sample is kept
      // between calls, so a crossing at the border of two buffers is not lost.
      if ((s[i] >= 0) != (out->last_ >= 0)) out->sum_.crossings_per_frame += 1.0;
      out->last_ = s[i];
      ++out->frames_;
    }
  }
  std::mutex mutex_;
  Measure sum_;
  long frames_ = 0;
  int16_t last_ = 0;
};

TEST_F(MixerBackendTest, PlacementAndPitchReachTheSpeakers) {
  if (audio->device_channels() < 2) GTEST_SKIP() << "the dummy device opened in mono";
  DeviceOutput out;
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("drone", 1.0));
  audio->set_loop(s, true);
  audio->play(s);

  audio->set_placement(s, 1.0f, 1.0f);
  const DeviceOutput::Measure right = out.listen(150);
  // These are energies, so a factor of 4 means twice the amplitude.
  EXPECT_GT(right.right, 4.0 * right.left) << "hard right: the left ear gets a quarter of the level";
  audio->set_placement(s, 1.0f, -1.0f);
  const DeviceOutput::Measure left = out.listen(150);
  EXPECT_GT(left.left, 4.0 * left.right);

  // Back to the centre: this measure is the baseline for both the pitch and the silence checks.
  audio->set_placement(s, 1.0f, 0.0f);
  const DeviceOutput::Measure level = out.listen(150);
  audio->set_pitch(s, 2.0f);
  const DeviceOutput::Measure octave = out.listen(150);
  // Guards the division below; a silent output would have no crossings.
  ASSERT_GT(level.crossings_per_frame, 0.0);
  // A tone crosses zero twice a cycle, so doubling its frequency doubles the crossings per frame.
  // The margin of 0.3 allows for the short listening window.
  EXPECT_NEAR(octave.crossings_per_frame / level.crossings_per_frame, 2.0, 0.3) << "pitch 2 is an octave up";
  EXPECT_TRUE(audio->is_playing(s)) << "changing the pitch does not restart or stop the loop";

  audio->set_placement(s, 0.0f, 0.0f);
  const DeviceOutput::Measure gone = out.listen(100);
  EXPECT_LT(gone.left + gone.right, 1e-6 * (level.left + level.right)) << "beyond its reach a source is silent";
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
  // The handle is stale by now: its source is gone and a new one has been made since. Stopping it
  // must not reach the source that is still playing.
  audio->stop(a);
  EXPECT_TRUE(audio->is_playing(b));
  EXPECT_FALSE(audio->is_playing(c));
}

TEST_F(MixerBackendTest, OnlyOneMixerAtATime) {
  MixerAudioBackend::OpenResult second = MixerAudioBackend::open();
  EXPECT_FALSE(second.backend);
  EXPECT_NE(second.error.find("already open"), std::string::npos) << second.error;
  // Releases the fixture's own mixer; the device can be opened again only after that.
  audio.reset();
  EXPECT_TRUE(MixerAudioBackend::open().backend) << "closing the first must free the device again";
}

TEST(AudioBackendFactory, FallsBackToSilentAndSaysWhy) {
  test::LogCapture log;
  // Asking for no sound gives the silent backend directly. The count of one at the end covers both
  // calls, so this one must not log that it is running silent.
  EXPECT_EQ(make_audio_backend(false)->name(), "silent");

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto backend = make_audio_backend(true);
  // Cleared at once, so that later tests in the same process do not inherit the driver that cannot
  // open.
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
