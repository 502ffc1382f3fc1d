/*
 * Processes interleaved float blocks for the mixer's fader, send, receive and ducking effects, and
 * hands out the definitions through which they are called. The process callbacks of fader, send
 * and duck take their state from effectdata and pass it to the matching Process function, which
 * carries ramps, meters and envelopes in it from one block to the next. Blocks of one state must
 * therefore be processed in order and not by two threads at once; the atomic fields are the ones
 * another thread may access meanwhile. The duck effect creates and frees its own state, while send
 * and fader rely on effectdata being filled in by their owner. FaderState::Init sets the
 * rate-dependent coefficients ProcessFader works with, so it belongs before the first block.
 */
#include "Modules/Audio/AudioMixerUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

// Approximates 2^x by splitting x into a whole part i and a fraction f in [0, 1): i goes straight
// into the float's exponent bits and a quadratic stands in for 2^f. The quadratic is 1 at f = 0
// and, to rounding, 2 at f = 1, so the curve has no jump between whole numbers. For x = -1.5, i is
// -2 and f is 0.5, giving 1.4206 * 0.25 = 0.3551 against a true 0.3536.
float FastPow2(float x)
{
    // Stored values can be anything: past the exponent range the power is infinite, and
    // NaN stays NaN, without converting either to an integer.
    if (std::isnan(x))
        return x;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();
    // At i = -127 the exponent field is 0 and power becomes 0, so inputs below -126 return 0.
    // Without the clamp i + 127 could go negative and spill into the sign bit.
    x = std::max(x, -127.0f);
    int32_t i = static_cast<int32_t>(x);
    // The cast truncates toward zero, so a negative x with a fraction needs one less to reach its
    // floor; otherwise f would be negative.
    if (static_cast<float>(i) > x)
        --i;
    const float f = x - static_cast<float>(i);
    const uint32_t bits = static_cast<uint32_t>(i + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return (0.31772992f * f * f + 0.6822701f * f + 1.0f) * power;
}

// Approximates log2(y) as the unbiased exponent plus a cubic in the mantissa. The cubic runs from
// 0 to 1 across an octave, so neighbouring octaves meet. For 0.1, which is 1.6 * 2^-4, it gives -4
// + 0.677 = -3.323. The sign bit is masked away, so a negative y yields the result of its
// magnitude, and 0 yields a finite -127 rather than minus infinity.
float FastLog2(float y)
{
    uint32_t bits;
    std::memcpy(&bits, &y, sizeof(bits));
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    // Giving the number the exponent of 1.0 leaves its mantissa as a float in [1, 2).
    const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    mantissa -= 1.0f;
    return static_cast<float>(exponent - 127) + mantissa * 1.4379071f + mantissa * mantissa * (mantissa * 0.19438113f - 0.6322882f);
}

float MixerDecibelToGain(float decibels)
{
    // At or below -80 dB the result is true silence instead of a gain near 0.0001.
    if (decibels <= -80.0f)
        return 0.0f;
    // 10^(dB / 20) rewritten as a power of two. The factor 3.3229959 is FastLog2(10), slightly
    // above the exact logarithm. -20 dB comes out as about 0.1005, and 0 dB as exactly 1.
    return FastPow2(decibels * 0.05f * 3.3229959f);
}

// Gives the per-step coefficient of a one-pole smoother that covers the given fraction of the way
// to a steady input in the given number of samples. What remains after n steps is (1 - c)^n, hence
// the root taken through the logarithm. With fraction 0.9 and 2 samples c is about 0.683, and
// 0.317 squared leaves the wanted 0.1.
float CoefficientFromTime(float fraction, float samples)
{
    // No time to smooth over means jumping to the input at once; this also avoids dividing by
    // zero.
    if (samples <= 0)
        return 1.0f;
    return 1.0f - FastPow2(FastLog2(1.0f - fraction) / samples);
}

// Derives the meter constants from the sample rate. They are all per-frame values, so a change of
// rate calls for another Init.
void FaderState::Init(float sampleRate)
{
    meanSquareCoefficient = CoefficientFromTime(0.99f, 0.3f * sampleRate);
    // The release is applied as a multiplier, so the coefficient is turned back into what remains
    // per frame: a peak falls to about a tenth, or 20 dB, in 1.7 seconds of silence.
    peakReleaseFactor = 1.0f - CoefficientFromTime(0.9f, 1.7f * sampleRate);
    // This factor shrinks a hold by about 10^-0.5 per second. Both holds use it, which is about 5
    // dB for the mean square, a power, but about 10 dB for the peak, an amplitude.
    holdDecayFactor = FastPow2(3.3229959f * (-0.5f / sampleRate));
    // Two seconds counted in frames, 96000 at 48 kHz.
    holdTime = static_cast<int32_t>(sampleRate * 2.0f);
}

namespace
{
// A meter with a hold: a new maximum is held for the hold time, then decays. Written as
// selects so that the level each frame brings takes no branch.
inline void MeterValue(float meter, float& hold, int32_t& countdown, int32_t holdTime, float holdDecay)
{
    // An equal level is no rise, so it does not renew the hold time.
    const bool rises = meter > hold;
    // This tests the countdown before it is lowered below. With a hold time of 3, a rise sets 3,
    // the next three frames keep the hold, and the fourth decays it. The tiny constant keeps the
    // decay from sinking into denormal numbers, which many processors handle slowly.
    const float decayed = countdown <= 0 ? hold * holdDecay + 1e-16f : hold;
    hold = rises ? meter : decayed;
    countdown = rises ? holdTime : countdown - 1;
}

// Advances one channel's meters by one sample. Each meter is updated before its hold, because
// MeterValue compares the hold with the new value.
inline void MeterSample(FaderMeter& meter, float x, const FaderState& state)
{
    meter.meanSquare += (x * x - meter.meanSquare) * state.meanSquareCoefficient + 1e-16f;
    MeterValue(meter.meanSquare, meter.meanSquareHold, meter.meanSquareHoldCountdown, state.holdTime, state.holdDecayFactor);
    const float magnitude = std::fabs(x);
    // The peak has no attack time: a larger sample replaces it at once, and a smaller one lets it
    // release.
    meter.peak = magnitude >= meter.peak ? magnitude : meter.peak * state.peakReleaseFactor + 1e-16f;
    MeterValue(meter.peak, meter.peakHold, meter.peakHoldCountdown, state.holdTime, state.holdDecayFactor);
}

// One pass over the block doing the gain stage, the meters and the suspend detector frame by
// frame. Each of them is a recurrence from frame to frame (the gain ramp, each meter's
// smoothing and hold, the detector's level), so the block's time is the longest of their
// chains; running them in one loop with their state in locals lets the chains overlap.
// kChannels is the channel count when known at compile time, 0 for any count.
template <int kChannels>
void FaderFrames(FaderState& state, const float* in, float* out, unsigned length, int channelCount, bool gainStage, float gain,
                 float step, bool metering, bool detection)
{
    const int channels = kChannels > 0 ? kChannels : channelCount;
    // Channels past the meter limit still get gain and still count for the detector; they just
    // have no meter.
    const int metered = metering ? std::min(channels, kFaderMeterChannels) : 0;
    FaderMeter meters[kFaderMeterChannels];
    for (int c = 0; c < metered; ++c)
        meters[c] = state.channels[c];
    float level = state.detectorLevel.load(std::memory_order_relaxed);
    const float coefficient = state.meanSquareCoefficient;
    for (unsigned frame = 0; frame < length; ++frame)
    {
        const size_t base = static_cast<size_t>(frame) * channels;
        float p = 0;
        for (int c = 0; c < channels; ++c)
        {
            const float x = gainStage ? in[base + c] * gain : in[base + c];
            out[base + c] = x;
            if (c < metered)
                MeterSample(meters[c], x, state);
            // The detector follows the loudest channel after gain. std::max returns its first
            // argument when the comparison fails, so a NaN sample leaves p unchanged; swapping the
            // arguments would let it through.
            p = std::max(p, std::fabs(x));
        }
        // The gain steps once per frame, after use, so all channels of a frame share it. From 1 to
        // 0.5 over 4 frames the gains are 1, 0.875, 0.75 and 0.625, and the next block starts at
        // 0.5.
        if (gainStage)
            gain += step;
        if (detection)
            level += (p * p - level) * coefficient + 1e-16f;
    }
    for (int c = 0; c < metered; ++c)
        state.channels[c] = meters[c];
    if (gainStage)
        state.currentGain = gain;
    if (detection)
        state.detectorLevel.store(level, std::memory_order_relaxed);
}

// The stereo case with the meters of both channels side by side in vector lanes: lanes 0 and
// 1 hold the two mean squares, lanes 2 and 3 the two peaks, and their holds sit in the same
// lanes of a second vector, so each frame's eight meter updates are a few vector operations
// doing per lane exactly the scalar operations of MeterSample.
typedef float MeterLanes __attribute__((vector_size(16)));
// Integer lanes as wide as the float lanes: comparing two MeterLanes gives -1 or 0 per lane, which
// the vector form of ?: uses to select lane by lane.
typedef int32_t MeterCounts __attribute__((vector_size(16)));

void FaderStereoFrames(FaderState& state, const float* in, float* out, unsigned length, bool gainStage, float gain, float step,
                       bool metering, bool detection)
{
    // Both m[0] and m[1] are accessed, so the state must hold at least two meter channels. Any
    // change to MeterSample or MeterValue has to be repeated here, or stereo will meter
    // differently from other channel counts.
    FaderMeter* const m = state.channels;
    MeterLanes meters = {m[0].meanSquare, m[1].meanSquare, m[0].peak, m[1].peak};
    MeterLanes holds = {m[0].meanSquareHold, m[1].meanSquareHold, m[0].peakHold, m[1].peakHold};
    MeterCounts counts = {m[0].meanSquareHoldCountdown, m[1].meanSquareHoldCountdown, m[0].peakHoldCountdown, m[1].peakHoldCountdown};
    // Marks the lanes that take the smoothed mean square; the zero lanes take the peak result.
    const MeterCounts meanSquareLanes = {-1, -1, 0, 0};
    const MeterCounts signBits = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    const MeterLanes coefficient = {state.meanSquareCoefficient, state.meanSquareCoefficient, state.meanSquareCoefficient,
                                    state.meanSquareCoefficient};
    const MeterLanes release = {state.peakReleaseFactor, state.peakReleaseFactor, state.peakReleaseFactor, state.peakReleaseFactor};
    const MeterLanes decay = {state.holdDecayFactor, state.holdDecayFactor, state.holdDecayFactor, state.holdDecayFactor};
    const MeterLanes tiny = {1e-16f, 1e-16f, 1e-16f, 1e-16f};
    const MeterCounts holdTime = {state.holdTime, state.holdTime, state.holdTime, state.holdTime};
    const MeterCounts one = {1, 1, 1, 1};
    const MeterCounts none = {0, 0, 0, 0};
    float level = state.detectorLevel.load(std::memory_order_relaxed);
    const float levelCoefficient = state.meanSquareCoefficient;
    for (unsigned frame = 0; frame < length; ++frame)
    {
        // Both samples are read before either is written, so in and out may be the same buffer.
        const float left = gainStage ? in[2 * frame] * gain : in[2 * frame];
        const float right = gainStage ? in[2 * frame + 1] * gain : in[2 * frame + 1];
        out[2 * frame] = left;
        out[2 * frame + 1] = right;
        if (gainStage)
            gain += step;
        if (metering)
        {
            const MeterLanes x = {left, right, left, right};
            const MeterLanes smoothed = meters + ((x * x - meters) * coefficient + tiny);
            // The casts reinterpret bits rather than convert values, so clearing the sign bit is
            // fabs on each lane.
            const MeterLanes magnitude = (MeterLanes)((MeterCounts)x & ~signBits);
            const MeterLanes peaks = magnitude >= meters ? magnitude : meters * release + tiny;
            // Both results are computed for all four lanes, and the half that does not apply to a
            // lane is dropped here.
            meters = meanSquareLanes != none ? smoothed : peaks;
            const MeterCounts rises = meters > holds;
            const MeterLanes decayed = counts <= none ? holds * decay + tiny : holds;
            holds = rises ? meters : decayed;
            counts = rises ? holdTime : counts - one;
        }
        if (detection)
        {
            // Starting from 0 with it as the first argument drops a NaN in left too, matching the
            // loop in FaderFrames.
            const float p = std::max(std::max(0.0f, std::fabs(left)), std::fabs(right));
            level += (p * p - level) * levelCoefficient + 1e-16f;
        }
    }
    if (metering)
    {
        for (int c = 0; c < 2; ++c)
        {
            m[c].meanSquare = meters[c];
            m[c].peak = meters[2 + c];
            m[c].meanSquareHold = holds[c];
            m[c].peakHold = holds[2 + c];
            m[c].meanSquareHoldCountdown = counts[c];
            m[c].peakHoldCountdown = counts[2 + c];
        }
    }
    if (gainStage)
        state.currentGain = gain;
    if (detection)
        state.detectorLevel.store(level, std::memory_order_relaxed);
}
} // namespace

// Runs one block through the fader, picking the loop by channel count: stereo takes the vector
// version, mono a loop with the count fixed at compile time, and other counts the general one. The
// smoothed values stay in the state, so the next block continues where this one ended.
void ProcessFader(FaderState& state, const float* in, float* out, unsigned length, int channels)
{
    // Read once, so the whole block ramps toward one target even if another thread changes it
    // meanwhile.
    const float target = state.targetGain.load(std::memory_order_relaxed);
    const bool gainStage = (state.flags & FaderState::kGainStage) != 0 && std::fabs(target - 1.0f) >= 0.001f;
    const bool metering = (state.flags & FaderState::kMetering) != 0;
    const bool detection = (state.flags & FaderState::kSuspendDetection) != 0;
    const float gain = state.currentGain;
    // For an empty block this division gives no usable number, but the step is added inside the
    // frame loop, which then does not run.
    const float step = gainStage ? (target - gain) / static_cast<float>(length) : 0.0f;

    if (!metering && !detection && !gainStage)
    {
        // memcpy must not be given overlapping buffers, and in-place processing needs no copy
        // anyway.
        if (in != out)
            std::memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(channels) * sizeof(float));
    }
    else if (channels == 2)
        FaderStereoFrames(state, in, out, length, gainStage, gain, step, metering, detection);
    else if (channels == 1)
        FaderFrames<1>(state, in, out, length, channels, gainStage, gain, step, metering, detection);
    else
        FaderFrames<0>(state, in, out, length, channels, gainStage, gain, step, metering, detection);

    if (metering && length > 0)
    {
        // The summary is the loudest channel as the block ends.
        FaderMeter summary;
        for (int c = 0; c < std::min(channels, kFaderMeterChannels); ++c)
        {
            const FaderMeter& meter = state.channels[c];
            // Each field takes its own maximum, so the summary's peak and mean square can come
            // from different channels.
            summary.peak = std::max(summary.peak, meter.peak);
            summary.peakHold = std::max(summary.peakHold, meter.peakHold);
            summary.meanSquare = std::max(summary.meanSquare, meter.meanSquare);
            summary.meanSquareHold = std::max(summary.meanSquareHold, meter.meanSquareHold);
        }
        state.summary = summary;
    }

    if (detection)
    {
        // Lowers the countdown by the block length, stopping at 0, without losing a value written
        // by another thread. If the exchange fails, it reloads countdown and the loop subtracts
        // again: with 256 frames, a 100 replaced by 4800 in between ends as 4544, not 0.
        int32_t countdown = state.suspendCountdown.load(std::memory_order_relaxed);
        while (countdown > 0)
        {
            const int32_t reduced = std::max(countdown - static_cast<int32_t>(length), 0);
            if (state.suspendCountdown.compare_exchange_weak(countdown, reduced, std::memory_order_relaxed))
                break;
        }
    }
}

