// The mesh of one detail patch for one render mode: per layer, the objects of every cell
// (from the layer plan shared with the count), each placed at a random spot of its cell
// on the ground, sized and coloured by a noise blend of its prototype's healthy and dry
// settings. Billboards (mode 0) keep all four corners at the object's position and carry
// the corner offsets in the tangent stream.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/DetailPlacement.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/FourLanes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kDetailMeshHideFlags = 61;
constexpr float kDetailPi = 3.14159265358979323846f;

uint8_t DetailColorByte(float value)
{
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}

using ColorBytes = uint8_t __attribute__((vector_size(16)));
using ColorWords = uint16_t __attribute__((vector_size(16)));

ColorWords ColorBytesToWords(ColorBytes bytes)
{
    ColorWords words;
    std::memcpy(&words, &bytes, sizeof(words));
    return words;
}

// A run of vertex colours tinted by the instance's colour, channel by channel
// ((instance + 1) × vertex) >> 8, four colours a step with each channel widened to 16 bits:
// the product fits them, and its upper byte is the channel.
void ModulateDetailColors(const ColorRGBA32& instance, const ColorRGBA32* vertexColors, uint32_t count, const StrideIterator& colors, uint32_t base)
{
    const uint16_t r = uint16_t(instance.r + 1), g = uint16_t(instance.g + 1), b = uint16_t(instance.b + 1), a = uint16_t(instance.a + 1);
    const ColorWords factors = {r, g, b, a, r, g, b, a};
    const ColorBytes zero = {};
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        ColorBytes own;
        std::memcpy(&own, vertexColors + i, sizeof(own));
        const ColorWords low = ColorBytesToWords(__builtin_shufflevector(own, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)) * factors;
        const ColorWords high = ColorBytesToWords(__builtin_shufflevector(own, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31)) * factors;
        ColorBytes lowBytes, highBytes;
        std::memcpy(&lowBytes, &low, sizeof(lowBytes));
        std::memcpy(&highBytes, &high, sizeof(highBytes));
        // The upper byte of each product.
        const ColorBytes modulated = __builtin_shufflevector(lowBytes, highBytes, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        for (uint32_t k = 0; k < 4; ++k)
            std::memcpy(colors.As<ColorRGBA32>(base + i + k), reinterpret_cast<const uint8_t*>(&modulated) + 4 * k, sizeof(ColorRGBA32));
    }
    for (; i < count; ++i)
    {
        const ColorRGBA32& own = vertexColors[i];
        *colors.As<ColorRGBA32>(base + i) = ColorRGBA32(uint8_t((r * own.r) >> 8), uint8_t((g * own.g) >> 8), uint8_t((b * own.b) >> 8), uint8_t((a * own.a) >> 8));
    }
}

// The ground normal, the prototype's uvs and the object's spot on the terrain for a run of
// grass vertices, in one pass over them.
void WriteGrassAttributes(const Vector3f& normal, const Vector2f* ownUVs, const Vector2f& spot, uint32_t count, const StrideIterator& normals,
                          const StrideIterator& uvs, const StrideIterator& terrainUVs, uint32_t base)
{
    uint8_t* normalAt = normals.As<uint8_t>(base);
    uint8_t* uvAt = uvs.As<uint8_t>(base);
    uint8_t* terrainUVAt = terrainUVs.As<uint8_t>(base);
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(normalAt, &normal, sizeof(Vector3f));
        std::memcpy(uvAt, &ownUVs[i], sizeof(Vector2f));
        std::memcpy(terrainUVAt, &spot, sizeof(Vector2f));
        normalAt += normals.stride;
        uvAt += uvs.stride;
        terrainUVAt += terrainUVs.stride;
    }
}

using VertexLanes = FourLanes::Lanes4;
using VertexLaneBits = FourLanes::Bits4;

VertexLanes VertexToLanes(const Vector3f& v)
{
    return VertexLanes{v.x, v.y, v.z, 0.0f};
}

VertexLanes SplatLane(VertexLanes lanes, int lane)
{
    return VertexLanes{lanes[lane], lanes[lane], lanes[lane], lanes[lane]};
}

// Where one object of a cell stands: its spot on the terrain, position, noise blend, ground
// normal and turn (none for billboards).
struct DetailObjectPlacement
{
    float u, v;
    Vector3f position;
    float blend;
    Vector3f groundNormal;
    float turn;
};

// Where the mesh interleaves a grass vertex as position, normal, colour, uv and terrain uv
// in 44 bytes, the vertices of one object are written whole: bytes 0-15 the position (its
// last word rewritten next), 12-43 the normal, colour, uv and spot. The colours and uvs come
// from a staging row of 32 bytes a vertex laid out as bytes 12-43 of the vertex are (the
// colour in bytes 12-15 and the uv in 16-23), so that the vertex's last 32 bytes are that row
// with the normal and the spot put in.
constexpr uint32_t kPackedGrassStride = 44;
constexpr uint32_t kGrassStagingStride = 32;
constexpr uint32_t kGrassStagingColor = 12;
constexpr uint32_t kGrassStagingUV = 16;

