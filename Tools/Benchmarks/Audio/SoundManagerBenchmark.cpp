// The sound manager's per-frame work and its look-up of a loaded sound:
//   Sound/Update       SoundManager::Update with 1,000 loaded sounds and 200 voices
//                      (alone: the frame budget is the anchor)
//   Sound/GetHandle    GetHandle of the sound loaded last among the 1,000 (a hit at the
//                      end of the scan)
//   Plain/Scan         a bare scan of a vector of the same 1,000 keys (resource,
//                      sub-sound, mode, the one-per-channel flag) for the same key
// After the table, a summary prints the pair with its ratio and the update against 5%
// of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/SoundChannel.h"
#include "Modules/Audio/SoundManager.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileSystem.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kSounds = 1000;
constexpr int kVoices = 200;
constexpr unsigned kMode = FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL;

// 1,000 small WAV files, each its own resource, loaded through the sound manager, and
// 200 looping voices of them.
struct LoadedSounds
{
    BenchmarkObjectModel model{&RegisterAudioManagerClass};
    std::vector<std::string> paths;
    std::vector<StreamedResource> resources;
    std::vector<SoundHandle> handles;
    std::vector<SoundChannel> voices;

    LoadedSounds()
    {
        CreateGlobalFileSystem();
        model.AddManager<AudioManager>(kAudioManager);
        std::vector<float> samples(4800, 0.1f);
        const std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
        for (int i = 0; i < kSounds; ++i)
        {
            paths.push_back("/tmp/SoundManagerBenchmark-" + std::to_string(i) + ".wav");
            std::ofstream(paths.back(), std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
            StreamedResource resource;
            resource.m_Source = paths.back().c_str();
            resource.m_Size = wav.size();
            resources.push_back(resource);
            handles.push_back(GetSoundManager()->GetHandle(resource, -1, kMode, 0, nullptr, false));
        }
        for (int i = 0; i < kVoices; ++i)
            voices.push_back(handles[static_cast<size_t>(i)].CreateChannel(false));
        GetSoundManager()->Update();
    }
    ~LoadedSounds()
    {
        for (SoundChannel& voice : voices)
            if (voice.IsValid())
                voice->Stop();
        handles.clear();
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

void SoundUpdate(benchmark::State& state)
{
    LoadedSounds sounds;
    for (auto _ : state)
        GetSoundManager()->Update();
    state.counters["loaded"] = static_cast<double>(GetSoundManager()->GetLoadedCount());
    state.counters["voices"] = static_cast<double>(GetSoundManager()->GetChannelCount());
}

void SoundGetHandle(benchmark::State& state)
{
    LoadedSounds sounds;
    const StreamedResource& last = sounds.resources.back();
    for (auto _ : state)
    {
        SoundHandle handle = GetSoundManager()->GetHandle(last, -1, kMode, 0, nullptr, false);
        benchmark::DoNotOptimize(handle.GetInstance());
    }
}

// The same keys in a plain vector, scanned with the same comparisons.
void PlainScan(benchmark::State& state)
{
    struct Key
    {
        StreamedResource resource;
        int subsound;
        unsigned mode;
        uint32_t flags;
    };
    LoadedSounds sounds;
    std::vector<Key> keys;
    for (const StreamedResource& resource : sounds.resources)
        keys.push_back({resource, -1, kMode, 0});
    // The keys in loaded order, as the manager's list holds them: both scans meet the
    // key of the sound loaded last at their end.
    const StreamedResource wanted = keys.back().resource;
    for (auto _ : state)
    {
        const Key* found = nullptr;
        for (const Key& key : keys)
            if (key.resource == wanted && key.subsound == -1 && key.mode == kMode && (key.flags & 1u) == 0)
            {
                found = &key;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(SoundUpdate)->Name("Sound/Update");
BENCHMARK(SoundGetHandle)->Name("Sound/GetHandle");
BENCHMARK(PlainScan)->Name("Plain/Scan");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Sound/GetHandle", "Plain/Scan");
        const double update = reporter.Time("Sound/Update");
        if (update >= 0)
            std::printf("Sound/Update: %.1f us per update, %.2f%% of a 60 Hz frame (budget 5%%)\n", update / 1000.0, 100.0 * update / (1e9 / 60.0));
    });
}
