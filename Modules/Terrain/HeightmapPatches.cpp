// The per-patch tables of the heightmap's quad tree: geometric error, height range and
// the bounding box made from it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/StoredCountProduct.h"

namespace
{
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using SampleLanes = int16_t __attribute__((vector_size(16)));
using FourSamples = int16_t __attribute__((vector_size(8)));
constexpr int kLanes = 4;

FloatLanes Broadcast(float value)
{
    return FloatLanes{value, value, value, value};
}

// Four consecutive samples as floats: each 16-bit sample doubled into a 32-bit lane and
// shifted down with its sign.
FloatLanes LoadSampleLanes(const int16_t* samples)
{
    FourSamples four;
    std::memcpy(&four, samples, sizeof(four));
    const SampleLanes doubled = __builtin_shufflevector(four, four, 0, 0, 1, 1, 2, 2, 3, 3);
    IntLanes words;
    std::memcpy(&words, &doubled, sizeof(words));
    return __builtin_convertvector(words >> 16, FloatLanes);
}

FloatLanes AbsoluteLanes(FloatLanes value)
{
    IntLanes bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits &= 0x7fffffff;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

FloatLanes MaxLanes(FloatLanes a, FloatLanes b)
{
    return a > b ? a : b;
}

// One cell of a level's grid: its corner height and the slopes of its bilinear interpolant,
// each already divided by the step (or its square). Dividing by a power of two only moves
// the exponent, so (u·d)/step and u·(d/step) round alike and the interpolant keeps the bits
// of the form that divides last.
struct InterpolantCell
{
    float h00, dz, dx, twist;
};

InterpolantCell MakeInterpolantCell(const int16_t* low, const int16_t* high, int step, float invStep, float invStepSquared)
{
    const float h00 = float(low[0]), h10 = float(low[step]);
    const float h01 = float(high[0]), h11 = float(high[step]);
    return {h00, (h01 - h00) * invStep, (h10 - h00) * invStep, (h11 - h10 - h01 + h00) * invStepSquared};
}

// |interpolant − sample| at offsets (u, v) of the cell, summed in the order
// h00 + v·dz + u·dx + u·v·twist.
float InterpolantError(const InterpolantCell& cell, float u, float v, int16_t sample)
{
    const float value = cell.h00 + v * cell.dz + u * cell.dx + u * v * cell.twist;
    return std::fabs(value - float(sample));
}

float HorizontalMax(FloatLanes lanes)
{
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

// The cells of one row of cells laid out per group of four columns, for steps shorter than
// eight columns, where a group spans several cells: each lane carries its own cell's values
// and its offset in the cell.
struct InterpolantGroup
{
    FloatLanes h00, dz, offsetDx, offset, twist;
};

// The largest distance of the samples of the 16 × 16-cell patch at (originX, originZ)
// from the bilinear interpolant of the cell of side 2^level each lies in; the last row and
// column belong to the last cell.
float LargestInterpolantError(const int16_t* heights, size_t width, int originX, int originZ, int level)
{
    const int step = 1 << level;
    const float invStep = 1.0f / float(step);
    const float invStepSquared = invStep * invStep;
    const int span = 16 * step;
    FloatLanes largest = Broadcast(0.0f), largestOther = Broadcast(0.0f);
    float largestSingle = 0.0f;
    InterpolantCell cells[16];
    InterpolantGroup groups[16];
    const FloatLanes laneOffsets = {0.0f, 1.0f, 2.0f, 3.0f};
    for (int cellZ = 0; cellZ < 16; ++cellZ)
    {
        const int16_t* low = heights + size_t(originZ + cellZ * step) * width + size_t(originX);
        const int16_t* high = low + size_t(step) * width;
        for (int cellX = 0; cellX < 16; ++cellX)
            cells[cellX] = MakeInterpolantCell(low + cellX * step, high + cellX * step, step, invStep, invStepSquared);
        const bool grouped = step < 2 * kLanes;
        if (grouped)
            for (int group = 0; group < span / kLanes; ++group)
            {
                float h00[kLanes], dz[kLanes], offsetDx[kLanes], offset[kLanes], twist[kLanes];
                for (int lane = 0; lane < kLanes; ++lane)
                {
                    const int column = group * kLanes + lane;
                    const InterpolantCell& cell = cells[column >> level];
                    offset[lane] = float(column & (step - 1));
                    h00[lane] = cell.h00;
                    dz[lane] = cell.dz;
                    offsetDx[lane] = offset[lane] * cell.dx;
                    twist[lane] = cell.twist;
                }
                InterpolantGroup& g = groups[group];
                std::memcpy(&g.h00, h00, sizeof(g.h00));
                std::memcpy(&g.dz, dz, sizeof(g.dz));
                std::memcpy(&g.offsetDx, offsetDx, sizeof(g.offsetDx));
                std::memcpy(&g.offset, offset, sizeof(g.offset));
                std::memcpy(&g.twist, twist, sizeof(g.twist));
            }
        const int lastRow = cellZ == 15 ? step : step - 1;
        for (int row = 0; row <= lastRow; ++row)
        {
            const float v = float(row);
            const int16_t* samples = heights + size_t(originZ + cellZ * step + row) * width + size_t(originX);
            if (grouped)
            {
                for (int group = 0; group < span / kLanes; ++group)
                {
                    const InterpolantGroup& g = groups[group];
                    const FloatLanes value = ((g.h00 + v * g.dz) + g.offsetDx) + (g.offset * v) * g.twist;
                    largest = MaxLanes(AbsoluteLanes(value - LoadSampleLanes(samples + group * kLanes)), largest);
                }
            }
            else
            {
                // Eight columns a step: offsets and their products with v stay whole numbers
                // well inside a float's exact range, so adding to them is exact.
                const FloatLanes rowOffsetsV = laneOffsets * v;
                const FloatLanes offsetStepV = Broadcast(float(2 * kLanes) * v);
                const int16_t* cellSamples = samples;
                for (int cellX = 0; cellX < 16; ++cellX, cellSamples += step)
                {
                    const InterpolantCell& cell = cells[cellX];
                    const FloatLanes edge = Broadcast(cell.h00 + v * cell.dz);
                    const FloatLanes dx = Broadcast(cell.dx), twist = Broadcast(cell.twist);
                    FloatLanes offsets = laneOffsets, offsetsV = rowOffsetsV;
                    FloatLanes otherOffsets = laneOffsets + float(kLanes), otherOffsetsV = rowOffsetsV + Broadcast(float(kLanes) * v);
                    for (int u = 0; u < step; u += 2 * kLanes)
                    {
                        const FloatLanes value = (edge + offsets * dx) + offsetsV * twist;
                        const FloatLanes otherValue = (edge + otherOffsets * dx) + otherOffsetsV * twist;
                        largest = MaxLanes(AbsoluteLanes(value - LoadSampleLanes(cellSamples + u)), largest);
                        largestOther = MaxLanes(AbsoluteLanes(otherValue - LoadSampleLanes(cellSamples + u + kLanes)), largestOther);
                        offsets += float(2 * kLanes);
                        otherOffsets += float(2 * kLanes);
                        offsetsV += offsetStepV;
                        otherOffsetsV += offsetStepV;
                    }
                }
            }
            largestSingle = std::max(largestSingle, InterpolantError(cells[15], float(step), v, samples[span]));
        }
    }
    return std::max(largestSingle, HorizontalMax(MaxLanes(largest, largestOther)));
}
} // namespace

int Heightmap::GetPatchCount(int levels)
{
    int count = 0;
    for (int level = 0; level <= levels; ++level)
    {
        const int side = 1 << (levels - level);
        count += side * side;
    }
    return count;
}

int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int l = 0; l < level; ++l)
    {
        const int side = 1 << (m_Levels - l);
        offset += side * side;
    }
    return offset + x + y * (1 << (m_Levels - level));
}

