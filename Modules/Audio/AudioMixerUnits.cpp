#include "Modules/Audio/AudioMixerUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

float FastPow2(float x)
{
    // Stored values can be anything: past the exponent range the power is infinite, and
    // NaN stays NaN, without converting either to an integer.
    if (std::isnan(x))
        return x;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();
    x = std::max(x, -127.0f);
    int32_t i = static_cast<int32_t>(x);
    if (static_cast<float>(i) > x)
        --i;
    const float f = x - static_cast<float>(i);
    const uint32_t bits = static_cast<uint32_t>(i + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return (0.31772992f * f * f + 0.6822701f * f + 1.0f) * power;
}

float FastLog2(float y)
{
    uint32_t bits;
    std::memcpy(&bits, &y, sizeof(bits));
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    mantissa -= 1.0f;
    return static_cast<float>(exponent - 127) + mantissa * 1.4379071f + mantissa * mantissa * (mantissa * 0.19438113f - 0.6322882f);
}

float MixerDecibelToGain(float decibels)
{
    if (decibels <= -80.0f)
        return 0.0f;
    return FastPow2(decibels * 0.05f * 3.3229959f);
}

float CoefficientFromTime(float fraction, float samples)
{
    if (samples <= 0)
        return 1.0f;
    return 1.0f - FastPow2(FastLog2(1.0f - fraction) / samples);
}

void FaderState::Init(float sampleRate)
{
    meanSquareCoefficient = CoefficientFromTime(0.99f, 0.3f * sampleRate);
    peakReleaseFactor = 1.0f - CoefficientFromTime(0.9f, 1.7f * sampleRate);
    holdDecayFactor = FastPow2(3.3229959f * (-0.5f / sampleRate));
    holdTime = static_cast<int32_t>(sampleRate * 2.0f);
}

namespace
{
// A meter with a hold: a new maximum is held for the hold time, then decays.
void MeterValue(float meter, float& hold, int32_t& countdown, int32_t holdTime, float holdDecay)
{
    if (meter > hold)
    {
        hold = meter;
        countdown = holdTime;
    }
    else
    {
        const int32_t before = countdown--;
        if (before <= 0)
            hold = hold * holdDecay + 1e-16f;
    }
}
} // namespace

void ProcessFader(FaderState& state, const float* in, float* out, unsigned length, int channels)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    const float target = state.targetGain.load(std::memory_order_relaxed);
    if ((state.flags & FaderState::kGainStage) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        float g = state.currentGain;
        const float step = (target - g) / static_cast<float>(length);
        for (unsigned frame = 0; frame < length; ++frame)
        {
            for (int c = 0; c < channels; ++c)
            {
                const size_t index = static_cast<size_t>(frame) * channels + c;
                out[index] = in[index] * g;
            }
            g += step;
        }
        state.currentGain = g;
    }
    else if (in != out)
        std::memcpy(out, in, samples * sizeof(float));

    if ((state.flags & FaderState::kMetering) != 0)
    {
        const int metered = std::min(channels, kFaderMeterChannels);
        for (unsigned frame = 0; frame < length; ++frame)
        {
            FaderMeter summary;
            for (int c = 0; c < metered; ++c)
            {
                const float x = out[static_cast<size_t>(frame) * channels + c];
                FaderMeter& meter = state.channels[c];
                meter.meanSquare += (x * x - meter.meanSquare) * state.meanSquareCoefficient + 1e-16f;
                MeterValue(meter.meanSquare, meter.meanSquareHold, meter.meanSquareHoldCountdown, state.holdTime, state.holdDecayFactor);
                const float magnitude = std::fabs(x);
                if (magnitude >= meter.peak)
                    meter.peak = magnitude;
                else
                    meter.peak = meter.peak * state.peakReleaseFactor + 1e-16f;
                MeterValue(meter.peak, meter.peakHold, meter.peakHoldCountdown, state.holdTime, state.holdDecayFactor);
                summary.peak = std::max(summary.peak, meter.peak);
                summary.peakHold = std::max(summary.peakHold, meter.peakHold);
                summary.meanSquare = std::max(summary.meanSquare, meter.meanSquare);
                summary.meanSquareHold = std::max(summary.meanSquareHold, meter.meanSquareHold);
            }
            state.summary = summary;
        }
    }

    if ((state.flags & FaderState::kSuspendDetection) != 0)
    {
        float level = state.detectorLevel.load(std::memory_order_relaxed);
        for (unsigned frame = 0; frame < length; ++frame)
        {
            float p = 0;
            for (int c = 0; c < channels; ++c)
                p = std::max(p, std::fabs(out[static_cast<size_t>(frame) * channels + c]));
            level += (p * p - level) * state.meanSquareCoefficient + 1e-16f;
        }
        state.detectorLevel.store(level, std::memory_order_relaxed);
        int32_t countdown = state.suspendCountdown.load(std::memory_order_relaxed);
        while (countdown > 0)
        {
            const int32_t reduced = std::max(countdown - static_cast<int32_t>(length), 0);
            if (state.suspendCountdown.compare_exchange_weak(countdown, reduced, std::memory_order_relaxed))
                break;
        }
    }
}

