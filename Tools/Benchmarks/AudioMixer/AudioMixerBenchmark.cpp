// The mixer's sample paths, each beside its anchor:
//   Provider/Speed1, Provider/Speed2, Provider/Speed05
//                       ConsumeSampleFrames of a 1024-frame stereo block at speed 1, 2
//                       and 0.5 (the producer refills the ring outside the timing)
//   Memcpy/Block        memcpy of the same 2048 samples (the anchor of all three)
//   Units/Duck, Units/Fader  one "Duck Volume" and one fader (gain ramp, meters, suspend
//                       detection) block of 1024 stereo frames
//   Plain/MultiplyAdd   a bare multiply-add loop over the same block
//   Plain/OnePole       the smoothing both units are made of, written plainly: one
//                       mean-square follower per channel, m += (x * x - m) * k + 1e-16,
//                       over the same block (a chain of four dependent operations a frame)
//   Runtime/Update64    one mixer runtime update with 64 groups and 500 values, every
//                       value changing each frame (alone: the frame budget is the anchor)
//   Sources/Update200   one audio manager update with 200 playing 3D sources that move
//                       each frame and one listener (alone: the frame budget is the anchor)
// After the table, a summary prints each pair with its ratio, and the two updates against
// 5% of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioMixerRuntime.h"
#include "Modules/Audio/AudioMixerUnits.h"
#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Audio/AudioSource.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;
constexpr size_t kSamples = size_t(kFrames) * kChannels;

std::vector<float> Ramp(size_t samples)
{
    std::vector<float> values(samples);
    for (size_t i = 0; i < samples; ++i)
        values[i] = 0.25f * static_cast<float>(i % 97) / 97.0f;
    return values;
}

void ProviderConsume(benchmark::State& state, float speed)
{
    const uint32_t id = AudioSampleProvider::Create(kChannels, 48000);
    AudioSampleProviderHandle provider;
    AudioSampleProvider::Acquire(id, provider);
    const std::vector<float> source = Ramp(96000);
    std::vector<float> out(kSamples);
    provider->QueueSampleFrames(source.data(), 48000);
    provider->ConsumeSampleFrames(out.data(), out.size());  // past the first fade-in
    provider->SetSpeed(speed);
    for (auto _ : state)
    {
        if (provider->GetAvailableSampleFrameCount() < 4 * kFrames)
        {
            state.PauseTiming();
            provider->QueueSampleFrames(source.data(), provider->GetFreeSampleFrameCount());
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(provider->ConsumeSampleFrames(out.data(), out.size()));
    }
    provider.Release();
    AudioSampleProvider::Destroy(id);
}

void MemcpyBlock(benchmark::State& state)
{
    const std::vector<float> source = Ramp(96000);
    std::vector<float> out(kSamples);
    size_t position = 0;
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data() + position, kSamples * sizeof(float));
        position = (position + kSamples) % (source.size() - kSamples);
        benchmark::DoNotOptimize(out.data());
    }
}

void DuckBlock(benchmark::State& state)
{
    DuckVolumeState duck;
    const float parameters[] = {-10, 2, 0.1f, 0.3f, 0, 10, 1};
    std::memcpy(duck.parameters, parameters, sizeof(parameters));
    const std::vector<float> in = Ramp(kSamples), side = Ramp(kSamples);
    std::vector<float> out(kSamples);
    for (auto _ : state)
    {
        ProcessDuckVolume(duck, in.data(), out.data(), side.data(), kFrames, kChannels, 48000);
        benchmark::DoNotOptimize(out.data());
    }
}

void FaderBlock(benchmark::State& state)
{
    FaderState fader;
    fader.Init(48000);
    fader.flags = FaderState::kGainStage | FaderState::kMetering | FaderState::kSuspendDetection;
    const std::vector<float> in = Ramp(kSamples);
    std::vector<float> out(kSamples);
    bool toggle = false;
    for (auto _ : state)
    {
        fader.targetGain.store(toggle ? 0.5f : 0.25f);
        toggle = !toggle;
        ProcessFader(fader, in.data(), out.data(), kFrames, kChannels);
        benchmark::DoNotOptimize(out.data());
    }
}

void PlainMultiplyAdd(benchmark::State& state)
{
    const std::vector<float> in = Ramp(kSamples);
    std::vector<float> out(kSamples);
    float gain = 0.5f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kSamples; ++i)
            out[i] = out[i] * 0.5f + in[i] * gain;
        benchmark::DoNotOptimize(out.data());
    }
}

void PlainOnePole(benchmark::State& state)
{
    const std::vector<float> in = Ramp(kSamples);
    const float k = 0.0003f;
    float left = 0, right = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kSamples; i += 2)
        {
            left += (in[i] * in[i] - left) * k + 1e-16f;
            right += (in[i + 1] * in[i + 1] - right) * k + 1e-16f;
        }
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
}

// 64 groups in a tree of fan-out 4, 500 values: two per group, the rest on one
// pass-through effect each with a parameter list.
AudioMixerConstant LargeConstant()
{
    AudioMixerConstant constant;
    const uint32_t groups = 64, values = 500;
    for (uint32_t g = 0; g < groups; ++g)
    {
        GroupConstant group;
        group.parentConstantIndex = g == 0 ? -1 : static_cast<int32_t>((g - 1) / 4);
        group.volumeIndex = 2 * g;
        group.pitchIndex = 2 * g + 1;
        constant.groups.push_back(group);
        constant.groupGUIDs.push_back(GUID(g + 1, 0, 0, 0));
        const char name[] = "Group";
        constant.groupNameBuffer.insert(constant.groupNameBuffer.end(), name, name + sizeof(name));
    }
    for (uint32_t g = 0; g < groups; ++g)
    {
        EffectConstant effect;
        effect.groupConstantIndex = g;
        effect.wetMixLevelIndex = 2 * groups + g;
        constant.effects.push_back(effect);
        constant.effectGUIDs.push_back(GUID(0x100 + g, 0, 0, 0));
    }
    for (int s = 0; s < 2; ++s)
    {
        SnapshotConstant snapshot;
        snapshot.nameHash = MixerNameHash(s == 0 ? "A" : "B");
        snapshot.values.assign(values, s == 0 ? -6.0f : -20.0f);
        for (uint32_t g = 0; g < groups; ++g)
            snapshot.values[2 * g + 1] = 1.0f;
        constant.snapshots.push_back(snapshot);
        constant.snapshotGUIDs.push_back(GUID(0x200 + static_cast<uint32_t>(s), 0, 0, 0));
    }
    return constant;
}

