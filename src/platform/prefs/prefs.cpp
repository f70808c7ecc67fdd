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
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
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
constexpr const char* kSelectAllSql = "SELECT key, type, value FROM prefs";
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

// Runs a statement that takes no bindings and yields no rows, ready to run again.
int step_once(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc;
}

// What a player can do about a refused write, after SQLite's own words ("disk I/O error" alone
// tells nobody that the disk is full or the file read-only).
std::string write_advice(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (primary == SQLITE_FULL || err == ENOSPC || err == EDQUOT)
    return "; the disk is full: free some space, and the next change is saved again";
  if (primary == SQLITE_READONLY || err == EROFS || err == EACCES || err == EPERM)
    return "; the file or its folder is read-only: make it writable, or give another file with --prefs";
  if (primary == SQLITE_IOERR && err != 0)
    return fmt::format("; the system said: {} (check the disk)", std::strerror(err));
  return {};
}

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
  // Only a database with nothing in it at all is taken as new: an empty one that another
  // program has already marked with its own layout number is that program's.
  probe.fresh = app_id == 0 && objects == 0 && version == 0;
  if (!probe.fresh && app_id != kApplicationId) {
    return finish(OpenOutcome::kFailed,
                  fmt::format("it is an SQLite database of another program (application id "
                              "{:#x}, layout {}), not a Huntfall preference store; it was left "
                              "untouched",
                              app_id, version));
  }
  if (!probe.fresh && version > kSchemaVersion) {
    return finish(OpenOutcome::kFailed,
                  fmt::format("it was written by a newer version of the game (layout {}, this "
                              "version reads up to {}); it was left untouched",
                              version, kSchemaVersion));
  }
  // Our own file whose table is missing or reshaped is as unusable as a damaged one; finding
  // out here, before a writing connection has touched it, keeps the moved-aside copy the
  // player's bytes.
  if (!probe.fresh) {
    for (const char* sql : {kSelectSql, kUpsertSql, kSelectAllSql}) {
      sqlite3_stmt* stmt = nullptr;
      rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
      sqlite3_finalize(stmt);
      if ((rc & 0xff) == SQLITE_ERROR) {
        return finish(OpenOutcome::kDamaged,
                      fmt::format("its table is missing or malformed: {}", sqlite_reason(db, rc)));
      }
      if (rc != SQLITE_OK) return fail_rc(rc, "reading the table layout");
    }
  }
  return finish(OpenOutcome::kOk, {});
}

// What stands at `path` when it is not a plain file SQLite could use, or empty.
std::string special_file_kind(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);  // follows a symlink to what it names
  switch (st.type()) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::socket: return "a socket";
    default: return {};
  }
}

}  // namespace

PrefsWriteError::PrefsWriteError(std::string key, const std::string& message)
    : std::runtime_error(message), key_(std::move(key)) {}

// One row of the table as it was stored, kept exactly so that a read from memory answers what a
// read from the file would have: a hand-edited value of the wrong kind is still reported as
// damaged when it is read, not when the store opens.
struct StoredValue {
  int type = 0;                      ///< The row's type code; may be one this game never writes.
  int storage = SQLITE_NULL;         ///< SQLite's storage class of the value.
  std::int64_t integer = 0;          ///< SQLITE_INTEGER
  double real = 0.0;                 ///< SQLITE_FLOAT
  std::string text;                  ///< SQLITE_TEXT (any bytes)
};

// Keys are looked up by string_view, so a read of a literal key allocates nothing.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using ValueTable = std::unordered_map<std::string, StoredValue, KeyHash, std::equal_to<>>;

// Drawn from one counter for every store of the process, so two stores never share a value.
static std::uint64_t fresh_generation() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

