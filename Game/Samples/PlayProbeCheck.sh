#!/bin/sh
# Runs the player on its default bundle with a fixed step and checks what the bundle's
# PlayProbe behaviour logs: Awake before the first frame, then Start, then Updates
# numbered from 1 with at least one in every frame, the line of its Start coroutine
# once, in the first frame at or after half a second, and the line that it bends the
# figure once, in the first frame at or after one second.
# $1 the player.
set -u
player=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }

"$player" -fixed-step -frames 45 >"$dir/out" 2>&1 || fail "the player failed"
grep -qF "shut down after 45 frames" "$dir/out" || fail "the player did not run its frames"
! grep -qE -- '(^|[^_])[Ee]rror' "$dir/out" || fail "an error printed"

# The probe's lines and the player's frame lines, in order.
grep -E '^(PlayProbe |Frame [0-9]+: time )' "$dir/out" >"$dir/lines"
awk '
  function bad(message) { print message; failed = 1; exit 1 }
  /^PlayProbe Awake$/ { if (awake || frames) bad("Awake not once and before the first frame"); awake = 1; next }
  /^PlayProbe Start$/ { if (!awake || started || updates) bad("Start not once after Awake and before Update"); started = 1; next }
  /^PlayProbe Update / { if (!started) bad("an Update before Start"); if ($3 != updates + 1) bad("Update " $3 " after Update " updates); updates = $3; next }
  /^PlayProbe resumed$/ { if (resumed) bad("resumed twice"); if (last >= 0.5) bad("resumed after the frame at " last " s"); resumed = 1; resumedFrames = frames; next }
  /^PlayProbe bends the figure$/ { if (bent) bad("bent twice"); if (last >= 1.0) bad("bent after the frame at " last " s"); bent = 1; bentFrames = frames; next }
  /^PlayProbe / { bad("unexpected line: " $0) }
  /^Frame / {
    time = $4 + 0
    if (resumed && resumedFrames == frames && time < 0.5) bad("resumed in the frame at " time " s, before 0.5 s")
    if (bent && bentFrames == frames && time < 1.0) bad("bent in the frame at " time " s, before 1 s")
    if (updates == updatesBefore) bad("the frame at " time " s ran no Update")
    frames++; last = time; updatesBefore = updates
  }
  END { if (failed) exit 1; if (!resumed) { print "never resumed"; exit 1 }; if (!bent) { print "never bent the figure"; exit 1 } }
' "$dir/lines" || fail "the probe's lines are out of order"
exit 0
