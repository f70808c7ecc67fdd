#include "platform/locale/language.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/environment.h"

namespace hf {
namespace {

struct LocaleCase {
  const char* locale_id;
  const char* language;
};

class LanguageNameTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageNameTest, MapsLocaleIdToEngineLanguageName) {
  EXPECT_EQ(language_name_for_locale(GetParam().locale_id), GetParam().language)
      << "locale id '" << GetParam().locale_id << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageNameTest,
    testing::Values(
        // Every variant of the seven game languages collapses onto the one stored name.
        LocaleCase{"zh_CN", "Chinese"}, LocaleCase{"zh_TW", "Chinese"},
        LocaleCase{"zh-Hant", "Chinese"}, LocaleCase{"zh-Hant-TW", "Chinese"},
        LocaleCase{"pt_BR", "Portuguese"}, LocaleCase{"pt_PT", "Portuguese"},
        LocaleCase{"fr_CA", "French"}, LocaleCase{"ar_EG", "Arabic"},
        LocaleCase{"nl_BE", "Dutch"}, LocaleCase{"ja_JP", "Japanese"},
        LocaleCase{"en_US", "English"},
        // Other languages keep their English name, so the language screen can fall back.
        LocaleCase{"de_DE", "German"}, LocaleCase{"es_MX", "Spanish"},
        LocaleCase{"nb_NO", "Norwegian"}, LocaleCase{"iw_IL", "Hebrew"},
        // What a POSIX environment really holds: code set and modifier are ignored.
        LocaleCase{"en_US.UTF-8", "English"}, LocaleCase{"de_DE.UTF-8@euro", "German"},
        // Nothing set, or nothing meaningful.
        LocaleCase{"", "Unknown"}, LocaleCase{"C", "Unknown"}, LocaleCase{"POSIX", "Unknown"},
        LocaleCase{"C.UTF-8", "Unknown"}, LocaleCase{"xx_YY", "Unknown"}));

// Sets the locale variables for one test; the previous values come back afterwards.
class DeviceLanguageTest : public testing::Test {
 protected:
  // Replaces all four variables; nullptr leaves one unset.
  void set(const char* language, const char* lc_all, const char* lc_messages, const char* lang) {
    env_.set("LANGUAGE", language);
    env_.set("LC_ALL", lc_all);
    env_.set("LC_MESSAGES", lc_messages);
    env_.set("LANG", lang);
  }

 private:
  test::Environment env_;
};

TEST_F(DeviceLanguageTest, FollowsGettextPrecedence) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "Unknown"},
      {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
      {nullptr, "ja_JP.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "Japanese"},
      {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
      {nullptr, "", nullptr, "zh_CN.UTF-8", "Chinese"},  // empty counts as unset
      {"ar:en", nullptr, nullptr, "en_US.UTF-8", "Arabic"},
      {"xx:nl", nullptr, nullptr, "en_US.UTF-8", "Dutch"},  // unknown entries give way
      {"ar", nullptr, nullptr, "C", "Unknown"},  // LANGUAGE means nothing in the C locale
      {"ar", nullptr, nullptr, nullptr, "Unknown"},
  };
  for (const Case& c : cases) {
    set(c.language, c.lc_all, c.lc_messages, c.lang);
    EXPECT_EQ(device_language(), c.expected)
        << "LANGUAGE=" << (c.language ? c.language : "(unset)")
        << " LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
        << " LC_MESSAGES=" << (c.lc_messages ? c.lc_messages : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace hf
