/*
 * Drives the silent backend by hand and reads the outcome back from its event log, its voice list,
 * its clock and the captured warnings. A test creates or reuses a source, gives it a clip, calls
 * play or play_one_shot, then moves time with advance(), so expected times are exact and no real
 * waiting takes place. GoogleTest builds a new fixture for each test, so sources and events do not
 * carry over. The second half derives from the first fixture, keeping its source and clips, and
 * adds placement, pitch and the competition for voices.
 */
#include "platform/audio/silent_audio_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/test_support.h"

namespace hf {
namespace {

/// A silent clip of `seconds` at the lowest accepted rate: tiny, and lengths stay exact.
std::shared_ptr<const AudioClip> clip(const std::string& name, double seconds) {
  // The cast cuts off any part of a frame: 2.0 s gives 8000 frames and 0.1 s gives 400. The clip
  // is mono, so the sample vector needs one entry per frame.
  auto frames = static_cast<size_t>(seconds * 4000);
  return AudioClip::from_samples(name, std::vector<int16_t>(frames, 0), 4000, 1).value();
}

class SilentBackendTest : public ::testing::Test {
 protected:
  // Must stay above src: members are initialised in declaration order, and src is created by
  // calling audio.
  SilentAudioBackend audio;
  SourceId src = audio.create_source();
  std::shared_ptr<const AudioClip> music = clip("music", 2.0);
  std::shared_ptr<const AudioClip> click = clip("click", 0.1);
};

TEST_F(SilentBackendTest, RecordsPlaysOneShotsAndStopsWithClipVolumeAndTime) {
  audio.set_clip(src, music);
  audio.set_volume(src, 0.5f);
  // Set before play() so that the logged volumes include it.
  audio.set_master_volume(0.8f);
  audio.play(src);
  audio.advance(0.25);
  audio.play_one_shot(src, click, 0.5f);
  audio.advance(0.25);
  audio.stop(src);

  const auto& ev = audio.events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, AudioEventKind::kPlay);
  EXPECT_EQ(ev[0].clip, "music");
  // Source volume times master volume: 0.5 * 0.8 = 0.4. The scale stays 1 because the source's own
  // clip has none.
  EXPECT_FLOAT_EQ(ev[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(ev[0].volume_scale, 1.0f);
  EXPECT_DOUBLE_EQ(ev[0].time, 0.0);
  EXPECT_EQ(ev[1].kind, AudioEventKind::kOneShot);
  EXPECT_EQ(ev[1].clip, "click");
  // The one-shot's own scale is multiplied in as well: 0.5 * 0.8 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(ev[1].volume, 0.2f);
  EXPECT_FLOAT_EQ(ev[1].volume_scale, 0.5f);
  EXPECT_DOUBLE_EQ(ev[1].time, 0.25);
  EXPECT_EQ(ev[2].kind, AudioEventKind::kStop);
  EXPECT_EQ(ev[2].clip, "music");
  EXPECT_DOUBLE_EQ(ev[2].time, 0.5);
  for (const AudioEvent& e : ev) EXPECT_EQ(e.source, src);
}

TEST_F(SilentBackendTest, ClipEndsAfterItsLengthUnlessLooping) {
  audio.set_clip(src, music);
  audio.play(src);
  // The two steps straddle the end of the 2 s clip: 1.99 s is still inside it, 2.01 s is past it.
  audio.advance(1.99);
  EXPECT_TRUE(audio.is_playing(src));
  audio.advance(0.02);
  EXPECT_FALSE(audio.is_playing(src));

  // Set while nothing plays and before play(), since the flag is taken up when a play starts.
  audio.set_loop(src, true);
  audio.play(src);
  audio.advance(3600.0);
  EXPECT_TRUE(audio.is_playing(src)) << "a looping source plays until stopped";
  audio.stop(src);
  EXPECT_FALSE(audio.is_playing(src));
}

TEST_F(SilentBackendTest, PlayRestartsFromTheBeginning) {
  audio.set_clip(src, music);
  audio.play(src);
  audio.advance(1.5);
  audio.play(src);
  // The steps add up to 3 s, more than the clip's length, so the source still sounds only if the
  // second play went back to zero and now stands at 1.5 s.
  audio.advance(1.5);
  EXPECT_TRUE(audio.is_playing(src)) << "the second play starts the 2 s clip over";
}

TEST_F(SilentBackendTest, OneShotOverlapsWithoutInterruptingTheOwnClip) {
  audio.set_clip(src, music);
  audio.play(src);
  audio.play_one_shot(src, click, 1.0f);
  audio.play_one_shot(src, click, 1.0f);
  EXPECT_TRUE(audio.is_playing(src));
  // Both shots use the same clip on the same source and are still counted separately; a second
  // shot does not replace the first.
  EXPECT_EQ(audio.active_one_shots(src), 2);
  // 0.2 s outlasts the 0.1 s clicks but not the 2 s music, so the shots end on their own while the
  // source's clip goes on.
  audio.advance(0.2);
  EXPECT_EQ(audio.active_one_shots(src), 0);
  EXPECT_TRUE(audio.is_playing(src));

  SourceId bare = audio.create_source();
  audio.play_one_shot(bare, click, 1.0f);
  EXPECT_FALSE(audio.is_playing(bare)) << "one-shots are not the source's own clip";
}

TEST_F(SilentBackendTest, LoopFlagWaitsForTheNextPlay) {
  audio.set_clip(src, music);
  audio.play(src);
  // The running play keeps the non-looping state it began with, so 2.5 s takes it past its 2 s
  // end. The second play picks the flag up and after 2.5 s is half a second into its second round.
  audio.set_loop(src, true);
  audio.advance(2.5);
  EXPECT_FALSE(audio.is_playing(src));
  audio.play(src);
  audio.advance(2.5);
  EXPECT_TRUE(audio.is_playing(src));
}

TEST_F(SilentBackendTest, ChangingOrClearingTheClipStopsIt) {
  audio.set_clip(src, music);
  audio.play(src);
  // Putting another clip on a playing source stops it and does not start the new one.
  audio.set_clip(src, click);
  EXPECT_FALSE(audio.is_playing(src));
  audio.set_clip(src, nullptr);
  audio.play(src);
  EXPECT_FALSE(audio.is_playing(src));
  EXPECT_EQ(audio.events().back().clip, "") << "a play with no clip is still on record";
}

TEST_F(SilentBackendTest, NullOneShotIsSilentAndUnrecorded) {
  test::LogCapture log;
  // A null clip is accepted as an argument: the call leaves neither an event nor a warning.
  audio.play_one_shot(src, nullptr, 1.0f);
  EXPECT_TRUE(audio.events().empty());
  EXPECT_EQ(log.warnings(), 0) << "the library already warned when the clip failed to load";
}

TEST_F(SilentBackendTest, VolumesAreClampedWithAWarning) {
  test::LogCapture log;
  audio.set_clip(src, music);
  // Out-of-range volumes are pulled to the nearest end of 0 to 1: 3.0 becomes 1.0 and the master's
  // -1.0 becomes 0.0.
  audio.set_volume(src, 3.0f);
  audio.set_master_volume(-1.0f);
  EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);
  // Back to full before playing; with the master still at 0 the logged volumes would be 0 whatever
  // the source volume was clamped to.
  audio.set_master_volume(1.0f);
  audio.play(src);
  // A NaN scale counts as 0, yet the shot still gets its event, which is why the second entry can
  // be read below.
  audio.play_one_shot(src, click, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(audio.events()[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(audio.events()[1].volume, 0.0f);
  EXPECT_EQ(log.warnings_containing("set_volume"), 1);
  EXPECT_EQ(log.warnings_containing("master volume"), 1);
  EXPECT_EQ(log.warnings_containing("NaN"), 1);
}

TEST_F(SilentBackendTest, DestroyedHandlesAreRefusedEvenAfterTheSlotIsReused) {
  test::LogCapture log;
  audio.destroy_source(src);
  SourceId reused = audio.create_source();
  ASSERT_TRUE(reused.valid());
  // A handle must differ from the earlier one even if it lands in the same slot, or a stale copy
  // would control the new owner's sound.
  EXPECT_NE(reused, src);
  audio.set_clip(reused, music);
  audio.play(reused);
  audio.stop(src);  // must not reach the new owner
  EXPECT_TRUE(audio.is_playing(reused));
  EXPECT_FALSE(audio.is_playing(src));
  audio.destroy_source(src);
  audio.play(SourceId{});
  // Four calls are made with a dead handle: stop, is_playing, the second destroy and play with a
  // default SourceId. Queries warn too, so adding another call on src changes this number.
  EXPECT_EQ(log.warnings_containing("unknown source"), 4);
}

TEST(SilentBackend, SourcePoolIsBoundedAndRecovers) {
  test::LogCapture log;
  SilentAudioBackend audio;
  std::vector<SourceId> ids;
  // Fills the pool exactly; the next request gets an invalid handle and one warning, and freeing a
  // single source makes room again.
  for (uint32_t i = 0; i < kMaxSources; ++i) ids.push_back(audio.create_source());
  EXPECT_TRUE(ids.back().valid());
  EXPECT_FALSE(audio.create_source().valid());
  EXPECT_EQ(log.warnings_containing("sources are in use"), 1);
  audio.destroy_source(ids[7]);
  EXPECT_TRUE(audio.create_source().valid());
}

TEST(SilentBackend, EventLogStaysBoundedKeepingTheNewest) {
  SilentAudioBackend audio;
  SourceId s = audio.create_source();
  for (size_t i = 0; i < SilentAudioBackend::kMaxEvents + 10; ++i) {
    audio.advance(1.0);
    // Stopping a source that plays nothing is still logged, so each pass adds one event with its
    // own time.
    audio.stop(s);
  }
  EXPECT_LE(audio.events().size(), SilentAudioBackend::kMaxEvents);
  // Kept and dropped events must add up to the number of stops. The last one carrying the current
  // time shows that the old end of the log is what goes.
  EXPECT_EQ(audio.events().size() + audio.dropped_events(), SilentAudioBackend::kMaxEvents + 10);
  EXPECT_DOUBLE_EQ(audio.events().back().time, audio.now());
}

TEST(SilentBackend, TimeNeverRunsBackwards) {
  test::LogCapture log;
  SilentAudioBackend audio;
  audio.advance(1.0);
  audio.advance(-0.5);
  // Infinity is refused like a negative step, with a warning; had it been added, the clock could
  // never return to a finite time.
  audio.advance(std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(audio.now(), 1.0);
  EXPECT_EQ(log.warnings_containing("advance"), 2);
}

}  // namespace
}  // namespace hf

// ---- placement, pitch and the voice limits

namespace hf {
namespace {

class SilentMixTest : public SilentBackendTest {
 protected:
  /// A new source placed at `gain` and `pan`.
  SourceId placed(float gain, float pan) {
    SourceId s = audio.create_source();
    audio.set_placement(s, gain, pan);
    return s;
  }
  // Counts voices by clip name, whether they come from a source's own clip or from a one-shot.
  int sounding(const std::string& name) const {
    int n = 0;
    for (const VoiceState& v : audio.voices()) n += v.clip == name ? 1 : 0;
    return n;
  }
};

TEST_F(SilentMixTest, PlacementSetsTheEarsOfWhatPlaysAndWhatIsPlaying) {
  SourceId right = placed(1.0f, 1.0f);
  SourceId far_left = placed(0.2f, -1.0f);
  // At pan 1 the right ear keeps the full gain and the left drops to 1 - kPanDepth. The far
  // source's near ear gets its whole gain, 0.2.
  audio.play_one_shot(right, click, 1.0f);
  audio.play_one_shot(far_left, click, 1.0f);
  const AudioEvent& r = audio.events()[0];
  const AudioEvent& l = audio.events()[1];
  EXPECT_FLOAT_EQ(r.right(), 1.0f);
  EXPECT_FLOAT_EQ(r.left(), 1.0f - kPanDepth);
  EXPECT_GT(r.right(), l.left()) << "near on the right beats far on the left";
  EXPECT_FLOAT_EQ(l.left(), 0.2f);

  audio.set_clip(right, music);
  audio.set_loop(right, true);
  audio.play(right);
  // No time has passed, so the click and the loop on this source both still sound, and both must
  // take the new gain and pan.
  audio.set_placement(right, 0.5f, -0.5f);
  for (const VoiceState& v : audio.voices()) {
    if (v.source != right) continue;
    EXPECT_FLOAT_EQ(v.volume, 0.5f) << v.clip << ": a move applies to what already sounds";
    EXPECT_FLOAT_EQ(v.pan, -0.5f);
  }
}

TEST_F(SilentMixTest, PitchIsTheLoopsOwnAndClamped) {
  test::LogCapture log;
  audio.set_clip(src, music);
  audio.set_loop(src, true);
  audio.play(src);
  audio.play_one_shot(src, click, 1.0f);
  audio.set_pitch(src, 1.5f);
  // Only the source's own clip follows set_pitch(); the click on the same source stays at 1.
  for (const VoiceState& v : audio.voices()) EXPECT_FLOAT_EQ(v.pitch, v.own_clip ? 1.5f : 1.0f) << v.clip;
  audio.set_pitch(src, 100.0f);
  EXPECT_FLOAT_EQ(audio.sources().front().second.settings.pitch, kMaxPitch);
}

TEST_F(SilentMixTest, ABurstOfShotsNeverTakesMoreThanTheVoices) {
  std::vector<std::shared_ptr<const AudioClip>> shots;
  // Forty different names keep the per-clip stacking limit out of play, so that only the total
  // number of voices decides. With src and the faint source the test holds 42 sources, so
  // kMaxSources must not fall below that.
  for (int i = 0; i < 40; ++i) shots.push_back(clip("shot" + std::to_string(i), 1.0));
  for (int i = 0; i < 40; ++i) {
    audio.play_one_shot(placed(0.5f, 0.0f), shots[static_cast<size_t>(i)], 1.0f);
    EXPECT_LE(audio.voice_count(), kMaxVoices);
  }
  EXPECT_EQ(audio.voice_count(), kMaxVoices);
  EXPECT_EQ(sounding("shot0"), 0) << "of equals, the oldest gives way";
  EXPECT_EQ(sounding("shot39"), 1);

  // At 0.1 against shots of 0.5 the click is refused. The same source's own clip does get in, and
  // since the count stays at the maximum, a sounding shot had to give way.
  SourceId faint = placed(0.1f, 0.0f);
  audio.play_one_shot(faint, click, 1.0f);
  EXPECT_EQ(audio.events().back().kind, AudioEventKind::kRefused) << "a fainter sound does not push a louder one out";
  audio.set_clip(faint, music);
  audio.play(faint);
  EXPECT_TRUE(audio.is_playing(faint)) << "but a source's own clip always gets a voice";
  EXPECT_EQ(audio.voice_count(), kMaxVoices);
}

TEST_F(SilentMixTest, OneClipStacksOnlyAFewDeepAndTheLoudestStay) {
  auto rifle = clip("rifle", 1.0);
  // With three places for one clip, 0.9, 0.3 and 0.6 fill them, 0.5 replaces 0.3, 0.2 is turned
  // away and 1.0 replaces 0.5.
  const float gains[] = {0.9f, 0.3f, 0.6f, 0.5f, 0.2f, 1.0f};
  for (float g : gains) audio.play_one_shot(placed(g, 0.0f), rifle, 1.0f);
  std::vector<float> left;
  for (const VoiceState& v : audio.voices()) left.push_back(v.volume);
  // Sorted because the order in which voices are listed is not what is being checked.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<float>{0.6f, 0.9f, 1.0f}));
}

TEST_F(SilentMixTest, ASoundTooFarToHearTakesNoVoice) {
  // Gain 0 makes the shot inaudible whatever the pan, and a one-shot cannot become audible later
  // by looping, so it is refused at the start.
  audio.play_one_shot(placed(0.0f, 0.7f), click, 1.0f);
  EXPECT_EQ(audio.events().back().kind, AudioEventKind::kRefused);
  EXPECT_EQ(audio.voice_count(), 0);
  SourceId loop = placed(0.0f, 0.0f);
  audio.set_clip(loop, music);
  audio.set_loop(loop, true);
  audio.play(loop);
  EXPECT_TRUE(audio.is_playing(loop)) << "a far loop keeps running, to be heard as the player nears";
}

}  // namespace
}  // namespace hf
