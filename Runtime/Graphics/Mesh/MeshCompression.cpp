#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/PackedBitGroups.h"
#include "Runtime/Math/SixteenBitItems.h"
#include "Runtime/Math/SixteenLanes.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_MESH_AVX2 1
#include <immintrin.h>
#define NUVRO_MESH_WIDE __attribute__((target("avx2")))
#define NUVRO_MESH_WIDE_FMA __attribute__((target("avx2,fma")))
#define NUVRO_MESH_SIXTEEN __attribute__((target("avx2,fma,avx512f,avx512bw")))
#else
#define NUVRO_MESH_AVX2 0
#endif

namespace
{
// A packed vector may hold items of 0 bits, which take no bytes: its item count alone
// says nothing about the file's size. The decoded mesh is bounded instead (about 1.4
// million vertices, above any mesh this game draws), so a crafted count of a few bytes
// cannot ask for gigabytes of vertices and bone weights.
constexpr uint32_t kMaxCompressedItems = 1u << 22;
constexpr uint32_t kWeightUnits = 31;

// Whether decoding may take its sixteen-lane form where the processor has it.
bool s_SixteenLanesAllowed = true;

const MeshCompressionBits kCompressionBits[] = {
    {20, 10, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// The channel's vertices as `dimension` floats each, converted from its stored format.
void ReadChannelAsFloats(const VertexData& data, int channel, int dimension, dynamic_array<float>& out)
{
    out.resize_uninitialized(size_t(data.GetVertexCount()) * uint32_t(dimension));
    ReadChannelAs(data, channel, kVertexFormatFloat, dimension, out.data());
}

void ReportUnknownIndexFormat(int32_t format)
{
    ErrorString(FormatString("Unknown mesh index format %i\n", format).c_str());
}

// Per vertex: weights in 31ths while the slot holds the last non-zero weight or one
// before it, at most three, and while the sum is at most 30; then the fourth bone index
// alone when its weight is implied, or the rest of 31 added to the last stored weight.
void CompressBoneWeights(const dynamic_array<BoneWeights4>& records, CompressedMesh& compressed)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> boneIndices(kMemTempAlloc);
    for (const BoneWeights4& record : records)
    {
        int last = 0;
        for (int slot = 3; slot > 0; --slot)
            if (record.weight[slot] != 0.0f)
            {
                last = slot;
                break;
            }
        uint32_t sum = 0;
        int stored = 0;
        for (int slot = 0; slot <= last && slot < 3 && sum <= kWeightUnits - 1; ++slot)
        {
            const float scaled = std::clamp(record.weight[slot], 0.0f, 1.0f) * float(kWeightUnits);
            const uint32_t value = uint32_t(std::floor(scaled));
            weights.push_back(value);
            boneIndices.push_back(uint32_t(record.boneIndex[slot]));
            sum += value;
            ++stored;
        }
        if (sum > kWeightUnits - 1)
            continue;
        if (last == 3)
            boneIndices.push_back(uint32_t(record.boneIndex[3]));
        else if (stored > 0)
            weights.back() += kWeightUnits - sum;
    }
    PackInts(compressed.m_Weights, weights.data(), uint32_t(weights.size()));
    PackInts(compressed.m_BoneIndices, boneIndices.data(), uint32_t(boneIndices.size()));
}

// The inverse walk: false when the packed values run out before every vertex has its
// record.
bool DecompressBoneWeights(const dynamic_array<uint32_t>& weights, const dynamic_array<uint32_t>& boneIndices, uint32_t vertexCount,
                           dynamic_array<BoneWeights4>& records)
{
    records.resize_initialized(vertexCount, BoneWeights4());
    size_t nextWeight = 0;
    size_t nextBone = 0;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        BoneWeights4& record = records[v];
        uint32_t sum = 0;
        for (int slot = 0; slot < 4; ++slot)
        {
            if (nextBone == boneIndices.size())
                return false;
            if (slot == 3)
            {
                record.weight[3] = float(double(kWeightUnits - sum) / double(kWeightUnits));
                record.boneIndex[3] = int32_t(boneIndices[nextBone++]);
                break;
            }
            if (nextWeight == weights.size())
                return false;
            const uint32_t value = weights[nextWeight++];
            record.weight[slot] = float(double(value) / double(kWeightUnits));
            record.boneIndex[slot] = int32_t(boneIndices[nextBone++]);
            sum += value;
            if (sum >= kWeightUnits)
                break;
        }
    }
    return true;
}

bool UnpackAllFloats(const PackedFloatVector& vector, dynamic_array<float>& out, uint32_t count)
{
    out.resize_uninitialized(count);
    return count == 0 || UnpackFloats(vector, out.data(), count, count * sizeof(float), 0, 1);
}

bool UnpackAllInts(const PackedIntVector& vector, dynamic_array<uint32_t>& out)
{
    out.resize_uninitialized(vector.m_NumItems);
    return vector.m_NumItems == 0 || UnpackInts(vector, out.data());
}

// Vertices decoded at a time: their bytes, and the pairs and results of their directions,
// stay in the first-level cache.
constexpr uint32_t kVertexBlock = 256;

// Indices of 16 bits widened into a 32-bit index buffer, a share at a time beside the
// vertex decoding: the index stores wait on memory where the vertex groups wait on
// arithmetic, so side by side the two overlap where one after the other they add up.
// Whatever the shares leave is widened at the end.
struct IndexWidening
{
    // Little-endian items of 16 bits, checked against their data before any is read.
    const uint8_t* from = nullptr;
    uint32_t* to = nullptr;
    uint64_t done = 0;
    uint64_t count = 0;
    // Items a share takes, a multiple of sixteen.
    uint32_t share = 0;

    // Shares so that groups of eight of vertexCount vertices take all but at most a share.
    void SpreadOver(uint32_t vertexCount)
    {
        const uint64_t groups = std::max<uint64_t>(vertexCount / 8, 1);
        share = uint32_t(((count + groups - 1) / groups + 15) / 16 * 16);
    }
#if NUVRO_MESH_AVX2
    // The next n items, a multiple of sixteen, sixteen a step.
    [[gnu::always_inline]] NUVRO_MESH_WIDE inline void WidenWide(uint64_t n)
    {
        done += WidenSixteenBitItemsWide(from + 2 * done, n, to + done);
    }
    // One share, while a whole share is left.
    [[gnu::always_inline]] NUVRO_MESH_WIDE inline void WidenShare()
    {
        if (count - done >= share)
            WidenWide(share);
    }
#endif
    // The items no share took, sixteen a step on eight lanes with `wide`.
    void Finish(bool wide)
    {
#if NUVRO_MESH_AVX2
        if (wide)
            FinishWide();
#else
        (void)wide;
#endif
        for (; done < count; ++done)
            to[done] = SixteenBitItem(from, done);
    }
#if NUVRO_MESH_AVX2
    NUVRO_MESH_WIDE void FinishWide() { WidenWide((count - done) / 16 * 16); }
#endif
};

// a where the mask is all ones, b where it is 0, bit by bit. A select the compiler would
// turn into a branch: that would keep the loop below off vectors, as a square root or a
// quotient taken on one path only may not be taken on both.
inline float SelectBits(uint32_t mask, float a, float b)
{
    uint32_t aBits, bBits;
    std::memcpy(&aBits, &a, sizeof(a));
    std::memcpy(&bBits, &b, sizeof(b));
    const uint32_t bits = (aBits & mask) | (bBits & ~mask);
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

// Unit directions of a block of vertices, one component per array.
struct DirectionBlock
{
    float x[kVertexBlock];
    float y[kVertexBlock];
    float z[kVertexBlock];
};

// Unit directions from the packed x, y of vertices [first, first + count) and one sign
// each (z >= 0 when non-zero): z = sqrt(1 - x*x - y*y), and a pair too long for a unit
// vector is normalised and gets z 0. Both forms are computed for every vertex and the
// fitting one picked, over arrays of one component each, so the loop runs on vectors;
// square roots and quotients round as the single-precision operations do, element by
// element.
void CompleteUnitVectors(const PackedFloatVector& pairs, uint32_t first, uint32_t count, const uint32_t* signs, uint32_t signStride,
                         DirectionBlock& out)
{
    Assert(count <= kVertexBlock);
    float xy[2 * kVertexBlock];
    const bool unpacked = UnpackFloats(pairs, xy, 2 * count, 2 * count * sizeof(float), 2 * first, 1);
    Assert(unpacked);
    uint32_t positive[kVertexBlock];
    for (uint32_t j = 0; j < count; ++j)
    {
        out.x[j] = xy[2 * j];
        out.y[j] = xy[2 * j + 1];
        positive[j] = signs[size_t(j) * signStride];
    }
    // Pairs of unit vectors fit, but quantised ones may be a little too long: where all
    // of a block fit (the common case) only their square roots are taken.
    // A NaN pair counts as too long, so that it takes the per-vertex rule whatever the
    // rest of its block holds.
    uint32_t tooLong = 0;
    for (uint32_t j = 0; j < count; ++j)
        tooLong |= uint32_t(!(1.0f - out.x[j] * out.x[j] - out.y[j] * out.y[j] >= 0.0f));
    if (tooLong == 0)
    {
        for (uint32_t j = 0; j < count; ++j)
        {
            const float z = std::sqrt(1.0f - out.x[j] * out.x[j] - out.y[j] * out.y[j]);
            out.z[j] = SelectBits(0u - uint32_t(positive[j] != 0), z, -z);
        }
        return;
    }
    for (uint32_t j = 0; j < count; ++j)
    {
        const float x = out.x[j];
        const float y = out.y[j];
        const float radicand = 1.0f - x * x - y * y;
        const float length = std::sqrt(x * x + y * y);
        const float root = std::sqrt(radicand);
        const uint32_t fits = 0u - uint32_t(radicand >= 0.0f);
        const float z = SelectBits(fits, root, 0.0f);
        out.x[j] = SelectBits(fits, x, x / length);
        out.y[j] = SelectBits(fits, y, y / length);
        out.z[j] = SelectBits(0u - uint32_t(positive[j] != 0), z, -z);
    }
}

#if NUVRO_MESH_AVX2
// The even and the odd lanes of sixteen interleaved floats (a0 b0 a1 b1 ...), in order.
NUVRO_MESH_WIDE inline void Deinterleave(__m256 first, __m256 second, __m256& even, __m256& odd)
{
    even = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(first, second, 0x88)), 0xD8));
    odd = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(first, second, 0xDD)), 0xD8));
}

