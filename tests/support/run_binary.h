#pragma once
// Runs the game binary the way a player or CI would and captures what it prints. Each test
// program that uses this defines HF_HUNTFALL_EXE (the built binary's path) in its CMakeLists.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace hf::test {

struct RunResult {
  int exit_code = -1;   ///< The process's exit code; -1 when it did not exit normally.
  std::string output;   ///< Standard output and error together.
};

/// `huntfall ARGS`, with `env` (e.g. "DISPLAY=") put before the command.
inline RunResult run(const std::string& args, const std::string& env = {}) {
  const std::string cmd = env + " " + std::string(HF_HUNTFALL_EXE) + " " + args + " 2>&1";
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

}  // namespace hf::test
