// Checks the clips in assets/sounds as the game will meet them: every file decodes, the names
// the game asks for exist, lengths are plausible, one-shots start and end without a click and
// loops join without a seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/audio/audio_clip_library.h"
#include "platform/audio/test_support.h"

namespace hf {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(HF_SOURCE_DIR) / "assets" / "sounds";

bool is_loop(const std::string& name) { return name.ends_with("_loop"); }

double rms(std::span<const int16_t> s) {
  double sum = 0.0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(ShippedSounds, EveryFileDecodesWithoutWarnings) {
  test::LogCapture log;
  AudioClipLibrary lib(kSounds);
  const auto names = lib.available();
  ASSERT_FALSE(names.empty()) << "no clips in " << kSounds;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto clip = lib.get(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sample_rate(), 22050);
    EXPECT_GT(clip->length_seconds(), 0.03);
    EXPECT_LT(clip->length_seconds(), 30.5);
  }
  EXPECT_EQ(log.warnings(), 0);
}

TEST(ShippedSounds, ClipsTheGameAsksForExistWithPlausibleLengths) {
  struct Want {
    std::string name;
    double min_s, max_s;
  };
  std::vector<Want> wants = {
      {"button_click", 0.02, 0.2},     {"level_complete", 1.0, 4.0}, {"level_failed", 1.0, 4.0},
      {"music_loop", 20.0, 30.0},      {"menu_music_loop", 10.0, 30.0}, {"car_engine_loop", 0.5, 5.0},
      {"helicopter_loop", 0.5, 5.0},   {"reload", 0.4, 2.5},         {"cage_hit", 0.2, 2.0},
      {"bomb_planted", 0.2, 2.0},      {"bomb_defused", 0.2, 2.0},   {"enemy_win", 0.5, 4.0},
  };
  for (const char* vo : {"vo_01", "vo_02", "vo_03", "vo_04", "vo_05", "vo_06", "vo_death_01", "vo_death_02", "vo_death_03"}) {
    wants.push_back({vo, 0.3, 2.5});
  }
  for (const char* w : {"whistle_01", "whistle_02", "whistle_03"}) wants.push_back({w, 0.2, 2.0});
  for (const char* b : {"birds_01", "birds_02", "birds_03"}) wants.push_back({b, 0.3, 3.0});
  for (const char* animal : {"bear", "lion", "elephant", "wolf", "rhino", "stag", "bull", "kingkong", "giraffe",
                             "zebra", "dino"}) {
    wants.push_back({std::string(animal) + "_attack", 0.5, 3.0});
    wants.push_back({std::string(animal) + "_death", 0.5, 3.0});
  }
  for (const char* gun : {"pistol", "rifle", "shotgun", "sniper", "smg", "assault", "bow", "crossbow"}) {
    wants.push_back({std::string("gun_") + gun, 0.15, 2.0});
  }

  AudioClipLibrary lib(kSounds);
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    auto clip = lib.get(w.name);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length_seconds(), w.min_s);
    EXPECT_LE(clip->length_seconds(), w.max_s);
  }
}

TEST(ShippedSounds, OneShotsStartAndEndInSilence) {
  // A clip that begins or ends away from zero clicks every time it plays.
  constexpr int kClickThreshold = 32767 / 50;
  AudioClipLibrary lib(kSounds);
  for (const std::string& name : lib.available()) {
    if (is_loop(name)) continue;
    SCOPED_TRACE(name);
    auto clip = lib.get(name);
    ASSERT_TRUE(clip);
    const auto s = clip->samples();
    EXPECT_LE(std::abs(s.front()), kClickThreshold);
    EXPECT_LE(std::abs(s.back()), kClickThreshold);
  }
}

TEST(ShippedSounds, LoopsJoinWithoutASeam) {
  AudioClipLibrary lib(kSounds);
  int loops = 0;
  for (const std::string& name : lib.available()) {
    if (!is_loop(name)) continue;
    ++loops;
    SCOPED_TRACE(name);
    auto clip = lib.get(name);
    ASSERT_TRUE(clip);
    const auto s = clip->samples();
    // The jump from the last sample to the first must look like any other step in the clip...
    double step_sq = 0.0;
    for (size_t i = 1; i < s.size(); ++i) {
      const double d = static_cast<double>(s[i]) - s[i - 1];
      step_sq += d * d;
    }
    const double typical_step = std::sqrt(step_sq / static_cast<double>(s.size() - 1));
    EXPECT_LE(std::abs(static_cast<double>(s.front()) - s.back()), 4.0 * typical_step + 64.0);
    // ...and the loudness either side of the join must match, or the loop audibly pumps. The
    // window spans a beat or more, so music's louder downbeat does not count as pumping.
    const size_t window = std::min(s.size() / 4, static_cast<size_t>(clip->sample_rate()));
    const double head = rms(s.first(window)), tail = rms(s.last(window));
    EXPECT_GT(head, 0.5 * tail);
    EXPECT_LT(head, 2.0 * tail);
  }
  EXPECT_GE(loops, 4);
}

TEST(ShippedSounds, FolderStaysSmall) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSounds)) total += entry.file_size();
  EXPECT_LT(total, 6u * 1024u * 1024u);
}

}  // namespace
}  // namespace hf
