/*
 * Turns animation curves into the two varying parts of a clip. BuildDenseClip evaluates its source
 * curves at a fixed rate into one frame-major table, while AddStreamedKeys and AddConstantStepKeys
 * append cubic or constant keys to a caller-owned vector. That vector may gather keys of many
 * curves in no particular order; FinishStreamedClip then sorts it and writes the frames, so it has
 * to come last. Vector and rotation curves are split into scalar columns here, in the order x, y,
 * z, w. The arrays come from the allocator passed in and belong to the clip afterwards.
 */
#include "Runtime/Animation/Evaluation/ClipBaking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kolvex
{
namespace
{
void Components(float value, float* out) { out[0] = value; }
void Components(const Vector3f& value, float* out)
{
    out[0] = value.x, out[1] = value.y, out[2] = value.z;
}
void Components(const Quaternionf& value, float* out)
{
    out[0] = value.x, out[1] = value.y, out[2] = value.z, out[3] = value.w;
}

// Number of scalar columns a curve value takes: one unless specialised below. It has to match the
// number of floats the Components overload for that type writes.
template<typename T>
constexpr int kComponentCount = 1;
template<>
constexpr int kComponentCount<Vector3f> = 3;
template<>
constexpr int kComponentCount<Quaternionf> = 4;

// With the three upper coefficients zero the cubic gives the value at whatever distance from the
// key, so the key holds until the next one of its curve.
void PushConstant(std::vector<StreamedKey>& keys, float time, int32_t curveIndex, float value)
{
    keys.push_back({time, curveIndex, {0, 0, 0, value}});
}

// Writes one cubic per component for the segment between neighbouring keys, framed by a constant
// key before the first and one at the last. A curve with no keys adds nothing.
template<typename T>
void AddKeysOfCurve(std::vector<StreamedKey>& keys, const AnimationCurveTpl<T>& curve, int32_t curveIndex)
{
    constexpr int n = kComponentCount<T>;
    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return;
    const auto& first = curve.GetKey(0);
    float value[4], nextValue[4], outSlope[4], inSlope[4];
    // Gives times before the first key its value. A curve whose first key already sits at the
    // lowest float needs no such lead, and a second key there would share its time and curve
    // index.
    if (first.time != kStreamedStartTime)
    {
        Components(first.value, value);
        for (int c = 0; c < n; ++c)
            PushConstant(keys, kStreamedStartTime, curveIndex + c, value[c]);
    }
    for (int j = 0; j + 1 < keyCount; ++j)
    {
        const auto& lhs = curve.GetKey(j);
        const auto& rhs = curve.GetKey(j + 1);
        Components(lhs.value, value);
        Components(rhs.value, nextValue);
        Components(lhs.outSlope, outSlope);
        Components(rhs.inSlope, inSlope);
        // The floor keeps the divisions by dt² and dt³ finite when two keys share a time or nearly
        // do.
        const float dt = std::max(rhs.time - lhs.time, 0.0001f);
        for (int c = 0; c < n; ++c)
        {
            const float m0 = outSlope[c], m1 = inSlope[c];
            // An infinite slope marks a step. Put through the formulas below it would give
            // infinite or NaN coefficients, so the segment holds the left value instead.
            if (m0 == std::numeric_limits<float>::infinity() || m1 == std::numeric_limits<float>::infinity())
            {
                PushConstant(keys, lhs.time, curveIndex + c, value[c]);
                continue;
            }
            const float dv = nextValue[c] - value[c];
            const float c3 = (m0 * dt + m1 * dt - 2 * dv) / (dt * dt * dt);
            const float c2 = (3 * dv - 2 * m0 * dt - m1 * dt) / (dt * dt);
            keys.push_back({lhs.time, curveIndex + c, {c3, c2, m0, value[c]}});
        }
    }
    // The closing key stops the last cubic from running on past the end of the curve.
    const auto& last = curve.GetKey(keyCount - 1);
    Components(last.value, value);
    for (int c = 0; c < n; ++c)
        PushConstant(keys, last.time, curveIndex + c, value[c]);
}
} // namespace

int32_t DenseFrameCount(float beginTime, float stopTime, float sampleRate)
{
    const float frames = std::ceil((stopTime - beginTime) * sampleRate) + 1;
    // Written as a negation so that a NaN count also yields 2.
    if (!(frames > 2))
        return 2;
    // Converting a float beyond the int32_t range is undefined, so large and infinite counts are
    // capped first.
    return frames >= float(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(frames);
}

bool BuildDenseClip(DenseClip& clip, uint32_t curveCount, float sampleRate, float beginTime, float stopTime,
    const std::vector<DenseCurveSource>& curves, memory::RuntimeBaseAllocator& allocator)
{
    clip = DenseClip{};
    const int32_t frameCount = DenseFrameCount(beginTime, stopTime, sampleRate);
    // Frames are counted even without curves: each is evaluated.
    const uint64_t sampleCount = uint64_t(frameCount) * curveCount;
    // Tested in 64 bits and before allocating; passing it also means the narrowing of sampleCount
    // below loses nothing.
    if (uint64_t(frameCount) * std::max<uint64_t>(curveCount, 1) > kMaxDenseClipSamples)
        return false;
    clip.m_FrameCount = frameCount;
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    if (!AllocateCountedArray(clip.m_SampleArray, uint32_t(sampleCount), allocator, 4))
    {
        clip = DenseClip{};
        return false;
    }
    float* samples = clip.m_SampleArray.begin();
    for (const DenseCurveSource& source : curves)
    {
        const uint32_t width = source.floatCurve ? 1 : source.vectorCurve ? 3 : source.rotationCurve ? 4 : 0;
        // A source without a curve, or one whose columns would run past the row, is skipped.
        if (width == 0 || source.firstIndex + width > curveCount)
            continue;
        for (int32_t f = 0; f < clip.m_FrameCount; ++f)
        {
            // Computed from the frame index, so rounding does not build up. The last frame may lie
            // past stopTime: 0 to 1.01 at 30 ends with frame 31, at about 1.033.
            const float time = beginTime + float(f) / sampleRate;
            float* out = samples + size_t(f) * curveCount + source.firstIndex;
            if (source.floatCurve)
                Components(source.floatCurve->Evaluate(time), out);
            else if (source.vectorCurve)
                Components(source.vectorCurve->Evaluate(time), out);
            else
                Components(source.rotationCurve->Evaluate(time), out);
        }
    }
    return true;
}

void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurve& curve, int32_t curveIndex) { AddKeysOfCurve(keys, curve, curveIndex); }
void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurveVec3& curve, int32_t curveIndex) { AddKeysOfCurve(keys, curve, curveIndex); }
void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurveQuat& curve, int32_t curveIndex) { AddKeysOfCurve(keys, curve, curveIndex); }