// Stores a placed vertex's position into the position stream.
struct StorePosition
{
    StrideIterator positions;
    uint32_t base;

    [[gnu::always_inline]] inline void operator()(VertexLanes placed, uint32_t i) const
    {
        Vector3f& out = *positions.As<Vector3f>(base + i);
        out.x = placed[0], out.y = placed[1], out.z = placed[2];
    }
};

// Writes a placed grass vertex whole into the interleaved grass stream.
struct StorePackedGrassVertex
{
    StorePackedGrassVertex(const uint8_t* staging, const Vector3f& normal, const Vector2f& spot, uint8_t* out)
        : staging(staging), out(out), normalLanes{normal.x, normal.y, normal.z, 0.0f}, spotLanes{0.0f, 0.0f, spot.x, spot.y}
    {
    }
    StorePackedGrassVertex(const uint8_t* staging, uint8_t* out, VertexLanes normalLanes, VertexLanes spotLanes)
        : staging(staging), out(out), normalLanes(normalLanes), spotLanes(spotLanes)
    {
    }

    [[gnu::always_inline]] inline void operator()(VertexLanes placed, uint32_t i) const
    {
        VertexLanes colorLanes, uvLanes;
        std::memcpy(&colorLanes, staging + size_t(i) * kGrassStagingStride, sizeof(colorLanes));
        std::memcpy(&uvLanes, staging + size_t(i) * kGrassStagingStride + 16, sizeof(uvLanes));
        // Normal and colour, then uv and spot.
        const VertexLanes middle = __builtin_shufflevector(normalLanes, colorLanes, 0, 1, 2, 7);
        const VertexLanes tail = __builtin_shufflevector(uvLanes, spotLanes, 0, 1, 6, 7);
        uint8_t* at = out + size_t(i) * kPackedGrassStride;
        std::memcpy(at, &placed, sizeof(placed));
        std::memcpy(at + 12, &middle, sizeof(middle));
        std::memcpy(at + 28, &tail, sizeof(tail));
    }

    const uint8_t* staging;
    uint8_t* out;
    VertexLanes normalLanes;
    VertexLanes spotLanes;
};

// The vertices of one object scaled, turned and moved to its position, each lane of a vertex
// one coordinate, and handed to `store` one by one: the lanes compute what
// position + rotation × (scale ∘ vertex) computes, product for product and sum for sum, and
// the box takes each vertex in turn as MinMaxAABB::Encapsulate does.
template <typename StoreVertex>
inline __attribute__((always_inline)) void PlaceVertices(const Vector3f* vertices, uint32_t count, const Vector3f& scale, const Matrix3x3f& rotation,
                                                         const Vector3f& position, const StoreVertex& storeGiven, MinMaxAABB& box, bool& hasNaN)
{
    // A copy of its own, which the vertex stores cannot reach, lets the store's fields stay in
    // registers.
    const StoreVertex store = storeGiven;
    const VertexLanes scaleLanes = VertexToLanes(scale);
    const VertexLanes column0 = {rotation.m_Data[0], rotation.m_Data[1], rotation.m_Data[2], 0.0f};
    const VertexLanes column1 = {rotation.m_Data[3], rotation.m_Data[4], rotation.m_Data[5], 0.0f};
    const VertexLanes column2 = {rotation.m_Data[6], rotation.m_Data[7], rotation.m_Data[8], 0.0f};
    const VertexLanes positionLanes = VertexToLanes(position);
    VertexLanes low = VertexToLanes(box.m_Min), high = VertexToLanes(box.m_Max);
    VertexLaneBits unordered = {0, 0, 0, 0};
    auto place = [&](VertexLanes vertex, uint32_t i) {
        const VertexLanes scaled = scaleLanes * vertex;
        const VertexLanes turned = (column0 * SplatLane(scaled, 0) + column1 * SplatLane(scaled, 1)) + column2 * SplatLane(scaled, 2);
        const VertexLanes placed = positionLanes + turned;
        low = placed < low ? placed : low;
        high = placed > high ? placed : high;
        unordered |= placed != placed;
        store(placed, i);
    };
    // Sixteen bytes from each vertex on while the next vertex follows; the fourth lane plays
    // no part in what is kept.
    uint32_t i = 0;
    for (; i + 1 < count; ++i)
    {
        VertexLanes vertex;
        std::memcpy(&vertex, &vertices[i], sizeof(vertex));
        place(vertex, i);
    }
    if (i < count)
        place(VertexToLanes(vertices[i]), i);
    box.m_Min = Vector3f(low[0], low[1], low[2]);
    box.m_Max = Vector3f(high[0], high[1], high[2]);
    hasNaN |= (unordered[0] | unordered[1] | unordered[2]) != 0;
}

