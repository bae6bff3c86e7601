#!/usr/bin/env bash
# scripts/check_package.sh BUILD_DIR
# Builds the Debian package from a built tree, checks what it holds and depends on, installs it
# into a temporary root (and `cmake --install` into another, which must give the same files), and
# runs the installed hitaki-cli there as a user would: the per-user folder under a temporary HOME
# must receive INC.INC, the folder of the executable must stay untouched.
set -euo pipefail

build="$(cd "${1:?usage: check_package.sh BUILD_DIR}" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/hitaki-package-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() {
  echo "check_package: $*" >&2
  failures=$((failures + 1))
}
# expect_in TEXT NEEDLE WHAT
expect_in() {
  grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" missing"
}

gui=0
[ -x "$build/bin/hitaki" ] && gui=1

# --- The package. ---
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  fail "cpack failed"
  exit 1
}
deb="$(ls "$tmp"/pkg/hitaki_*.deb)"
info="$(dpkg-deb -I "$deb")"
depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"

expect_in "$depends" "libc6" "Depends"
expect_in "$depends" "libstdc++6" "Depends"
expect_in "$recommends" "gputils" "Recommends"
expected_files=(
  ./usr/bin/hitaki-cli
  ./usr/share/hitaki/
  ./usr/share/man/man1/hitaki-cli.1.gz
  ./usr/share/bash-completion/completions/hitaki-cli
)
if [ $gui -eq 1 ]; then
  for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins xdg-utils; do
    expect_in "$depends" "$p" "Depends"
  done
  expect_in "$recommends" "fonts-noto-cjk" "Recommends"
  expect_in "$recommends" "fonts-ipafont-gothic" "Recommends"
  expected_files+=(
    ./usr/bin/hitaki
    ./usr/share/man/man1/hitaki.1.gz
    ./usr/share/applications/hitaki.desktop
    ./usr/share/icons/hicolor/scalable/apps/hitaki.svg
  )
fi
for f in "${expected_files[@]}"; do
  grep -qxF -- "$f" <<<"$contents" || fail "the package lacks $f"
done

# --- Installed twice: from the package, and by cmake --install. Both give the same files. ---
dpkg-deb -x "$deb" "$tmp/deb"
cmake --install "$build" --prefix "$tmp/inst/usr" >/dev/null
(cd "$tmp/deb" && find . | sort) >"$tmp/deb.list"
(cd "$tmp/inst" && find . | sort) >"$tmp/inst.list"
diff -u "$tmp/inst.list" "$tmp/deb.list" >&2 || fail "cmake --install and the package install different files"

if [ $gui -eq 1 ] && command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/deb/usr/share/applications/hitaki.desktop" >&2 ||
    fail "the desktop entry does not validate"
fi

# --- The installed hitaki-cli, run as a user: the per-user folder holds its files. ---
cli="$tmp/deb/usr/bin/hitaki-cli"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config"
mkdir -p "$HOME" "$tmp/work"
cp "$build/examples/example.hex" "$tmp/work/"
"$cli" "$tmp/work/example.hex" >"$tmp/run.log" 2>&1 || fail "the installed hitaki-cli failed: $(cat "$tmp/run.log")"
[ -s "$XDG_CONFIG_HOME/hitaki/INC.INC" ] || fail "no INC.INC in the per-user folder $XDG_CONFIG_HOME/hitaki"
[ ! -e "$tmp/deb/usr/bin/INC.INC" ] || fail "the installed hitaki-cli wrote INC.INC beside itself"
grep -q "__CONFIG" "$tmp/work/Disassembler.asm" 2>/dev/null || fail "the example run wrote no Disassembler.asm"
[ -s "$tmp/work/Disassembler.opa" ] || fail "the example run wrote no Disassembler.opa"

# A device beyond the list, through the chip maker's include file, which the run imports itself.
header=/usr/share/gputils/header/p16f877a.inc
if [ -r "$header" ] && command -v gpasm >/dev/null; then
  printf '\tLIST P=16F877A\n\tINCLUDE "p16f877a.inc"\n\tBSF STATUS,RP0\n\tMOVWF TRISB\n\tBCF STATUS,RP0\n\tMOVWF PORTB\n\tEND\n' \
    >"$tmp/work/banks.asm"
  (cd "$tmp/work" && gpasm -q -o banks.hex banks.asm)
  "$cli" --device PIC16F877A --encoding utf-8 "$tmp/work/banks.hex" >"$tmp/run.log" 2>&1 ||
    fail "the run for PIC16F877A failed: $(cat "$tmp/run.log")"
  grep -qF "imported $header: added DEVICE=P16F877A" "$tmp/run.log" ||
    fail "the run for PIC16F877A did not say it imported $header: $(cat "$tmp/run.log")"
  names="$(grep -oE 'MOVWF +[A-Z0-9]+' "$tmp/work/Disassembler.asm" | awk '{print $2}' | tr '\n' ' ')"
  [ "$names" = "TRISB PORTB " ] || fail "PIC16F877A after the import: expected TRISB then PORTB, got: $names"
else
  fail "gputils is missing ($header, gpasm)"
fi

# --- The manual, --help and the completion name the same flags. ---
flags_of() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u | tr '\n' ' '; }
help_flags="$("$cli" --help | flags_of)"
man_flags="$(zcat "$tmp/deb/usr/share/man/man1/hitaki-cli.1.gz" | sed 's/\\-/-/g' | flags_of)"
completion="$tmp/deb/usr/share/bash-completion/completions/hitaki-cli"
completion_flags="$(flags_of <"$completion")"
[ "$man_flags" = "$help_flags" ] || fail "hitaki-cli(1) names $man_flags; --help names $help_flags"
[ "$completion_flags" = "$help_flags" ] || fail "the completion offers $completion_flags; --help names $help_flags"
if command -v man >/dev/null; then
  for page in "$tmp"/deb/usr/share/man/man1/*.1.gz; do
    warnings="$(man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi

# The completion offers what hitaki-cli --list-devices gives: the device list and the imported
# section (PIC16F877A) and gputils' headers (PIC16F628A); the device list alone when hitaki-cli
# cannot be asked.
list_devices="$(grep -oE '"PIC[^"]*"' "$root/registers/device_list.h" | tr -d '"' | sort | tr '\n' ' ')"
if [ -r /usr/share/bash-completion/bash_completion ]; then
  offered_by() {
    bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      COMP_WORDS=("$2" --device "")
      COMP_CWORD=2 COMP_LINE="$2 --device " COMP_POINT=$((${#2} + 10))
      _hitaki_cli "$2" "" --device
      printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$1" | sort | tr '\n' ' '
  }
  offered="$(offered_by "$tmp/no-such-hitaki-cli")"
  [ "$offered" = "$list_devices" ] || fail "the completion offers the devices: $offered"
  offered="$(offered_by "$cli")"
  [ "$offered" = "$("$cli" --list-devices | sort | tr '\n' ' ')" ] || fail "the completion offers: $offered"
  for device in PIC16F84 PIC16F877A PIC16F628A PIC16F1827; do
    [[ " $offered" == *" $device "* ]] || fail "the completion does not offer $device"
  done
else
  bash -n "$completion" || fail "the completion does not parse"
fi

if [ $failures -ne 0 ]; then
  echo "check_package: $failures failure(s)" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") ($(wc -l <<<"$contents") entries) builds, installs and runs"
echo "check_package: Depends: $depends"
