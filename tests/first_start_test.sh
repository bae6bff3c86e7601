#!/usr/bin/env bash
# first_start_test.sh SOURCE_DIR
# The README's two commands on a machine that lacks a package, from a clean copy of the project:
# each must ask the installer for what is missing and, when the installer fails, stop with its
# status and say what failed and how to install by hand. Stand-ins first on PATH keep the machine
# as it is: dpkg-query answers as the real one does for a package never installed; apt-get records
# its arguments, and fails on install as a machine without a network does; sudo runs the command
# it is given. Nothing is installed or removed.
set -uo pipefail
src="$(cd "${1:?usage: first_start_test.sh SOURCE_DIR}" && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/hitaki-first-start-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! git -C "$src" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  echo "not a git work tree: skipped"
  exit 77
fi

# --- A clean copy: the project's files as git has them, no build folder. ---
clone="$tmp/hitaki"
mkdir -p "$clone"
(cd "$src" && git ls-files -z | xargs -0 tar -cf - 2> /dev/null) | (cd "$clone" && tar -xf -) ||
  { echo "cannot copy the project's files"; exit 1; }

# --- The stand-ins. MISSING names the package that dpkg reports as never installed. ---
stand_ins="$tmp/bin"
mkdir -p "$stand_ins"
real_query="$(command -v dpkg-query)"
cat > "$stand_ins/dpkg-query" << QUERY
#!/usr/bin/env bash
# The real query for every package but \$MISSING, which is answered as dpkg answers for a name it
# has never installed: a line on stderr and status 1.
args=()
status=0
for a in "\$@"; do
  if [ "\$a" = "\$MISSING" ]; then
    echo "dpkg-query: no packages found matching \$a" >&2
    status=1
  else
    args+=("\$a")
  fi
done
"$real_query" "\${args[@]}" || status=\$?
exit \$status
QUERY
cat > "$stand_ins/dpkg" << 'DPKG'
#!/usr/bin/env bash
echo "dpkg $*" >> "$INSTALLER_LOG"
echo "dpkg: not allowed in this test" >&2
exit 2
DPKG
cat > "$stand_ins/apt-get" << 'APT'
#!/usr/bin/env bash
echo "apt-get $*" >> "$INSTALLER_LOG"
for a in "$@"; do
  if [ "$a" = install ]; then
    echo "E: Unable to locate package (stand-in installer)" >&2
    exit 100
  fi
done
exit 0
APT
cat > "$stand_ins/sudo" << 'SUDO'
#!/usr/bin/env bash
echo "sudo $*" >> "$INSTALLER_LOG"
exec "$@"
SUDO
chmod +x "$stand_ins"/*

# run_command NAME COMMAND... : runs a README command in the copy with one package missing.
run_command() {
  local name="$1" missing="$2"
  shift 2
  log="$tmp/$name.installer"
  out="$tmp/$name.out"
  : > "$log"
  (cd "$clone" && PATH="$stand_ins:$PATH" MISSING="$missing" INSTALLER_LOG="$log" timeout 120 "$@" < /dev/null) \
    > "$out" 2>&1
  status=$?
}

# check NAME MISSING: what the command said and did.
check() {
  local name="$1" missing="$2"
  [ "$status" -ne 0 ] || fail "$name exited 0 although the install of $missing failed: $(cat "$out")"
  [ "$status" -eq 100 ] || fail "$name exited $status, not the installer's status 100: $(cat "$out")"
  grep -q "^apt-get .*install .*\b$missing\b" "$log" ||
    fail "$name did not ask apt-get to install $missing: installer log [$(cat "$log")], output [$(cat "$out")]"
  grep -q "Installing.*$missing" "$out" || fail "$name did not say what it installs: $(cat "$out")"
  grep -qi "failed" "$out" || fail "$name did not say that the install failed: $(cat "$out")"
  grep -q "apt-get install.*$missing" "$out" || fail "$name did not say how to install by hand: $(cat "$out")"
  ! grep -q "^dpkg " "$log" || fail "$name called dpkg itself: $(cat "$log")"
  [ ! -e "$clone/build" ] || fail "$name went on to configure after the failed install"
  rm -rf "$clone/build"
}

# gputils is one that both commands need; xvfb only the tests.
run_command run.sh gputils ./run.sh
check run.sh gputils
run_command test.sh gputils ./test.sh
check test.sh gputils
run_command test.sh xvfb ./test.sh
check "test.sh (a test package)" xvfb

# ./run.sh asks for nothing that only the tests or the window need: with the X server package
# missing, it goes on to the build (a make tool that fails at once stands in for the build, so
# nothing is built here).
cat > "$stand_ins/cmake" << 'CMAKE'
#!/usr/bin/env bash
echo "cmake $*" >> "$INSTALLER_LOG"
exit 3
CMAKE
chmod +x "$stand_ins/cmake"
run_command "run.sh with a test package missing" xvfb ./run.sh
! grep -q "^apt-get" "$log" || fail "./run.sh asked the installer for a test package: $(cat "$log")"
grep -q "^cmake " "$log" || fail "./run.sh did not go on to the build: $(cat "$out")"
[ "$status" -ne 0 ] || fail "./run.sh exited 0 although its build failed"
grep -qi "could not configure" "$out" || fail "./run.sh did not say that the configure failed: $(cat "$out")"

# Not root: the installer is reached through sudo.
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
  rm -f "$stand_ins/cmake"
  chmod -R a+rwX "$tmp"
  log="$tmp/nobody.installer"
  out="$tmp/nobody.out"
  : > "$log"
  chmod a+rw "$log"
  (cd "$clone" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env PATH="$stand_ins:$PATH" HOME="$tmp" MISSING=gputils INSTALLER_LOG="$log" timeout 120 ./run.sh < /dev/null) \
    > "$out" 2>&1
  status=$?
  grep -q "^sudo apt-get .*install .*gputils" "$log" ||
    fail "as another user, ./run.sh did not install through sudo: log [$(cat "$log")], output [$(cat "$out")]"
  [ "$status" -eq 100 ] || fail "as another user, ./run.sh exited $status: $(cat "$out")"
fi

if [ "$failures" -eq 0 ]; then
  echo "the two commands reach the installer and stop with its status"
  exit 0
fi
exit 1
