#include "platform/net/open_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

extern char** environ;

namespace hf {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

std::mutex g_mutex;
UrlHandler g_url_handler;          ///< Guarded by g_mutex; empty means the desktop default.
ProcessSpawner g_spawner;          ///< Guarded by g_mutex; empty means spawn_detached.
std::vector<pid_t> g_children;     ///< Guarded by g_mutex; spawned and not yet reaped.

// Opening a link is rare, so reaping on the next spawn is enough to keep zombies few
// without a thread or a process-wide SIGCHLD handler.
void reap_finished_children_locked() {
  std::erase_if(g_children, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

bool open_on_desktop(const std::string& url) {
  if (!url.empty() && url.front() == '-') {
    spdlog::warn("open_url: refused '{}': a link may not start with '-'", url);
    return false;
  }
  ProcessSpawner spawner;
  {
    std::lock_guard lock(g_mutex);
    spawner = g_spawner;
  }
  const std::vector<std::string> argv{kDesktopOpener, url};
  const bool started = spawner ? spawner(argv) : spawn_detached(argv);
  if (!started) spdlog::warn("open_url: could not start {} for '{}'", kDesktopOpener, url);
  return started;
}

}  // namespace

void set_url_handler(UrlHandler handler) {
  std::lock_guard lock(g_mutex);
  g_url_handler = std::move(handler);
}

void set_process_spawner(ProcessSpawner spawner) {
  std::lock_guard lock(g_mutex);
  g_spawner = std::move(spawner);
}

bool open_url(const std::string& url) {
  // A NUL would cut the link short where it becomes a C string: the opener would be handed
  // "https://exa" of "https://exa\0mple.org/", a link nobody sent.
  if (const size_t nul = url.find('\0'); nul != std::string::npos) {
    spdlog::warn("open_url: refused a link with a NUL byte after '{}'", url.substr(0, nul));
    return false;
  }
  UrlHandler handler;
  {
    std::lock_guard lock(g_mutex);
    handler = g_url_handler;
  }
  return handler ? handler(url) : open_on_desktop(url);
}

bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener must never read the game's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::lock_guard lock(g_mutex);
  reap_finished_children_locked();
  pid_t pid = 0;
  // glibc reports a failed exec (program missing) as the return value, not only a fork failure.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    spdlog::warn("spawn: could not start '{}': {}", argv.front(), std::strerror(rc));
    return false;
  }
  g_children.push_back(pid);
  return true;
}

}  // namespace hf
