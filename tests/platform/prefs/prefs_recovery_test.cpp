/*
 * Checks what Prefs::open does with a file it cannot simply use. Damaged stores are renamed with
 * their bytes intact and replaced by an empty working store, while files belonging to something
 * else are refused with an error and left untouched. The table-driven tests build each bad file in
 * a fresh temporary folder, open it, then compare the folder and the bytes with what was there
 * before. An empty file and missing folders count as a normal first start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_test_support.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::RawDb;
using test::read_file;
using test::TempDir;
using test::write_file;

// A real store with enough keys to span many pages, so that damage can land inside it.
std::string real_store_bytes(const TempDir& dir) {
  const fs::path file = dir / "source.sqlite3";
  {
    // The inner scope destroys the store before the file is read. SQLite folds a write-ahead log
    // into the main file when the last connection closes, so reading earlier could miss pages.
    PrefsOpenResult opened = Prefs::open(file);
    EXPECT_TRUE(opened.prefs) << opened.error;
    // 400 values of 200 bytes are 80,000 bytes, which clears the 65,536 checked below. The damage
    // cases count on that size, one of them writing at offset 20,480.
    for (int i = 0; i < 400; ++i) {
      opened.prefs->set_string("item" + std::to_string(i),
                               std::string(200, static_cast<char>('a' + i % 26)));
    }
  }
  std::string bytes = read_file(file);
  fs::remove(file);
  EXPECT_GT(bytes.size(), 16u * 4096u);
  return bytes;
}

// Appends whole copies, then cuts to exactly size bytes: "junk " at 4096 takes 820 copies, 4100
// bytes, and loses the last four. The text must not be empty, or the loop would never end.
std::string repeated(const std::string& text, std::size_t size) {
  std::string out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

TEST(PrefsRecovery, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  TempDir scratch;
  const std::string real = real_store_bytes(scratch);
  struct Case {
    const char* what;
    // Runs inside the loop, so a failure while building the bytes is reported under its case. The
    // lambdas capture real and scratch by reference, and both must outlive the table.
    std::function<std::string()> bytes;
    const char* wal;  // bytes of a leftover "-wal" file, or nullptr
  };
  const Case cases[] = {
      {"garbage", [] { return repeated("this is not a database ", 8192); }, nullptr},
      {"garbage with a leftover journal", [] { return repeated("junk ", 4096); },
       "old journal bytes"},
      {"truncated to 60%", [&] { return real.substr(0, real.size() * 6 / 10); }, nullptr},
      {"truncated inside the header", [&] { return real.substr(0, 50); }, nullptr},
      {"our own store with its table reshaped",
       [&] {
         // Made the way a hand edit would: rollback journal, so a writer's switch to WAL would
         // change the header and show up as bytes that are no longer the player's.
         const fs::path made = scratch / "reshaped.sqlite3";
         {
           RawDb raw(made);
           EXPECT_EQ(raw.exec("PRAGMA application_id = 1213550164;"
                              "CREATE TABLE prefs(key TEXT, value); INSERT INTO prefs VALUES('Gold', 5)"),
                     "");
         }
         std::string bytes = read_file(made);
         fs::remove(made);
         return bytes;
       },
       nullptr},
      {"a page overwritten with garbage",
       [&] {
         // Replaces bytes 20,480 to 24,575 with the same number of others, so the header and the
         // file length still look right and only the content gives the damage away.
         std::string damaged = real;
         damaged.replace(5 * 4096, 4096, repeated("\xDE\xAD\xBE\xEF", 4096));
         return damaged;
       },
       nullptr},
  };
  // regex_match must cover the whole name, so the first copy in a fresh folder may carry nothing
  // after the timestamp.
  const std::regex aside_name(R"(prefs\.sqlite3\.corrupt-\d{8}-\d{6})");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    const std::string original = c.bytes();
    write_file(file, original);
    // A leftover log has to move along with its database. Left behind, it would sit beside the new
    // store under the name SQLite looks for.
    if (c.wal != nullptr) write_file(dir / "prefs.sqlite3-wal", c.wal);

    // Has to exist before the open, since the warning is logged during that call.
    LogCapture log;
    PrefsOpenResult opened = Prefs::open(file);
    ASSERT_TRUE(opened.prefs) << opened.error;
    ASSERT_FALSE(opened.moved_aside.empty());
    EXPECT_EQ(opened.moved_aside.parent_path(), dir.path());
    EXPECT_TRUE(std::regex_match(opened.moved_aside.filename().string(), aside_name))
        << opened.moved_aside;
    EXPECT_EQ(read_file(opened.moved_aside), original) << "the player's bytes must be kept";
    if (c.wal != nullptr) {
      EXPECT_EQ(read_file(opened.moved_aside.string() + "-wal"), c.wal);
    }
    EXPECT_EQ(log.count({"warn", opened.moved_aside.string()}), 1)
        << "the warning says where it went";

    Prefs& prefs = *opened.prefs;
    // "item1" was in the real store, so finding it would mean that old content had leaked into the
    // new one.
    EXPECT_FALSE(prefs.has_key("item1"));
    EXPECT_EQ(prefs.get_int("UnlockedMissions", 1), 1);
    prefs.set_int("Gold", 12);
    // Closes the store first, so the second open has to find the value in the file rather than
    // share it with a live connection.
    opened.prefs.reset();

    PrefsOpenResult again = Prefs::open(file);
    ASSERT_TRUE(again.prefs) << again.error;
    EXPECT_TRUE(again.moved_aside.empty()) << "the new store is healthy";
    EXPECT_EQ(again.prefs->get_int("Gold"), 12);
  }
}

TEST(PrefsRecovery, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  std::vector<fs::path> asides;
  // The store opened in one round is destroyed at the end of that round, so the next write_file
  // replaces a closed file.
  for (const char* junk : {"first junk ", "second junk ", "third junk "}) {
    write_file(file, repeated(junk, 4096));
    PrefsOpenResult opened = Prefs::open(file);
    ASSERT_TRUE(opened.prefs) << opened.error;
    asides.push_back(opened.moved_aside);
  }
  // All three land within the same second on any sane machine, so the names must differ.
  EXPECT_NE(asides[0], asides[1]);
  EXPECT_NE(asides[1], asides[2]);
  EXPECT_NE(asides[0], asides[2]);
  // Distinct names alone would not prove that nothing was lost; each copy must still hold the junk
  // of its own round.
  EXPECT_EQ(read_file(asides[0]), repeated("first junk ", 4096));
  EXPECT_EQ(read_file(asides[1]), repeated("second junk ", 4096));
  EXPECT_EQ(read_file(asides[2]), repeated("third junk ", 4096));
}

TEST(PrefsRecovery, EmptyFileIsANewStore) {
  TempDir dir;
  // Zero bytes hold nothing worth keeping, so the file is used in place and no copy is made.
  write_file(dir / "prefs.sqlite3", "");
  PrefsOpenResult opened = Prefs::open(dir / "prefs.sqlite3");
  ASSERT_TRUE(opened.prefs) << opened.error;
  EXPECT_TRUE(opened.moved_aside.empty());
  opened.prefs->set_int("Gold", 3);
  EXPECT_EQ(opened.prefs->get_int("Gold"), 3);
}

// Reading a WAL database leaves SQLite's "-wal" and "-shm" companions behind; they are SQLite's
// own bookkeeping, not a change to the file.
std::vector<std::string> names_without_sqlite_side_files(const TempDir& dir) {
  std::vector<std::string> out;
  for (std::string& name : dir.names()) {
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) out.push_back(std::move(name));
  }
  // Directory listings come in no fixed order, so both snapshots are sorted before they are
  // compared.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PrefsRecovery, FilesThatAreNotOursAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<fs::path(const TempDir&)> make;  // returns the path to open
    const char* reason;                            // part of the error text
  };
  const Case cases[] = {
      {"another program's database",
       [](const TempDir& dir) {
         RawDb raw(dir / "prefs.sqlite3");
         EXPECT_EQ(raw.exec("CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('Ann')"),
                   "");
         return dir / "prefs.sqlite3";
       },
       "another program"},
      {"a newer game's store",
       [](const TempDir& dir) {
         PrefsOpenResult opened = Prefs::open(dir / "prefs.sqlite3");
         EXPECT_TRUE(opened.prefs);
         // Closes the store before the raw connection edits the same file.
         opened.prefs.reset();
         RawDb raw(dir / "prefs.sqlite3");
         EXPECT_EQ(raw.exec("PRAGMA user_version = 99"), "");
         return dir / "prefs.sqlite3";
       },
       "newer version"},
      {"an empty database another program has marked with its layout number",
       [](const TempDir& dir) {
         RawDb raw(dir / "prefs.sqlite3");
         // There are no tables here, so the refusal cannot depend on finding foreign ones.
         EXPECT_EQ(raw.exec("PRAGMA user_version = 5"), "");
         return dir / "prefs.sqlite3";
       },
       "another program"},
      {"a link to /dev/null",
       [](const TempDir& dir) {
         fs::create_symlink("/dev/null", dir / "prefs.sqlite3");
         return dir / "prefs.sqlite3";
       },
       "a character device, not a file"},
      {"a named pipe",
       [](const TempDir& dir) {
         EXPECT_EQ(mkfifo((dir / "prefs.sqlite3").c_str(), 0600), 0);
         return dir / "prefs.sqlite3";
       },
       "a named pipe, not a file"},
      {"a folder where the file should be",
       [](const TempDir& dir) {
         fs::create_directory(dir / "prefs.sqlite3");
         return dir / "prefs.sqlite3";
       },
       "folder"},
      {"a file where a folder should be",
       [](const TempDir& dir) {
         // The target lies beneath a regular file, so its parent folder cannot be created. The
         // target never exists, and the byte comparison at the end is skipped for this case.
         write_file(dir / "blocker", "x");
         return dir / "blocker" / "prefs.sqlite3";
       },
       "creating the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path target = c.make(dir);
    // Taken after the case has built its files, so that any difference later comes from the open
    // alone.
    const std::vector<std::string> before = names_without_sqlite_side_files(dir);
    // is_regular_file follows links, so the link to /dev/null and the pipe both give false. That
    // matters for the pipe, where reading would block.
    std::string bytes_before = fs::is_regular_file(target) ? read_file(target) : "";

    // An unhandled SIGALRM ends the process, which turns a hang into a failure after 30 seconds.
    // The alarm(0) after the open cancels it, so it cannot strike a later case.
    alarm(30);  // opening a pipe used to wait for a writer for ever
    PrefsOpenResult opened = Prefs::open(target);
    alarm(0);
    EXPECT_FALSE(opened.prefs);
    EXPECT_TRUE(opened.moved_aside.empty());
    // The message must name the path as well as the reason, so the player can tell which file is
    // in the way.
    EXPECT_NE(opened.error.find(target.string()), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
    EXPECT_EQ(names_without_sqlite_side_files(dir), before) << "nothing was moved or created";
    if (fs::is_regular_file(target)) {
      EXPECT_EQ(read_file(target), bytes_before);
    }
  }
}

TEST(PrefsRecovery, MissingFoldersAreCreated) {
  TempDir dir;
  // Two levels are missing, so creating just the immediate parent would not be enough.
  const fs::path file = dir / "a" / "b" / "prefs.sqlite3";
  PrefsOpenResult opened = Prefs::open(file);
  ASSERT_TRUE(opened.prefs) << opened.error;
  opened.prefs->set_int("Gold", 1);
  EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
}  // namespace hf
