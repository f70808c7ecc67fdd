// Sanitised builds: leaks inside the system libraries that SDL, Mesa, D-Bus and fontconfig
// load are process-lifetime caches those libraries never free. They are theirs, not ours, so
// the leak checker is told to look past them in every program of the project.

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