#if defined(__x86_64__) || defined(__i386__)
// The same steps in the three-operand encoding of the eight-lane processors, which spares the
// copies the two-operand one needs.
template <typename StoreVertex>
__attribute__((target("avx2"))) void PlaceVerticesEncodedForEightLanes(const Vector3f* vertices, uint32_t count, const Vector3f& scale,
                                                                         const Matrix3x3f& rotation, const Vector3f& position, const StoreVertex& store,
                                                                         MinMaxAABB& box, bool& hasNaN)
{
    PlaceVertices(vertices, count, scale, rotation, position, store, box, hasNaN);
}

using PairLanes = float __attribute__((vector_size(32)));
using PairLaneBits = int32_t __attribute__((vector_size(32)));

#define NUVRO_DETAIL_EIGHT_LANES __attribute__((target("avx2"), always_inline)) inline

template <int lane>
NUVRO_DETAIL_EIGHT_LANES PairLanes SplatPairLane(PairLanes lanes)
{
    return __builtin_shufflevector(lanes, lanes, lane, lane, lane, lane, lane + 4, lane + 4, lane + 4, lane + 4);
}

NUVRO_DETAIL_EIGHT_LANES PairLanes PairOfLanes(VertexLanes low, VertexLanes high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

NUVRO_DETAIL_EIGHT_LANES VertexLanes LowLanes(PairLanes lanes)
{
    return __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3);
}

NUVRO_DETAIL_EIGHT_LANES VertexLanes HighLanes(PairLanes lanes)
{
    return __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
}

// What placing a packed grass object two vertices a step holds: its scale, rotation columns
// and position in both halves' lanes, the normal and spot, where the staging row and the
// object's vertices are.
struct PackedGrassPair
{
    PairLanes scale, column0, column1, column2, position;
    PairLanes constants;
    const uint8_t* staging;
    uint8_t* out;
};

// Places and writes vertices first and second, in the low and the high lanes of vertex.
NUVRO_DETAIL_EIGHT_LANES void PlacePackedGrassPair(const PackedGrassPair& pair, PairLanes vertex, uint32_t first, uint32_t second, PairLanes& low,
                                                   PairLanes& high, PairLaneBits& unordered)
{
    const PairLanes scaled = pair.scale * vertex;
    const PairLanes turned = (pair.column0 * SplatPairLane<0>(scaled) + pair.column1 * SplatPairLane<1>(scaled)) + pair.column2 * SplatPairLane<2>(scaled);
    const PairLanes placed = pair.position + turned;
    low = placed < low ? placed : low;
    high = placed > high ? placed : high;
    unordered |= placed != placed;
    PairLanes firstTail, secondTail;
    std::memcpy(&firstTail, pair.staging + size_t(first) * kGrassStagingStride, sizeof(firstTail));
    std::memcpy(&secondTail, pair.staging + size_t(second) * kGrassStagingStride, sizeof(secondTail));
    firstTail = __builtin_shufflevector(pair.constants, firstTail, 0, 1, 2, 11, 12, 13, 6, 7);
    secondTail = __builtin_shufflevector(pair.constants, secondTail, 0, 1, 2, 11, 12, 13, 6, 7);
    const VertexLanes firstPlaced = LowLanes(placed), secondPlaced = HighLanes(placed);
    uint8_t* firstAt = pair.out + size_t(first) * kPackedGrassStride;
    uint8_t* secondAt = pair.out + size_t(second) * kPackedGrassStride;
    std::memcpy(firstAt, &firstPlaced, sizeof(firstPlaced));
    std::memcpy(firstAt + 12, &firstTail, sizeof(firstTail));
    std::memcpy(secondAt, &secondPlaced, sizeof(secondPlaced));
    std::memcpy(secondAt + 12, &secondTail, sizeof(secondTail));
}