// x, y, z of a vertex's x, y, z, w at `at`, and w too with withW.
NUVRO_MESH_WIDE inline void PlaceDirection(__m128 vertex, bool withW, uint8_t* at)
{
    float* to = reinterpret_cast<float*>(at);
    if (withW)
        _mm_storeu_ps(to, vertex);
    else
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(to), vertex);
        _mm_store_ss(to + 2, _mm_movehl_ps(vertex, vertex));
    }
}

// Eight vertices' x, y, z side by side at `at` (96 bytes), in three stores. Each half of
// a register holds four vertices; within it the lanes are turned so that one blend per
// component forms x0 y0 z0 x1, y1 z1 x2 y2 and z2 x3 y3 z3, and the halves then pair up.
NUVRO_MESH_WIDE inline void PlaceEightPacked(__m256 x, __m256 y, __m256 z, uint8_t* at)
{
    const __m256 turnedX = _mm256_permute_ps(x, _MM_SHUFFLE(1, 2, 3, 0)); // x0 x3 x2 x1
    const __m256 turnedY = _mm256_permute_ps(y, _MM_SHUFFLE(2, 3, 0, 1)); // y1 y0 y3 y2
    const __m256 turnedZ = _mm256_permute_ps(z, _MM_SHUFFLE(3, 0, 1, 2)); // z2 z1 z0 z3
    // Lane k of a blend takes its second operand where bit k (and bit k + 4) is set.
    const __m256 first = _mm256_blend_ps(_mm256_blend_ps(turnedX, turnedY, 0x22), turnedZ, 0x44);
    const __m256 second = _mm256_blend_ps(_mm256_blend_ps(turnedY, turnedZ, 0x22), turnedX, 0x44);
    const __m256 third = _mm256_blend_ps(_mm256_blend_ps(turnedZ, turnedX, 0x22), turnedY, 0x44);
    float* to = reinterpret_cast<float*>(at);
    _mm256_storeu_ps(to, _mm256_permute2f128_ps(first, second, 0x20));
    _mm256_storeu_ps(to + 8, _mm256_permute2f128_ps(third, first, 0x30));
    _mm256_storeu_ps(to + 16, _mm256_permute2f128_ps(second, third, 0x31));
}

// 1 - x*x - y*y of eight pairs, from their squares: the square of the z that completes
// each pair to a unit vector.
[[gnu::always_inline]] NUVRO_MESH_WIDE inline __m256 UnitRadicandsEight(__m256 xx, __m256 yy)
{
    return _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), xx), yy);
}

// The lanes whose radicand is negative or NaN: a pair too long for a unit vector, or NaN.
[[gnu::always_inline]] NUVRO_MESH_WIDE inline __m256 TooLongLanesEight(__m256 radicand)
{
    return _mm256_cmp_ps(radicand, _mm256_setzero_ps(), _CMP_NGE_UQ);
}

// The z of eight unit vectors from their x and y: sqrt(1 - x*x - y*y) where that is a
// number, otherwise z = 0 and x, y scaled to length 1 (a pair too long, or NaN).
[[gnu::always_inline]] NUVRO_MESH_WIDE inline __m256 CompleteUnitVectorsEight(__m256& x, __m256& y)
{
    const __m256 xx = _mm256_mul_ps(x, x);
    const __m256 yy = _mm256_mul_ps(y, y);
    const __m256 radicand = UnitRadicandsEight(xx, yy);
    __m256 z = _mm256_sqrt_ps(radicand);
    if (_mm256_movemask_ps(TooLongLanesEight(radicand)) != 0)
    {
        const __m256 fits = _mm256_cmp_ps(radicand, _mm256_setzero_ps(), _CMP_GE_OQ);
        const __m256 length = _mm256_sqrt_ps(_mm256_add_ps(xx, yy));
        z = _mm256_and_ps(fits, z);
        x = _mm256_blendv_ps(_mm256_div_ps(x, length), x, fits);
        y = _mm256_blendv_ps(_mm256_div_ps(y, length), y, fits);
    }
    return z;
}

// The eight-lane form of CompleteUnitVectors that also places its results: the same
// single-precision operations in the same order, lane by lane, so the bits are the same;
// the normalising form is taken for each group of eight that holds a pair too long (or
// NaN), which gives the group's fitting pairs the plain form's bits. xy and signs hold whole groups of
// eight vertices (the pads are read but not placed). Each vertex gets x, y, z at `at`
// and, with withW, the w sign (+1 or -1 from the second sign of its pair) after them.
NUVRO_MESH_WIDE void PlaceUnitVectorsWide(const float* xy, const uint32_t* signs, uint32_t signStride, uint32_t count, bool withW, uint8_t* at,
                                          uint32_t stride)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const uint32_t groups = (count + 7) / 8;
    for (uint32_t g = 0; g < groups; ++g)
    {
        __m256 x, y;
        Deinterleave(_mm256_loadu_ps(xy + 16 * g), _mm256_loadu_ps(xy + 16 * g + 8), x, y);
        __m256 z = CompleteUnitVectorsEight(x, y);
        __m256 negativeZ, negativeW = zero;
        if (signStride == 1)
            negativeZ = _mm256_castsi256_ps(
                _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(signs + 8 * g)), _mm256_setzero_si256()));
        else
        {
            __m256 zSigns, wSigns;
            Deinterleave(_mm256_loadu_ps(reinterpret_cast<const float*>(signs + 16 * g)),
                         _mm256_loadu_ps(reinterpret_cast<const float*>(signs + 16 * g + 8)), zSigns, wSigns);
            negativeZ = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(zSigns), _mm256_setzero_si256()));
            negativeW = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(wSigns), _mm256_setzero_si256()));
        }
        z = _mm256_xor_ps(z, _mm256_and_ps(negativeZ, signBit));
        const uint32_t placed = std::min(8u, count - 8 * g);
        if (placed == 8 && !withW && stride == 3 * sizeof(float))
        {
            PlaceEightPacked(x, y, z, at);
            at += 8 * stride;
            continue;
        }
        const __m256 w = _mm256_or_ps(one, _mm256_and_ps(negativeW, signBit));
        // Four vertices' x, y, z, w in each half of the four registers.
        const __m256 xyLow = _mm256_unpacklo_ps(x, y);
        const __m256 xyHigh = _mm256_unpackhi_ps(x, y);
        const __m256 zwLow = _mm256_unpacklo_ps(z, w);
        const __m256 zwHigh = _mm256_unpackhi_ps(z, w);
        const __m256 quads[4] = {_mm256_shuffle_ps(xyLow, zwLow, 0x44), _mm256_shuffle_ps(xyLow, zwLow, 0xEE),
                                 _mm256_shuffle_ps(xyHigh, zwHigh, 0x44), _mm256_shuffle_ps(xyHigh, zwHigh, 0xEE)};
        __m128 vertices[8];
        for (int k = 0; k < 4; ++k)
        {
            vertices[k] = _mm256_castps256_ps128(quads[k]);
            vertices[k + 4] = _mm256_extractf128_ps(quads[k], 1);
        }
        // A whole group is placed without a test per vertex.
        if (placed == 8)
            for (uint32_t k = 0; k < 8; ++k, at += stride)
                PlaceDirection(vertices[k], withW, at);
        else
            for (uint32_t k = 0; k < placed; ++k, at += stride)
                PlaceDirection(vertices[k], withW, at);
    }
}

// Unpacks the pairs of vertices [first, first + count) and places their directions
// through the eight-lane form; signs holds signStride signs per vertex and room for the
// pads of a whole last group.
void CompleteUnitVectorsWide(const PackedFloatVector& pairs, uint32_t first, uint32_t count, uint32_t* signs, uint32_t signStride, bool withW,
                             uint8_t* at, uint32_t stride)
{
    Assert(count <= kVertexBlock);
    float xy[2 * kVertexBlock];
    const bool unpacked = UnpackFloats(pairs, xy, 2 * count, 2 * count * sizeof(float), 2 * first, 1);
    Assert(unpacked);
    const uint32_t padded = (count + 7) / 8 * 8;
    std::fill(xy + 2 * count, xy + 2 * padded, 0.0f);
    std::fill(signs + signStride * count, signs + signStride * padded, 0u);
    PlaceUnitVectorsWide(xy, signs, signStride, count, withW, at, stride);
}

