#pragma once
// Runs the game binary the way a player or CI would and captures what it prints. Each test
// program that uses this defines HF_HUNTFALL_EXE (the built binary's path) in its CMakeLists.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace hf::test {

struct RunResult {
  int exit_code = -1;   ///< The process's exit code; -1 when it did not exit normally.
  std::string output;   ///< Standard output and error together.
};

namespace detail {

inline RunResult run_once(const std::string& cmd) {
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// The preference store a command line names, with the files SQLite keeps beside it.
inline std::vector<std::filesystem::path> prefs_files(const std::string& cmd) {
  const std::string flag = "--prefs ";
  const size_t at = cmd.find(flag);
  if (at == std::string::npos) return {};
  const size_t from = at + flag.size();
  const std::string path = cmd.substr(from, cmd.find(' ', from) - from);
  return {path, path + "-wal", path + "-shm", path + "-journal"};
}

}  // namespace detail

/// Runs a whole shell command line. In sanitised builds the leak checker's tracer thread now
/// and then crashes at exit after a clean run (cmake/rerun_on_checker_crash.sh says more); only
/// that case is run again, from the preference store as it was before the first try.
inline RunResult run_command(const std::string& cmd) {
  namespace fs = std::filesystem;
  std::vector<std::pair<fs::path, fs::path>> kept;
  for (const fs::path& f : detail::prefs_files(cmd)) {
    std::error_code ec;
    const fs::path copy = f.string() + ".before";
    fs::remove(copy, ec);
    if (fs::exists(f, ec) && fs::copy_file(f, copy, ec)) kept.emplace_back(f, copy);
    else kept.emplace_back(f, fs::path{});
  }
  RunResult r = detail::run_once(cmd);
  const bool checker_crashed = r.exit_code != 0 && r.output.find("Tracer caught signal") != std::string::npos &&
                               r.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
                               r.output.find("detected memory leaks") == std::string::npos;
  std::error_code ec;
  if (checker_crashed) {
    for (const auto& [f, copy] : kept) {
      fs::remove(f, ec);
      if (!copy.empty()) fs::copy_file(copy, f, ec);
    }
    r = detail::run_once(cmd);
  }
  for (const auto& [f, copy] : kept)
    if (!copy.empty()) fs::remove(copy, ec);
  return r;
}

/// `huntfall ARGS`, with `env` (e.g. "DISPLAY=") put before the command.
inline RunResult run(const std::string& args, const std::string& env = {}) {
  return run_command(env + " " + std::string(HF_HUNTFALL_EXE) + " " + args + " 2>&1");
}

}  // namespace hf::test