namespace
{
// Frames the duck unit takes per pass, held in buffers on the stack.
constexpr unsigned kDuckChunkFrames = 64;
// A gain target is chosen every eighth frame.
constexpr int32_t kDuckTargetInterval = 8;
}

namespace
{
// The duck unit's curve for one block: envelope follower coefficients and the gain target
// of an envelope.
struct DuckCurve
{
    float attack, release, makeup, threshold, kneeLow, kneeHigh, slope, kneeFactor, mix, knee;

    // Maps an envelope, which is a power, to an amplitude gain in three parts: makeup alone below
    // the knee, a curve quadratic in decibels inside it, and a straight slope above. The parts
    // meet at both knee edges.
    float GainTarget(float envelope) const
    {
        // threshold holds the inverse of the threshold power, so x is 1 exactly at the threshold.
        const float x = envelope * threshold;
        if (x < kneeLow)
            return makeup;
        if (x < kneeHigh)
        {
            // d runs from 0 at the lower edge to twice the knee at the upper one. With knee 10 and
            // ratio 2, x = 1 gives d = 10 and an exponent of -0.0625, a gain of 0.866 before
            // makeup.
            const float d = 10.0f * std::log10(x) + knee;
            return makeup * std::pow(10.0f, kneeFactor * d * d);
        }
        return makeup * std::pow(x, slope);
    }
};

// Two chains run side by side: the envelope following the keyed level of one chunk, and the
// gain ramping through the chunk before it toward a target chosen every eighth frame from
// that chunk's envelopes. A target's powers then start from an envelope found long before,
// instead of holding up the envelope chain while they are computed. kChannels is the channel
// count when known at compile time, 0 for any count.
template <int kChannels>
void DuckFrames(DuckVolumeState& state, const DuckCurve& curve, const float* in, float* out, const float* sideChain, unsigned length,
                int channelCount)
{
    const int channels = kChannels > 0 ? kChannels : channelCount;
    // Without a side chain the input keys itself; the mix then has no effect, as both of its ends
    // are the same sample.
    const float* side = sideChain != nullptr ? sideChain : in;
    float envelope = state.envelope;
    float gain = state.gain;
    float gainStep = state.gainStep;
    int32_t countdown = state.countdown;
    auto followLevel = [&](size_t base) {
        float level = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            // The largest squared sample among the channels drives one envelope, so all channels
            // receive the same gain. The 1e-11 floor keeps silence from handing a zero level to
            // the logarithms taken of the envelope.
            const float x = in[base + c];
            const float keyed = x + (side[base + c] - x) * curve.mix;
            level = std::max(level, keyed * keyed);
        }
        envelope += (level - envelope) * (level > envelope ? curve.attack : curve.release) + 1e-16f;
        return envelope;
    };
    auto applyGain = [&](size_t base, float frameEnvelope) {
        if (--countdown > 0)
            gain += gainStep;
        else
        {
            // The step is an eighth of the distance and is applied eight times, this frame
            // included, so 0.125 and kDuckTargetInterval must change together. From gain 1 to
            // target 0.5 the step is -0.0625; seven frames later the gain is 0.5 and a new target
            // is chosen. The countdown is kept in the state, so the pattern runs on across block
            // borders.
            countdown = kDuckTargetInterval;
            gainStep = (curve.GainTarget(frameEnvelope) - gain) * 0.125f;
            gain += gainStep;
        }
        for (int c = 0; c < channels; ++c)
            out[base + c] = in[base + c] * gain;
    };
    float envelopes[2][kDuckChunkFrames];
    // The loop makes one pass more than there are chunks, because gain trails the envelope by one.
    // For 100 frames, pass 0 follows 64, pass 1 follows 36 while applying gain to the first 64,
    // and pass 2 applies gain to the last 36.
    const unsigned chunks = (length + kDuckChunkFrames - 1) / kDuckChunkFrames;
    for (unsigned chunk = 0; chunk <= chunks; ++chunk)
    {
        // The envelopes of this chunk beside the gain of the one before.
        const unsigned envelopeFrames = chunk < chunks ? std::min(kDuckChunkFrames, length - chunk * kDuckChunkFrames) : 0;
        const unsigned gainFrames = chunk > 0 ? std::min(kDuckChunkFrames, length - (chunk - 1) * kDuckChunkFrames) : 0;
        // The two buffers swap roles on each pass, so what was ahead is behind on the next.
        float* ahead = envelopes[chunk % 2];
        const float* behind = envelopes[(chunk + 1) % 2];
        const size_t envelopeBase = static_cast<size_t>(chunk) * kDuckChunkFrames * channels;
        // On the first pass this wraps below zero, but gainFrames is 0 then and the value is not
        // used.
        const size_t gainBase = envelopeBase - static_cast<size_t>(kDuckChunkFrames) * channels;
        const unsigned both = std::min(envelopeFrames, gainFrames);
        unsigned frame = 0;
        for (; frame < both; ++frame)
        {
            // Gain is written one chunk behind the samples being followed, so with in equal to out
            // the follower still sees the input before it is scaled.
            ahead[frame] = followLevel(envelopeBase + static_cast<size_t>(frame) * channels);
            applyGain(gainBase + static_cast<size_t>(frame) * channels, behind[frame]);
        }
        for (unsigned rest = frame; rest < envelopeFrames; ++rest)
            ahead[rest] = followLevel(envelopeBase + static_cast<size_t>(rest) * channels);
        for (unsigned rest = frame; rest < gainFrames; ++rest)
            applyGain(gainBase + static_cast<size_t>(rest) * channels, behind[rest]);
    }
    state.envelope = envelope;
    state.gain = gain;
    state.gainStep = gainStep;
    state.countdown = countdown;
}
} // namespace

