/*
 * Checks the fast maths, the fader, the duck unit, send and receive, and the unit definitions,
 * partly against numbers worked by hand and partly against a second, plain implementation.
 * PlainFader and PlainDuck keep their state in the same structures as the units, so one input runs
 * through both and output and state are compared after each block. The comparison is by bits,
 * which ties both forms to the same float operations in the same order. State carries over between
 * the blocks of a run, so lengths that end mid-step matter. BlockNoise starts from fixed seeds, so
 * a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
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
    // For -0.5 the floor is -1 and the fraction 0.5: the quadratic gives about 1.4206 and the
    // halving 0.7103, where the true power is 0.7071. The expected value is therefore the
    // estimate's own formula, not std::pow.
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
    // 4e28 does not fit an int, and converting such a float is undefined in C++, so a form that
    // splits x through an int must catch it before the conversion.
    EXPECT_EQ(INFINITY, FastPow2(4e28f));
    EXPECT_EQ(INFINITY, MixerDecibelToGain(1e30f));
    // Ordered comparisons with NaN are false, so a careless clamp would turn it into one of the
    // limits.
    EXPECT_TRUE(std::isnan(FastPow2(NAN)));
    // 2^127 is the largest power of two a float holds, and 1.4206 times it is still finite: the
    // cut to infinity belongs at 128, not at 127.
    EXPECT_FLOAT_EQ(FastPow2(127.5f), (0.31772992f * 0.25f + 0.6822701f * 0.5f + 1.0f) * std::ldexp(1.0f, 127));

    // These are compared exactly, so the -6 dB row multiplies in a fixed order: the exponent is
    // about -0.997 and the gain just above one half.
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
    // The exact coefficient here would be 1 - 0.01^(1/100), about 0.045.
    EXPECT_NEAR(0.01, std::pow(1.0 - c, 100.0), 0.003) << "within the estimates' error";
}

// Turns on the gain stage alone. Init is not needed, since the coefficients it would set serve
// metering and detection, which stay off. The state goes in and out by reference because its
// atomics make it uncopyable.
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
    // 1.0005 lies within 0.001 of 1, so no gain is applied; a ramp would have started at 0.3 of
    // the input.
    ProcessFader(GainStage(state, 0.3f, 1.0005f), in, out, 2, 2);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof(in)));
    EXPECT_EQ(0.3f, state.currentGain) << "the current gain is left as it was";

    // Elsewhere the gain ramps across the block, one step per frame.
    ProcessFader(GainStage(state, 1.0f, 0.5f), in, out, 2, 2);
    // The step is (0.5 - 1) / 2 = -0.25 and is added after a frame is written: frame 0 uses 1.0,
    // frame 1 uses 0.75, and 0.5 is reached only for the next block to start from.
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
    // The peak can be exactly 0 because a sample equal to the peak replaces it without a bias. The
    // mean square gains 1e-16 per frame, so it only has a bound.
    EXPECT_EQ(0.0f, state.summary.peak) << "the tenth channel is not metered";
    EXPECT_LT(state.summary.meanSquare, 1e-12f);
    EXPECT_GT(state.detectorLevel.load(), 1e-6f) << "but the detector hears it";
    // The countdown falls by frames, not by frames times channels: 100 - 64 = 36. The next block
    // would give -28 and stops at 0, since -1 has its own meaning.
    EXPECT_EQ(36, state.suspendCountdown.load());
    ProcessFader(state, in.data(), out.data(), 64, channels);
    EXPECT_EQ(0, state.suspendCountdown.load()) << "never below 0";

    in.assign(in.size(), 0.0f);
    // Sample 3 is channel 3 of frame 0.
    in[3] = 0.5f;
    ProcessFader(state, in.data(), out.data(), 64, channels);
    EXPECT_EQ(0.5f, state.channels[3].peakHold);
    // Frame 0 sets the countdown to holdTime and the other 63 frames take one each.
    EXPECT_EQ(state.holdTime, state.channels[3].peakHoldCountdown + 63) << "held from the frame it was met";
}

// Runs the compressor on a constant frame for n frames and answers its last gain.
float DuckedGain(float input, float side, float knee, float sidechainMix, int frames = 8)
{
    // The gain starts at 0 and takes eight steps to its first target, so eight frames end on it
    // and fewer would answer a value partway. Attack and release times of 0 let the envelope reach
    // the level in the first frame.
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
    // A ratio of 2 gives the slope (1/2 - 1) / 2 = -0.25, and 2^-0.25 is about 0.841. A knee of 10
    // spans levels 0.1 to 10, so 2 is inside it: 3.01 + 10 = 13.01, squared and times -0.000625 is
    // -0.106, a gain of about 0.784.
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
    // 17 frames are two runs of eight steps and the first frame of a third, so the last sample
    // shows that a reached target stays put.
    std::vector<float> in(17, std::sqrt(2.0f)), out(17);
    ProcessDuckVolume(state, in.data(), out.data(), nullptr, 17, 1, 48000);
    const float target = std::pow(2.0f, -0.25f);
    // Frame 0 already has one eighth of the target, because the frame that picks a target also
    // takes its first step.
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_NEAR(target * static_cast<float>(frame + 1) / 8.0f, out[static_cast<size_t>(frame)] / in[0], 1e-5f) << frame;
    EXPECT_NEAR(target, out[16] / in[0], 1e-5f);
}

// The fader and the duck unit written plainly, one frame at a time with their state in the
// state structures, as the checks of the faster forms.
void PlainMeterValue(float meter, float& hold, int32_t& countdown, int32_t holdTime, float holdDecay)
{
    // Only a value strictly above the hold renews it. Otherwise the countdown drops each frame,
    // even below 0, and the hold decays once a frame finds it at 0 or less: a countdown of 2 holds
    // for two frames and decays in the third. The added 1e-16 keeps a decaying hold out of the
    // denormal range.
    if (meter > hold)
    {
        hold = meter;
        countdown = holdTime;
    }
    else if (countdown-- <= 0)
        hold = hold * holdDecay + 1e-16f;
}

void PlainFader(FaderState& state, const float* in, float* out, unsigned length, int channels)
{
    const float target = state.targetGain.load();
    const bool gainStage = (state.flags & FaderState::kGainStage) != 0 && std::fabs(target - 1.0f) >= 0.001f;
    // For an empty block the division is by zero, but the loop that would use the step does not
    // run, so the gain stays as it was.
    const float step = gainStage ? (target - state.currentGain) / static_cast<float>(length) : 0.0f;
    for (unsigned frame = 0; frame < length; ++frame)
    {
        float* o = out + static_cast<size_t>(frame) * channels;
        const float* i = in + static_cast<size_t>(frame) * channels;
        for (int c = 0; c < channels; ++c)
            o[c] = gainStage ? i[c] * state.currentGain : i[c];
        // Stepping after the channel loop gives the samples of one frame the same gain.
        if (gainStage)
            state.currentGain += step;
        if ((state.flags & FaderState::kMetering) != 0)
        {
            // Rebuilt from zeros each frame, so it ends as the maxima of the last frame, with its
            // countdowns at 0. An empty block leaves the earlier summary in place.
            FaderMeter summary;
            for (int c = 0; c < std::min(channels, kFaderMeterChannels); ++c)
            {
                FaderMeter& m = state.channels[c];
                // The meters read the output, so they see the level after the gain.
                m.meanSquare += (o[c] * o[c] - m.meanSquare) * state.meanSquareCoefficient + 1e-16f;
                PlainMeterValue(m.meanSquare, m.meanSquareHold, m.meanSquareHoldCountdown, state.holdTime, state.holdDecayFactor);
                m.peak = std::fabs(o[c]) >= m.peak ? std::fabs(o[c]) : m.peak * state.peakReleaseFactor + 1e-16f;
                PlainMeterValue(m.peak, m.peakHold, m.peakHoldCountdown, state.holdTime, state.holdDecayFactor);
                summary.peak = std::max(summary.peak, m.peak);
                summary.peakHold = std::max(summary.peakHold, m.peakHold);
                summary.meanSquare = std::max(summary.meanSquare, m.meanSquare);
                summary.meanSquareHold = std::max(summary.meanSquareHold, m.meanSquareHold);
            }
            state.summary = summary;
        }
        if ((state.flags & FaderState::kSuspendDetection) != 0)
        {
            // The detector smooths the square of the loudest channel, not a sum over channels.
            float p = 0;
            for (int c = 0; c < channels; ++c)
                p = std::max(p, std::fabs(o[c]));
            const float level = state.detectorLevel.load();
            state.detectorLevel.store(level + ((p * p - level) * state.meanSquareCoefficient + 1e-16f));
        }
    }
    // A countdown at 0 or -1 is left alone, so processing a block never ends a suspension.
    const int32_t countdown = state.suspendCountdown.load();
    if ((state.flags & FaderState::kSuspendDetection) != 0 && countdown > 0)
        state.suspendCountdown.store(std::max(countdown - static_cast<int32_t>(length), 0));
}

void PlainDuck(DuckVolumeState& state, const float* in, float* out, const float* sideChain, unsigned length, int channels, float rate)
{
    const float* p = state.parameters;
    // The coefficient leaves about 1% of a step after the given time. 0.1 s at 48000 Hz in mono is
    // 4800 samples and a coefficient near 0.00096. The channel count is part of the product, so
    // stereo gets about half of that per frame. A time of 0 gives 1, which jumps straight to the
    // level.
    auto coefficient = [&](float time) {
        const float product = time * rate * static_cast<float>(channels);
        return product > 0 ? 1.0f - std::pow(0.00999999f, 1.0f / product) : 1.0f;
    };
    const float attack = coefficient(p[kDuckAttackTime]), release = coefficient(p[kDuckReleaseTime]);
    const float makeup = std::pow(10.0f, p[kDuckMakeupGain] * 0.05f);
    // The envelope is a power, hence the division by 10 and not 20. A threshold of -10 dB gives
    // the factor 10, so an envelope of 0.1 lands on 1.
    const float threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    // With a knee of 0 both bounds are 1 and the middle branch is never taken.
    const float kneeLow = std::pow(10.0f, -p[kDuckKnee] / 10.0f), kneeHigh = 1.0f / kneeLow;
    const float slope = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // The factor makes the knee meet the ratio curve at its upper edge. With knee 10 and slope
    // -0.25, d is 20 there and -0.000625 * 400 = -0.25, the exponent that 10^slope has too. The
    // divisor 1 replaces a knee of 0.
    const float kneeFactor = slope * 0.025f / (p[kDuckKnee] > 0 ? p[kDuckKnee] : 1.0f);
    for (unsigned frame = 0; frame < length; ++frame)
    {
        const size_t base = static_cast<size_t>(frame) * channels;
        float level = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[base + c];
            const float side = sideChain != nullptr ? sideChain[base + c] : x;
            // The mix blends the signals before squaring. Without a side chain the difference is
            // 0, so the mix has no effect.
            const float keyed = x + (side - x) * p[kDuckSidechainMix];
            level = std::max(level, keyed * keyed);
        }
        state.envelope += (level - state.envelope) * (level > state.envelope ? attack : release) + 1e-16f;
        // The countdown starts at 0, so the first frame picks a target; the next seven add the
        // same step. It lives in the state, so a run of eight can continue in the next block.
        if (--state.countdown > 0)
            state.gain += state.gainStep;
        else
        {
            state.countdown = 8;
            const float x = state.envelope * threshold;
            float target = makeup;
            if (x < kneeLow)
                target = makeup;
            else if (x < kneeHigh)
            {
                const float d = 10.0f * std::log10(x) + p[kDuckKnee];
                target = makeup * std::pow(10.0f, kneeFactor * d * d);
            }
            else
                target = makeup * std::pow(x, slope);
            // Measured from the gain as it stands, so a new target bends the ramp without a jump.
            state.gainStep = (target - state.gain) * 0.125f;
            state.gain += state.gainStep;
        }
        for (int c = 0; c < channels; ++c)
            out[base + c] = in[base + c] * state.gain;
    }
}

// Noise that gets louder and quieter from block to block, with silent blocks between.
std::vector<float> BlockNoise(uint32_t& seed, size_t samples, int block)
{
    // The extra value keeps the vector from being empty for a length of 0, and since whole vectors
    // are compared it also shows a write past the block's end.
    std::vector<float> values(samples + 1);
    // Block 4 is silent through both rules, block 8 through the second only. Silence here includes
    // negative zeros, from 0 times a negative value, which a comparison by bits tells from
    // positive ones.
    const float scale = block % 5 == 4 ? 0.0f : 0.3f * static_cast<float>(block % 4);
    for (float& v : values)
    {
        // The upper 24 bits fit a float exactly, and the scaling maps them to [-1, 1) before the
        // block's loudness is applied.
        seed = seed * 1664525u + 1013904223u;
        v = scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return values;
}

bool SameBits(const void* a, const void* b, size_t bytes)
{
    // Suits only data without padding: FaderMeter and DuckVolumeState consist of four-byte words.
    return std::memcmp(a, b, bytes) == 0;
}

TEST(MixerUnits, FaderBlocksGiveTheSameBitsAsThePlainFrameByFrameForm)
{
    // Every combination of stages, channel counts around the stereo and the metered ones, in
    // place and not, over blocks of lengths that end anywhere, with the gain moving.
    const unsigned lengths[] = {1024, 0, 1, 7, 333, 64, 65};
    // Seven lengths and five targets share no factor, so the 24 blocks pair them in 24 different
    // ways. Targets near 1 leave the current gain alone, so block 3 ramps from where block 0
    // ended.
    const float targets[] = {0.25f, 1.0f, 1.0005f, 0.5f, 2.0f};
    uint32_t seed = 1;
    for (int channels : {1, 2, 3, 8, 10})
        for (uint32_t flags = 1; flags < 8; ++flags)
            for (bool inPlace : {false, true})
            {
                FaderState fast, plain;
                fast.Init(48000);
                plain.Init(48000);
                fast.flags = plain.flags = flags;
                // The seven lengths add up to 1494 frames, so 12 remain after 14 blocks and the
                // next block of 1024 has to stop at 0.
                fast.suspendCountdown = plain.suspendCountdown = 3000;
                for (int block = 0; block < 24; ++block)
                {
                    const unsigned length = lengths[block % 7];
                    const std::vector<float> in = BlockNoise(seed, static_cast<size_t>(length) * channels, block);
                    std::vector<float> fastOut = in, plainOut = in;
                    fast.targetGain = plain.targetGain = targets[block % 5];
                    ProcessFader(fast, inPlace ? fastOut.data() : in.data(), fastOut.data(), length, channels);
                    PlainFader(plain, inPlace ? plainOut.data() : in.data(), plainOut.data(), length, channels);
                    const std::string where = "channels " + std::to_string(channels) + " flags " + std::to_string(flags) +
                                              (inPlace ? " in place" : "") + " block " + std::to_string(block);
                    ASSERT_TRUE(SameBits(fastOut.data(), plainOut.data(), fastOut.size() * sizeof(float))) << where;
                    ASSERT_TRUE(SameBits(fast.channels, plain.channels, sizeof(fast.channels))) << where;
                    ASSERT_TRUE(SameBits(&fast.summary, &plain.summary, sizeof(fast.summary))) << where;
                    ASSERT_EQ(plain.currentGain, fast.currentGain) << where;
                    ASSERT_EQ(plain.detectorLevel.load(), fast.detectorLevel.load()) << where;
                    ASSERT_EQ(plain.suspendCountdown.load(), fast.suspendCountdown.load()) << where;
                }
            }
}

TEST(MixerUnits, DuckBlocksGiveTheSameBitsAsThePlainFrameByFrameForm)
{
    // Parameter sets whose envelopes fall below, inside and above the knee; keyed on the side
    // chain and on the input; blocks that end inside the unit's chunks and its eight-frame steps.
    const float sets[][kDuckParameterCount] = {
        {-10, 2, 0.1f, 0.3f, 0, 10, 1},
        {-30, 4, 0.01f, 0.05f, 3, 0, 0.5f},
        {0, 1, 0, 0, -6, 20, 0},
        {-60, 10, 0.001f, 2, 10, 5, 0.25f},
    };
    // The eight-frame steps drift against the blocks: after 1024, 0, 1 and 7 frames a run has just
    // ended, and the block of 300 stops four frames into another.
    const unsigned lengths[] = {1024, 0, 1, 7, 300, 513, 2048, 64, 65};
    uint32_t seed = 2;
    for (int channels : {1, 2, 3, 6})
        for (bool keyedOnSide : {false, true})
            for (const auto& set : sets)
            {
                DuckVolumeState fast, plain;
                // The loop variable is a reference to an array, so sizeof covers all seven
                // parameters; a copy by auto would be a pointer.
                std::memcpy(fast.parameters, set, sizeof(set));
                std::memcpy(plain.parameters, set, sizeof(set));
                for (int block = 0; block < 18; ++block)
                {
                    const unsigned length = lengths[block % 9];
                    const std::vector<float> in = BlockNoise(seed, static_cast<size_t>(length) * channels, block);
                    // The next block number gives the side chain another loudness than the input,
                    // so keying on the wrong one shows.
                    const std::vector<float> side = BlockNoise(seed, static_cast<size_t>(length) * channels, block + 1);
                    std::vector<float> fastOut(in.size()), plainOut(in.size());
                    ProcessDuckVolume(fast, in.data(), fastOut.data(), keyedOnSide ? side.data() : nullptr, length, channels, 48000);
                    PlainDuck(plain, in.data(), plainOut.data(), keyedOnSide ? side.data() : nullptr, length, channels, 48000);
                    const std::string where = "channels " + std::to_string(channels) + (keyedOnSide ? " side chain" : "") + " set " +
                                              std::to_string(&set - sets) + " block " + std::to_string(block);
                    ASSERT_TRUE(SameBits(fastOut.data(), plainOut.data(), fastOut.size() * sizeof(float))) << where;
                    ASSERT_TRUE(SameBits(&fast, &plain, sizeof(fast))) << where;
                }
            }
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
    // The step is (1 - 0) / 4 = 0.25 and is taken before a frame is added, unlike the fader's, so
    // the last frame is already at the full level.
    const float ramp[] = {0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(ramp[i], target[i]) << i;
    EXPECT_EQ(1.0f, send.sendLevel);
    // A send adds to its target, so the first block's ramp must be cleared.
    std::memset(target, 0, sizeof(target));
    ProcessSend(send, in, out, 4, 1);
    for (float sample : target)
        EXPECT_EQ(1.0f, sample) << "no step once the level is reached";

    // Two frames of two channels; the target still holds the ones of the second send, so each
    // sample is 0.5 + 1.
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
    // The two units that read a side-chain buffer carry the target flag; "Send" writes into
    // another unit's buffer and does not.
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
        // Both sizes are literals, so a change of either reported size has to be made here too.
        EXPECT_EQ(136u, c.definition.structsize);
        EXPECT_EQ(64u, c.definition.paramstructsize);
        EXPECT_EQ(c.sideChainTarget, (c.definition.flags & kAudioEffectDefinitionFlagSideChainTarget) != 0) << c.name;
        EXPECT_EQ(c.parameters, c.definition.numparameters) << c.name;
        EXPECT_NE(nullptr, c.definition.process) << c.name;
    }
    const AudioEffectParameterDefinition& mix = GetDuckVolumeDefinition().paramdefs[kDuckSidechainMix];
    EXPECT_STREQ("Sidechain Mix", mix.name);
    EXPECT_STREQ("%", mix.unit);
    // By default the unit keys wholly on its side chain.
    EXPECT_EQ(1.0f, mix.defaultval);
    const AudioEffectParameterDefinition& threshold = GetDuckVolumeDefinition().paramdefs[kDuckThreshold];
    EXPECT_STREQ("Sidechain threshold above which ducking is applied", threshold.description);
    EXPECT_EQ(-80.0f, threshold.min);
    EXPECT_EQ(-10.0f, threshold.defaultval);
}
} // namespace
