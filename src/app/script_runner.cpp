/*
 * Plays a text script against the running game: the text is parsed whole into steps, a runner
 * starts them one after another from the engine's input phase, and the result becomes the
 * process's exit code. Each step keeps its line number and source text, so a failure can name
 * where it came from. One function-local State carries the request, the unreadable flag and the
 * runner between the free functions, so the order of calls matters: request_script,
 * install_requested_script once there is an engine, frames until script_finished, then
 * script_exit_code. The first step that fails ends the script.
 */
#include "app/script_runner.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/autoplay.h"
#include "app/script_devices.h"
#include "core/Game_Controller.h"
#include "menus/application_quit.h"
#include "platform/core/data_file.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/input/input_mapping.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/ui/focus.h"
#include "platform/ui/ui.h"
#include "play/UIController.h"

namespace hf::app {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

constexpr std::string_view kStepNames =
    "wait, click, tap, key, press, release, mouse-to, mouse-move, mouse-aim, stick, drag, slide, autoplay, "
    "expect-pref, expect-active, expect-hidden, expect-text, expect-colour, expect-fill, expect-countdown, expect-focus, "
    "screenshot";

// Cutting '\r' as well lets a file with CRLF line ends parse like one with plain newlines. The
// result is a view into `s`, so it lives no longer than the script text does.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

/// Words of a line; "double quotes" keep spaces, \" and \\ escape inside them.
std::optional<std::vector<std::string>> split_words(std::string_view line, std::string& error) {
  // A quote opens a quoted word only at the start of a word. Inside a bare word it is an ordinary
  // character, so a"b c" splits into a"b and c". A closing quote ends its word even with no space
  // after it: "a"b gives the two words a and b.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash before any other character stays in the word as it is, so "C:\dir" keeps its
        // backslash.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
          word += line[i++];
        else
          word += c;
      }
      if (!closed) {
        error = "a quote is not closed";
        return std::nullopt;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    // An empty pair of quotes still adds a word, which lets a step name an empty value, as in
    // expect-pref KEY "".
    words.push_back(std::move(word));
  }
  return words;
}

// The whole word must be a finite number: "5s" stops short of the end and is refused, and "nan" or
// "inf", which from_chars reads, fall to the isfinite test. Callers get nullopt for each of these
// cases.
std::optional<float> number(const std::string& s) {
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

/// "#RRGGBB" or "#RRGGBBAA" as straight RGBA 0..1.
std::optional<glm::vec4> hex_colour(const std::string& s, bool& has_alpha) {
  // Only the two lengths below pass, which is what keeps the pointer arithmetic in the loop inside
  // the string.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  glm::vec4 c{1.0f};
  // Two digits a turn, starting after the '#'. "#FF8000" runs three turns and gives 1, 128/255 and
  // 0, and alpha keeps the 1 it was set to; nine characters run a fourth turn that fills alpha.
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, v, 16);
    if (ec != std::errc() || end != s.data() + 3 + i * 2) return std::nullopt;
    c[static_cast<glm::length_t>(i)] = static_cast<float>(v) / 255.0f;
  }
  // Tells expect_colour whether alpha was written and so has to be compared.
  has_alpha = s.size() == 9;
  return c;
}

