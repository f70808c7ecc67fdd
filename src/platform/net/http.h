#pragma once
// HTTP GET for the game: text bodies and pictures, fetched on one worker thread that drives
// every transfer at once, with each result handed back through the main queue so callbacks
// run on the game loop. Nothing here blocks the frame.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/mainqueue/main_queue.h"
#include "platform/net/picture.h"

namespace hf {

enum class HttpStatus : std::uint8_t {
  kOk,            ///< A 2xx answer (and, for a picture, one that decoded).
  kHttpError,     ///< The server answered 4xx or 5xx; http_code says which.
  kNetworkError,  ///< No answer: offline, name not found, connection refused or reset, TLS.
  kTimedOut,      ///< The connect or total time-out passed.
  kTooLarge,      ///< Body above its cap, or a picture with a side above kMaxPictureSide.
  kDecodeFailed,  ///< The body is not a PNG or JPEG that could be decoded.
  kBadUrl,        ///< Malformed, or a scheme other than http and https.
};

/// A short lowercase name for logs and test messages ("ok", "http error", ...).
const char* to_string(HttpStatus status);

/// Text bodies above this are refused: counts and links are a few bytes, so anything near it
/// is a misconfigured or hostile server.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
/// Picture bodies above this are refused; a promotional JPEG is tens of kilobytes.
inline constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;

struct HttpTimeouts {
  std::chrono::milliseconds connect{5000};  ///< Until the connection is up. [Limit: > 0]
  std::chrono::milliseconds total{15000};   ///< Whole request, connect included. [Limit: > 0]
};

struct HttpText {
  HttpStatus status = HttpStatus::kNetworkError;
  int http_code = 0;   ///< Last HTTP status seen, 0 when no answer came.
  std::string body;    ///< Raw body, untouched (trailing white space kept); empty on failure.
  std::string error;   ///< What went wrong, naming the URL; empty when ok.
  bool ok() const { return status == HttpStatus::kOk; }
};

struct HttpPicture {
  HttpStatus status = HttpStatus::kNetworkError;
  int http_code = 0;   ///< Last HTTP status seen, 0 when no answer came.
  Picture picture;     ///< Decoded RGBA; empty on failure.
  std::string error;   ///< What went wrong, naming the URL; empty when ok.
  bool ok() const { return status == HttpStatus::kOk; }
};

using TextCallback = std::function<void(HttpText)>;
using PictureCallback = std::function<void(HttpPicture)>;

class Http {
 public:
  /// Results are posted to `results`, which must outlive this object.
  explicit Http(HttpTimeouts timeouts = {}, MainQueue& results = main_queue());
  /// Cancels transfers still running and joins the worker; their callbacks never run.
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  /// Starts a GET; `done` later runs on whichever thread drains the result queue. Any thread.
  void get_text(std::string url, TextCallback done);
  /// As get_text, but the body is decoded as a PNG or JPEG on the worker thread.
  void get_picture(std::string url, PictureCallback done);

  /// Applies to requests started after the call. Any thread.
  void set_timeouts(HttpTimeouts timeouts);

 private:
  struct Worker;
  Worker& worker();
  HttpTimeouts timeouts_;
  MainQueue& results_;
  std::mutex mutex_;  ///< Guards the making of the worker and timeouts_.
  std::unique_ptr<Worker> worker_;
};

}  // namespace hf
