// Cost of the preference store's calls as the game makes them from its frame loop. The file
// lives under the system temp folder: point TMPDIR at the disk you care about, because the write
// figures are set by that disk's write and fsync speed.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/prefs/prefs.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// A store shaped like a player's after some play: missions, weapon flags, settings.
class Store {
 public:
  explicit Store(PrefsDurability durability) {
    std::string pattern = (fs::temp_directory_path() / "hf-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    PrefsOpenResult opened =
        Prefs::open(dir_ / "prefs.sqlite3", PrefsOptions{.durability = durability});
    if (opened.prefs) prefs_.emplace(std::move(*opened.prefs));
    if (!prefs_) return;
    for (int i = 0; i < 40; ++i) prefs_->set_int("Weapon_Sub_Item" + std::to_string(i), 1);
    for (int m = 1; m <= 10; ++m) prefs_->set_int("Mission" + std::to_string(m) + "Levels", 5);
    prefs_->set_int("Gold", 1200);
    prefs_->set_float("Rotation_Sensitivity", 0.5f);
    prefs_->set_string("setlanguage", "English");
    prefs_->set_string("FutureDate", "12/23/2026 10:30:00 PM");
  }
  ~Store() {
    prefs_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  Prefs* get() { return prefs_ ? &*prefs_ : nullptr; }

 private:
  fs::path dir_;
  std::optional<Prefs> prefs_;
};

void write_int(benchmark::State& state, PrefsDurability durability) {
  Store store(durability);
  Prefs* prefs = store.get();
  if (prefs == nullptr) {
    state.SkipWithError("could not open a store");
    return;
  }
  std::int32_t gold = 0;
  for (auto _ : state) prefs->set_int("Gold", ++gold);
}

void BM_SetIntDurable(benchmark::State& state) { write_int(state, PrefsDurability::kProcessCrash); }
// The fsync-per-write alternative, kept to show why it is not the default.
void BM_SetIntPowerLossDurable(benchmark::State& state) {
  write_int(state, PrefsDurability::kPowerLoss);
}

void BM_SetString(benchmark::State& state) {
  Store store(PrefsDurability::kProcessCrash);
  Prefs* prefs = store.get();
  if (prefs == nullptr) {
    state.SkipWithError("could not open a store");
    return;
  }
  bool flip = false;
  for (auto _ : state) prefs->set_string("setlanguage", (flip = !flip) ? "French" : "English");
}

void BM_GetInt(benchmark::State& state) {
  Store store(PrefsDurability::kProcessCrash);
  Prefs* prefs = store.get();
  if (prefs == nullptr) {
    state.SkipWithError("could not open a store");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_int("Gold"));
}

void BM_GetIntAbsent(benchmark::State& state) {
  Store store(PrefsDurability::kProcessCrash);
  Prefs* prefs = store.get();
  if (prefs == nullptr) {
    state.SkipWithError("could not open a store");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_int("UnlockedMissions", 1));
}

void BM_GetString(benchmark::State& state) {
  Store store(PrefsDurability::kProcessCrash);
  Prefs* prefs = store.get();
  if (prefs == nullptr) {
    state.SkipWithError("could not open a store");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_string("setlanguage"));
}

// Writes wait on the disk, which CPU time does not see, so they are timed by the wall clock.
BENCHMARK(BM_SetIntDurable)->UseRealTime();
BENCHMARK(BM_SetIntPowerLossDurable)->UseRealTime();
BENCHMARK(BM_SetString)->UseRealTime();
BENCHMARK(BM_GetInt);
BENCHMARK(BM_GetIntAbsent);
BENCHMARK(BM_GetString);

}  // namespace
}  // namespace hf