void RuntimeUpdate(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(64, 0, nullptr);
    const AudioMixerConstant constant = LargeConstant();
    std::unique_ptr<AudioMixerRuntime> runtime = AudioMixerRuntime::Create(constant, system, 0, true);
    int target = 1;
    for (auto _ : state)
    {
        // A long transition keeps every value changing each frame.
        runtime->TransitionToSnapshot(target, 1000.0f);
        target = 1 - target;
        runtime->Update(1.0f / 60.0f, 0);
    }
    runtime->Destroy(system);
    runtime.reset();
    system->release();
}

void RegisterSourceScene()
{
    RegisterAudioManagerClass();
    RegisterAudioClipClasses();
    RegisterAudioListenerClasses();
    RegisterAudioSourceClass();
}

void SourcesUpdate(benchmark::State& state)
{
    BenchmarkObjectModel model(&RegisterSourceScene);
    CreateGlobalFileSystem();
    AudioManager* manager = model.AddManager<AudioManager>(kAudioManager);
    // One looping second of mono sound that every source plays.
    std::vector<float> samples(48000, 0.25f);
    const std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
    const std::string path = "/tmp/AudioMixerBenchmark-source.wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    AudioClip* clip = NewObject<AudioClip>();
    clip->m_Resource.m_Source = path.c_str();
    clip->m_Resource.m_Size = wav.size();
    clip->m_SubsoundIndex = -1;
    clip->m_Frequency = 48000;
    clip->m_Channels = 1;
    clip->m_Length = 1.0f;
    clip->m_LoadType = SampleClip::kLoadTypeSample;

    GameObject* ears = CreateGameObjectWithComponents("Ears", "Transform", "AudioListener", nullptr);
    std::vector<GameObject*> speakers;
    std::vector<Transform*> transforms;
    for (int i = 0; i < 200; ++i)
    {
        GameObject* speaker = CreateGameObjectWithComponentsActivation("Speaker", false, 0, "Transform", "AudioSource", nullptr);
        AudioSource* source = speaker->QueryComponent<AudioSource>();
        source->m_AudioClip = PPtr<AudioClip>(clip);
        source->m_Loop = true;
        source->m_PlayOnAwake = true;
        Transform* transform = speaker->QueryComponent<Transform>();
        transform->SetPosition(Vector3f(float(i % 20) * 2.0f, 0.0f, float(i / 20) * 2.0f));
        speaker->Activate();
        speakers.push_back(speaker);
        transforms.push_back(transform);
    }
    manager->Update();  // the scheduled starts begin
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 0.01f;
        for (size_t i = 0; i < transforms.size(); ++i)
            transforms[i]->SetPosition(Vector3f(float(i % 20) * 2.0f + step, 0.0f, float(i / 20) * 2.0f));
        manager->Update();
    }
    int playing = 0;
    for (GameObject* speaker : speakers)
        playing += speaker->QueryComponent<AudioSource>()->IsPlaying() ? 1 : 0;
    state.counters["playing"] = playing;
    for (GameObject* speaker : speakers)
        DestroyObjectImmediate(speaker);
    DestroyObjectImmediate(ears);
    Object::DestroyPersistentAware(clip);
    std::remove(path.c_str());
}

BENCHMARK_CAPTURE(ProviderConsume, 1, 1.0f)->Name("Provider/Speed1");
BENCHMARK_CAPTURE(ProviderConsume, 2, 2.0f)->Name("Provider/Speed2");
BENCHMARK_CAPTURE(ProviderConsume, 05, 0.5f)->Name("Provider/Speed05");
BENCHMARK(MemcpyBlock)->Name("Memcpy/Block");
BENCHMARK(DuckBlock)->Name("Units/Duck");
BENCHMARK(FaderBlock)->Name("Units/Fader");
BENCHMARK(PlainMultiplyAdd)->Name("Plain/MultiplyAdd");
BENCHMARK(PlainOnePole)->Name("Plain/OnePole");
BENCHMARK(RuntimeUpdate)->Name("Runtime/Update64");
BENCHMARK(SourcesUpdate)->Name("Sources/Update200");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Provider/Speed1", "Memcpy/Block");
        reporter.PrintPair("Provider/Speed2", "Memcpy/Block");
        reporter.PrintPair("Provider/Speed05", "Memcpy/Block");
        reporter.PrintPair("Units/Duck", "Plain/MultiplyAdd");
        reporter.PrintPair("Units/Fader", "Plain/MultiplyAdd");
        reporter.PrintPair("Units/Duck", "Plain/OnePole");
        reporter.PrintPair("Units/Fader", "Plain/OnePole");
        for (const char* name : {"Runtime/Update64", "Sources/Update200"})
        {
            const double update = reporter.Time(name);
            if (update >= 0)
                std::printf("%s: %.1f us per update, %.2f%% of a 60 Hz frame (budget 5%%)\n", name, update / 1000.0,
                            100.0 * update / (1e9 / 60.0));
        }
    });
}
