#!/bin/sh
# The player's device layer: the device it stands for, its screen and crash reporting,
# with a report an earlier run left, and device profiles it cannot use.
# $1 the player.
set -u
player=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }
refuse() { ! grep -qF -- "$1" "$dir/out" || fail "$2: '$1' printed"; }
# An error message, but not the OpenGL ES extension GL_KHR_no_error in the device's log.
refuse_errors() { ! grep -qE -- '(^|[^_])[Ee]rror' "$dir/out" || fail "$1: an error printed"; }

# $1 the expected exit status, $2 a name for messages, then the player's options. The
# user's home is $dir/home, without a data folder of its own.
run() {
  status=$1; name=$2; shift 2
  env -u XDG_DATA_HOME HOME="$dir/home" "$player" -frames 1 "$@" >"$dir/out" 2>&1
  actual=$?
  [ "$actual" -eq "$status" ] || fail "$name: exit status $actual, not $status"
}

# The application's folders lie below the XDG data folder, never in the user's home.
app="$dir/home/.local/share/nuvro"
mkdir -p "$dir/home"
run 0 "default device"
expect "Device iPhone10,3 (iOS 14.4), language en-US" "default device"
expect "CrashReporter: initialized" "default device"
expect "Screen 1125x2436, portrait, 458 dpi" "default device"
refuse "CrashReporter: saved pending crash report." "default device"
refuse_errors "default device"
expect "shut down after 1 frame" "default device"
[ -d "$app/Library/Caches/CrashReports" ] || fail "default device: no crash reports folder"
[ -d "$app/Documents" ] || fail "default device: no Documents folder"
[ ! -e "$dir/home/Library" ] && [ ! -e "$dir/home/Documents" ] || fail "default device: the player wrote into the user's home"

# A data folder of the user's own holds them, and --home wins over both.
XDG_DATA_HOME="$dir/data" HOME="$dir/home" "$player" -frames 1 >"$dir/out" 2>&1 || fail "data folder: the player failed"
[ -d "$dir/data/nuvro/Library/Caches/CrashReports" ] || fail "data folder: no crash reports folder below it"
XDG_DATA_HOME="$dir/data" HOME="$dir/home" "$player" -frames 1 --home "$dir/own" >"$dir/out" 2>&1 || fail "--home: the player failed"
[ -d "$dir/own/Library/Caches/CrashReports" ] && [ -d "$dir/own/Documents" ] || fail "--home: the folders are not below it"

# A report the crash kit left in an earlier run is saved into the reports folder.
mkdir -p "$app/Library/Caches/com.nuvro.crashkit"
printf 'TVRK\001\010\200\342\317\252\006' >"$app/Library/Caches/com.nuvro.crashkit/live_report.tovrek"
run 0 "pending report"
expect "CrashReporter: saved pending crash report." "pending report"
expect "CrashReporter: saved copy of pending crash report." "pending report"
[ -f "$app/Library/Caches/CrashReports/crash-pending.tovrek" ] || fail "pending report: no crash-pending.tovrek"
ls "$app/Library/Caches/CrashReports" | grep -q '^crash-[0-9]*\.tovrek$' || fail "pending report: no time-stamped report"
run 0 "after the pending report"
refuse "saved pending crash report" "after the pending report"

cat >"$dir/ipad.txt" <<'EOF'
# An iPad in Korean
model = iPad7,5
systemVersion = 13.2.3
languages = ko-KR, en-US
screenWidth = 768
screenHeight = 1024
scale = 2
EOF
run 0 "iPad profile" -device "$dir/ipad.txt"
expect "Device iPad7,5 (iOS 13.2.3), language ko-KR" "iPad profile"
expect "Screen 1536x2048, portrait, 264 dpi" "iPad profile"

# Profiles the player cannot use: one line on the error stream, exit status 2.
printf 'model = iPhone10,6\nscale = big\n' >"$dir/bad.txt"
for profile in "$dir/bad.txt" "$dir/missing.txt"; do
  HOME="$dir/home" "$player" -frames 1 -device "$profile" >"$dir/out" 2>"$dir/err"
  actual=$?
  [ "$actual" -eq 2 ] || fail "$profile: exit status $actual, not 2"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$profile: the error is not one line: $(cat "$dir/err")"
  grep -qF "nuvro-player: device profile $profile: " "$dir/err" || fail "$profile: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "$profile: the player ran"
done
echo "player device layer checked"
