// The whole loop from the outside, by script: the game binary plays from the splash through the
// menus into the shipped Mission1 and back (the game's bot wins the level), and a second
// process finds what the first one won.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// Fixed when the test is built, so scripts and assets are found whatever folder the test is
// started from.
const fs::path kSource = HF_SOURCE_DIR;

using hf::test::RunResult;
using hf::test::run_command;

// A file that cannot be opened gives an empty string, not an error; callers that parse the result
// as JSON then fail in the parser.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on file before a game
// process is started to read it.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. `from` must not be empty: it would match at every position and the loop
// would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Gives each test a folder named after the process and the test, so tests running side by side
// share neither scripts nor preferences. SetUp clears the folder first because process ids are
// reused and a run that was killed leaves its folder behind.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hf_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call starts a new process, but all calls within one test use the same prefs.sqlite3. That
  // is how a second run sees what the first one stored. Error output is folded into the captured
  // text, so expectations can look for messages from either stream.
  RunResult play(const std::string& script_text, const char* name = "play.script", const fs::path& assets = kSource / "assets") {
    write_file(dir_ / name, script_text);
    const std::string cmd = std::string(HF_HUNTFALL_EXE) + " --headless --assets " + assets.string() +
                            " --prefs " + (dir_ / "prefs.sqlite3").string() + " --script " + (dir_ / name).string() +
                            " 2>&1";
    return run_command(cmd);
  }
  std::string script(const char* file) { return read_file(kSource / "tests/e2e" / file); }

  fs::path dir_;
};

using nlohmann::json;

/// The object at a slash path from the scene's roots, or null.
const json* object_at(const json& scene, const std::string& path) {
  // Goes down one level per path part: for "A/B" it looks for A among the roots, then for B among
  // A's children. Among siblings of the same name the last one is taken, and an empty path gives
  // null.
  const json* list = &scene.at("objects");
  const json* found = nullptr;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) {
    found = nullptr;
    for (const json& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (found == nullptr) return nullptr;
    // An object without children leads to this empty list, so a further path part finds nothing
    // and the result is null. It is static because `list` still points at it in the next round.
    static const json kNone = json::array();
    list = found->contains("children") ? &found->at("children") : &kNone;
  }
  return found;
}

// Takes null for the object so that it can wrap object_at directly; a path that leads nowhere then
// comes out as a missing component.
const json* component(const json* object, const char* type) {
  if (object == nullptr || !object->contains("components")) return nullptr;
  for (const json& c : object->at("components"))
    if (c.at("type") == type) return &c;
  return nullptr;
}

/// What winning level 1 of mission 1 pays: every enemy of its waves pays its template's death
/// score, read from the scene and the templates as the level controller reads them.
int level_one_gold(const std::string& mission_text) {
  // A missing object or component ends in -1, which the caller's check for a positive amount
  // catches. A missing field throws from at() instead.
  const json scene = json::parse(mission_text);
  const json* controller = nullptr;
  for (const json& root : scene.at("objects"))
    if (const json* c = component(&root, "Scene_Controller")) controller = c;
  if (controller == nullptr) return -1;
  const json& fields = controller->at("fields");
  // The two lists count differently: missions are indexed by their number, so mission 1 is entry
  // 1, while levels start at 0, so level 1 is entry 0.
  const json* missions = component(object_at(scene, fields.at("ref_modes").at(1).get<std::string>()), "MissionMetas");
  if (missions == nullptr) return -1;
  const json* level =
      component(object_at(scene, missions->at("fields").at("ref_levelMetas").at(0).get<std::string>()), "LevelMeta");
  if (level == nullptr) return -1;
  // The order matters, since a name's position picks the template. "none" takes position 0 here
  // but has no entry in ref_enemies_List, hence the 1 taken off below: "stag" stands at 6 and
  // picks entry 5. "none" itself and unknown names give -1.
  static const char* kKinds[] = {"none", "bear", "lion",     "elephant", "wolf", "rhinoceros",
                                 "stag", "bull", "kingkong", "giraffe",  "zebra"};
  const std::string kind = level->at("fields").at("ref_SelectedEnemy").get<std::string>();
  const auto at = std::find(std::begin(kKinds), std::end(kKinds), kind);
  if (at == std::begin(kKinds) || at == std::end(kKinds)) return -1;
  const std::string tmpl = fields.at("ref_enemies_List").at(at - std::begin(kKinds) - 1).get<std::string>();
  const json creature = json::parse(read_file(kSource / "assets/templates" / (tmpl + ".json")));
  const json* brain = nullptr;
  for (const json& c : creature.at("components"))
    if (c.at("type") == "Enemy_AI") brain = &c;
  if (brain == nullptr) return -1;
  // Waves of 2 and 3, for instance, with no death_score in the template, come to 5 enemies at 100
  // each, so 500.
  int enemies = 0;
  for (const json& wave : level->at("fields").at("ref_desire_Level").at("ref_total_Waves")) enemies += wave.get<int>();
  return enemies * brain->at("fields").value("death_score", 100);
}

