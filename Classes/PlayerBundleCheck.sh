#!/bin/sh
# Boots the player on the bundles the build writes and on damaged copies of them.
# $1 the player, $2 the loose bundle, $3 the same bundle with its data in an archive;
# $4 what to check: "boot" (the start-ups and the copies with data missing), "damaged K N"
# (the damaged data files whose place in the walk is K modulo N, so that the walk can run
# as N tests side by side) or nothing for both.
set -u
player=$1
loose=$2
archived=$3
part=${4:-all}
share=${5:-0}
shares=${6:-1}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }
refuse() { ! grep -qF -- "$1" "$dir/out" || fail "$2: '$1' printed"; }
# An error message, but not the OpenGL ES extension GL_KHR_no_error in the device's log.
refuse_errors() { ! grep -qE -- '(^|[^_])[Ee]rror' "$dir/out" || fail "$1: an error printed"; }

# The sanitizer build's reports end the player with status 1 too, as its own errors do.
no_sanitizer_report() { ! grep -qE -- 'Sanitizer|runtime error:' "$dir/out" || fail "$1: sanitizer report"; }

# $1 the bundle, $2 the expected exit status, $3 a name for messages.
run() {
  "$player" -frames 2 -bundle "$1" >"$dir/out" 2>&1
  status=$?
  [ "$status" -eq "$2" ] || fail "$3: exit status $status, not $2"
  no_sanitizer_report "$3"
}

# A copy of a bundle, to remove or damage its data.
copy() { rm -rf "$dir/bundle"; cp -R "$1" "$dir/bundle"; }

if [ "$part" != damaged ]; then
  run "$loose" 0 "loose bundle"
  refuse "no boot config" "loose bundle"
  refuse_errors "loose bundle"
  expect "Initialize engine version: " "loose bundle"
  grep -qE "OPENGL LOG: Creating OpenGL ES|the player runs on the null graphics device" "$dir/out" || fail "loose bundle: no graphics device"
  expect "First scene: level0 (Assets/Scenes/Main.nuvro)" "loose bundle"
  expect "Loaded the first scene 'Main' (build index 0) with 12 root objects" "loose bundle"
  expect "  root: Main" "loose bundle"
  expect "  root: Main Camera" "loose bundle"
  expect "  root: Cube" "loose bundle"
  expect "  root: PlayProbe" "loose bundle"
  expect "  root: Sparks" "loose bundle"
  expect "  root: Figure" "loose bundle"
  expect "Player data file" "loose bundle"
  expect "globalgamemanagers.assets" "loose bundle"
  expect "shut down after 2 frames" "loose bundle"

  run "$archived" 0 "archived bundle"
  expect "Loading player data from $archived/Data/data.nuvro3d" "archived bundle"
  expect "First scene: level0 (Assets/Scenes/Main.nuvro)" "archived bundle"
  expect "shut down after 2 frames" "archived bundle"

  # Copies with data removed.

  copy "$loose"; rm "$dir/bundle/Data/level0"
  run "$dir/bundle" 1 "without the first scene"
  expect "The first scene's level file level0 was not found in $dir/bundle/Data." "without the first scene"

  copy "$loose"; printf 'junk' >"$dir/bundle/Data/level0"
  run "$dir/bundle" 1 "damaged first scene"
  expect "The first scene level0 (Assets/Scenes/Main.nuvro) could not be loaded." "damaged first scene"

  copy "$loose"; rm "$dir/bundle/Data/globalgamemanagers"
  run "$dir/bundle" 1 "without globalgamemanagers"
  expect "No GlobalGameManagers file was found at $dir/bundle/Data, quitting player!" "without globalgamemanagers"

  copy "$archived"; rm "$dir/bundle/Data/data.nuvro3d"
  run "$dir/bundle" 1 "without the archive"
  expect "No GlobalGameManagers file was found at $dir/bundle/Data, quitting player!" "without the archive"

  # A valid file of the wrong contents: its first object is a game object.
  copy "$loose"; cp "$dir/bundle/Data/level0" "$dir/bundle/Data/globalgamemanagers"
  run "$dir/bundle" 1 "scene in place of the managers"
  expect "PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index #0)." "scene in place of the managers"

  copy "$loose"; head -c 100 "$loose/Data/globalgamemanagers" >"$dir/bundle/Data/globalgamemanagers"
  run "$dir/bundle" 1 "truncated managers"
  expect "Failed to load PlayerSettings (internal index #0)." "truncated managers"

  copy "$loose"; printf 'junk' >"$dir/bundle/Data/globalgamemanagers.assets"
  run "$dir/bundle" 1 "damaged manager assets"
  expect "PlayerInitEngineGraphics: PreloadData is missing. It should always be there." "damaged manager assets"

  # Without boot.config the player warns and starts on the default values.
  copy "$loose"; rm "$dir/bundle/Data/boot.config"
  run "$dir/bundle" 0 "without boot.config"
  expect "no boot config - using default values" "without boot.config"

  run "$dir/nothing-here" 1 "missing bundle"
  expect "No GlobalGameManagers file was found at $dir/nothing-here/Data, quitting player!" "missing bundle"

fi

# Every data file of both bundles that the boot reads cut short and with a bit flipped at
# several offsets: the player starts or stops with its message (status 0 or 1), never
# crashes, hangs or trips a check of the sanitizer build.
# $1 the bundle, $2 a name for messages.
damaged() {
  timeout 300 "$player" -frames 2 -bundle "$1" >"$dir/out" 2>&1
  status=$?
  case $status in
    0 | 1) ;;
    124) fail "$2: did not finish" ;;
    *) fail "$2: exit status $status" ;;
  esac
  no_sanitizer_report "$2"
}
# $1 the file, $2 the offset, $3 the bit mask.
flip() {
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  # shellcheck disable=SC2059 # the format is the byte's own octal escape
  printf "$(printf '\\%03o' $((byte ^ $3)))" | dd of="$1" bs=1 seek="$2" count=1 conv=notrunc 2>/dev/null
}
walked=0
for file in "$loose"/Data/* "$archived/Data/data.nuvro3d"; do
  [ "$part" != boot ] || break
  [ -f "$file" ] || continue
  bundle=$(dirname "$(dirname "$file")")
  name=$(basename "$file")
  # A boot of two frames opens only the first scene's level file; the others (the content's
  # scenes) are read when a scene loads them, so damaging them here would test nothing.
  case $name in level0) ;; level*) continue ;; esac
  walked=$((walked + 1))
  [ $(((walked - 1) % shares)) -eq "$share" ] || continue
  size=$(wc -c <"$file")
  for length in 16 $((size / 2)) $((size - 1)); do
    copy "$bundle"; head -c "$length" "$file" >"$dir/bundle/Data/$name"
    damaged "$dir/bundle" "$name cut to $length bytes"
  done
  mask=128
  for offset in 5 $((size / 8)) $((size * 3 / 8)) $((size * 5 / 8)) $((size * 7 / 8)) $((size - 5)); do
    copy "$bundle"; flip "$dir/bundle/Data/$name" "$offset" "$mask"
    cmp -s "$file" "$dir/bundle/Data/$name" && fail "$name: no bit flipped at $offset"
    damaged "$dir/bundle" "$name with bit $mask flipped at $offset"
    mask=$((mask / 2))
  done
done
echo "player bundles checked"
