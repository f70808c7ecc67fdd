// The game's device backend: sources made before the device opens move onto it with their
// loops still going, a machine with no sound output is silent from the first call, and a
// device that will not open leaves the game silent with the reason logged.

#include "platform/audio/device_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/test_support.h"
#include "support/environment.h"

namespace hf {
namespace {

using test::tone;

using test::Environment;

// ALSA names its playback devices like pcmC0D0p, with a final c instead for capture. The error
// code overload makes a missing /dev/snd an empty listing, so the answer is false and nothing is
// thrown.
bool machine_has_alsa_playback() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("pcmC", 0) == 0 && n.back() == 'p') return true;
  }
  return false;
}

TEST(DeviceAudioBackend, SourcesMadeBeforeTheDeviceOpensMoveOntoIt) {
  Environment env;
  // The driver must be chosen before start(), which begins opening the device.
  env.set("SDL_AUDIODRIVER", "dummy");
  auto audio = DeviceAudioBackend::start();
  ASSERT_TRUE(audio->opening());
  auto music = tone("music", 2.0);
  SourceId loop = audio->create_source();
  audio->set_clip(loop, music);
  audio->set_loop(loop, true);
  audio->set_placement(loop, 0.5f, -0.5f);
  audio->play(loop);
  SourceId idle = audio->create_source();
  audio->set_clip(idle, tone("click", 0.1));
  EXPECT_TRUE(audio->is_playing(loop)) << "a loop sounds in the stand-in before there is a device";
  SourceId jingle = audio->create_source();
  audio->play_one_shot(jingle, tone("old", 2.0), 1.0f);
  // The old one-shot lasts 2 s and would still be sounding after 0.6 s. If it is not carried over
  // to the device, that is because of its age, not because it had ended.
  audio->tick(0.6);
  audio->play_one_shot(jingle, tone("jingle", 2.0), 1.0f);

  audio->wait();
  if (!audio->on_device()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
  EXPECT_EQ(audio->name(), "mixer");
  EXPECT_TRUE(audio->is_playing(loop)) << "the loop carried on on the device, under the same handle";
  EXPECT_EQ(audio->voice_count(), 2) << "and the jingle just asked for is heard, the older one not";
  EXPECT_FALSE(audio->is_playing(idle));
  // No clip is set again here, so this also shows that an idle source kept its clip through the
  // move.
  audio->play(idle);
  EXPECT_TRUE(audio->is_playing(idle));
  EXPECT_EQ(audio->voice_count(), 3);
  // Handles given out after the move must not collide with those made before it.
  SourceId after = audio->create_source();
  EXPECT_TRUE(after.valid());
  EXPECT_NE(after, loop);
  EXPECT_NE(after, idle);
}

TEST(DeviceAudioBackend, NoSoundOutputMeansSilenceWithoutAProbe) {
  if (machine_has_alsa_playback()) GTEST_SKIP() << "this machine has a sound card";
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "hf_no_sound_server";
  std::filesystem::create_directories(empty);
  Environment env;
  env.set("SDL_AUDIODRIVER", nullptr);
  env.set("PULSE_SERVER", nullptr);
  // An empty runtime folder holds no socket of a per-user sound server, so one running on this
  // machine is not found there.
  env.set("XDG_RUNTIME_DIR", empty.c_str());
  if (std::filesystem::exists("/run/pulse/native")) GTEST_SKIP() << "a system-wide sound server runs here";
  EXPECT_FALSE(audio_output_may_exist());

  test::LogCapture log;
  const auto began = std::chrono::steady_clock::now();
  auto audio = DeviceAudioBackend::start();
  // Opening a device takes time; a start this quick, with opening() false, means none was tried.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(20));
  EXPECT_FALSE(audio->opening());
  EXPECT_EQ(audio->name(), "silent");
  EXPECT_EQ(log.warnings(), 0) << "a machine without sound is no fault";
  SourceId s = audio->create_source();
  audio->set_clip(s, tone("blip", 0.5));
  audio->play(s);
  audio->tick(0.25);
  EXPECT_TRUE(audio->is_playing(s));
  // 0.25 s and 0.3 s make 0.55 s, just past the end of the 0.5 s clip.
  audio->tick(0.3);
  EXPECT_FALSE(audio->is_playing(s)) << "the stand-in keeps time, so clips still end";
  std::filesystem::remove_all(empty);
}

TEST(DeviceAudioBackend, ADriverAskedForByNameIsTriedAndItsFailureExplained) {
  Environment env;
  env.set("SDL_AUDIODRIVER", "no-such-driver");
  // A driver named explicitly counts as possible output even if it does not exist. That way the
  // attempt is made and its failure logged, where a machine without sound stays quiet.
  EXPECT_TRUE(audio_output_may_exist());
  test::LogCapture log;
  auto audio = DeviceAudioBackend::start();
  // Made before wait(), so this handle has to survive the failed opening; it is used again below.
  SourceId s = audio->create_source();
  audio->wait();
  EXPECT_EQ(audio->name(), "silent");
  EXPECT_EQ(log.warnings_containing("running silent"), 1);
  audio->set_clip(s, tone("blip", 0.5));
  audio->play(s);
  EXPECT_TRUE(audio->is_playing(s)) << "the handle made while opening still works";
}

}  // namespace
}  // namespace hf
