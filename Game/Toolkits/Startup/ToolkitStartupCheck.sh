#!/bin/sh
# Runs the player on its default bundle with a fixed step and checks that the game's
# toolkit start-up ran as a run-on-load method: its line once, after the first scene
# loaded (after the bundle's behaviour woke) and before the first frame, and no error.
# $1 the player.
set -u
player=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }

"$player" -fixed-step -frames 5 >"$dir/out" 2>&1 || fail "the player failed"
grep -qF "shut down after 5 frames" "$dir/out" || fail "the player did not run its frames"
! grep -qE -- '(^|[^_])[Ee]rror|[Ee]xception' "$dir/out" || fail "an error printed"

started="Game toolkits started: tweens, UI items, gestures"
awk -v started="$started" '
  function bad(message) { print message; failed = 1; exit 1 }
  /^PlayProbe Awake$/ { awake = 1; next }
  $0 == started { if (runs) bad("the start-up ran twice"); if (!awake) bad("the start-up ran before the scene loaded"); if (frames) bad("the start-up ran after a frame"); runs = 1; next }
  /^Frame [0-9]+: time / { frames++ }
  END { if (failed) exit 1; if (!runs) { print "the start-up never ran"; exit 1 } }
' "$dir/out" || fail "the start-up's line is missing or out of place"
exit 0
