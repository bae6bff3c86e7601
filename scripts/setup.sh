#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine, then configures and
# builds with the presets of CMakePresets.json. Sourced by run.sh, test.sh and fuzz/run.sh.
set -euo pipefail

HITAKI_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  gputils time
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  fonts-noto-cjk fonts-ipafont-gothic xdg-utils
  clang libclang-rt-14-dev
  dpkg-dev bash-completion desktop-file-utils
  xvfb xdotool openbox x11-utils scrot locales
)

install_missing_packages() {
  local missing=()
  local p installed
  # One question to dpkg for all of them: a run with nothing to install starts at once.
  installed=" $(dpkg-query -W -f='${Status} ${Package}\n' "${HITAKI_PACKAGES[@]}" 2>/dev/null |
    sed -n 's/^install ok installed //p' | tr '\n' ' ') "
  for p in "${HITAKI_PACKAGES[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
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

# True when the preset's folder is configured and nothing asks for it again: no CMake arguments,
# and the presets not changed since. The build itself runs CMake again when a CMakeLists.txt
# changes, so a run with nothing to build skips the second or so that a configure takes.
configured() {
  local folder
  folder="$(preset_folder "$1")"
  [ $# -eq 1 ] && [ -f "$folder/build.ninja" ] && [ -f "$folder/CMakeCache.txt" ] &&
    [ ! "$HITAKI_ROOT/CMakePresets.json" -nt "$folder/CMakeCache.txt" ]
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
  configured "$name" "${args[@]}" || configure_preset "$name" "${args[@]}"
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

# What ./run.sh builds: for a run of hitaki-cli (the command and the example image), and for
# ./run.sh --gui. An install from such a tree builds the rest it takes itself. Both programs land
# in build/bin/, where they share INC.INC and Disassembler.ini.
HITAKI_RUN_TARGETS=(hitaki-cli example_images)
HITAKI_GUI_TARGETS=(hitaki)

HITAKI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