TEST_F(EndToEnd, TheFirstSessionWinsALevelAndTheNextStartStillHasIt) {
  const fs::path mission = kSource / "assets/scenes/Mission1.json";
  if (!fs::exists(mission)) GTEST_SKIP() << "no Mission1 scene is shipped yet";
  const int won = level_one_gold(read_file(mission));
  ASSERT_GT(won, 0) << "mission 1's first level pays nothing: its data is not what this test reads";
  const std::string gold = std::to_string(won);
  // The script holds a placeholder for the gold, filled with the amount worked out from the data,
  // so changing waves or scores does not break the script.
  RunResult first = play(replace_all(script("first_run.script"), "@GOLD@", gold));
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_THAT(first.output, ::testing::HasSubstr("autoplay: the level was won"));
  EXPECT_THAT(first.output, ::testing::HasSubstr("steps passed"));

  // Only the preference file links this process to the first one, so the gold it expects must have
  // been saved there.
  RunResult again = play(replace_all(script("restart.script"), "@GOLD@", gold));
  ASSERT_EQ(again.exit_code, 0) << again.output;
}

// Reads one JSON object per line and keeps file order, which the searches below rely on to find
// the first or last matching event. A line that is not valid JSON throws.
std::vector<json> trace_lines(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

/// An X server of the test's own (Xvfb picks a free display number and says which). On the
/// display the other window tests share, every window they open takes the keyboard focus, and a
/// level that loses the focus pauses and lets go of the pointer, as it does for a player.
class OwnDisplay {
 public:
  // Starts the server in a child process and learns its display number through a pipe. The server
  // writes the number only after it has found a display to listen on, so reading it also waits for
  // the start-up.
  OwnDisplay() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    // The child inherits the pipe's write end under the same number, and a plain pipe stays open
    // across exec, so this number is valid in the server's arguments. If exec fails, the child
    // leaves by _exit, which skips the test program's own exit handlers.
    const std::string fd = std::to_string(ends[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[1]);
    // The parent's write end has to be closed by now. If the server dies without writing, the read
    // then sees the end of the pipe and the name stays empty; with that end still open it would
    // wait forever. The text "7" and a newline become ":7".
    std::string number;
    char c = 0;
    while (pid_ > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ends[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnDisplay() {
    // This check must stay ahead of kill, which takes -1 as every process the caller may signal
    // and 0 as the caller's own process group. A failed pipe or fork leaves -1 here. The wait
    // afterwards reaps the server so that no zombie is left.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would stop and reap the same process a second time, by which time the id could belong
  // to another one.
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  /// ":N", or empty when no server could be started.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

TEST_F(EndToEnd, ADesktopPlayerKillsTheFirstStagOnFootWithTheMouseInTheWindow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (scripts/test gives one under Xvfb)";
  // Must live until the game has exited, since its destructor stops the server the window is on.
  const OwnDisplay display;
  if (display.name().empty()) std::cerr << "no Xvfb of the test's own; the shared display's focus may move\n";
  const fs::path trace = dir_ / "trace.jsonl";
  // A small window: the run is stepped at a fixed frame time, so its size changes only the cost.
  const std::string on_display = display.name().empty() ? std::string() : "DISPLAY=" + display.name() + " ";
  // The DISPLAY prefix applies to this one command and leaves the test's own environment alone;
  // when it is empty the game inherits the shared display. There is no --headless here, because
  // the test is about a real window and its pointer.
  const std::string cmd = on_display + std::string(HF_HUNTFALL_EXE) + " --mission 1 --level 1 --vehicle 0 --width 640 --height 360" +
                          " --assets " + (kSource / "assets").string() + " --prefs " + (dir_ / "prefs.sqlite3").string() +
                          " --script " + (kSource / "tests/e2e/desktop_hunt.script").string() + " --trace " +
                          trace.string() + " 2>&1";
  const RunResult r = run_command(cmd);
  ASSERT_EQ(r.exit_code, 0) << r.output;

  const std::vector<json> lines = trace_lines(trace);
  // Finds the first event of a kind in a frame strictly later than `after`, so with the default an
  // event in frame 0 is not found. The pointer leads into `lines`, which is const and outlives it.
  auto first = [&](const char* event, uint64_t after = 0) -> const json* {
    for (const json& l : lines)
      if (l.value("event", "") == event && l.value("frame", uint64_t{0}) > after) return &l;
    return nullptr;
  };
  auto count = [&](const char* event) {
    return std::count_if(lines.begin(), lines.end(), [&](const json& l) { return l.value("event", "") == event; });
  };
  const json* captured = first("relative_mouse");
  ASSERT_NE(captured, nullptr) << "the pointer was never captured";
  EXPECT_TRUE(captured->at("on").get<bool>()) << "SDL's relative mouse mode came on once the hunter was on foot";
  const json* zoomed = first("zoom");
  ASSERT_NE(zoomed, nullptr);
  EXPECT_TRUE(zoomed->at("zoomed").get<bool>()) << "the right button held zooms";

  const json* death = first("creature_death");
  ASSERT_NE(death, nullptr) << "the stag did not fall:\n" << r.output;
  const uint64_t killed_at = death->at("frame").get<uint64_t>();
  // A shot in the same frame as the death counts as before it, since the shot that kills may be
  // traced in that very frame.
  int shots_before = 0;
  for (const json& l : lines)
    if (l.value("event", "") == "shot" && l.at("frame").get<uint64_t>() <= killed_at) ++shots_before;
  EXPECT_EQ(shots_before, 2) << "each of the two left clicks fired once";
  // Together with the count above, this shows that no shot was fired after the kill.
  EXPECT_EQ(count("shot"), 2);
  const json* hit = first("enemy_hit");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->at("object"), "Creature_Stag");
  EXPECT_LE(hit->at("frame").get<uint64_t>(), killed_at);

  // The mouse turned the view: the look the trace gives on foot before the kill is not the
  // look the hunter got out of the jeep with.
  const json* out_of_the_jeep = nullptr;
  // The loop leaves the first look line in one pointer and the last one before the kill in the
  // other. With a single such line both point at it, and the check that they differ fails rather
  // than comparing a look with itself.
  const json* before_the_kill = nullptr;
  for (const json& l : lines)
    if (l.value("event", "") == "position" && l.contains("look") && l.at("frame").get<uint64_t>() < killed_at) {
      if (out_of_the_jeep == nullptr) out_of_the_jeep = &l;
      before_the_kill = &l;
    }
  ASSERT_NE(out_of_the_jeep, nullptr);
  ASSERT_NE(before_the_kill, out_of_the_jeep) << "no position line between getting out and the kill";
  EXPECT_GT(std::fabs(before_the_kill->at("look")[0].get<float>() - out_of_the_jeep->at("look")[0].get<float>()), 5.0f);

  // Starts after the frame of the first zoom event, so this is the next change, and it has to be
  // the one that turns the zoom off.
  const json* unzoomed = first("zoom", zoomed->at("frame").get<uint64_t>());
  ASSERT_NE(unzoomed, nullptr);
  EXPECT_FALSE(unzoomed->at("zoomed").get<bool>());
  EXPECT_LT(unzoomed->at("frame").get<uint64_t>(), killed_at) << "letting go of the right button zoomed back out";
}

TEST_F(EndToEnd, APadAlonePlaysTheMenusAndALevel) {
  const RunResult menus = play(script("pad_menu.script"));
  EXPECT_EQ(menus.exit_code, 0) << menus.output;
  write_file(dir_ / "level.script", script("pad_level.script"));
  // Built by hand because play() has no way to start straight in a level. The separate preference
  // file keeps whatever the menu run stored out of this one.
  const RunResult level = run_command(std::string(HF_HUNTFALL_EXE) + " --headless --mission 1 --level 1 --vehicle 0 --assets " +
                                      (kSource / "assets").string() + " --prefs " + (dir_ / "level.sqlite3").string() +
                                      " --script " + (dir_ / "level.script").string() + " 2>&1");
  EXPECT_EQ(level.exit_code, 0) << level.output;
}

TEST_F(EndToEnd, TheTextTablesComeFromTheAssetFolderTheGameIsGiven) {
  // Everything but the tables is the shipped folder's; the tables say something of their own.
  const fs::path assets = dir_ / "assets";
  // The tables get a real folder with copied files while everything else is linked. Were the
  // folder a link too, writing en.json below would change the shipped table.
  fs::create_directories(assets / "locales");
  for (const auto& entry : fs::directory_iterator(kSource / "assets"))
    if (entry.path().filename() != "locales") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(kSource / "assets/locales"))
    fs::copy_file(entry.path(), assets / "locales" / entry.path().filename());
  json english = json::parse(read_file(assets / "locales/en.json"));
  english["key_play"] = "Into the wild";
  write_file(assets / "locales/en.json", english.dump());

  const RunResult r = play("wait 3.5\nexpect-text MenuCanvas/MainMenu/Play \"Into the wild\"\n", "text.script", assets);
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(EndToEnd, AFailedExpectationEndsTheRunNamingItsLine) {
  RunResult r = play("wait 3.5\n# the fresh player has no gold\nexpect-text MenuCanvas/TopBar/Gold 5\nwait 100\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, ::testing::HasSubstr("play.script:3: expect-text MenuCanvas/TopBar/Gold 5: "
                                             "'MenuCanvas/TopBar/Gold' shows \"0\""));
  EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("steps passed")));
}

TEST_F(EndToEnd, AButtonThatIsNotThereFailsTheClick) {
  RunResult r = play("wait 3.5\nclick MenuCanvas/MainMenu/Nope\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, ::testing::HasSubstr("play.script:2: click MenuCanvas/MainMenu/Nope:"));
}

TEST_F(EndToEnd, AScriptThatCannotBeReadStopsBeforeTheGameStarts) {
  // Each script, and what the refusal says after "refused.script:": its line, the step, why.
  struct Refused {
    const char* script;
    const char* says;
  };
  // The first row puts a good step ahead of the bad one and is refused all the same, so the whole
  // script is read before any step is played.
  const Refused refused[] = {
      {"wait 1\njump 3", "2: jump 3: unknown step 'jump'"},
      {"key Escpe", "1: key Escpe: 'Escpe' is not a key name"},
      {"click \"MenuCanvas/Main", "1: click \"MenuCanvas/Main: a quote is not closed"},
      {"stick middle 0 0", "1: stick middle 0 0: the stick is 'left' or 'right', not 'middle'"},
      {"stick left 0 2", "1: stick left 0 2: a stick goes from -1 to 1 on each axis"},
      {"expect-colour HUD/Gameplay/Crosshair red",
       "1: expect-colour HUD/Gameplay/Crosshair red: 'red' is not a colour: write #RRGGBB or #RRGGBBAA"},
      {"expect-fill HUD/Bar 1.5", "1: expect-fill HUD/Bar 1.5: a fill goes from 0 to 1, not '1.5'"},
      {"mouse-move 3", "1: mouse-move 3: mouse-move takes DX DY [SECONDS]"},
      {"press \"Mouse 9\"", "1: press \"Mouse 9\": 'Mouse 9' is not a key name"},
  };
  for (const Refused& c : refused) {
    const RunResult r = play(std::string(c.script) + "\n", "refused.script");
    // Exit code 2 means the script was refused up front; a step that fails while the game runs
    // gives 1.
    EXPECT_EQ(r.exit_code, 2) << c.script;
    EXPECT_THAT(r.output, ::testing::HasSubstr(std::string("refused.script:") + c.says));
  }
  RunResult empty = play("# nothing to do\n", "empty.script");
  EXPECT_EQ(empty.exit_code, 0) << "an empty script has nothing to fail";
}

TEST_F(EndToEnd, AMissingScriptFileIsNamed) {
  // play() writes the script it names, so the command is put together here with a file that is
  // never created.
  const std::string cmd = std::string(HF_HUNTFALL_EXE) + " --headless --prefs " + (dir_ / "p.sqlite3").string() +
                          " --script " + (dir_ / "no.script").string() + " 2>&1";
  const RunResult r = run_command(cmd);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.output, ::testing::HasSubstr("no.script: the script cannot be read"));
}

TEST_F(EndToEnd, AutoplayNeedsALevel) {
  // The step itself is well formed, so it fails only when it is reached in the menu, with exit
  // code 1 and not 2.
  RunResult r = play("wait 3.5\nautoplay\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.output, ::testing::HasSubstr("play.script:2: autoplay: no level is running"));
}

}  // namespace
