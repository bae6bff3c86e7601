#!/usr/bin/env bash
# install_test.sh SOURCE_DIR [COMPILER_LAUNCHER]
# The README's install commands, taken from its "Install" section as a user would copy them, run
# on a tree built as ./run.sh builds it (hitaki-cli and the example image only), into a scratch
# prefix and a scratch root: the install builds what it takes, both ways install the same files,
# the tree's two programs share one register file, and the installed hitaki-cli keeps its files in
# the per-user folder, never beside itself.
set -uo pipefail
src="$(cd "${1:?usage: install_test.sh SOURCE_DIR [COMPILER_LAUNCHER]}" && pwd)"
launcher="${2:-}"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/hitaki-install-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

source "$src/scripts/setup.sh"
set +e

# --- The tree, as ./run.sh leaves it. ---
root="$tmp/root"  # the project's folder as the README's commands see it: build/ in it
prefix="$tmp/prefix"
mkdir -p "$root"
configure=(cmake --preset default -B "$root/build")
[ -n "$launcher" ] && configure+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
# A compiler cache, if the tree uses one, finds this scratch tree's objects again on the next run.
export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$tmp"
(cd "$src" && "${configure[@]}" > "$tmp/configure.log" 2>&1) || { cat "$tmp/configure.log"; exit 1; }
cmake --build "$root/build" --parallel 2 --target "${HITAKI_RUN_TARGETS[@]}" > "$tmp/build.log" 2>&1 ||
  { cat "$tmp/build.log"; exit 1; }
[ ! -e "$root/build/bin/hitaki" ] || fail "the tree as ./run.sh builds it already holds the desktop program"

# --- The README's commands. ---
commands="$(sed -n '/^## Install/,/^## /p' "$src/README.md" | sed -n 's/^    \(.*\(cmake --install\|cpack\|apt install\).*\)$/\1/p')"
grep -q "cmake --install" <<< "$commands" || fail "the README's Install section has no cmake --install: $commands"
grep -q "cpack" <<< "$commands" || fail "the README's Install section has no cpack: $commands"
while IFS= read -r line; do
  command="${line%%#*}"            # the comment after the command
  command="${command//sudo /}"     # a scratch prefix needs no root
  command="${command//\/usr\/local/$prefix}"
  if [[ "$command" == *"apt install "* ]]; then
    # The package, unpacked where apt would install it.
    deb="$(sed 's/.*apt install *\([^ ]*\).*/\1/' <<< "$command")"
    command="dpkg-deb -x $deb $tmp/debroot"
  fi
  echo "+ $command"
  (cd "$root" && bash -c "$command") > "$tmp/command.log" 2>&1 || fail "\"$line\" failed: $(tail -n 20 "$tmp/command.log")"
done <<< "$commands"

# --- What was installed. ---
for f in bin/hitaki-cli bin/hitaki share/hitaki/README share/man/man1/hitaki-cli.1.gz share/man/man1/hitaki.1.gz \
  share/bash-completion/completions/hitaki-cli share/applications/hitaki.desktop \
  share/icons/hicolor/scalable/apps/hitaki.svg; do
  [ -s "$prefix/$f" ] || fail "cmake --install did not install $f"
done
(cd "$prefix" && find . | sort) > "$tmp/prefix.list"
(cd "$tmp/debroot/usr" 2> /dev/null && find . | sort) > "$tmp/deb.list"
diff -u "$tmp/prefix.list" "$tmp/deb.list" || fail "cmake --install and the package install different files"
[ -x "$root/build/bin/hitaki" ] || fail "the install did not build the desktop program into the tree"

# --- One program folder in the tree: the register section that hitaki-cli adds, the desktop
# program's next run reads (both are in build/bin). A header of our own, a device no one has. ---
bin="$root/build/bin"
cat > "$tmp/p16f999.inc" << 'INC'
;----- Register Files ------------------------------------------------------
;-----Bank0------------------
INDF             EQU  H'0000'
STATUS           EQU  H'0003'
MYPORT           EQU  H'0006'
;-----Bank1------------------
MYTRIS           EQU  H'0086'
;----- STATUS Bits ---------------------------------------------------------
C                EQU  H'0000'
INC
"$bin/hitaki-cli" --import-registers "$tmp/p16f999.inc" > "$tmp/import.log" 2>&1 ||
  fail "the import into the tree failed: $(cat "$tmp/import.log")"
printf '0\r\nPIC16F999\r\nLP\r\n' > "$bin/Disassembler.ini"  # the device of the window's next run
mkdir -p "$tmp/gui"
printf ':02000000860078\r\n:00000001FF\r\n' > "$tmp/gui/x.hex"  # MOVWF 06
QT_QPA_PLATFORM=offscreen "$bin/hitaki" "$tmp/gui/x.hex" > "$tmp/gui.log" 2>&1 &
gui=$!
for _ in $(seq 1 600); do
  grep -q "END" "$tmp/gui/Disassembler.asm" 2> /dev/null && break
  sleep 0.1
done
kill "$gui" 2> /dev/null
wait "$gui" 2> /dev/null
grep -aq "MOVWF *MYPORT" "$tmp/gui/Disassembler.asm" 2> /dev/null ||
  fail "the desktop program of the tree did not read the section hitaki-cli added: $(cat "$tmp/gui.log")"

# --- The installed hitaki-cli as a user runs it: its files in the per-user folder. ---
export HOME="$tmp/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$tmp/work"
cp "$root/build/examples/example.hex" "$tmp/work/"
for bin in "$prefix/bin" "$tmp/debroot/usr/bin"; do
  before="$(ls -A "$bin" | tr '\n' ' ')"
  rm -rf "$HOME/.config"
  "$bin/hitaki-cli" "$tmp/work/example.hex" > "$tmp/run.log" 2>&1 || fail "$bin/hitaki-cli failed: $(cat "$tmp/run.log")"
  [ -s "$HOME/.config/hitaki/INC.INC" ] || fail "$bin/hitaki-cli: no INC.INC in ~/.config/hitaki"
  [ -s "$HOME/.config/hitaki/Disassembler.ini" ] || fail "$bin/hitaki-cli: no Disassembler.ini in ~/.config/hitaki"
  after="$(ls -A "$bin" | tr '\n' ' ')"
  [ "$after" = "hitaki hitaki-cli " ] || fail "$bin holds $after (was $before)"
  "$bin/hitaki" --version > /dev/null || fail "$bin/hitaki --version failed"
done

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
