#pragma once
// Baking of clip curves into the dense sample table and the streamed key sequence.
// Curve columns: a float curve takes one index, a vector curve three, a rotation four.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Math/AnimationCurve.h"

namespace kolvex
{
// A curve to bake and the first column it fills.
struct DenseCurveSource
{
    const AnimationCurve* floatCurve = nullptr;
    const AnimationCurveVec3* vectorCurve = nullptr;
    const AnimationCurveQuat* rotationCurve = nullptr;
    uint32_t firstIndex = 0;
};

// max(2, ceil((stop - begin) × rate) + 1).
int32_t DenseFrameCount(float beginTime, float stopTime, float sampleRate);

// The most samples (frame count × curve count, a curve count of 0 counting as 1) a dense
// table may hold: 64 MiB of floats, minutes of a thousand curves at 60 frames a second. A
// stored clip's times and rate can ask for far more, up to 2^31 frames.
inline constexpr uint64_t kMaxDenseClipSamples = uint64_t(1) << 24;

// Fills `clip` with frame count × curve count samples. False, with `clip` left empty, when
// the table would exceed kMaxDenseClipSamples or the allocator is exhausted.
bool BuildDenseClip(DenseClip& clip, uint32_t curveCount, float sampleRate, float beginTime, float stopTime,
    const std::vector<DenseCurveSource>& curves, memory::RuntimeBaseAllocator& allocator);

struct StreamedKey
{
    float time;
    int32_t curveIndex;
    float coefficients[4]; // c3, c2, c1, c0
};

// The lowest float, the time of the key that holds a curve's first value before it starts.
inline constexpr float kStreamedStartTime = -3.4028235e38f;

void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurve& curve, int32_t curveIndex);
void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurveVec3& curve, int32_t curveIndex);
void AddStreamedKeys(std::vector<StreamedKey>& keys, const AnimationCurveQuat& curve, int32_t curveIndex);
// Discrete values: key 0 at the lowest time, key j at times[j], each constant at values[j].
void AddConstantStepKeys(std::vector<StreamedKey>& keys, const float* times, const float* values, uint32_t count, int32_t curveIndex);

// Sorts the keys by time, then curve index, and writes the frames with the end frame.
bool FinishStreamedClip(StreamedClip& clip, std::vector<StreamedKey>& keys, uint32_t curveCount, memory::RuntimeBaseAllocator& allocator);
} // namespace kolvex
