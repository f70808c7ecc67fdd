#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::RawDb;
using test::TempDir;

// The child stops by itself after this many writes in case the parent never kills it; the
// parent kills it long before.
constexpr std::int32_t kChildWriteLimit = 10'000'000;

std::string round_key(int round, std::int32_t i) { return fmt::format("r{}_{}", round, i); }

// Writes keys until killed, reporting each write through the pipe only after it returned.
[[noreturn]] void run_writer(const std::filesystem::path& file, int round, int report_fd) {
  PrefsOpenResult opened = Prefs::open(file);
  if (!opened.prefs) _exit(2);
  for (std::int32_t i = 0; i < kChildWriteLimit; ++i) {
    opened.prefs->set_int(round_key(round, i), i);
    opened.prefs->set_int("last", i);
    if (write(report_fd, &i, sizeof i) != sizeof i) _exit(3);
  }
  _exit(0);
}

TEST(PrefsDurability, EveryReturnedWriteSurvivesSigkill) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  std::mt19937 rng(std::random_device{}());
  std::vector<std::int32_t> confirmed;  // last acknowledged write of each round

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      run_writer(file, round, fds[1]);
    }
    close(fds[1]);

    const std::int32_t kill_after = std::uniform_int_distribution<std::int32_t>(20, 600)(rng);
    std::int32_t last = -1;
    std::int32_t value = 0;
    while (last + 1 < kill_after && read(fds[0], &value, sizeof value) == sizeof value)
      last = value;
    // Land the kill at an arbitrary point inside a later write.
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    while (read(fds[0], &value, sizeof value) == sizeof value) last = value;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    ASSERT_GE(last, 0) << "the writer acknowledged nothing";
    confirmed.push_back(last);

    {
      PrefsOpenResult opened = Prefs::open(file);
      ASSERT_TRUE(opened.prefs) << opened.error;
      EXPECT_TRUE(opened.moved_aside.empty()) << "a killed writer must not leave a damaged file";
      const Prefs& prefs = *opened.prefs;
      for (int r = 0; r <= round; ++r) {
        std::vector<std::int32_t> missing;
        for (std::int32_t i = 0; i <= confirmed[r]; ++i) {
          if (prefs.get_int(round_key(r, i), -1) != i) missing.push_back(i);
        }
        EXPECT_TRUE(missing.empty()) << "round " << r << " lost " << missing.size()
                                     << " acknowledged writes, first " << missing.front();
      }
      // The write in flight at the kill may or may not have landed; nothing beyond it can.
      const std::int32_t stored_last = prefs.get_int("last", -1);
      EXPECT_GE(stored_last, last);
      EXPECT_LE(stored_last, last + 1);
    }
    RawDb raw(file);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  }
}

TEST(PrefsDurability, ACheckpointLeavesEverySaveInTheMainFileAlone) {
  TempDir dir;
  const std::filesystem::path file = dir / "prefs.sqlite3";
  PrefsOpenResult opened = Prefs::open(file);
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 1234);
  opened.prefs->set_string("setlanguage", "Arabic");
  ASSERT_TRUE(opened.prefs->checkpoint());
  EXPECT_EQ(std::filesystem::file_size(dir / "prefs.sqlite3-wal"), 0u) << "the log still holds writes";

  // The main file as the disk holds it, without its log: what a phone keeps after a power loss.
  const std::filesystem::path copy = dir / "copy.sqlite3";
  std::filesystem::copy_file(file, copy);
  PrefsOpenResult alone = Prefs::open(copy);
  ASSERT_TRUE(alone.prefs) << alone.error;
  EXPECT_EQ(alone.prefs->get_int("Gold"), 1234);
  EXPECT_EQ(alone.prefs->get_string("setlanguage"), "Arabic");
  EXPECT_TRUE(Prefs::open_in_memory().checkpoint()) << "nothing to fold is no failure";
}

}  // namespace
}  // namespace hf
