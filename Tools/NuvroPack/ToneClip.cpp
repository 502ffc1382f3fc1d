/*
 * Synthesises a mono sine as WAV bytes and builds the clip object describing it. Both take their
 * sample count from one rounding helper, so the clip's length agrees with the data written. The
 * clip gets no samples, just the resource's name, offset and size.
 */
#include "Tools/NuvroPack/ToneClip.h"

#include <cmath>
#include <numbers>

#include "Modules/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
// Shifting makes the output independent of the host's byte order: 0x1234 with size 2 appends 34,
// then 12. Size must not exceed 4, the width of the value.
void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// The array type admits four-character literals; their terminating zero is not written.
void AppendTag(std::vector<uint8_t>& bytes, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(tag[i]));
}

uint32_t ToneSampleCount(const SceneToneDescription& tone)
{
    return uint32_t(std::lround(double(tone.seconds) * kToneSampleRate));
}
} // namespace

std::vector<uint8_t> WriteToneWav(const SceneToneDescription& tone)
{
    const uint32_t samples = ToneSampleCount(tone);
    const uint32_t dataSize = samples * 2;
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataSize);
    AppendTag(bytes, "RIFF");
    // The RIFF size excludes its own tag and size field: 44 header bytes less 8 gives 36.
    AppendLittleEndian(bytes, 36 + dataSize, 4);
    AppendTag(bytes, "WAVE");
    AppendTag(bytes, "fmt ");
    AppendLittleEndian(bytes, 16, 4);
    AppendLittleEndian(bytes, 1, 2);  // PCM
    AppendLittleEndian(bytes, 1, 2);  // channels
    AppendLittleEndian(bytes, kToneSampleRate, 4);
    AppendLittleEndian(bytes, kToneSampleRate * 2, 4);  // bytes per second
    AppendLittleEndian(bytes, 2, 2);  // bytes per frame
    AppendLittleEndian(bytes, 16, 2);
    AppendTag(bytes, "data");
    AppendLittleEndian(bytes, dataSize, 4);
    for (uint32_t i = 0; i < samples; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * double(tone.frequency) * double(i) / kToneSampleRate;
        const long sample = std::lround(double(tone.level) * 32767.0 * std::sin(phase));
        // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF. Level must
        // stay within 1 for samples to fit.
        AppendLittleEndian(bytes, uint32_t(int32_t(sample)) & 0xFFFFu, 2);
    }
    return bytes;
}

AudioClip* NewToneClip(const SceneToneDescription& tone, size_t size)
{
    AudioClip* clip = NewObject<AudioClip>();
    clip->SetName("Tone");
    clip->m_LoadType = SampleClip::kLoadTypeSample;
    clip->m_Channels = 1;
    clip->m_Frequency = kToneSampleRate;
    clip->m_BitsPerSample = 16;
    clip->m_Length = float(ToneSampleCount(tone)) / float(kToneSampleRate);
    clip->m_PreloadAudioData = true;
    clip->m_Resource.m_Source = kToneResourceName;
    clip->m_Resource.m_Offset = 0;
    clip->m_Resource.m_Size = size;
    return clip;
}
