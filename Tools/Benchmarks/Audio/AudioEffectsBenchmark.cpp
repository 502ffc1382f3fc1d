// The sound kit's built-in effects over 10 s of 48 kHz stereo, each beside libsox doing
// the same effect over the same samples:
//   Kit/LowPass, Kit/Echo    one channel through a group with the kit's low-pass (1 kHz,
//                            Q 1) or echo (500 ms, decay 0.5), mixed by Pump
//   Kit/Plain                the same mix without an effect (what the kit adds around it)
//   Sox/LowPass, Sox/Echo    libsox's "lowpass 1000 1q" and "echo 1 1 500 0.5" in an
//                            effects chain from the same samples in memory to its null output
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <sox.h>

#include <cmath>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Runs a low-pass and an echo over one shared ten-second WAV image, through the kit and through
// libsox. KitEffect builds its system, sound, group and effect once, and each iteration plays the
// sound through them in a single Pump. SoxEffect opens the samples, builds an effects chain, runs
// it and tears it down in every iteration, so its times include that set-up. The effect settings
// are written separately in the two functions and must be changed together for a pair to stay
// comparable.
constexpr int kRate = 48000;
constexpr int kFrames = 10 * kRate;

// Built on the first call and then shared, so later rows read the same bytes without generating
// them again.
const std::vector<uint8_t>& TenSecondsWav()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<float> samples(size_t(kFrames) * 2);
        // i / 2 is the frame number, so both channels carry the same signal: samples 6 and 7 both
        // use frame 3. The two sines lie near 558 Hz and 5,584 Hz, one on each side of the 1 kHz
        // cutoff, and the peak cannot pass 0.25 * 1.5 = 0.375.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * static_cast<float>(std::sin(double(i / 2) * 0.0731) + 0.5 * std::sin(double(i / 2) * 0.731));
        return SoundKit::WriteWav(samples.data(), kFrames, 2, kRate, FMOD::SOUND_FORMAT_PCMFLOAT);
    }();
    return bytes;
}

enum class Effect
{
    kNone,
    kLowPass,
    kEcho,
};

void KitEffect(benchmark::State& state, Effect effect)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // The output type is chosen before init, so the run does not depend on a sound device.
    system->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
    system->init(8, 0, nullptr);
    const std::vector<uint8_t>& wav = TenSecondsWav();
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // An in-memory sound has no file to give its size, so the length must be passed here.
    info.length = static_cast<unsigned>(wav.size());
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &sound);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("effect", &group);
    FMOD::DSP* dsp = nullptr;
    if (effect == Effect::kLowPass)
    {
        system->createDSPByType(FMOD::DSP_TYPE_LOWPASS, &dsp);
        dsp->setParameter(0, 1000.0f);
        dsp->setParameter(1, 1.0f);
    }
    else if (effect == Effect::kEcho)
    {
        system->createDSPByType(FMOD::DSP_TYPE_ECHO, &dsp);
        dsp->setParameter(0, 500.0f);
        dsp->setParameter(1, 0.5f);
    }
    // The effect sits on the group and not on a channel, so it stays in place while each iteration
    // brings a new channel. For kNone, dsp is still null and the group mixes without one.
    if (dsp != nullptr)
        group->addDSP(dsp, nullptr);
    for (auto _ : state)
    {
        FMOD::Channel* channel = nullptr;
        // The system was opened with 8 channels and each iteration takes one, so the loop relies
        // on the stop and update below to give it back. On failure it breaks instead of returning,
        // so the releases after the loop still run.
        if (system->playSound(-1, sound, false, &channel) != FMOD::OK)
        {
            state.SkipWithError("no channel");
            break;
        }
        // Must come before Pump, or the frames would not pass through the group's effect.
        channel->setChannelGroup(group);
        unsigned mixed = 0;
        system->Pump(kFrames, &mixed);
        channel->stop();
        // The stopped channel's slot comes free with the end notice.
        system->update();
        benchmark::DoNotOptimize(mixed);
    }
    if (dsp != nullptr)
        dsp->release();
    system->release();
}