// A packed grass object's vertices two a step in eight lanes: a vertex of the first half of
// the object in the low four and one of the second half in the high four, each lane computing
// what PlaceVertices computes, and each vertex written as StorePackedGrassVertex writes it.
// Each half's box is taken in its own lanes vertex after vertex, the second half's from an
// empty box, and the halves are joined with the first half's coordinate kept on a tie, so
// the box is the one taking the vertices in order gives (of equal coordinates, the first
// taken, which tells -0 from +0).
__attribute__((target("avx2"))) void PlacePackedGrassVerticesInPairs(const Vector3f* vertices, uint32_t count, const Vector3f& scale,
                                                                   const Matrix3x3f& rotation, const Vector3f& position,
                                                                   const StorePackedGrassVertex& store, MinMaxAABB& box, bool& hasNaN)
{
    const uint32_t half = count / 2;
    const VertexLanes scaleLanes = VertexToLanes(scale);
    const VertexLanes column0 = {rotation.m_Data[0], rotation.m_Data[1], rotation.m_Data[2], 0.0f};
    const VertexLanes column1 = {rotation.m_Data[3], rotation.m_Data[4], rotation.m_Data[5], 0.0f};
    const VertexLanes column2 = {rotation.m_Data[6], rotation.m_Data[7], rotation.m_Data[8], 0.0f};
    const VertexLanes positionLanes = VertexToLanes(position);
    const PackedGrassPair pair = {PairOfLanes(scaleLanes, scaleLanes),
                                  PairOfLanes(column0, column0),
                                  PairOfLanes(column1, column1),
                                  PairOfLanes(column2, column2),
                                  PairOfLanes(positionLanes, positionLanes),
                                  // The normal and the spot in the lanes of the vertex's last
                                  // 32 bytes that the staging row leaves to them.
                                  PairLanes{store.normalLanes[0], store.normalLanes[1], store.normalLanes[2], 0.0f, 0.0f, 0.0f, store.spotLanes[2],
                                            store.spotLanes[3]},
                                  store.staging,
                                  store.out};
    const float infinity = std::numeric_limits<float>::infinity();
    const VertexLanes empty = {infinity, infinity, infinity, infinity};
    PairLanes low = PairOfLanes(VertexToLanes(box.m_Min), empty), high = PairOfLanes(VertexToLanes(box.m_Max), -empty);
    PairLaneBits unordered = {0, 0, 0, 0, 0, 0, 0, 0};
    // Sixteen bytes from each vertex on while the next vertex follows; the fourth lane plays
    // no part in what is kept.
    auto load = [vertices, count](uint32_t i) {
        VertexLanes vertex;
        if (i + 1 < count)
            std::memcpy(&vertex, &vertices[i], sizeof(vertex));
        else
            vertex = VertexToLanes(vertices[i]);
        return vertex;
    };
    uint32_t i = 0;
    for (; i + 1 < half; ++i)
    {
        VertexLanes first, second;
        std::memcpy(&first, &vertices[i], sizeof(first));
        std::memcpy(&second, &vertices[i + half], sizeof(second));
        PlacePackedGrassPair(pair, PairOfLanes(first, second), i, i + half, low, high, unordered);
    }
    if (i < half)
        PlacePackedGrassPair(pair, PairOfLanes(load(i), load(i + half)), i, i + half, low, high, unordered);
    const VertexLanes firstLow = LowLanes(low), secondLow = HighLanes(low);
    const VertexLanes firstHigh = LowLanes(high), secondHigh = HighLanes(high);
    const VertexLanes joinedLow = secondLow < firstLow ? secondLow : firstLow;
    const VertexLanes joinedHigh = secondHigh > firstHigh ? secondHigh : firstHigh;
    const VertexLaneBits joinedUnordered = __builtin_shufflevector(unordered, unordered, 0, 1, 2, 3) | __builtin_shufflevector(unordered, unordered, 4, 5, 6, 7);
    box.m_Min = Vector3f(joinedLow[0], joinedLow[1], joinedLow[2]);
    box.m_Max = Vector3f(joinedHigh[0], joinedHigh[1], joinedHigh[2]);
    hasNaN |= (joinedUnordered[0] | joinedUnordered[1] | joinedUnordered[2]) != 0;
    // The odd vertex last.
    if (2 * half < count)
    {
        const uint32_t last = 2 * half;
        const StorePackedGrassVertex lastStore(store.staging + size_t(last) * kGrassStagingStride, store.out + size_t(last) * kPackedGrassStride,
                                               store.normalLanes, store.spotLanes);
        PlaceVertices(vertices + last, 1, scale, rotation, position, lastStore, box, hasNaN);
    }
}
#endif

bool s_DetailMeshWideLanesAllowed = true;

