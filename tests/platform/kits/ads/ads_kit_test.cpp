/*
 * Checks ad requests, store link filtering and the cross-promotion settings loader without a
 * device or a server. Ad requests go from a component in the scene to a process-wide Java bridge,
 * which a scope object swaps for a recording fake and then puts back. The settings tests write a
 * small JSON file, load it and look at both the resulting settings and the error text. Environment
 * variables take precedence over that file, so the fixture clears them on both sides of each test.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "platform/android/fake_java_bridge.h"
#include "platform/kits/ads/crosspromo_settings.h"
#include "platform/kits/ads/mobile_ads.h"
#include "support/log_capture.h"
#include "support/recorder.h"

namespace hf {
namespace {

using test::LogCapture;

// Installs a bridge for the length of a scope and restores the previous one, without owning
// either. Declare it after the fake it installs: locals are destroyed in reverse order, so the
// global pointer is restored before the fake is gone.
struct BridgeScope {
  explicit BridgeScope(JavaBridge* b) : before(set_java_bridge(b)) {}
  ~BridgeScope() { set_java_bridge(before); }
  JavaBridge* before;
};

TEST(MobileAds, OnAndroidEachRequestCallsItsStaticMethod) {
  test::TestEngine t;
  MainQueue queue;
  FakeJavaBridge fake(queue);
  BridgeScope scope(&fake);
  SceneObject* holder = t.engine.create_object(std::string(kMobileAdsObjectName));
  holder->add_component<MobileAds>();

  MobileAds* ads = MobileAds::find_on_scene();
  ASSERT_NE(ads, nullptr);
  ads->request_interstitial();
  ads->request_rewarded_video();
  const auto calls = fake.calls();
  // An assertion, because the lines below index into the list.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].class_name, ads->java_class);
  EXPECT_EQ(calls[0].method, "showInterstitial");
  EXPECT_EQ(calls[1].method, "showRewardedVideo");
  EXPECT_TRUE(calls[0].args.empty());
}

TEST(MobileAds, OffAndroidARequestIsOnlyLogged) {
  test::TestEngine t;
  LogCapture log;
  MainQueue queue;
  FakeJavaBridge fake(queue);
  // The fake stays installed but reports another platform, so the empty call list shows that the
  // request stopped before the bridge.
  fake.set_running_on_android(false);
  BridgeScope scope(&fake);
  t.engine.create_object(std::string(kMobileAdsObjectName))->add_component<MobileAds>();
  MobileAds::find_on_scene()->request_rewarded_video();
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(log.count("rewarded video requested"), 1);
}

TEST(MobileAds, AMissingAdsObjectIsAWarningNotACrash) {
  test::TestEngine t;
  LogCapture log;
  // The engine has no objects here, so the lookup yields null and one log line that names what was
  // looked for.
  EXPECT_EQ(MobileAds::find_on_scene(), nullptr);
  EXPECT_EQ(log.count("Admob"), 1);
}

TEST(StoreLinks, OnlyWebAndMarketLinksMayBeOpened) {
  // The scheme is matched without regard to case. A link with no scheme is refused, and so is one
  // containing a space, even behind an accepted scheme.
  struct Case {
    const char* link;
    bool openable;
  } cases[] = {
      {"https://example.org/game", true},
      {"HTTP://example.org/", true},
      {"market://details?id=com.example.game", true},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"javascript:alert(1)", false},
      {"tel:123", false},
      {"--help", false},
      {"https://exa mple.org/", false},
      {"", false},
      {"example.org/game", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_store_link(c.link), c.openable) << c.link;
  // The web check is narrower than the store check: a market link may be opened but is not a web
  // address.
  EXPECT_FALSE(is_web_url("market://details?id=x"));
  EXPECT_TRUE(is_web_url("http://127.0.0.1:8080"));
}

class SettingsFile : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file. The variables are cleared first because one inherited from the shell would
  // override what a test writes.
  SettingsFile() : file_(std::filesystem::temp_directory_path() / ("hf_crosspromo_" + std::to_string(::getpid()) + ".json")) {
    unsetenv(kCrossPromoBaseEnv);
    unsetenv(kCrossPromoProbeEnv);
  }
  ~SettingsFile() override {
    unsetenv(kCrossPromoBaseEnv);
    unsetenv(kCrossPromoProbeEnv);
    // Removing a file that was never written is not an error, so tests that don't call write()
    // need no special case.
    std::filesystem::remove(file_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file. Opening it also truncates what an earlier case wrote.
  void write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::filesystem::path file_;
};

TEST_F(SettingsFile, TheShippedFileLeavesTheFeatureOff) {
  const CrossPromoSettingsResult r =
      load_crosspromo_settings(std::filesystem::path(HF_SOURCE_DIR) / "assets/settings/crosspromo.json");
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.settings.enabled());
  EXPECT_EQ(r.settings.base_url, "");
}

TEST_F(SettingsFile, ReadsAddressesAndTheEnvironmentOverridesThem) {
  write(R"({"base_url": "https://promo.example.org", "probe_url": "https://example.org/"})");
  CrossPromoSettingsResult r = load_crosspromo_settings(file_);
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.settings.enabled());
  EXPECT_EQ(r.settings.base_url, "https://promo.example.org");

  // The final argument tells setenv to replace an existing value. Each variable overrides its own
  // address, so the probe address below still comes from the file.
  setenv(kCrossPromoBaseEnv, "http://127.0.0.1:9", 1);
  r = load_crosspromo_settings(file_);
  EXPECT_EQ(r.settings.base_url, "http://127.0.0.1:9");
  EXPECT_EQ(r.settings.probe_url, "https://example.org/");

  // One unusable address switches the whole feature off, although the file itself is valid. The
  // message names the variable, since that is where the bad value came from.
  setenv(kCrossPromoProbeEnv, "ftp://example.org/", 1);
  r = load_crosspromo_settings(file_);
  EXPECT_FALSE(r.settings.enabled());
  EXPECT_NE(r.error.find(kCrossPromoProbeEnv), std::string::npos) << r.error;
}

TEST_F(SettingsFile, ABrokenFileTurnsTheFeatureOffWithAMessageNamingIt) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"{", "expected a JSON object"},
      {R"({"base_url": 5})", "\"base_url\" must be a text"},
      {R"({"base": "http://x"})", "unknown key \"base\""},
      {R"({"base_url": "file:///tmp", "probe_url": "http://x/"})", "not an http or https address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(c.text);
    const CrossPromoSettingsResult r = load_crosspromo_settings(file_);
    EXPECT_FALSE(r.settings.enabled());
    // The message has to carry both the path and the reason, so the two are searched for
    // separately.
    EXPECT_NE(r.error.find(file_.string()), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
  // A missing file is treated differently from a broken one: the feature is off in both cases, but
  // here there is no error to report.
  std::filesystem::remove(file_);
  const CrossPromoSettingsResult missing = load_crosspromo_settings(file_);
  EXPECT_EQ(missing.error, "") << "no file simply means no server";
  EXPECT_FALSE(missing.settings.enabled());
}

}  // namespace
}  // namespace hf
