#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

using test::LogCapture;
using test::RawDb;
using test::TempDir;

struct Write {
  const char* key;
  std::function<void(Prefs&)> run;
};

const std::vector<Write> kWrites = {
    {"Gold", [](Prefs& p) { p.set_int("Gold", 999); }},
    {"Rotation_Sensitivity", [](Prefs& p) { p.set_float("Rotation_Sensitivity", 0.9f); }},
    {"setlanguage", [](Prefs& p) { p.set_string("setlanguage", "Arabic"); }},
    {"Gems", [](Prefs& p) { p.set_int("Gems", 4); }},  // a key that does not exist yet
};

void seed(const std::filesystem::path& file) {
  PrefsOpenResult opened = Prefs::open(file);
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 5);
  opened.prefs->set_float("Rotation_Sensitivity", 0.25f);
  opened.prefs->set_string("setlanguage", "Dutch");
}

void expect_seed_values(const Prefs& prefs) {
  EXPECT_EQ(prefs.get_int("Gold"), 5);
  EXPECT_EQ(prefs.get_float("Rotation_Sensitivity"), 0.25f);
  EXPECT_EQ(prefs.get_string("setlanguage"), "Dutch");
  EXPECT_FALSE(prefs.has_key("Gems"));
}

// Runs `write`, which must fail, and checks the error names the key and the reason.
void expect_refused(Prefs& prefs, const Write& write, const std::string& reason) {
  SCOPED_TRACE(write.key);
  try {
    write.run(prefs);
    ADD_FAILURE() << "the write was reported as done";
  } catch (const PrefsWriteError& e) {
    EXPECT_EQ(e.key(), write.key);
    const std::string what = e.what();
    EXPECT_NE(what.find(std::string("\"") + write.key + "\""), std::string::npos) << what;
    EXPECT_NE(what.find(reason), std::string::npos) << what;
  }
}

// Works as root too, where file permissions would not stop the write.
TEST(PrefsRefusal, ReadOnlyStoreRefusesEveryWrite) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  seed(file);
  {
    PrefsOpenResult opened = Prefs::open(file, PrefsOptions{.read_only = true});
    ASSERT_TRUE(opened.prefs) << opened.error;
    Prefs& prefs = *opened.prefs;
    int observed = 0;
    prefs.set_write_observer(
        [&](std::string_view, std::string_view, std::string_view) { ++observed; });
    LogCapture log;
    for (const Write& write : kWrites) expect_refused(prefs, write, "readonly");
    EXPECT_EQ(observed, 0) << "a refused write is not traced as done";
    EXPECT_EQ(log.count({"error", "\"Gold\""}), 1) << "the refusal is logged";
    expect_seed_values(prefs);
  }
  PrefsOpenResult reopened = Prefs::open(file);
  ASSERT_TRUE(reopened.prefs) << reopened.error;
  expect_seed_values(*reopened.prefs);
}

// Runs `body` in a child process (which may change its user or its mounts) and returns what it
// returned, or why it could not run.
std::string in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string out = body();
    const ssize_t wrote = write(fds[1], out.data(), out.size());
    _exit(wrote == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

// The refusal the first failing write gives, or "stored" when every write went through.
std::string first_refusal(Prefs& prefs, int writes) {
  try {
    for (int i = 0; i < writes; ++i) prefs.set_string("note" + std::to_string(i), std::string(4000, 'x'));
  } catch (const PrefsWriteError& e) {
    return e.what();
  }
  return "stored";
}

TEST(PrefsRefusal, AWriteThatCannotBeMadeSaysWhichFileAndWhatToDo) {
  {
    SCOPED_TRACE("a read-only save file");
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    seed(file);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string said = in_child([&] {
      // Root writes through any permission: play it as a player would be.
      if (geteuid() == 0 && setuid(65534) != 0) return std::string("cannot drop root");
      PrefsOpenResult opened = Prefs::open(file);
      if (!opened.prefs) return opened.error;
      return first_refusal(*opened.prefs, 1);
    });
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find("read-only (Permission denied): make it writable"), std::string::npos) << said;
  }
  {
    SCOPED_TRACE("a full disk");
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    const std::string said = in_child([&] {
      // A small disk of its own, seen by this process alone.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0)
        return std::string("skip");
      PrefsOpenResult opened = Prefs::open(file);
      if (!opened.prefs) return opened.error;
      return first_refusal(*opened.prefs, 200);
    });
    if (said == "skip") GTEST_SKIP() << "no private mounts here (not root)";
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find("the disk is full: free some space"), std::string::npos) << said;
  }
}

TEST(PrefsRefusal, SecondOpenOfAFileInUseIsRefusedUntilTheFirstCloses) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  seed(file);
  std::optional<PrefsOpenResult> first = Prefs::open(file);
  ASSERT_TRUE(first->prefs) << first->error;

  PrefsOpenResult second = Prefs::open(file, PrefsOptions{.busy_timeout_ms = 20});
  EXPECT_FALSE(second.prefs);
  EXPECT_TRUE(second.moved_aside.empty()) << "a busy file is not a damaged one";
  EXPECT_NE(second.error.find("another running game"), std::string::npos) << second.error;
  {
    RawDb other(file);
    EXPECT_NE(other.exec("SELECT count(*) FROM prefs"), "")
        << "other programs cannot read it either";
  }

  first->prefs->set_int("Gold", 6);
  first.reset();
  PrefsOpenResult third = Prefs::open(file);
  ASSERT_TRUE(third.prefs) << third.error;
  EXPECT_EQ(third.prefs->get_int("Gold"), 6);
}

}  // namespace
}  // namespace hf