float Heightmap::GetPatchError(int x, int y, int level) const
{
    const size_t index = size_t(GetPatchIndex(x, y, level));
    return index < m_PrecomputedError.size() ? m_PrecomputedError[index] * m_Scale.y : 0.0f;
}

AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    const size_t index = size_t(GetPatchIndex(x, y, level));
    float minimum = 0.0f;
    float maximum = 0.0f;
    if (2 * index + 1 < m_MinMaxPatchHeights.size())
    {
        minimum = m_MinMaxPatchHeights[2 * index];
        maximum = m_MinMaxPatchHeights[2 * index + 1];
    }
    const float span = float(16 << level);
    const float a = float(x) * span, b = float(x + 1) * span;
    const float c = float(y) * span, d = float(y + 1) * span;
    const Vector3f multiplier = m_Owner != nullptr ? m_Owner->GetBoundsMultiplier() : Vector3f(1, 1, 1);
    const Vector3f center((a + b) * m_Scale.x / 2.0f, (minimum + maximum) * m_Scale.y / 2.0f, (c + d) * m_Scale.z / 2.0f);
    // A flat patch keeps a sliver of height so that it never culls as empty.
    const Vector3f extent((b - a) * m_Scale.x / 2.0f * multiplier.x, std::max((maximum - minimum) * m_Scale.y / 2.0f, 0.0001f) * multiplier.y,
                          (d - c) * m_Scale.z / 2.0f * multiplier.z);
    return AABB(center, extent);
}