struct Prefs::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit_stmt = nullptr;
  sqlite3_stmt* rollback = nullptr;
  fs::path path;
  WriteObserver observer;
  ValueTable values;
  std::uint64_t generation = fresh_generation();  ///< See Prefs::generation().
  std::set<std::pair<int, std::string>, ReportedLess> reported;  ///< Problems already logged.

  // The open transaction, if any: how deeply it is nested, what each key held before its first
  // write in it (to put back on rollback), and the writes to report once it commits.
  struct Undo {
    std::string key;
    std::optional<StoredValue> before;
  };
  struct Written {
    std::string key;
    ValueType type;
    std::string text;
  };
  int transaction_depth = 0;
  bool transaction_failed = false;
  std::vector<Undo> undo;
  std::vector<Written> unreported;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (transaction_depth > 0 && rollback != nullptr) sqlite3_step(rollback);
    for (sqlite3_stmt* stmt : {upsert, begin, commit_stmt, rollback}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
  }

  struct Attempt {
    OpenOutcome outcome = OpenOutcome::kFailed;
    std::unique_ptr<Impl> impl;
    std::string reason;
  };

  static Attempt attempt_open(const fs::path& path, const std::string& sqlite_name,
                              const PrefsOptions& options, bool in_memory);
  int load_values();

  // The value of `key` when it is stored with type `want`; logs a mismatch once.
  const StoredValue* find(std::string_view key, ValueType want);
  // Logs a problem with one key once per requested type, so a per-frame read cannot flood the log.
  bool first_report(std::string_view key, ValueType want);
  void report_damaged(std::string_view key, ValueType want);

  // Stores `value` (already bound to the upsert as ?3) under `key`, then updates the copy in
  // memory and reports the write (at once, or when the open transaction commits).
  void write(std::string_view key, ValueType type, StoredValue value, std::string_view text);
  [[noreturn]] void refuse(std::string_view key, ValueType type, int rc);
  void notify(std::string_view key, ValueType type, std::string_view text) const {
    if (observer) observer(key, type_name(type), text);
  }

  void begin_transaction();
  void commit_transaction();
  void abandon_transaction();  // a scope left without commit()
  void leave_transaction();
  // Undoes the open transaction in SQLite and in memory; it stays open, failed, until its
  // scopes end.
  void roll_back();
};

int Prefs::Impl::load_values() {
  sqlite3_stmt* all = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAllSql, -1, &all, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(all)) == SQLITE_ROW) {
    const auto* key = static_cast<const char*>(sqlite3_column_blob(all, 0));
    const std::string_view key_text(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 0)));
    StoredValue v;
    v.type = sqlite3_column_int(all, 1);
    v.storage = sqlite3_column_type(all, 2);
    switch (v.storage) {
      case SQLITE_INTEGER: v.integer = sqlite3_column_int64(all, 2); break;
      case SQLITE_FLOAT: v.real = sqlite3_column_double(all, 2); break;
      case SQLITE_TEXT: {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(all, 2));
        if (text != nullptr) v.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
        break;
      }
      default: break;  // NULL and blobs: nothing a read accepts beyond the storage class
    }
    values.insert_or_assign(std::string(key_text), std::move(v));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(all);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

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
    result.reason = fmt::format("{}: {}{}", doing, sqlite_reason(impl->db, rc), write_advice(impl->db, rc));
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
    // write pays for file-lock system calls (see the header comment on locking).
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

  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {kUpsertSql, &impl->upsert},
      // Deferred is enough: the exclusive lock keeps every other writer out already.
      {"BEGIN", &impl->begin},
      {"COMMIT", &impl->commit_stmt},
      {"ROLLBACK", &impl->rollback},
  };
  for (const auto& [sql, stmt] : statements) {
    if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK) {
      return fail_rc(rc, "preparing queries");
    }
  }
  if ((rc = impl->load_values()) != SQLITE_OK) return fail_rc(rc, "reading the stored values");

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

const StoredValue* Prefs::Impl::find(std::string_view key, ValueType want) {
  const auto it = values.find(key);
  if (it == values.end()) return nullptr;
  const int stored = it->second.type;
  if (stored == static_cast<int>(want)) return &it->second;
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
  return nullptr;
}

void Prefs::Impl::refuse(std::string_view key, ValueType type, int rc) {
  std::string message = fmt::format("prefs: could not store {} \"{}\" in {}: {}{}", type_name(type), key,
                                    path.string(), sqlite_reason(db, rc), write_advice(db, rc));
  if (transaction_depth > 0) {
    roll_back();
    message += "; every other change made with it was undone too";
  } else if (sqlite3_get_autocommit(db) == 0) {
    // A failed statement in autocommit mode rolls itself back; make sure nothing stays open that
    // would swallow the next write into a transaction that never commits.
    step_once(rollback);
  }
  spdlog::error("{}", message);
  throw PrefsWriteError(std::string(key), message);
}

