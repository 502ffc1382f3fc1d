#pragma once
// The file formats the kit reads and writes: RIFF WAVE (PCM 8/16/24/32-bit and 32-bit
// float), Ogg Vorbis, and the kit's own sound bank.
//
// Sound bank, little-endian:
//   0  "SKBK"
//   4  uint32 version (1)
//   8  uint32 sub-sound count
//   12 count entries of 24 bytes: uint32 format (2 PCM16, 5 float, 6 Vorbis),
//      uint32 channels, uint32 sample rate, uint32 frames (0 for Vorbis: the stream
//      says), uint32 data offset, uint32 data size
//   the data blocks, anywhere after the table: interleaved samples, or an Ogg Vorbis
//   stream.
// Every size, count and offset is checked against the bytes there; a bad file gets
// ERR_FILE_BAD (broken structure) or ERR_FORMAT (not a format the kit knows).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"

namespace SoundKit
{
struct DecodedSound
{
    int channels = 0;
    int rate = 0;
    FMOD::SOUND_FORMAT format = FMOD::SOUND_FORMAT_NONE;
    std::vector<float> samples;  // interleaved

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

inline constexpr int kMaxChannels = 32;
inline constexpr int kMaxSampleRate = 384000;
// Decoded samples of one sound at most; a stream that would give more is refused.
inline constexpr size_t kMaxDecodedSamples = size_t(1) << 26;

FMOD::SOUND_TYPE DetectSoundType(const uint8_t* data, size_t size);
FMOD::RESULT ReadWav(const uint8_t* data, size_t size, DecodedSound& sound);
FMOD::RESULT ReadVorbis(const uint8_t* data, size_t size, DecodedSound& sound);
FMOD::RESULT ReadSoundBank(const uint8_t* data, size_t size, std::vector<DecodedSound>& sounds);
// Bytes of one sample of a PCM or float format; 0 for other formats.
int BytesPerSample(FMOD::SOUND_FORMAT format);
// Raw interleaved samples of the given format (PCM8 unsigned, the others signed).
FMOD::RESULT ReadRawSamples(const uint8_t* data, size_t size, FMOD::SOUND_FORMAT format, int channels, DecodedSound& sound);

// A WAV file of the samples as PCM16 or float.
std::vector<uint8_t> WriteWav(const float* samples, size_t frames, int channels, int rate, FMOD::SOUND_FORMAT format);
// The 44-byte header of a float WAV file of that many frames.
void WriteWavFloatHeader(uint8_t header[44], uint64_t frames, int channels, int rate);

struct SoundBankEntry
{
    FMOD::SOUND_FORMAT format = FMOD::SOUND_FORMAT_PCM16;  // PCM16, float or Vorbis
    int channels = 1;
    int rate = 48000;
    std::vector<float> samples;  // PCM16 and float entries
    std::vector<uint8_t> vorbis; // Vorbis entries: an Ogg Vorbis stream
};
std::vector<uint8_t> WriteSoundBank(const std::vector<SoundBankEntry>& entries);
// Encodes interleaved samples as an Ogg Vorbis stream (quality -0.1 to 1).
FMOD::RESULT EncodeVorbis(const float* samples, size_t frames, int channels, int rate, float quality, std::vector<uint8_t>& out);
} // namespace SoundKit
