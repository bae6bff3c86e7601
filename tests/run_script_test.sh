#!/usr/bin/env bash
# run_script_test.sh RUN_CLI HITAKI_CLI EXAMPLE_HEX: ./run.sh's run of hitaki-cli as the README shows
# it: options before FILE, the listing shown from the --output-dir given, a UTF-8 listing shown as
# it is.
set -uo pipefail
run_cli="$1"
cli="$2"
example="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# MOVWF 05, then the end record.
printf ':02000000850079\r\n:00000001FF\r\n' > "$work/image.hex"
mkdir "$work/out"
run() {  # run ARGS...: output in $out, status in $status
  status=0
  out="$(cd "$work" && "$run_cli" "$cli" "$example" "$@" 2>&1)" || status=$?
}

# Options before FILE, as the README's example has them.
run --format inhx8m --device PIC16C74 image.hex
[ "$status" -eq 0 ] || fail "options before FILE: status $status: $out"
grep -q "^Listing files: ./Disassembler.asm and ./Disassembler.opa$" <<< "$out" || fail "options before FILE: $out"
grep -q "P=16C74" <<< "$out" || fail "options before FILE: the device is not in the listing shown: $out"

# Options after FILE too, and the listing shown from the folder it went to.
rm -f "$work/Disassembler.asm"
run image.hex --output-dir "$work/out" --subtitle from-out
[ "$status" -eq 0 ] || fail "--output-dir: status $status: $out"
grep -q "^Listing files: $work/out/Disassembler.asm and $work/out/Disassembler.opa$" <<< "$out" || fail "--output-dir: $out"
grep -q "<from-out>" <<< "$out" || fail "--output-dir: the listing shown is not the new one: $out"
[ ! -e "$work/Disassembler.asm" ] || fail "--output-dir: a listing beside the input"

# A UTF-8 listing is shown as it is.
run --encoding=utf-8 --output-dir="$work/out/" image.hex
[ "$status" -eq 0 ] || fail "utf-8: status $status: $out"
grep -q "^;ＰＩＣマイコン用 逆アセンブラー" <<< "$out" || fail "utf-8: the header is not shown as written: $out"
grep -q "MOVWF *PORTA" <<< "$out" || fail "utf-8: $out"

# A stop is said as a stop, with what the listing files hold now and the run's status (1): the
# header written before a bad record; nothing when the device has no section.
printf ':0200000085007A\r\n' > "$work/bad.hex"
LANG=ja_JP.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= run --device PIC16F84 bad.hex
[ "$status" -eq 1 ] || fail "stop: status $status: $out"
grep -q "bad.hex:1: チェックサムによる確認作業失敗！" <<< "$out" || fail "stop: $out"
LANG=en_US.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= run --device PIC16F84 bad.hex
grep -q "bad.hex:1: Checksum check failed!" <<< "$out" || fail "stop in English: $out"
grep -q "^The run stopped (exit status 1" <<< "$out" || fail "stop: not said: $out"
grep -q "^  ./Disassembler.asm and ./Disassembler.opa hold the 10 lines written before the stop" <<< "$out" ||
  fail "stop: what the files hold: $out"
grep -q "LIST *P=16F84" <<< "$out" || fail "stop: the header is not shown: $out"
! grep -q "^Listing files\|^First lines" <<< "$out" || fail "stop: shown as a listing: $out"
run --device PICNONE bad.hex
[ "$status" -eq 1 ] || fail "no section: status $status: $out"
grep -q "^  ./Disassembler.asm and ./Disassembler.opa are empty" <<< "$out" || fail "no section: $out"
[ ! -s "$work/Disassembler.asm" ] || fail "no section: the listing is not empty"
run --wdt=off image.hex
[ "$status" -eq 2 ] || fail "usage: status $status: $out"
! grep -q "^Listing files" <<< "$out" || fail "usage: a listing shown: $out"

# Without FILE: the example image, its listing beside it.
status=0
out="$("$run_cli" "$cli" "$example" --output-dir "$work/out" 2>&1)" || status=$?
[ "$status" -eq 0 ] || fail "example: status $status: $out"
grep -q "TITLE.*<$example>" <<< "$out" || fail "example: $out"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
