#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/Audio/AudioMixerUnits.h"

namespace
{
TEST(MixerFastMath, PowersGainsAndCoefficients)
{
    struct Case
    {
        const char* name;
        float x;
        float expected;
    };
    const Case powers[] = {
        {"zero", 0, 1},
        {"whole powers are exact", 3, 8},
        {"negative fraction", -0.5f, (0.31772992f * 0.25f + 0.6822701f * 0.5f + 1.0f) * 0.5f},
        {"floored at -127: no exponent left", -200, 0},
    };
    for (const Case& c : powers)
        EXPECT_FLOAT_EQ(c.expected, FastPow2(c.x)) << c.name;
    // Values from stored data outside the exponent range.
    EXPECT_EQ(INFINITY, FastPow2(128.0f));
    EXPECT_EQ(INFINITY, FastPow2(4e28f));
    EXPECT_EQ(INFINITY, MixerDecibelToGain(1e30f));
    EXPECT_TRUE(std::isnan(FastPow2(NAN)));
    EXPECT_FLOAT_EQ(FastPow2(127.5f), (0.31772992f * 0.25f + 0.6822701f * 0.5f + 1.0f) * std::ldexp(1.0f, 127));

    const Case gains[] = {
        {"-80 dB is silence", -80, 0},
        {"below -80 dB too", -120, 0},
        {"0 dB", 0, 1},
        {"-6 dB", -6, FastPow2(-6 * 0.05f * 3.3229959f)},
    };
    for (const Case& c : gains)
        EXPECT_EQ(c.expected, MixerDecibelToGain(c.x)) << c.name;

    EXPECT_NEAR(3.0f, FastLog2(8.0f), 1e-6f);
    EXPECT_NEAR(-1.0f, FastLog2(0.5f), 1e-6f);
    EXPECT_EQ(1.0f, CoefficientFromTime(0.99f, 0)) << "no samples: the whole step at once";
    // Over n samples the coefficient covers about the fraction: (1 - c)^n = 1 - a.
    const float c = CoefficientFromTime(0.99f, 100);
    EXPECT_NEAR(0.01, std::pow(1.0 - c, 100.0), 0.003) << "within the estimates' error";
}

FaderState& GainStage(FaderState& state, float current, float target)
{
    state.flags = FaderState::kGainStage;
    state.currentGain = current;
    state.targetGain = target;
    return state;
}

TEST(MixerFader, ATargetNearOnePassesTheBlockUnchanged)
{
    const float in[] = {0.5f, -0.25f, 1, 0.75f};
    float out[4];
    FaderState state;
    ProcessFader(GainStage(state, 0.3f, 1.0005f), in, out, 2, 2);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof(in)));
    EXPECT_EQ(0.3f, state.currentGain) << "the current gain is left as it was";

    // Elsewhere the gain ramps across the block, one step per frame.
    ProcessFader(GainStage(state, 1.0f, 0.5f), in, out, 2, 2);
    EXPECT_EQ(0.5f, out[0]);
    EXPECT_EQ(-0.25f, out[1]);
    EXPECT_EQ(0.75f, out[2]);
    EXPECT_FLOAT_EQ(0.75f * 0.75f, out[3]);
    EXPECT_FLOAT_EQ(0.5f, state.currentGain);
}

TEST(MixerFader, MetersCoverEightChannelsAndSuspendDetectionAllOfThem)
{
    const int channels = 10;
    std::vector<float> in(64 * channels, 0.0f);
    for (size_t frame = 0; frame < 64; ++frame)
        in[frame * channels + 9] = 0.5f;
    std::vector<float> out(in.size());
    FaderState state;
    state.Init(48000);
    state.flags = FaderState::kMetering | FaderState::kSuspendDetection;
    state.suspendCountdown = 100;
    ProcessFader(state, in.data(), out.data(), 64, channels);
    EXPECT_EQ(0.0f, state.summary.peak) << "the tenth channel is not metered";
    EXPECT_LT(state.summary.meanSquare, 1e-12f);
    EXPECT_GT(state.detectorLevel.load(), 1e-6f) << "but the detector hears it";
    EXPECT_EQ(36, state.suspendCountdown.load());
    ProcessFader(state, in.data(), out.data(), 64, channels);
    EXPECT_EQ(0, state.suspendCountdown.load()) << "never below 0";

    in.assign(in.size(), 0.0f);
    in[3] = 0.5f;
    ProcessFader(state, in.data(), out.data(), 64, channels);
    EXPECT_EQ(0.5f, state.channels[3].peakHold);
    EXPECT_EQ(state.holdTime, state.channels[3].peakHoldCountdown + 63) << "held from the frame it was met";
}

