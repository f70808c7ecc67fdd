// The game killed with SIGKILL at random instants while it buys in the shipped store: every
// time, the save must open whole, hold every write the trace reported, and its gold must match
// what it owns, as no purchase may be stored in part. The trace must end on a whole line.
//
// HF_KILLS sets how many kills (default 20, in four lanes that run side by side); the long run
// is bench/kill9/run.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/prefs/prefs.h"
#include "store/weapon_table.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

const fs::path kSource = HF_SOURCE_DIR;
constexpr int kLanes = 4;
constexpr int32_t kStartGold = 10'000'000;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const json* find_component(const json& o, const char* type) {
  if (auto comps = o.find("components"); comps != o.end())
    for (const json& c : *comps)
      if (c.at("type") == type) return &c;
  if (auto children = o.find("children"); children != o.end())
    for (const json& child : *children)
      if (const json* c = find_component(child, type)) return c;
  return nullptr;
}

// What the shipped menu's store sells: the first medikit pack (from the scene), and the two
// weapons not given at the start (from the game's weapon table), with their prices and the keys
// they are owned under.
struct Shop {
  std::string kit_key;
  int32_t kit_price = 0;
  int32_t kit_quantity = 0;
  struct Weapon {
    int index;
    int32_t price;
    std::string name_key;
  };
  std::vector<Weapon> weapons;

  static Shop shipped() {
    const json scene = json::parse(read_file(kSource / "assets/scenes/Main_MenuS.json"));
    const json* store = nullptr;
    for (const json& root : scene.at("objects"))
      if (!store) store = find_component(root, "Store_Inventroy");
    Shop shop;
    const json& kits = store->at("fields").at("ref_Inventory_Types").at(0);
    shop.kit_key = kits.at("_PlayerPrefesKey");
    shop.kit_price = kits.at("ref_Inventory_Sub_Types").at(0).at("price");
    shop.kit_quantity = kits.at("ref_Inventory_Sub_Types").at(0).at("quantity");
    for (int i : {8, 9}) {
      const WeaponRow& row = kWeaponTable[static_cast<size_t>(i)];
      shop.weapons.push_back({i, row.price, std::string(row.store_key)});
    }
    return shop;
  }
};

std::string sub_item_key(int weapon) { return "Weapon_Sub_Item" + std::to_string(weapon); }

// Each round buys both weapons, then medikits until it is killed.
std::string purchase_script(int kits) {
  std::string s = "click MenuCanvas/TopBar/Store\nwait 0.5\n";  // the store opens on its weapons
  for (int w : {8, 9})
    s += fmt::format(
        "click MenuCanvas/Store/Panels/WeaponsPanel/W{}\nwait 0.2\nclick MenuCanvas/Store/Detail/BuyObjects/Buy\n"
        "wait 0.15\nclick MenuCanvas/Store/BuyPopup/Box/OK\nwait 0.15\n",
        w);
  s += "click MenuCanvas/Store/Tabs/Medikit\nwait 0.2\nclick MenuCanvas/Store/Panels/MedikitPanel/K0\nwait 0.2\n";
  for (int i = 0; i < kits; ++i)
    s += "click MenuCanvas/Store/Detail/BuyObjects/Buy\nwait 0.15\nclick MenuCanvas/Store/Result/Box/Congrats/OK\n"
         "wait 0.15\n";
  return s;
}

hf::Prefs open_store(const fs::path& file, std::string& problem) {
  hf::PrefsOpenResult opened = hf::Prefs::open(file);
  if (!opened.prefs) {
    problem = opened.error;
    return hf::Prefs::open_in_memory();
  }
  if (!opened.moved_aside.empty()) problem = "the store was damaged and moved aside to " + opened.moved_aside.string();
  return std::move(*opened.prefs);
}

// The stored value of a key as the trace writes it.
std::string stored_text(const hf::Prefs& prefs, const std::string& type, const std::string& key) {
  if (type == "int") return std::to_string(prefs.get_int(key));
  if (type == "float") return fmt::format("{}", prefs.get_float(key));
  return prefs.get_string(key);
}