// Vertices whose position, normal and texture pair lie side by side (twelve, twelve and
// eight bytes) from `at` on, a stride apart: each written by one 32-byte store from the
// block's positions and pairs, packed, and its normals, packed after three floats of room.
// The loads reach five floats past the last position and normal.
NUVRO_MESH_WIDE void PlaceWholeVertices(const float* positions, const float* roomAndNormals, const float* pairs, uint32_t count, uint8_t* at,
                                        size_t stride)
{
    auto place = [](const float* position, const float* roomAndNormal, const float* pair, uint8_t* to) NUVRO_MESH_WIDE {
        const __m256 pairs = _mm256_castpd_ps(_mm256_broadcast_sd(reinterpret_cast<const double*>(pair)));
        const __m256 normal = _mm256_blend_ps(_mm256_loadu_ps(position), _mm256_loadu_ps(roomAndNormal), 0x38);
        _mm256_storeu_ps(reinterpret_cast<float*>(to), _mm256_blend_ps(normal, pairs, 0xC0));
    };
    // Four at a time, so that the sources are reached at fixed offsets.
    uint32_t v = 0;
    for (; v + 4 <= count; v += 4, at += 4 * stride, positions += 12, roomAndNormals += 12, pairs += 8)
        for (uint32_t k = 0; k < 4; ++k)
            place(positions + 3 * k, roomAndNormals + 3 * k, pairs + 2 * k, at + k * stride);
    for (; v < count; ++v, at += stride, positions += 3, roomAndNormals += 3, pairs += 2)
        place(positions, roomAndNormals, pairs, at);
}

// A float vector read a half group (four items) at a time, each converted as UnpackFloats
// converts it: float(step * code + start) in double.
//
// Each lane is read as the converter reads it, code * 2^shift under the exponent of 2^52,
// which makes the double 2^52 + code * 2^shift; one fused multiply-add of it by the lane's
// step (the step over 2^shift) with the offset -step * 2^52 then leaves step * code rounded
// once, where ConvertFourLanes first subtracts 2^52 and then multiplies. The offset is
// exact (the step is 0 or at least 2^-182, so scaling it by 2^52 neither rounds nor
// overflows), so the exact sum is step * code and its one rounding is the product's own.
// Only two cases part: an infinite step, whose offset cancels its product to NaN, and code
// 0 with a step of sign bit 1, whose product is -0 where the sum is +0, which shows only
// beside a start of -0. Takes leaves both to UnpackFloats. Since the fused sum is never
// -0, a start of +0 leaves every sum as it is, and such a vector is read without adding
// it (kZeroStart).
struct GroupedFloats
{
    NUVRO_MESH_WIDE explicit GroupedFloats(const PackedFloatVector& vector) : GroupedFloats(vector, PackedGroupLayout(vector.m_BitSize)) {}
    NUVRO_MESH_WIDE GroupedFloats(const PackedFloatVector& vector, const PackedGroupLayout& itemLayout)
        : layout(itemLayout), converter(layout, PackedFloatStep(vector), double(vector.m_Start)), bytes(vector.m_Data.data()),
          size(vector.m_Data.size()), lowOffsets(_mm256_mul_pd(converter.lowSteps, _mm256_set1_pd(-0x1p52))),
          highOffsets(_mm256_mul_pd(converter.highSteps, _mm256_set1_pd(-0x1p52))),
          startsAtZero(vector.m_Start == 0.0f && !std::signbit(vector.m_Start))
    {
    }
    // Whether the vector's items can be read this way: 1 to 25 bits, a finite range, and a
    // start that is not NaN (whose sums UnpackFloats settles item by item), nor -0 beside a
    // range of sign bit 1.
    static bool Takes(const PackedFloatVector& vector)
    {
        return vector.m_BitSize >= 1 && vector.m_BitSize <= kMaxPackedGroupBits && vector.m_Start == vector.m_Start &&
               std::isfinite(vector.m_Range) && !(std::signbit(vector.m_Range) && vector.m_Start == 0.0f && std::signbit(vector.m_Start));
    }
    // The first byte of group `group`.
    const uint8_t* Group(uint64_t group) const { return bytes + group * layout.bits; }

    // The values of items 0-3 and of items 4-7 of the group at `group`, as the converter's
    // Low and High give them. Items of whole bytes (kWholeBytes) need no mask; kZeroStart
    // only where startsAtZero.
    template<bool kWholeBytes = false, bool kZeroStart = false>
    [[gnu::always_inline]] NUVRO_MESH_WIDE_FMA __m128 Low(const uint8_t* group) const
    {
        return ConvertFour<kWholeBytes, kZeroStart>(group, converter.lowPicks, converter.lowMasks, converter.lowSteps, lowOffsets);
    }
    template<bool kWholeBytes = false, bool kZeroStart = false>
    [[gnu::always_inline]] NUVRO_MESH_WIDE_FMA __m128 High(const uint8_t* group) const
    {
        return ConvertFour<kWholeBytes, kZeroStart>(group + converter.highByte, converter.highPicks, converter.highMasks, converter.highSteps,
                                                    highOffsets);
    }

    // Lanes 4-7 of an even-then-odd layout (items 1, 3, 5 and 7), which start with the group.
    template<bool kZeroStart = false>
    [[gnu::always_inline]] NUVRO_MESH_WIDE_FMA __m128 Odd(const uint8_t* group) const
    {
        return ConvertFour<false, kZeroStart>(group, converter.highPicks, converter.highMasks, converter.highSteps, highOffsets);
    }

    PackedGroupLayout layout;
    PackedGroupConverter converter;
    const uint8_t* bytes;
    size_t size;
    __m256d lowOffsets, highOffsets;
    // The start is +0.
    bool startsAtZero;

private:
    template<bool kWholeBytes, bool kZeroStart>
    [[gnu::always_inline]] NUVRO_MESH_WIDE_FMA __m128 ConvertFour(const uint8_t* from, __m256i picks, __m256i masks, __m256d steps,
                                                                 __m256d offsets) const
    {
        const __m256i lanes = PackedGroupConverter::Pick<kWholeBytes>(from, picks, masks);
        const __m256d biased = _mm256_castsi256_pd(_mm256_or_si256(lanes, _mm256_set1_epi64x(0x4330000000000000)));
        const __m256d sum = _mm256_fmadd_pd(steps, biased, offsets);
        return _mm256_cvtpd_ps(kZeroStart ? sum : _mm256_add_pd(sum, converter.start));
    }
};

// Two half groups of a GroupedFloats converted in one register of eight double lanes: the
// first half's four items (the group's lower or upper four) in lanes 0-3 and the second's in
// lanes 4-7, each from its own sixteen bytes. Every lane gets the pick, mask, fused
// multiply-add, addition and rounding that GroupedFloats gives it, so the same bits; one
// instruction does the work of two and their join. The compiler's plain forms of some of
// these leave a pass-through operand undefined and warn that it may be used; with every
// lane of the mask set, the zero-masked forms are the same instructions.
struct SixteenLaneHalves
{
    NUVRO_MESH_SIXTEEN SixteenLaneHalves(const GroupedFloats& floats, bool firstHigh, bool secondHigh)
    {
        const PackedGroupConverter& c = floats.converter;
        picks = JoinIntegers(firstHigh ? c.highPicks : c.lowPicks, secondHigh ? c.highPicks : c.lowPicks);
        masks = JoinIntegers(firstHigh ? c.highMasks : c.lowMasks, secondHigh ? c.highMasks : c.lowMasks);
        steps = JoinDoubles(firstHigh ? c.highSteps : c.lowSteps, secondHigh ? c.highSteps : c.lowSteps);
        offsets = JoinDoubles(firstHigh ? floats.highOffsets : floats.lowOffsets, secondHigh ? floats.highOffsets : floats.lowOffsets);
        start = JoinDoubles(c.start, c.start);
    }
    // The eight values, from the sixteen bytes at `first` and the sixteen at `second`.
    template<bool kWholeBytes = false, bool kZeroStart = false>
    [[gnu::always_inline]] NUVRO_MESH_SIXTEEN __m256 operator()(const uint8_t* first, const uint8_t* second) const
    {
        const __m512i firstBytes = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first)));
        const __m512i bytes = _mm512_mask_broadcast_i32x4(firstBytes, 0xFF00, _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)));
        const __m512i picked = _mm512_maskz_shuffle_epi8(~__mmask64(0), bytes, picks);
        const __m512i lanes = kWholeBytes ? picked : _mm512_and_si512(picked, masks);
        const __m512d biased = _mm512_castsi512_pd(_mm512_or_si512(lanes, _mm512_set1_epi64(0x4330000000000000)));
        const __m512d sum = _mm512_fmadd_pd(steps, biased, offsets);
        return _mm512_maskz_cvtpd_ps(0xFF, kZeroStart ? sum : _mm512_add_pd(sum, start));
    }

    __m512i picks, masks;
    __m512d steps, offsets, start;

private:
    NUVRO_MESH_SIXTEEN static __m512i JoinIntegers(__m256i low, __m256i high)
    {
        return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(low), high, 1);
    }
    NUVRO_MESH_SIXTEEN static __m512d JoinDoubles(__m256d low, __m256d high)
    {
        return _mm512_maskz_insertf64x4(0xFF, _mm512_castpd256_pd512(low), high, 1);
    }
};

