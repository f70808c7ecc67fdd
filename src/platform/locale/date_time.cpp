#include "platform/locale/date_time.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <memory>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace hf {
namespace {

namespace chr = std::chrono;

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;

// Floor division, so times before 1970 land on the right day and second.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

chr::year_month_day civil_date(int64_t ms) {
  return chr::year_month_day{chr::sys_days{chr::days{floor_div(ms, DateTimeSpan::kMsPerDay)}}};
}

int64_t ms_of_day(int64_t ms) { return floor_mod(ms, DateTimeSpan::kMsPerDay); }

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

std::string_view trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Reads exactly `width` decimal digits at `pos`.
bool read_fixed(std::string_view s, size_t& pos, size_t width, int& out) {
  if (pos + width > s.size()) return false;
  for (size_t i = pos; i < pos + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  std::from_chars(s.data() + pos, s.data() + pos + width, out);
  pos += width;
  return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// ISO 8601 local date-time: YYYY-MM-DD('T'|' ')hh:mm:ss[.f{0,9}]. No zone designator: the
// value is wall-clock time by definition.
std::optional<LocalDateTime> parse_iso(std::string_view s) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  size_t pos = 0;
  if (!read_fixed(s, pos, 4, year) || !expect(s, pos, '-') || !read_fixed(s, pos, 2, month) ||
      !expect(s, pos, '-') || !read_fixed(s, pos, 2, day)) {
    return std::nullopt;
  }
  if (pos >= s.size() || (s[pos] != 'T' && s[pos] != ' ')) return std::nullopt;
  ++pos;
  if (!read_fixed(s, pos, 2, hour) || !expect(s, pos, ':') || !read_fixed(s, pos, 2, minute) ||
      !expect(s, pos, ':') || !read_fixed(s, pos, 2, second)) {
    return std::nullopt;
  }
  int millisecond = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    constexpr size_t kMaxFractionDigits = 9;  // Nanoseconds: the finest any writer produces.
    size_t digits = 0;
    int scale = 100;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (++digits > kMaxFractionDigits) return std::nullopt;
      millisecond += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
  }
  if (pos != s.size()) return std::nullopt;
  return LocalDateTime::from_fields(year, month, day, hour, minute, second, millisecond);
}

// ICU accepts both POSIX-style ids ("fr_FR", "ja_JP@calendar=japanese") and BCP 47 tags;
// a tag with extensions ("th-TH-u-ca-gregory") needs the tag parser.
icu::Locale resolve_locale(std::string_view id) {
  if (id.empty()) return icu::Locale::getDefault();
  const std::string text(id);
  icu::Locale locale;
  if (text.find('_') == std::string::npos && text.find('-') != std::string::npos) {
    UErrorCode status = U_ZERO_ERROR;
    locale = icu::Locale::forLanguageTag(text, status);
    if (U_FAILURE(status)) locale.setToBogus();
  } else {
    locale = icu::Locale::createCanonical(text.c_str());
  }
  if (locale.isBogus()) {
    spdlog::warn("date-time text: locale id '{}' is not a valid ICU locale; using the default "
                 "locale '{}'", id, icu::Locale::getDefault().getName());
    return icu::Locale::getDefault();
  }
  return locale;
}

// The culture's date, a 4-digit-or-native year, and the time to the second with the culture's
// preferred hour cycle ('j'). A short-date pattern would write 2-digit years, which do not read
// back to the same century.
constexpr char16_t kGeneralSkeleton[] = u"yMdjms";

// CLDR puts no-break and narrow no-break spaces into some patterns ("10:00:00\u202FAM"). Game
// fonts need not have those glyphs and players type plain spaces, while ICU's strict parse
// (which rejects "13/45/2026") matches spaces exactly; so patterns and parsed text both use
// single plain spaces.
icu::UnicodeString plain_spaces(const icu::UnicodeString& text) {
  icu::UnicodeString out;
  bool previous_space = false;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    const bool space = u_isUWhiteSpace(c) != 0;
    if (space && previous_space) continue;
    out.append(space ? UChar32{u' '} : c);
    previous_space = space;
  }
  return out;
}

std::unique_ptr<icu::SimpleDateFormat> make_format(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return nullptr;
  const icu::UnicodeString pattern =
      plain_spaces(generator->getBestPattern(kGeneralSkeleton, status));
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;

  // Our values are wall-clock times, so they are formatted as if they were UTC: no zone or
  // daylight-saving shift can touch them.
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
  if (U_FAILURE(status)) return nullptr;
  // Gregorian dates before 1582 would otherwise be Julian, disagreeing with the storage form.
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
    gregorian->setGregorianChange(U_DATE_MIN, status);
    if (U_FAILURE(status)) return nullptr;
  }
  // Strict fields: "13/45/2026" is garbage, not a date in 2027.
  calendar->setLenient(false);
  format->adoptCalendar(calendar.release());
  return format;
}

// DateFormat objects are costly to build and not safe to share between threads: each thread
// keeps the one for the culture it used last.
icu::SimpleDateFormat* format_for(std::string_view locale_id) {
  struct Cached {
    bool built = false;  // A culture ICU cannot format for is not retried (and logged) per call.
    std::string id;
    std::unique_ptr<icu::SimpleDateFormat> format;
  };
  thread_local Cached cached;
  if (cached.built && cached.id == locale_id) return cached.format.get();
  cached.format = make_format(resolve_locale(locale_id));
  cached.id = locale_id;
  cached.built = true;
  if (cached.format == nullptr) {
    spdlog::warn("date-time text: ICU has no date-time format for locale '{}'", locale_id);
  }
  return cached.format.get();
}

}  // namespace

