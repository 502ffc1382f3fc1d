#pragma once
// The mixer's own units in the kit's graph: "Duck Volume" (a compressor keyed by its
// side chain), "Receive" (adds its side-chain buffer), "Send" (passes its input on and
// adds it, scaled by a level that ramps across a block, into a target's side-chain
// buffer), and the two gain-and-meter stages "EmbeddedFader" and "VUFader". Each is an
// AudioEffectDefinition that AudioPluginEffect turns into a kit DSP; the process
// functions run on the kit's mixer thread with interleaved float blocks and allocate
// nothing. Values the main thread writes for them (fader targets, send levels, the
// suspend countdown) are single atomic words read without a lock.
//
// Also the fast power, logarithm and coefficient formulas the mixer uses everywhere.

#include <atomic>
#include <cstdint>

#include "Modules/Audio/AudioPluginEffect.h"

// 2^x from a quadratic over the fraction, x floored at -127.
float FastPow2(float x);
// e - 127 + m * 1.4379071 + m^2 * (m * 0.19438113 - 0.6322882), e the biased exponent and
// m the mantissa in [0, 1).
float FastLog2(float y);
// Decibels to a linear gain; -80 dB and below is silence (exactly 0).
float MixerDecibelToGain(float decibels);
// The per-sample coefficient that covers the fraction a of a step in n samples.
float CoefficientFromTime(float fraction, float samples);

inline constexpr int kFaderMeterChannels = 8;

struct FaderMeter
{
    float peak = 0;
    float peakHold = 0;
    float meanSquare = 0;
    float meanSquareHold = 0;
    int32_t peakHoldCountdown = 0;
    int32_t meanSquareHoldCountdown = 0;
};

struct FaderState
{
    enum : uint32_t
    {
        kGainStage = 1,
        kMetering = 2,
        kSuspendDetection = 4,
    };

    std::atomic<float> targetGain{0};
    float currentGain = 0;
    float meanSquareCoefficient = 0;
    float peakReleaseFactor = 0;
    float holdDecayFactor = 0;
    std::atomic<float> detectorLevel{0};
    int32_t holdTime = 0;
    uint32_t flags = 0;
    // Samples left before a suspension may start; -1 while suspended.
    std::atomic<int32_t> suspendCountdown{0};
    FaderMeter channels[kFaderMeterChannels];
    FaderMeter summary;

    void Init(float sampleRate);
};

// Gain stage, metering of the first 8 channels and suspend detection over all of them.
void ProcessFader(FaderState& state, const float* in, float* out, unsigned length, int channels);

// "Duck Volume" parameters, in their order.
enum DuckVolumeParameter : int
{
    kDuckThreshold = 0,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeupGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount,
};

struct DuckVolumeState
{
    float envelope = 0;
    float gain = 0;
    float gainStep = 0;
    float parameters[kDuckParameterCount] = {};
    int32_t countdown = 0;
};

// The side chain may be null: the unit then keys on its own input.
void ProcessDuckVolume(DuckVolumeState& state, const float* in, float* out, const float* sideChain, unsigned length, int channels,
                       float sampleRate);

// What a send shares with the main thread: the level it reached and the level it goes to.
struct MixerSendLevels
{
    float sendLevel = 0;
    std::atomic<float> wetLevel{0};
    float* targetBuffer = nullptr;
};
void ProcessSend(MixerSendLevels& send, const float* in, float* out, unsigned length, int channels);
void ProcessReceive(const float* in, float* out, const float* sideChain, unsigned length, int channels);

// The definitions of the five units; their effect data is what the process reads
// (DuckVolumeState made by the unit, MixerSendLevels, FaderState, nothing for "Receive").
const AudioEffectDefinition& GetDuckVolumeDefinition();
const AudioEffectDefinition& GetReceiveDefinition();
const AudioEffectDefinition& GetSendDefinition();
const AudioEffectDefinition& GetEmbeddedFaderDefinition();
const AudioEffectDefinition& GetVUFaderDefinition();
