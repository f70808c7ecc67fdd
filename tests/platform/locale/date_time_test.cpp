/*
 * Checks a local date-time value that runs from year 1 to 9999 in milliseconds: its storage and
 * culture texts, its field checks, its arithmetic and the spans between two values. Most cases
 * build values from fields and compare a text or a sum both ways, so a fault in either direction
 * shows. The clock tests then use the same values, once with a clock moved by hand and once with
 * the system clock under a TZ set by the test.
 */
#include "platform/locale/date_time.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace hf {
namespace {

// Returns a value, so it cannot use a fatal ASSERT. Invalid fields are reported with their
// numbers, and the default value, which equals earliest(), is returned so that the test can go on.
LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  const std::optional<LocalDateTime> value = LocalDateTime::from_fields(y, mo, d, h, mi, s, ms);
  EXPECT_TRUE(value.has_value()) << fmt::format("{}-{}-{} {}:{}:{}.{}", y, mo, d, h, mi, s, ms);
  return value.value_or(LocalDateTime{});
}

// Parts are not padded and each carries its own sign, so minus 90 seconds prints as "0:-1:-30".
std::string hms(const DateTimeSpan& span) {
  return fmt::format("{}:{}:{}", span.hours(), span.minutes(), span.seconds());
}

TEST(LocalDateTimeStorage, RoundTripsToTheMillisecond) {
  struct Case {
    LocalDateTime value;
    const char* text;
  };
  // The 1969 case lies 999 ms before 1970. Division that rounds towards zero would put it in
  // second 0 with -999 ms left; it has to round down to second -1, which leaves the 1 ms the text
  // shows.
  const Case cases[] = {
      {at(2026, 12, 22, 10, 0, 0, 400), "2026-12-22T10:00:00.400"},
      {at(2024, 2, 29, 23, 59, 59, 999), "2024-02-29T23:59:59.999"},
      // Before 1970 the stored milliseconds are negative; fields must still split correctly.
      {at(1969, 12, 31, 23, 59, 59, 1), "1969-12-31T23:59:59.001"},
      {LocalDateTime::earliest(), "0001-01-01T00:00:00.000"},
      {LocalDateTime::latest(), "9999-12-31T23:59:59.999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.to_storage_text(), c.text);
    EXPECT_EQ(LocalDateTime::parse_storage_text(c.text), c.value) << c.text;
  }
}

TEST(LocalDateTimeStorage, AcceptsOtherIsoSpellings) {
  const LocalDateTime ten = at(2026, 12, 22, 10, 0, 0);
  EXPECT_EQ(LocalDateTime::parse_storage_text("2026-12-22T10:00:00"), ten);
  EXPECT_EQ(LocalDateTime::parse_storage_text("2026-12-22 10:00:00"), ten);
  // The fraction is a decimal part, not a count of milliseconds: ".4" means 400 ms. White space
  // around the text is ignored.
  EXPECT_EQ(LocalDateTime::parse_storage_text("  2026-12-22T10:00:00.4\n"),
            ten.plus_milliseconds(400));
  // Up to nine fraction digits are read, but the value holds milliseconds, so .123456789 comes
  // back as 123 ms.
  EXPECT_EQ(LocalDateTime::parse_storage_text("2026-12-22T10:00:00.123456789"),
            ten.plus_milliseconds(123));
}

TEST(LocalDateTimeStorage, UnreadableTextGivesNothing) {
  const char* const unreadable[] = {
      "",
      "   ",
      "garbage",
      "2026-12-22",                      // no time
      "2026-13-01T00:00:00",             // month 13
      "2026-02-29T00:00:00",             // not a leap year
      "2026-12-22T24:00:00",
      "2026-12-22T10:60:00",
      "2026-12-22T10:00:00Z",            // a zone makes it something other than local time
      "2026-12-22T10:00:00.1234567890",  // finer than nanoseconds
      "26-12-22T10:00:00",
      "2026-12-22T10:00:00 extra",
      "0000-01-01T00:00:00",
  };
  // A locale is passed too, so each text must fail both as storage text and as the en_US culture
  // form that is also accepted here.
  for (const char* text : unreadable) {
    EXPECT_EQ(LocalDateTime::parse_storage_text(text, "en_US"), std::nullopt) << "'" << text << "'";
  }
}

// Text in the culture form is readable only with the locale that wrote it, so the caller has to
// pass the right one.
TEST(LocalDateTimeStorage, ReadsCultureFormOfGivenLocale) {
  const LocalDateTime when = at(2026, 12, 22, 10, 0, 0);
  EXPECT_EQ(LocalDateTime::parse_storage_text(when.to_text("fr_FR"), "fr_FR"), when);
  // "22/12/2026" has no month 22 in the US reading.
  EXPECT_EQ(LocalDateTime::parse_storage_text(when.to_text("fr_FR"), "en_US"), std::nullopt);
}

TEST(LocalDateTimeCultureText, RoundTripsToTheSecondInEachCulture) {
  // Cultures with their own digits (ar_EG), their own calendar (th_TH: Buddhist year 2569,
  // ar_SA: Islamic) and their own era (Japanese calendar) all read back the same moment.
  const char* const locales[] = {"en_US", "fr_FR", "de_DE", "nl_NL", "pt_BR", "ja_JP",
                                 "zh_CN", "ar_EG", "ar_SA", "th_TH", "ja_JP@calendar=japanese",
                                 "fr-CA"};
  const LocalDateTime when = at(2026, 12, 22, 10, 0, 0, 400);
  for (const char* locale : locales) {
    const std::string text = when.to_text(locale);
    // Culture text has no milliseconds, so the 400 ms are lost on the way and the result is
    // compared with the whole second.
    EXPECT_EQ(LocalDateTime::parse(text, locale), when.whole_seconds()) << locale << ": " << text;
  }
}

TEST(LocalDateTimeCultureText, UsesTheCultureGeneralForm) {
  const LocalDateTime when = at(2026, 12, 22, 10, 0, 0, 400);
  // Four-digit years: a two-digit year would not read back to the same century.
  EXPECT_EQ(when.to_text("en_US"), "12/22/2026, 10:00:00 AM");
  EXPECT_EQ(when.to_text("fr_FR"), "22/12/2026 10:00:00");
  EXPECT_EQ(when.to_text("de_DE"), "22.12.2026, 10:00:00");
  // Year 1 is written without padding, and midnight is 12 AM on the twelve-hour clock.
  EXPECT_EQ(at(1, 1, 1).to_text("en_US"), "1/1/1, 12:00:00 AM");
}

TEST(LocalDateTimeCultureText, RejectsWhatIsNotAWholeDateTime) {
  const char* const rejected[] = {
      "",
      "12/22/2026",                        // no time
      "13/45/2026, 10:00:00 AM",           // no rolling over into 2027
      "2/30/2026, 10:00:00 AM",
      "12/22/2026, 10:00:00 AM tomorrow",  // trailing text
      "2026-12-22T10:00:00.000",           // the storage form is not a culture form
  };
  // The whole text must match and each field must be in range. A lenient parser would turn 2/30
  // into a day in March or stop reading before "tomorrow".
  for (const char* text : rejected) {
    EXPECT_EQ(LocalDateTime::parse(text, "en_US"), std::nullopt) << "'" << text << "'";
  }
  // Spaces as a player types them still read, whatever space CLDR uses.
  EXPECT_EQ(LocalDateTime::parse("12/22/2026,  10:00:00\u202FAM", "en_US"),
            at(2026, 12, 22, 10, 0, 0));
}

TEST(LocalDateTime, RejectsOutOfRangeFields) {
  struct Fields {
    int y, mo, d, h, mi, s, ms;
  };
  // Each row breaks one field and keeps the others valid, so a missing check on that field cannot
  // hide behind another. The upper limits are exclusive for times: hour 24, minute 60, second 60
  // and millisecond 1000 are refused.
  const Fields bad[] = {
      {0, 1, 1, 0, 0, 0, 0},       {10000, 1, 1, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},
      {2026, 13, 1, 0, 0, 0, 0},   {2026, 2, 29, 0, 0, 0, 0}, {2026, 4, 31, 0, 0, 0, 0},
      {2026, 1, 0, 0, 0, 0, 0},    {2026, 1, 1, 24, 0, 0, 0}, {2026, 1, 1, 0, 60, 0, 0},
      {2026, 1, 1, 0, 0, 60, 0},   {2026, 1, 1, 0, 0, 0, 1000}, {2026, 1, 1, -1, 0, 0, 0},
  };
  for (const Fields& f : bad) {
    EXPECT_EQ(LocalDateTime::from_fields(f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms), std::nullopt)
        << fmt::format("{}-{}-{} {}:{}:{}.{}", f.y, f.mo, f.d, f.h, f.mi, f.s, f.ms);
  }
  EXPECT_TRUE(LocalDateTime::from_fields(2000, 2, 29).has_value());  // 400-year leap rule
  EXPECT_FALSE(LocalDateTime::from_fields(1900, 2, 29).has_value());  // 100-year rule
}

TEST(LocalDateTime, AddingADayCrossesMonthAndYearEnds) {
  constexpr int64_t kDay = 24 * 3600;
  struct Case {
    LocalDateTime from;
    LocalDateTime expected;
  };
  const Case cases[] = {
      {at(2026, 1, 31, 10, 0, 0, 400), at(2026, 2, 1, 10, 0, 0, 400)},
      {at(2026, 4, 30, 12, 0), at(2026, 5, 1, 12, 0)},
      {at(2026, 12, 31, 23, 30), at(2027, 1, 1, 23, 30)},
      {at(2028, 2, 28, 6, 0), at(2028, 2, 29, 6, 0)},
      {at(2027, 2, 28, 6, 0), at(2027, 3, 1, 6, 0)},
      {at(1969, 12, 31, 0, 0, 0, 500), at(1970, 1, 1, 0, 0, 0, 500)},
  };
  for (const Case& c : cases) {
    // The time of day, milliseconds included, must survive the change of date, and taking the day
    // off again must give back the start. February 28 leads to the 29th in 2028, a leap year, and
    // to March 1 in 2027.
    EXPECT_EQ(c.from.plus_seconds(kDay), c.expected) << c.from.to_storage_text();
    EXPECT_EQ(c.expected.plus_seconds(-kDay), c.from) << c.expected.to_storage_text();
  }
}

TEST(LocalDateTime, ArithmeticStopsAtTheCalendarEnds) {
  EXPECT_EQ(LocalDateTime::latest().plus_seconds(1), LocalDateTime::latest());
  EXPECT_EQ(LocalDateTime::earliest().plus_milliseconds(-1), LocalDateTime::earliest());
  // These counts of seconds do not fit in 64 bits once turned into milliseconds, so the limit has
  // to be applied without first overflowing. The result stops at the end of the calendar instead
  // of wrapping round.
  EXPECT_EQ(at(2026, 1, 1).plus_seconds(std::numeric_limits<int64_t>::max()),
            LocalDateTime::latest());
  EXPECT_EQ(at(2026, 1, 1).plus_seconds(std::numeric_limits<int64_t>::min()),
            LocalDateTime::earliest());
  EXPECT_EQ(LocalDateTime{}, LocalDateTime::earliest());
}

TEST(DateTimeSpan, SplitsIntoHoursMinutesSeconds) {
  const LocalDateTime base = at(2026, 12, 22, 10, 0, 0, 400);
  struct Case {
    int64_t later_by_ms;
    const char* hms;
    int64_t days;
    int64_t total_seconds;
  };
  // Parts are cut towards zero, not rounded. A day less 400 ms is 86399.6 seconds, which gives
  // 86399 and 23:59:59. 47 hours split into 1 day and 23 hours, while total_seconds() still counts
  // all 169200.
  const Case cases[] = {
      {(5 * 3600 + 3 * 60 + 9) * 1000, "5:3:9", 0, 18189},
      {47 * 3600 * 1000, "23:0:0", 1, 169200},  // whole days are not part of the hours
      {24 * 3600 * 1000 - 400, "23:59:59", 0, 86399},
      {999, "0:0:0", 0, 0},
      {-90 * 1000, "0:-1:-30", 0, -90},  // a span into the past is negative throughout
  };
  for (const Case& c : cases) {
    const DateTimeSpan span = base.plus_milliseconds(c.later_by_ms) - base;
    EXPECT_EQ(hms(span), c.hms) << c.later_by_ms << " ms";
    EXPECT_EQ(span.days(), c.days) << c.later_by_ms << " ms";
    EXPECT_EQ(span.total_seconds(), c.total_seconds) << c.later_by_ms << " ms";
  }
}

// The daily reward's lock: claim at 10:00:00.400 for 24 h, unlock at 10:00:00 next day.
TEST(TestClock, DrivesACountdown) {
  // This clock stands still until it is told to move, so the exact seconds below do not depend on
  // how long the test takes.
  TestClock clock(at(2026, 12, 22, 10, 0, 0, 400));
  // whole_seconds() drops the 400 ms of the claim, so the wait is 23:59:59.6 and the countdown
  // starts at 23:59:59, not at 24:00:00.
  const LocalDateTime unlock = clock.now().plus_seconds(24 * 3600).whole_seconds();
  EXPECT_EQ(unlock.to_storage_text(), "2026-12-23T10:00:00.000");
  EXPECT_EQ(hms(unlock - clock.now()), "23:59:59");

  clock.advance_seconds(1);
  EXPECT_EQ(hms(unlock - clock.now()), "23:59:58");
  EXPECT_LT(clock.now(), unlock);

  // At the exact unlock moment "later than" is still false; one millisecond more makes it true.
  // Code that tests the lock must choose its comparison with that in mind.
  clock.set(unlock);
  EXPECT_FALSE(clock.now() > unlock);
  clock.advance_milliseconds(1);
  EXPECT_GT(clock.now(), unlock);
}

// Restores TZ whatever the test did to it.
class SystemClockTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    if (tz != nullptr) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps the zone it last read, so the restored variable takes effect for later
    // tests only after tzset().
    tzset();
  }
  // The zone stays set for the whole process after the call, until the next call or TearDown
  // replaces it.
  static LocalDateTime now_in(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    return system_clock().now();
  }

 private:
  // Empty when TZ was not set at all, which is different from being set to an empty text; TearDown
  // then removes the variable instead of setting it.
  std::optional<std::string> saved_;
};

TEST_F(SystemClockTest, ReadsLocalTimeOfTheZone) {
  // POSIX zone strings need no zone database: "<+03>-3" is three hours east of UTC.
  const LocalDateTime utc = now_in("UTC0");
  // POSIX offsets count hours to be added to local time to reach UTC, so their sign is the reverse
  // of the usual one: -3 is east and 5 is west.
  const LocalDateTime east = now_in("<+03>-3");
  const LocalDateTime west = now_in("<-05>5");
  // The three times are read one after another, so the differences include the time between the
  // calls; 5 seconds of tolerance cover that.
  EXPECT_NEAR((east - utc).total_seconds(), 3 * 3600, 5);
  EXPECT_NEAR((west - utc).total_seconds(), -5 * 3600, 5);
  EXPECT_GE(utc.year(), 2024);
}

}  // namespace
}  // namespace hf