#if defined(__x86_64__) || defined(__i386__)
bool DetailMeshUsesEightLanes()
{
    return s_DetailMeshWideLanesAllowed && ProcessorHasEightLanes();
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// The tint of ModulateDetailColors in sixteen 16-bit lanes, eight colours a step (then four,
// then one at a time), each colour written into its staging row.
__attribute__((target("avx2"))) void StageGrassColorsInEightLanes(const ColorRGBA32& instance, const ColorRGBA32* vertexColors, uint32_t count,
                                                                  uint8_t* staging)
{
    const uint16_t r = uint16_t(instance.r + 1), g = uint16_t(instance.g + 1), b = uint16_t(instance.b + 1), a = uint16_t(instance.a + 1);
    const __m256i factors = _mm256_setr_epi16(r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a);
    uint8_t* row = staging + kGrassStagingColor;
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8, row += 8 * kGrassStagingStride)
    {
        const __m256i first = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vertexColors + i)));
        const __m256i second = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vertexColors + i + 4)));
        // The upper byte of each product; packing works within each half, which leaves
        // colours 0, 1, 4 and 5 in the low half and 2, 3, 6 and 7 in the high half.
        const __m256i modulated = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(first, factors), 8),
                                                      _mm256_srli_epi16(_mm256_mullo_epi16(second, factors), 8));
        const __m128i low = _mm256_castsi256_si128(modulated), high = _mm256_extracti128_si256(modulated, 1);
        const int32_t words[8] = {_mm_cvtsi128_si32(low),      _mm_extract_epi32(low, 1),  _mm_cvtsi128_si32(high),     _mm_extract_epi32(high, 1),
                                  _mm_extract_epi32(low, 2), _mm_extract_epi32(low, 3), _mm_extract_epi32(high, 2), _mm_extract_epi32(high, 3)};
        for (uint32_t k = 0; k < 8; ++k)
            std::memcpy(row + k * kGrassStagingStride, &words[k], sizeof(ColorRGBA32));
    }
    for (; i + 4 <= count; i += 4, row += 4 * kGrassStagingStride)
    {
        const __m256i own = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vertexColors + i)));
        // The upper byte of each product; packing works within each half, which leaves
        // colours 0 and 1 in the low half's first words and 2 and 3 in the high half's.
        const __m256i modulated = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(own, factors), 8), _mm256_setzero_si256());
        const __m128i low = _mm256_castsi256_si128(modulated), high = _mm256_extracti128_si256(modulated, 1);
        const int32_t words[4] = {_mm_cvtsi128_si32(low), _mm_extract_epi32(low, 1), _mm_cvtsi128_si32(high), _mm_extract_epi32(high, 1)};
        for (uint32_t k = 0; k < 4; ++k)
            std::memcpy(row + k * kGrassStagingStride, &words[k], sizeof(ColorRGBA32));
    }
    for (; i < count; ++i, row += kGrassStagingStride)
    {
        const ColorRGBA32& own = vertexColors[i];
        const ColorRGBA32 modulated(uint8_t((r * own.r) >> 8), uint8_t((g * own.g) >> 8), uint8_t((b * own.b) >> 8), uint8_t((a * own.a) >> 8));
        std::memcpy(row, &modulated, sizeof(modulated));
    }
}
#endif

// The tinted colours of one packed grass object into the staging rows.
void StageGrassColors(const ColorRGBA32& instance, const ColorRGBA32* vertexColors, uint32_t count, uint8_t* staging)
{
#if defined(__x86_64__) || defined(__i386__)
    if (DetailMeshUsesEightLanes())
    {
        StageGrassColorsInEightLanes(instance, vertexColors, count, staging);
        return;
    }
#endif
    ModulateDetailColors(instance, vertexColors, count, StrideIterator{staging + kGrassStagingColor, kGrassStagingStride}, 0);
}

template <typename StoreVertex>
void PlaceObjectVertices(const Vector3f* vertices, uint32_t count, const Vector3f& scale, const Matrix3x3f& rotation, const Vector3f& position,
                         const StoreVertex& store, MinMaxAABB& box, bool& hasNaN)
{
#if defined(__x86_64__) || defined(__i386__)
    if (DetailMeshUsesEightLanes())
    {
        if constexpr (std::is_same_v<StoreVertex, StorePackedGrassVertex>)
            PlacePackedGrassVerticesInPairs(vertices, count, scale, rotation, position, store, box, hasNaN);
        else
            PlaceVerticesEncodedForEightLanes(vertices, count, scale, rotation, position, store, box, hasNaN);
        return;
    }
#endif
    PlaceVertices(vertices, count, scale, rotation, position, store, box, hasNaN);
}

// Whether the five grass streams lie in one interleaved stream in the order the packed
// writes take.
bool GrassStreamsArePacked(const StrideIterator& positions, const StrideIterator& normals, const StrideIterator& colors, const StrideIterator& uvs,
                           const StrideIterator& terrainUVs)
{
    const StrideIterator* streams[] = {&positions, &normals, &colors, &uvs, &terrainUVs};
    const uint32_t offsets[] = {0, 12, 24, 28, 36};
    for (int k = 0; k < 5; ++k)
        if (streams[k]->pointer == nullptr || streams[k]->stride != kPackedGrassStride || streams[k]->pointer != positions.pointer + offsets[k])
            return false;
    return true;
}

} // namespace

void AllowDetailMeshWideLanes(bool allowed)
{
    s_DetailMeshWideLanesAllowed = allowed;
}

void DetailDatabase::PlanPatch(const DetailPatch& patch, int renderMode, float density, dynamic_array<DetailLayerPlan>& plans, uint32_t& vertexCount,
                               uint32_t& indexCount)
{
    vertexCount = 0;
    indexCount = 0;
    const size_t cells = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    plans.resize(patch.layerIndices.size());
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const uint8_t layer = patch.layerIndices[k];
        if (layer >= m_DetailPrototypes.size() || (k + 1) * cells > patch.numberOfObjects.size())
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[layer];
        if (prototype.renderMode != renderMode || prototype.vertices.empty())
            continue;
        const uint32_t perObject = uint32_t(prototype.vertices.size());
        PlanDetailLayer(patch.numberOfObjects.data() + k * cells, m_PatchSamples, density, perObject, vertexCount, plans[k], m_OwnerInstanceID);
        vertexCount += perObject * plans[k].objects;
        indexCount += uint32_t(prototype.triangles.size()) * plans[k].objects;
    }
}