void Prefs::Impl::write(std::string_view key, ValueType type, StoredValue value, std::string_view text) {
  if (transaction_failed) {
    // The transaction was rolled back: storing this on its own would keep half of it.
    const std::string message = fmt::format("prefs: {} \"{}\" was not stored in {}: an earlier write of the same "
                                            "transaction failed",
                                            type_name(type), key, path.string());
    spdlog::error("{}", message);
    throw PrefsWriteError(std::string(key), message);
  }
  {
    StatementDone done{upsert};
    int rc = bind_text(upsert, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(type));
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
    if (rc != SQLITE_DONE) refuse(key, type, rc);
  }
  value.type = static_cast<int>(type);
  auto it = values.find(key);
  if (transaction_depth > 0) {
    const bool first_in_transaction =
        std::none_of(undo.begin(), undo.end(), [&](const Undo& u) { return u.key == key; });
    if (first_in_transaction)
      undo.push_back({std::string(key), it != values.end() ? std::optional(it->second) : std::nullopt});
    unreported.push_back({std::string(key), type, std::string(text)});
  }
  if (it != values.end()) it->second = std::move(value);
  else values.emplace(std::string(key), std::move(value));
  generation = fresh_generation();
  if (transaction_depth == 0) notify(key, type, text);
}

void Prefs::Impl::begin_transaction() {
  if (transaction_depth > 0) {
    ++transaction_depth;
    return;
  }
  const int rc = step_once(begin);
  if (rc != SQLITE_DONE) {
    const std::string message = fmt::format("prefs: could not start a transaction in {}: {}{}", path.string(),
                                            sqlite_reason(db, rc), write_advice(db, rc));
    spdlog::error("{}", message);
    throw PrefsWriteError({}, message);
  }
  transaction_depth = 1;
  transaction_failed = false;
}

void Prefs::Impl::commit_transaction() {
  if (transaction_failed) {
    leave_transaction();
    throw PrefsWriteError({}, fmt::format("prefs: nothing of the transaction was stored in {}: a write inside "
                                          "it failed",
                                          path.string()));
  }
  if (transaction_depth > 1) {
    --transaction_depth;
    return;
  }
  const int rc = step_once(commit_stmt);
  if (rc != SQLITE_DONE) {
    std::string keys;
    for (const Undo& u : undo) keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", u.key);
    const std::string message = fmt::format("prefs: could not store {} in {}: {}{}; none of them was changed",
                                            keys, path.string(), sqlite_reason(db, rc), write_advice(db, rc));
    roll_back();
    leave_transaction();
    spdlog::error("{}", message);
    throw PrefsWriteError(undo.empty() ? std::string() : undo.front().key, message);
  }
  std::vector<Written> stored = std::move(unreported);
  leave_transaction();
  for (const Written& w : stored) notify(w.key, w.type, w.text);
}

void Prefs::Impl::abandon_transaction() {
  if (!transaction_failed) roll_back();
  leave_transaction();
}

void Prefs::Impl::leave_transaction() {
  if (--transaction_depth > 0) return;
  transaction_failed = false;
  undo.clear();
  unreported.clear();
}

