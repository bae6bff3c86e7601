#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine, then configures and
# builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

HITAKI_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  gputils time
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  fonts-noto-cjk fonts-ipafont-gothic xdg-utils
  clang libclang-rt-14-dev
  dpkg-dev bash-completion desktop-file-utils
  xvfb xdotool openbox x11-utils locales
)

install_missing_packages() {
  local missing=()
  local p
  for p in "${HITAKI_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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

build_hitaki() {
  local dir="$1"
  shift
  cmake -S "$HITAKI_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel 2
}

HITAKI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
