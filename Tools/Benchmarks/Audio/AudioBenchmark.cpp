// The sound kit's mix and decode, each beside its anchor:
//   Kit/Mix32, Kit/Mix256    32 or 256 looping channels through 4 channel groups, one
//                            1024-frame stereo block per iteration
//   Plain/Mix32, Plain/Mix256  a loop summing the same channels' buffers at their volumes
//   Kit/Vorbis               one second of stereo Ogg Vorbis opened through the kit
//   Plain/Vorbis             the same bytes through bare libvorbisfile
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr unsigned kBlock = 1024;
constexpr int kSoundFrames = 48000;

std::vector<float> Tone(int channels)
{
    std::vector<float> samples(size_t(kSoundFrames) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * static_cast<float>(std::sin(double(i) * 0.0131));
    return samples;
}

struct MixScene
{
    FMOD::System* system = nullptr;
    explicit MixScene(int channels)
    {
        FMOD::System_Create(&system);
        system->init(4095, 0, nullptr);
        std::vector<float> tone = Tone(1);
        std::vector<uint8_t> wav = SoundKit::WriteWav(tone.data(), kSoundFrames, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
        FMOD::CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(wav.size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY | FMOD::MODE_LOOP_NORMAL, &info, &sound);
        FMOD::ChannelGroup* groups[4];
        for (FMOD::ChannelGroup*& group : groups)
            system->createChannelGroup("bench", &group);
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            system->playSound(-1, sound, false, &channel);
            channel->setChannelGroup(groups[i % 4]);
            channel->setVolume(0.01f * float(i % 50));
        }
    }
    ~MixScene() { system->release(); }
};

void KitMix(benchmark::State& state, int channels)
{
    MixScene scene(channels);
    for (auto _ : state)
        scene.system->Pump(kBlock);
}

// The same work without the kit: each channel's block of its sound added at its volume,
// mono to stereo. Kept out of line and unspecialised, so that both rows time one copy of
// the loop, placed where this function is: a copy specialised into each row moved with the
// registration code around it, and this loop's speed follows where it starts within a
// 64-byte line (the 32-channel row read 18 or 31 us by its copy's place alone).
[[gnu::noinline, gnu::noclone]] void PlainMix(benchmark::State& state, int channels)
{
    std::vector<float> tone = Tone(1);
    std::vector<float> out(kBlock * 2);
    size_t position = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            float volume = 0.01f * float(c % 50);
            for (unsigned i = 0; i < kBlock; ++i)
            {
                float sample = tone[(position + i) % kSoundFrames] * volume;
                out[i * 2] += sample;
                out[i * 2 + 1] += sample;
            }
        }
        position = (position + kBlock) % kSoundFrames;
        benchmark::DoNotOptimize(out.data());
    }
}

const std::vector<uint8_t>& VorbisBytes()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<float> tone = Tone(2);
        std::vector<uint8_t> out;
        SoundKit::EncodeVorbis(tone.data(), kSoundFrames, 2, 48000, 0.4f, out);
        return out;
    }();
    return bytes;
}

void KitVorbis(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(8, 0, nullptr);
    const std::vector<uint8_t>& bytes = VorbisBytes();
    for (auto _ : state)
    {
        FMOD::CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        FMOD::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD::MODE_OPENMEMORY, &info, &sound) != FMOD::OK)
            state.SkipWithError("open failed");
        else
            sound->release();
    }
    system->release();
}

struct Reader
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

size_t ReadBytes(void* destination, size_t size, size_t count, void* source)
{
    Reader& reader = *static_cast<Reader*>(source);
    size_t wanted = std::min(size * count, reader.bytes->size() - reader.position);
    std::memcpy(destination, reader.bytes->data() + reader.position, wanted);
    reader.position += wanted;
    return size == 0 ? 0 : wanted / size;
}

void PlainVorbis(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = VorbisBytes();
    std::vector<float> samples;
    for (auto _ : state)
    {
        Reader reader{&bytes, 0};
        OggVorbis_File file;
        ov_callbacks callbacks{&ReadBytes, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        {
            state.SkipWithError("open failed");
            break;
        }
        samples.clear();
        int section = 0;
        float** pcm = nullptr;
        long frames = 0;
        while ((frames = ov_read_float(&file, &pcm, 4096, &section)) > 0)
            for (long i = 0; i < frames; ++i)
            {
                samples.push_back(pcm[0][i]);
                samples.push_back(pcm[1][i]);
            }
        ov_clear(&file);
        benchmark::DoNotOptimize(samples.data());
    }
}

// The mixes and their plain loops run in seven alternating rounds, so that a slow spell of
// the host meets both sides of a pair instead of setting its ratio.
const bool s_MixRowsRegistered = (RegisterAlternatingRounds({{"Kit/Mix32", [](benchmark::State& state) { KitMix(state, 32); }},
                                                             {"Plain/Mix32", [](benchmark::State& state) { PlainMix(state, 32); }},
                                                             {"Kit/Mix256", [](benchmark::State& state) { KitMix(state, 256); }},
                                                             {"Plain/Mix256", [](benchmark::State& state) { PlainMix(state, 256); }}}),
                                  true);
BENCHMARK(KitVorbis)->Name("Kit/Vorbis");
BENCHMARK(PlainVorbis)->Name("Plain/Vorbis");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Kit", "Plain");
    });
}
