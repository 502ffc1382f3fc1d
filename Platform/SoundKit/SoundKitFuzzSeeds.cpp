/*
 * Builds one short synthetic tone and stores it under the given root as seeds for two fuzz
 * targets: single encoded sounds for one, sound banks for the other. The same Vorbis bytes serve
 * as a seed of their own and as a bank entry.
 */
#include "Platform/SoundKit/SoundKitFuzzSeeds.h"

#include <filesystem>
#include <vector>

#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
void WriteSoundKitSeeds(const std::filesystem::path& root)
{
    std::vector<float> tone(960);
    // A sawtooth with a period of 48 samples: i = 0 gives -0.5, i = 24 gives 0 and i = 47 about
    // 0.479, so it stays within full scale.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>((i % 48) / 24.0 - 1.0) * 0.5f;
    FuzzSeedBytes vorbis;
    // Lengths are passed in frames: 960 interleaved samples over 2 channels make 480.
    SoundKit::EncodeVorbis(tone.data(), tone.size() / 2, 2, 48000, 0.1f, vorbis);
    const FuzzSeedFolder wav(root, "Platform/SoundKit", "SoundKitWavFuzz");
    wav.Add("pcm16-stereo", SoundKit::WriteWav(tone.data(), tone.size() / 2, 2, 48000, FMOD::SOUND_FORMAT_PCM16));
    wav.Add("float-mono", SoundKit::WriteWav(tone.data(), 64, 1, 22050, FMOD::SOUND_FORMAT_PCMFLOAT));
    wav.Add("vorbis-stereo", vorbis);
    std::vector<SoundKit::SoundBankEntry> entries(3);
    entries[0].format = FMOD::SOUND_FORMAT_PCM16;
    entries[0].samples.assign(tone.begin(), tone.begin() + 100);
    entries[1].format = FMOD::SOUND_FORMAT_PCMFLOAT;
    entries[1].channels = 2;
    entries[1].samples.assign(tone.begin(), tone.begin() + 64);
    entries[2].format = FMOD::SOUND_FORMAT_VORBIS;
    entries[2].channels = 2;
    entries[2].vorbis = vorbis;
    const FuzzSeedFolder bank(root, "Platform/SoundKit", "SoundKitBankFuzz");
    bank.Add("three-formats", SoundKit::WriteSoundBank(entries));
    // Drops the float and Vorbis entries, leaving a bank with the 16-bit one alone.
    entries.resize(1);
    bank.Add("one-pcm16", SoundKit::WriteSoundBank(entries));
}
}  // namespace

void WriteSoundKitFuzzSeeds(const std::filesystem::path& root)
{
    WriteSoundKitSeeds(root);
}
