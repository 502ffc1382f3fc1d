#!/bin/sh
# The launch as the shell runs it: $1 the player, $2 the default bundle. The build line
# and the lifecycle messages, frames on the virtual clock, the launch URL reaching the
# scripts' URL handler two seconds after the launch, an input timeline (and bad ones),
# boot.config overrides and a bundle without boot.config.
set -u
player=$1
bundle=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }
refuse() { ! grep -qF -- "$1" "$dir/out" || fail "$2: '$1' printed"; }
count() { grep -cF -- "$1" "$dir/out"; }
# $1 the expected exit status, $2 a name for messages, then the player's arguments.
run() {
  status=$1; name=$2; shift 2
  "$player" "$@" >"$dir/out" 2>&1
  actual=$?
  [ "$actual" -eq "$status" ] || fail "$name: exit status $actual, not $status"
}

run 0 "launch" --fixed-step --frames 3
expect "Built from '" "launch"
expect "Build type 'Release', Scripting Backend 'kestro'" "launch"
expect "-> applicationDidFinishLaunching()" "launch"
expect "-> applicationDidBecomeActive()" "launch"
expect "-> applicationWillTerminate()" "launch"
expect "shut down after 3 frames" "launch"
# A fixed step: every frame is one display period (1/30 s) of virtual time.
expect "Frame 4: time 0.0533 s, delta 0.0333 s" "launch"

# The launch URL reaches the handler 2.0 s after the launch, not before.
run 0 "launch URL, 1 s" --fixed-step --frames 30 --url "nuvro://battle?id=3"
refuse "SendMessage: object !URLSchemeHandler not found!" "launch URL, 1 s"
run 0 "launch URL, 3 s" --fixed-step --frames 90 --url "nuvro://battle?id=3"
expect "SendMessage: object !URLSchemeHandler not found!" "launch URL, 3 s"

# An URL the system opens later is only posted: the scripts' handler is not called.
cat >"$dir/timeline.json" <<'JSON'
{"events": [
  {"time": 0.05, "type": "touch", "phase": "began", "finger": 0, "x": 100, "y": 200},
  {"time": 0.10, "type": "touch", "phase": "ended", "finger": 0},
  {"time": 0.10, "type": "memoryWarning"},
  {"time": 0.15, "type": "openURL", "url": "nuvro://shop"},
  {"time": 0.20, "type": "resignActive"},
  {"time": 0.30, "type": "becomeActive"},
  {"time": 0.35, "type": "rotation", "orientation": 3},
  {"time": 0.36, "type": "pad", "button": "a", "pressed": true},
  {"time": 0.40, "type": "pad", "button": "a", "pressed": false},
  {"time": 0.40, "type": "pad", "button": "pause", "pressed": true},
  {"time": 0.40, "type": "screens", "count": 3},
  {"time": 0.45, "type": "screens", "count": 1}
]}
JSON
run 0 "timeline" --fixed-step --frames 15 --input "$dir/timeline.json"
expect "WARNING -> applicationDidReceiveMemoryWarning()" "timeline"
expect "openURL nuvro://shop: posted kNuvroOnOpenURL" "timeline"
refuse "SendMessage: object !URLSchemeHandler" "timeline"
expect "-> applicationWillResignActive()" "timeline"
[ "$(count '-> applicationDidBecomeActive()')" -eq 2 ] || fail "timeline: not activated twice"
# The rotation turns the main view: the screen the scripts see is landscape.
expect "Screen 2436x1125, landscape left" "timeline"
# Two external screens join the main one and leave again.
expect "input timeline: 3 screens at 0.400 s" "timeline"
expect "input timeline: 1 screens at 0.450 s" "timeline"

printf '{"events": [{"time": 1, "type": "memoryWarning"}, {"time": 0.5, "type": "memoryWarning"}]}' >"$dir/late.json"
run 1 "timeline out of order" --input "$dir/late.json"
expect "entry 1: time 0.500000 is before the previous entry's 1.000000" "timeline out of order"
printf '{"events": [{"time": 0, "type": "rotation", "orientation": 9}]}' >"$dir/range.json"
run 1 "timeline out of range" --input "$dir/range.json"
expect "entry 0: \"orientation\" is out of range (9)" "timeline out of range"

run 2 "unknown option" --franes 3
expect "nuvro-player: unknown option --franes (see --help)" "unknown option"

# Without boot.config: its warning once; the overrides after "--" still apply.
cp -R "$bundle" "$dir/bundle"
rm -f "$dir/bundle/Data/boot.config"
run 0 "no boot config" --bundle "$dir/bundle" --fixed-step --frames 1 -- gfx-jobs-sync=end-of-frame
[ "$(count 'no boot config - using default values')" -eq 1 ] || fail "no boot config: the warning is not there once"
expect "shut down after 1 frames" "no boot config"
echo "player launch checked"
