// The per-patch tables of the heightmap's quad tree: geometric error, height range and
// the bounding box made from it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/StoredCountProduct.h"
#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/FourLanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
using FloatLanes = FourLanes::Lanes4;
using IntLanes = FourLanes::Bits4;
using SampleLanes = int16_t __attribute__((vector_size(16)));
using FourSamples = int16_t __attribute__((vector_size(8)));
constexpr int kLanes = 4;
// Rows of samples one sweep of the patch errors keeps in the cache for all levels. The band's
// size grows with the heightmap's side, 64 bytes per sample of a row: 256 KiB for a side of
// 4097 samples, 1 MiB for the largest side, 16385.
constexpr int kPatchBandRows = 32;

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

// The 16 cells of one row of a level's grid, four to a group of lanes: corner height and
// the slopes of each cell's bilinear interpolant, already divided by the step (or its
// square). Dividing by a power of two only moves the exponent, so (u·d)/step and
// u·(d/step) round alike and the interpolant keeps the bits of the form that divides last.
struct InterpolantCells
{
    FloatLanes h00[4], dz[4], dx[4], twist[4];
};

// The 17 corners of a row of cells: every step-th sample.
void LoadCorners(const int16_t* row, int step, float (&corners)[20])
{
    for (int c = 0; c <= 16; ++c)
        corners[c] = float(row[c * step]);
    corners[17] = corners[18] = corners[19] = 0.0f;
}

void MakeInterpolantCells(const float (&low)[20], const float (&high)[20], float invStep, float invStepSquared, InterpolantCells& cells)
{
    for (int k = 0; k < 4; ++k)
    {
        const FloatLanes h00 = FourLanes::Load4(low + 4 * k), h10 = FourLanes::Load4(low + 4 * k + 1);
        const FloatLanes h01 = FourLanes::Load4(high + 4 * k), h11 = FourLanes::Load4(high + 4 * k + 1);
        cells.h00[k] = h00;
        cells.dz[k] = (h01 - h00) * invStep;
        cells.dx[k] = (h10 - h00) * invStep;
        cells.twist[k] = (h11 - h10 - h01 + h00) * invStepSquared;
    }
}

// |interpolant − sample| of the last cell of the row at offsets (u, v), summed in the order
// h00 + v·dz + u·dx + u·v·twist.
float LastCellError(const InterpolantCells& cells, float u, float v, int16_t sample)
{
    const float value = cells.h00[3][3] + v * cells.dz[3][3] + u * cells.dx[3][3] + u * v * cells.twist[3][3];
    return std::fabs(value - float(sample));
}

