#include "platform/core/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

namespace hf {

Tracer::~Tracer() { close(); }

bool Tracer::open(const std::string& path) {
  close();
  failed_ = false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    spdlog::error("cannot write the trace to '{}': {}", path, std::strerror(errno));
    return false;
  }
  path_ = path;
  return true;
}

void Tracer::write(uint64_t frame, double time, std::string_view event, const nlohmann::json& fields) {
  nlohmann::json line = {{"frame", frame}, {"t", std::round(time * 1e4) / 1e4}, {"event", event}};
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (fd_ >= 0) {
    // A field holding bytes that are not UTF-8 is written with replacement characters: the
    // trace must never be what stops the game.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      spdlog::error("the trace '{}' could not be written ({}); it stops at frame {}", path_,
                    n < 0 ? std::strerror(errno) : "nothing was written", frame);
      failed_ = true;
      ::close(fd_);
      fd_ = -1;
      break;
    }
  }
  if (capturing_) lines_.push_back(std::move(line));
}

void Tracer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace hf