// Whole vertices (position, normal, first texture pair side by side) decoded in registers
// eight at a time, for records whose positions, normal pairs and texture pairs all read
// as GroupedFloats and whose normal signs take at most one bit, on processors with fused
// multiply-adds: each group's items are read, converted and completed to the bits of
// UnpackFloats and PlaceUnitVectorsWide, lane by lane (the conversions as GroupedFloats
// gives them, the rest with the same operations), and each vertex is written by one store.
class WholeVertexGroups
{
public:
    static bool Takes(const CompressedMesh& compressed)
    {
        return ProcessorHasFusedMultiplyAdd() && GroupedFloats::Takes(compressed.m_Vertices) && GroupedFloats::Takes(compressed.m_Normals) &&
               GroupedFloats::Takes(compressed.m_UV) && compressed.m_NormalSigns.m_BitSize <= 1;
    }
    NUVRO_MESH_WIDE explicit WholeVertexGroups(const CompressedMesh& compressed)
        : m_Positions(compressed.m_Vertices), m_PairsEvenThenOdd(compressed.m_Normals.m_BitSize <= kMaxEvenThenOddBits),
          m_Pairs(compressed.m_Normals, m_PairsEvenThenOdd ? PackedGroupLayout::EvenThenOdd(compressed.m_Normals.m_BitSize)
                                                           : PackedGroupLayout(compressed.m_Normals.m_BitSize)),
          m_TexturePairs(compressed.m_UV), m_Signs(compressed.m_NormalSigns), m_Sixteen(ProcessorHasSixteenLaneBytes() && s_SixteenLanesAllowed)
    {
    }
    // Decodes whole groups of eight from vertex `first` (a multiple of eight) on, at most
    // count vertices, and stops before a group any of whose loads would pass its data;
    // returns the vertices decoded.
    NUVRO_MESH_WIDE uint32_t Decode(uint32_t first, uint32_t count, uint8_t* at, size_t stride, IndexWidening& indices) const
    {
        return m_Sixteen ? DecodeOnLanes<true>(first, count, at, stride, indices) : DecodeOnLanes<false>(first, count, at, stride, indices);
    }

private:
    // Groups whose normals are completed ahead of their placement at a time (1.5 KB).
    static constexpr uint64_t kNormalGroups = 16;
    // Normal pairs of at most this many bits are read even-then-odd: a group of their items
    // lies in its first sixteen bytes.
    static constexpr uint32_t kMaxEvenThenOddBits = 16;

    // The last 16 - kBytes bytes of each half of low followed by the first kBytes of high's.
    template<int kBytes>
    [[gnu::always_inline]] NUVRO_MESH_WIDE static __m256 Turned(__m256 high, __m256 low)
    {
        return _mm256_castsi256_ps(_mm256_alignr_epi8(_mm256_castps_si256(high), _mm256_castps_si256(low), kBytes));
    }

    // Decode on eight lanes, or with the conversions on sixteen (kSixteen).
    template<bool kSixteen>
    NUVRO_MESH_WIDE uint32_t DecodeOnLanes(uint32_t first, uint32_t count, uint8_t* at, size_t stride, IndexWidening& indices) const
    {
        if (m_TexturePairs.layout.bits % 8 == 0)
            return m_TexturePairs.startsAtZero ? DecodeAtStride<kSixteen, true, true>(first, count, at, stride, indices)
                                               : DecodeAtStride<kSixteen, true, false>(first, count, at, stride, indices);
        return m_TexturePairs.startsAtZero ? DecodeAtStride<kSixteen, false, true>(first, count, at, stride, indices)
                                           : DecodeAtStride<kSixteen, false, false>(first, count, at, stride, indices);
    }

    // Vertices a whole vertex apart have their stores' places at fixed offsets, which
    // leaves the loop's registers to its walks.
    template<bool kSixteen, bool kWholeByteTexturePairs, bool kZeroStartTexturePairs>
    NUVRO_MESH_WIDE uint32_t DecodeAtStride(uint32_t first, uint32_t count, uint8_t* at, size_t stride, IndexWidening& indices) const
    {
        if constexpr (kSixteen)
        {
            if (stride == kWholeVertexBytes)
                return DecodeGroupsSixteen<kWholeByteTexturePairs, kZeroStartTexturePairs, true>(first, count, at, stride, indices);
            return DecodeGroupsSixteen<kWholeByteTexturePairs, kZeroStartTexturePairs, false>(first, count, at, stride, indices);
        }
        if (stride == kWholeVertexBytes)
            return DecodeGroups<kWholeByteTexturePairs, kZeroStartTexturePairs, true>(first, count, at, stride, indices);
        return DecodeGroups<kWholeByteTexturePairs, kZeroStartTexturePairs, false>(first, count, at, stride, indices);
    }

    // How many of `groups` whole groups from firstGroup on can be read: every load of the
    // last one ends inside its data.
    uint64_t FittingGroups(uint64_t firstGroup, uint64_t groups) const
    {
        groups = std::min(groups, m_Positions.layout.FittingGroups(3 * firstGroup * m_Positions.layout.bits, m_Positions.size, 3 * groups) / 3);
        groups = std::min(groups, m_Pairs.layout.FittingGroups(2 * firstGroup * m_Pairs.layout.bits, m_Pairs.size, 2 * groups) / 2);
        groups = std::min(groups, m_TexturePairs.layout.FittingGroups(2 * firstGroup * m_TexturePairs.layout.bits, m_TexturePairs.size, 2 * groups) / 2);
        if (m_Signs.m_BitSize == 1)
            groups = std::min<uint64_t>(groups, m_Signs.m_Data.size() > firstGroup ? m_Signs.m_Data.size() - firstGroup : 0);
        return groups;
    }

    // Decode with the texture pairs read as items of whole bytes (nothing to mask) or at any
    // width, from a start of +0 (nothing to add) or any, and the vertices a whole vertex
    // apart or `stride` apart.
    template<bool kWholeByteTexturePairs, bool kZeroStartTexturePairs, bool kPackedVertices>
    NUVRO_MESH_WIDE_FMA uint32_t DecodeGroups(uint32_t first, uint32_t count, uint8_t* at, size_t vertexStride, IndexWidening& indices) const
    {
        const size_t stride = kPackedVertices ? kWholeVertexBytes : vertexStride;
        Assert(first % 8 == 0);
        const uint64_t firstGroup = first / 8;
        const uint64_t groups = FittingGroups(firstGroup, count / 8);
        const uint32_t positionBits = m_Positions.layout.bits, pairBits = m_Pairs.layout.bits, texturePairBits = m_TexturePairs.layout.bits;
        const uint8_t* positionGroups = m_Positions.Group(3 * firstGroup);
        const uint8_t* pairGroups = m_Pairs.Group(2 * firstGroup);
        const uint8_t* texturePairGroups = m_TexturePairs.Group(2 * firstGroup);
        // A copy of the index walk the vertex stores cannot reach, so that it stays in registers.
        IndexWidening shares = indices;
        alignas(32) float normals[kNormalGroups][3][8];
        uint32_t completed = 0;
        // One sign byte a group; without sign bits every z is negative.
        static constexpr uint8_t kNoSigns = 0;
        const uint8_t* signBytes = m_Signs.m_BitSize == 1 ? m_Signs.m_Data.data() + firstGroup : &kNoSigns;
        const size_t signStep = m_Signs.m_BitSize == 1 ? 1 : 0;
        for (uint64_t g = firstGroup; g < firstGroup + groups; ++g, at += 8 * stride, positionGroups += 3 * positionBits, pairGroups += 2 * pairBits,
                      texturePairGroups += 2 * texturePairBits, signBytes += signStep)
        {
            const uint64_t slot = (g - firstGroup) % kNormalGroups;
            if (slot == 0)
            {
                const uint64_t run = std::min(kNormalGroups, firstGroup + groups - g);
                completed = m_PairsEvenThenOdd ? (m_Pairs.startsAtZero ? CompleteNormals<true, true>(run, pairGroups, normals)
                                                                       : CompleteNormals<true, false>(run, pairGroups, normals))
                                               : (m_Pairs.startsAtZero ? CompleteNormals<false, true>(run, pairGroups, normals)
                                                                       : CompleteNormals<false, false>(run, pairGroups, normals));
            }
            shares.WidenShare();
            // Each register holds vertices 0-3 in its lower half and 4-7 in its upper, so
            // that every step below stays within a half. Positions as stored (x0 y0 z0 x1 ..):
            // items 0-3 beside 12-15, 4-7 beside 16-19, 8-11 beside 20-23.
            const GroupedFloats& positions = m_Positions;
            const uint8_t* positionGroup1 = positionGroups + positionBits;
            const uint8_t* positionGroup2 = positionGroups + 2 * positionBits;
            const __m256 p0 = PackedGroupConverter::Join(positions.Low(positionGroups), positions.High(positionGroup1)); // x0 y0 z0 x1
            const __m256 p1 = PackedGroupConverter::Join(positions.High(positionGroups), positions.Low(positionGroup2)); // y1 z1 x2 y2
            const __m256 p2 = PackedGroupConverter::Join(positions.Low(positionGroup1), positions.High(positionGroup2)); // z2 x3 y3 z3
            const __m256 x = _mm256_load_ps(normals[slot][0]), y = _mm256_load_ps(normals[slot][1]);
            const __m256 z = SignedZ(_mm256_load_ps(normals[slot][2]), (completed >> slot & 1) != 0, *signBytes);
            const GroupedFloats& texturePairs = m_TexturePairs;
            const uint8_t* texturePairGroup1 = texturePairGroups + texturePairBits;
            constexpr bool kWhole = kWholeByteTexturePairs, kZero = kZeroStartTexturePairs;
            const __m256 t0 = PackedGroupConverter::Join(texturePairs.Low<kWhole, kZero>(texturePairGroups),
                                                         texturePairs.Low<kWhole, kZero>(texturePairGroup1)); // u0 v0 u1 v1
            const __m256 t1 = PackedGroupConverter::Join(texturePairs.High<kWhole, kZero>(texturePairGroups),
                                                         texturePairs.High<kWhole, kZero>(texturePairGroup1)); // u2 v2 u3 v3
            PlaceGroup(p0, p1, p2, x, y, z, t0, t1, at, stride);
        }
        indices.done = shares.done;
        return uint32_t(8 * groups);
    }

