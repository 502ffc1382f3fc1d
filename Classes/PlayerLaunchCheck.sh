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
expect "Ran 3 frames through the player loop" "launch"
expect "shut down after 3 frames" "launch"
# A fixed step: every frame is one display period (1/30 s) of virtual time.
expect "Frame 3: time 0.0867 s, delta 0.0333 s" "launch"

# Frames are numbered as --frames counts them, and the captured one by the same count.
# On the fixed step each frame after the first comes one display period after the one
# before: the display link's first refresh waits one period, as every later one does.
run 0 "thirty frames" --fixed-step --frames 30 --size 32x32 --capture "$dir/frame.png"
[ "$(sed -n 's/^Frame \([0-9]*\):.*/\1/p' "$dir/out" | tr '\n' ' ')" = "$(seq -s ' ' 1 30) " ] || fail "thirty frames: the frame lines are not numbered 1 to 30"
expect "Captured frame 30 into $dir/frame.png" "thirty frames"
deltas=$(grep '^Frame [0-9]*:' "$dir/out" | sed -n '2,$p' | grep -vc 'delta 0.0333 s$')
[ "$deltas" -eq 0 ] || fail "thirty frames: $deltas frames after the first without a delta of 1/30 s"
run 0 "one frame" --fixed-step --frames 1
expect "Ran 1 frame through the player loop" "one frame"
expect "shut down after 1 frame" "one frame"
refuse "1 frames" "one frame"

# Without graphics (-nographics, alone or with -batchmode) the frames run on the null
# device and no OpenGL ES context is made; a capture is refused before the start.
for options in "-nographics" "-batchmode -nographics"; do
  # shellcheck disable=SC2086
  run 0 "$options" --fixed-step --frames 30 $options
  expect "Rendering API: none (-nographics)" "$options"
  expect "Without graphics the player runs on the null graphics device" "$options"
  refuse "OPENGL LOG" "$options"
  refuse "Renderer:" "$options"
  expect "Frame 30:" "$options"
  expect "shut down after 30 frames" "$options"
done
run 2 "capture without graphics" --frames 1 -nographics --capture "$dir/none.png"
expect "nuvro-player: -capture cannot be used with -nographics: without graphics no frame is drawn (see --help)" "capture without graphics"
refuse "Nuvro player starting" "capture without graphics"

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

# Timelines a device could never produce are refused when they are read, naming the file
# and the entry: a lifecycle the application would wait in for ever, a touch of a finger
# that is not down, a name given twice, and nesting deep enough to exhaust a stack.
printf '{"events": [{"time": 0.1, "type": "resignActive"}, {"time": 0.2, "type": "resignActive"}, {"time": 0.3, "type": "becomeActive"}]}' >"$dir/resign.json"
printf '{"events": [{"time": 0.1, "type": "touch", "phase": "moved", "finger": 4, "x": 1, "y": 2}]}' >"$dir/touch.json"
printf '{"events": [{"time": 0.1, "type": "memoryWarning", "time": 0.2}]}' >"$dir/twice.json"
awk 'BEGIN { for (i = 0; i < 400000; ++i) printf "[" }' >"$dir/deep.json"
for bad in "resign.json:entry 1: the device never sends \"resignActive\" while the application is inactive" \
           "touch.json:entry 0: finger 4 is not down" "twice.json:entry 0: \"time\" appears twice" \
           "deep.json:nested deeper than 32 levels at byte 32"; do
  file=${bad%%:*}
  run 1 "timeline $file" --fixed-step --frames 30 --input "$dir/$file"
  expect "nuvro-player: input timeline $dir/$file: ${bad#*:}" "timeline $file"
  refuse "Nuvro player starting" "timeline $file"
done