void ProcessDuckVolume(DuckVolumeState& state, const float* in, float* out, const float* sideChain, unsigned length, int channels,
                       float sampleRate)
{
    const float* p = state.parameters;
    auto coefficient = [&](float time) {
        const float product = time * sampleRate * static_cast<float>(channels);
        return product > 0 ? 1.0f - std::pow(0.00999999f, 1.0f / product) : 1.0f;
    };
    const float attack = coefficient(p[kDuckAttackTime]);
    const float release = coefficient(p[kDuckReleaseTime]);
    const float makeup = std::pow(10.0f, p[kDuckMakeupGain] * 0.05f);
    const float threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    const float kneeLow = std::pow(10.0f, -p[kDuckKnee] / 10.0f);
    const float kneeHigh = 1.0f / kneeLow;
    const float slope = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    const float kneeFactor = slope * 0.025f / (p[kDuckKnee] > 0 ? p[kDuckKnee] : 1.0f);
    const float mix = p[kDuckSidechainMix];
    for (unsigned frame = 0; frame < length; ++frame)
    {
        const size_t base = static_cast<size_t>(frame) * channels;
        float level = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[base + c];
            const float side = sideChain != nullptr ? sideChain[base + c] : x;
            const float keyed = x + (side - x) * mix;
            level = std::max(level, keyed * keyed);
        }
        state.envelope += (level - state.envelope) * (level > state.envelope ? attack : release) + 1e-16f;
        if (--state.countdown > 0)
            state.gain += state.gainStep;
        else
        {
            state.countdown = 8;
            const float x = state.envelope * threshold;
            float target;
            if (x < kneeLow)
                target = makeup;
            else if (x < kneeHigh)
            {
                const float d = 10.0f * std::log10(x) + p[kDuckKnee];
                target = makeup * std::pow(10.0f, kneeFactor * d * d);
            }
            else
                target = makeup * std::pow(x, slope);
            state.gainStep = (target - state.gain) * 0.125f;
            state.gain += state.gainStep;
        }
        for (int c = 0; c < channels; ++c)
            out[base + c] = in[base + c] * state.gain;
    }
}

void ProcessSend(MixerSendLevels& send, const float* in, float* out, unsigned length, int channels)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    const float wet = send.wetLevel.load(std::memory_order_relaxed);
    float level = send.sendLevel;
    const float step = samples > 0 ? (wet - level) / static_cast<float>(samples) : 0.0f;
    for (size_t i = 0; i < samples; ++i)
    {
        level += step;
        const float x = in[i];
        out[i] = x;
        if (send.targetBuffer != nullptr)
            send.targetBuffer[i] += level * x;
    }
    // The ramp ends on the wet level itself, whatever the rounding of the steps.
    send.sendLevel = samples > 0 ? wet : level;
}

void ProcessReceive(const float* in, float* out, const float* sideChain, unsigned length, int channels)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (sideChain != nullptr ? sideChain[i] : 0.0f);
}

