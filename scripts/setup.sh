#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine, then configures and
# builds with the presets of CMakePresets.json. Sourced by run.sh, test.sh and fuzz/run.sh.
set -euo pipefail

# What each job needs, by Debian 12 package. A run of hitaki-cli: a compiler, CMake and Ninja, and
# gputils, whose include files give the register names (code page 932 comes with the C library's
# iconv).
HITAKI_RUN_PACKAGES=(build-essential cmake ninja-build pkg-config gputils)
# What ./run.sh --gui adds: Qt 6 Widgets, lrelease for the window's Japanese catalogue and Qt's
# own Japanese texts (the boxes' buttons), a font with the window's Japanese texts, xdg-open for
# "Open in Editor".
HITAKI_GUI_PACKAGES=(qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n fonts-noto-cjk fonts-ipafont-gothic xdg-utils)
# What ./test.sh adds: GoogleTest and Google Benchmark, Clang with its sanitizer runtime (the asan
# and fuzz builds), the package and completion checks, and an X server with a window manager and
# the tools that drive and picture it.
HITAKI_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev time
  clang libclang-rt-14-dev
  dpkg-dev bash-completion desktop-file-utils
  xvfb xdotool openbox x11-utils scrot locales)
HITAKI_PACKAGES=("${HITAKI_RUN_PACKAGES[@]}" "${HITAKI_GUI_PACKAGES[@]}" "${HITAKI_TEST_PACKAGES[@]}")

# The packages of those named that dpkg does not have installed, one a line. One question to dpkg
# for all of them, so a run with nothing to install starts at once. dpkg-query exits 1 when it
# knows a name not at all (a package never installed): that is an answer, not a failure.
missing_packages() {
  local answer p
  answer=" $( (dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null || true) |
    sed -n 's/^install ok installed //p' | tr '\n' ' ') "
  for p in "$@"; do
    [[ "$answer" == *" $p "* ]] || echo "$p"
  done
}

# install_missing_packages [PACKAGE...]: installs those of the packages (all of them when none is
# named) that are missing, through apt-get, as root or through sudo. One line says what is being
# installed; when the installer fails, the caller stops with its status and a line that says what
# failed and how to install by hand.
install_missing_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${HITAKI_PACKAGES[@]}")
  local missing
  mapfile -t missing < <(missing_packages "${wanted[@]}")
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing the missing Debian packages: ${missing[*]}" >&2
  local sudo=() status=0
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo > /dev/null; then
      sudo=(sudo)
    else
      echo "Cannot install them: not root, and there is no sudo. As root: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" apt-get update -qq || status=$?
  if [ $status -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" > /dev/null ||
      status=$?
  fi
  if [ $status -ne 0 ]; then
    echo "The install of the missing packages failed (apt-get exited with status $status)." >&2
    echo "Install them by hand, then run this again: sudo apt-get install ${missing[*]}" >&2
    return $status
  fi
}

# Configures with a preset of CMakePresets.json (default, asan, fuzz) into its own folder
# (build/, build-asan/, build-fuzz/). Further arguments go to CMake: -DHITAKI_WARNINGS_AS_ERRORS=ON.
configure_preset() {
  local name="$1"
  shift
  (cd "$HITAKI_ROOT" && cmake --preset "$name" "$@" >/dev/null)
}

# The folder of a preset.
preset_folder() {
  case "$1" in
    default) echo "$HITAKI_ROOT/build" ;;
    *) echo "$HITAKI_ROOT/build-$1" ;;
  esac
}

# True when the preset's folder is configured as the arguments ask: each -DNAME=VALUE already has
# that value in its cache (any other argument asks for a configure), and the presets not changed
# since. The build itself runs CMake again when a CMakeLists.txt changes, so a run with nothing to
# build skips the second or so that a configure takes.
configured() {
  local folder arg name value
  folder="$(preset_folder "$1")"
  shift
  [ -f "$folder/build.ninja" ] && [ -f "$folder/CMakeCache.txt" ] &&
    [ ! "$HITAKI_ROOT/CMakePresets.json" -nt "$folder/CMakeCache.txt" ] || return 1
  for arg in "$@"; do
    [[ "$arg" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || return 1
    name="${BASH_REMATCH[1]}"
    value="${BASH_REMATCH[3]}"
    grep -qxF -e "$name:BOOL=$value" -e "$name:STRING=$value" -e "$name:UNINITIALIZED=$value" \
      "$folder/CMakeCache.txt" || return 1
  done
}

# Configures and builds a preset, or only the targets named after "--":
# build_preset NAME [CMAKE_ARGS...] [-- TARGET...]
build_preset() {
  local name="$1"
  shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  configured "$name" "${args[@]}" || configure_preset "$name" "${args[@]}" || {
    echo "CMake could not configure the $name build (see above)." >&2
    return 1
  }
  if [ ${#targets[@]} -eq 0 ]; then
    cmake --build --preset "$name" --parallel 2
  else
    # Ninja itself where the preset made its file: cmake --build would add its own start-up to a
    # build with nothing to do.
    local folder
    folder="$(preset_folder "$name")"
    if [ -f "$folder/build.ninja" ] && command -v ninja > /dev/null; then
      ninja -C "$folder" -j 2 "${targets[@]}"
    else
      cmake --build "$folder" --parallel 2 --target "${targets[@]}"
    fi
  fi
}

# The default preset built whole into another folder: build_hitaki DIR [CMAKE_ARGS...]
build_hitaki() {
  local dir="$1"
  shift
  configure_preset default -B "$dir" "$@"
  cmake --build "$dir" --parallel 2
}

# The parts of the build that each job turns on. A run of hitaki-cli takes the folder as it is
# (a first configure turns on what the machine has the packages for); ./run.sh --gui adds the
# desktop program; ./test.sh asks for everything, so a missing package stops its configure.
HITAKI_GUI_OPTIONS=(-DHITAKI_BUILD_GUI=ON)
HITAKI_TEST_OPTIONS=(-DHITAKI_BUILD_GUI=ON -DHITAKI_BUILD_TESTS=ON -DHITAKI_BUILD_BENCH=ON)
HITAKI_ASAN_OPTIONS=(-DHITAKI_BUILD_GUI=ON -DHITAKI_BUILD_TESTS=ON)  # no benchmarks under the sanitizers

# What ./run.sh builds: for a run of hitaki-cli (the command and the example image), and for
# ./run.sh --gui. An install from such a tree builds the rest it takes itself. Both programs land
# in build/bin/, where they share INC.INC and Disassembler.ini.
HITAKI_RUN_TARGETS=(hitaki-cli example_images)
HITAKI_GUI_TARGETS=(hitaki)

HITAKI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
