#!/usr/bin/env bash
# Writes the small MPEG-4 (Part 2 video) movies the platform media tests decode, with
# Debian's ffmpeg:
#   colours.mp4      64 x 48, 10 frames a second, 1 s red then 1 s blue, a key frame every 5.
#   colours-alpha.mp4 128 x 48, the same colours on the left half and their alpha on the right
#                    (white for the red second, black for the blue one).
#   colours-audio.mp4 colours.mp4's picture with a stereo AAC track at 8000 Hz: a 500 Hz
#                    tone on the left channel, silence on the right, tagged English.
# With --benchmark it writes only the movie the decoding benchmark plays:
#   testsrc-1280x720.mp4 1280 x 720, 30 frames a second, 4 s of ffmpeg's moving test
#                    picture, a key frame every 30.
# Usage: make-video-fixtures.sh OUTPUT_DIR [--benchmark]
set -euo pipefail
out="${1:?output directory}"
mkdir -p "$out"
common=(-hide_banner -loglevel error -y -c:v mpeg4 -q:v 2 -g 5 -bf 0 -map_metadata -1 -fflags +bitexact -flags:v +bitexact -movflags +faststart)

if [ "${2:-}" = "--benchmark" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=4" \
         -vf format=yuv420p -c:v mpeg4 -q:v 4 -g 30 -bf 0 "$out/testsrc-1280x720.mp4"
  exit 0
fi

ffmpeg -f lavfi -i "color=c=red:size=64x48:rate=10:duration=1" \
       -f lavfi -i "color=c=blue:size=64x48:rate=10:duration=1" \
       -filter_complex "[0][1]concat=n=2:v=1:a=0,format=yuv420p" \
       "${common[@]}" "$out/colours.mp4"

ffmpeg -f lavfi -i "color=c=red:size=64x48:rate=10:duration=1" \
       -f lavfi -i "color=c=white:size=64x48:rate=10:duration=1" \
       -f lavfi -i "color=c=blue:size=64x48:rate=10:duration=1" \
       -f lavfi -i "color=c=black:size=64x48:rate=10:duration=1" \
       -filter_complex "[0][1]hstack[a];[2][3]hstack[b];[a][b]concat=n=2:v=1:a=0,format=yuv420p" \
       "${common[@]}" "$out/colours-alpha.mp4"

ffmpeg -f lavfi -i "color=c=red:size=64x48:rate=10:duration=1" \
       -f lavfi -i "color=c=blue:size=64x48:rate=10:duration=1" \
       -f lavfi -i "sine=frequency=500:sample_rate=8000:duration=2" \
       -f lavfi -i "anullsrc=channel_layout=mono:sample_rate=8000:duration=2" \
       -filter_complex "[0][1]concat=n=2:v=1:a=0,format=yuv420p[v];[2][3]join=inputs=2:channel_layout=stereo[a]" \
       -map "[v]" -map "[a]" -c:a aac -b:a 32k -flags:a +bitexact -metadata:s:a:0 language=eng -t 2 \
       "${common[@]}" "$out/colours-audio.mp4"
