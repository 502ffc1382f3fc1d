#!/bin/sh
# The player on bundles whose script names it cannot find: a run-on-load method or class
# misspelled, or an assembly no code in it registers, is an error naming what was asked
# for and what the program has (nearest by spelling first), and the run ends with exit
# status 1 after its first frame; a behaviour whose class is missing is warned about with
# the game object it is on, and the run goes on. The bundles are copies of the samples'
# with one name changed in place (names of the same length, so the files stay whole).
# $1 the player, $2 the first-scene sample's bundle, $3 the default bundle.
set -u
player=$1
first_scene=$2
default_bundle=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }

# $1 the bundle to copy, $2 the data file, $3 the name (a perl pattern, with its length
# before it as \xNN bytes), $4 its replacement.
copy_with() {
  rm -rf "$dir/bundle"
  cp -R "$1" "$dir/bundle"
  perl -0777 -pi -e "s/$3/$4/g" "$dir/bundle/Data/$2"
  ! cmp -s "$1/Data/$2" "$dir/bundle/Data/$2" || fail "$3 is not in $1/Data/$2"
}
# $1 the expected exit status, $2 a name for messages.
run() {
  "$player" -fixed-step -frames 30 -bundle "$dir/bundle" >"$dir/out" 2>&1
  status=$?
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}
missing="nuvro-player: the bundle names scripts this program does not have (see the errors above); the run ended after frame 1"

copy_with "$first_scene" globalgamemanagers '\x05\x00\x00\x00Build' '\x05\x00\x00\x00Buidl'
run 1 "misspelled method"
expect "The run-on-load method Game.Samples.dll Game.Samples.FirstScene.Buidl cannot be called: the class Game.Samples.FirstScene has no static method Buidl without parameters (its static methods, nearest first: Build)." "misspelled method"
expect "$missing" "misspelled method"
! grep -q "^Frame 2:" "$dir/out" || fail "misspelled method: the run went on"

copy_with "$first_scene" globalgamemanagers '\x0a\x00\x00\x00FirstScene\x00' '\x0a\x00\x00\x00FirstScens\x00'
run 1 "misspelled class"
expect "The run-on-load method Game.Samples.dll Game.Samples.FirstScens.Build cannot be called: the script assembly Game.Samples.dll has no class Game.Samples.FirstScens (its classes, nearest first: Game.Samples.FirstScene, " "misspelled class"
expect "$missing" "misspelled class"

copy_with "$first_scene" globalgamemanagers 'Game\.Samples\.dll' 'Game.Sampler.dll'
run 1 "unregistered assembly"
expect "The script assembly Game.Sampler.dll that the bundle lists cannot be opened: no code in this program registers the script assembly Game.Sampler.dll (registered assemblies, nearest first: Game.Samples.dll, " "unregistered assembly"
expect "The run-on-load method Game.Sampler.dll Game.Samples.FirstScene.Build cannot be called: no code in this program registers the script assembly Game.Sampler.dll" "unregistered assembly"
expect "$missing" "unregistered assembly"

copy_with "$default_bundle" globalgamemanagers.assets '\x09\x00\x00\x00PlayProbe\x00' '\x09\x00\x00\x00PlayProbf\x00'
run 0 "missing behaviour class"
expect "The referenced script (Game.Samples.PlayProbf) on this Behaviour is missing!" "missing behaviour class"
expect "The Behaviour whose script (Game.Samples.PlayProbf) is missing is on the game object 'PlayProbe'." "missing behaviour class"
expect "shut down after 30 frames" "missing behaviour class"
exit 0
