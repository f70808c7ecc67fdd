// The preference store opened on whatever bytes sit where the save file should be: it must
// open (perhaps after moving the file aside) or refuse, and then read and write normally.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
  static const fs::path dir = [] {
    // A RAM disk where there is one: every run writes and removes a file.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "hf-fuzz-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& entry : fs::directory_iterator(scratch())) fs::remove_all(entry.path());
  const fs::path file = scratch() / "prefs.sqlite3";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  hf::PrefsOpenResult opened = hf::Prefs::open(file);
  if (!opened.prefs) return 0;
  hf::Prefs& prefs = *opened.prefs;
  (void)prefs.get_float("Rotation_Sensitivity", 0.5f);
  (void)prefs.get_string("setlanguage");
  (void)prefs.has_key("FutureDate");
  try {
    hf::PrefsTransaction purchase(prefs);
    prefs.set_int("Gold", prefs.get_int("Gold") - 100);
    prefs.set_int("Weapon_Sub_Item9", 1);
    purchase.commit();
    if (prefs.get_int("Weapon_Sub_Item9") != 1) __builtin_trap();  // a committed purchase reads back
  } catch (const hf::PrefsWriteError&) {
  }
  return 0;
}