    // DecodeGroups with each two half groups' conversions on sixteen lanes, which gives every
    // lane the same bits; the rest is the same.
    template<bool kWholeByteTexturePairs, bool kZeroStartTexturePairs, bool kPackedVertices>
    NUVRO_MESH_SIXTEEN uint32_t DecodeGroupsSixteen(uint32_t first, uint32_t count, uint8_t* at, size_t vertexStride, IndexWidening& indices) const
    {
        const size_t stride = kPackedVertices ? kWholeVertexBytes : vertexStride;
        Assert(first % 8 == 0);
        const uint64_t firstGroup = first / 8;
        const uint64_t groups = FittingGroups(firstGroup, count / 8);
        const uint32_t positionBits = m_Positions.layout.bits, pairBits = m_Pairs.layout.bits, texturePairBits = m_TexturePairs.layout.bits;
        const uint32_t positionHigh = m_Positions.layout.highByte, texturePairHigh = m_TexturePairs.layout.highByte;
        const SixteenLaneHalves positionsLowHigh(m_Positions, false, true), positionsHighLow(m_Positions, true, false);
        const SixteenLaneHalves texturePairsLow(m_TexturePairs, false, false), texturePairsHigh(m_TexturePairs, true, true);
        const SixteenLaneHalves pairsLow(m_Pairs, false, false), pairsHigh(m_Pairs, true, true);
        const uint8_t* positionGroups = m_Positions.Group(3 * firstGroup);
        const uint8_t* pairGroups = m_Pairs.Group(2 * firstGroup);
        const uint8_t* texturePairGroups = m_TexturePairs.Group(2 * firstGroup);
        IndexWidening shares = indices;
        alignas(32) float normals[kNormalGroups][3][8];
        uint32_t completed = 0;
        static constexpr uint8_t kNoSigns = 0;
        const uint8_t* signBytes = m_Signs.m_BitSize == 1 ? m_Signs.m_Data.data() + firstGroup : &kNoSigns;
        const size_t signStep = m_Signs.m_BitSize == 1 ? 1 : 0;
        for (uint64_t g = firstGroup; g < firstGroup + groups; ++g, at += 8 * stride, positionGroups += 3 * positionBits, pairGroups += 2 * pairBits,
                      texturePairGroups += 2 * texturePairBits, signBytes += signStep)
        {
            const uint64_t slot = (g - firstGroup) % kNormalGroups;
            if (slot == 0)
            {
                const uint64_t run = std::min(kNormalGroups, firstGroup + groups - g);
                completed = m_PairsEvenThenOdd
                                ? (m_Pairs.startsAtZero ? CompleteNormalsSixteen<true, true>(run, pairGroups, pairsLow, pairsHigh, normals)
                                                        : CompleteNormalsSixteen<true, false>(run, pairGroups, pairsLow, pairsHigh, normals))
                                : (m_Pairs.startsAtZero ? CompleteNormalsSixteen<false, true>(run, pairGroups, pairsLow, pairsHigh, normals)
                                                        : CompleteNormalsSixteen<false, false>(run, pairGroups, pairsLow, pairsHigh, normals));
            }
            shares.WidenShare();
            const uint8_t* positionGroup1 = positionGroups + positionBits;
            const uint8_t* positionGroup2 = positionGroups + 2 * positionBits;
            const __m256 p0 = positionsLowHigh(positionGroups, positionGroup1 + positionHigh);  // x0 y0 z0 x1
            const __m256 p1 = positionsHighLow(positionGroups + positionHigh, positionGroup2);  // y1 z1 x2 y2
            const __m256 p2 = positionsLowHigh(positionGroup1, positionGroup2 + positionHigh);  // z2 x3 y3 z3
            const __m256 x = _mm256_load_ps(normals[slot][0]), y = _mm256_load_ps(normals[slot][1]);
            const __m256 z = SignedZ(_mm256_load_ps(normals[slot][2]), (completed >> slot & 1) != 0, *signBytes);
            const uint8_t* texturePairGroup1 = texturePairGroups + texturePairBits;
            constexpr bool kWhole = kWholeByteTexturePairs, kZero = kZeroStartTexturePairs;
            const __m256 t0 = texturePairsLow.operator()<kWhole, kZero>(texturePairGroups, texturePairGroup1); // u0 v0 u1 v1
            const __m256 t1 =
                texturePairsHigh.operator()<kWhole, kZero>(texturePairGroups + texturePairHigh, texturePairGroup1 + texturePairHigh); // u2 v2 u3 v3
            PlaceGroup(p0, p1, p2, x, y, z, t0, t1, at, stride);
        }
        indices.done = shares.done;
        return uint32_t(8 * groups);
    }

    // A group's eight vertices, one store each, from its positions as stored (p0-p2, as
    // DecodeGroups reads them), its normals' components and its texture pairs (t0: u0 v0
    // u1 v1, t1: u2 v2 u3 v3 in each half).
    [[gnu::always_inline]] NUVRO_MESH_WIDE static void PlaceGroup(__m256 p0, __m256 p1, __m256 p2, __m256 x, __m256 y, __m256 z, __m256 t0, __m256 t1,
                                                                   uint8_t* at, size_t stride)
    {
        // Each vertex's first four floats (x y z and the normal's x) and last four (the
        // normal's y z and the texture pair).
        const __m256 yzLow = _mm256_unpacklo_ps(y, z);  // y0 z0 y1 z1
        const __m256 yzHigh = _mm256_unpackhi_ps(y, z); // y2 z2 y3 z3
        const __m256 last[4] = {_mm256_shuffle_ps(yzLow, t0, 0x44), _mm256_shuffle_ps(yzLow, t0, 0xEE), _mm256_shuffle_ps(yzHigh, t1, 0x44),
                                _mm256_shuffle_ps(yzHigh, t1, 0xEE)};
        // The normals' x reversed (x3 x2 x1 x0) holds each vertex's x in the lane that its
        // positions' turn then moves to lane 3, so one blend a vertex puts it in place.
        const __m256 reversedX = _mm256_permute_ps(x, _MM_SHUFFLE(0, 1, 2, 3));
        const __m256 first[4] = {
            _mm256_blend_ps(p0, reversedX, 0x88),                                              // x0 y0 z0 nx0
            Turned<12>(_mm256_blend_ps(p1, reversedX, 0x44), p0),                              // x1 y1 z1 nx1 (from y1 z1 nx1 y2)
            Turned<8>(_mm256_blend_ps(p2, reversedX, 0x22), p1),                               // x2 y2 z2 nx2 (from z2 nx2 y3 z3)
            _mm256_permute_ps(_mm256_blend_ps(p2, reversedX, 0x11), _MM_SHUFFLE(0, 3, 2, 1)), // x3 y3 z3 nx3 (from nx3 x3 y3 z3)
        };
        auto store = [&](uint32_t vertex, __m256 value) NUVRO_MESH_WIDE { _mm256_storeu_ps(reinterpret_cast<float*>(at + vertex * stride), value); };
        for (uint32_t k = 0; k < 4; ++k)
        {
            store(k, _mm256_permute2f128_ps(first[k], last[k], 0x20));
            store(k + 4, _mm256_permute2f128_ps(first[k], last[k], 0x31));
        }
    }

    // The normals of n groups (at most kNormalGroups) whose pairs start at pairGroups: x, y
    // and, in z's place, the radicand, or the completed z of each group whose bit is set in
    // the result; SignedZ then takes what is left. The group loop takes them a run of
    // groups ahead. The first pass converts the pairs with no branch on their fit test, so
    // that several groups' chains of conversion overlap; the groups with a pair too long
    // (or NaN) are then completed whole. The other groups' square roots and signs are left
    // to the group loop, where their radicands have long been ready and nothing in the run
    // waits on them. Pairs read even-then-odd (kEvenThenOdd) come out one register per
    // component; in-order ones are split after their conversion. kZeroStart where the pairs
    // start at +0.
    template<bool kEvenThenOdd, bool kZeroStart>
    NUVRO_MESH_WIDE_FMA uint32_t CompleteNormals(uint64_t n, const uint8_t* pairGroups, float (*normals)[3][8]) const
    {
        static_assert(kNormalGroups <= 32, "one bit a group");
        const uint32_t pairBits = m_Pairs.layout.bits;
        const GroupedFloats& pairs = m_Pairs;
        __m256 anyTooLong = _mm256_setzero_ps();
        for (uint64_t k = 0; k < n; ++k, pairGroups += 2 * pairBits)
        {
            const uint8_t* pairGroup1 = pairGroups + pairBits;
            __m256 x, y;
            if constexpr (kEvenThenOdd)
            {
                x = PackedGroupConverter::Join(pairs.Low<false, kZeroStart>(pairGroups), pairs.Low<false, kZeroStart>(pairGroup1));
                y = PackedGroupConverter::Join(pairs.Odd<kZeroStart>(pairGroups), pairs.Odd<kZeroStart>(pairGroup1));
            }
            else
            {
                // Normal pairs x0 y0 x1 y1 .. split into one register per component.
                const __m256 n0 = PackedGroupConverter::Join(pairs.Low<false, kZeroStart>(pairGroups),
                                                             pairs.Low<false, kZeroStart>(pairGroup1)); // x0 y0 x1 y1
                const __m256 n1 = PackedGroupConverter::Join(pairs.High<false, kZeroStart>(pairGroups),
                                                             pairs.High<false, kZeroStart>(pairGroup1)); // x2 y2 x3 y3
                x = _mm256_shuffle_ps(n0, n1, 0x88);
                y = _mm256_shuffle_ps(n0, n1, 0xDD);
            }
            KeepNormalPairs(x, y, normals[k], anyTooLong);
        }
        return CompleteTooLong(n, anyTooLong, normals);
    }

