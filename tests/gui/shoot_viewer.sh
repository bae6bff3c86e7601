#!/usr/bin/env bash
# tests/gui/shoot_viewer.sh HITAKI OUT.png: the picture of the listing viewer in docs/, taken on a
# real X server with a window manager (run it through with_x_server.sh). A copy of the desktop
# program, in a folder of its own, disassembles a small program (assembled here by gpasm; it has
# no configuration word, so no question comes first) named on its command line as gpasm names it
# (blink.hex); the viewer's window, frame and title included, is saved as OUT.png (scrot); Esc then
# closes the viewer, which must end the program with status 0.
set -euo pipefail
hitaki="$1"
out="$(realpath -m "$2")"
work="$(mktemp -d /tmp/hitaki-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/pic"
cp "$hitaki" "$work/program/hitaki"
cat > "$work/pic/blink.asm" << 'ASM'
	LIST	P=16F84
	INCLUDE	"p16f84.inc"
	ORG	0
	BSF	STATUS,RP0
	CLRF	TRISB
	BCF	STATUS,RP0
loop	INCF	PORTB,F
	CALL	wait
	GOTO	loop
wait	MOVLW	0C8H
	MOVWF	0CH
again	DECFSZ	0CH,F
	GOTO	again
	RETURN
	END
ASM
(cd "$work/pic" && gpasm -q blink.asm)

"$work/program/hitaki" "$work/pic/blink.hex" &
program=$!
# The viewer, found by its title (the listing's path) and given the keyboard by the window manager;
# tried again while the server or the manager is slow to take it (a busy machine), for a minute.
viewer=""
active=false
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  viewer="$(xdotool search --onlyvisible --name "Disassembler[.]asm" 2> /dev/null | tail -n 1 || true)"
  if [ -n "$viewer" ] && timeout 10 xdotool windowactivate --sync "$viewer" 2> /dev/null; then
    active=true
    break
  fi
  kill -0 "$program" 2> /dev/null || break
  sleep 0.1
done
$active || { echo "the viewer did not come up with the keyboard within a minute"; kill "$program"; exit 1; }
sleep 1  # its first paint
scrot -u -b -o "$out"
# Esc ends the program. A busy server may hand the key to no window: then the viewer is given the
# keyboard again and Esc pressed again, for a minute, never a wait without end.
ended=false
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ] && ! $ended; do
  xdotool key Escape
  for _ in $(seq 1 50); do
    kill -0 "$program" 2> /dev/null || { ended=true; break; }
    sleep 0.1
  done
  $ended || timeout 10 xdotool windowactivate --sync "$viewer" 2> /dev/null || true
done
$ended || { echo "the program did not end within a minute of Esc on its viewer"; kill "$program"; exit 1; }
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
echo "saved $out"