float HorizontalMax(FloatLanes lanes)
{
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

// Four columns of one row against their cells' interpolants: edge = h00 + v·dz of each
// lane's cell, offsets its u and offsetsV its u·v.
FloatLanes GroupError(FloatLanes edge, FloatLanes dx, FloatLanes twist, FloatLanes offsets, FloatLanes offsetsV, const int16_t* samples)
{
    const FloatLanes value = (edge + offsets * dx) + offsetsV * twist;
    return FourLanes::Abs4(value - LoadSampleLanes(samples));
}

// The rows of a patch that one call walks: rows first..last of the patch (0 its top row,
// 16·step its bottom one), met cell row by cell row.
struct PatchRows
{
    int first, last;
};

// The rows of cell row cellZ that lie in the range; the bottom row of the patch belongs to
// its last cell row.
void RowsOfCellRow(PatchRows rows, int cellZ, int step, int& begin, int& end)
{
    begin = std::max(rows.first - cellZ * step, 0);
    end = std::min(rows.last - cellZ * step, cellZ == 15 ? step : step - 1);
}

// The eight-lane forms of the row walks: the same products and sums lane for lane as the
// four-lane ones. Each cell row's h00 + v·dz, dx and twist of the 16 cells are spread over the
// lanes of its columns; distances go into two sets of lanes kept apart, so that successive
// groups do not wait for each other's maximum.
// Cleared by tests to run the four-lane form on any processor.
bool s_WideLanesAllowed = true;

#if defined(__x86_64__) || defined(__i386__)
using WideLanes = float __attribute__((vector_size(32)));
using WideBits = int32_t __attribute__((vector_size(32)));
constexpr int kWideLanes = 8;

bool UseWideLanes()
{
    return ProcessorHasEightLanes() && s_WideLanesAllowed;
}

// |value − sample| of eight consecutive samples. The samples are widened by the one
// instruction that sign-extends eight at once: the generic conversion is split in halves.
__attribute__((target("avx2"), always_inline)) inline WideLanes WideDistance(WideLanes value, const int16_t* samples)
{
    const __m256i widened = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
    WideBits words;
    std::memcpy(&words, &widened, sizeof(words));
    const WideLanes difference = value - __builtin_convertvector(words, WideLanes);
    WideBits bits;
    std::memcpy(&bits, &difference, sizeof(bits));
    bits &= 0x7fffffff;
    WideLanes result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

__attribute__((target("avx2"), always_inline)) inline WideLanes WideMax(WideLanes value, WideLanes best)
{
    return value > best ? value : best;
}

// Lane i of eight columns that start at cell `kFirstCell` of eight, each cell kStep columns wide.
template<int kFirstCell, int kStep>
__attribute__((target("avx2"), always_inline)) inline WideLanes SpreadCells(WideLanes cells)
{
    return __builtin_shufflevector(cells, cells, kFirstCell, kFirstCell + 1 / kStep, kFirstCell + 2 / kStep, kFirstCell + 3 / kStep, kFirstCell + 4 / kStep,
                                   kFirstCell + 5 / kStep, kFirstCell + 6 / kStep, kFirstCell + 7 / kStep);
}

// Group kGroup of eight columns of eight cells of at most eight samples each: offsets holds
// each lane's u and offsetsV its u·v.
template<int kStep, int kGroup>
__attribute__((target("avx2"), always_inline)) inline void SmallCellsGroup(WideLanes edges, WideLanes dx, WideLanes twist, WideLanes offsets,
                                                                           WideLanes offsetsV, const int16_t* samples, WideLanes& best, WideLanes& otherBest)
{
    constexpr int kFirstCell = kGroup * kWideLanes / kStep;
    const WideLanes value =
        (SpreadCells<kFirstCell, kStep>(edges) + offsets * SpreadCells<kFirstCell, kStep>(dx)) + offsetsV * SpreadCells<kFirstCell, kStep>(twist);
    WideLanes& kept = (kGroup & 1) != 0 ? otherBest : best;
    kept = WideMax(WideDistance(value, samples + kGroup * kWideLanes), kept);
}

template<int kStep, int... kGroups>
__attribute__((target("avx2"), always_inline)) inline void SmallCellsRow(WideLanes edges, WideLanes dx, WideLanes twist, WideLanes offsets, WideLanes offsetsV,
                                                                         const int16_t* samples, WideLanes& best, WideLanes& otherBest,
                                                                         std::integer_sequence<int, kGroups...>)
{
    (SmallCellsGroup<kStep, kGroups>(edges, dx, twist, offsets, offsetsV, samples, best, otherBest), ...);
}

// One row of the 16 cells of two, four or eight samples each, eight cells at a time.
template<int kStep>
__attribute__((target("avx2"), always_inline)) inline void WideSmallCellsRow(const float (&edges)[16], const InterpolantCells& cells, float v,
                                                                             const int16_t* samples, WideLanes& best, WideLanes& otherBest)
{
    WideLanes offsets;
    for (int lane = 0; lane < kWideLanes; ++lane)
        offsets[lane] = float(lane % kStep);
    const WideLanes offsetsV = offsets * v;
    for (int half = 0; half < 2; ++half)
    {
        WideLanes halfEdges, dx, twist;
        std::memcpy(&halfEdges, edges + kWideLanes * half, sizeof(halfEdges));
        std::memcpy(&dx, &cells.dx[2 * half], sizeof(dx));
        std::memcpy(&twist, &cells.twist[2 * half], sizeof(twist));
        SmallCellsRow<kStep>(halfEdges, dx, twist, offsets, offsetsV, samples + kWideLanes * kStep * half, best, otherBest,
                             std::make_integer_sequence<int, kStep>());
    }
}

// One row of the 16 cells of at least 16 samples each, sixteen samples a step.
__attribute__((target("avx2"), always_inline)) inline void WideLargeCellsRow(const float (&edges)[16], const InterpolantCells& cells, int step, float v,
                                                                             const int16_t* samples, WideLanes& best, WideLanes& otherBest)
{
    float dx[16], twist[16];
    std::memcpy(dx, cells.dx, sizeof(dx));
    std::memcpy(twist, cells.twist, sizeof(twist));
    const WideLanes laneOffsets = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    const WideLanes rowOffsetsV = laneOffsets * v;
    const WideLanes otherRowOffsetsV = rowOffsetsV + float(kWideLanes) * v;
    const float offsetStepV = float(2 * kWideLanes) * v;
    const int16_t* cellSamples = samples;
    for (int cellX = 0; cellX < 16; ++cellX, cellSamples += step)
    {
        const WideLanes edge = WideLanes{} + edges[cellX], cellDx = WideLanes{} + dx[cellX], cellTwist = WideLanes{} + twist[cellX];
        WideLanes offsets = laneOffsets, offsetsV = rowOffsetsV;
        WideLanes otherOffsets = laneOffsets + float(kWideLanes), otherOffsetsV = otherRowOffsetsV;
        for (int u = 0; u < step; u += 2 * kWideLanes)
        {
            best = WideMax(WideDistance((edge + offsets * cellDx) + offsetsV * cellTwist, cellSamples + u), best);
            otherBest = WideMax(WideDistance((edge + otherOffsets * cellDx) + otherOffsetsV * cellTwist, cellSamples + u + kWideLanes), otherBest);
            offsets += float(2 * kWideLanes);
            otherOffsets += float(2 * kWideLanes);
            offsetsV += offsetStepV;
            otherOffsetsV += offsetStepV;
        }
    }
}

// The 17 corners of a row of cells in lanes: corners 0-7, 8-15 and the last.
struct WideCorners
{
    WideLanes first, second;
    float last;
};

__attribute__((target("avx2"), always_inline)) inline WideLanes WideBroadcast(float value)
{
    return WideLanes{value, value, value, value, value, value, value, value};
}

// Every step-th sample of the row, converted in registers: the cells are made from them
// without reading back what was just stored.
__attribute__((target("avx2"), always_inline)) inline WideCorners WideLoadCorners(const int16_t* row, int step)
{
    WideCorners corners;
    if (step == 2)
    {
        // Every other sample is the low half of a 32-bit word, sign-extended here.
        using WideWords = uint32_t __attribute__((vector_size(32)));
        WideWords low, high;
        std::memcpy(&low, row, sizeof(low));
        std::memcpy(&high, row + 16, sizeof(high));
        const WideBits lowBits = (WideBits)(low << 16) >> 16, highBits = (WideBits)(high << 16) >> 16;
        corners.first = __builtin_convertvector(lowBits, WideLanes);
        corners.second = __builtin_convertvector(highBits, WideLanes);
    }
    else
    {
        corners.first = WideLanes{float(row[0]),        float(row[step]),     float(row[2 * step]), float(row[3 * step]),
                                  float(row[4 * step]), float(row[5 * step]), float(row[6 * step]), float(row[7 * step])};
        corners.second = WideLanes{float(row[8 * step]),  float(row[9 * step]),  float(row[10 * step]), float(row[11 * step]),
                                   float(row[12 * step]), float(row[13 * step]), float(row[14 * step]), float(row[15 * step])};
    }
    corners.last = float(row[16 * step]);
    return corners;
}

// The cells between two rows of corners, as MakeInterpolantCells makes them, eight at a time.
__attribute__((target("avx2"), always_inline)) inline void WideMakeInterpolantCells(const WideCorners& low, const WideCorners& high, float invStep,
                                                                                    float invStepSquared, InterpolantCells& cells)
{
    const WideLanes lows[2] = {low.first, low.second}, highs[2] = {high.first, high.second};
    const WideLanes lowNext[2] = {__builtin_shufflevector(low.first, low.second, 1, 2, 3, 4, 5, 6, 7, 8),
                                  __builtin_shufflevector(low.second, WideBroadcast(low.last), 1, 2, 3, 4, 5, 6, 7, 8)};
    const WideLanes highNext[2] = {__builtin_shufflevector(high.first, high.second, 1, 2, 3, 4, 5, 6, 7, 8),
                                   __builtin_shufflevector(high.second, WideBroadcast(high.last), 1, 2, 3, 4, 5, 6, 7, 8)};
    for (int half = 0; half < 2; ++half)
    {
        const WideLanes h00 = lows[half], h10 = lowNext[half], h01 = highs[half], h11 = highNext[half];
        const WideLanes dz = (h01 - h00) * invStep, dx = (h10 - h00) * invStep, twist = (h11 - h10 - h01 + h00) * invStepSquared;
        std::memcpy(&cells.h00[2 * half], &h00, sizeof(h00));
        std::memcpy(&cells.dz[2 * half], &dz, sizeof(dz));
        std::memcpy(&cells.dx[2 * half], &dx, sizeof(dx));
        std::memcpy(&cells.twist[2 * half], &twist, sizeof(twist));
    }
}

// The largest distance of the rows' samples of the 16 × 16-cell patch at (originX, originZ)
// from the bilinear interpolant of the cell of side 2^level (at least 2) each lies in.
__attribute__((target("avx2"))) float WidePatchRowsError(const int16_t* heights, size_t width, int originX, int originZ, int level, PatchRows rows)
{
    const int step = 1 << level;
    const float invStep = 1.0f / float(step);
    const float invStepSquared = invStep * invStep;
    const int span = 16 * step;
    WideLanes best = {}, otherBest = {};
    float largestSingle = 0.0f;
    InterpolantCells cells;
    const int firstCell = std::min(rows.first / step, 15), lastCell = std::min(rows.last / step, 15);
    WideCorners low = WideLoadCorners(heights + size_t(originZ + firstCell * step) * width + size_t(originX), step);
    for (int cellZ = firstCell; cellZ <= lastCell; ++cellZ)
    {
        // The top corners of this row of cells are the bottom ones of the next.
        const WideCorners high = WideLoadCorners(heights + size_t(originZ + (cellZ + 1) * step) * width + size_t(originX), step);
        WideMakeInterpolantCells(low, high, invStep, invStepSquared, cells);
        const WideLanes h00[2] = {low.first, low.second};
        WideLanes dz[2];
        std::memcpy(dz, cells.dz, sizeof(dz));
        low = high;
        int rowBegin, rowEnd;
        RowsOfCellRow(rows, cellZ, step, rowBegin, rowEnd);
        for (int row = rowBegin; row <= rowEnd; ++row)
        {
            const float v = float(row);
            const int16_t* samples = heights + size_t(originZ + cellZ * step + row) * width + size_t(originX);
            const WideLanes rowEdges[2] = {h00[0] + v * dz[0], h00[1] + v * dz[1]};
            float edges[16];
            std::memcpy(edges, rowEdges, sizeof(edges));
            if (step == 2)
                WideSmallCellsRow<2>(edges, cells, v, samples, best, otherBest);
            else if (step == 4)
                WideSmallCellsRow<4>(edges, cells, v, samples, best, otherBest);
            else if (step == 8)
                WideSmallCellsRow<8>(edges, cells, v, samples, best, otherBest);
            else
                WideLargeCellsRow(edges, cells, step, v, samples, best, otherBest);
            largestSingle = std::max(largestSingle, LastCellError(cells, float(step), v, samples[span]));
        }
    }
    best = WideMax(otherBest, best);
    for (int lane = 0; lane < kWideLanes; ++lane)
        largestSingle = std::max(largestSingle, best[lane]);
    return largestSingle;
}
#else

bool UseWideLanes()
{
    return false;
}

float WidePatchRowsError(const int16_t*, size_t, int, int, int, PatchRows)
{
    return 0.0f;
}
#endif

// The four-lane form of WidePatchRowsError.
float NarrowPatchRowsError(const int16_t* heights, size_t width, int originX, int originZ, int level, PatchRows rows)
{
    const int step = 1 << level;
    const float invStep = 1.0f / float(step);
    const float invStepSquared = invStep * invStep;
    const int span = 16 * step;
    FloatLanes largest = Broadcast(0.0f), largestOther = Broadcast(0.0f);
    float largestSingle = 0.0f;
    InterpolantCells cells;
    float corners[2][20];
    const int firstCell = std::min(rows.first / step, 15), lastCell = std::min(rows.last / step, 15);
    LoadCorners(heights + size_t(originZ + firstCell * step) * width + size_t(originX), step, corners[firstCell & 1]);
    const FloatLanes laneOffsets = {0.0f, 1.0f, 2.0f, 3.0f};
    for (int cellZ = firstCell; cellZ <= lastCell; ++cellZ)
    {
        // The top corners of this row of cells are the bottom ones of the next.
        const float(&low)[20] = corners[cellZ & 1];
        float(&high)[20] = corners[(cellZ + 1) & 1];
        LoadCorners(heights + size_t(originZ + (cellZ + 1) * step) * width + size_t(originX), step, high);
        MakeInterpolantCells(low, high, invStep, invStepSquared, cells);
        int rowBegin, rowEnd;
        RowsOfCellRow(rows, cellZ, step, rowBegin, rowEnd);
        for (int row = rowBegin; row <= rowEnd; ++row)
        {
            const float v = float(row);
            const int16_t* samples = heights + size_t(originZ + cellZ * step + row) * width + size_t(originX);
            FloatLanes edges[4];
            for (int k = 0; k < 4; ++k)
                edges[k] = cells.h00[k] + v * cells.dz[k];
            if (step == 2)
            {
                // A group of four columns spans two cells, each at offsets 0 and 1.
                const FloatLanes offsets = {0.0f, 1.0f, 0.0f, 1.0f};
                const FloatLanes offsetsV = offsets * v;
                for (int k = 0; k < 4; ++k)
                {
                    const FloatLanes e = edges[k], dx = cells.dx[k], twist = cells.twist[k];
                    largest = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 0, 0, 1, 1), __builtin_shufflevector(dx, dx, 0, 0, 1, 1),
                                                  __builtin_shufflevector(twist, twist, 0, 0, 1, 1), offsets, offsetsV, samples + 8 * k),
                                       largest);
                    largestOther = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 2, 2, 3, 3), __builtin_shufflevector(dx, dx, 2, 2, 3, 3),
                                                       __builtin_shufflevector(twist, twist, 2, 2, 3, 3), offsets, offsetsV, samples + 8 * k + 4),
                                            largestOther);
                }
            }
            else if (step == 4)
            {
                // A group of four columns is one cell.
                const FloatLanes offsetsV = laneOffsets * v;
                for (int k = 0; k < 4; ++k)
                {
                    const FloatLanes e = edges[k], dx = cells.dx[k], twist = cells.twist[k];
                    const int16_t* groupSamples = samples + 16 * k;
                    largest = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 0, 0, 0, 0), __builtin_shufflevector(dx, dx, 0, 0, 0, 0),
                                                  __builtin_shufflevector(twist, twist, 0, 0, 0, 0), laneOffsets, offsetsV, groupSamples),
                                       largest);
                    largestOther = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 1, 1, 1, 1), __builtin_shufflevector(dx, dx, 1, 1, 1, 1),
                                                       __builtin_shufflevector(twist, twist, 1, 1, 1, 1), laneOffsets, offsetsV, groupSamples + 4),
                                            largestOther);
                    largest = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 2, 2, 2, 2), __builtin_shufflevector(dx, dx, 2, 2, 2, 2),
                                                  __builtin_shufflevector(twist, twist, 2, 2, 2, 2), laneOffsets, offsetsV, groupSamples + 8),
                                       largest);
                    largestOther = FourLanes::Max4(GroupError(__builtin_shufflevector(e, e, 3, 3, 3, 3), __builtin_shufflevector(dx, dx, 3, 3, 3, 3),
                                                       __builtin_shufflevector(twist, twist, 3, 3, 3, 3), laneOffsets, offsetsV, groupSamples + 12),
                                            largestOther);
                }
            }
            else
            {
                // Eight columns a step: offsets and their products with v stay whole numbers
                // well inside a float's exact range, so adding to them is exact.
                const FloatLanes rowOffsetsV = laneOffsets * v;
                const FloatLanes otherRowOffsetsV = rowOffsetsV + Broadcast(float(kLanes) * v);
                const FloatLanes offsetStepV = Broadcast(float(2 * kLanes) * v);
                const int16_t* cellSamples = samples;
                for (int cellX = 0; cellX < 16; ++cellX, cellSamples += step)
                {
                    const FloatLanes edge = Broadcast(edges[cellX >> 2][cellX & 3]);
                    const FloatLanes dx = Broadcast(cells.dx[cellX >> 2][cellX & 3]), twist = Broadcast(cells.twist[cellX >> 2][cellX & 3]);
                    FloatLanes offsets = laneOffsets, offsetsV = rowOffsetsV;
                    FloatLanes otherOffsets = laneOffsets + float(kLanes), otherOffsetsV = otherRowOffsetsV;
                    for (int u = 0; u < step; u += 2 * kLanes)
                    {
                        largest = FourLanes::Max4(GroupError(edge, dx, twist, offsets, offsetsV, cellSamples + u), largest);
                        largestOther = FourLanes::Max4(GroupError(edge, dx, twist, otherOffsets, otherOffsetsV, cellSamples + u + kLanes), largestOther);
                        offsets += float(2 * kLanes);
                        otherOffsets += float(2 * kLanes);
                        offsetsV += offsetStepV;
                        otherOffsetsV += offsetStepV;
                    }
                }
            }
            largestSingle = std::max(largestSingle, LastCellError(cells, float(step), v, samples[span]));
        }
    }
    return std::max(largestSingle, HorizontalMax(FourLanes::Max4(largest, largestOther)));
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

