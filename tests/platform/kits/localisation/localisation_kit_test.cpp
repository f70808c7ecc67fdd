/*
 * Tests a text lookup that exists once per process and the parser behind its language tables. The
 * fixture writes small JSON tables to a temporary folder and points the lookup at them before a
 * test first asks for the instance. From there the tests switch language, read texts by key and
 * count log messages. The parser is also tested alone, on strings held in memory.
 */
#include "platform/kits/localisation/localisation.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "support/log_capture.h"
#include "support/recorder.h"

namespace hf {
namespace {

using test::LogCapture;


// A folder of small tables made by the test, so the kit is tested apart from the shipped ones.
class KitTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folders.
  KitTest() : folder_(std::filesystem::temp_directory_path() / ("hf_kit_test_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    write("en", R"({"key_play": "Play", "key_back": "Back"})");
    // The French table has no key_back, which the missing-key test relies on.
    write("fr-FR", R"({"key_play": "Jouer"})");
    // Dropping any earlier instance here means the first instance() call in a test body creates a
    // fresh one.
    Localisation::reset();
    Localisation::set_folder(folder_);
  }
  ~KitTest() override {
    Localisation::reset();
    Localisation::set_folder({});
    std::filesystem::remove_all(folder_);
  }
  void write(const std::string& code, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a test loads it.
    std::ofstream(folder_ / (code + ".json"), std::ios::binary) << text;
  }
  std::filesystem::path folder_;
};

TEST_F(KitTest, StartsInEnglishAndSwitchesByCultureCode) {
  Localisation& kit = Localisation::instance();
  EXPECT_EQ(kit.current_language(), "en");
  EXPECT_EQ(kit.text("key_play"), "Play");
  ASSERT_TRUE(kit.change_language("fr-FR"));
  EXPECT_EQ(kit.current_language(), "fr-FR");
  EXPECT_EQ(kit.text("key_play"), "Jouer");
  ASSERT_NE(kit.language_data(), nullptr);
  EXPECT_EQ(kit.language_data()->code(), "fr-FR");
}

TEST_F(KitTest, AMissingKeyShowsAPlaceholderAndIsLoggedOncePerLanguage) {
  LogCapture log;
  Localisation& kit = Localisation::instance();
  ASSERT_TRUE(kit.change_language("fr-FR"));
  EXPECT_EQ(kit.text("key_back"), "[key_back]");
  EXPECT_EQ(kit.text("key_back"), "[key_back]");
  EXPECT_EQ(log.count("key_back"), 1);
  // The capture began before the switch to French, so a switch that logged the code itself would
  // break this count too.
  EXPECT_EQ(log.count("fr-FR"), 1) << "the message names the language";
  ASSERT_TRUE(kit.change_language("en"));
  EXPECT_EQ(kit.text("key_back"), "Back") << "the gap is French only";
}

TEST_F(KitTest, AnUnreadableTableKeepsTheCurrentLanguageAndNamesTheFile) {
  // The tables fail in different ways: nl is valid JSON with a number for a text, ja is cut off
  // after a comma, and de is never written.
  write("nl", R"({"key_play": 3})");
  write("ja", R"({"key_play": "プレイ",)");
  LogCapture log;
  Localisation& kit = Localisation::instance();
  ASSERT_TRUE(kit.change_language("fr-FR"));
  struct Case {
    const char* code;
    const char* says;
  } cases[] = {{"nl", "key \"key_play\": expected a text"}, {"ja", "not valid JSON"}, {"de", "cannot be read"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_FALSE(kit.change_language(c.code));
    EXPECT_EQ(kit.current_language(), "fr-FR");
    EXPECT_EQ(kit.text("key_play"), "Jouer");
    EXPECT_EQ(log.count(c.says), 1);
    EXPECT_EQ(log.count(std::string(c.code) + ".json"), 1) << "the message names the file";
  }
  // The same capture is still running, so the count stays at 1 only if this second refusal logs
  // nothing new.
  EXPECT_FALSE(kit.change_language("nl"));
  EXPECT_EQ(log.count("expected a text"), 1) << "a broken table is reported once, not per label";
}

TEST(LanguageData, RefusesAnythingButAnObjectOfTexts) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"(["a"])", "expected an object"},
      {R"({"a": "x", "b": null})", "key \"b\": expected a text, found null"},
      {R"({"a": )", "not valid JSON"},
      {"", "not valid JSON"},
      {R"({"a": "x", "b": 1e400})", "number overflow parsing '1e400'"},
  };
  // 1e400 is beyond the range of a double (about 1.8e308), so it is reported as an overflow and
  // not as a value of the wrong type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const LanguageDataResult r = parse_language_data(c.json, "xx", "mem/xx.json");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("mem/xx.json"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
  }
  // A label tens of thousands of characters long took seconds a frame to draw.
  const std::string long_label = R"({"key_play": ")" + std::string(50000, 'W') + R"("})";
  const LanguageDataResult too_long = parse_language_data(long_label, "xx", "mem/xx.json");
  EXPECT_FALSE(too_long.ok());
  EXPECT_NE(too_long.error().find("key \"key_play\": a text of 50000 characters, more than the 2048"), std::string::npos)
      << too_long.error();

  const LanguageDataResult ok = parse_language_data(R"({"k": "v"})", "xx", "mem/xx.json");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->find("k"), "v");
  // A missing key gives an empty optional here; the bracketed placeholder comes from text().
  EXPECT_FALSE(ok->find("missing").has_value());
}

TEST_F(KitTest, CreatingTheKitSetsTheTimeScaleToOne) {
  // The engine must exist before the first instance() call, as creation changes its time scale. It
  // is destroyed when the body ends, before the fixture's final reset.
  test::TestEngine t;
  t.engine.set_time_scale(0.0f);
  (void)Localisation::instance();
  EXPECT_EQ(t.engine.time_scale(), 1.0f);
  t.engine.set_time_scale(0.0f);
  (void)Localisation::instance();
  EXPECT_EQ(t.engine.time_scale(), 0.0f) << "only the creation does it";
}

}  // namespace
}  // namespace hf
