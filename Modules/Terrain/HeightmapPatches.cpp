// The per-patch tables of the heightmap's quad tree: geometric error, height range and
// the bounding box made from it.

#include <algorithm>
#include <cmath>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/StoredCountProduct.h"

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
    // Every sample of the patch against the bilinear interpolant of the level's cell it
    // lies in; the last row and column belong to the last cell.
    const int step = 1 << level;
    const int originX = 16 * x * step;
    const int originZ = 16 * y * step;
    const float invStep = 1.0f / float(step);
    const float invStepSquared = invStep * invStep;
    float largest = 0.0f;
    for (int pz = 0; pz <= 16 * step; ++pz)
    {
        const int cellZ = std::min(pz / step, 15);
        const float v = float(pz - cellZ * step);
        for (int px = 0; px <= 16 * step; ++px)
        {
            const int cellX = std::min(px / step, 15);
            const float u = float(px - cellX * step);
            const int sx = originX + cellX * step;
            const int sz = originZ + cellZ * step;
            const float h00 = float(GetSample(sx, sz));
            const float h10 = float(GetSample(sx + step, sz));
            const float h01 = float(GetSample(sx, sz + step));
            const float h11 = float(GetSample(sx + step, sz + step));
            const float value = h00 + v * (h01 - h00) * invStep + u * (h10 - h00) * invStep + u * v * (h11 - h10 - h01 + h00) * invStepSquared;
            largest = std::max(largest, std::fabs(value - float(GetSample(originX + px, originZ + pz))));
        }
    }
    error = largest / kHeightmapSampleMax;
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
