// The GL driver, X11 and D-Bus keep some allocations until the process exits. They are not
// ours, so the leak checker is told to ignore them; our own leaks are still reported.

#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:swrast_dri.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libfontconfig.so\n";
}

namespace {

// SDL unloads the GL library when its video system stops, which would leave the driver's
// leaks with no module name to match. Pinning the driver and the X libraries SDL loads keeps
// them mapped until exit.
struct PinGlDriver {
  PinGlDriver() {
    for (const char* lib : {"libGLX_mesa.so.0", "libGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                            "libXfixes.so.3", "libXss.so.1", "libxkbcommon.so.0", "libudev.so.1"}) {
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
  }
} pin_gl_driver;

}  // namespace