class Lane {
 public:
  Lane(int number, const Shop& shop, const fs::path& dir) : shop_(shop), dir_(dir / ("lane" + std::to_string(number))) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "buy.script") << purchase_script(400);
    std::string problem;
    hf::Prefs prefs = open_store(file(), problem);
    prefs.set_int("Gold", kStartGold);
    prefs.set_int("First_Time", 1);
    prefs.set_int(shop_.kit_key, 0);
  }

  fs::path file() const { return dir_ / "prefs.sqlite3"; }

  /// One start, one kill, one check. Empty when all was well, else what was wrong.
  std::string round(std::mt19937& rng) {
    refund_weapons();
    const fs::path trace = dir_ / "trace.jsonl";
    fs::remove(trace);
    const std::string exe = HF_HUNTFALL_EXE, assets = (kSource / "assets").string(), prefs = file().string(),
                      script = (dir_ / "buy.script").string(), trace_arg = trace.string();
    std::vector<const char*> argv = {exe.c_str(), "--headless", "--scene", "Main_MenuS", "--assets", assets.c_str(),
                                     "--prefs", prefs.c_str(), "--script", script.c_str(), "--trace",
                                     trace_arg.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return "could not start the game";
    // Kill somewhere among the purchases, whatever the build's speed: after a random number of
    // them has been traced, at a random instant before the next few.
    const int after = std::uniform_int_distribution<int>(0, 40)(rng);
    const auto started = std::chrono::steady_clock::now();
    while (purchases(read_file(trace)) < after && std::chrono::steady_clock::now() - started < 60s)
      std::this_thread::sleep_for(200us);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) return fmt::format("the game ended by itself before the kill (status {})", status);
    return check(read_file(trace));
  }

 private:
  static int purchases(const std::string& trace) {
    int n = 0;
    for (const char* event : {"\"event\":\"item_bought\"", "\"event\":\"weapon_bought\""})
      for (size_t at = trace.find(event); at != std::string::npos; at = trace.find(event, at + 1)) ++n;
    return n;
  }

  // Puts the weapons back on sale, with their price back in the gold, so that every round buys
  // them again.
  void refund_weapons() {
    std::string problem;
    hf::Prefs prefs = open_store(file(), problem);
    hf::PrefsTransaction refund(prefs);
    for (const Shop::Weapon& w : shop_.weapons) {
      if (prefs.get_int(w.name_key) != 1) continue;
      prefs.set_int(sub_item_key(w.index), 0);
      prefs.set_int(w.name_key, 0);
      prefs.set_int("Gold", prefs.get_int("Gold") + w.price);
    }
    refund.commit();
    expected_["Gold"] = {"int", std::to_string(prefs.get_int("Gold"))};
    for (const Shop::Weapon& w : shop_.weapons)
      for (const std::string& key : {sub_item_key(w.index), w.name_key}) expected_[key] = {"int", "0"};
  }

  std::string check(const std::string& trace) {
    if (!trace.empty() && trace.back() != '\n') return "the trace ends in the middle of a line";
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
      const json j = json::parse(line, nullptr, false);
      if (j.is_discarded()) return "the trace holds a broken line: " + line;
      if (j.value("event", "") == "pref_written")
        expected_[j.at("key").get<std::string>()] = {j.at("type").get<std::string>(), j.at("value").get<std::string>()};
    }
    std::string problem;
    hf::Prefs prefs = open_store(file(), problem);
    if (!problem.empty()) return problem;

    // The write in flight at the kill may have been stored without being traced: only the keys
    // of one purchase may be ahead of the trace.
    std::set<std::string> ahead;
    for (auto& [key, value] : expected_) {
      const std::string stored = stored_text(prefs, value.first, key);
      if (stored != value.second) ahead.insert(key);
      value.second = stored;
    }
    ahead.erase("Gold");
    const bool one_purchase = ahead.empty() || ahead == std::set<std::string>{shop_.kit_key} ||
                              std::any_of(shop_.weapons.begin(), shop_.weapons.end(), [&](const Shop::Weapon& w) {
                                return ahead == std::set<std::string>{sub_item_key(w.index), w.name_key};
                              });
    if (!one_purchase) {
      std::string keys;
      for (const std::string& k : ahead) keys += " " + k;
      return "traced writes were lost, or more than one purchase was in flight:" + keys;
    }

    int64_t spent = static_cast<int64_t>(prefs.get_int(shop_.kit_key)) / shop_.kit_quantity * shop_.kit_price;
    for (const Shop::Weapon& w : shop_.weapons) {
      const int32_t owned = prefs.get_int(w.name_key);
      if (owned != prefs.get_int(sub_item_key(w.index)))
        return fmt::format("weapon {} is owned under one key and not the other", w.index);
      spent += owned == 1 ? w.price : 0;
    }
    if (prefs.get_int("Gold") + spent != kStartGold)
      return fmt::format("gold {} does not match what was bought ({} spent from {})", prefs.get_int("Gold"), spent,
                         kStartGold);
    return {};
  }

  const Shop& shop_;
  fs::path dir_;
  std::map<std::string, std::pair<std::string, std::string>> expected_;  ///< key -> type, value
};

TEST(KillNine, EveryKillLeavesAWholeSaveWithEveryTracedWriteAndNoHalfPurchase) {
  const int kills = std::max(kLanes, std::atoi(std::getenv("HF_KILLS") ? std::getenv("HF_KILLS") : "20"));
  const fs::path dir = fs::temp_directory_path() / ("hf_kill_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const Shop shop = Shop::shipped();
  ASSERT_EQ(shop.weapons.size(), 2u);

  std::vector<std::vector<std::string>> problems(kLanes);
  std::vector<std::thread> lanes;
  for (int l = 0; l < kLanes; ++l) {
    lanes.emplace_back([&, l] {
      Lane lane(l, shop, dir);
      std::mt19937 rng(std::random_device{}());
      for (int r = l; r < kills; r += kLanes)
        if (std::string p = lane.round(rng); !p.empty()) problems[l].push_back(fmt::format("kill {}: {}", r, p));
    });
  }
  for (std::thread& t : lanes) t.join();
  for (int l = 0; l < kLanes; ++l)
    for (const std::string& p : problems[l]) ADD_FAILURE() << "lane " << l << ", " << p;
  std::cout << "[ killed  ] " << kills << " times in " << kLanes << " lanes" << std::endl;
  fs::remove_all(dir);
}

}  // namespace
