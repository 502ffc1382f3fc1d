#!/bin/sh
# Runs the commands of README.md's "Building and running" section as a user would, from
# the repository's root: every indented line there that starts with "build-test/" (the
# cmake line before them builds what they need, as the test build has). Each must exit
# with status 0, and the files the section says they write must be there.
# $1 the source tree, $2 the build folder.
set -u
source_dir=$1
build_dir=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }

# A root of its own: the sources' Game folder and the build as build-test/.
ln -s "$source_dir/Game" "$dir/Game"
ln -s "$build_dir" "$dir/build-test"
awk '/^## / { section = ($0 == "## Building and running") } section && /^    build-test\// { sub(/^    /, ""); print }' \
  "$source_dir/Game/Samples/README.md" >"$dir/commands"
[ "$(wc -l <"$dir/commands")" -ge 4 ] || fail "the section has fewer than 4 commands"
cd "$dir"
while IFS= read -r command; do
  HOME="$dir/home" XDG_DATA_HOME="$dir/home" sh -c "$command" >"$dir/out" 2>&1 </dev/null || fail "failed: $command"
done <"$dir/commands"
for written in FirstScene.png TapScene.png TapScene.wav; do
  [ -s "$dir/$written" ] || fail "no $written"
done
exit 0
