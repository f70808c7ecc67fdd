#!/usr/bin/env bash
# The Debian packages Huntfall builds, runs and tests with. Sourced by play and test so that the
# list lives in one place.
HF_PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # engine libraries
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libglm-dev librecast-dev libbullet-dev
  libsqlite3-dev libicu-dev libcurl4-openssl-dev libstb-dev nlohmann-json3-dev
  libspdlog-dev libfmt-dev libcli11-dev libfontconfig-dev libgl-dev
  # the renderer's OpenGL ES 3.0 headers (phone builds, and the desktop build's check of them)
  libgles-dev libegl-dev
  # the Java bridge is compiled against the JDK's jni.h and tested inside its JVM
  default-jdk-headless
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # the check that no source files include each other in a circle (tests/build)
  python3
  # the fuzz targets (fuzz/run): clang with libFuzzer and its sanitiser runtimes
  clang-14 libclang-rt-14-dev lld-14
  # software GL, a virtual display and the fonts every script of the game needs
  xvfb xauth libgl1-mesa-dri libglx-mesa0 fonts-noto-core fonts-noto-cjk
  # scripts/screenshots stores its pictures in fewer colours
  pngquant
)

hf_install_deps() {
  local missing=()
  local p
  for p in "${HF_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    return 1
  fi
}

# Configure and build one build tree. $1 = build dir, $2 = CMake build type.
hf_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$HF_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir"
}
