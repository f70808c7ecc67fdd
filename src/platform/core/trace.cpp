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
  written_ = 0;
  if (const long page = ::sysconf(_SC_PAGESIZE); page > 0) page_ = static_cast<size_t>(page);
  return true;
}

bool Tracer::write_whole(const std::string& bytes, uint64_t frame) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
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
    return false;
  }
  written_ += done;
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
    // The smallest filler line is "{}\n": a line never ends one or two bytes short of a page,
    // so there is always room for one.
    constexpr size_t kFiller = 3;
    const size_t room = page_ - written_ % page_;
    bool ok = true;
    if (text.size() > room) ok = write_whole("{}" + std::string(room - kFiller, ' ') + "\n", frame);
    const size_t short_of_page = (page_ - (written_ + text.size()) % page_) % page_;
    if (short_of_page > 0 && short_of_page < kFiller) text.insert(text.size() - 1, short_of_page, ' ');
    if (ok) write_whole(text, frame);
  }
  if (capturing_) lines_.push_back(std::move(line));
}

void Tracer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace hf
