#include "app/game_app.h"
#include "app/autoplay.h"

#include <cstdlib>
#include <fstream>

#include <spdlog/spdlog.h>

#include <SDL.h>

#include "app/frame_order.h"
#include "app/script_runner.h"
#include "art/model_source.h"
#include "core/register_types.h"
#include "enemies/register_types.h"
#include "menus/application_quit.h"
#include "menus/register_types.h"
#include "platform/audio/device_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/audio_source/audio_mix.h"
#include "platform/core/data_file.h"
#include "platform/core/services.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/date_time.h"
#include "platform/mainqueue/main_queue.h"
#include "platform/world/nav_surface.h"
#include "platform/world/world.h"
#include "platform/scene_render/components.h"
#include "play/register_types.h"
#include "player/register_types.h"

namespace hf::app {

namespace {

std::filesystem::path assets_dir(const Options& opt) {
  if (!opt.assets_dir.empty()) return opt.assets_dir;
  if (const char* env = std::getenv("HF_ASSETS"); env && *env) return env;
  return HF_DEFAULT_ASSETS;
}

std::vector<std::string> read_build_list(const std::filesystem::path& file) {
  std::vector<std::string> list;
  std::ifstream in(file);
  if (!in) {
    spdlog::error("{}: cannot be read; the game has no scenes to load", file.string());
    return list;
  }
  try {
    Json j = Json::parse(in);
    for (const auto& name : j.at("scenes")) list.push_back(name.get<std::string>());
  } catch (const std::exception& e) {
    spdlog::error("{}: expected {{\"scenes\": [names...]}}: {}", file.string(), e.what());
    list.clear();
  }
  return list;
}

std::filesystem::path prefs_path_of(const Options& opt) {
  return opt.prefs_file.empty() ? Prefs::default_path() : std::filesystem::path(opt.prefs_file);
}

// Where rebuildable data (the levels' navigation meshes) is kept between runs: $HUNTFALL_CACHE,
// else for a window the XDG cache folder. A headless run keeps none unless asked, so tests and
// traces never depend on what an earlier run left behind.
std::filesystem::path cache_folder_of(const Options& opt) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("HUNTFALL_CACHE"); env && *env) return env;
  if (opt.headless) return {};
  // The XDG base-directory rules say a relative value is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "huntfall";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "huntfall";
  return {};
}

std::string first_scene_of(const Options& opt, const std::vector<std::string>& build_list) {
  if (!opt.scene.empty()) return opt.scene;
  return build_list.empty() ? std::string() : build_list.front();
}

StartUpReads::SceneRead read_scene(std::filesystem::path file) {
  StartUpReads::SceneRead read;
  read.file = std::move(file);
  std::error_code ec;
  read.written = std::filesystem::last_write_time(read.file, ec);
  if (!ec) read.size = std::filesystem::file_size(read.file, ec);
  if (ec) return read;
  DataFileRead text = read_data_file(read.file);
  read.ok = text.ok() && parse_json(text.value(), read.file.string(), read.json).empty();
  return read;
}

// The first scene from what was read ahead when that is the very file the engine would read,
// unchanged since; else read now, which also reports a broken file.
SceneLoadResult load_first_scene(Engine& engine, const std::string& name, StartUpReads* ahead) {
  if (ahead != nullptr && ahead->scene == name && ahead->scene_read.valid()) {
    const StartUpReads::SceneRead read = ahead->scene_read.get();
    const std::optional<std::filesystem::path> file = engine.scene_file(name);
    std::error_code ec;
    const bool unchanged = read.ok && file && *file == read.file &&
                           std::filesystem::last_write_time(read.file, ec) == read.written && !ec &&
                           std::filesystem::file_size(read.file, ec) == read.size && !ec;
    if (unchanged) return engine.load_scene_json(read.json, name, file->string());
  }
  return engine.load_scene_now(name);
}

}  // namespace

std::unique_ptr<StartUpReads> begin_start_up_reads(const Options& opt) {
  auto ahead = std::make_unique<StartUpReads>();
  const std::filesystem::path assets = assets_dir(opt);
  ahead->prefs_path = prefs_path_of(opt);
  ahead->prefs = std::async(std::launch::async, [path = ahead->prefs_path] { return Prefs::open(path); });
  ahead->build_list = read_build_list(assets / "scenes" / "build_list.json");
  ahead->scene = first_scene_of(opt, ahead->build_list);
  // The engine looks in this one folder; a name it would refuse finds no file here either.
  const std::filesystem::path file = assets / "scenes" / (ahead->scene + ".json");
  std::error_code ec;
  if (!ahead->scene.empty() && std::filesystem::is_regular_file(file, ec))
    ahead->scene_read = std::async(std::launch::async, read_scene, file);
  return ahead;
}

void register_game_types(TypeRegistry& registry) {
  // From the bottom of the game up (docs/architecture.md draws the graph). Each library adds
  // the libraries it stands on first, so the order is for the reader, not for correctness.
  register_game_core_types(registry);
  register_play_types(registry);
  register_enemies_types(registry);
  register_player_types(registry);
  register_menus_types(registry);
}

Game::~Game() {
  engine.reset();
  // Transfers still running are dropped; answers already queued find their receivers gone.
  http.reset();
  main_queue().drain();
  services() = Services{};
}