void Heightmap::ComputePatchError(int x, int y, int level)
{
    float& error = m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
    if (level == 0)
    {
        error = 0.0f;
        return;
    }
    const int step = 1 << level;
    error = LargestInterpolantError(m_Heights.data(), size_t(m_Width), 16 * x * step, 16 * y * step, level) / kHeightmapSampleMax;
}

void Heightmap::ComputePatchMinMax(int x, int y, int level)
{
    const size_t index = size_t(GetPatchIndex(x, y, level));
    float minimum, maximum;
    if (level == 0)
    {
        int low = 32767, high = -32768;
        for (int z = 16 * y; z <= 16 * y + 16; ++z)
            for (int sx = 16 * x; sx <= 16 * x + 16; ++sx)
            {
                const int sample = GetSample(sx, z);
                low = std::min(low, sample);
                high = std::max(high, sample);
            }
        minimum = float(low) / kHeightmapSampleMax;
        maximum = float(high) / kHeightmapSampleMax;
    }
    else
    {
        minimum = 3.0e38f;
        maximum = -3.0e38f;
        for (int child = 0; child < 4; ++child)
        {
            const size_t c = size_t(GetPatchIndex(2 * x + (child & 1), 2 * y + (child >> 1), level - 1));
            minimum = std::min(minimum, m_MinMaxPatchHeights[2 * c]);
            maximum = std::max(maximum, m_MinMaxPatchHeights[2 * c + 1]);
        }
    }
    m_MinMaxPatchHeights[2 * index] = minimum;
    m_MinMaxPatchHeights[2 * index + 1] = maximum;
}

void Heightmap::UpdatePatchData(int x0, int y0, int width, int height)
{
    const size_t patches = size_t(GetPatchCount(m_Levels));
    if (m_Width != 16 * (1 << m_Levels) + 1 || m_Height != m_Width || StoredCountProduct({m_Width, m_Height}) != m_Heights.size() ||
        m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != 2 * patches)
        return;
    // Levels go upwards so that each reads the fresh ranges of the one below. A patch's
    // reach is taken as 17 steps so that regions touching its far edge count.
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level;
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
        {
            const int rowStart = 16 * y * step;
            if (rowStart > y0 + height || rowStart + 17 * step < y0)
                continue;
            for (int x = 0; x < side; ++x)
            {
                const int columnStart = 16 * x * step;
                if (columnStart > x0 + width || columnStart + 17 * step < x0)
                    continue;
                ComputePatchError(x, y, level);
                ComputePatchMinMax(x, y, level);
            }
        }
    }
}