    // CompleteNormals with each two half groups' conversions on sixteen lanes: the same bits.
    template<bool kEvenThenOdd, bool kZeroStart>
    NUVRO_MESH_SIXTEEN uint32_t CompleteNormalsSixteen(uint64_t n, const uint8_t* pairGroups, const SixteenLaneHalves& low, const SixteenLaneHalves& high,
                                                       float (*normals)[3][8]) const
    {
        const uint32_t pairBits = m_Pairs.layout.bits;
        const uint32_t highByte = m_Pairs.layout.highByte;
        __m256 anyTooLong = _mm256_setzero_ps();
        for (uint64_t k = 0; k < n; ++k, pairGroups += 2 * pairBits)
        {
            const uint8_t* pairGroup1 = pairGroups + pairBits;
            __m256 x, y;
            if constexpr (kEvenThenOdd)
            {
                x = low.operator()<false, kZeroStart>(pairGroups, pairGroup1);
                y = high.operator()<false, kZeroStart>(pairGroups, pairGroup1);
            }
            else
            {
                const __m256 n0 = low.operator()<false, kZeroStart>(pairGroups, pairGroup1);                        // x0 y0 x1 y1
                const __m256 n1 = high.operator()<false, kZeroStart>(pairGroups + highByte, pairGroup1 + highByte); // x2 y2 x3 y3
                x = _mm256_shuffle_ps(n0, n1, 0x88);
                y = _mm256_shuffle_ps(n0, n1, 0xDD);
            }
            KeepNormalPairs(x, y, normals[k], anyTooLong);
        }
        return CompleteTooLong(n, anyTooLong, normals);
    }

    // A group's pairs and, in z's place, their radicands, noting in anyTooLong the lanes of
    // a pair too long (or NaN).
    [[gnu::always_inline]] NUVRO_MESH_WIDE static void KeepNormalPairs(__m256 x, __m256 y, float (&normal)[3][8], __m256& anyTooLong)
    {
        const __m256 radicand = UnitRadicandsEight(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y));
        anyTooLong = _mm256_or_ps(anyTooLong, TooLongLanesEight(radicand));
        _mm256_store_ps(normal[0], x);
        _mm256_store_ps(normal[1], y);
        _mm256_store_ps(normal[2], radicand);
    }

    // Completes whole each of the n groups with a pair too long (or NaN) where anyTooLong
    // has any lane set; the groups completed, one bit each.
    NUVRO_MESH_WIDE static uint32_t CompleteTooLong(uint64_t n, __m256 anyTooLong, float (*normals)[3][8])
    {
        uint32_t completed = 0;
        if (_mm256_movemask_ps(anyTooLong) != 0)
            for (uint64_t k = 0; k < n; ++k)
                if (_mm256_movemask_ps(TooLongLanesEight(_mm256_load_ps(normals[k][2]))) != 0)
                {
                    __m256 x = _mm256_load_ps(normals[k][0]), y = _mm256_load_ps(normals[k][1]);
                    const __m256 z = CompleteUnitVectorsEight(x, y);
                    _mm256_store_ps(normals[k][0], x);
                    _mm256_store_ps(normals[k][1], y);
                    _mm256_store_ps(normals[k][2], z);
                    completed |= 1u << k;
                }
        return completed;
    }

    // A group's normal z from what CompleteNormals left in z's place: the completed z of a
    // group it marked, otherwise the square root of the radicand; made negative in the
    // lanes whose bit of signByte is 0 (lane k's bit moved up to the sign bit's place).
    [[gnu::always_inline]] NUVRO_MESH_WIDE static __m256 SignedZ(__m256 zOrRadicand, bool completed, uint8_t signByte)
    {
        const __m256 z = completed ? zOrRadicand : _mm256_sqrt_ps(zOrRadicand);
        const __m256i toSignBit = _mm256_setr_epi32(31, 30, 29, 28, 27, 26, 25, 24);
        const __m256i signs = _mm256_sllv_epi32(_mm256_set1_epi8(char(signByte)), toSignBit);
        return _mm256_xor_ps(z, _mm256_andnot_ps(_mm256_castsi256_ps(signs), _mm256_set1_ps(-0.0f)));
    }

    GroupedFloats m_Positions;
    bool m_PairsEvenThenOdd;
    GroupedFloats m_Pairs;
    GroupedFloats m_TexturePairs;
    const PackedIntVector& m_Signs;
    // The conversions run on sixteen lanes.
    bool m_Sixteen;
};
#endif

// Places the completed normals (x, y, z) or tangents (x, y, z and the w sign) of a block, a
// stride on per vertex rather than each vertex's address multiplied out. Normals have one
// sign a vertex, tangents two: their own and w's.
template<bool kTangents>
void PlaceDirections(const PackedFloatVector& pairs, uint32_t first, uint32_t count, const uint32_t* signs, const StrideIterator& channel,
                     DirectionBlock& directions)
{
    CompleteUnitVectors(pairs, first, count, signs, kTangents ? 2 : 1, directions);
    uint8_t* at = channel.As<uint8_t>(first);
    for (uint32_t j = 0; j < count; ++j, at += channel.stride)
    {
        float* direction = reinterpret_cast<float*>(at);
        direction[0] = directions.x[j];
        direction[1] = directions.y[j];
        direction[2] = directions.z[j];
        if constexpr (kTangents)
            direction[3] = signs[2 * size_t(j) + 1] != 0 ? 1.0f : -1.0f;
    }
}

#if !NUVRO_MESH_AVX2
// Without the eight-lane instructions the wide form is never taken.
void CompleteUnitVectorsWide(const PackedFloatVector&, uint32_t, uint32_t, uint32_t*, uint32_t, bool, uint8_t*, uint32_t) {}
void PlaceWholeVertices(const float*, const float*, const float*, uint32_t, uint8_t*, size_t) {}
#endif

// What a record decodes to before any of it goes into the mesh: the parts whose values
// are checked or rebuilt. Positions, texture coordinates and the x, y of normals and
// tangents are only checked against their data here and unpack straight into the
// mesh's channels.
struct DecodedMesh
{
    explicit DecodedMesh(MemLabelId indexLabel) : indexBytes(indexLabel) {}

    uint32_t vertexCount = 0;
    uint32_t channelMask = 0;
    int uvDimensions[8] = {};
    bool floatColors = false;
    dynamic_array<float> colors{kMemTempAlloc};
    // The index buffer as the mesh keeps it, under the mesh's label so that it can be
    // handed over whole: 16- or 32-bit items (32 for an unknown format, which keeps none).
    dynamic_array<uint8_t> indexBytes;
    // Indices checked but not yet widened into indexBytes: all of them where count is not 0.
    IndexWidening widening;
    dynamic_array<BoneWeights4> boneWeights{kMemTempAlloc};
};

// The packed indices as 16-bit (narrow) or 32-bit items; false when one is limit or
// more. Read in blocks that stay in cache, straight into the buffer where the items fit
// its width (through codes and a narrowing copy where they do not), and tested there; a
// block's test folds into one flag in a plain loop the compiler vectorises (a running
// maximum would chain every step on the one before). Items too narrow to reach the
// limit need no test.
bool DecodeIndices(const PackedIntVector& triangles, uint32_t limit, bool narrow, dynamic_array<uint8_t>& out)
{
    const uint32_t count = triangles.m_NumItems;
    out.resize_uninitialized(size_t(count) * (narrow ? 2 : 4));
    const bool belowLimit = triangles.m_BitSize < 32 && (uint64_t(1) << triangles.m_BitSize) <= limit;
    constexpr uint32_t kBlock = 1024;
    uint32_t codes[kBlock];
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t n = std::min(kBlock, count - done);
        // The block into items (the buffer's own or the codes), false when they do not
        // unpack or one is limit or more.
        auto unpack = [&](auto* items) {
            if (!UnpackInts(triangles, items, done, n))
                return false;
            if (belowLimit)
                return true;
            uint32_t outside = 0;
            for (uint32_t j = 0; j < n; ++j)
                outside |= uint32_t(items[j] >= limit);
            return outside == 0;
        };
        uint16_t* narrowIndices = reinterpret_cast<uint16_t*>(out.data()) + done;
        bool sound;
        if (!narrow)
            sound = unpack(reinterpret_cast<uint32_t*>(out.data()) + done);
        else if (triangles.m_BitSize <= 16)
            sound = unpack(narrowIndices);
        else
        {
            // Items wider than the buffer's can reach a narrow limit: tested as codes, then cut.
            sound = unpack(codes);
            if (sound)
                for (uint32_t j = 0; j < n; ++j)
                    narrowIndices[j] = uint16_t(codes[j]);
        }
        if (!sound)
            return false;
        done += n;
    }
    return true;
}

