/*
 * Checks the promotion component against HTTP servers on the loopback interface: it reads a count,
 * picks a game, then fetches that game's picture and link. Server threads answer in real time
 * while the engine moves in fixed frames, so the tests alternate between draining the result
 * queue, stepping a frame and sleeping briefly until a condition holds or a limit passes. The
 * first fixture wires the component by hand and covers bad counts, missing pictures, lost
 * connections and refused links. The second loads the menu scene with the server addresses in the
 * environment, and the last test runs the game binary and inspects its screenshot.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

// Room for a round of promotions connecting at once (the library's default queue is 5).
#define CPPHTTPLIB_LISTEN_BACKLOG 64

#include "ads/WebTextFileChecker.h"
#include "platform/net/http.h"
#include "platform/net/open_url.h"
#include "platform/net/test_pictures.h"
#include "platform/net/test_server.h"
#include "content/content_fixture.h"
#include "platform/kits/ads/crosspromo_settings.h"
#include "platform/net/picture.h"
#include "platform/ui/graphic.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/test_types.h"

namespace hf::test {

// The popup the checker tells that the picture is ready.
class Promo_Popup : public Component {
 public:
  // The reflected name differs from the C++ one, and a call by name has to use the string given
  // here.
  static void reflect(Reflect<Promo_Popup>& r) { r.method("ref_OpenPoPUP", &Promo_Popup::Open); }
  // Counts calls instead of setting a flag, so a popup told twice fails the tests that expect
  // exactly 1.
  void Open() { ++opened; }
  int opened = 0;
};
HF_TEST_COMPONENT_AS(Promo_Popup, "Promo_Popup");

namespace {

using namespace std::chrono_literals;

// Guards every wait below against a hang; a passing test finishes far sooner.
constexpr auto kWaitLimit = 10s;

// Returns the encoded bytes as a string because that is what a response body takes. A 3 x 2
// picture is built from 6 pixels, 24 bytes of RGBA. The default colour sets alpha to 200 as well.
std::string png_of_size(int width, int height, glm::u8vec4 colour = glm::u8vec4(200)) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  const std::vector<uint8_t> png = encode_png(width, height, rgba);
  return {png.begin(), png.end()};
}

// A promotion server: a count, and per game a picture of game-number pixels wide and a link.
// Every request is recorded by path.
class PromoServer {
 public:
  explicit PromoServer(std::string count) : count_(std::move(count)) {
    // One request per connection: an idle kept-alive connection holds one of the server's few
    // worker threads, and stopping the server would wait for it to time out.
    server_.routes().set_keep_alive_max_count(1);
    // One pattern catches every GET, so unexpected requests are recorded too. The handler runs on
    // the server's threads, not on the test's.
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock covers only the recording. Holding it through the wait below would block other
        // requests and every call to paths().
        std::lock_guard lock(mutex_);
        paths_.push_back(req.path);
      }
      if (req.path == "/probe") return res.set_content("ok", "text/plain");
      if (req.path == "/gamelinks/gamecount.txt") {
        // The hold has its own limit, so a test that fails before clearing the flag cannot keep
        // this worker busy forever.
        const auto until = std::chrono::steady_clock::now() + kWaitLimit;
        while (hold_count_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
        return res.set_content(count_, "text/plain");
      }
      int game = 0;
      char file[32] = {};
      // Game paths begin with two slashes, the count's path with one.
      // "//gamelinks/game2/gameimage.jpg" yields game 2 and file "gameimage.jpg"; the width of 31
      // leaves room for the terminator in the 32 bytes.
      if (std::sscanf(req.path.c_str(), "//gamelinks/game%d/%31s", &game, file) == 2 && game >= 1 && game <= 9) {
        if (std::string(file) == "gameurl.txt") return res.set_content(link_for(game), "text/plain");
        // The width equals the game number, so the downloaded picture itself tells which game was
        // served. The body is PNG although the path ends in .jpg.
        if (std::string(file) == "gameimage.jpg" && pictures_) return res.set_content(png_of_size(game, 2), "image/png");
      }
      // Also reached for a picture when pictures_ is false, which is how a test makes one go
      // missing.
      res.status = 404;
    });
  }

  // The trailing newline is deliberate input: it must survive in callLink and be gone when the
  // link is opened.
  static std::string link_for(int game) { return "https://example.org/game" + std::to_string(game) + "\n"; }
  std::string base() const { return server_.url(""); }
  std::string url(const std::string& path) const { return server_.url(path); }
  // Hands out a copy made under the lock, so callers can loop over it while requests still arrive.
  std::vector<std::string> paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  // Matches by substring. The needle "//gamelinks/" finds the per-game requests but not
  // "/gamelinks/gamecount.txt", which has a single slash there.
  int requests_for(const std::string& needle) const {
    int n = 0;
    for (const auto& p : paths()) n += p.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

  // Atomic because the test clears it while a server thread polls it. The plain pictures_ must be
  // set before the first request is made.
  std::atomic<bool> hold_count_{false};
  bool pictures_ = true;

 private:
  std::string count_;
  TestServer server_;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

class CrossPromo : public GameTest {
 protected:
  // Writing to a connection the other side has closed raises SIGPIPE, which by default ends the
  // whole process. Ignored, it becomes an ordinary write error.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
  CrossPromo() : http_(HttpTimeouts{}, queue_) { services().http = &http_; }
  // Removes a handler a test may have set, so it is not left in place for the next one.
  ~CrossPromo() override { set_url_handler({}); }

  struct Promo {
    WebTextFileChecker* checker;
    ui::Image* image;
    Promo_Popup* popup;
  };
  // Builds a popup with its receiver and a child picture, and the checker on an object of its own.
  // No frame is stepped in here, so settings, image and target are all in place before the next
  // one. The sprite name "placeholder" lets a test see that the picture was left alone.
  Promo place(const std::string& base, const std::string& probe) {
    SceneObject* popup = engine().create_object("Popup");
    auto* receiver = popup->add_component<Promo_Popup>();
    auto* image = engine().create_object("Picture", popup)->add_component<ui::Image>();
    image->sprite = "placeholder";
    auto* checker = engine().create_object("Promo")->add_component<WebTextFileChecker>();
    checker->settings = {base, probe};
    checker->img = image;
    checker->target = popup->ref();
    return {checker, image, receiver};
  }
  // Steps frames of 1/60 s and drains HTTP results until `done` or the limit.
  template <class Done>
  bool run_until(Done done) {
    // The limit is real time, because the servers answer in real time however many frames have
    // been stepped.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Drained before the frame, so that frame already works with the results that have arrived.
      queue_.drain();
      frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Runs past the whole sequence (2 s of game time) and a little real time for stragglers.
  void settle() {
    // Engine time advances only with the frames stepped, so 2.5 s here is about 150 frames,
    // however long they really take.
    const double until = engine().time().time + 2.5;
    run_until([&] { return engine().time().time > until; });
    // Twenty pauses of 5 ms give late answers another 100 ms. Tests that expect nothing to happen
    // need this, or they could pass merely by looking too early.
    for (int i = 0; i < 20; ++i) {
      queue_.drain();
      std::this_thread::sleep_for(5ms);
    }
  }

  // Declared before http_, which is constructed with it: the queue is built first and destroyed
  // last.
  MainQueue queue_;
  Http http_;
};

TEST_F(CrossPromo, ACountOfThreePicksOneToThreeEvenlyAndFetchesThatGame) {
  LogCapture log;
  PromoServer server("3\n");
  // In rounds, so a round's connections fit the server's listen queue and none waits for the
  // kernel to retry a dropped one.
  constexpr int kRounds = 9;
  // Nine rounds of ten make 90 picks. At one chance in three, the standard deviation is the square
  // root of 90 x 1/3 x 2/3, about 4.5.
  constexpr int kPerRound = 10;
  std::map<int, int> picks;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Promo> promos;
    for (int i = 0; i < kPerRound; ++i) promos.push_back(place(server.base(), server.url("/probe")));
    // Picture and link arrive independently, so the round waits until each promotion has both.
    ASSERT_TRUE(run_until([&] {
      for (const Promo& p : promos)
        if (p.popup->opened == 0 || p.checker->callLink.empty()) return false;
      return true;
    })) << [&] {
      // Evaluated only when the wait fails; the counts show at which stage the round got stuck.
      int opened = 0, linked = 0, picked = 0;
      for (const Promo& p : promos) {
        opened += p.popup->opened > 0;
        linked += !p.checker->callLink.empty();
        picked += p.checker->selected_game > 0;
      }
      return fmt::format("round {}: {} told, {} linked, {} picked of {}; {} requests", round, opened, linked,
                         picked, kPerRound, server.paths().size());
    }();
    for (const Promo& p : promos) {
      const int game = p.checker->selected_game;
      // Any number outside 1 to 3 would add a key of its own and break the size check after the
      // rounds.
      ++picks[game];
      EXPECT_EQ(p.checker->total_games_Links, 3);
      EXPECT_EQ(p.checker->callLink, PromoServer::link_for(game)) << "stored as sent, newline included";
      EXPECT_EQ(p.image->sprite, WebTextFileChecker::picture_sprite_name(game));
      EXPECT_EQ(p.checker->gameImage.width, game) << "the picture of the game picked";
      EXPECT_EQ(p.popup->opened, 1);
      // Removed so that the next round runs only its own ten promotions.
      engine().destroy(&p.popup->object());
      engine().destroy(&p.checker->object());
    }
  }
  ASSERT_EQ(picks.size(), 3u);
  for (const auto& [game, n] : picks) {
    EXPECT_GE(game, 1);
    EXPECT_LE(game, 3);
    // 30 expected each; 15 is more than three standard deviations away.
    EXPECT_GT(n, 15) << "game " << game;
  }
  EXPECT_EQ(server.requests_for("/game0/"), 0);
}

TEST_F(CrossPromo, ALateCountIsWaitedForInsteadOfAskingForGameZero) {
  PromoServer server("2");
  // Set before the promotion exists, so even its first request for the count is held back.
  server.hold_count_ = true;
  Promo p = place(server.base(), server.url("/probe"));
  // Past the moment the link is asked for.
  const double after_link_request = engine().time().time + 1.5;
  ASSERT_TRUE(run_until([&] { return engine().time().time > after_link_request; }));
  EXPECT_EQ(p.checker->selected_game, 0);
  // The count's own request does not match this needle; zero means that no picture or link was
  // asked for.
  EXPECT_EQ(server.requests_for("//gamelinks/"), 0);
  // The waiting handler sees this within about 2 ms and sends the count, after which the sequence
  // must carry on by itself.
  server.hold_count_ = false;
  ASSERT_TRUE(run_until([&] { return p.popup->opened == 1 && !p.checker->callLink.empty(); }));
  EXPECT_GE(p.checker->selected_game, 1);
  EXPECT_EQ(p.checker->callLink, PromoServer::link_for(p.checker->selected_game));
  EXPECT_EQ(server.requests_for("/game0/"), 0);
}

TEST_F(CrossPromo, OfflineNoPictureIsRequestedAndThePopupIsNotTold) {
  PromoServer server("1");
  // Only the probe goes to a port where nothing listens; the promotion server stays reachable. The
  // count of 1 leaves a single game to pick, so the expected link is certain.
  Promo p = place(server.base(), "http://127.0.0.1:" + std::to_string(closed_port()) + "/");
  settle();
  EXPECT_EQ(server.requests_for("gameimage"), 0);
  EXPECT_EQ(p.image->sprite, "placeholder");
  EXPECT_EQ(p.popup->opened, 0);
  EXPECT_EQ(p.checker->callLink, PromoServer::link_for(1)) << "the link goes its own way";
}

TEST_F(CrossPromo, AMissingPictureIsLoggedAndChangesNothing) {
  LogCapture log;
  PromoServer server("1");
  server.pictures_ = false;
  Promo p = place(server.base(), server.url("/probe"));
  // The log line is the signal to wait for, since a missing picture changes neither the image nor
  // the popup.
  ASSERT_TRUE(run_until([&] { return log.count(WebTextFileChecker::kMissingPictureLog) > 0; }));
  EXPECT_EQ(log.count(WebTextFileChecker::kMissingPictureLog), 1);
  EXPECT_EQ(p.image->sprite, "placeholder");
  EXPECT_EQ(p.popup->opened, 0);
}

TEST_F(CrossPromo, ABadCountLeavesEverythingAtZeroAndAsksForNoGame) {
  // "3 games" begins with a valid number, so a parser that stops at the first non-digit would let
  // it through. "99999999999" does not fit in 32 bits, and the last body is one byte over the text
  // limit.
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {{"garbage", "three"},
               {"empty", ""},
               {"trailing garbage", "3 games"},
               {"negative", "-2"},
               {"zero", "0"},
               {"far too many", "99999999999"},
               {"oversized", std::string(kMaxTextBytes + 1, '1')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoServer server(c.body);
    Promo p = place(server.base(), server.url("/probe"));
    // Everything below checks that something did not happen, so the whole sequence has to pass
    // first.
    settle();
    EXPECT_EQ(server.requests_for("/gamecount.txt"), 1);
    EXPECT_EQ(p.checker->selected_game, 0);
    EXPECT_EQ(p.checker->total_games_Links, 0);
    EXPECT_EQ(server.requests_for("//gamelinks/"), 0);
    EXPECT_EQ(p.popup->opened, 0);
    EXPECT_EQ(p.checker->callLink, "");
    // The engine is shared by all the cases; a checker left behind would go on running during the
    // next one.
    engine().destroy(&p.checker->object());
  }
}

TEST_F(CrossPromo, WithNoServerSetNothingIsRequested) {
  PromoServer server("1");
  // The probe address still works, so an empty request list proves that not even the probe was
  // asked.
  Promo p = place("", server.url("/probe"));
  settle();
  EXPECT_TRUE(server.paths().empty());
  EXPECT_EQ(p.popup->opened, 0);
}

TEST_F(CrossPromo, OnlyWebAndStoreLinksAreOpened) {
  std::vector<std::string> opened;
  // Takes the place of the real opener: it records the address and reports success, so nothing is
  // launched.
  set_url_handler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Promo p = place("", "");
  // The first link carries a newline that must be gone when it is opened. The refused ones cover a
  // local file, an intent, a shell command and an empty answer.
  struct Case {
    const char* link;
    const char* opens;  // null: refused
  } cases[] = {{"https://example.org/game1\n", "https://example.org/game1"},
               {"market://details?id=com.example.hunt", "market://details?id=com.example.hunt"},
               {"file:///etc/passwd", nullptr},
               {"intent://x#Intent;end", nullptr},
               {"sh -c 'reboot'", nullptr},
               {"", nullptr}};
  for (const Case& c : cases) {
    // Cleared for each case, so a refused link shows as an empty list and not as the previous
    // link.
    opened.clear();
    p.checker->GoToLink(c.link);
    p.checker->OpenRealLink();
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << c.link;
    } else {
      EXPECT_TRUE(opened.empty()) << c.link;
    }
  }
  // A NUL inside the server's answer: as a C string it is "https://exa", a link nobody sent.
  opened.clear();
  // The length is explicit because building from a plain C string would stop at the NUL. 22 takes
  // in the whole literal, its final terminator included.
  p.checker->GoToLink(std::string("https://exa\0mple.org/", 22));
  p.checker->OpenRealLink();
  EXPECT_TRUE(opened.empty());
}

TEST_F(CrossPromo, GameAddressesFollowTheServerLayout) {
  Promo p = place("http://promo.test", "http://probe.test/");
  // The double slash after the host belongs to the layout; the servers in these tests match it
  // literally.
  EXPECT_EQ(p.checker->get_gameImage_Url(12), "http://promo.test//gamelinks/game12/gameimage.jpg");
  EXPECT_EQ(p.checker->get_gameLink_Url(3), "http://promo.test//gamelinks/game3/gameurl.txt");
}

// ---- the promotion in the shipped menu scene

// One promoted game with a bright picture and the given link, on a loopback server.
class OneGameServer {
 public:
  // The same 16:9 shape as the 480 x 270 area the popup draws it in.
  static constexpr int kWidth = 64, kHeight = 36;
  explicit OneGameServer(std::string link) : link_(std::move(link)) {
    server_.routes().set_keep_alive_max_count(1);
    // The handler only reads link_, which is fixed at construction, so it needs no lock. A count
    // of 1 makes game 1 the certain pick.
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/probe") return res.set_content("ok", "text/plain");
      if (req.path == "/gamelinks/gamecount.txt") return res.set_content("1\n", "text/plain");
      if (req.path == "//gamelinks/game1/gameurl.txt") return res.set_content(link_, "text/plain");
      if (req.path == "//gamelinks/game1/gameimage.jpg")
        return res.set_content(png_of_size(kWidth, kHeight, {240, 20, 230, 255}), "image/png");
      res.status = 404;
    });
  }
  std::string base() const { return server_.url(""); }
  std::string probe() const { return server_.url("/probe"); }

 private:
  std::string link_;
  TestServer server_;
};

// The menu scene as the game runs it, with the app's HTTP service and its queue drained first
// thing in each frame.
class PromotedMenu : public ContentTest {
 protected:
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
  PromotedMenu() : http_(HttpTimeouts{}, queue_) {
    services().http = &http_;
    // Results are delivered as part of each frame, so run_until here only steps frames and has no
    // drain of its own.
    engine().add_system(SystemPhase::Queue, "test queue", [this](float) { queue_.drain(); });
    set_url_handler([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }
  ~PromotedMenu() override {
    set_url_handler({});
    // Environment variables belong to the process; left set, they would reach the tests that run
    // afterwards.
    unsetenv(kCrossPromoBaseEnv);
    unsetenv(kCrossPromoProbeEnv);
  }
  void open_menu(const std::string& base, const std::string& probe) {
    // Set before the scene loads, so its objects start with these addresses. An empty string is
    // still set, replacing any value inherited from the shell.
    setenv(kCrossPromoBaseEnv, base.c_str(), 1);
    setenv(kCrossPromoProbeEnv, probe.c_str(), 1);
    const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(loaded.ok) << loaded.message();
  }
  // Looked up on each call, because open_menu can load the scene again within a test and an old
  // pointer would then be stale.
  SceneObject& popup() { return *engine().find_path("MenuCanvas/PromoPopup"); }
  // Frames of 1/60 s until `done` or the limit of real time.
  template <class Done>
  bool run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      seconds(kFrame);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  MainQueue queue_;
  Http http_;
  std::vector<std::string> opened_;
};

TEST_F(PromotedMenu, WithNoServerSetThePopupNeverShows) {
  open_menu("", "");
  // Longer than the 2 s of game time the promotion sequence takes.
  seconds(3.0);
  EXPECT_FALSE(popup().active_self());
  EXPECT_EQ(engine().find_path("MenuCanvas/PromoPopup/Box/Picture")->get_component<ui::Image>()->sprite, "hot_game_0");
  EXPECT_FALSE(engine().find_path("MenuCanvas/TopBar/MoreApps")->active_self()) << "nor does More Games";
}

// The popup shows once the picture has come, showing that picture at its own size, and its
// button opens the promoted link only when it is a web or store link; either way it closes.
TEST_F(PromotedMenu, WithAServerThePromotedGameShowsAndOnlyWebAndStoreLinksOpen) {
  struct Case {
    const char* link;
    const char* opens;  // null: refused
  } cases[] = {{"market://details?id=org.huntfall.tracks\n", "market://details?id=org.huntfall.tracks"},
               {"https://example.org/tracks", "https://example.org/tracks"},
               {"file:///etc/passwd", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    OneGameServer server(c.link);
    open_menu(server.base(), server.probe());
    ASSERT_TRUE(run_until([&] { return popup().active_self(); })) << "the picture never came";
    const ui::Image* picture = engine().find_path("MenuCanvas/PromoPopup/Box/Picture")->get_component<ui::Image>();
    EXPECT_EQ(picture->sprite, WebTextFileChecker::picture_sprite_name(1));
    // Must stop the test when the size is unknown, since the next line dereferences the result.
    ASSERT_TRUE(ui::sprite_size(picture->sprite));
    EXPECT_EQ(*ui::sprite_size(picture->sprite), glm::vec2(OneGameServer::kWidth, OneGameServer::kHeight));
    // The link comes a second after the count, which may be after the picture.
    auto* checker = engine().find_path("CrossPromotion")->get_component<WebTextFileChecker>();
    // Clicking before the link is there would open nothing, and the refused case would then pass
    // for the wrong reason.
    ASSERT_TRUE(run_until([&] { return !checker->callLink.empty(); }));
    opened_.clear();
    ASSERT_TRUE(ui::click("MenuCanvas/PromoPopup/Box/Open").ok());
    // Gives the click's action game time to run before its effects are checked.
    seconds(0.2);
    if (c.opens) {
      EXPECT_EQ(opened_, std::vector<std::string>{c.opens});
    } else {
      EXPECT_TRUE(opened_.empty());
    }
    EXPECT_FALSE(popup().active_self());
  }
}

// The game binary itself, in a window: the app fetches the promotion through its own HTTP
// service and draws the downloaded picture in the popup.
TEST(PromotedGameBinary, TheDownloadedPictureIsDrawnInTheMenusPopup) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. Without a screen the test is skipped, not failed.
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  std::signal(SIGPIPE, SIG_IGN);
  OneGameServer server("https://example.org/tracks");
  // The process id keeps runs at the same time from sharing preferences or screenshots.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hf_promo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "menu.png").string();
  // The addresses are passed through env to the child alone, so this process's environment stays
  // as it was. The preferences file is fresh, which keeps a player's saved state out of the
  // result.
  const RunResult r = run("--scene Main_MenuS --frames 90 --width 1280 --height 720 --prefs " +
                              (dir / "prefs.sqlite3").string() + " --screenshot " + png,
                          "env HUNTFALL_CROSSPROMO_BASE=" + server.base() + " HUNTFALL_CROSSPROMO_PROBE=" + server.probe());
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const PictureDecodeResult shot = decode_picture(bytes);
  // The bytes are in memory by now, so the folder can go before the assertion, which would
  // otherwise leave it behind on failure.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(shot.status, PictureDecodeStatus::kOk) << shot.error;
  // The popup's picture fills 480 x 270 from (400, 200) of the 1280 x 720 screen.
  for (const glm::ivec2 p : {glm::ivec2(640, 335), glm::ivec2(420, 215), glm::ivec2(860, 455)}) {
    // Pixels lie row by row, four bytes each: (640, 335) at width 1280 starts at (335 x 1280 +
    // 640) x 4 = 1717760. The three points are the picture's centre and two opposite corners, 20
    // pixels in from the side and 15 from the top or bottom.
    const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(shot.picture.width) + static_cast<size_t>(p.x)) * 4;
    const glm::ivec3 px(shot.picture.pixels[i], shot.picture.pixels[i + 1], shot.picture.pixels[i + 2]);
    // The served colour is 240, 20, 230; each bound allows a drift of about 40 from drawing and
    // scaling.
    EXPECT_GT(px.r, 200) << p.x << "," << p.y;
    EXPECT_LT(px.g, 60) << p.x << "," << p.y;
    EXPECT_GT(px.b, 190) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace hf::test
