#pragma once
// The tone clip a bundle's camera can play: a sine written as a WAV file into the data
// folder, and the clip asset that names it as its resource.
//
// The file: "RIFF" <size> "WAVE", a 16-byte "fmt " chunk (PCM, 1 channel, the rate,
// 16 bits), "data" <size> and the samples as little-endian signed 16-bit values.

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/NuvroPack/BundleDescription.h"

class AudioClip;

// The data folder's file the clip plays from.
inline constexpr const char* kToneResourceName = "sharedassets0.resource";

// round(seconds * rate) samples of level * 32767 * sin(2 pi frequency i / rate).
std::vector<uint8_t> WriteToneWav(const SceneToneDescription& tone);
// A preloading, decompressed clip named "Tone" whose resource is the whole file of
// `size` bytes.
AudioClip* NewToneClip(const SceneToneDescription& tone, size_t size);
