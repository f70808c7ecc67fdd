#pragma once
// Local wall-clock date-time for timers the player sees in calendar terms (the daily reward's
// unlock moment). Values are civil times with no time zone attached: they follow the device
// clock, so moving the clock or the zone moves them too, which is what a "come back tomorrow"
// lock wants.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hf {

/// Signed length of time between two LocalDateTime values. The split components carry the
/// sign of the whole span (-90 s is -1 min -30 s), like a stopwatch read backwards.
struct DateTimeSpan {
  int64_t total_milliseconds = 0;  ///< ms. [Limit: any; spans between valid dates fit easily]

  int64_t total_seconds() const { return total_milliseconds / 1000; }  ///< Truncated toward 0.
  int64_t days() const { return total_milliseconds / kMsPerDay; }      ///< Whole days.
  int hours() const;         ///< Hours within the day. [Limit: -23..23]
  int minutes() const;       ///< Minutes within the hour. [Limit: -59..59]
  int seconds() const;       ///< Seconds within the minute. [Limit: -59..59]
  int milliseconds() const;  ///< ms within the second. [Limit: -999..999]

  auto operator<=>(const DateTimeSpan&) const = default;

  static constexpr int64_t kMsPerDay = 86'400'000;
};

/// A local date-time to the millisecond on the proleptic Gregorian calendar, years 1 to 9999.
/// Default-constructed it is earliest(), the value an unreadable stored date stands for.
class LocalDateTime {
 public:
  LocalDateTime() = default;

  static LocalDateTime earliest();  ///< 0001-01-01T00:00:00.000
  static LocalDateTime latest();    ///< 9999-12-31T23:59:59.999

  /// The date-time with these fields, or nullopt when any is out of range (month 13, 30
  /// February, hour 24, ...). year [1..9999], month [1..12], day [1..days in month],
  /// hour [0..23], minute [0..59], second [0..59], millisecond [0..999].
  static std::optional<LocalDateTime> from_fields(int year, int month, int day, int hour = 0,
                                                  int minute = 0, int second = 0,
                                                  int millisecond = 0);

  /// Milliseconds since 1970-01-01T00:00:00.000 on this same wall clock; clamped into
  /// [earliest(), latest()].
  static LocalDateTime from_unix_milliseconds(int64_t ms);
  int64_t unix_milliseconds() const { return ms_; }

  int year() const;         ///< [1..9999]
  int month() const;        ///< [1..12]
  int day() const;          ///< [1..31]
  int hour() const;         ///< [0..23]
  int minute() const;       ///< [0..59]
  int second() const;       ///< [0..59]
  int millisecond() const;  ///< [0..999]

  /// This moment moved by a signed number of seconds / milliseconds, clamped into
  /// [earliest(), latest()] (the calendar has no dates beyond them).
  LocalDateTime plus_seconds(int64_t seconds) const;
  LocalDateTime plus_milliseconds(int64_t milliseconds) const;
  /// The same moment with the fraction of a second dropped.
  LocalDateTime whole_seconds() const;

  DateTimeSpan operator-(const LocalDateTime& earlier) const { return {ms_ - earlier.ms_}; }
  auto operator<=>(const LocalDateTime&) const = default;

  /// Stable text for storage, independent of language and region: ISO 8601 local time with
  /// milliseconds, "2026-12-22T10:00:00.400".
  std::string to_storage_text() const;
  /// Reads to_storage_text() back to the same millisecond (also accepts a space for 'T' and
  /// 0 to 9 fraction digits, extra ones dropped). Failing that, reads the culture text form of
  /// `culture_locale` (see parse()), so values stored in that form by older builds still load.
  /// nullopt for empty or unreadable text; a non-empty unreadable text is logged.
  static std::optional<LocalDateTime> parse_storage_text(std::string_view text,
                                                         std::string_view culture_locale = {});

  /// The culture's general date-time form to the second for display, e.g. "12/22/2026,
  /// 10:00:00 AM" for "en_US" or "22/12/2026 10:00:00" for "fr_FR", in that culture's own
  /// calendar and digits. `icu_locale` is an ICU id or BCP 47 tag ("fr_FR", "ar-EG",
  /// "ja_JP@calendar=japanese"); empty means the process default locale.
  std::string to_text(std::string_view icu_locale = {}) const;
  /// Reads the to_text() form of the same culture back (to the second). The whole text must
  /// be a date-time; nullopt otherwise.
  static std::optional<LocalDateTime> parse(std::string_view text,
                                            std::string_view icu_locale = {});

 private:
  explicit LocalDateTime(int64_t ms) : ms_(ms) {}
  /// ms since 1970-01-01T00:00 on the wall clock. [Limit: kEarliestMs..kLatestMs]
  int64_t ms_ = kEarliestMs;

  static constexpr int64_t kEarliestMs = -62'135'596'800'000;  // 0001-01-01T00:00:00.000
  static constexpr int64_t kLatestMs = 253'402'300'799'999;    // 9999-12-31T23:59:59.999
};

/// Source of the current local date-time. Game code takes a Clock so tests can set the time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() const = 0;
};

/// The device clock in the device's time zone, to the millisecond.
class SystemClock final : public Clock {
 public:
  LocalDateTime now() const override;
};

/// The process-wide device clock.
const Clock& system_clock();

/// A clock that stands still until told otherwise.
class TestClock final : public Clock {
 public:
  explicit TestClock(LocalDateTime start = {}) : now_(start) {}
  LocalDateTime now() const override { return now_; }
  void set(LocalDateTime when) { now_ = when; }
  void advance_seconds(int64_t seconds) { now_ = now_.plus_seconds(seconds); }
  void advance_milliseconds(int64_t ms) { now_ = now_.plus_milliseconds(ms); }

 private:
  LocalDateTime now_;
};

}  // namespace hf
