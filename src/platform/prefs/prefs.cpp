#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <pwd.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace hf {

namespace fs = std::filesystem;

namespace {

// Marks a database as ours ("HUNT"), so a --prefs that points at another program's database
// is refused instead of quietly gaining a table.
constexpr std::int64_t kApplicationId = 0x48554E54;

// Layout of the table below. A file with a higher number comes from a newer game and is left
// alone rather than being misread.
constexpr std::int64_t kSchemaVersion = 1;

// Two damaged files within the same second get "-2", "-3", ... after the timestamp; a hundred
// is far beyond anything real and keeps the search bounded.
constexpr int kMaxAsideNames = 100;

// The type codes are written into players' files: never renumber them.
enum class ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"  // no declared type: SQLite keeps each value's own storage class
    ") WITHOUT ROWID";
constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

const char* type_name(ValueType type) {
  switch (type) {
    case ValueType::kInt: return "int";
    case ValueType::kFloat: return "float";
    case ValueType::kString: return "string";
  }
  return "unknown";
}

// A default-constructed string_view has a null data pointer, which SQLite would bind as NULL
// instead of empty text.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Bindings point into the caller's strings, so they are dropped as soon as a statement is done.
struct StatementDone {
  sqlite3_stmt* stmt;
  ~StatementDone() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

bool is_damage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string sqlite_reason(sqlite3* db, int rc) {
  const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if ((rc & 0xff) == SQLITE_BUSY) {
    return fmt::format("another running game or program has it open ({}, SQLite error {})", text,
                       rc);
  }
  return fmt::format("{} (SQLite error {})", text, rc);
}

// Runs a statement that yields one integer. Returns the SQLite code of the failure, or SQLITE_OK.
int query_int(sqlite3* db, const char* sql, std::int64_t* out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *out = sqlite3_column_int64(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system cannot refuse to replace by itself: check first, accepting the small race.
  std::error_code ec;
  if (fs::exists(to, ec)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves a damaged store (and the journal files that belong to it) to a timestamped name next
// to it. Returns the new name, or nullopt with `error` set when the file could not be moved.
std::optional<fs::path> move_aside(const fs::path& file, std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string base = fmt::format("{}.corrupt-{:%Y%m%d-%H%M%S}", file.string(), local);

  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const fs::path target = n == 1 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, n));
    const int err = rename_no_replace(file, target);
    if (err == EEXIST || err == ENOTEMPTY) continue;
    if (err != 0) {
      *error = fmt::format("renaming it to {} failed: {}", target.string(), std::strerror(err));
      return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::path side = file;
      side += suffix;
      fs::path side_target = target;
      side_target += suffix;
      std::error_code ec;
      if (!fs::exists(side, ec)) continue;
      if (const int side_err = rename_no_replace(side, side_target); side_err != 0) {
        spdlog::warn(
            "prefs: could not move {} next to the damaged store ({}); SQLite will discard it",
            side.string(), std::strerror(side_err));
      }
    }
    return target;
  }
  *error = fmt::format("{} names starting with {} are already taken", kMaxAsideNames, base);
  return std::nullopt;
}

// Orders (requested type, key) pairs and lets them be looked up by string_view, so a repeated
// mismatched read does not allocate.
struct ReportedLess {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    if (a.first != b.first) return a.first < b.first;
    return std::string_view(a.second) < std::string_view(b.second);
  }
};

enum class OpenOutcome { kOk, kDamaged, kFailed };

// Runs a statement that yields one text value. Returns the SQLite code of the failure, or
// SQLITE_OK.
int query_text(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *out = text != nullptr ? text : "";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

struct Probe {
  OpenOutcome outcome = OpenOutcome::kFailed;
  std::string reason;
  bool fresh = false;  ///< The file holds nothing yet (an empty file), so the table must be made.
};

// Judges an existing file through a read-only connection before anything writes to it. A
// read-write connection would, on closing, fold a leftover "-wal" into the damaged file or
// delete it, and those may be the very bytes someone needs to rescue the player's progress.
Probe probe_existing(const std::string& sqlite_name, int busy_ms) {
  Probe probe;
  sqlite3* db = nullptr;
  auto finish = [&](OpenOutcome outcome, std::string reason) {
    sqlite3_close_v2(db);
    probe.outcome = outcome;
    probe.reason = std::move(reason);
    return std::move(probe);
  };
  auto fail_rc = [&](int rc, const char* doing) {
    std::string reason = fmt::format("{}: {}", doing, sqlite_reason(db, rc));
    return finish(is_damage(rc) ? OpenOutcome::kDamaged : OpenOutcome::kFailed, std::move(reason));
  };

  int rc = sqlite3_open_v2(sqlite_name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail_rc(rc, "opening the file");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_ms);

  // quick_check reads every page, so a truncated file or garbage in the middle shows up here
  // rather than as a read failure in the middle of a game.
  std::string verdict;
  if ((rc = query_text(db, "PRAGMA quick_check(1)", &verdict)) != SQLITE_OK) {
    return fail_rc(rc, "checking the file");
  }
  if (verdict != "ok")
    return finish(OpenOutcome::kDamaged, fmt::format("integrity check: {}", verdict));

  std::int64_t app_id = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;
  if ((rc = query_int(db, "PRAGMA application_id", &app_id)) != SQLITE_OK ||
      (rc = query_int(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
      (rc = query_int(db, "SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK) {
    return fail_rc(rc, "reading the file header");
  }
  probe.fresh = app_id == 0 && objects == 0;
  if (!probe.fresh && app_id != kApplicationId) {
    return finish(OpenOutcome::kFailed,
                  fmt::format("it is an SQLite database of another program (application id "
                              "{:#x}), not a Huntfall preference store; it was left untouched",
                              app_id));
  }
  if (!probe.fresh && version > kSchemaVersion) {
    return finish(OpenOutcome::kFailed,
                  fmt::format("it was written by a newer version of the game (layout {}, this "
                              "version reads up to {}); it was left untouched",
                              version, kSchemaVersion));
  }
  return finish(OpenOutcome::kOk, {});
}

}  // namespace

PrefsWriteError::PrefsWriteError(std::string key, const std::string& message)
    : std::runtime_error(message), key_(std::move(key)) {}

struct Prefs::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  fs::path path;
  WriteObserver observer;
  std::set<std::pair<int, std::string>, ReportedLess> reported;  ///< Problems already logged.
  bool read_failure_logged = false;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
  }

  struct Attempt {
    OpenOutcome outcome = OpenOutcome::kFailed;
    std::unique_ptr<Impl> impl;
    std::string reason;
  };

  static Attempt attempt_open(const fs::path& path, const std::string& sqlite_name,
                              const PrefsOptions& options, bool in_memory);

  // True (with `select` on the row) when `key` holds a value of type `want`. The caller resets
  // the statement.
  bool find(std::string_view key, ValueType want);
  // Logs a problem with one key once per requested type, so a per-frame read cannot flood the log.
  bool first_report(std::string_view key, ValueType want);
  void report_damaged(std::string_view key, ValueType want);
  void report_read_failure(std::string_view key, int rc);
  void commit(std::string_view key, ValueType type);
  void notify(std::string_view key, ValueType type, std::string_view text) const {
    if (observer) observer(key, type_name(type), text);
  }
};

Prefs::Impl::Attempt Prefs::Impl::attempt_open(const fs::path& path, const std::string& sqlite_name,
                                               const PrefsOptions& options, bool in_memory) {
  Attempt result;
  const int busy_ms = options.busy_timeout_ms < 0 ? 0 : options.busy_timeout_ms;
  std::error_code ec;
  bool fresh = true;
  if (!in_memory && fs::exists(path, ec)) {
    Probe probe = probe_existing(sqlite_name, busy_ms);
    if (probe.outcome != OpenOutcome::kOk) {
      result.outcome = probe.outcome;
      result.reason = std::move(probe.reason);
      return result;
    }
    fresh = probe.fresh;
  }

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  auto fail_rc = [&](int rc, const char* doing) {
    result.outcome = is_damage(rc) ? OpenOutcome::kDamaged : OpenOutcome::kFailed;
    result.reason = fmt::format("{}: {}", doing, sqlite_reason(impl->db, rc));
    return std::move(result);
  };

  // The store is used from one thread only, so SQLite's own mutex would be pure overhead.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(sqlite_name.c_str(), &impl->db, flags, nullptr);
  if (rc != SQLITE_OK) return fail_rc(rc, "opening the file");
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_busy_timeout(impl->db, busy_ms);
  sqlite3* db = impl->db;

  if (!in_memory) {
    // Set before WAL mode is entered, so the WAL index lives in this process's memory and no
    // read or write pays for file-lock system calls (see the header comment on locking).
    if ((rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
      return fail_rc(rc, "locking the file");
    }
    std::string mode;
    if ((rc = query_text(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
      return fail_rc(rc, "switching to write-ahead logging");
    }
    if (mode != "wal") {
      spdlog::warn("prefs: {} runs in journal mode '{}' instead of WAL; writes are slower",
                   path.string(), mode);
    }
    const char* sync = options.durability == PrefsDurability::kPowerLoss
                           ? "PRAGMA synchronous=FULL"
                           : "PRAGMA synchronous=NORMAL";
    if ((rc = sqlite3_exec(db, sync, nullptr, nullptr, nullptr)) != SQLITE_OK) {
      return fail_rc(rc, "setting the sync mode");
    }
  }

  if (fresh) {
    const std::string setup =
        fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id={}; PRAGMA user_version={}; COMMIT",
                    kSchemaSql, kApplicationId, kSchemaVersion);
    if ((rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail_rc(rc, "creating the table");
    }
  }

  if ((rc = sqlite3_prepare_v3(db, kSelectSql, -1, SQLITE_PREPARE_PERSISTENT, &impl->select,
                               nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v3(db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &impl->upsert,
                               nullptr)) != SQLITE_OK) {
    // Our own file whose table is missing or reshaped is as unusable as a damaged one.
    if ((rc & 0xff) == SQLITE_ERROR) {
      result.outcome = OpenOutcome::kDamaged;
      result.reason = fmt::format("its table is missing or malformed: {}", sqlite_reason(db, rc));
      return result;
    }
    return fail_rc(rc, "preparing queries");
  }

  if (options.read_only) {
    if ((rc = sqlite3_exec(db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr)) != SQLITE_OK) {
      return fail_rc(rc, "making the store read-only");
    }
  } else if (sqlite3_db_readonly(db, "main") == 1) {
    spdlog::warn("prefs: {} could only be opened read-only; every change will fail", path.string());
  }

  result.outcome = OpenOutcome::kOk;
  result.impl = std::move(impl);
  return result;
}

bool Prefs::Impl::first_report(std::string_view key, ValueType want) {
  const std::pair<int, std::string_view> probe{static_cast<int>(want), key};
  if (reported.find(probe) != reported.end()) return false;
  reported.emplace(static_cast<int>(want), std::string(key));
  return true;
}

void Prefs::Impl::report_damaged(std::string_view key, ValueType want) {
  if (first_report(key, want)) {
    spdlog::warn("prefs: \"{}\" in {} holds a value that is not a valid {}; using the default", key,
                 path.string(), type_name(want));
  }
}

void Prefs::Impl::report_read_failure(std::string_view key, int rc) {
  const std::string reason = sqlite_reason(db, rc);
  if (!read_failure_logged) {
    read_failure_logged = true;
    spdlog::warn("prefs: reading \"{}\" from {} failed: {}; using the default", key, path.string(),
                 reason);
  } else {
    spdlog::debug("prefs: reading \"{}\" failed: {}", key, reason);
  }
}

bool Prefs::Impl::find(std::string_view key, ValueType want) {
  if (bind_text(select, 1, key) != SQLITE_OK) return false;  // too long to be a stored key
  const int rc = sqlite3_step(select);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) {
    report_read_failure(key, rc);
    return false;
  }
  const int stored = sqlite3_column_int(select, 0);
  if (stored == static_cast<int>(want)) return true;
  if (first_report(key, want)) {
    const bool known = stored >= 0 && stored <= static_cast<int>(ValueType::kString);
    if (known) {
      spdlog::debug("prefs: \"{}\" is stored as {} but was read as {}; using the default", key,
                    type_name(static_cast<ValueType>(stored)), type_name(want));
    } else {
      spdlog::warn("prefs: \"{}\" in {} has unknown type code {}; using the default", key,
                   path.string(), stored);
    }
  }
  return false;
}

void Prefs::Impl::commit(std::string_view key, ValueType type) {
  StatementDone done{upsert};
  int rc = bind_text(upsert, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(type));
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(upsert);
    if (rc == SQLITE_DONE) return;
  }
  std::string message = fmt::format("prefs: could not store {} \"{}\" in {}: {}", type_name(type),
                                    key, path.string(), sqlite_reason(db, rc));
  // A failed statement in autocommit mode rolls itself back; make sure nothing stays open that
  // would swallow the next write into a transaction that never commits.
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  spdlog::error("{}", message);
  throw PrefsWriteError(std::string(key), message);
}

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;
Prefs::~Prefs() = default;

fs::path Prefs::default_path() {
  if (const char* explicit_path = std::getenv("HUNTFALL_PREFS");
      explicit_path != nullptr && *explicit_path != '\0') {
    return explicit_path;
  }
  // The XDG base-directory rules say a relative value is invalid and must be ignored.
  if (const char* data_home = std::getenv("XDG_DATA_HOME");
      data_home != nullptr && fs::path(data_home).is_absolute()) {
    return fs::path(data_home) / "huntfall" / "prefs.sqlite3";
  }
  std::string home;
  if (const char* env_home = std::getenv("HOME"); env_home != nullptr && *env_home != '\0') {
    home = env_home;
  } else {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      home = found->pw_dir;
    }
  }
  if (home.empty()) {
    spdlog::warn(
        "prefs: neither HUNTFALL_PREFS, XDG_DATA_HOME nor a home folder is known; "
        "keeping preferences in the current folder");
    return "prefs.sqlite3";
  }
  return fs::path(home) / ".local" / "share" / "huntfall" / "prefs.sqlite3";
}

PrefsOpenResult Prefs::open(const fs::path& path, const PrefsOptions& options) {
  PrefsOpenResult result;
  auto fail = [&](std::string reason) {
    result.error =
        fmt::format("prefs: could not open the preference store {}: {}", path.string(), reason);
    spdlog::error("{}", result.error);
    return std::move(result);
  };
  if (path.empty()) return fail("no file name was given");

  std::error_code ec;
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec)
      return fail(fmt::format("creating the folder {} failed: {}", parent.string(), ec.message()));
  }
  if (fs::is_directory(path, ec)) return fail("it is a folder");

  // SQLite reads a few names (":memory:", "file:...") as special; a "./" keeps a relative path a
  // plain file name.
  const std::string sqlite_name =
      path.is_relative() ? (fs::path(".") / path).string() : path.string();
  Impl::Attempt attempt = Impl::attempt_open(path, sqlite_name, options, false);
  if (attempt.outcome == OpenOutcome::kDamaged) {
    attempt.impl.reset();  // the file must be closed before it moves
    std::string move_error;
    std::optional<fs::path> aside = move_aside(path, &move_error);
    if (!aside) {
      return fail(
          fmt::format("it is damaged ({}) and could not be moved aside ({}); it was left "
                      "untouched",
                      attempt.reason, move_error));
    }
    spdlog::warn("prefs: {} was damaged ({}); moved it to {} and starting with default values",
                 path.string(), attempt.reason, aside->string());
    result.moved_aside = *aside;
    attempt = Impl::attempt_open(path, sqlite_name, options, false);
  }
  if (attempt.outcome != OpenOutcome::kOk) return fail(attempt.reason);
  spdlog::debug("prefs: opened {}", path.string());
  result.prefs = Prefs(std::move(attempt.impl));
  return result;
}

Prefs Prefs::open_in_memory() {
  Impl::Attempt attempt = Impl::attempt_open(":memory:", ":memory:", PrefsOptions{}, true);
  // Only an out-of-memory SQLite can fail to make an empty in-memory database.
  assert(attempt.outcome == OpenOutcome::kOk && "in-memory preference store could not be created");
  if (attempt.outcome != OpenOutcome::kOk) {
    spdlog::critical("prefs: in-memory store failed: {}", attempt.reason);
    std::abort();
  }
  return Prefs(std::move(attempt.impl));
}

std::int32_t Prefs::get_int(std::string_view key, std::int32_t def) const {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  StatementDone done{s.select};
  if (!s.find(key, ValueType::kInt)) return def;
  if (sqlite3_column_type(s.select, 1) != SQLITE_INTEGER) {
    s.report_damaged(key, ValueType::kInt);
    return def;
  }
  const sqlite3_int64 value = sqlite3_column_int64(s.select, 1);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    s.report_damaged(key, ValueType::kInt);
    return def;
  }
  return static_cast<std::int32_t>(value);
}

float Prefs::get_float(std::string_view key, float def) const {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  StatementDone done{s.select};
  if (!s.find(key, ValueType::kFloat)) return def;
  switch (sqlite3_column_type(s.select, 1)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:  // a hand-edited "1" is still a number
      return static_cast<float>(sqlite3_column_double(s.select, 1));
    case SQLITE_NULL:  // SQLite stores a NaN as NULL
      return std::numeric_limits<float>::quiet_NaN();
    default: s.report_damaged(key, ValueType::kFloat); return def;
  }
}

std::string Prefs::get_string(std::string_view key, std::string_view def) const {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  StatementDone done{s.select};
  if (!s.find(key, ValueType::kString)) return std::string(def);
  if (sqlite3_column_type(s.select, 1) != SQLITE_TEXT) {
    s.report_damaged(key, ValueType::kString);
    return std::string(def);
  }
  const auto* text = static_cast<const char*>(sqlite3_column_blob(s.select, 1));
  const int size = sqlite3_column_bytes(s.select, 1);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool Prefs::has_key(std::string_view key) const {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  StatementDone done{s.select};
  if (bind_text(s.select, 1, key) != SQLITE_OK) return false;
  const int rc = sqlite3_step(s.select);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) s.report_read_failure(key, rc);
  return false;
}

void Prefs::set_int(std::string_view key, std::int32_t value) {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  sqlite3_bind_int(s.upsert, 3, value);
  s.commit(key, ValueType::kInt);
  if (s.observer) {
    const fmt::format_int text(value);
    s.notify(key, ValueType::kInt, std::string_view(text.data(), text.size()));
  }
}

void Prefs::set_float(std::string_view key, float value) {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  sqlite3_bind_double(s.upsert, 3, static_cast<double>(value));
  s.commit(key, ValueType::kFloat);
  if (s.observer) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), "{}", value);
    s.notify(key, ValueType::kFloat, std::string_view(text.data(), text.size()));
  }
}

