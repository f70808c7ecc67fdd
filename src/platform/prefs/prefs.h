#pragma once
// The persistent key-value store that holds everything the game keeps between runs: progress,
// gold, inventory, settings, language and the daily-reward clock. There is no other save file.
//
// Storage: one SQLite database (a single table, one row per key) in WAL mode. Every set_* call
// is its own transaction, committed before the call returns, unless a PrefsTransaction groups
// several writes into one (a purchase: the gold and what it bought are stored together or not
// at all).
//
// Reads come from a copy of the table held in memory: it is loaded when the store opens and
// every write updates it after SQLite has committed, so a read never touches SQLite (the game
// reads keys every frame). Nothing else can change the file under the copy, because of the
// exclusive lock below.
//
// Durability trade-off: commits use synchronous=NORMAL by default. A write that has returned
// survives the game being killed or crashing at any instant (the committed WAL frame is already
// in the operating system's cache), but the last few writes may be lost if the whole machine
// loses power before the OS flushes them. synchronous=FULL would also cover power loss, but it
// puts an fsync on every write: bench_prefs measured 170 to 340 us per write on the development
// machine's disk against 20 to 27 us for NORMAL, and the game writes keys from inside the frame
// loop.
// PrefsDurability::kPowerLoss selects FULL for callers that can pay for it.
//
// Locking: the store holds an exclusive lock on its file for as long as it is open. A write then
// pays no file-lock system calls, the copy in memory cannot go stale, and a second copy of the
// game cannot open the same file and overwrite the first one's progress: its open() fails with a
// message saying the file is in use. The price is that no other program (the sqlite3 tool
// included) can look at the file while the game runs; use the write observer to trace changes
// instead.
//
// Threading: a store is used from the game-loop thread only. It holds no locks of its own (the
// SQLite connection is opened without its mutex), so two threads must never call into the same
// store, even for reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hf {

/// A write the store could not make (disk full, read-only file or store, I/O error). The value
/// was not stored. what() names the key, the file, SQLite's reason and what the player can do
/// about it.
///
/// The one failure of the platform that is thrown rather than returned as a Status: writes are
/// made from dozens of game components, each in the middle of what it is doing, and none of
/// them can be expected to check every one. A refused write that went unchecked would let the
/// game go on as if gold or progress were saved; thrown, it ends the hook that made it (the
/// engine logs it with the object and hook, and the frame goes on) and rolls back the
/// transaction it was part of, so a purchase is never half stored.
class PrefsWriteError : public std::runtime_error {
 public:
  PrefsWriteError(std::string key, const std::string& message);
  const std::string& key() const noexcept { return key_; }

 private:
  std::string key_;
};

enum class PrefsDurability {
  kProcessCrash,  ///< synchronous=NORMAL: survives a killed or crashed process (the default).
  kPowerLoss,     ///< synchronous=FULL: also survives power loss, at an fsync per write.
};

struct PrefsOptions {
  /// Refuse every write with PrefsWriteError (tools that inspect a player's file, and tests of
  /// the refusal path). A missing file is still created and set up empty.
  bool read_only = false;
  /// How long open() waits for another process (a second game, the sqlite3 tool) to release the
  /// file before failing, ms. [Limit: >= 0]
  int busy_timeout_ms = 250;
  PrefsDurability durability = PrefsDurability::kProcessCrash;  ///< See the header comment.
};

struct PrefsOpenResult;

class Prefs {
 public:
  /// The function a write observer is given: key, value type ("int", "float" or "string") and
  /// the value as text (decimal for numbers, shortest round-trip form for floats).
  using WriteObserver =
      std::function<void(std::string_view key, std::string_view type, std::string_view value_text)>;

  /// $HUNTFALL_PREFS if set; else $XDG_DATA_HOME/huntfall/prefs.sqlite3 (when that variable is
  /// an absolute path); else ~/.local/share/huntfall/prefs.sqlite3. Does not touch the disk:
  /// open() creates the missing folders.
  static std::filesystem::path default_path();