// Puts single spaces between the words, whatever stood between them in the script. With `from`
// past the last word the result is empty.
std::string join(const std::vector<std::string>& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

/// One line into a step; an empty string on success, else what is wrong with it.
std::string parse_step(const std::vector<std::string>& w, ScriptStep& step) {
  // `w` must hold at least one word. parse_script sees to that by skipping blank lines after
  // trimming. On an error the step may be half filled in, and the caller throws it away.
  const std::string& name = w[0];
  const size_t args = w.size() - 1;
  // The small readers here index straight into `w`, so each branch checks its argument count
  // before it calls one.
  auto seconds_arg = [&](size_t i, const char* what) -> std::string {
    const auto v = number(w[i]);
    if (!v || *v < 0.0f) return fmt::format("{} must be a number of seconds >= 0, not '{}'", what, w[i]);
    step.seconds = *v;
    return {};
  };
  if (name == "wait") {
    step.kind = ScriptStepKind::kWait;
    if (args != 1) return "wait takes SECONDS";
    return seconds_arg(1, "SECONDS");
  }
  if (name == "click") {
    step.kind = ScriptStepKind::kClick;
    if (args != 1) return "click takes one OBJECT_PATH (quote a path with spaces)";
    step.target = w[1];
    return {};
  }
  if (name == "tap") {
    step.kind = ScriptStepKind::kTap;
    if (args != 2) return "tap takes X Y";
    const auto x = number(w[1]);
    const auto y = number(w[2]);
    if (!x || !y) return fmt::format("tap needs two numbers of pixels, not '{}' '{}'", w[1], w[2]);
    step.point = {*x, *y};
    return {};
  }
  auto optional_seconds = [&](size_t i) -> std::string {
    if (args < i) return {};
    // Records that SECONDS was written at all. For a stick that decides between letting go after
    // the time and staying pushed; for a mouse motion, between spreading it out and sending it at
    // once.
    step.timed = true;
    return seconds_arg(i, "SECONDS");
  };
  auto pixels = [&](size_t i, const char* what) -> std::string {
    const auto x = number(w[i]);
    const auto y = number(w[i + 1]);
    if (!x || !y) return fmt::format("{} needs two numbers, not '{}' '{}'", what, w[i], w[i + 1]);
    step.point = {*x, *y};
    return {};
  };
  auto key_name = [&]() -> std::string {
    // Names are checked while the file is read, so a misspelt key is refused before any step has
    // played.
    if (!input_map::is_known_key(w[1]))
      return fmt::format("'{}' is not a key name of the input layer (\"Escape\", \"W\", \"Mouse 0\", \"Gamepad A\", ...)",
                         w[1]);
    step.target = w[1];
    return {};
  };
  if (name == "key") {
    step.kind = ScriptStepKind::kKey;
    if (args < 1 || args > 2) return "key takes NAME [SECONDS]";
    if (std::string e = key_name(); !e.empty()) return e;
    return args == 2 ? seconds_arg(2, "SECONDS") : std::string();
  }
  if (name == "press" || name == "release") {
    // Both only send one event. A pressed key stays down through the steps that follow until a
    // release step names it.
    step.kind = name == "press" ? ScriptStepKind::kPress : ScriptStepKind::kRelease;
    if (args != 1) return fmt::format("{} takes one NAME (quote a name with spaces)", name);
    return key_name();
  }
  if (name == "mouse-to") {
    step.kind = ScriptStepKind::kMouseTo;
    if (args == 1) {
      // A filled target marks the form that takes an object; mouse_to() reads an empty one as the
      // X Y form.
      step.target = w[1];
      return {};
    }
    if (args != 2) return "mouse-to takes X Y or OBJECT_PATH";
    return pixels(1, "mouse-to");
  }
  if (name == "mouse-move") {
    step.kind = ScriptStepKind::kMouseMove;
    if (args < 2 || args > 3) return "mouse-move takes DX DY [SECONDS]";
    if (std::string e = pixels(1, "mouse-move"); !e.empty()) return e;
    return optional_seconds(3);
  }
  if (name == "mouse-aim") {
    step.kind = ScriptStepKind::kMouseAim;
    if (args < 1 || args > 2) return "mouse-aim takes TAG [SECONDS]";
    step.target = w[1];
    // Has to come before optional_seconds, which overwrites it if the step gives its own limit and
    // otherwise leaves it alone.
    step.seconds = kDefaultAimSeconds;
    return optional_seconds(2);
  }
  if (name == "stick") {
    step.kind = ScriptStepKind::kStick;
    if (args < 3 || args > 4) return "stick takes left|right X Y [SECONDS]";
    if (w[1] != "left" && w[1] != "right") return fmt::format("the stick is 'left' or 'right', not '{}'", w[1]);
    step.target = w[1];
    if (std::string e = pixels(2, "stick"); !e.empty()) return e;
    // Out-of-range values are refused here; stick_value() in the devices would otherwise clamp
    // them and the script would play something it does not say.
    if (std::fabs(step.point.x) > 1.0f || std::fabs(step.point.y) > 1.0f) return "a stick goes from -1 to 1 on each axis";
    return optional_seconds(4);
  }
  if (name == "drag") {
    step.kind = ScriptStepKind::kDrag;
    if (args < 3 || args > 4) return "drag takes OBJECT_PATH DX DY [SECONDS]";
    step.target = w[1];
    if (std::string e = pixels(2, "drag"); !e.empty()) return e;
    return optional_seconds(4);
  }
  if (name == "slide") {
    step.kind = ScriptStepKind::kSlide;
    if (args < 2 || args > 3) return "slide takes OBJECT_PATH VALUE [SECONDS]";
    step.target = w[1];
    const auto v = number(w[2]);
    if (!v) return fmt::format("slide needs a number for VALUE, not '{}'", w[2]);
    step.number = *v;
    return optional_seconds(3);
  }
  if (name == "autoplay") {
    step.kind = ScriptStepKind::kAutoplay;
    return args == 0 ? std::string() : "autoplay takes nothing";
  }
  if (name == "expect-pref") {
    step.kind = ScriptStepKind::kExpectPref;
    if (args != 2) return "expect-pref takes KEY VALUE (quote a value with spaces)";
    step.target = w[1];
    step.value = w[2];
    return {};
  }
  if (name == "expect-active") {
    step.kind = ScriptStepKind::kExpectActive;
    if (args != 1) return "expect-active takes one OBJECT_PATH";
    step.target = w[1];
    return {};
  }
  if (name == "expect-hidden") {
    step.kind = ScriptStepKind::kExpectHidden;
    if (args != 1) return "expect-hidden takes one OBJECT_PATH";
    step.target = w[1];
    return {};
  }
  if (name == "expect-colour") {
    step.kind = ScriptStepKind::kExpectColour;
    if (args != 2) return "expect-colour takes OBJECT_PATH #RRGGBB[AA]";
    step.target = w[1];
    const auto c = hex_colour(w[2], step.has_alpha);
    if (!c) return fmt::format("'{}' is not a colour: write #RRGGBB or #RRGGBBAA", w[2]);
    step.colour = *c;
    return {};
  }
  if (name == "expect-fill") {
    step.kind = ScriptStepKind::kExpectFill;
    if (args != 2) return "expect-fill takes OBJECT_PATH VALUE";
    step.target = w[1];
    const auto v = number(w[2]);
    if (!v || *v < 0.0f || *v > 1.0f) return fmt::format("a fill goes from 0 to 1, not '{}'", w[2]);
    step.number = *v;
    return {};
  }
  if (name == "expect-countdown") {
    step.kind = ScriptStepKind::kExpectCountdown;
    if (args < 1 || args > 2) return "expect-countdown takes MIN [MAX] whole seconds";
    const auto lo = number(w[1]);
    // With one number the range closes on it: `expect-countdown 30` stores {30, 30} and passes on
    // exactly 30 shown seconds. The range travels in `point`, x as the least and y as the most.
    const auto hi = args == 2 ? number(w[2]) : lo;
    if (!lo || !hi || *hi < *lo) return "expect-countdown takes MIN [MAX] whole seconds, MIN <= MAX";
    step.point = {*lo, *hi};
    return {};
  }
  if (name == "expect-focus") {
    step.kind = ScriptStepKind::kExpectFocus;
    if (args != 1) return "expect-focus takes one OBJECT_PATH";
    step.target = w[1];
    return {};
  }
  if (name == "expect-text") {
    step.kind = ScriptStepKind::kExpectText;
    if (args < 1) return "expect-text takes OBJECT_PATH TEXT";
    step.target = w[1];
    // Text without quotes is put together again from its words, so runs of spaces shrink to one;
    // quote the text to keep them. With no text after the path the step expects an empty widget.
    step.value = join(w, 2);
    return {};
  }
  if (name == "screenshot") {
    step.kind = ScriptStepKind::kScreenshot;
    if (args != 1) return "screenshot takes one FILE";
    step.target = w[1];
    return {};
  }
  return fmt::format("unknown step '{}' (the steps are {})", name, kStepNames);
}

// ---------------------------------------------------------------------------------------------
// Playing

/// A level that has not ended after this long has hung, s of real time.
constexpr double kAutoplayLimitSeconds = 900.0;

// Starts as kRunning and is changed by ScriptRunner::finish alone. Once it is something else,
// frame() does nothing more.
enum class Outcome { kRunning, kPassed, kFailed };

// Runs as a small state machine, advanced once a frame. frame() picks a step, begin() starts it,
// and while busy_ is set carry_on() is asked whether it is over. The per-step members (started_,
// moved_, phase_frames_, key_down_at_) are shared by all steps and belong to the current one, so a
// new timed step must reset those it uses in begin().
class ScriptRunner {
 public:
  ScriptRunner(Script script, Engine& engine) : script_(std::move(script)), engine_(engine) {
    if (services().input == nullptr) {
      // A headless run has no devices; keys and taps still need an input service to go through.
      own_input_ = std::make_unique<Input>();
      // Published as the service so that the game reads the same Input the script's devices feed.
      // The runner owns it here, so it must outlive whoever uses this pointer.
      services().input = own_input_.get();
    }
    input_ = services().input;
    devices_ = std::make_unique<ScriptDevices>(*input_);
    // The engine keeps a lambda that holds `this`, so the runner must stay at its address while
    // the engine steps.
    engine_.add_system(SystemPhase::Input, "script", [this](float) { frame(); });
    // Only an Input made here gets its begin_frame from the runner. One that was already
    // registered is left to its owner, so it is not begun twice a frame.
    if (own_input_) engine_.add_system(SystemPhase::Input, "input", [this](float) { own_input_->begin_frame(); });
  }

  ~ScriptRunner() {
    // A window closed in the middle of an autoplay step takes the engine with it; the bot's
    // system went with the engine, so the bot is let go without touching it.
    if (Engine::current_or_null() != &engine_) (void)bot_.release();
  }
  // A copy would not be the object the engine's systems point at; deleting the copy operations
  // also rules out moving.
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  Outcome outcome() const { return outcome_; }

 private:
  // Unscaled time, so waits and limits go on counting while the game's own time is scaled down or
  // stopped.
  double now() const { return engine_.time().unscaled_time; }

  void frame() {
    if (outcome_ != Outcome::kRunning) return;
    // Instant steps leave busy_ clear, so a run of them plays in a single frame. A step that sets
    // busy_ gets its first carry_on() in the same frame it began, not in the next one, and a step
    // that ends hands over to the following one without losing a frame.
    while (outcome_ == Outcome::kRunning) {
      if (busy_ && !carry_on()) return;
      busy_ = false;
      // Tested after the last step is over, not when it starts, so a script that ends in a wait
      // still waits it out. A script with no steps passes on its first frame.
      if (next_ >= script_.steps.size()) {
        finish(Outcome::kPassed, {});
        return;
      }
      // Points into script_.steps, which is not changed after construction, so the pointer stays
      // good for the runner's life.
      current_ = &script_.steps[next_++];
      HF_TRACE("script_step", {{"line", current_->line}, {"step", current_->source}});
      begin();
    }
  }

  void fail(const std::string& why) { finish(Outcome::kFailed, why); }

  void finish(Outcome outcome, const std::string& why) {
    // Set before anything else so that the loop in frame() stops as soon as the failing call
    // returns.
    outcome_ = outcome;
    if (outcome == Outcome::kFailed) {
      spdlog::error("{}:{}: {}: {}", script_.file, current_ != nullptr ? current_->line : 0,
                    current_ != nullptr ? current_->source : "", why);
    } else {
      spdlog::info("{}: all {} steps passed", script_.file, script_.steps.size());
    }
    HF_TRACE("script_done", {{"passed", outcome == Outcome::kPassed}});
    // A window loop ends on its quit event; a headless loop asks script_finished().
    if (services().renderer != nullptr) {
      // The quit goes through SDL's queue like any other event, so the window loop leaves in its
      // usual way.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }

  /// Starts the current step; instant steps are done when this returns, timed ones set busy_.
  void begin() {
    const ScriptStep& s = *current_;
    // Taken before the step acts; the time limits and shares in carry_on() are all measured from
    // here.
    started_ = now();
    switch (s.kind) {
      case ScriptStepKind::kWait:
        busy_ = true;
        break;
      case ScriptStepKind::kClick: {
        const ui::ClickResult r = ui::click(s.target);
        if (!r.ok()) fail(r.message);
        break;
      }
      case ScriptStepKind::kTap:
        tap(s.point);
        break;
      case ScriptStepKind::kKey:
        devices_->key(s.target, true);
        // Forgets when an earlier key step's key was seen, or this one would count its hold from
        // that moment and let go too early.
        key_down_at_.reset();
        busy_ = true;
        break;
      case ScriptStepKind::kPress:
      case ScriptStepKind::kRelease:
        devices_->key(s.target, s.kind == ScriptStepKind::kPress);
        break;
      case ScriptStepKind::kMouseTo:
        mouse_to(s);
        break;
      case ScriptStepKind::kMouseMove:
        // mouse_move() sends the difference to this running sum, so it must start from nothing for
        // each step.
        moved_ = glm::vec2(0.0f);
        busy_ = true;
        break;
      case ScriptStepKind::kMouseAim:
      case ScriptStepKind::kDrag:
      case ScriptStepKind::kSlide:
        // Zero is what tells drag() to land the finger. It also makes a slide read its starting
        // point afresh.
        phase_frames_ = 0;
        busy_ = true;
        break;
      case ScriptStepKind::kStick:
        devices_->stick(s.target, s.point);
        // Without SECONDS the step is over at once and the stick stays where it was put, until
        // another stick step moves it.
        busy_ = s.timed;
        break;
      case ScriptStepKind::kAutoplay:
        begin_autoplay();
        break;
      case ScriptStepKind::kExpectPref:
        expect_pref(s.target, s.value);
        break;
      case ScriptStepKind::kExpectActive:
        expect_active(s.target);
        break;
      case ScriptStepKind::kExpectHidden:
        expect_hidden(s.target);
        break;
      case ScriptStepKind::kExpectText:
        expect_text(s.target, s.value);
        break;
      case ScriptStepKind::kExpectColour:
        expect_colour(s);
        break;
      case ScriptStepKind::kExpectFill:
        expect_fill(s.target, s.number);
        break;
      case ScriptStepKind::kExpectCountdown:
        expect_countdown(s.point);
        break;
      case ScriptStepKind::kExpectFocus:
        expect_focus(s.target);
        break;
      case ScriptStepKind::kScreenshot:
        screenshot(s.target);
        break;
    }
  }

  /// True when the timed step is over.
  bool carry_on() {
    const ScriptStep& s = *current_;
    switch (s.kind) {
      case ScriptStepKind::kWait:
        // The small allowance absorbs rounding in the summed frame times. Sixty frames of 1/60 s
        // may add up to a hair under 1.0, and `wait 1` would then take a 61st frame.
        return now() - started_ + 1e-6 >= s.seconds;
      case ScriptStepKind::kKey:
        return hold_key(s);
      case ScriptStepKind::kMouseMove:
        return mouse_move(s);
      case ScriptStepKind::kMouseAim:
        return mouse_aim(s);
      case ScriptStepKind::kStick:
        if (now() - started_ + 1e-6 < s.seconds) return false;
        // A timed stick goes back to the centre by itself, so the next step starts with it at
        // rest.
        devices_->stick(s.target, glm::vec2(0.0f));
        return true;
      case ScriptStepKind::kDrag:
      case ScriptStepKind::kSlide:
        return drag(s);
      case ScriptStepKind::kTap:
        input_->touch_up(kTapFinger);
        return true;
      case ScriptStepKind::kAutoplay:
        return autoplay();
      default:
        return true;
    }
  }

  /// A key step lets go once the game has seen the key down (a device event waits in SDL's
  /// queue for a frame, and a key pressed again right after its release a frame more) and it
  /// has been held for SECONDS from then.
  bool hold_key(const ScriptStep& s) {
    if (!key_down_at_) {
      // Its own press, seen in a later frame: not the press of a step before this one.
      if (now() <= started_ || !input_->key_down(s.target)) {
        if (now() - started_ > kKeyDownLimitSeconds) fail(fmt::format("'{}' never went down", s.target));
        return false;
      }
      // The hold is counted from here, not from started_, so the frames the press took to arrive
      // are not taken off SECONDS.
      key_down_at_ = now();
    }
    if (now() - *key_down_at_ + 1e-6 < s.seconds) return false;
    devices_->key(s.target, false);
    return true;
  }

  void mouse_to(const ScriptStep& s) {
    if (s.target.empty()) {
      devices_->mouse_to(s.point);
      return;
    }
    // The path is looked up when the step plays, so it may name an object that did not exist when
    // the script was loaded.
    const SceneObject* o = engine_.find_path(s.target);
    if (o == nullptr || !o->active_in_hierarchy()) {
      fail(fmt::format("no active object at '{}' in scene '{}'", s.target, engine_.active_scene()));
      return;
    }
    // Widget rects are in drawable pixels and the mouse is in window pixels. On a display with two
    // drawable pixels to a point, a centre at (800, 400) becomes (400, 200). The X Y form above is
    // already in window pixels.
    devices_->mouse_to(ScriptDevices::window_point(ui::rect_of(*o).center()));
  }

  /// The motion of a mouse-move step up to now: all of it at once without SECONDS, else the
  /// share of SECONDS that has passed.
  bool mouse_move(const ScriptStep& s) {
    // SECONDS of 0 counts as no SECONDS, which also keeps the division from running on zero. The
    // cap at 1 makes a late last frame send just what is left.
    const double share = s.timed && s.seconds > 0.0f ? std::min((now() - started_) / s.seconds, 1.0) : 1.0;
    const glm::vec2 due = s.point * static_cast<float>(share);
    // Sends the total due so far less what has gone out, so uneven frames do not add up to an
    // error. For 100 pixels over 2 s, a frame at 0.5 s is due 25 and one at 0.8 s is due 40, so
    // the second sends 15.
    devices_->mouse_move(due - moved_);
    moved_ = due;
    return share >= 1.0;
  }

  bool mouse_aim(const ScriptStep& s) {
    std::string why;
    // Called every frame, since each call moves the mouse only part of the way. Success is looked
    // at before the limit, so an aim that comes good on the last frame still passes.
    if (devices_->aim(s.target, why)) {
      HF_TRACE("script_aimed", {{"tag", s.target}, {"seconds", now() - started_}});
      return true;
    }
    // A reason in `why` does not fail the step straight away: the target may turn up, or the
    // pointer be captured, before the time runs out. aim() clears `why` on each call, so the
    // message gives what stood in the way last.
    if (now() - started_ + 1e-6 < s.seconds) return false;
    fail(why.empty() ? fmt::format("the crosshair did not come onto anything tagged '{}' within {} s", s.target, s.seconds)
                     : why);
    return false;
  }

  /// A finger on the widget: it lands, travels to its end over kDragFrames frames, stays for
  /// SECONDS and lifts.
  bool drag(const ScriptStep& s) {
    // Looked up afresh each frame, because the widget may be hidden or gone before the finger
    // lifts. The finger is lifted first in that case, so it does not stay down after the script
    // has failed.
    SceneObject* o = engine_.find_path(s.target);
    if (o == nullptr || !o->active_in_hierarchy()) {
      devices_->finger_up();
      fail(fmt::format("no active object at '{}' in scene '{}'", s.target, engine_.active_scene()));
      return false;
    }
    glm::vec2 from{0.0f};
    glm::vec2 to = s.point;
    if (s.kind == ScriptStepKind::kSlide) {
      const auto start = ScriptDevices::value_offset(*o, current_value(*o));
      const auto end = ScriptDevices::value_offset(*o, s.number);
      if (!start || !end) {
        fail(fmt::format("'{}' is neither a slider nor a scroll bar", s.target));
        return false;
      }
      // Kept from the first frame because the widget's value follows the finger. Read again each
      // frame, the start would creep along with the handle and the steps of the path would no
      // longer be even.
      if (phase_frames_ == 0) slide_from_ = *start;
      from = slide_from_;
      to = *end;
    }
    if (phase_frames_ == 0) {
      devices_->finger_down(*o, from);
      travel_done_ = 0.0;
    } else if (phase_frames_ <= kDragFrames) {
      // With kDragFrames at 6 the finger lands at frame 0, is half way at frame 3 and reaches its
      // end at frame 6. The hold is measured from then, so the finger lifts at frame 7 at the
      // earliest.
      const float share = static_cast<float>(phase_frames_) / static_cast<float>(kDragFrames);
      devices_->finger_to(*o, from + (to - from) * share);
      if (phase_frames_ == kDragFrames) travel_done_ = now();
    } else if (now() - travel_done_ + 1e-6 >= s.seconds) {
      devices_->finger_up();
      return true;
    }
    ++phase_frames_;
    return false;
  }

  // The 0 for an object with neither widget is not used as a value: value_offset() returns nothing
  // for such an object and drag() fails the step.
  static float current_value(const SceneObject& o) {
    if (const auto* slider = o.get_component<ui::Slider>()) return slider->value();
    if (const auto* bar = o.get_component<ui::ScrollBar>()) return bar->value();
    return 0.0f;
  }

  void tap(glm::vec2 at) {
    // The widgets take the finger first, as on a phone; what they leave reaches game controls.
    const bool on_ui = ui::pointer(ui::kScriptedPointer, at, ui::PointerPhase::kDown);
    ui::pointer(ui::kScriptedPointer, at, ui::PointerPhase::kUp);
    if (on_ui) return;
    // Uses a finger of its own, apart from the one the drag and slide steps land, so neither can
    // lift the other. The point is flipped because the input layer counts from the bottom left.
    input_->touch_down(kTapFinger, input_->to_top_left(at));
    busy_ = true;
  }

  // ---- autoplay: the game's own bot plays, through the input layer, until a panel says how the
  // level ended.
  void begin_autoplay() {
    // An in-game interface stands for a running level here, and autoplay() makes the same test
    // every frame, so leaving the level halfway ends the step as a failure.
    if (Game_Controller::Instance().ref_UIController.get() == nullptr) {
      fail("no level is running (no in-game interface is registered)");
      return;
    }
    bot_ = std::make_unique<Autoplayer>(engine_);
    busy_ = true;
  }

  bool autoplay() {
    if (Game_Controller::Instance().ref_UIController.get() == nullptr) {
      bot_.reset();
      fail("the level was left before it ended");
      return false;
    }
    const LevelOutcome outcome = level_outcome();
    if (outcome != LevelOutcome::kPlaying) {
      // The bot goes as soon as the level has an outcome, so the steps that follow act on the end
      // panel without it. A lost level passes the step too; a script that needs a win has to check
      // for it with an expect step.
      bot_.reset();
      const char* how = outcome == LevelOutcome::kWon ? "won" : "lost";
      spdlog::info("{}:{}: autoplay: the level was {} after {:.1f} s", script_.file, current_->line, how,
                   now() - started_);
      HF_TRACE("autoplay_done", {{"outcome", how}});
      return true;
    }
    if (now() - started_ > kAutoplayLimitSeconds) {
      bot_.reset();
      fail(fmt::format("the level did not end within {:.0f} s", kAutoplayLimitSeconds));
      return false;
    }
    return false;
  }

  // ---- expectations

  void expect_pref(const std::string& key, const std::string& expected) {
    // A key that was not stored fails even if the game would read the expected value as its
    // default.
    const Prefs* prefs = services().prefs;
    if (prefs == nullptr || !prefs->has_key(key)) {
      fail(fmt::format("'{}' is not stored", key));
      return;
    }
    // Reads fall back to their default for another type, so two different defaults tell the
    // stored type apart.
    if (prefs->get_int(key, INT32_MIN) == prefs->get_int(key, INT32_MAX)) {
      const int32_t v = prefs->get_int(key);
      int32_t want = 0;
      // The expected text must be a whole int in full: "3.0" does not match a stored 3, since
      // reading stops at the point.
      const auto [end, ec] = std::from_chars(expected.data(), expected.data() + expected.size(), want);
      if (ec != std::errc() || end != expected.data() + expected.size() || v != want)
        fail(fmt::format("'{}' holds {} (int)", key, v));
      return;
    }
    if (prefs->get_float(key, -1.0f) == prefs->get_float(key, 1.0f)) {
      const float v = prefs->get_float(key);
      const auto want = number(expected);
      // The allowance grows with the expected size: 0.0001 for values up to 1, but 0.05 when 500
      // is expected, as a float keeps fewer decimals the larger it is.
      if (!want || std::fabs(v - *want) > 1e-4f * std::max(1.0f, std::fabs(*want)))
        fail(fmt::format("'{}' holds {} (float)", key, v));
      return;
    }
    const std::string v = prefs->get_string(key);
    if (v != expected) fail(fmt::format("'{}' holds \"{}\" (string)", key, v));
  }

  void expect_active(const std::string& path) {
    const SceneObject* o = engine_.find_path(path);
    if (o == nullptr) {
      fail(fmt::format("no object at '{}' in scene '{}'", path, engine_.active_scene()));
      return;
    }
    if (o->active_in_hierarchy()) return;
    const SceneObject* off = o;
    // The walk goes up to the root and the last hit wins, so the message names the highest object
    // that is off. With both A and C off in A/B/C it names A, since nothing below can show before
    // A is on.
    for (const SceneObject* p = o; p != nullptr; p = p->parent())
      if (!p->active_self()) off = p;
    fail(fmt::format("'{}' is not active ('{}' is switched off)", path, off->path()));
  }

  void expect_hidden(const std::string& path) {
    // An object that is not in the scene counts as hidden, so a path that matches nothing passes.
    const SceneObject* o = engine_.find_path(path);
    if (o != nullptr && o->active_in_hierarchy()) fail(fmt::format("'{}' is shown", path));
  }

  /// The graphic a player sees at `path`: on the object, or the first one below it.
  const ui::Graphic* graphic_at(const std::string& path) {
    // Fails the step itself, with a message that tells a missing object from one without a
    // graphic, so a caller just returns on null.
    const SceneObject* o = engine_.find_path(path);
    if (o == nullptr) {
      fail(fmt::format("no object at '{}' in scene '{}'", path, engine_.active_scene()));
      return nullptr;
    }
    const ui::Graphic* g = o->get_component<ui::Graphic>();
    if (g == nullptr) g = o->get_component_in_children<ui::Graphic>(true);
    if (g == nullptr) fail(fmt::format("'{}' has no picture or text", path));
    return g;
  }

  void expect_colour(const ScriptStep& s) {
    const ui::Graphic* g = graphic_at(s.target);
    if (g == nullptr) return;
    const glm::vec4 c = g->shown_color();
    // Alpha is compared only if the script wrote it; "#RRGGBB" accepts any opacity.
    const int channels = s.has_alpha ? 4 : 3;
    for (int i = 0; i < channels; ++i)
      if (std::fabs(c[i] - s.colour[i]) > kColourTolerance) {
        // The message shows all four channels in the form a script takes, so the shown colour can
        // be copied into the step. With the tolerance of 1.5 of 255, a channel one step off passes
        // and one two steps off lands here.
        fail(fmt::format("'{}' shows #{:02X}{:02X}{:02X}{:02X}", s.target, channel(c.r), channel(c.g), channel(c.b),
                         channel(c.a)));
        return;
      }
  }

  static int channel(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

  void expect_fill(const std::string& path, float expected) {
    const SceneObject* o = engine_.find_path(path);
    const ui::Image* image = o != nullptr ? o->get_component<ui::Image>() : nullptr;
    if (o != nullptr && image == nullptr) image = o->get_component_in_children<ui::Image>(true);
    if (image == nullptr) {
      fail(o == nullptr ? fmt::format("no object at '{}' in scene '{}'", path, engine_.active_scene())
                        : fmt::format("'{}' has no image", path));
      return;
    }
    if (std::fabs(image->fill_amount() - expected) > kFillTolerance)
      fail(fmt::format("'{}' is filled to {:.3f}", path, image->fill_amount()));
  }

  void expect_countdown(glm::vec2 range) {
    const UIController* hud = Game_Controller::Instance().ref_UIController.get();
    if (hud == nullptr) {
      fail("no level is running (no in-game interface is registered)");
      return;
    }
    // The countdown shows whole seconds, cut down as it counts.
    const float shown = std::floor(std::max(hud->oxygen_Value, 0.0f));
    if (shown < range.x || shown > range.y) fail(fmt::format("the countdown shows {} s", shown));
  }

  void expect_focus(const std::string& path) {
    const ui::Selectable* f = ui::focused();
    if (f == nullptr) fail("nothing has the focus");
    else if (f->object().path() != path) fail(fmt::format("the focus is on '{}'", f->object().path()));
  }

  void expect_text(const std::string& path, const std::string& expected) {
    SceneObject* o = engine_.find_path(path);
    if (o == nullptr) {
      fail(fmt::format("no object at '{}' in scene '{}'", path, engine_.active_scene()));
      return;
    }
    const ui::Text* t = o->get_component<ui::Text>();
    if (t == nullptr) t = o->get_component_in_children<ui::Text>(true);
    if (t == nullptr) {
      fail(fmt::format("'{}' has no text widget", path));
      return;
    }
    // An exact comparison: letter case, spaces and line breaks all count.
    if (t->text != expected) fail(fmt::format("'{}' shows \"{}\"", path, t->text));
  }

  void screenshot(const std::string& file) {
    Renderer* renderer = services().renderer;
    if (renderer == nullptr) {
      // Skipped with a warning instead of failing, so one script can serve both windowed and
      // headless runs.
      spdlog::warn("{}:{}: screenshot {}: a headless run draws nothing; skipped", script_.file, current_->line, file);
      return;
    }
    // The frame is drawn once more here so the picture is the current frame, not whatever
    // the window has presented.
    engine_.render();
    const Status saved = renderer->save_png(file);
    if (!saved.ok) fail(saved.message);
  }

  /// The finger a tap that misses every widget lands with.
  static constexpr int32_t kTapFinger = kMaxTouches - 1;
  /// Colour channels within this of the expected read as the same (a rounding to 8 bits).
  static constexpr float kColourTolerance = 1.5f / 255.0f;
  // Half a hundredth either way: with 0.5 expected, fills from 0.495 to 0.505 pass.
  static constexpr float kFillTolerance = 0.005f;
  /// A key that the game has not seen down after this long never reached it, s.
  static constexpr double kKeyDownLimitSeconds = 1.0;

  Script script_;
  Engine& engine_;
  std::unique_ptr<Input> own_input_;
  Input* input_ = nullptr;
  std::unique_ptr<ScriptDevices> devices_;
  glm::vec2 moved_{0.0f};        ///< mouse-move: motion sent so far.
  std::optional<double> key_down_at_;  ///< key: when the game saw it down.
  int phase_frames_ = 0;         ///< drag, slide: frames since the finger landed.
  double travel_done_ = 0.0;     ///< drag, slide: when the finger reached its end.
  glm::vec2 slide_from_{0.0f};   ///< slide: where the finger landed, from the widget's centre.
  size_t next_ = 0;
  const ScriptStep* current_ = nullptr;
  bool busy_ = false;
  double started_ = 0.0;
  // Declared after the devices and the input, so it is destroyed before them.
  std::unique_ptr<Autoplayer> bot_;  ///< Plays while an autoplay step runs.
  Outcome outcome_ = Outcome::kRunning;
};

// Holds what must outlast a single call. The runner stays here after its last step, which is how
// script_exit_code can still ask for its outcome once the loop has ended.
struct State {
  std::string requested;
  bool unreadable = false;
  std::unique_ptr<ScriptRunner> runner;
};

State& state() {
  // Built on first use, so a request can be stored before there is an engine.
  static State s;
  return s;
}

}  // namespace

// Sets `script` only when every line was good, and `error` otherwise, stopping at the first bad
// line. `file` is not opened here; it only names the script in messages.
ScriptParseResult parse_script(std::string_view text, std::string file) {
  ScriptParseResult result;
  Script script;
  script.file = file;
  // Editors on Windows start UTF-8 files with a byte-order mark; it is not part of the first step.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    // The number of newlines before the byte, plus one, gives the line as an editor counts it.
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    result.error = fmt::format("{}:{}: holds a NUL byte: a script is text, one step a line", file, line);
    return result;
  }
  int line_no = 0;
  size_t pos = 0;
  // The `<=` lets the last line through with or without a newline at its end. For "a\nb", pos goes
  // 0, 2, 4 and the loop stops after b; for "a\n" it takes one more, empty line, which is skipped.
  while (pos <= text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = trim(text.substr(pos, end - pos));
    ++line_no;
    pos = end + 1;
    // Skipped lines have been counted already, so messages match the file. A '#' opens a comment
    // only as the first character of a line; further in it is part of a word, as in a colour.
    if (line.empty() || line.front() == '#') continue;
    std::string error;
    const auto words = split_words(line, error);
    ScriptStep step;
    step.line = line_no;
    step.source = std::string(line);
    if (words) error = parse_step(*words, step);
    if (!error.empty()) {
      result.error = fmt::format("{}:{}: {}: {}", file, line_no, line, error);
      return result;
    }
    script.steps.push_back(std::move(step));
  }
  result.script = std::move(script);
  return result;
}

ScriptParseResult load_script(const std::filesystem::path& file) {
  // The size limit is passed to the reader, so a file over it comes back as an error and not as
  // text to parse.
  DataFileRead read = read_data_file(file, kMaxScriptBytes);
  if (!read.ok()) {
    // The reader's message starts with the file's name; say first that it is the script.
    std::string_view why = read.error();
    if (const std::string name = file.string() + ": "; why.starts_with(name)) why.remove_prefix(name.size());
    ScriptParseResult r;
    r.error = fmt::format("{}: the script cannot be read: {}", file.string(), why);
    return r;
  }
  return parse_script(read.value(), file.string());
}

void request_script(std::string file) { state().requested = std::move(file); }

bool script_requested() { return !state().requested.empty(); }

// With no script requested this does nothing and succeeds, so a caller may call it on every start.
// False means a script was asked for and could not be read or parsed; the run should then not go
// on.
bool install_requested_script(Engine& engine) {
  State& s = state();
  if (s.requested.empty()) return true;
  ScriptParseResult parsed = load_script(s.requested);
  if (!parsed.script) {
    spdlog::critical("{}", parsed.error);
    s.unreadable = true;
    return false;
  }
  spdlog::info("{}: {} steps", s.requested, parsed.script->steps.size());
  // From here on the engine's own steps drive the script, and the caller only has to poll
  // script_finished().
  s.runner = std::make_unique<ScriptRunner>(std::move(*parsed.script), engine);
  return true;
}

bool script_finished() {
  const State& s = state();
  // An unreadable script counts as finished, so a loop that waits on this does not run a game
  // nobody steers.
  return s.unreadable || (s.runner != nullptr && s.runner->outcome() != Outcome::kRunning);
}

int script_exit_code(int fallback) {
  const State& s = state();
  // Tested before the runner, because a script that failed to load has none and would otherwise
  // return the fallback.
  if (s.unreadable) return kScriptUnreadable;
  if (s.runner == nullptr) return fallback;
  switch (s.runner->outcome()) {
    case Outcome::kPassed:
      return kScriptPassed;
    case Outcome::kFailed:
      return kScriptFailed;
    case Outcome::kRunning:
      break;
  }
  // The window was closed before the script ended: it did not pass.
  spdlog::error("the script ended before its last step");
  return kScriptFailed;
}

// The script must have been installed first: with no runner, script_finished() stays false and the
// loop runs to the limit and returns a failure. An unreadable script runs no frame at all and
// gives its own exit code.
int run_script_headless(Engine& engine, float dt, int64_t frame_limit) {
  int64_t frames = 0;
  // The exit dialogue's YES ends a scripted run too.
  while (!script_finished() && !application_quit::requested() && frames < frame_limit) {
    engine.step(dt);
    ++frames;
  }
  // A script that ended in the same frame as a quit or the last allowed frame still counts by its
  // own outcome.
  if (!script_finished()) {
    if (application_quit::requested())
      spdlog::error("the game was quit before the script's last step");
    else
      spdlog::error("the script did not finish within {} frames", frame_limit);
    return kScriptFailed;
  }
  spdlog::info("script ran {} frames ({:.2f} s of game time), ending in scene '{}'", frames, engine.time().time,
               engine.active_scene());
  return script_exit_code(kScriptPassed);
}

}  // namespace hf::app