namespace
{
AudioEffectParameterDefinition s_DuckParameters[kDuckParameterCount];
const char* const kDuckDescriptions[kDuckParameterCount] = {
    "Sidechain threshold above which ducking is applied",
    "Ducking ratio",
    "Attack time for sidechain level detector",
    "Release time for sidechain level detector",
    "Make-up gain",
    "Sharpness of compression curve knee",
    "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.",
};

void FillParameter(int index, const char* name, const char* unit, float minimum, float maximum, float defaultValue)
{
    AudioEffectParameterDefinition& parameter = s_DuckParameters[index];
    std::memset(&parameter, 0, sizeof(parameter));
    std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
    std::strncpy(parameter.unit, unit, sizeof(parameter.unit) - 1);
    parameter.description = kDuckDescriptions[index];
    parameter.min = minimum;
    parameter.max = maximum;
    parameter.defaultval = defaultValue;
}

AudioEffectDefinition MakeDefinition(const char* name, AudioEffectProcessCallback process, uint64_t flags)
{
    AudioEffectDefinition definition{};
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = process;
    return definition;
}

int DuckCreate(AudioEffectState* state)
{
    void* memory = AllocateLabeled(sizeof(DuckVolumeState), kMemAudio, alignof(DuckVolumeState), __FILE__, __LINE__);
    state->effectdata = new (memory) DuckVolumeState();
    return 0;
}

int DuckRelease(AudioEffectState* state)
{
    if (DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectdata))
    {
        duck->~DuckVolumeState();
        FreeLabeled(duck, kMemAudio);
    }
    state->effectdata = nullptr;
    return 0;
}

int DuckSetParameter(AudioEffectState* state, int index, float value)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectdata);
    if (duck != nullptr && index >= 0 && index < kDuckParameterCount)
        duck->parameters[index] = value;
    return 0;
}

int DuckGetParameter(AudioEffectState* state, int index, float* value, char*)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectdata);
    if (duck == nullptr || index < 0 || index >= kDuckParameterCount)
        return 1;
    if (value != nullptr)
        *value = duck->parameters[index];
    return 0;
}

// The detector's envelope and the gain in decibels, whatever name is asked.
int DuckGetFloatBuffer(AudioEffectState* state, const char*, float* buffer, int count)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectdata);
    if (duck == nullptr || buffer == nullptr || count < 2)
        return 1;
    buffer[0] = 10.0f * std::log10(duck->envelope);
    buffer[1] = 20.0f * std::log10(duck->gain);
    return 0;
}

int DuckProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    if (DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectdata))
        ProcessDuckVolume(*duck, in, out, state->sidechainbuffer, length, inchannels, static_cast<float>(state->samplerate));
    return 0;
}

int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    ProcessReceive(in, out, state->sidechainbuffer, length, inchannels);
    return 0;
}

int SendProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    if (MixerSendLevels* send = static_cast<MixerSendLevels*>(state->effectdata))
        ProcessSend(*send, in, out, length, inchannels);
    else
        std::memcpy(out, in, static_cast<size_t>(length) * inchannels * sizeof(float));
    return 0;
}

int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    if (FaderState* fader = static_cast<FaderState*>(state->effectdata))
        ProcessFader(*fader, in, out, length, inchannels);
    else
        std::memcpy(out, in, static_cast<size_t>(length) * inchannels * sizeof(float));
    return 0;
}
} // namespace

const AudioEffectDefinition& GetDuckVolumeDefinition()
{
    static const AudioEffectDefinition definition = [] {
        FillParameter(kDuckThreshold, "Threshold", "dB", -80, 0, -10);
        FillParameter(kDuckRatio, "Ratio", "%", 0.2f, 10, 2);
        FillParameter(kDuckAttackTime, "Attack Time", "s", 0, 10, 0.1f);
        FillParameter(kDuckReleaseTime, "Release Time", "s", 0, 10, 0.3f);
        FillParameter(kDuckMakeupGain, "Make-up Gain", "dB", -80, 40, 0);
        FillParameter(kDuckKnee, "Knee", "dB", 0, 50, 10);
        FillParameter(kDuckSidechainMix, "Sidechain Mix", "%", 0, 1, 1);
        AudioEffectDefinition d = MakeDefinition("Duck Volume", &DuckProcess, kAudioEffectDefinitionFlagSideChainTarget);
        d.numparameters = kDuckParameterCount;
        d.paramdefs = s_DuckParameters;
        d.create = &DuckCreate;
        d.release = &DuckRelease;
        d.setfloatparameter = &DuckSetParameter;
        d.getfloatparameter = &DuckGetParameter;
        d.getfloatbuffer = &DuckGetFloatBuffer;
        return d;
    }();
    return definition;
}

const AudioEffectDefinition& GetReceiveDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("Receive", &ReceiveProcess, kAudioEffectDefinitionFlagSideChainTarget);
    return definition;
}

const AudioEffectDefinition& GetSendDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("Send", &SendProcess, 0);
    return definition;
}

const AudioEffectDefinition& GetEmbeddedFaderDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("EmbeddedFader", &FaderProcess, 0);
    return definition;
}

const AudioEffectDefinition& GetVUFaderDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("VUFader", &FaderProcess, 0);
    return definition;
}