void Prefs::Impl::roll_back() {
  // SQLite has already rolled back by itself after some failures (a full disk, an I/O error).
  if (sqlite3_get_autocommit(db) == 0) step_once(rollback);
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (it->before) values.insert_or_assign(it->key, std::move(*it->before));
    else values.erase(it->key);
  }
  undo.clear();
  unreported.clear();
  transaction_failed = true;
  generation = fresh_generation();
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
  // SQLite would block for ever opening a pipe, and cannot hold a transaction on a device.
  if (const std::string kind = special_file_kind(path); !kind.empty()) {
    return fail(fmt::format("it is {}, not a file; give a file name with --prefs or $HUNTFALL_PREFS", kind));
  }

  // SQLite reads a few names (":memory:", "file:...") as special; a "./" keeps a relative path a
  // plain file name.
  const std::string sqlite_name =
      path.is_relative() ? (fs::path(".") / path).string() : path.string();
  // SQLite meets a read-only file only when it first takes its lock, and then says no more
  // than "disk I/O error".
  if (!options.read_only) {
    for (const fs::path& needed : {path, path.parent_path().empty() ? fs::path(".") : path.parent_path()}) {
      if (fs::exists(needed, ec) && faccessat(AT_FDCWD, needed.c_str(), W_OK, AT_EACCESS) != 0) {
        return fail(fmt::format("{} {} is read-only ({}): make it writable, or give another file with --prefs",
                                needed == path ? "the file" : "its folder", needed.string(), std::strerror(errno)));
      }
    }
  }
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
  const StoredValue* v = impl_->find(key, ValueType::kInt);
  if (v == nullptr) return def;
  if (v->storage != SQLITE_INTEGER || v->integer < std::numeric_limits<std::int32_t>::min() ||
      v->integer > std::numeric_limits<std::int32_t>::max()) {
    impl_->report_damaged(key, ValueType::kInt);
    return def;
  }
  return static_cast<std::int32_t>(v->integer);
}

float Prefs::get_float(std::string_view key, float def) const {
  assert(impl_ && "use of a moved-from Prefs");
  const StoredValue* v = impl_->find(key, ValueType::kFloat);
  if (v == nullptr) return def;
  switch (v->storage) {
    case SQLITE_FLOAT: return static_cast<float>(v->real);
    case SQLITE_INTEGER: return static_cast<float>(v->integer);  // a hand-edited "1" is still a number
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();  // SQLite stores a NaN as NULL
    default: impl_->report_damaged(key, ValueType::kFloat); return def;
  }
}

std::string Prefs::get_string(std::string_view key, std::string_view def) const {
  assert(impl_ && "use of a moved-from Prefs");
  const StoredValue* v = impl_->find(key, ValueType::kString);
  if (v == nullptr) return std::string(def);
  if (v->storage != SQLITE_TEXT) {
    impl_->report_damaged(key, ValueType::kString);
    return std::string(def);
  }
  return v->text;
}

std::uint64_t Prefs::generation() const {
  assert(impl_ && "use of a moved-from Prefs");
  return impl_->generation;
}

bool Prefs::has_key(std::string_view key) const {
  assert(impl_ && "use of a moved-from Prefs");
  return impl_->values.find(key) != impl_->values.end();
}

void Prefs::set_int(std::string_view key, std::int32_t value) {
  assert(impl_ && "use of a moved-from Prefs");
  sqlite3_bind_int(impl_->upsert, 3, value);
  const fmt::format_int text(value);
  impl_->write(key, ValueType::kInt, StoredValue{.storage = SQLITE_INTEGER, .integer = value},
               std::string_view(text.data(), text.size()));
}

void Prefs::set_float(std::string_view key, float value) {
  assert(impl_ && "use of a moved-from Prefs");
  sqlite3_bind_double(impl_->upsert, 3, static_cast<double>(value));
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), "{}", value);
  // SQLite turns a NaN into NULL; the copy in memory must read back what the file would.
  StoredValue stored{.storage = std::isnan(value) ? SQLITE_NULL : SQLITE_FLOAT, .real = static_cast<double>(value)};
  impl_->write(key, ValueType::kFloat, std::move(stored), std::string_view(text.data(), text.size()));
}

void Prefs::set_string(std::string_view key, std::string_view value) {
  assert(impl_ && "use of a moved-from Prefs");
  Impl& s = *impl_;
  if (const int rc = bind_text(s.upsert, 3, value); rc != SQLITE_OK) {
    sqlite3_clear_bindings(s.upsert);
    s.refuse(key, ValueType::kString, rc);
  }
  s.write(key, ValueType::kString, StoredValue{.storage = SQLITE_TEXT, .text = std::string(value)}, value);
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

namespace hf {

PrefsTransaction::PrefsTransaction(Prefs& prefs) : impl_(prefs.impl_.get()) {
  assert(impl_ && "use of a moved-from Prefs");
  impl_->begin_transaction();
}

PrefsTransaction::~PrefsTransaction() {
  if (!done_) impl_->abandon_transaction();
}

void PrefsTransaction::commit() {
  assert(!done_ && "a transaction commits once");
  done_ = true;
  impl_->commit_transaction();
}

}  // namespace hf
