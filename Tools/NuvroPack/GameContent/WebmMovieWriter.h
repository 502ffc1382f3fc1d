#pragma once
// Writes the short WebM movies the game plays from its streaming assets: one VP8 video
// track, its frames made by libvpx's encoder from pictures the caller draws.
//
//   EBML header        DocType "webm", versions 2
//   Segment            Info (timecode scale 1 ms, duration), Tracks (track 1, "V_VP8",
//                      its pixel size and frame duration), one Cluster per key frame
//                      (its time, then a SimpleBlock per frame: track 1, the time from the
//                      cluster's, the key flag), Cues (each cluster's time and position
//                      from the start of the segment's body)
//
// Every element's size is written in eight bytes, so a size is known before its body is.

#include <cstdint>
#include <functional>
#include <vector>

struct WebmMoviePicture
{
    // 4:2:0 planes: width x height luma bytes, then (width + 1) / 2 x (height + 1) / 2
    // bytes of each chroma plane, rows from the top.
    std::vector<uint8_t> luma;
    std::vector<uint8_t> blue;
    std::vector<uint8_t> red;
};

struct WebmMovieSettings
{
    int width = 0;
    int height = 0;
    int framesPerSecond = 30;
    int frames = 0;
    // A key frame (and a new cluster) every this many frames.
    int keyEvery = 10;
    // Draws frame `index` into a picture of the movie's size.
    std::function<void(int index, WebmMoviePicture& picture)> draw;
};

// The movie's bytes; empty when the settings make no movie (no frames, a side outside 1 to
// 4096 pixels, no frame rate or key interval, a key interval longer than a block's time
// reaches, no drawing, a picture drawn to another size) or the encoder refuses them.
std::vector<uint8_t> WriteWebmMovie(const WebmMovieSettings& settings);
