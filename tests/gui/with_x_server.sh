#!/usr/bin/env bash
# with_x_server.sh COMMAND [ARGS...]: runs COMMAND on a virtual X server (Xvfb, from the xvfb
# package that gives xvfb-run) with a window manager (openbox), as a desktop has them. Exits 77,
# which CTest counts as skipped, only when the xvfb package is not installed.
set -uo pipefail
if ! command -v xvfb-run > /dev/null || ! command -v Xvfb > /dev/null; then
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
for tool in openbox xdotool xprop; do
  command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/setup.sh's install"; exit 1; }
done

work="$(mktemp -d)"
server=""
manager=""
cleanup_servers() {
  [ -n "$manager" ] && kill "$manager" 2> /dev/null && wait "$manager" 2> /dev/null
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  manager=""
  server=""
}
cleanup() {
  cleanup_servers
  rm -rf "$work"
}
trap cleanup EXIT

waited() {  # waited TENTHS CONDITION...: true once CONDITION holds, false after TENTHS tenths of a second
  local tenths="$1"
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
display_known() { [ -s "$work/display" ] && grep -q '[0-9]' "$work/display"; }
manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }

# Starts the server and the window manager; false, with what they said, when either does not come
# up. On a busy machine a server has been seen to go before openbox could reach it, so the caller
# tries again with a fresh pair.
start_desktop() {
  : > "$work/display"
  # The server picks a free display itself (-displayfd), so runs side by side never race for one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
  server=$!
  if ! waited 300 display_known; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(tr -dc '0-9' < "$work/display")"
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  manager=$!
  if ! waited 300 manager_ready; then
    echo "openbox did not start on $DISPLAY:"
    cat "$work/openbox.log"
    return 1
  fi
}

started=false
for attempt in 1 2 3; do
  if start_desktop; then
    started=true
    break
  fi
  cleanup_servers
done
$started || exit 1

QT_QPA_PLATFORM=xcb "$@"