void ProcessDuckVolume(DuckVolumeState& state, const float* in, float* out, const float* sideChain, unsigned length, int channels,
                       float sampleRate)
{
    // Turns the parameters into a DuckCurve once per block, which keeps these powers out of the
    // frame loop; a changed parameter takes effect with the next block.
    const float* p = state.parameters;
    auto coefficient = [&](float time) {
        // After this many envelope updates about 1% of the distance to a steady level remains. A
        // zero time gives coefficient 1, and the envelope lands on the level at once.
        const float product = time * sampleRate * static_cast<float>(channels);
        return product > 0 ? 1.0f - std::pow(0.00999999f, 1.0f / product) : 1.0f;
    };
    DuckCurve curve;
    curve.attack = coefficient(p[kDuckAttackTime]);
    curve.release = coefficient(p[kDuckReleaseTime]);
    curve.makeup = std::pow(10.0f, p[kDuckMakeupGain] * 0.05f);
    // Decibels are divided by 10, not 20, because the envelope is a power: -10 dB gives a factor
    // of 10.
    curve.threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    curve.kneeLow = std::pow(10.0f, -p[kDuckKnee] / 10.0f);
    curve.kneeHigh = 1.0f / curve.kneeLow;
    // The halving turns a power into an amplitude gain. Ratio 2 gives -0.25, so a level 10 dB
    // above the threshold gets 10^-0.25 = 0.562, or -5 dB. A ratio below 1 makes the slope
    // positive and raises loud signals.
    curve.slope = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // Chosen so that the curve reaches kneeHigh^slope at d = 2 * knee. With a knee of 0 both edges
    // are 1 and the quadratic part is not entered; the substitute divisor just keeps the factor
    // finite.
    curve.kneeFactor = curve.slope * 0.025f / (p[kDuckKnee] > 0 ? p[kDuckKnee] : 1.0f);
    curve.mix = p[kDuckSidechainMix];
    curve.knee = p[kDuckKnee];
    if (channels == 2)
        DuckFrames<2>(state, curve, in, out, sideChain, length, channels);
    else if (channels == 1)
        DuckFrames<1>(state, curve, in, out, sideChain, length, channels);
    else
        DuckFrames<0>(state, curve, in, out, sideChain, length, channels);
}

