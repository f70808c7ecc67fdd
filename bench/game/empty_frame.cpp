// The yardstick for the game's frame times: an SDL2 window of the game's size with an OpenGL
// context like the game's, that only clears and swaps. What it costs is what the display path
// itself costs on this machine (Xvfb's copy, the driver's swap), so the game's frames are
// reported as multiples of it, measured in the same run, instead of as milliseconds that move
// with the machine's load.
//
//   bench_empty_frame [--frames N] [--width W] [--height H] [--es]
//
// It prints the same summary line as the game ("frames: ...; frame time median ... ms, 95th
// percentile ... ms") so bench/game/run.sh reads both the same way.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

namespace {

using Clock = std::chrono::steady_clock;
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;

struct Args {
  int frames = 600;
  int width = 1280;
  int height = 720;
  bool es = false;
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--frames" && has_value) a.frames = std::atoi(argv[++i]);
    else if (arg == "--width" && has_value) a.width = std::atoi(argv[++i]);
    else if (arg == "--height" && has_value) a.height = std::atoi(argv[++i]);
    else if (arg == "--es") a.es = true;
    else return false;
  }
  return a.frames > 2 && a.width > 0 && a.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: %s [--frames N>2] [--width W] [--height H] [--es]\n", argv[0]);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  // The game's own context: 3.3 core (or ES 3.0), double-buffered, 8-bit colour; only the
  // buffers the game asks of the window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, args.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, args.es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("empty frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width,
                                        args.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
    return 1;
  }
  // As the game's window asks; a virtual display usually ignores it.
  SDL_GL_SetSwapInterval(1);
  const auto clear_color = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  if (clear_color == nullptr || clear == nullptr) {
    std::fprintf(stderr, "no glClear in this context\n");
    return 1;
  }

  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(args.frames));
  Clock::time_point last = Clock::now();
  for (int frame = 1; frame <= args.frames; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
    }
    const Clock::time_point now = Clock::now();
    // Frame to frame, as the game counts, and from the third frame on, as the game does.
    if (frame > 2) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    const float shade = static_cast<float>(frame % 64) / 64.0f;
    clear_color(0.2f, 0.3f + shade * 0.2f, 0.5f, 1.0f);
    clear(kColorBufferBit);
    SDL_GL_SwapWindow(window);
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  std::printf("frames: %d; frame time median %.3f ms, 95th percentile %.3f ms (%.1f frames per second); swap interval %d\n",
              args.frames, median, p95, 1000.0 / median, SDL_GL_GetSwapInterval());
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