void SoxEffect(benchmark::State& state, Effect effect)
{
    // Runs once per process; the stored result makes later rows skip as well if the start failed.
    static const bool initialized = sox_init() == SOX_SUCCESS;
    if (!initialized)
    {
        state.SkipWithError("libsox did not start");
        return;
    }
    // sox_open_mem_read takes a non-const buffer, so it gets a private copy, made outside the
    // timed loop.
    std::vector<uint8_t> wav = TenSecondsWav();
    for (auto _ : state)
    {
        sox_format_t* in = sox_open_mem_read(wav.data(), wav.size(), nullptr, nullptr, "wav");
        sox_format_t* out = in != nullptr ? sox_open_write("", &in->signal, nullptr, "null", nullptr, nullptr) : nullptr;
        if (in == nullptr || out == nullptr)
        {
            state.SkipWithError("libsox could not open the samples");
            if (in != nullptr)
                sox_close(in);
            return;
        }
        sox_effects_chain_t* chain = sox_create_effects_chain(&in->encoding, &out->encoding);
        // A working copy, because sox_add_effect updates it to describe what each effect puts out,
        // which is the input of the next.
        sox_signalinfo_t signal = in->signal;
        sox_effect_t* input = sox_create_effect(sox_find_effect("input"));
        // The input and output effects expect their sox_format_t pointer in the argument list,
        // hence the cast to char*.
        char* inputArguments[] = {reinterpret_cast<char*>(in)};
        sox_effect_options(input, 1, inputArguments);
        sox_add_effect(chain, input, &signal, &in->signal);
        // sox_add_effect copies the effect into the chain, so the block from sox_create_effect is
        // still ours to free.
        free(input);
        sox_effect_t* filter = nullptr;
        if (effect == Effect::kLowPass)
        {
            filter = sox_create_effect(sox_find_effect("lowpass"));
            char frequency[] = "1000", width[] = "1q";
            char* arguments[] = {frequency, width};
            sox_effect_options(filter, 2, arguments);
        }
        else
        {
            filter = sox_create_effect(sox_find_effect("echo"));
            char gainIn[] = "1", gainOut[] = "1", delay[] = "500", decay[] = "0.5";
            char* arguments[] = {gainIn, gainOut, delay, decay};
            sox_effect_options(filter, 4, arguments);
        }
        sox_add_effect(chain, filter, &signal, &in->signal);
        free(filter);
        sox_effect_t* output = sox_create_effect(sox_find_effect("output"));
        char* outputArguments[] = {reinterpret_cast<char*>(out)};
        sox_effect_options(output, 1, outputArguments);
        sox_add_effect(chain, output, &signal, &in->signal);
        free(output);
        // The samples are processed here, until the input runs out; the calls before it only set
        // up the chain.
        sox_flow_effects(chain, nullptr, nullptr);
        // The chain goes before the two formats, which its input and output effects still refer
        // to.
        sox_delete_effects_chain(chain);
        sox_close(out);
        sox_close(in);
    }
}

BENCHMARK_CAPTURE(KitEffect, lowpass, Effect::kLowPass)->Name("Kit/LowPass")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KitEffect, echo, Effect::kEcho)->Name("Kit/Echo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KitEffect, plain, Effect::kNone)->Name("Kit/Plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoxEffect, lowpass, Effect::kLowPass)->Name("Sox/LowPass")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoxEffect, echo, Effect::kEcho)->Name("Sox/Echo")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // Kit/Plain has no libsox partner and appears only in the table. Subtracting it isolates
        // an effect: 12 ms for Kit/LowPass and 4 ms for Kit/Plain would leave 8 ms for the filter.
        reporter.PrintPair("Kit/LowPass", "Sox/LowPass");
        reporter.PrintPair("Kit/Echo", "Sox/Echo");
    });
}
