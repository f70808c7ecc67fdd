#include "platform/net/http.h"

#include <cassert>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/net/curl_library.h"

namespace hf {

namespace {

// Only the web: a link from the server must not make the game read local files or talk
// to mail, FTP or LDAP servers, not even through a redirect.
constexpr const char* kAllowedProtocols = "http,https";
// Store links may bounce through a tracker or two; more than this is a loop.
constexpr long kMaxRedirects = 5;
// Upper bound on one idle wait of the worker. New requests and shutdown wake it at once and
// libcurl shortens the wait for its own timers, so this only limits a lost wake-up.
constexpr int kIdleWaitMs = 1000;
constexpr const char* kUserAgent = "Huntfall/0.1";

// False, said once, when libcurl is not there: every request then fails as a network error.
bool init_curl_once() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    if (std::string why = curl_library().error(); !why.empty()) {
      spdlog::error("http: {}; every request will fail", why);
      return;
    }
    const CURLcode rc = curl_library().global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) spdlog::error("http: libcurl failed to start: {}", curl_library().easy_strerror(rc));
    ready = true;
  });
  return ready;
}

enum class Kind : std::uint8_t { kText, kPicture };

struct Request {
  Kind kind = Kind::kText;
  std::string url;
  HttpTimeouts timeouts;
  TextCallback text_done;
  PictureCallback picture_done;
};

struct Transfer {
  Request request;
  CURL* easy = nullptr;
  std::string body;
  std::size_t cap = 0;
  bool over_cap = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy != nullptr) curl_library().easy_cleanup(easy);
  }
};

// Refuses the byte that would pass the cap, which makes libcurl stop the transfer there
// instead of buffering whatever a broken server keeps sending.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t->cap - t->body.size()) {
    t->over_cap = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

CURLcode configure(Transfer& t) {
  CURL* e = t.easy;
  const auto ms = [](std::chrono::milliseconds d) { return static_cast<long>(d.count()); };
  for (CURLcode rc : {
           curl_library().easy_setopt(e, CURLOPT_URL, t.request.url.c_str()),
           curl_library().easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols),
           curl_library().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols),
           curl_library().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L),
           curl_library().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects),
           curl_library().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms(t.request.timeouts.connect)),
           curl_library().easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(t.request.timeouts.total)),
           // Signals and threads do not mix; without this a DNS time-out would raise SIGALRM.
           curl_library().easy_setopt(e, CURLOPT_NOSIGNAL, 1L),
           // An error page is not worth reading; the code alone tells the caller.
           curl_library().easy_setopt(e, CURLOPT_FAILONERROR, 1L),
           // Refuses up front when the server announces a length above the cap.
           curl_library().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap)),
           curl_library().easy_setopt(e, CURLOPT_WRITEFUNCTION, &write_body),
           curl_library().easy_setopt(e, CURLOPT_WRITEDATA, &t),
           curl_library().easy_setopt(e, CURLOPT_ERRORBUFFER, t.error),
           curl_library().easy_setopt(e, CURLOPT_USERAGENT, kUserAgent),
           curl_library().easy_setopt(e, CURLOPT_PRIVATE, &t),
       }) {
    if (rc != CURLE_OK) return rc;
  }
  return CURLE_OK;
}

struct Outcome {
  HttpStatus status = HttpStatus::kNetworkError;
  int http_code = 0;
  std::string error;
};

Outcome classify(const Transfer& t, CURLcode rc) {
  long code = 0;
  if (t.easy != nullptr) curl_library().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  const std::string detail = t.error[0] != '\0'                          ? std::string(t.error)
                             : curl_library().easy_strerror != nullptr ? std::string(curl_library().easy_strerror(rc))
                                                                       : curl_library().error();
  const auto outcome = [&](HttpStatus status, std::string error = {}) {
    return Outcome{status, static_cast<int>(code), std::move(error)};
  };

  switch (rc) {
    case CURLE_OK:
      // A redirect with no target ends here with its 3xx code: not the body that was asked for.
      if (code >= 200 && code < 300) return outcome(HttpStatus::kOk);
      return outcome(HttpStatus::kHttpError, fmt::format("GET {}: unexpected HTTP {}", t.request.url, code));
    case CURLE_HTTP_RETURNED_ERROR:
      return outcome(HttpStatus::kHttpError, fmt::format("GET {}: HTTP {}", t.request.url, code));
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
      if (rc == CURLE_FILESIZE_EXCEEDED || t.over_cap)
        return outcome(HttpStatus::kTooLarge,
                       fmt::format("GET {}: body is larger than the {} byte limit", t.request.url, t.cap));
      break;
    case CURLE_OPERATION_TIMEDOUT:
      return outcome(HttpStatus::kTimedOut, fmt::format("GET {}: timed out ({})", t.request.url, detail));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return outcome(HttpStatus::kBadUrl,
                     fmt::format("GET '{}': not an http or https URL ({})", t.request.url, detail));
    default:
      break;
  }
  return outcome(HttpStatus::kNetworkError, fmt::format("GET {}: {}", t.request.url, detail));
}

HttpStatus from_decode(PictureDecodeStatus s) {
  switch (s) {
    case PictureDecodeStatus::kOk: return HttpStatus::kOk;
    case PictureDecodeStatus::kTooLarge: return HttpStatus::kTooLarge;
    case PictureDecodeStatus::kUnreadable: break;
  }
  return HttpStatus::kDecodeFailed;
}

}  // namespace