void DetailDatabase::CountPatchVertices(const DetailPatch& patch, int renderMode, uint32_t& vertexCount, uint32_t& indexCount, float density)
{
    dynamic_array<DetailLayerPlan> plans(kMemTempAlloc);
    PlanPatch(patch, renderMode, density, plans, vertexCount, indexCount);
}

const char* DetailDatabase::GetPrototypeName(const DetailPrototype& prototype) const
{
    if (prototype.usePrototypeMesh != 0)
    {
        const GameObject* prefab = prototype.prototype.Get();
        return prefab != nullptr ? prefab->GetName() : "<none>";
    }
    const Texture2D* texture = prototype.prototypeTexture.Get();
    return texture != nullptr ? texture->GetName() : "<none>";
}

Mesh* DetailDatabase::BuildPatchMesh(int column, int row, const Vector3f& terrainSize, int renderMode, float density)
{
    const DetailPatch* patch = GetPatch(column, row);
    if (patch == nullptr)
        return nullptr;
    dynamic_array<DetailLayerPlan> plans(kMemTempAlloc);
    uint32_t vertexCount = 0, indexCount = 0;
    PlanPatch(*patch, renderMode, density, plans, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = NewObject<Mesh>(kMemTerrain);
    mesh->ResetToDefaults();
    mesh->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kDetailMeshHideFlags);
    FillPatchMesh(*mesh, column, row, terrainSize, renderMode, plans, vertexCount, indexCount);
    return mesh;
}

