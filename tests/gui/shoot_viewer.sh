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
viewer=""
for _ in $(seq 1 300); do
  viewer="$(xdotool search --onlyvisible --name "Disassembler[.]asm" 2> /dev/null | head -n 1 || true)"
  [ -n "$viewer" ] && break
  sleep 0.1
done
[ -n "$viewer" ] || { echo "the viewer did not come up"; kill "$program"; exit 1; }
xdotool windowactivate --sync "$viewer"
sleep 1  # its first paint
scrot -u -b -o "$out"
xdotool key --window "$viewer" Escape
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
echo "saved $out"