int DateTimeSpan::hours() const {
  return static_cast<int>((total_milliseconds % kMsPerDay) / kMsPerHour);
}
int DateTimeSpan::minutes() const {
  return static_cast<int>((total_milliseconds % kMsPerHour) / kMsPerMinute);
}
int DateTimeSpan::seconds() const {
  return static_cast<int>((total_milliseconds % kMsPerMinute) / kMsPerSecond);
}
int DateTimeSpan::milliseconds() const {
  return static_cast<int>(total_milliseconds % kMsPerSecond);
}

LocalDateTime LocalDateTime::earliest() { return LocalDateTime(kEarliestMs); }
LocalDateTime LocalDateTime::latest() { return LocalDateTime(kLatestMs); }

std::optional<LocalDateTime> LocalDateTime::from_fields(int year, int month, int day, int hour,
                                                        int minute, int second,
                                                        int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    return std::nullopt;
  }
  const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                 chr::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  const int64_t days = chr::sys_days{date}.time_since_epoch().count();
  return LocalDateTime(days * DateTimeSpan::kMsPerDay + hour * kMsPerHour +
                       minute * kMsPerMinute + second * kMsPerSecond + millisecond);
}

LocalDateTime LocalDateTime::from_unix_milliseconds(int64_t ms) {
  return LocalDateTime(std::clamp(ms, kEarliestMs, kLatestMs));
}

int LocalDateTime::year() const { return static_cast<int>(civil_date(ms_).year()); }
int LocalDateTime::month() const {
  return static_cast<int>(static_cast<unsigned>(civil_date(ms_).month()));
}
int LocalDateTime::day() const {
  return static_cast<int>(static_cast<unsigned>(civil_date(ms_).day()));
}
int LocalDateTime::hour() const { return static_cast<int>(ms_of_day(ms_) / kMsPerHour); }
int LocalDateTime::minute() const {
  return static_cast<int>(ms_of_day(ms_) % kMsPerHour / kMsPerMinute);
}
int LocalDateTime::second() const {
  return static_cast<int>(ms_of_day(ms_) % kMsPerMinute / kMsPerSecond);
}
int LocalDateTime::millisecond() const { return static_cast<int>(ms_of_day(ms_) % kMsPerSecond); }

LocalDateTime LocalDateTime::plus_milliseconds(int64_t milliseconds) const {
  return from_unix_milliseconds(saturating_add(ms_, milliseconds));
}

LocalDateTime LocalDateTime::plus_seconds(int64_t seconds) const {
  int64_t ms = 0;
  if (__builtin_mul_overflow(seconds, kMsPerSecond, &ms)) ms = seconds > 0 ? INT64_MAX : INT64_MIN;
  return plus_milliseconds(ms);
}

LocalDateTime LocalDateTime::whole_seconds() const {
  return LocalDateTime(ms_ - floor_mod(ms_, kMsPerSecond));
}

std::string LocalDateTime::to_storage_text() const {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", year(), month(), day(), hour(),
                     minute(), second(), millisecond());
}

std::optional<LocalDateTime> LocalDateTime::parse_storage_text(std::string_view text,
                                                               std::string_view culture_locale) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  if (auto iso = parse_iso(trimmed)) return iso;
  if (auto culture = parse(trimmed, culture_locale)) return culture;
  spdlog::warn("stored date-time '{}' is neither ISO 8601 local time (2026-12-22T10:00:00.400) "
               "nor a date-time of locale '{}'", text,
               culture_locale.empty() ? icu::Locale::getDefault().getName() : culture_locale);
  return std::nullopt;
}

std::string LocalDateTime::to_text(std::string_view icu_locale) const {
  icu::SimpleDateFormat* format = format_for(icu_locale);
  if (format == nullptr) return to_storage_text();
  icu::UnicodeString text;
  // ICU's dates are UTC milliseconds in a double: exact for every value in range.
  format->format(static_cast<UDate>(whole_seconds().ms_), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text,
                                                  std::string_view icu_locale) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  icu::SimpleDateFormat* format = format_for(icu_locale);
  if (format == nullptr) return std::nullopt;
  const icu::UnicodeString source = plain_spaces(icu::UnicodeString::fromUTF8(
      icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size()))));
  icu::ParsePosition position(0);
  const UDate when = format->parse(source, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  if (!(when >= static_cast<UDate>(kEarliestMs) && when <= static_cast<UDate>(kLatestMs))) {
    return std::nullopt;
  }
  return LocalDateTime(static_cast<int64_t>(when));
}

LocalDateTime SystemClock::now() const {
  const auto utc = chr::time_point_cast<chr::milliseconds>(chr::system_clock::now());
  const int64_t utc_ms = utc.time_since_epoch().count();
  const std::time_t seconds = static_cast<std::time_t>(floor_div(utc_ms, kMsPerSecond));
  std::tm local{};
  // tm_gmtoff is the zone's offset at this instant, daylight saving included.
  if (localtime_r(&seconds, &local) == nullptr) {
    return LocalDateTime::from_unix_milliseconds(utc_ms);
  }
  const int64_t offset_ms = static_cast<int64_t>(local.tm_gmtoff) * kMsPerSecond;
  return LocalDateTime::from_unix_milliseconds(utc_ms + offset_ms);
}

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace hf
