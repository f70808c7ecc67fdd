# External libraries, all from Debian packages (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(CURL REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Fontconfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast and Detour ship no CMake package on Debian.
add_library(hf_ext_recast INTERFACE)
target_include_directories(hf_ext_recast SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(hf_ext_recast INTERFACE Recast Detour DetourCrowd)

add_library(hf_ext_stb INTERFACE)
target_include_directories(hf_ext_stb SYSTEM INTERFACE /usr/include/stb)

if(HF_TESTS OR HF_BENCH)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

# The JDK's jni.h and JVM: the Java bridge is compiled against them and tested inside a real JVM
# (an Android build uses the NDK's jni.h instead). Without a JDK both are left out.
if(NOT ANDROID)
  find_package(Java 11 COMPONENTS Development)
  find_package(JNI COMPONENTS JVM)
endif()
