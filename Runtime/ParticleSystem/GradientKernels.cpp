/*
 * Computes packed 32-bit colours for four particles at a time. One family looks up prepared
 * OptimizedGradient tables; the other evaluates a MinMaxGradient according to its state. Whether a
 * gradient blends between keys or holds fixed colours is a template argument, and
 * SelectEvaluateColor32x4 reads the modes once and returns the matching function. Both families
 * mix a lower and an upper colour with ByteWeight and BlendBytes.
 */
#include "Runtime/ParticleSystem/GradientKernels.h"

#include <cmath>

#include "Runtime/ParticleSystem/MinMaxGradient.h"

namespace
{
// The result for lanes no key gives a colour to; with all bytes equal, channel order does not
// matter.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// While this is false, all four times lie past the key, so the lookups can skip it.
bool AnyLaneAtOrBelow(const float times[4], float keyTime)
{
    return times[0] <= keyTime || times[1] <= keyTime || times[2] <= keyTime || times[3] <= keyTime;
}

// Truncation of a factor in [0, 1] times 255, as the lanes convert it.
int32_t ByteWeight(float f)
{
    // 0.5 gives 127.5 and so 127. Negative values and NaN fail the test below and give 0; larger
    // values stop at 255.
    float scaled = f * 255.0f;
    return scaled > 0.0f ? static_cast<int32_t>(std::fmin(scaled, 255.0f)) : 0;
}

// Blends the four bytes separately, rounding by 128 before the division by 256. From 100 to 200
// with w = 127: (12700 + 128) >> 8 = 50, giving 150. Weight 0 returns lo exactly, while 255 from 0
// to 255 gives 254.
uint32_t BlendBytes(uint32_t lo, uint32_t hi, int32_t w)
{
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        int32_t a = static_cast<int32_t>((lo >> (8 * i)) & 0xFFu);
        int32_t b = static_cast<int32_t>((hi >> (8 * i)) & 0xFFu);
        result |= (static_cast<uint32_t>(a + (((b - a) * w + 128) >> 8)) & 0xFFu) << (8 * i);
    }
    return result;
}

// tables[0] is the upper gradient and tables[1] the lower, so a random factor of 0 gives the
// colour of tables[1].
template<bool MaxFixed, bool MinFixed>
void EvaluateTwoTables(const OptimizedGradient tables[2], const float times[4], const float random[4], uint32_t out[4])
{
    uint32_t hi[4], lo[4];
    if (MaxFixed)
        LookupOptimizedGradientFixed4(tables[0], times, hi);
    else
        LookupOptimizedGradientBlend4(tables[0], times, hi);
    if (MinFixed)
        LookupOptimizedGradientFixed4(tables[1], times, lo);
    else
        LookupOptimizedGradientBlend4(tables[1], times, lo);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = BlendBytes(lo[lane], hi[lane], ByteWeight(random[lane]));
}

// fixed has to agree with the gradient's own mode, as it alone chooses the evaluator here.
void EvaluateGradientLanes(const Gradient& gradient, bool fixed, const float times[4], uint32_t out[4])
{
    ColorRGBAf colors[4];
    if (fixed)
        Gradient::EvaluateFixed4(gradient, times, colors);
    else
        Gradient::EvaluateBlend4(gradient, times, colors);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = PackColor(colors[lane]);
}

template<bool MaxFixed, bool MinFixed>
void EvaluateMinMaxGradient4(const MinMaxGradient& gradient, const float times[4], const float random[4], uint32_t out[4])
{
    // Stands in for a null gradient pointer, so the cases below can use a reference without
    // testing.
    static const Gradient kDefault;
    const Gradient& maxGradient = gradient.maxGradient != nullptr ? *gradient.maxGradient : kDefault;
    switch (gradient.minMaxState)
    {
        case kMMGColor:
        {
            uint32_t packed = PackColor(gradient.maxColor);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = packed;
            return;
        }
        case kMMGGradient:
            EvaluateGradientLanes(maxGradient, MaxFixed, times, out);
            return;
        case kMMGTwoColors:
            // Blends in floating point and packs afterwards, unlike two gradients, which are
            // packed first and blended as bytes.
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = PackColor(gradient.minColor + (gradient.maxColor - gradient.minColor) * random[lane]);
            return;
        case kMMGTwoGradients:
        {
            const Gradient& minGradient = gradient.minGradient != nullptr ? *gradient.minGradient : kDefault;
            uint32_t lo[4], hi[4];
            // Both gradients are read at the particle's time; the random factor then sets the mix
            // between them.
            EvaluateGradientLanes(minGradient, MinFixed, times, lo);
            EvaluateGradientLanes(maxGradient, MaxFixed, times, hi);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = BlendBytes(lo[lane], hi[lane], ByteWeight(random[lane]));
            return;
        }
        default:
        {
            // A random colour: the gradient at the random factors, in its own mode.
            ColorRGBA32 colors[4];
            Gradient::Evaluate32x4(maxGradient, random, colors);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = colors[lane].GetUInt32();
            return;
        }
    }
}
}

