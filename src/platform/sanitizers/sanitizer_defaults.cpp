// Sanitised builds: leaks inside the system libraries that SDL, Mesa, D-Bus and fontconfig
// load are process-lifetime caches those libraries never free. They are theirs, not ours, so
// the leak checker is told to look past them in every program of the project; our own leaks
// are still reported.

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libX11-xcb.so\n"
         "leak:libxcb.so\n"
         "leak:libfontconfig.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libpulse\n"
         "leak:libasound.so\n"
         "leak:libSDL2\n";
}

// The leak checker follows the dynamic thread storage of loaded libraries through its own
// record of __tls_get_addr calls. At exit, after the GL driver's threads are gone, that record
// can hold a stale block for the main thread, and the checker's tracer crashes reading it
// ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error") instead of
// reporting. Our code is linked statically, so its thread storage is scanned all the same; only
// the system libraries' dynamic storage, whose leaks are suppressed above anyway, goes unread.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

// SDL unloads the GL driver when its video system stops, which would leave the driver's leaks
// with no module name to match. Pinning the driver and the X libraries SDL loads keeps them
// mapped until exit. Libraries that are not installed are simply not pinned.
struct PinSystemLibraries {
  PinSystemLibraries() {
    for (const char* lib : {"libGLX_mesa.so.0", "libGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                            "libXfixes.so.3", "libXss.so.1", "libxkbcommon.so.0", "libudev.so.1", "libXinerama.so.1",
                            "libXxf86vm.so.1", "libwayland-client.so.0", "libwayland-cursor.so.0",
                            "libwayland-egl.so.1", "libdecor-0.so.0", "libEGL.so.1", "libEGL_mesa.so.0"}) {
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
  }
} pin_system_libraries;

}  // namespace
#endif
