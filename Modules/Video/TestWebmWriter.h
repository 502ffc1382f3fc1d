#pragma once
// Test support: small WebM movies written straight from the Matroska layout (EBML
// elements with 8-byte sizes), with VP8 frames made by libvpx's encoder. Each frame of
// the colour stream is one flat grey picture whose luma is FrameLuma(index), so a test
// can tell decoded frames apart; the alpha stream's frames are flat at AlphaLuma(index).

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/Video/WebmWriting/WebmElementWriter.h"

namespace webm_test
{
// Element writing: the id's bytes, an 8-byte size, the body.
using WebmElementWriter::PutElement;
using WebmElementWriter::PutFloat;
using WebmElementWriter::PutId;
using WebmElementWriter::PutString;
using WebmElementWriter::PutUnsigned;

int FrameLuma(int index);
int AlphaLuma(int index);

struct EncodedFrame
{
    std::vector<uint8_t> bytes;
    bool key = false;
};
// Flat frames of the given lumas, a keyframe every keyEvery frames; textured frames add a
// moving pattern to the luma and chroma, for measurements.
std::vector<EncodedFrame> EncodeVP8(int width, int height, const std::vector<int>& lumas, int keyEvery, bool textured = false);

// A Vorbis stream of `packets` packets of a tone: its codec private data (the three
// headers, Xiph-laced) and its audio packets. A comment of commentLength bytes pads the
// comment header (0 for none).
struct VorbisStream
{
    std::vector<uint8_t> codecPrivate;
    std::vector<std::vector<uint8_t>> packets;
    size_t commentHeaderSize = 0;
};
VorbisStream EncodeVorbis(int channels, int sampleRate, int packets, size_t commentLength = 0);
// The comment length that makes the comment header `size` bytes long.
size_t VorbisCommentLengthForHeaderSize(int channels, int sampleRate, size_t size);

struct AudioTrack
{
    std::string codecId = "A_VORBIS";
    std::vector<uint8_t> codecPrivate;
    std::string language = "eng";
    double sampleRate = 48000.0;
    uint64_t channels = 2;
    // One block per video frame, placed right after it.
    std::vector<std::vector<uint8_t>> blocks;
};

struct Movie
{
    int width = 16;
    int height = 16;
    // The size the track header claims; 0 for the frames' own.
    uint64_t trackWidth = 0;
    uint64_t trackHeight = 0;
    int frames = 10;
    // Block times are index * frameDurationNs.
    int64_t frameDurationNs = 40000000;
    int keyEvery = 4;
    int framesPerCluster = 4;
    std::string codecId = "V_VP8";
    // Elements left out when 0 (or negative for the duration).
    uint64_t displayWidth = 0;
    uint64_t displayHeight = 0;
    double frameRate = 0.0;
    uint64_t defaultDuration = 40000000;
    double durationNs = -1.0; // -1: frames * frame duration
    bool writeDuration = true;
    bool alpha = false;
    bool cues = true;
    bool videoTrack = true;
    bool textured = false;
    std::vector<AudioTrack> audio;
};

// Empty when the encoder could not make every frame.
std::vector<uint8_t> WriteMovie(const Movie& movie);
std::string WriteMovieFile(const Movie& movie, const std::string& name);
std::string WriteBytesFile(const std::vector<uint8_t>& bytes, const std::string& name);
} // namespace webm_test