void Prefs::set_string(std::string_view key, std::string_view value) {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  if (const int rc = bind_text(s.upsert, 3, value); rc != SQLITE_OK) {
    sqlite3_clear_bindings(s.upsert);
    const std::string message = fmt::format("prefs: could not store string \"{}\" in {}: {}", key,
                                            s.path.string(), sqlite_reason(s.db, rc));
    spdlog::error("{}", message);
    throw PrefsWriteError(std::string(key), message);
  }
  s.commit(key, ValueType::kString);
  s.notify(key, ValueType::kString, value);
}

void Prefs::set_write_observer(WriteObserver observer) {
  assert(impl_ && "use of a moved-from Prefs");
  impl_->observer = std::move(observer);
}

bool Prefs::checkpoint() {
  assert(impl_ && "use of a moved-from Prefs");
  int log_frames = 0;
  int moved = 0;
  // TRUNCATE also empties the log, so nothing is left for the next start to replay.
  const int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log_frames, &moved);
  if (rc == SQLITE_OK) return true;
  spdlog::warn("prefs: {}: the saved progress could not be folded into the main file ({}); it stays in the log",
               impl_->path.string(), sqlite3_errstr(rc));
  return false;
}

const fs::path& Prefs::path() const {
  assert(impl_ && "use of a moved-from Prefs");
  return impl_->path;
}

}  // namespace hf