// times[0] is never read, because the first value also has to cover the time before it.
void AddConstantStepKeys(std::vector<StreamedKey>& keys, const float* times, const float* values, uint32_t count, int32_t curveIndex)
{
    for (uint32_t j = 0; j < count; ++j)
        PushConstant(keys, j == 0 ? kStreamedStartTime : times[j], curveIndex, values[j]);
}

// Reorders the caller's keys in place.
bool FinishStreamedClip(StreamedClip& clip, std::vector<StreamedKey>& keys, uint32_t curveCount, memory::RuntimeBaseAllocator& allocator)
{
    std::sort(keys.begin(), keys.end(), [](const StreamedKey& a, const StreamedKey& b) {
        return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex);
    });
    std::vector<uint32_t> words;
    words.reserve(keys.size() * 5 + 4);
    auto pushFloat = [&](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        words.push_back(bits);
    };
    for (size_t begin = 0; begin < keys.size();)
    {
        size_t end = begin;
        // The sort has put equal times side by side, so one forward scan finds the keys that share
        // a frame.
        while (end < keys.size() && keys[end].time == keys[begin].time)
            ++end;
        pushFloat(keys[begin].time);
        words.push_back(uint32_t(end - begin));
        for (size_t k = begin; k < end; ++k)
        {
            words.push_back(uint32_t(keys[k].curveIndex));
            for (float coefficient : keys[k].coefficients)
                pushFloat(coefficient);
        }
        begin = end;
    }
    // The sampler stops at this frame for any finite time, since infinity is never at or before
    // it.
    pushFloat(std::numeric_limits<float>::infinity());
    words.push_back(0);

    clip.curveCount = curveCount;
    if (!AllocateCountedArray(clip.data, uint32_t(words.size()), allocator, 4))
        return false;
    std::memcpy(clip.data.begin(), words.data(), words.size() * 4);
    return true;
}
} // namespace kolvex