// Whether every one of count little-endian 16-bit items is below limit, folded into one
// flag in a loop the compiler vectorises; items that cannot reach the limit are not read.
bool SixteenBitItemsBelow(const uint8_t* items, uint64_t count, uint32_t limit)
{
    if (limit >= 0x10000u)
        return true;
    uint32_t outside = 0;
    for (uint64_t i = 0; i < count; ++i)
        outside |= uint32_t(SixteenBitItem(items, i) >= limit);
    return outside == 0;
}

bool Decode(const CompressedMesh& compressed, int32_t indexFormat, DecodedMesh& decoded)
{
    if (compressed.m_Vertices.m_NumItems % 3 != 0 || compressed.m_Vertices.m_NumItems > kMaxCompressedItems)
        return false;
    const uint32_t v = compressed.m_Vertices.m_NumItems / 3;
    decoded.vertexCount = v;
    const bool hasNormals = compressed.m_Normals.m_NumItems != 0;
    const bool hasTangents = compressed.m_Tangents.m_NumItems != 0;
    const bool hasColors = compressed.m_FloatColors.m_NumItems != 0;
    const bool hasWeights = compressed.m_Weights.m_NumItems != 0;
    if (hasNormals && (compressed.m_Normals.m_NumItems != 2 * v || compressed.m_NormalSigns.m_NumItems != v))
        return false;
    if (hasTangents && (compressed.m_Tangents.m_NumItems != 2 * v || compressed.m_TangentSigns.m_NumItems != 2 * v))
        return false;
    if (hasColors && compressed.m_FloatColors.m_NumItems != 4 * v)
        return false;
    if (compressed.m_Triangles.m_NumItems > kMaxCompressedItems || compressed.m_Weights.m_NumItems > kMaxCompressedItems ||
        compressed.m_BoneIndices.m_NumItems > kMaxCompressedItems || compressed.m_UV.m_NumItems > kMaxCompressedItems)
        return false;

    uint32_t mask = v > 0 ? ShaderChannelBit(kShaderChannelVertex) : 0;
    uint64_t uvItems = 0;
    if (compressed.m_UVInfo != 0)
    {
        for (int set = 0; set < 8; ++set)
        {
            const uint32_t field = (compressed.m_UVInfo >> (4 * set)) & 0xF;
            if ((field & 4) != 0)
                decoded.uvDimensions[set] = int(field & 3) + 1;
        }
    }
    else if (compressed.m_UV.m_NumItems != 0)
    {
        // Older data names no sets: one of two components, and a second when the items
        // hold exactly two.
        decoded.uvDimensions[0] = 2;
        if (compressed.m_UV.m_NumItems == 4 * uint64_t(v))
            decoded.uvDimensions[1] = 2;
    }
    for (int set = 0; set < 8; ++set)
        if (decoded.uvDimensions[set] != 0)
        {
            mask |= ShaderChannelBit(kShaderChannelTexCoord0 + set);
            uvItems += uint64_t(v) * uint32_t(decoded.uvDimensions[set]);
        }
    if (uvItems > compressed.m_UV.m_NumItems)
        return false;
    if (hasNormals)
        mask |= ShaderChannelBit(kShaderChannelNormal);
    if (hasTangents)
        mask |= ShaderChannelBit(kShaderChannelTangent);
    if (hasColors)
    {
        mask |= ShaderChannelBit(kShaderChannelColor);
        const PackedFloatVector& colors = compressed.m_FloatColors;
        decoded.floatColors = colors.m_Start < 0.0f || colors.m_Start + colors.m_Range > 1.0f;
    }
    if (hasWeights)
        mask |= ShaderChannelBit(kShaderChannelBlendWeights) | ShaderChannelBit(kShaderChannelBlendIndices);
    decoded.channelMask = mask;

    if (!PackedItemsFit(compressed.m_Vertices, 0, 3 * uint64_t(v)) || !PackedItemsFit(compressed.m_UV, 0, uvItems))
        return false;
    if (hasNormals && (!PackedItemsFit(compressed.m_Normals, 0, 2 * uint64_t(v)) || !PackedItemsFit(compressed.m_NormalSigns, 0, v)))
        return false;
    if (hasTangents &&
        (!PackedItemsFit(compressed.m_Tangents, 0, 2 * uint64_t(v)) || !PackedItemsFit(compressed.m_TangentSigns, 0, 2 * uint64_t(v))))
        return false;
    if (hasColors && !UnpackAllFloats(compressed.m_FloatColors, decoded.colors, 4 * v))
        return false;
    const uint32_t indexLimit = indexFormat == kMeshIndexFormat16 ? std::min<uint32_t>(v, 0x10000u) : v;
    const PackedIntVector& triangles = compressed.m_Triangles;
    if (indexFormat == kMeshIndexFormat32 && triangles.m_BitSize == 16)
    {
        // Items of 16 bits for a 32-bit buffer are tested here and widened beside the
        // vertices, which writes them once.
        if (!PackedItemsFit(triangles, 0, triangles.m_NumItems) || !SixteenBitItemsBelow(triangles.m_Data.data(), triangles.m_NumItems, indexLimit))
            return false;
        decoded.indexBytes.resize_uninitialized(size_t(triangles.m_NumItems) * sizeof(uint32_t));
        decoded.widening.from = triangles.m_Data.data();
        decoded.widening.count = triangles.m_NumItems;
    }
    else if (!DecodeIndices(triangles, indexLimit, indexFormat == kMeshIndexFormat16, decoded.indexBytes))
        return false;
    if (hasWeights)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> boneIndices(kMemTempAlloc);
        if (!UnpackAllInts(compressed.m_Weights, weights) || !UnpackAllInts(compressed.m_BoneIndices, boneIndices))
            return false;
        if (!DecompressBoneWeights(weights, boneIndices, v, decoded.boneWeights))
            return false;
    }
    return true;
}
} // namespace

void AllowMeshDecompressionSixteenLanes(bool allowed)
{
    s_SixteenLanesAllowed = allowed;
}

MeshCompressionBits GetMeshCompressionBits(int level)
{
    if (level <= 0)
        return MeshCompressionBits();
    return kCompressionBits[std::min(level, 3) - 1];
}

void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits)
{
    compressed = CompressedMesh();
    const VertexData& data = mesh.GetVertexData();
    const uint32_t v = data.GetVertexCount();
    dynamic_array<float> floats(kMemTempAlloc);

    if (data.HasChannel(kShaderChannelVertex) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelVertex, 3, floats);
        PackFloats(compressed.m_Vertices, floats.data(), 3, 3 * sizeof(float), v, bits.positions, false);
    }

    const SharedMeshData& body = mesh.GetSharedMeshData();
    const int32_t indexFormat = body.m_IndexFormat;
    if (indexFormat == kMeshIndexFormat16 || indexFormat == kMeshIndexFormat32)
    {
        const uint32_t indexSize = indexFormat == kMeshIndexFormat16 ? 2 : 4;
        const uint32_t count = uint32_t(body.m_IndexBuffer.size() / indexSize);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(count);
        const uint8_t* bytes = body.m_IndexBuffer.data();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (indexSize == 2)
            {
                uint16_t value;
                std::memcpy(&value, bytes + 2 * size_t(i), 2);
                indices[i] = value;
            }
            else
                std::memcpy(&indices[i], bytes + 4 * size_t(i), 4);
        }
        PackInts(compressed.m_Triangles, indices.data(), count);
    }
    else
        ReportUnknownIndexFormat(indexFormat);

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int set = 0; set < 8; ++set)
    {
        const int channel = kShaderChannelTexCoord0 + set;
        const int dimension = data.HasChannel(channel) ? GetChannelDimension(data.GetChannel(channel)) : 0;
        if (dimension == 0)
            continue;
        compressed.m_UVInfo |= (4u | uint32_t(dimension - 1)) << (4 * set);
        ReadChannelAsFloats(data, channel, dimension, floats);
        if (!floats.empty())
            uvs.insert(uvs.end(), floats.begin(), floats.end());
    }
    if (!uvs.empty())
        PackFloats(compressed.m_UV, uvs.data(), uint32_t(uvs.size()), uint32_t(uvs.size() * sizeof(float)), 1, bits.textureCoordinates, true);

    dynamic_array<float> pairs(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (data.HasChannel(kShaderChannelNormal) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelNormal, 3, floats);
        pairs.resize_uninitialized(2 * size_t(v));
        signs.resize_uninitialized(v);
        for (uint32_t i = 0; i < v; ++i)
        {
            pairs[2 * i] = floats[3 * i];
            pairs[2 * i + 1] = floats[3 * i + 1];
            signs[i] = floats[3 * i + 2] > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Normals, pairs.data(), 2, 2 * sizeof(float), v, bits.normals, false);
        PackInts(compressed.m_NormalSigns, signs.data(), v);
    }
    if (data.HasChannel(kShaderChannelTangent) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelTangent, 4, floats);
        pairs.resize_uninitialized(2 * size_t(v));
        signs.resize_uninitialized(2 * size_t(v));
        for (uint32_t i = 0; i < v; ++i)
        {
            pairs[2 * i] = floats[4 * i];
            pairs[2 * i + 1] = floats[4 * i + 1];
            signs[2 * i] = floats[4 * i + 2] > 0.0f ? 1 : 0;
            signs[2 * i + 1] = floats[4 * i + 3] > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Tangents, pairs.data(), 2, 2 * sizeof(float), v, bits.normals, false);
        PackInts(compressed.m_TangentSigns, signs.data(), 2 * v);
    }
    if (data.HasChannel(kShaderChannelColor) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelColor, 4, floats);
        PackFloats(compressed.m_FloatColors, floats.data(), 4, 4 * sizeof(float), v, bits.colors, false);
    }
    if (mesh.IsSkinned() && v > 0)
        CompressBoneWeights(mesh.GetBoneWeights(), compressed);
}

bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    const int32_t indexFormat = mesh.GetIndexFormat();
    DecodedMesh decoded(mesh.GetMemoryLabel());
    if (!Decode(compressed, indexFormat, decoded))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    mesh.UnshareMeshData();
    SharedMeshData& body = mesh.GetSharedMeshData();
    const uint32_t v = decoded.vertexCount;

    if (indexFormat == kMeshIndexFormat16 || indexFormat == kMeshIndexFormat32)
        body.m_IndexBuffer.swap(decoded.indexBytes);
    else
        ReportUnknownIndexFormat(indexFormat);
    IndexWidening& widening = decoded.widening;
    if (widening.count != 0)
    {
        widening.to = reinterpret_cast<uint32_t*>(body.m_IndexBuffer.data());
        widening.SpreadOver(v);
    }

    VertexChannelsLayout formats = DefaultChannelsLayout;
    for (int set = 0; set < 8; ++set)
        if (decoded.uvDimensions[set] != 0)
            formats.Set(kShaderChannelTexCoord0 + set, kVertexFormatFloat, uint8_t(decoded.uvDimensions[set]));
    if (decoded.floatColors)
        formats.Set(kShaderChannelColor, kVertexFormatFloat, 4);
    else
        formats.Set(kShaderChannelColor, kVertexFormatColor, 4);
    // Laid out anew: channels the mesh had before go, whatever their formats were. The
    // loop below writes every channel of every vertex but the skin's, whose bytes the
    // bone weights may leave as they are: with a skin the block starts zeroed.
    const uint32_t skin = ShaderChannelBit(kShaderChannelBlendWeights) | ShaderChannelBit(kShaderChannelBlendIndices);
    if ((decoded.channelMask & skin) == 0)
        mesh.ResizeVerticesForOverwrite(v, decoded.channelMask, formats, mesh.GetMeshStreamsLayout(decoded.channelMask));
    else
    {
        mesh.ResizeVertices(0, 0, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        mesh.ResizeVertices(v, decoded.channelMask, 0, formats, mesh.GetMeshStreamsLayout(decoded.channelMask));
    }
    const VertexData& data = mesh.GetVertexData();

    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    StrideIterator uvs[8];
    uint32_t uvStarts[8] = {};
    uint32_t uvStart = 0;
    for (int set = 0; set < 8; ++set)
    {
        const int dimension = decoded.uvDimensions[set];
        if (dimension == 0)
            continue;
        uvs[set] = data.GetChannelIterator(kShaderChannelTexCoord0 + set, kVertexFormatFloat, dimension);
        uvStarts[set] = uvStart;
        uvStart += v * uint32_t(dimension);
    }
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3);
    const StrideIterator tangents = data.GetChannelIterator(kShaderChannelTangent, kVertexFormatFloat, 4);
    const StrideIterator floatColors = decoded.floatColors ? data.GetChannelIterator(kShaderChannelColor, kVertexFormatFloat, 4) : StrideIterator();
    const StrideIterator byteColors = decoded.floatColors ? StrideIterator() : data.GetChannelIterator(kShaderChannelColor, kVertexFormatColor, 4);

    // A block of vertices at a time, every channel of the block before the next: the
    // block's bytes stay in cache while each channel writes its part of them, where one
    // channel after another over the whole mesh would bring every vertex in once per
    // channel. Each vector was checked against its data above, so the unpacks cannot
    // refuse.
    DirectionBlock directions;
    // The signs of a block's directions: one per normal, two (z and w) per tangent.
    uint32_t signs[2 * kVertexBlock];
#if NUVRO_MESH_AVX2
    const bool wide = PackedVectorWideLanesInUse();
#else
    const bool wide = false;
#endif
    // Where each vertex holds its position, normal and first texture pair side by side,
    // the block's three are decoded packed and each vertex is written whole, one store
    // where the channels' own placement takes five.
    const bool whole = wide && positions && normals && uvs[0] && decoded.uvDimensions[0] == 2 &&
                       HoldsPositionNormalAndPairSideBySide(positions.As<uint8_t>(0), positions.stride, normals.As<uint8_t>(0), normals.stride,
                                                            uvs[0].As<uint8_t>(0), uvs[0].stride);
#if NUVRO_MESH_AVX2
    // The texture pairs of the first set start the vector's items, so groups of vertices
    // start groups of items in all three vectors.
    std::optional<WholeVertexGroups> wholeGroups;
    if (whole && uvStarts[0] == 0 && WholeVertexGroups::Takes(compressed))
        wholeGroups.emplace(compressed);
#else
    // Without the eight-lane instructions the wide form is never taken.
    struct
    {
        uint32_t Decode(uint32_t, uint32_t, uint8_t*, size_t, IndexWidening&) const { return 0; }
    } noGroups;
    const auto* wholeGroups = &noGroups;
    (void)wholeGroups;
#endif
    constexpr uint32_t kRoom = 3, kReach = 5;
    float packedPositions[3 * kVertexBlock + kReach] = {};
    float packedNormals[kRoom + 3 * kVertexBlock + kReach] = {};
    float packedPairs[2 * kVertexBlock];
    for (uint32_t first = 0; first < v; first += kVertexBlock)
    {
        const uint32_t n = std::min(kVertexBlock, v - first);
        if (whole)
        {
            // Whole groups in registers where the record allows, the rest through the block's
            // packed arrays.
            const uint32_t grouped = wholeGroups ? wholeGroups->Decode(first, n, positions.As<uint8_t>(first), positions.stride, widening) : 0;
            const uint32_t rest = first + grouped;
            const uint32_t restCount = n - grouped;
            if (restCount != 0)
            {
                bool unpacked = UnpackFloats(compressed.m_Vertices, packedPositions, 3, 3 * sizeof(float), 3 * rest, int(restCount));
                unpacked &= UnpackFloats(compressed.m_UV, packedPairs, 2, 2 * sizeof(float), uvStarts[0] + 2 * rest, int(restCount));
                unpacked &= UnpackInts(compressed.m_NormalSigns, signs, rest, restCount);
                Assert(unpacked);
                CompleteUnitVectorsWide(compressed.m_Normals, rest, restCount, signs, 1, false, reinterpret_cast<uint8_t*>(packedNormals + kRoom),
                                        3 * sizeof(float));
                PlaceWholeVertices(packedPositions, packedNormals, packedPairs, restCount, positions.As<uint8_t>(rest), positions.stride);
            }
        }
        if (positions && !whole)
        {
            const bool unpacked = UnpackFloats(compressed.m_Vertices, positions.As<float>(first), 3, positions.stride, 3 * first, int(n));
            Assert(unpacked);
        }
        for (int set = whole ? 1 : 0; set < 8; ++set)
            if (uvs[set])
            {
                const uint32_t dimension = uint32_t(decoded.uvDimensions[set]);
                const bool unpacked =
                    UnpackFloats(compressed.m_UV, uvs[set].As<float>(first), dimension, uvs[set].stride, uvStarts[set] + first * dimension, int(n));
                Assert(unpacked);
            }
        if (normals && !whole)
        {
            const bool unpacked = UnpackInts(compressed.m_NormalSigns, signs, first, n);
            Assert(unpacked);
            if (wide)
                CompleteUnitVectorsWide(compressed.m_Normals, first, n, signs, 1, false, normals.As<uint8_t>(first), normals.stride);
            else
                PlaceDirections<false>(compressed.m_Normals, first, n, signs, normals, directions);
        }
        if (tangents)
        {
            const bool unpacked = UnpackInts(compressed.m_TangentSigns, signs, 2 * uint64_t(first), 2 * uint64_t(n));
            Assert(unpacked);
            if (wide)
                CompleteUnitVectorsWide(compressed.m_Tangents, first, n, signs, 2, true, tangents.As<uint8_t>(first), tangents.stride);
            else
                PlaceDirections<true>(compressed.m_Tangents, first, n, signs, tangents, directions);
        }
        if (floatColors)
            for (uint32_t i = first; i < first + n; ++i)
                std::memcpy(floatColors.As<float>(i), &decoded.colors[4 * size_t(i)], 4 * sizeof(float));
        if (byteColors)
            for (uint32_t i = first; i < first + n; ++i)
                for (int c = 0; c < 4; ++c)
                    byteColors.As<uint8_t>(i)[c] = FloatToUNorm8(decoded.colors[4 * size_t(i) + size_t(c)]);
    }
    widening.Finish(wide);
    if (!decoded.boneWeights.empty())
        mesh.SetBoneWeightsCore(decoded.boneWeights.data(), v);

    body.RefreshView();
    mesh.SetChannelsDirty(data.GetChannelMask(), true);
    return true;
}
