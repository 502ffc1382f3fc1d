#!/bin/sh
# Runs the player program with good and bad options: $1 is the program.
set -u
player=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

"$player" -FRAMES 2 >"$dir/out" 2>&1 || fail "-FRAMES 2 failed"
grep -q 'shut down after 2 frames' "$dir/out" || fail "-FRAMES was not read as -frames"

for bad in '-frames abc' '-frames -1' '-frames 0' '-frames' '-frames 12x' '-frames 99999999999'; do
  # shellcheck disable=SC2086
  "$player" $bad >"$dir/out" 2>"$dir/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$bad: exit status $status, not 2"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$bad: the error is not one line: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "$bad: the player ran"
done

# Without an X display the window cannot be shown: one line on the error stream, status 1.
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY= "$player" --window --frames 1 >"$dir/out" 2>"$dir/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--window without a display: exit status $status, not 1"
  grep -q 'nuvro-player: -window: no X display to show the frames on' "$dir/err" || fail "--window without a display: $(cat "$dir/err")"
fi

"$player" --help >"$dir/out" 2>&1 || fail "--help failed"
grep -q -- '-frames N' "$dir/out" || fail "--help lists no options"
echo "player options checked"
