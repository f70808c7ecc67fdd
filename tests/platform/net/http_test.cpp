/*
 * Runs the HTTP client against a loopback server living in the same process, and checks what comes
 * back for good, oversized, broken, redirected, slow and refused requests. Results travel through
 * a main queue: a callback runs when the test thread drains that queue, so the fetch helpers keep
 * draining until the callback has filled an optional. The fixture's constructor registers the
 * routes, and a route's handler runs on a server thread, which is why the streaming counters
 * shared with the test are atomic. Tests that depend on timing or ordering use the client and
 * queue directly.
 */
#include "platform/net/http.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/test_pictures.h"
#include "platform/net/test_server.h"

namespace hf {

// GoogleTest finds this through argument-dependent lookup, so it has to sit in the namespace of
// HttpStatus itself. Inside the unnamed namespace below it would not be found, and failures would
// print a bare value.
void PrintTo(HttpStatus status, std::ostream* os) { *os << to_string(status); }

namespace {

using namespace std::chrono_literals;

// Guards every wait below against a hang; a passing test finishes far sooner.
constexpr auto kWaitLimit = 10s;

// Tests the condition before the first drain, so a condition that already holds returns true
// without running any callback. Callbacks run inside drain() on the calling thread, so state
// shared between them and `done` needs no lock. False means the deadline passed.
template <typename Done>
bool drain_until(MainQueue& queue, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    queue.drain();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string as_string(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class HttpTest : public ::testing::Test {
 protected:
  // Signal handling is process-wide, so one call before the first test covers the suite; the
  // default action for SIGPIPE would end the whole test run.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }  // the server writes to closed sockets

  HttpTest() {
    auto& r = server_.routes();
    r.Get("/gamecount.txt", [](const auto&, auto& res) { res.set_content("3\n", "text/plain"); });
    // This route and the next pin the cap as inclusive: exactly kMaxTextBytes is accepted, one
    // byte more is refused.
    r.Get("/exactly-cap.txt", [](const auto&, auto& res) {
      res.set_content(std::string(kMaxTextBytes, 'a'), "text/plain");
    });
    r.Get("/over-cap.txt", [](const auto&, auto& res) {
      res.set_content(std::string(kMaxTextBytes + 1, 'a'), "text/plain");
    });
    r.Get("/broken", [](const auto&, auto& res) { res.status = 500; });
    r.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/gamecount.txt"); });
    // A redirect must not lead out of HTTP: the scheme has to be checked again for the target, not
    // just for the URL the caller passed.
    r.Get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/hostname"); });
    r.Get("/gameimage.png", [](const auto&, auto& res) {
      res.set_content(as_string(test::encode_png(test::kSampleWidth, test::kSampleHeight, test::sample_rgba())),
                      "image/png");
    });
    r.Get("/gameimage.jpg", [](const auto&, auto& res) {
      res.set_content(as_string(test::encode_jpeg(test::kSampleWidth, test::kSampleHeight, test::sample_rgba())),
                      "image/jpeg");
    });
    r.Get("/garbage.jpg", [](const auto&, auto& res) {
      // The two bytes FF D8 open every JPEG, so the body starts plausibly and fails in decoding.
      // The space after \xd8 also ends the hex escape, which would swallow any hex digit following
      // it.
      res.set_content("\xff\xd8 this is no jpeg at all", "image/jpeg");
    });
    r.Get("/over-cap.jpg", [](const auto&, auto& res) {
      res.set_content(std::string(kMaxPictureBytes + 1, 'x'), "image/jpeg");
    });
    r.Get("/slow.txt", [this](const httplib::Request& req, auto& res) {
      // Stalling through the server instead of a plain sleep lets teardown interrupt the wait;
      // otherwise the 5000 ms request of the shutdown test would hold up the fixture's destructor.
      server_.stall(std::chrono::milliseconds(std::stoi(req.get_param_value("ms"))));
      res.set_content("late", "text/plain");
    });
    // No length announced, and far more than any cap: only the client can stop this early.
    r.Get("/endless.txt", [this](const auto&, auto& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(16 * 1024, 'z');
        // Sends 16 KiB at a time, up to 32768 chunks for the full 512 MiB. A failed write means
        // the client is gone, so the loop ends early and streamed_ keeps the count of bytes
        // accepted until then.
        while (streamed_ < kEndlessBytes) {
          if (!sink.write(chunk.data(), chunk.size())) break;
          streamed_ += chunk.size();
        }
        if (streamed_ >= kEndlessBytes) sink.done();
        // Set after the last change to streamed_, so a test that sees true reads the final count.
        stream_ended_ = true;
        return false;
      });
    });
  }

  std::optional<HttpText> fetch_text(const std::string& url) {
    std::optional<HttpText> got;
    http_.get_text(url, [&](HttpText r) { got = std::move(r); });
    if (!drain_until(queue_, [&] { return got.has_value(); })) ADD_FAILURE() << "no answer for " << url;
    return got;
  }

  std::optional<HttpPicture> fetch_picture(const std::string& url) {
    std::optional<HttpPicture> got;
    http_.get_picture(url, [&](HttpPicture r) { got = std::move(r); });
    if (!drain_until(queue_, [&] { return got.has_value(); })) ADD_FAILURE() << "no answer for " << url;
    return got;
  }

  static constexpr std::size_t kEndlessBytes = 512u * 1024 * 1024;

  test::TestServer server_;
  std::atomic<std::size_t> streamed_{0};
  std::atomic<bool> stream_ended_{false};
  MainQueue queue_;
  // Declared after queue_ so that it is destroyed first, while the queue it was given still
  // exists.
  Http http_{HttpTimeouts{}, queue_};
};

TEST_F(HttpTest, TextAnswersMapToStatuses) {
  struct Case {
    std::string path;
    HttpStatus status;
    int http_code;
    std::size_t body_size;
  };
  // The body "3\n" is 2 bytes, and a followed redirect reports the code of its target, 200. An
  // oversized answer keeps its 200 but delivers no body, and a refused redirect keeps the 302.
  const std::vector<Case> cases = {
      {"/gamecount.txt", HttpStatus::kOk, 200, 2},
      {"/moved", HttpStatus::kOk, 200, 2},
      {"/exactly-cap.txt", HttpStatus::kOk, 200, kMaxTextBytes},
      {"/over-cap.txt", HttpStatus::kTooLarge, 200, 0},
      {"/missing.txt", HttpStatus::kHttpError, 404, 0},
      {"/broken", HttpStatus::kHttpError, 500, 0},
      {"/to-file", HttpStatus::kBadUrl, 302, 0},
  };
  for (const Case& c : cases) {
    const std::optional<HttpText> r = fetch_text(server_.url(c.path));
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path << ": " << to_string(r->status) << " " << r->error;
    EXPECT_EQ(r->http_code, c.http_code) << c.path;
    EXPECT_EQ(r->body.size(), c.body_size) << c.path;
    if (c.status != HttpStatus::kOk) {
      EXPECT_NE(r->error.find(c.path), std::string::npos) << "error should name the URL: " << r->error;
    }
  }
}

TEST_F(HttpTest, TextBodyIsKeptUnchanged) {
  const std::optional<HttpText> r = fetch_text(server_.url("/gamecount.txt"));
  ASSERT_TRUE(r && r->ok());
  EXPECT_EQ(r->body, "3\n");
  EXPECT_TRUE(r->error.empty());
}

TEST_F(HttpTest, PictureAnswersMapToStatuses) {
  struct Case {
    std::string path;
    HttpStatus status;
  };
  const std::vector<Case> cases = {
      {"/gameimage.png", HttpStatus::kOk},
      {"/gameimage.jpg", HttpStatus::kOk},
      {"/garbage.jpg", HttpStatus::kDecodeFailed},
      {"/over-cap.jpg", HttpStatus::kTooLarge},
      {"/missing.jpg", HttpStatus::kHttpError},
  };
  for (const Case& c : cases) {
    const std::optional<HttpPicture> r = fetch_picture(server_.url(c.path));
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path << ": " << to_string(r->status) << " " << r->error;
    if (c.status == HttpStatus::kOk) {
      EXPECT_EQ(r->picture.width, test::kSampleWidth) << c.path;
      EXPECT_EQ(r->picture.height, test::kSampleHeight) << c.path;
    } else {
      EXPECT_TRUE(r->picture.pixels.empty()) << c.path;
      EXPECT_NE(r->error.find(c.path), std::string::npos) << "error should name the URL: " << r->error;
    }
  }
}

TEST_F(HttpTest, PicturePixelsArriveIntact) {
  // PNG is lossless, so the bytes can be compared exactly; JPEG would alter them.
  const std::optional<HttpPicture> r = fetch_picture(server_.url("/gameimage.png"));
  ASSERT_TRUE(r && r->ok()) << (r ? r->error : "");
  EXPECT_EQ(r->picture.pixels, test::sample_rgba());
}

TEST_F(HttpTest, StreamedBodyIsCutOffSoonAfterTheCap) {
  const std::optional<HttpText> r = fetch_text(server_.url("/endless.txt"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, HttpStatus::kTooLarge) << r->error;
  // The client answers as soon as the cap is passed, while the server may still be writing.
  // Waiting for its loop to end makes the count below final; the bound is 512 / 8 = 64 MiB.
  ASSERT_TRUE(drain_until(queue_, [&] { return stream_ended_.load(); }));
  // Socket buffers may swallow a few megabytes after the client hung up, never the whole stream.
  EXPECT_LT(streamed_.load(), kEndlessBytes / 8);
}

TEST_F(HttpTest, UnreachableServerIsANetworkError) {
  const std::optional<HttpText> r = fetch_text("http://127.0.0.1:" + std::to_string(test::closed_port()) + "/x");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, HttpStatus::kNetworkError) << r->error;
  EXPECT_EQ(r->http_code, 0);
  EXPECT_FALSE(r->error.empty());
}

TEST_F(HttpTest, SlowServerHitsTheTotalTimeout) {
  // The stall of 2000 ms is ten times the total limit, while connecting over loopback is quick, so
  // the total limit is the one that expires.
  http_.set_timeouts({.connect = 1000ms, .total = 200ms});
  const std::optional<HttpText> r = fetch_text(server_.url("/slow.txt?ms=2000"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, HttpStatus::kTimedOut) << r->error;
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreFetched) {
  for (const std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x",
                                "no scheme at all", ""}) {
    const std::optional<HttpText> r = fetch_text(url);
    ASSERT_TRUE(r) << url;
    EXPECT_EQ(r->status, HttpStatus::kBadUrl) << "'" << url << "': " << r->error;
    EXPECT_TRUE(r->body.empty()) << url;
  }
}

TEST_F(HttpTest, CallbacksRunOnlyWhenTheQueueIsDrained) {
  std::atomic<bool> ran{false};
  std::thread::id ran_on;
  http_.get_text(server_.url("/gamecount.txt"), [&](HttpText) {
    ran_on = std::this_thread::get_id();
    ran = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (queue_.pending() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  // The wait above polls pending() without draining, so the finished result is still queued here.
  ASSERT_EQ(queue_.pending(), 1u);
  EXPECT_FALSE(ran) << "the result is waiting in the queue, so the callback must not have run";
  queue_.drain();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(HttpTest, ASlowRequestDoesNotHoldUpAFastOne) {
  // Needs no lock, since both callbacks run inside drain() on this thread. The slow request is
  // issued first, so finding "3\n" in front shows that the two overlap.
  std::vector<std::string> order;
  http_.get_text(server_.url("/slow.txt?ms=1000"), [&](HttpText r) { order.push_back(r.body); });
  http_.get_text(server_.url("/gamecount.txt"), [&](HttpText r) { order.push_back(r.body); });
  ASSERT_TRUE(drain_until(queue_, [&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"3\n", "late"}));
}

TEST_F(HttpTest, ShutdownCancelsRequestsInFlight) {
  bool ran = false;
  // The optional lets the test destroy the client at a chosen moment, while queue_ lives on.
  std::optional<Http> http(std::in_place, HttpTimeouts{.connect = 1000ms, .total = 30s}, queue_);
  http->get_text(server_.url("/slow.txt?ms=5000"), [&](HttpText) { ran = true; });
  std::this_thread::sleep_for(100ms);  // let the request reach the server
  const auto before = std::chrono::steady_clock::now();
  http.reset();
  // Waiting out the server's stall (or the 30 s time-out) would mean nothing was cancelled.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  // Runs whatever the client left in the queue, to show that no callback fires after its
  // destruction.
  queue_.drain();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace hf
