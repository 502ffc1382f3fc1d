#!/bin/sh
# The bundle tool as a user runs it: $1 nuvro-pack, $2 the player, $3 the default bundle's
# description. Writing the default bundle prints nothing; help lists the keys; a program
# that does not compile is refused with its file and the compiler's line, and no bundle
# is left; script names the tool's code does not register are refused with their line; the written Info file lets a landscape player start without switching to
# portrait.
set -u
pack=$1
player=$2
description=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }
expect() { grep -qF -- "$1" "$dir/out" || fail "$2: no '$1'"; }
refuse() { ! grep -qF -- "$1" "$dir/out" || fail "$2: '$1' printed"; }
# $1 the expected exit status, $2 a name for messages, then the command.
run() {
  status=$1; name=$2; shift 2
  "$@" >"$dir/out" 2>&1
  actual=$?
  [ "$actual" -eq "$status" ] || fail "$name: exit status $actual, not $status"
}

run 0 "default bundle" "$pack" bundle --description "$description" "$dir/Default"
[ -s "$dir/out" ] && ! grep -qF "packed without compiling" "$dir/out" && fail "default bundle: the tool printed"
[ -f "$dir/Default/Data/globalgamemanagers" ] || fail "default bundle: no globalgamemanagers"
[ -f "$dir/Default/Info.plist" ] || fail "default bundle: no Info.plist"

run 0 "help" "$pack" help
for key in $(sed -n 's/^\([a-z0-9-]*\) *=.*/\1/p' "$description" | sort -u); do
  grep -qx "  $key" "$dir/out" || fail "help: no key $key"
done
expect "range: 1 to 179; default: 60" "help"
expect "Tools/NuvroPack/README.md" "help"

# A fragment stage naming a uniform it never declares, as the cube's own program in place
# of the built-in lit shader. The copy names the content manifest where the description
# stands.
sed -e 's|^cube-shader = Standard$|cube-shader = Nuvro/Unlit Texture\ncube-shader-source = Broken.glsl|' \
    -e "s|= GameContent/|= $(dirname "$description")/GameContent/|" "$description" >"$dir/Broken.txt"
grep -q '^cube-shader-source = Broken.glsl$' "$dir/Broken.txt" || fail "broken program: the description's cube has no cube-shader = Standard line"
sed 's/ \* _Color;/ * _Colour;/' "$(dirname "$description")/CubeShader.glsl" >"$dir/Broken.glsl"
run 0 "compiler" "$pack" bundle --description "$description" "$dir/Probe"
if grep -qF "packed without compiling" "$dir/out"; then
  echo "no OpenGL ES context on this machine: the compile check is skipped"
else
  run 2 "broken program" "$pack" bundle --description "$dir/Broken.txt" "$dir/Broken"
  expect "nuvro-pack: $dir/Broken.glsl: the FRAGMENT stage does not compile: " "broken program"
  expect "_Colour" "broken program"
  [ -e "$dir/Broken" ] && fail "broken program: a bundle was written"
fi

# The first-scene sample's description with its shader's program broken, and
# with its script names misspelled: each is refused with the line it names.
sample=$(dirname "$description")/../../Game/Samples
sed 's/= _Color;/= _Colour;/' "$sample/UnlitColor.glsl" >"$dir/UnlitColor.glsl"
grep -q "_Colour" "$dir/UnlitColor.glsl" || fail "the sample's program has no '= _Color;'"
cp "$sample/FirstScene.txt" "$dir/Sample.txt"
if ! grep -qF "packed without compiling" "$dir/out"; then
  run 2 "broken shader-source" "$pack" bundle --description "$dir/Sample.txt" "$dir/Sample"
  expect "nuvro-pack: $dir/UnlitColor.glsl: the FRAGMENT stage does not compile: 0:$(grep -n '_Colour' "$dir/UnlitColor.glsl" | cut -d: -f1)(" "broken shader-source"
fi
cp "$sample/UnlitColor.glsl" "$dir/UnlitColor.glsl"
run 0 "sample" "$pack" bundle --description "$dir/Sample.txt" "$dir/Sample"
line=$(grep -n '^run-on-load' "$dir/Sample.txt" | cut -d: -f1)
sed 's/FirstScene\.Build$/FirstScene.Buidl/' "$sample/FirstScene.txt" >"$dir/Sample.txt"
run 2 "misspelled method" "$pack" bundle --description "$dir/Sample.txt" "$dir/Misspelled"
expect "nuvro-pack: $dir/Sample.txt: line $line: run-on-load Game.Samples.dll Game.Samples.FirstScene.Buidl: the class Game.Samples.FirstScene has no static method Buidl without parameters (its static methods, nearest first: Build)" "misspelled method"
sed 's/FirstScene\.Build$/MyScen.Build/' "$sample/FirstScene.txt" >"$dir/Sample.txt"
run 2 "misspelled class" "$pack" bundle --description "$dir/Sample.txt" "$dir/Misspelled"
expect "line $line: run-on-load Game.Samples.dll Game.Samples.MyScen.Build: the script assembly Game.Samples.dll has no class Game.Samples.MyScen (its classes, nearest first: " "misspelled class"
sed 's/Game\.Samples\.dll/Game.Sample.dll/' "$sample/FirstScene.txt" >"$dir/Sample.txt"
run 2 "unregistered assembly" "$pack" bundle --description "$dir/Sample.txt" "$dir/Misspelled"
grep -qE "line [0-9]+: script-assembly Game.Sample.dll: no code in this program registers the script assembly Game.Sample.dll \(registered assemblies, nearest first: Game.Samples.dll, " "$dir/out" || fail "unregistered assembly: no message"
[ -e "$dir/Misspelled" ] && fail "misspelled names: a bundle was written"

# The player on a landscape screen finds landscape orientations in the Info file.
run 0 "landscape player" "$player" --bundle "$dir/Default" --home "$dir/home" --size 640x360 --frames 1
refuse "does not support UpsideDown orientation" "landscape player"
exit 0