const char* to_string(HttpStatus status) {
  switch (status) {
    case HttpStatus::kOk: return "ok";
    case HttpStatus::kHttpError: return "http error";
    case HttpStatus::kNetworkError: return "network error";
    case HttpStatus::kTimedOut: return "timed out";
    case HttpStatus::kTooLarge: return "too large";
    case HttpStatus::kDecodeFailed: return "decode failed";
    case HttpStatus::kBadUrl: return "bad url";
  }
  return "unknown";
}

// One thread drives every transfer through a curl multi handle, so a slow picture does not
// hold up the link fetched beside it, and shutdown only has to wake one poll.
struct Http::Worker {
  MainQueue& results;
  CURLM* multi = nullptr;

  std::mutex mutex;
  std::vector<Request> incoming;  ///< Guarded by mutex.
  HttpTimeouts timeouts;          ///< Guarded by mutex.
  bool stopping = false;          ///< Guarded by mutex.

  std::vector<std::unique_ptr<Transfer>> active;  ///< Worker thread only.
  std::thread thread;

  Worker(HttpTimeouts t, MainQueue& q) : results(q), timeouts(t) {
    if (!init_curl_once()) return;
    multi = curl_library().multi_init();
    if (multi == nullptr) {
      spdlog::error("http: libcurl could not create a transfer set; every request will fail");
      return;
    }
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    if (multi == nullptr) return;
    curl_library().multi_wakeup(multi);
    thread.join();
    curl_library().multi_cleanup(multi);
  }

  void submit(Request r) {
    if (multi == nullptr) {
      Transfer t;
      t.request = std::move(r);
      finish(t, CURLE_FAILED_INIT);
      return;
    }
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      r.timeouts = timeouts;
      incoming.push_back(std::move(r));
    }
    curl_library().multi_wakeup(multi);
  }

  void run() {
    std::vector<Request> fresh;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        fresh.swap(incoming);
      }
      for (Request& r : fresh) start(std::move(r));
      fresh.clear();
      int running = 0;
      curl_library().multi_perform(multi, &running);
      collect_finished();
      curl_library().multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr);
    }
    // Unfinished transfers are dropped: the owner is going away and so may their callbacks.
    for (auto& t : active) curl_library().multi_remove_handle(multi, t->easy);
    active.clear();
  }

  void start(Request r) {
    auto t = std::make_unique<Transfer>();
    t->cap = r.kind == Kind::kText ? kMaxTextBytes : kMaxPictureBytes;
    t->request = std::move(r);
    t->easy = curl_library().easy_init();
    if (t->easy == nullptr) {
      finish(*t, CURLE_FAILED_INIT);
      return;
    }
    CURLcode rc = configure(*t);
    if (rc == CURLE_OK && curl_library().multi_add_handle(multi, t->easy) != CURLM_OK) rc = CURLE_FAILED_INIT;
    if (rc != CURLE_OK) {
      finish(*t, rc);
      return;
    }
    active.push_back(std::move(t));
  }

  void collect_finished() {
    int left = 0;
    while (CURLMsg* msg = curl_library().multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode rc = msg->data.result;  // msg is invalid once the handle is removed
      curl_library().multi_remove_handle(multi, easy);
      for (auto it = active.begin(); it != active.end(); ++it) {
        if ((*it)->easy != easy) continue;
        std::unique_ptr<Transfer> done = std::move(*it);
        active.erase(it);
        finish(*done, rc);
        break;
      }
    }
  }

  void finish(Transfer& t, CURLcode rc) {
    Outcome out = classify(t, rc);
    if (t.request.kind == Kind::kText) {
      HttpText result{out.status, out.http_code, {}, std::move(out.error)};
      if (result.ok()) result.body = std::move(t.body);
      deliver(std::move(t.request.text_done), std::move(result));
      return;
    }
    HttpPicture result{out.status, out.http_code, {}, std::move(out.error)};
    if (result.ok()) {
      // Decoding here keeps a large JPEG from costing the game loop a frame.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(t.body.data());
      PictureDecodeResult decoded = decode_picture({bytes, t.body.size()});
      result.status = from_decode(decoded.status);
      if (result.ok()) {
        result.picture = std::move(decoded.picture);
      } else {
        result.error = fmt::format("GET {}: {}", t.request.url, decoded.error);
      }
    }
    deliver(std::move(t.request.picture_done), std::move(result));
  }

  template <typename Callback, typename Result>
  void deliver(Callback done, Result result) {
    if (!result.ok()) spdlog::warn("http: {}", result.error);
    if (!done) return;
    // shared_ptr keeps the task copyable for std::function without copying a picture.
    auto payload = std::make_shared<Result>(std::move(result));
    results.post([done = std::move(done), payload] { done(std::move(*payload)); });
  }
};

Http::Http(HttpTimeouts timeouts, MainQueue& results) : timeouts_(timeouts), results_(results) {}

// Made with the first request, so a game that asks for nothing loads no libcurl and starts no thread.
Http::Worker& Http::worker() {
  std::lock_guard lock(mutex_);
  if (!worker_) worker_ = std::make_unique<Worker>(timeouts_, results_);
  return *worker_;
}

Http::~Http() = default;

void Http::get_text(std::string url, TextCallback done) {
  Request r;
  r.kind = Kind::kText;
  r.url = std::move(url);
  r.text_done = std::move(done);
  worker().submit(std::move(r));
}

void Http::get_picture(std::string url, PictureCallback done) {
  Request r;
  r.kind = Kind::kPicture;
  r.url = std::move(url);
  r.picture_done = std::move(done);
  worker().submit(std::move(r));
}

void Http::set_timeouts(HttpTimeouts timeouts) {
  assert(timeouts.connect.count() > 0 && timeouts.total.count() > 0);
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
  if (!worker_) return;
  std::lock_guard worker_lock(worker_->mutex);
  worker_->timeouts = timeouts;
}

}  // namespace hf