  /// Opens the store at `path`, creating the file and its folders if needed. A file that is
  /// damaged or not a database at all is renamed, byte for byte as it was, to
  /// "<name>.corrupt-YYYYMMDD-HHMMSS" next to itself (never deleted), a warning says where it
  /// went, and the store starts empty. A file that cannot be opened for other reasons
  /// (permissions, a folder, device or pipe in the way, the file in use by another running game,
  /// another program's database, a newer game's file) is left alone and the result carries the
  /// error.
  static PrefsOpenResult open(const std::filesystem::path& path, const PrefsOptions& options = {});

  /// A store that lives in memory and is gone when destroyed: tests of other components, and a
  /// fallback that keeps the game playable when the real file cannot be opened.
  static Prefs open_in_memory();

  Prefs(Prefs&&) noexcept;
  Prefs& operator=(Prefs&&) noexcept;
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;
  ~Prefs();

  // Reads return `def` when the key is absent, was stored with another type, or holds a value
  // the store cannot read back (a hand-edited file). Keys are case-sensitive and may be any
  // bytes, including empty text.
  std::int32_t get_int(std::string_view key, std::int32_t def = 0) const;
  float get_float(std::string_view key, float def = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view def = {}) const;
  /// True when the key is stored, whatever its type.
  bool has_key(std::string_view key) const;
  /// Moves on whenever a stored value may have changed (a write, a rolled-back transaction) and
  /// differs between any two stores of the process: code that keeps what it read (the
  /// creatures' cut-scene flags, asked by every creature every frame) re-reads only when this
  /// is not what it was.
  std::uint64_t generation() const;

  // Writes replace the key's value and type and are durable when they return (see the header
  // comment), or when the PrefsTransaction around them commits. Throws PrefsWriteError when the
  // value could not be stored; inside a transaction that rolls the whole transaction back.
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  /// Called after every successful write; an empty function removes it. Writes inside a
  /// transaction are reported, in order, once it has committed, so an observer never hears of a
  /// write that a crash could still undo. It must not throw (the value is already stored, so an
  /// exception would misreport the write as failed).
  void set_write_observer(WriteObserver observer);

  /// Moves every committed write from the write-ahead log into the main file and syncs that to
  /// disk, so the file alone holds everything, even through a power loss. The app calls it as
  /// it goes to the background, where the system may end it without a word. False (logged)
  /// when SQLite could not; the writes are still safe in the log then.
  bool checkpoint();

  /// The file behind the store; ":memory:" for open_in_memory().
  const std::filesystem::path& path() const;

 private:
  friend class PrefsTransaction;
  struct Impl;
  explicit Prefs(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Makes the writes made while it lives one SQLite transaction: commit() stores all of them at
/// once; leaving the scope without commit() (an exception on the way) stores none and puts the
/// values read back as they were. A transaction started while another is open joins it, so a
/// purchase can call helpers that group their own writes; only the outermost commit() stores.
///
///   hf::PrefsTransaction purchase(prefs);
///   prefs.set_int("Gold", gold - price);
///   prefs.set_int("Weapon_Sub_Item9", 1);
///   purchase.commit();
class PrefsTransaction {
 public:
  /// Throws PrefsWriteError when the transaction cannot be started (an I/O error).
  explicit PrefsTransaction(Prefs& prefs);
  ~PrefsTransaction();
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

  /// Stores every write of the transaction. Throws PrefsWriteError when they could not be stored
  /// (nothing is, then), or when a write inside it already failed and rolled it back.
  void commit();

 private:
  Prefs::Impl* impl_;
  bool done_ = false;
};

struct PrefsOpenResult {
  std::optional<Prefs> prefs;         ///< Empty when the store could not be opened.
  std::filesystem::path moved_aside;  ///< Where a damaged file was moved; empty if none was.
  std::string error;                  ///< Why opening failed, naming the file. Empty on success.
};

}  // namespace hf