// Runs the compressor on a constant frame for n frames and answers its last gain.
float DuckedGain(float input, float side, float knee, float sidechainMix, int frames = 8)
{
    DuckVolumeState state;
    const float parameters[] = {0, 2, 0, 0, 0, knee, sidechainMix};
    std::memcpy(state.parameters, parameters, sizeof(parameters));
    std::vector<float> in(static_cast<size_t>(frames), input), sides(static_cast<size_t>(frames), side), out(static_cast<size_t>(frames));
    ProcessDuckVolume(state, in.data(), out.data(), sides.data(), static_cast<unsigned>(frames), 1, 48000);
    return state.gain;
}

TEST(MixerDuckVolume, TheCurveItsKneeAndItsKey)
{
    const float loud = std::sqrt(2.0f);  // a level of 2 over a threshold of 0 dB
    struct Case
    {
        const char* name;
        float input, side, knee, mix, expected;
    };
    const Case cases[] = {
        {"knee 0: straight to the ratio", loud, 0, 0, 0, std::pow(2.0f, -0.25f)},
        {"knee 10: inside the knee", loud, 0, 10, 0, std::pow(10.0f, -0.000625f * std::pow(10 * std::log10(2.0f) + 10, 2.0f))},
        {"below the threshold: make-up only", 0.5f, 0, 0, 0, 1},
        {"mix 0 hears its input only", loud, 0, 0, 0, std::pow(2.0f, -0.25f)},
        {"mix 1 hears the side chain only (quiet)", loud, 0, 0, 1, 1},
        {"mix 1 hears the side chain only (loud)", 0.001f, loud, 0, 1, std::pow(2.0f, -0.25f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, DuckedGain(c.input, c.side, c.knee, c.mix), 1e-4f) << c.name;
}

TEST(MixerDuckVolume, TheGainMovesInEightEqualStepsTowardEachTarget)
{
    DuckVolumeState state;
    const float parameters[] = {0, 2, 0, 0, 0, 0, 0};
    std::memcpy(state.parameters, parameters, sizeof(parameters));
    std::vector<float> in(17, std::sqrt(2.0f)), out(17);
    ProcessDuckVolume(state, in.data(), out.data(), nullptr, 17, 1, 48000);
    const float target = std::pow(2.0f, -0.25f);
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_NEAR(target * static_cast<float>(frame + 1) / 8.0f, out[static_cast<size_t>(frame)] / in[0], 1e-5f) << frame;
    EXPECT_NEAR(target, out[16] / in[0], 1e-5f);
}

TEST(MixerSideChain, ASendRampsAcrossTheNextBlockAndAReceiveAddsItsBuffer)
{
    float target[4] = {};
    MixerSendLevels send;
    send.targetBuffer = target;
    send.wetLevel = 1.0f;
    const float in[] = {1, 1, 1, 1};
    float out[4];
    ProcessSend(send, in, out, 4, 1);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof(in))) << "a send passes its input on";
    const float ramp[] = {0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(ramp[i], target[i]) << i;
    EXPECT_EQ(1.0f, send.sendLevel);
    std::memset(target, 0, sizeof(target));
    ProcessSend(send, in, out, 4, 1);
    for (float sample : target)
        EXPECT_EQ(1.0f, sample) << "no step once the level is reached";

    const float received[] = {0.5f, 0.5f, 0.5f, 0.5f};
    ProcessReceive(received, out, target, 2, 2);
    for (float sample : out)
        EXPECT_EQ(1.5f, sample);
}

TEST(MixerUnitDefinitions, NamesFlagsAndTheDuckingParameters)
{
    struct Case
    {
        const AudioEffectDefinition& definition;
        const char* name;
        bool sideChainTarget;
        uint32_t parameters;
    };
    const Case cases[] = {
        {GetDuckVolumeDefinition(), "Duck Volume", true, 7},
        {GetReceiveDefinition(), "Receive", true, 0},
        {GetSendDefinition(), "Send", false, 0},
        {GetEmbeddedFaderDefinition(), "EmbeddedFader", false, 0},
        {GetVUFaderDefinition(), "VUFader", false, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, c.definition.name);
        EXPECT_EQ(136u, c.definition.structsize);
        EXPECT_EQ(64u, c.definition.paramstructsize);
        EXPECT_EQ(c.sideChainTarget, (c.definition.flags & kAudioEffectDefinitionFlagSideChainTarget) != 0) << c.name;
        EXPECT_EQ(c.parameters, c.definition.numparameters) << c.name;
        EXPECT_NE(nullptr, c.definition.process) << c.name;
    }
    const AudioEffectParameterDefinition& mix = GetDuckVolumeDefinition().paramdefs[kDuckSidechainMix];
    EXPECT_STREQ("Sidechain Mix", mix.name);
    EXPECT_STREQ("%", mix.unit);
    EXPECT_EQ(1.0f, mix.defaultval);
    const AudioEffectParameterDefinition& threshold = GetDuckVolumeDefinition().paramdefs[kDuckThreshold];
    EXPECT_STREQ("Sidechain threshold above which ducking is applied", threshold.description);
    EXPECT_EQ(-80.0f, threshold.min);
    EXPECT_EQ(-10.0f, threshold.defaultval);
}
} // namespace