void LookupOptimizedGradientBlend4(const OptimizedGradient& table, const float times[4], uint32_t out[4])
{
    bool done[4] = {false, false, false, false};
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = kWhite;
    const int count = table.count;
    // Blending needs a segment with two ends, so a table with fewer keys leaves white.
    if (count < 2)
        return;
    int i = 1;
    // Starts at the first segment whose end some lane has not passed; earlier ones would be
    // overwritten anyway.
    while (i < count && !AnyLaneAtOrBelow(times, table.times[i]))
        ++i;
    for (; i < count && !(done[0] && done[1] && done[2] && done[3]); ++i)
    {
        const uint32_t a = table.colors[i - 1].GetUInt32();
        const uint32_t b = table.colors[i].GetUInt32();
        for (int lane = 0; lane < 4; ++lane)
        {
            if (done[lane])
                continue;
            // A time before the segment clamps to 0 and takes the colour of its start. For a
            // segment starting at 0.25 with inverse step 2, time 0.5 gives 0.25 * 2 = 0.5 and
            // weight 127.
            float f = std::fmin(std::fmax(times[lane] - table.times[i - 1], 0.0f), 1.0f);
            out[lane] = BlendBytes(a, b, ByteWeight(f * table.inverseTimeSteps[i]));
        }
        // Strictly greater, so a lane exactly on a key moves on to the next segment and gets that
        // key's colour with weight 0. On the last key there is no next segment, and the colour
        // already written stays.
        for (int lane = 0; lane < 4; ++lane)
            done[lane] = done[lane] || table.times[i] > times[lane];
    }
}

void LookupOptimizedGradientFixed4(const OptimizedGradient& table, const float times[4], uint32_t out[4])
{
    bool done[4] = {false, false, false, false};
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = kWhite;
    const int count = table.count;
    int j = 0;
    while (j < count && !AnyLaneAtOrBelow(times, table.times[j]))
        ++j;
    for (; j < count && !(done[0] && done[1] && done[2] && done[3]); ++j)
    {
        const uint32_t color = table.colors[j].GetUInt32();
        for (int lane = 0; lane < 4; ++lane)
        {
            if (done[lane])
                continue;
            // Written before the test, so a lane at the last key's time keeps the last colour.
            out[lane] = color;
            done[lane] = table.times[j] > times[lane];
        }
    }
}

void EvaluateTwoOptimizedGradients(const OptimizedGradient tables[2], const float times[4], const float random[4], uint32_t out[4])
{
    EvaluateTwoTables<false, false>(tables, times, random, out);
}

// MaxFixed refers to tables[0], MinFixed in the next function to tables[1].
void EvaluateTwoOptimizedGradientsMaxFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                           uint32_t out[4])
{
    EvaluateTwoTables<true, false>(tables, times, random, out);
}

void EvaluateTwoOptimizedGradientsMinFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                           uint32_t out[4])
{
    EvaluateTwoTables<false, true>(tables, times, random, out);
}

void EvaluateTwoOptimizedGradientsBothFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                            uint32_t out[4])
{
    EvaluateTwoTables<true, true>(tables, times, random, out);
}

// This and the next three share one signature, so that SelectEvaluateColor32x4 can return any of
// them as a pointer.
void MinMaxGradient::EvaluateColor32x4(const MinMaxGradient& gradient, const float times[4], const float random[4], uint32_t out[4])
{
    EvaluateMinMaxGradient4<false, false>(gradient, times, random, out);
}

void MinMaxGradient::EvaluateColor32x4MaxFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                               uint32_t out[4])
{
    EvaluateMinMaxGradient4<true, false>(gradient, times, random, out);
}

void MinMaxGradient::EvaluateColor32x4MinFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                               uint32_t out[4])
{
    EvaluateMinMaxGradient4<false, true>(gradient, times, random, out);
}

void MinMaxGradient::EvaluateColor32x4BothFixed(const MinMaxGradient& gradient, const float times[4], const float random[4],
                                                uint32_t out[4])
{
    EvaluateMinMaxGradient4<true, true>(gradient, times, random, out);
}

// The choice holds for the gradient's current state, pointers and modes; after a change to one of
// these it has to be made again.
MinMaxGradient::EvaluateColor32x4Function MinMaxGradient::SelectEvaluateColor32x4(const MinMaxGradient& gradient)
{
    const uint16_t state = gradient.minMaxState;
    // The lower gradient counts just in the two-gradient state, and a null pointer counts as
    // blending.
    const bool minFixed = state == kMMGTwoGradients && gradient.minGradient != nullptr && gradient.minGradient->m_Mode != 0;
    const bool maxFixed = (state == kMMGGradient || state == kMMGTwoGradients || state == kMMGRandomColor) &&
                          gradient.maxGradient != nullptr && gradient.maxGradient->m_Mode != 0;
    // Tested first, because the two single tests below would also match this case.
    if (maxFixed && minFixed)
        return EvaluateColor32x4BothFixed;
    if (maxFixed)
        return EvaluateColor32x4MaxFixed;
    if (minFixed)
        return EvaluateColor32x4MinFixed;
    return EvaluateColor32x4;
}