# A fatal signal: the signal and a backtrace naming the player's functions on the error
# stream, and where the crash reporter's report goes, before the process ends with the
# signal; the next start saves that report. The signal comes once the first frame ran.
signal_player() {
  rm -rf "$dir/crash" "$dir/console"
  mkfifo "$dir/console"
  HOME="$dir/crash" XDG_DATA_HOME= "$player" --fixed-step --frames 1000000 >"$dir/console" 2>&1 &
  pid=$!
  exec 3<"$dir/console"
  : >"$dir/out"
  while IFS= read -r line <&3; do
    printf '%s\n' "$line" >>"$dir/out"
    case "$line" in "Frame 1:"*) kill -SEGV "$pid"; break ;; esac
  done
  cat <&3 >>"$dir/out"
  exec 3<&-
  wait "$pid"
  status=$?
  [ "$status" -eq 139 ] || fail "fatal signal: exit status $status, not 139"
  expect "nuvro-player: fatal signal 11 (SIGSEGV), backtrace:" "fatal signal"
}
# A signal sent to the process may reach another of its threads than the main one, whose
# backtrace names the player's functions but not the launch. They are in the program, or in
# its libraries where the engine is built as shared ones. The signal stops a thread wherever
# it is, and the walk ends at the first frame without unwind information: a thread stopped
# in the GL library's dispatch stubs shows the handler, the C library and the stub, and a
# thread of the GL library's own shows none of the player's, so that a run may end that way
# now and then; the check fails after three runs in a row without them.
attempt=1
signal_player
until grep -qE '(nuvro-player|/lib[A-Za-z0-9_]+\.so)\(_Z' "$dir/out"; do
  [ "$attempt" -lt 3 ] || fail "fatal signal: the backtrace names no function of the player in $attempt runs"
  attempt=$((attempt + 1))
  signal_player
done
live="$dir/crash/.local/share/nuvro/Library/Caches/com.nuvro.crashkit"
expect "nuvro-player: the crash report goes to $live/" "fatal signal"
expect "; the next start saves it into $dir/crash/.local/share/nuvro/Library/Caches/CrashReports" "fatal signal"
[ -n "$(find "$live" -name live_report.tovrek -size +0)" ] || fail "fatal signal: no report where the message said"
HOME="$dir/crash" XDG_DATA_HOME= "$player" --frames 1 >"$dir/out" 2>&1 || fail "after the fatal signal: the player failed"
expect "CrashReporter: saved pending crash report." "after the fatal signal"

run 2 "unknown option" --franes 3
expect "nuvro-player: unknown option --franes (see --help)" "unknown option"

# Without boot.config: its warning once; the overrides after "--" still apply. The bundle
# folder is given relative to the working directory.
cp -R "$bundle" "$dir/bundle"
rm -f "$dir/bundle/Data/boot.config"
(cd "$dir" && run 0 "no boot config" --bundle bundle --fixed-step --frames 1 -- gfx-jobs-sync=end-of-frame) || exit 1
[ "$(count 'no boot config - using default values')" -eq 1 ] || fail "no boot config: the warning is not there once"
expect "Nuvro player starting on $dir/bundle" "no boot config"
expect "shut down after 1 frame" "no boot config"

# A bundle folder that is missing, or lacks its managers: one line naming the path
# before the engine's own message, exit status 1.
cp -R "$bundle" "$dir/partial"
rm -f "$dir/partial/Data/globalgamemanagers"
for missing in "none:the bundle folder $dir/none does not exist" "partial:the bundle has no $dir/partial/Data/globalgamemanagers"; do
  folder=${missing%%:*}
  (cd "$dir" && run 1 "bundle $folder" --bundle "$folder" --frames 1) || exit 1
  line=$(grep -n -F -- "nuvro-player: ${missing#*:}" "$dir/out" | cut -d: -f1)
  [ -n "$line" ] || fail "bundle $folder: no line naming the missing path"
  engine=$(grep -n -e 'Failed to load' -e 'No GlobalGameManagers file was found' "$dir/out" | head -n 1 | cut -d: -f1)
  [ -n "$engine" ] && [ "$line" -lt "$engine" ] || fail "bundle $folder: the launcher's line does not come before the engine's message"
done
echo "player launch checked"
