#include "platform/core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace hf {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* refused_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  return nullptr;
}

struct TooDeep {};

}  // namespace

DataFileRead read_data_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::string bytes;
  const std::string name = path.string();
  // Non-blocking only for the open: a named pipe nobody writes to would otherwise wait for ever.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    return DataFileRead::failure(fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return DataFileRead::failure(fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
  }
  if (const char* kind = refused_kind(st.st_mode)) {
    return DataFileRead::failure(fmt::format("{}: is {}, not a file", name, kind));
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    return DataFileRead::failure(fmt::format("{}: is {} bytes, more than the {} bytes a data file may have", name, st.st_size, max_bytes));
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

  // One byte past the limit tells a file that is too long from one that is exactly the limit.
  std::size_t capacity = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024;
  capacity = std::min(capacity, max_bytes + 1);
  bytes.resize(capacity);
  std::size_t got = 0;
  while (true) {
    if (got == bytes.size()) {
      if (got > max_bytes) break;
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return DataFileRead::failure(fmt::format("{}: reading failed after {} bytes ({})", name, got, std::strerror(errno)));
    }
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) {
    return DataFileRead::failure(fmt::format("{}: holds more than the {} bytes a data file may have", name, max_bytes));
  }
  bytes.resize(got);
  return bytes;
}

std::string parse_json(std::string_view text, const std::string& source, nlohmann::json& out) {
  // The parser itself keeps its own stack, but everything that walks the tree afterwards
  // (the scene loader, copies, dumps) recurses, so depth is refused while parsing.
  const nlohmann::json::parser_callback_t limit_depth = [](int depth, nlohmann::json::parse_event_t event,
                                                            nlohmann::json&) {
    if (depth >= kMaxJsonDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                   event == nlohmann::json::parse_event_t::array_start))
      throw TooDeep{};
    return true;
  };
  try {
    out = nlohmann::json::parse(text.begin(), text.end(), limit_depth);
  } catch (const TooDeep&) {
    out = nullptr;
    return fmt::format("{}: is nested more than {} arrays and objects deep", source, kMaxJsonDepth);
  } catch (const nlohmann::json::exception& e) {
    // Parse errors carry their line and column; a number past double range names itself.
    out = nullptr;
    return fmt::format("{}: is not valid JSON: {}", source, e.what());
  }
  return {};
}

}  // namespace hf