void Heightmap::ComputePatchMinMax(int x, int y, int level)
{
    const size_t index = size_t(GetPatchIndex(x, y, level));
    float minimum, maximum;
    if (level == 0)
    {
        // Sixteen samples of each row in two groups of eight lanes, the seventeenth alone.
        SampleLanes lowLanes = {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
        SampleLanes highLanes = {-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768};
        int low = 32767, high = -32768;
        for (int z = 16 * y; z <= 16 * y + 16; ++z)
        {
            const int16_t* row = m_Heights.data() + size_t(z) * size_t(m_Width) + size_t(16 * x);
            SampleLanes first, second;
            std::memcpy(&first, row, sizeof(first));
            std::memcpy(&second, row + 8, sizeof(second));
            const SampleLanes rowLow = first < second ? first : second;
            const SampleLanes rowHigh = first > second ? first : second;
            lowLanes = rowLow < lowLanes ? rowLow : lowLanes;
            highLanes = rowHigh > highLanes ? rowHigh : highLanes;
            low = std::min(low, int(row[16]));
            high = std::max(high, int(row[16]));
        }
        for (int lane = 0; lane < 8; ++lane)
        {
            low = std::min(low, int(lowLanes[lane]));
            high = std::max(high, int(highLanes[lane]));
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

void AllowHeightmapPatchWideLanes(bool allowed)
{
    s_WideLanesAllowed = allowed;
}

void Heightmap::UpdatePatchData(int x0, int y0, int width, int height)
{
    if (m_Levels < 0 || m_Levels > kMaxHeightmapLevels)
        return;
    const size_t patches = size_t(GetPatchCount(m_Levels));
    if (m_Width != 16 * (1 << m_Levels) + 1 || m_Height != m_Width || StoredCountProduct({m_Width, m_Height}) != m_Heights.size() ||
        m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != 2 * patches)
        return;
    // The patches of each level that reach the region: a patch's reach is taken as 17 steps
    // so that regions touching its far edge count.
    struct Range
    {
        int low = 0, high = -1;
    };
    Range columns[kMaxHeightmapLevels + 1], rows[kMaxHeightmapLevels + 1];
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level;
        const int side = 1 << (m_Levels - level);
        auto reaching = [&](int start, int length) {
            Range range;
            for (int i = 0; i < side; ++i)
                if (16 * i * step <= start + length && 16 * i * step + 17 * step >= start)
                {
                    range.low = range.high < range.low ? i : range.low;
                    range.high = i;
                }
            return range;
        };
        columns[level] = reaching(x0, width);
        rows[level] = reaching(y0, height);
        for (int y = rows[level].low; y <= rows[level].high; ++y)
            for (int x = columns[level].low; x <= columns[level].high; ++x)
                m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] = 0.0f;
    }
    // One sweep over bands of rows: every level takes its patches' rows of a band while the
    // band is still in the cache, each patch keeping the largest error of its rows so far.
    // The finest ranges are taken as their last row comes by.
    const bool wide = UseWideLanes();
    const size_t rowLength = size_t(m_Width);
    for (int bandTop = 0; bandTop < m_Height; bandTop += kPatchBandRows)
    {
        const int bandBottom = std::min(bandTop + kPatchBandRows, m_Height) - 1;
        for (int level = 1; level <= m_Levels; ++level)
        {
            const int span = 16 << level;
            for (int y = std::max(rows[level].low, (bandTop - 1) / span); y <= rows[level].high && y * span <= bandBottom; ++y)
            {
                const PatchRows patchRows = {std::max(bandTop - y * span, 0), std::min(bandBottom - y * span, span)};
                if (patchRows.first > patchRows.last)
                    continue;
                for (int x = columns[level].low; x <= columns[level].high; ++x)
                {
                    float& error = m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
                    const float rowsError = wide ? WidePatchRowsError(m_Heights.data(), rowLength, x * span, y * span, level, patchRows)
                                                 : NarrowPatchRowsError(m_Heights.data(), rowLength, x * span, y * span, level, patchRows);
                    error = std::max(error, rowsError);
                }
            }
        }
        for (int y = rows[0].low; y <= rows[0].high; ++y)
            if (16 * y + 16 >= bandTop && 16 * y + 16 <= bandBottom)
                for (int x = columns[0].low; x <= columns[0].high; ++x)
                    ComputePatchMinMax(x, y, 0);
    }
    // Levels go upwards so that each reads the fresh ranges of the one below.
    for (int level = 1; level <= m_Levels; ++level)
        for (int y = rows[level].low; y <= rows[level].high; ++y)
            for (int x = columns[level].low; x <= columns[level].high; ++x)
            {
                m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] /= kHeightmapSampleMax;
                ComputePatchMinMax(x, y, level);
            }
}
