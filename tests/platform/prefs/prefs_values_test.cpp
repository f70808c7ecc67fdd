#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::LogCapture;
using test::RawDb;
using test::TempDir;

Prefs open_or_fail(const std::filesystem::path& path) {
  PrefsOpenResult opened = Prefs::open(path);
  EXPECT_TRUE(opened.prefs.has_value()) << opened.error;
  EXPECT_TRUE(opened.moved_aside.empty()) << opened.moved_aside;
  return opened.prefs ? std::move(*opened.prefs) : Prefs::open_in_memory();
}

const std::vector<std::int32_t> kInts = {0,
                                         1,
                                         -1,
                                         1000000,
                                         std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
const std::vector<float> kFloats = {0.5f,
                                    -0.0f,
                                    0.1f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};
const std::vector<std::string> kStrings = {
    "",
    "French",
    "12",  // looks like a number but must stay text
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
    std::string("nul\0inside", 10),
    std::string(100000, 'x'),
};

void write_all(Prefs& prefs) {
  for (std::size_t i = 0; i < kInts.size(); ++i) prefs.set_int("int" + std::to_string(i), kInts[i]);
  for (std::size_t i = 0; i < kFloats.size(); ++i)
    prefs.set_float("float" + std::to_string(i), kFloats[i]);
  for (std::size_t i = 0; i < kStrings.size(); ++i)
    prefs.set_string("str" + std::to_string(i), kStrings[i]);
}

void expect_all(const Prefs& prefs, const char* when) {
  SCOPED_TRACE(when);
  for (std::size_t i = 0; i < kInts.size(); ++i) {
    EXPECT_EQ(prefs.get_int("int" + std::to_string(i), 77), kInts[i]) << "int case " << i;
  }
  for (std::size_t i = 0; i < kFloats.size(); ++i) {
    const float got = prefs.get_float("float" + std::to_string(i), 77.0f);
    if (std::isnan(kFloats[i])) {
      EXPECT_TRUE(std::isnan(got)) << "float case " << i << " got " << got;
    } else {
      EXPECT_EQ(got, kFloats[i]) << "float case " << i;
      EXPECT_EQ(std::signbit(got), std::signbit(kFloats[i])) << "float case " << i;
    }
  }
  for (std::size_t i = 0; i < kStrings.size(); ++i) {
    EXPECT_EQ(prefs.get_string("str" + std::to_string(i), "default"), kStrings[i])
        << "string case " << i;
  }
}

TEST(PrefsValues, EveryTypeRoundTripsAndSurvivesReopen) {
  TempDir dir;
  {
    Prefs prefs = open_or_fail(dir / "prefs.sqlite3");
    write_all(prefs);
    expect_all(prefs, "same session");
  }
  Prefs reopened = open_or_fail(dir / "prefs.sqlite3");
  expect_all(reopened, "after reopen");
}

TEST(PrefsValues, InMemoryStoreHoldsValuesWhileAlive) {
  Prefs prefs = Prefs::open_in_memory();
  write_all(prefs);
  expect_all(prefs, "in memory");
}

TEST(PrefsValues, AbsentKeysReadAsTheGivenDefault) {
  Prefs prefs = Prefs::open_in_memory();
  EXPECT_EQ(prefs.get_int("UnlockedMissions", 1), 1);
  EXPECT_EQ(prefs.get_int("Gold"), 0);
  EXPECT_EQ(prefs.get_float("Rotation_Sensitivity", 0.5f), 0.5f);
  EXPECT_EQ(prefs.get_float("Rotation_Sensitivity"), 0.0f);
  EXPECT_EQ(prefs.get_string("setlanguage"), "");
  EXPECT_EQ(prefs.get_string("FutureDate", "earliest"), "earliest");
  EXPECT_FALSE(prefs.has_key("Gold"));
}

TEST(PrefsValues, StoredEmptyTextIsNotAbsent) {
  // The daily reward clears "FutureDate" to empty text; that must not turn back into a default.
  Prefs prefs = Prefs::open_in_memory();
  prefs.set_string("FutureDate", "");
  EXPECT_TRUE(prefs.has_key("FutureDate"));
  EXPECT_EQ(prefs.get_string("FutureDate", "default"), "");
}

TEST(PrefsValues, KeysAreExactBytes) {
  Prefs prefs = Prefs::open_in_memory();
  const std::vector<std::pair<std::string, std::int32_t>> keys = {
      {"Gold", 1},
      {"gold", 2},
      {"GOLD", 3},
      {"Weapon_Sub_Item1", 4},
      {"Weapon_Sub_Item10", 5},
      {"", 6},
      {" Gold", 7},
      {std::string("Go\0ld", 5), 8},
  };
  for (const auto& [key, value] : keys) prefs.set_int(key, value);
  for (const auto& [key, value] : keys)
    EXPECT_EQ(prefs.get_int(key, -1), value) << "key '" << key << "'";
  EXPECT_EQ(prefs.get_int("gOLD", -1), -1);
  EXPECT_EQ(prefs.get_int(std::string_view(), -1), 6) << "a default string_view is the empty key";
}

TEST(PrefsValues, KeyIsReadOnlyWithTheTypeItWasWritten) {
  LogCapture log;
  Prefs prefs = Prefs::open_in_memory();
  prefs.set_int("Gold", 7);
  prefs.set_float("Rotation_Sensitivity", 2.5f);
  prefs.set_string("setlanguage", "Dutch");

  EXPECT_EQ(prefs.get_float("Gold", -1.0f), -1.0f);
  EXPECT_EQ(prefs.get_string("Gold", "d"), "d");
  EXPECT_EQ(prefs.get_int("Rotation_Sensitivity", -1), -1);
  EXPECT_EQ(prefs.get_string("Rotation_Sensitivity", "d"), "d");
  EXPECT_EQ(prefs.get_int("setlanguage", -1), -1);
  EXPECT_EQ(prefs.get_float("setlanguage", -1.0f), -1.0f);
  EXPECT_TRUE(prefs.has_key("Gold"));

  // A game loop may repeat the wrong read every frame: the log hears about it once.
  for (int frame = 0; frame < 5; ++frame) prefs.get_float("Gold", 0.0f);
  EXPECT_EQ(log.count({"debug", "\"Gold\"", "stored as int", "read as float"}), 1);

  // Writing another type replaces the value and its type.
  prefs.set_string("Gold", "lots");
  EXPECT_EQ(prefs.get_int("Gold", -1), -1);
  EXPECT_EQ(prefs.get_string("Gold"), "lots");
}

TEST(PrefsValues, ObserverSeesEverySuccessfulWrite) {
  Prefs prefs = Prefs::open_in_memory();
  std::vector<std::tuple<std::string, std::string, std::string>> seen;
  prefs.set_write_observer([&](std::string_view key, std::string_view type, std::string_view text) {
    seen.emplace_back(key, type, text);
  });
  prefs.set_int("Gold", -5);
  prefs.set_float("Rotation_Sensitivity", 0.1f);
  prefs.set_string("setlanguage", "French");
  prefs.get_int("Gold");
  prefs.set_int("Gold", -5);  // rewriting the same value is still a write

  using Seen = std::tuple<std::string, std::string, std::string>;
  const std::vector<Seen> expected = {
      {"Gold", "int", "-5"},
      {"Rotation_Sensitivity", "float", "0.1"},
      {"setlanguage", "string", "French"},
      {"Gold", "int", "-5"},
  };
  EXPECT_EQ(seen, expected);

  prefs.set_write_observer({});
  prefs.set_int("Gold", 1);
  EXPECT_EQ(seen.size(), expected.size());
}

TEST(PrefsValues, HandEditedValuesFallBackToTheDefault) {
  struct Case {
    const char* what;
    const char* sql;  // applied to a store holding "k" as int 5
    std::int32_t want_int;
    float want_float;
    const char* want_string;
    bool warns;
  };
  const Case cases[] = {
      {"int beyond 32 bits", "UPDATE prefs SET value = 1099511627776", -1, -1.0f, "d", true},
      {"int holding text", "UPDATE prefs SET value = 'five'", -1, -1.0f, "d", true},
      {"float holding text", "UPDATE prefs SET type = 1, value = 'half'", -1, -1.0f, "d", true},
      {"float written as integer", "UPDATE prefs SET type = 1, value = 3", -1, 3.0f, "d", false},
      {"string holding a blob", "UPDATE prefs SET type = 2, value = X'00FF'", -1, -1.0f, "d", true},
      {"unknown type code", "UPDATE prefs SET type = 9", -1, -1.0f, "d", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      Prefs prefs = open_or_fail(dir / "prefs.sqlite3");
      prefs.set_int("k", 5);
    }
    {
      RawDb raw(dir / "prefs.sqlite3");
      ASSERT_EQ(raw.exec(c.sql), "");
    }
    LogCapture log;
    Prefs prefs = open_or_fail(dir / "prefs.sqlite3");
    EXPECT_EQ(prefs.get_int("k", -1), c.want_int);
    EXPECT_EQ(prefs.get_float("k", -1.0f), c.want_float);
    EXPECT_EQ(prefs.get_string("k", "d"), c.want_string);
    EXPECT_TRUE(prefs.has_key("k"));
    EXPECT_EQ(log.count({"warn", "\"k\""}) > 0, c.warns) << "only damaged values are reported";
  }
}

}  // namespace
}  // namespace hf
