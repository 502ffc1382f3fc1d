#!/bin/sh
# Runs the interactive sample as its guide does: the player on the tap-scene bundle with
# the checked-in input timeline, on a fixed step on a 240x320 portrait screen. The
# behaviour's callbacks come in order (Awake and OnEnable while the scene loads, then
# Start, FixedUpdate, Update and LateUpdate in the first frame); each tap reaches Update
# in the frame the guide says, at the position it says; the cube is left of the centre
# before the taps and right of it after them; and the WAV holds the camera's tone at the
# start and once after each tap, with silence between.
# $1 the player, $2 the tap-scene bundle, $3 its input timeline.
set -u
player=$1
bundle=$2
timeline=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qxF -- "$1" "$dir/out" || fail "no line '$1'"; }

"$player" --bundle "$bundle" --input "$timeline" --fixed-step --frames 75 --size 240x320 --capture-frames 30,75 --capture "$dir/Frames" \
  --audio-out "$dir/Sound.wav" --home "$dir/home" -stackTraceLogType None >"$dir/out" 2>&1 || fail "the player failed"
expect "Nuvro player shut down after 75 frames"
! grep -qE -- '(^|[^_])[Ee]rror|Exception' "$dir/out" || fail "an error printed"

# The sample's lines and the player's frame lines, in order: the callbacks, and the taps
# between the lines of the frames before and after them.
grep -E '^(TapScene |Frame [0-9]+: |Loaded the first scene)' "$dir/out" | sed 's/: time .*//' |
  awk '/^Frame / { n = $2 + 0; if (n > 3 && (n < 31 || n > 33) && (n < 61 || n > 63)) next } { print }' >"$dir/lines"
cat >"$dir/expected" <<'LINES'
TapScene Awake
TapScene OnEnable
Loaded the first scene 'TapScene' (build index 0) with 3 root objects
TapScene Start
TapScene FixedUpdate
TapScene Update in frame 1
TapScene LateUpdate
Frame 1
Frame 2
Frame 3
Frame 31
TapScene tap in frame 33 at 120, 160 pixels from the bottom left; the cube moves to x -0.5
Frame 32
Frame 33
Frame 61
TapScene tap in frame 63 at 60, 280 pixels from the bottom left; the cube moves to x 0.5
Frame 62
Frame 63
LINES
diff "$dir/expected" "$dir/lines" >"$dir/diff" || { cat "$dir/diff"; fail "the lines differ from the guide's"; }

# The orange cube's pixels and their mean column in a frame: $1 the PNG.
orange() {
  ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 |
    awk -v width=240 '$1 > 200 && $2 > 100 && $2 < 160 && $3 < 50 { n++; x += (NR - 1) % width } END { printf "%d %d\n", n, n ? x / n : -1 }'
}
set -- $(orange "$dir/Frames/Frame30.png")
[ "$1" -gt 1000 ] && [ "$2" -lt 100 ] || fail "frame 30: the cube is not left of the centre ($1 pixels, mean column $2)"
set -- $(orange "$dir/Frames/Frame75.png")
[ "$1" -gt 1000 ] && [ "$2" -gt 125 ] || fail "frame 75: the cube is not right of the centre ($1 pixels, mean column $2)"

# RMS of the mixed sound from $1 s for $2 s.
rms() { sox "$dir/Sound.wav" -n trim "$1" "$2" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
for span in "0 0.2 loud" "0.4 0.5 silent" "1.05 0.2 loud" "1.4 0.5 silent" "2.05 0.2 loud" "2.35 0.1 silent"; do
  set -- $span
  level=$(rms "$1" "$2")
  case "$3" in
    loud) awk -v l="$level" 'BEGIN { exit !(l > 0.2) }' || fail "no tone from $1 s: RMS $level" ;;
    silent) awk -v l="$level" 'BEGIN { exit !(l < 0.001) }' || fail "sound from $1 s: RMS $level" ;;
  esac
done
exit 0