// Copies the input through unchanged and adds it, scaled by the send level, to the target buffer,
// which must have room for length * channels samples.
void ProcessSend(MixerSendLevels& send, const float* in, float* out, unsigned length, int channels)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    const float wet = send.wetLevel.load(std::memory_order_relaxed);
    float level = send.sendLevel;
    // This ramp moves per sample, not per frame, and steps before use: from 0 to 1 over 4 samples
    // the levels are 0.25, 0.5, 0.75 and 1. An empty block leaves the level where it was, so the
    // ramp is still to come.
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

// Adds the side chain to the input sample by sample; a null side chain makes this a plain copy.
void ProcessReceive(const float* in, float* out, const float* sideChain, unsigned length, int channels)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (sideChain != nullptr ? sideChain[i] : 0.0f);
}

namespace
{
// Filled while GetDuckVolumeDefinition builds its definition, which then points here, so the table
// has to outlive every use of that definition. The descriptions below are indexed by the same
// parameter numbers and must keep their order.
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
    // The zeroing also supplies the terminators: strncpy copies at most size - 1 characters,
    // leaving the last byte 0 even for a name that is cut short.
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
    // Callbacks not assigned later stay null, as do the parameter fields of the effects without
    // parameters.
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
    // The state is constructed in labeled memory, so DuckRelease must run the destructor itself
    // and free with the same label; a plain delete would not match.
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
    // Clearing the pointer makes a second release do nothing and lets the other callbacks see that
    // the state is gone.
    state->effectdata = nullptr;
    return 0;
}

int DuckSetParameter(AudioEffectState* state, int index, float value)
{
    // An index out of range is ignored and still reported as 0, unlike in DuckGetParameter, which
    // returns 1 for it.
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
    // The envelope is a power and takes a factor of 10; the gain is an amplitude and takes 20.
    // Entries past the second are left as they were.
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
    // The send definition has no create callback, so effectdata must point to a MixerSendLevels
    // owned elsewhere. While it is null the signal passes through unchanged.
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
    // The lambda runs on the first call only, and C++ makes other threads wait for it, so the
    // parameter table is complete before anyone receives the definition.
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
    // The flag marks the effect as a side chain target; ReceiveProcess takes the signal to add
    // from sidechainbuffer.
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
    // Differs from the embedded fader in name alone. Whether a fader applies gain, meters or
    // detects silence is decided by the flags in its FaderState.
    static const AudioEffectDefinition definition = MakeDefinition("VUFader", &FaderProcess, 0);
    return definition;
}