void DetailDatabase::FillPatchMesh(Mesh& mesh, int column, int row, const Vector3f& terrainSize, int renderMode, const dynamic_array<DetailLayerPlan>& plans,
                                   uint32_t vertexCount, uint32_t indexCount)
{
    const DetailPatch& patch = *GetPatch(column, row);
    const int samples = m_PatchSamples;
    const float patchCount = float(m_PatchCount);
    // The plan gives the vertex count exactly, so the vertices are written straight into the
    // mesh (a new one, without vertices yet) and the bounds taken as they are written.
    uint32_t channels = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelColor) |
                        ShaderChannelBit(kShaderChannelTexCoord0) | ShaderChannelBit(kShaderChannelTexCoord1);
    if (renderMode == kDetailBillboard)
        channels |= ShaderChannelBit(kShaderChannelTangent);
    // Every channel of every vertex is written below, so the new vertices are not zeroed first.
    mesh.ResizeVerticesForOverwrite(vertexCount, channels, DefaultChannelsLayout, DefaultStreamsLayout);
    const VertexData& vertices = mesh.GetVertexData();
    const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = vertices.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator colors = vertices.GetChannelIterator(kShaderChannelColor);
    const StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0);
    const StrideIterator terrainUVs = vertices.GetChannelIterator(kShaderChannelTexCoord1);
    const StrideIterator tangents = renderMode == kDetailBillboard ? vertices.GetChannelIterator(kShaderChannelTangent) : StrideIterator();
    // The indices are written into a buffer of the mesh's own label, which the mesh then takes
    // over without a copy.
    dynamic_array<uint8_t> indexBytes(mesh.GetSharedMeshData().m_IndexBuffer.get_memory_label());
    indexBytes.resize_uninitialized(size_t(indexCount) * sizeof(uint16_t));
    size_t indicesWritten = 0;
    MinMaxAABB box;
    bool hasNaN = false;
    uint32_t written = 0;
    auto writePosition = [&](uint32_t vertex, const Vector3f& position) {
        *positions.As<Vector3f>(vertex) = position;
        box.Encapsulate(position);
        hasNaN |= position.x != position.x || position.y != position.y || position.z != position.z;
    };
    // Whether the triangles of every object name each of its vertices and only those: then
    // the sub-mesh spans every vertex and shares the mesh's box.
    bool everyVertexNamed = true;
    dynamic_array<uint8_t> named(kMemTempAlloc);
    float largestHalfWidth = 0.0f, largestHeight = 0.0f;
    DetailPlacementRandom random;
    const bool packedStreams = renderMode == kDetailMeshGrass && GrassStreamsArePacked(positions, normals, colors, uvs, terrainUVs);
    // The staging rows of the packed writes, one a vertex: the prototype's uvs, and the
    // tinted colours of the object being written.
    dynamic_array<uint8_t> staging(kMemTempAlloc);
    dynamic_array<DetailObjectPlacement> placements(kMemTempAlloc);
    for (size_t k = 0; k < plans.size(); ++k)
    {
        const DetailLayerPlan& plan = plans[k];
        if (plan.objects == 0)
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[k]];
        const uint32_t perObject = uint32_t(prototype.vertices.size());
        if (everyVertexNamed)
        {
            named.resize_initialized(perObject, 0);
            std::fill(named.begin(), named.end(), uint8_t(0));
            for (uint16_t index : prototype.triangles)
            {
                if (index >= perObject)
                {
                    everyVertexNamed = false;
                    break;
                }
                named[index] = 1;
            }
            everyVertexNamed = everyVertexNamed && std::find(named.begin(), named.end(), uint8_t(0)) == named.end();
        }
        if (renderMode == kDetailMeshLit && prototype.normals.empty())
            ErrorStringObject(
                FormatString("Terrain detail prototype '%s' has the mode of Mesh Vertex Lit but has no mesh normal.", GetPrototypeName(prototype)).c_str(),
                m_OwnerInstanceID);
        if (prototype.uvs.empty())
            ErrorStringObject(FormatString("Terrain detail prototype '%s' has no mesh UV.", GetPrototypeName(prototype)).c_str(), m_OwnerInstanceID);
        if (prototype.colors.empty())
            ErrorStringObject(FormatString("Terrain detail prototype '%s' has no mesh color.", GetPrototypeName(prototype)).c_str(), m_OwnerInstanceID);
        const uint32_t ownUVs = std::min(perObject, uint32_t(prototype.uvs.size()));
        const uint32_t ownColors = std::min(perObject, uint32_t(prototype.colors.size()));
        // Grass with its own uv and colour for every vertex is written a whole vertex at a time.
        const bool packed = renderMode == kDetailMeshGrass && ownUVs == perObject && ownColors == perObject && packedStreams;
        if (packed)
        {
            staging.resize_zeroed(size_t(perObject) * kGrassStagingStride);
            for (uint32_t i = 0; i < perObject; ++i)
                std::memcpy(staging.data() + size_t(i) * kGrassStagingStride + kGrassStagingUV, &prototype.uvs[i], sizeof(Vector2f));
        }
        for (int r = 0; r < samples; ++r)
            for (int c = 0; c < samples; ++c)
            {
                const uint16_t objects = plan.objectsPerCell[size_t(r) * size_t(samples) + size_t(c)];
                if (objects == 0)
                    continue;
                random.Seed(DetailCellSeed(column, row, m_PatchCount, samples, int(k), c, r));
                // The cell's objects are placed first, then written: the placements of
                // successive objects do not wait on one another, nor on the writes.
                placements.resize_uninitialized(objects);
                for (uint16_t o = 0; o < objects; ++o)
                {
                    DetailObjectPlacement& placement = placements[o];
                    placement.u = float(column) / patchCount + (float(c) + random.NextFloat()) / (patchCount * float(samples));
                    placement.v = float(row) / patchCount + (float(r) + random.NextFloat()) / (patchCount * float(samples));
                    const float u = placement.u, v = placement.v;
                    const float height = m_Heightmap != nullptr ? m_Heightmap->GetInterpolatedHeight(u, v) : 0.0f;
                    placement.position = Vector3f(u * terrainSize.x, height, v * terrainSize.z);
                    placement.blend =
                        (PerlinNoise(prototype.noiseSpread * placement.position.x, prototype.noiseSpread * placement.position.z) + 0.69f) / 1.483f;
                    placement.groundNormal = m_Heightmap != nullptr ? m_Heightmap->GetInterpolatedNormal(u, v) : Vector3f(0, 1, 0);
                    placement.turn = renderMode == kDetailBillboard ? 0.0f : random.NextFloat() * kDetailPi;
                }
                for (uint16_t o = 0; o < objects; ++o)
                {
                    const DetailObjectPlacement& placement = placements[o];
                    const float u = placement.u, v = placement.v;
                    const Vector3f& position = placement.position;
                    const float blend = placement.blend;
                    const ColorRGBAf mixed = prototype.healthyColor * blend + prototype.dryColor * (1.0f - blend);
                    const ColorRGBA32 color(DetailColorByte(mixed.r), DetailColorByte(mixed.g), DetailColorByte(mixed.b), DetailColorByte(mixed.a));
                    const Vector3f& groundNormal = placement.groundNormal;
                    const uint32_t base = written;
                    Assert(base + perObject <= vertexCount);
                    if (renderMode == kDetailBillboard)
                    {
                        const float halfWidth = prototype.minWidth * 0.5f + (prototype.maxWidth - prototype.minWidth) * 0.5f * blend;
                        const float objectHeight = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * blend;
                        largestHalfWidth = std::max(largestHalfWidth, halfWidth);
                        largestHeight = std::max(largestHeight, objectHeight);
                        const Vector2f corners[4] = {Vector2f(-halfWidth, 0), Vector2f(-halfWidth, objectHeight), Vector2f(halfWidth, objectHeight),
                                                     Vector2f(halfWidth, 0)};
                        for (uint32_t i = 0; i < perObject; ++i)
                        {
                            writePosition(base + i, position);
                            *normals.As<Vector3f>(base + i) = groundNormal;
                            const Vector2f corner = i < 4 ? corners[i] : Vector2f(0, 0);
                            *tangents.As<Vector4f>(base + i) = Vector4f(corner.x, corner.y, 0, 0);
                        }
                    }
                    else
                    {
                        const float turn = placement.turn;
                        // The rotation's matrix once per object: turning a vector by the
                        // quaternion builds this same matrix and multiplies by it.
                        Matrix3x3f rotation;
                        QuaternionToMatrix(Quaternionf(0, std::sin(turn), 0, std::cos(turn)), rotation);
                        const float width = prototype.minWidth * (1.0f - blend) + prototype.maxWidth * blend;
                        const float objectHeight = prototype.minHeight * (1.0f - blend) + prototype.maxHeight * blend;
                        const Vector3f scale(width, objectHeight, width);
                        const Vector3f* prototypeVertices = prototype.vertices.data();
                        if (packed)
                        {
                            StageGrassColors(color, prototype.colors.data(), perObject, staging.data());
                            const StorePackedGrassVertex store(staging.data(), groundNormal, Vector2f(u, v), positions.As<uint8_t>(base));
                            PlaceObjectVertices(prototypeVertices, perObject, scale, rotation, position, store, box, hasNaN);
                        }
                        else
                            PlaceObjectVertices(prototypeVertices, perObject, scale, rotation, position, StorePosition{positions, base}, box, hasNaN);
                        if (renderMode != kDetailMeshGrass)
                            for (uint32_t i = 0; i < perObject; ++i)
                                *normals.As<Vector3f>(base + i) = i < prototype.normals.size() ? rotation.MultiplyVector3(prototype.normals[i]) : Vector3f(0, 0, 0);
                    }
                    // A packed grass object has every stream written already.
                    if (!packed)
                    {
                        const Vector2f spot(u, v);
                        if (renderMode == kDetailMeshGrass && ownUVs == perObject)
                            WriteGrassAttributes(groundNormal, prototype.uvs.data(), spot, perObject, normals, uvs, terrainUVs, base);
                        else
                        {
                            if (renderMode == kDetailMeshGrass)
                                for (uint32_t i = 0; i < perObject; ++i)
                                    *normals.As<Vector3f>(base + i) = groundNormal;
                            for (uint32_t i = 0; i < ownUVs; ++i)
                                *uvs.As<Vector2f>(base + i) = prototype.uvs[i];
                            for (uint32_t i = ownUVs; i < perObject; ++i)
                                *uvs.As<Vector2f>(base + i) = Vector2f(0, 0);
                            for (uint32_t i = 0; i < perObject; ++i)
                                *terrainUVs.As<Vector2f>(base + i) = spot;
                        }
                        ModulateDetailColors(color, prototype.colors.data(), ownColors, colors, base);
                        for (uint32_t i = ownColors; i < perObject; ++i)
                            *colors.As<ColorRGBA32>(base + i) = ColorRGBA32(255, 255, 255, 255);
                    }
                    const size_t triangleIndices = prototype.triangles.size();
                    if ((indicesWritten + triangleIndices) * sizeof(uint16_t) > indexBytes.size())
                        indexBytes.resize_uninitialized((indicesWritten + triangleIndices) * sizeof(uint16_t));
                    uint16_t* objectIndices = reinterpret_cast<uint16_t*>(indexBytes.data()) + indicesWritten;
                    for (size_t t = 0; t < triangleIndices; ++t)
                        objectIndices[t] = uint16_t(base + prototype.triangles[t]);
                    indicesWritten += triangleIndices;
                    written += perObject;
                }
            }
    }
    Assert(written == vertexCount);
    Assert(indicesWritten == indexCount);
    indexBytes.resize_uninitialized(indicesWritten * sizeof(uint16_t));

    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indicesWritten);
    subMesh.topology = kMeshTopologyTriangles;
    // Without NaN positions the box does not depend on the order the vertices are taken in.
    const bool subMeshIsWhole = everyVertexNamed && !hasNaN && written != 0;
    if (subMeshIsWhole)
        subMesh.localAABB = box.ToAABB();
    mesh.SwapIndexData(kMeshIndexFormat16, indexBytes, &subMesh, 1);
    mesh.SetChannelsDirty(channels, true);
    mesh.SetBoundsOfPositions(box, hasNaN);
    if (!subMeshIsWhole)
        mesh.RecalculateSubMeshBounds(0);
    if (renderMode == kDetailBillboard)
    {
        // Billboards grow around their foot point on the camera's side: room for the
        // widest and tallest of them.
        AABB bounds = mesh.GetLocalAABB();
        const float width = std::max(largestHalfWidth, largestHeight);
        bounds.m_Center.y += largestHeight * 0.5f;
        bounds.m_Extent += Vector3f(width, largestHeight * 0.5f, width);
        mesh.SetLocalAABB(bounds);
    }
}
