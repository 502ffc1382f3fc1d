#!/bin/sh
# The first-scene sample's command line as a user meets it: --help and a bad argument
# print its usage (with the player's options it takes), its own defaults (60 frames)
# stay unless an option changes them, --home chooses the application's home, and the
# OpenGL ES extension list is printed only with --gles-extensions.
# $1 the sample program.
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }
cd "$dir"

"$program" --help >"$dir/out" 2>&1 || fail "--help failed"
expect "Usage: nuvro-first-scene [FRAMES [FILE.png]] [options]" "--help"
expect "-home FOLDER" "--help"
for bad in abc 0 --bogus "3 a.png extra"; do
  # shellcheck disable=SC2086
  "$program" $bad >"$dir/out" 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "'$bad': exit status $status, not 2"
  expect "Usage: nuvro-first-scene" "'$bad'"
done

"$program" --home "$dir/home" >"$dir/out" 2>&1 || fail "the default run failed"
expect "shut down after 60 frames" "the default run"
expect "into $dir/FirstScene.png" "the default run"
[ -d "$dir/home/Documents" ] || fail "--home: no $dir/home/Documents"
! grep -q "GL_EXT_\|GL_OES_" "$dir/out" || fail "the extension list printed unasked"

"$program" 2 frame.png --home "$dir/home" --gles-extensions >"$dir/out" 2>&1 || fail "the run of 2 frames failed"
expect "shut down after 2 frames" "2 frames"
[ -f "$dir/frame.png" ] || fail "2 frames: no frame.png"
grep -q "GL_EXT_\|GL_OES_" "$dir/out" || fail "--gles-extensions: no extension list"
exit 0