std::unique_ptr<Game> start_game(const Options& opt, StartUpReads* ahead) {
  // Before anything makes a component: one made first would get a field-less stand-in type.
  register_game_types(TypeRegistry::global());
  // The render system draws the models and terrain the game's art makes.
  art::install_model_source();
  auto game = std::make_unique<Game>();
  const std::filesystem::path assets = assets_dir(opt);
  // First, so the sound device opens on its own thread while everything else starts; a
  // headless run records what would play instead.
  if (opt.headless) game->audio = std::make_unique<SilentAudioBackend>();
  else game->audio = DeviceAudioBackend::start();

  const std::filesystem::path prefs_path = prefs_path_of(opt);
  PrefsOpenResult opened = ahead != nullptr && ahead->prefs.valid() && ahead->prefs_path == prefs_path
                               ? ahead->prefs.get()
                               : Prefs::open(prefs_path);
  if (!opened.prefs) {
    spdlog::critical("the game cannot start: {}", opened.error);
    return nullptr;
  }
  game->prefs = std::make_unique<Prefs>(std::move(*opened.prefs));

  game->clips = std::make_unique<AudioClipLibrary>(assets / "sounds");
  // The text tables come from the same asset folder as everything else, not the default one.
  Localisation::set_folder(assets / "locales");
  // Made now, as the splash would make it before any level: its creation sets the time scale to
  // 1, which must not happen when a level started straight from the command line first shows a
  // label, on its pause panel, and so unpause it.
  Localisation::instance();

  Engine::Config config;
  config.scene_dirs = {assets / "scenes"};
  config.template_dirs = {assets / "templates"};
  config.build_list = ahead != nullptr ? std::move(ahead->build_list) : read_build_list(assets / "scenes" / "build_list.json");
  config.seed = opt.seed;
  config.system_order = frame_order();
  game->engine = std::make_unique<Engine>(std::move(config));
  Engine& engine = *game->engine;
  if (!opt.trace_file.empty() && !engine.tracer().open(opt.trace_file)) return nullptr;

  // Results from network and SDK threads reach the game here, before any component runs.
  engine.add_system(SystemPhase::Queue, "main queue", [](float) { main_queue().drain(); });
  services().prefs = game->prefs.get();
  // Only the cross-promotion asks for anything, and only with a server set (crosspromo.json).
  game->http = std::make_unique<Http>();
  services().http = game->http.get();
  // Calendar timers (the daily reward) read the device's wall clock; tests set their own.
  static SystemClock device_clock;
  services().clock = &device_clock;
  services().clips = game->clips.get();
  services().audio = game->audio.get();
  if (auto* silent = dynamic_cast<SilentAudioBackend*>(game->audio.get()))
    engine.add_system(SystemPhase::Late, "silent audio clock", [silent](float) {
      silent->advance(Engine::current().time().unscaled_delta);
    });
  if (auto* device = dynamic_cast<DeviceAudioBackend*>(game->audio.get()))
    // First thing in the frame, so a device that opened since plays what this frame asks for.
    engine.add_system(SystemPhase::Input, "audio device", [device, was_on = false](float) mutable {
      device->tick(Engine::current().time().unscaled_delta);
      // When the device took over, so a recording of the output can be lined up with the trace.
      if (device->on_device() && !was_on) HF_TRACE("audio_device_open", {});
      was_on = device->on_device();
    });
  // The player hears from where the screen's camera stands.
  install_audio_mix(engine, [] {
    const scene::Camera* c = scene::Camera::on_screen();
    return c != nullptr ? &c->object() : nullptr;
  });
  game->prefs->set_write_observer([](std::string_view key, std::string_view type, std::string_view value) {
    HF_TRACE("pref_written", {{"key", key}, {"type", type}, {"value", value}});
  });

  // A level's mesh is built on its first load and read back on later ones (about 50 ms less
  // before its first frame).
  NavMeshSurface::set_cache_folder(cache_folder_of(opt));

  // The level's physics, stepped with navigation in the Simulate phase.
  game->physics = std::make_unique<PhysicsWorld>();
  services().physics = game->physics.get();
  install_world(engine);

  prepare_play(engine, opt.headless);
  if (opt.headless && services().input != nullptr)
    game->input_modes = std::make_unique<InputModes>(*services().input, nullptr);
  const std::string first = first_scene_of(opt, engine.build_list());
  if (first.empty()) {
    spdlog::critical("no scene to start in: give --scene or list scenes in {}", (assets / "scenes/build_list.json").string());
    return nullptr;
  }
  SceneLoadResult r = load_first_scene(engine, first, ahead);
  if (!r.ok) {
    spdlog::critical("scene '{}' cannot be loaded:\n{}", first, r.message());
    return nullptr;
  }
  // The exit dialogue's YES ends a window's loop through its quit event; a headless loop asks
  // application_quit::requested() after every frame.
  if (!opt.headless)
    application_quit::set_handler([] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
  if (!install_requested_script(engine)) return nullptr;
  return game;
}

namespace {

int run_headless_loop(Game& game, const Options& opt) {
  if (play_choice().autoplay) return run_autoplay(*game.engine, opt);
  if (script_requested()) return run_script_headless(*game.engine, opt.dt, opt.frames.value_or(kScriptFrameLimit));
  const int64_t frames = opt.frames.value_or(kDefaultHeadlessFrames);
  int64_t ran = 0;
  while (ran < frames && !application_quit::requested()) {
    game.engine->step(opt.dt);
    ++ran;
  }
  spdlog::info("ran {} frames ({:.2f} s of game time) in scene '{}'{}", ran, game.engine->time().time,
               game.engine->active_scene(), ran < frames ? "; the game asked to quit" : "");
  return 0;
}

}  // namespace

int run_headless(const Options& opt) {
  // The store opens while the first scene is parsed.
  auto game = start_game(opt, begin_start_up_reads(opt).get());
  if (!game) return kExitRefused;
  const int code = run_headless_loop(*game, opt);
  // A run asked for a trace that it could not write did not do what it was asked.
  if (game->engine->tracer().failed()) {
    spdlog::error("the trace {} is incomplete; the run counts as failed", opt.trace_file);
    return kExitRefused;
  }
  return code;
}

}  // namespace hf::app
