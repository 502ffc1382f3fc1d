#include "Runtime/Graphics/Mesh/MeshCombine.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_COMBINE_AVX2 1
#include <immintrin.h>
#define NUVRO_COMBINE_WIDE __attribute__((target("avx2")))
#define NUVRO_COMBINE_SIXTEEN __attribute__((target("avx512f")))
#else
#define NUVRO_COMBINE_AVX2 0
#endif

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/PositionLanes.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/SixteenLanes.h"
#include "Runtime/Math/SixteenBitItems.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kTexCoordSets = 8;
constexpr float kScaleEpsilon = 1e-5f;
// How far ahead of the bytes being read the next ones are asked for.
constexpr uint32_t kPrefetchDistance = 1024;

#if NUVRO_COMBINE_AVX2
LaneWidthSwitches s_CombineLanes;
#endif

bool IsIdentityScaleOffset(const Vector4f& scaleOffset)
{
    return scaleOffset.x == 1.0f && scaleOffset.y == 1.0f && scaleOffset.z == 0.0f && scaleOffset.w == 0.0f;
}

// The mesh that supplies an instance's channel: the additional one when it has it.
const Mesh& SourceOf(const CombineInstance& instance, int channel)
{
    if (instance.additionalStreamsMesh != nullptr && instance.additionalStreamsMesh->GetVertexData().HasChannel(channel))
        return *instance.additionalStreamsMesh;
    return *instance.mesh;
}

bool SourceHas(const CombineInstance& instance, int channel)
{
    return SourceOf(instance, channel).GetVertexData().HasChannel(channel);
}

int SourceDimension(const CombineInstance& instance, int channel)
{
    const VertexData& data = SourceOf(instance, channel).GetVertexData();
    return data.HasChannel(channel) ? GetChannelDimension(data.GetChannel(channel)) : 0;
}

// The mesh whose bone weights an instance brings: like any channel, the additional
// mesh's where it has them. Bind poses always come from the instance's mesh.
Mesh& SkinSourceOf(const CombineInstance& instance)
{
    if (instance.additionalStreamsMesh != nullptr && instance.additionalStreamsMesh->IsSkinned())
        return *instance.additionalStreamsMesh;
    return *instance.mesh;
}

const SharedMeshSubMesh& SubMeshOf(const CombineInstance& instance)
{
    return instance.mesh->GetSubMesh(uint32_t(instance.subMeshIndex));
}

// The rows of the matrix's 3x3 part, as it applies to normals and tangents.
struct DirectionTransform
{
    float m[3][3];
    bool normalise = false;

    Vector3f Apply(const Vector3f& v) const
    {
        const Vector3f r(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                         m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
        if (!normalise)
            return r;
        const float length = Magnitude(r);
        return length > 0.0f ? r / length : r;
    }
};

float Determinant3(const Matrix4x4f& matrix)
{
    const auto e = [&](int row, int column) { return matrix.Get(row, column); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// Without scale the 3x3 as it is; a uniform scale divided out; a non-uniform one through
// the inverse transpose for normals (the plain 3x3 for tangents), normalised.
DirectionTransform DirectionTransformOf(const Matrix4x4f& matrix, bool forNormals)
{
    DirectionTransform t;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            t.m[row][column] = matrix.Get(row, column);
    float smallest = INFINITY, largest = 0.0f;
    for (int column = 0; column < 3; ++column)
    {
        const float squared = t.m[0][column] * t.m[0][column] + t.m[1][column] * t.m[1][column] + t.m[2][column] * t.m[2][column];
        smallest = std::min(smallest, squared);
        largest = std::max(largest, squared);
    }
    if (smallest >= 1.0f - kScaleEpsilon && largest <= 1.0f + kScaleEpsilon)
        return t;
    if (smallest != 0.0f && std::sqrt(largest) / std::sqrt(smallest) < 1.0f + kScaleEpsilon)
    {
        const float scale = std::sqrt(t.m[0][0] * t.m[0][0] + t.m[1][0] * t.m[1][0] + t.m[2][0] * t.m[2][0]);
        for (auto& row : t.m)
            for (float& value : row)
                value /= scale;
        return t;
    }
    t.normalise = true;
    if (!forNormals)
        return t;
    const float det = Determinant3(matrix);
    if (det == 0.0f)
        return t;
    const auto a = [&](int row, int column) { return matrix.Get(row, column); };
    // The inverse transpose: the cofactors over the determinant.
    float inverseTranspose[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            inverseTranspose[row][column] = (a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0)) / det;
        }
    std::memcpy(t.m, inverseTranspose, sizeof(t.m));
    return t;
}

struct CombinedLayout
{
    uint32_t vertexCount = 0;
    uint32_t channels = 0;
    int texCoordDimensions[kTexCoordSets] = {};
    bool skinned = false;
};

CombinedLayout LayoutOf(const dynamic_array<CombineInstance>& kept)
{
    CombinedLayout layout;
    layout.channels = ShaderChannelBit(kShaderChannelVertex);
    for (const CombineInstance& instance : kept)
    {
        layout.vertexCount += SubMeshOf(instance).vertexCount;
        for (const Mesh* mesh : {instance.mesh, instance.additionalStreamsMesh})
            if (mesh != nullptr)
                layout.channels |= mesh->GetAvailableChannels();
        for (int set = 0; set < kTexCoordSets; ++set)
        {
            const int dimension = SourceDimension(instance, kShaderChannelTexCoord0 + set);
            if (dimension != 0)
                layout.texCoordDimensions[set] = std::max({layout.texCoordDimensions[set], 2, dimension});
        }
        const int uv0 = SourceDimension(instance, kShaderChannelTexCoord0);
        // Lightmap coordinates made from the first set where the instance has none.
        if (uv0 != 0 && !SourceHas(instance, kShaderChannelTexCoord1) && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        {
            layout.channels |= ShaderChannelBit(kShaderChannelTexCoord1);
            layout.texCoordDimensions[1] = std::max({layout.texCoordDimensions[1], 2, uv0});
        }
        if (uv0 != 0 && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            layout.channels |= ShaderChannelBit(kShaderChannelTexCoord2);
            layout.texCoordDimensions[2] = std::max({layout.texCoordDimensions[2], 2, uv0});
        }
        if (SkinSourceOf(instance).IsSkinned() && !instance.mesh->GetBindPoses().empty())
            layout.skinned = true;
    }
    // A later set is never narrower than one before it.
    int widest = 0;
    for (int set = 0; set < kTexCoordSets; ++set)
        if ((layout.channels & ShaderChannelBit(kShaderChannelTexCoord0 + set)) != 0)
        {
            widest = std::max({widest, layout.texCoordDimensions[set], 2});
            layout.texCoordDimensions[set] = widest;
        }
    // The skin channels come with the bone weights, when any instance brings a skin.
    layout.channels &= ~(ShaderChannelBit(kShaderChannelBlendWeights) | ShaderChannelBit(kShaderChannelBlendIndices));
    return layout;
}

// The mesh's channel as `dimension` components of `format`, from firstVertex on: the stored
// channel itself when it holds that form, else the whole channel converted into scratch.
template<typename T>
StrideIterator SourceChannel(const Mesh& mesh, int channel, uint8_t format, int dimension, uint32_t firstVertex, dynamic_array<T>& scratch)
{
    const StrideIterator stored = mesh.GetVertexData().GetChannelIterator(channel, format, dimension, firstVertex);
    if (stored)
        return stored;
    const uint32_t vertexSize = uint32_t(dimension) * GetVertexFormatSize(format);
    scratch.resize_uninitialized(size_t(mesh.GetVertexCount()) * vertexSize / sizeof(T));
    ReadChannelAs(mesh.GetVertexData(), channel, format, dimension, scratch.data());
    StrideIterator converted;
    converted.pointer = reinterpret_cast<uint8_t*>(scratch.data()) + size_t(firstVertex) * vertexSize;
    converted.stride = vertexSize;
    return converted;
}

// The component count of a texture set's copy, fixed for the common widths so that
// each vertex is one small copy.
template<typename Copy>
void WithComponentCount(int count, Copy&& copy)
{
    switch (count)
    {
        case 1: copy(std::integral_constant<int, 1>()); break;
        case 2: copy(std::integral_constant<int, 2>()); break;
        case 3: copy(std::integral_constant<int, 3>()); break;
        default: copy(std::integral_constant<int, 4>()); break;
    }
}

// The box of every combined position in vertex order, and whether one had a NaN
// component: what the mesh's bounds are made from.
struct PositionBox
{
    MinMaxAABB box;
    bool hasNaN = false;
    // For each side of the box (low x, y, z, then high x, y, z), the kept instance whose
    // positions last moved it, or kNoInstance where no position reached it: the first
    // vertex at that side lies among that instance's.
    uint32_t sideInstance[6] = {kNoInstance, kNoInstance, kNoInstance, kNoInstance, kNoInstance, kNoInstance};

    static constexpr uint32_t kNoInstance = UINT32_MAX;

    // Notes the sides that moved since before (the box as it was before the instance).
    void NoteSidesMovedBy(uint32_t instance, const MinMaxAABB& before)
    {
        const float* was[2] = {&before.m_Min.x, &before.m_Max.x};
        const float* now[2] = {&box.m_Min.x, &box.m_Max.x};
        for (int side = 0; side < 6; ++side)
            if (std::memcmp(was[side / 3] + side % 3, now[side / 3] + side % 3, sizeof(float)) != 0)
                sideInstance[side] = instance;
    }
};

// Lane products and sums with the left operand kept as the one the result replaces. Of
// two NaN operands x86 passes on that one's, so a vertex's NaN travels alike in every
// placement form and build, whichever order the compiler would otherwise have picked.
inline Lanes MultiplyLanes(Lanes left, const Lanes& right)
{
#if defined(__SSE__)
    asm("mulps %1, %0" : "+x"(left) : "xm"(right));
    return left;
#else
    return left * right;
#endif
}

inline Lanes AddLanes(Lanes left, const Lanes& right)
{
#if defined(__SSE__)
    asm("addps %1, %0" : "+x"(left) : "xm"(right));
    return left;
#else
    return left + right;
#endif
}

// The matrix's columns as lanes: column c holds (m[0][c], m[1][c], m[2][c]).
struct LaneColumns
{
    Lanes c[4];

    // ((x c0 + y c1) + z c2): the order in which the matrix sums each component, each
    // product with the vertex's component on the left as the four-vertex rows have it.
    Lanes Apply(const Lanes& v) const
    {
        const Lanes x = {v[0], v[0], v[0], v[0]}, y = {v[1], v[1], v[1], v[1]}, z = {v[2], v[2], v[2], v[2]};
        return AddLanes(AddLanes(MultiplyLanes(x, c[0]), MultiplyLanes(y, c[1])), MultiplyLanes(z, c[2]));
    }
    Lanes Point(const Lanes& v) const { return AddLanes(Apply(v), c[3]); }
};

LaneColumns ColumnsOf(const Matrix4x4f& matrix)
{
    LaneColumns columns;
    for (int column = 0; column < 4; ++column)
        columns.c[column] = Lanes{matrix.Get(0, column), matrix.Get(1, column), matrix.Get(2, column), 0.0f};
    return columns;
}

LaneColumns ColumnsOf(const DirectionTransform& transform)
{
    LaneColumns columns;
    for (int column = 0; column < 3; ++column)
        columns.c[column] = Lanes{transform.m[0][column], transform.m[1][column], transform.m[2][column], 0.0f};
    columns.c[3] = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    return columns;
}

// A direction placed by its transform, normalised one component at a time where the
// transform asks for it (Normalise says whether it does).
template<bool Normalise>
inline Lanes PlaceDirection(const DirectionTransform& transform, const LaneColumns& columns, const Lanes& direction)
{
    if constexpr (!Normalise)
        return columns.Apply(direction);
    const Vector3f placed = transform.Apply(AsVector(direction));
    return Lanes{placed.x, placed.y, placed.z, 0.0f};
}

// A channel walked vertex by vertex: its next vertex's bytes a stride on.
struct ChannelWalk
{
    uint8_t* at;
    size_t stride;

    explicit ChannelWalk(const StrideIterator& it, uint32_t first = 0) : at(it ? it.As<uint8_t>(first) : nullptr), stride(it.stride) {}
    float* Floats() const { return reinterpret_cast<float*>(at); }
    void Next() { at += stride; }
};

// Four vertices' three components as lanes: x holds the four vertices' x, and so on.
struct FourVertices
{
    Lanes x, y, z;
};

// The first three floats of four vertices a stride apart. Each vertex is read as four
// floats, so a fourth vertex must follow them: the float past each one is then still
// inside the channel's buffer. It lands in a lane nothing reads.
inline FourVertices LoadFour(const uint8_t* at, size_t stride)
{
    Lanes v[4];
    for (int i = 0; i < 4; ++i)
        __builtin_memcpy(&v[i], at + i * stride, sizeof(Lanes));
    const Lanes low01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const Lanes low23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const Lanes high01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const Lanes high23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    return FourVertices{__builtin_shufflevector(low01, low23, 0, 1, 4, 5), __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
                        __builtin_shufflevector(high01, high23, 0, 1, 4, 5)};
}

// A transform's rows as one value on every lane, for placing four vertices at once:
// row r of column c is what lane r of the vector form's column c holds.
struct SplatRows
{
    Lanes m[3][4];

    explicit SplatRows(const LaneColumns& columns)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const float value = columns.c[column][row];
                m[row][column] = Lanes{value, value, value, value};
            }
    }

    // Each row summed in the vector form's order, ((c0 x + c1 y) + c2 z), so every vertex
    // gets the bits the one-vertex form gives it.
    Lanes Row(int row, const FourVertices& v) const
    {
        return AddLanes(AddLanes(MultiplyLanes(v.x, m[row][0]), MultiplyLanes(v.y, m[row][1])), MultiplyLanes(v.z, m[row][2]));
    }
    FourVertices Direction(const FourVertices& v) const { return FourVertices{Row(0, v), Row(1, v), Row(2, v)}; }
    FourVertices Point(const FourVertices& v) const
    {
        return FourVertices{AddLanes(Row(0, v), m[0][3]), AddLanes(Row(1, v), m[1][3]), AddLanes(Row(2, v), m[2][3])};
    }
};

// Stores four placed vertices a stride apart, three floats each.
inline void StoreFour(uint8_t* at, size_t stride, const FourVertices& four)
{
    const Lanes low = __builtin_shufflevector(four.x, four.y, 0, 4, 1, 5);
    const Lanes high = __builtin_shufflevector(four.x, four.y, 2, 6, 3, 7);
    __builtin_memcpy(at, &low, 8);
    __builtin_memcpy(at + stride, reinterpret_cast<const float*>(&low) + 2, 8);
    __builtin_memcpy(at + 2 * stride, &high, 8);
    __builtin_memcpy(at + 3 * stride, reinterpret_cast<const float*>(&high) + 2, 8);
    for (int i = 0; i < 4; ++i)
    {
        const float z = four.z[i];
        __builtin_memcpy(at + i * stride + 8, &z, 4);
    }
}

// A box kept for each of four vertex slots (vertex v goes to slot v % 4), each taking its
// vertices in order by the lane rule. Merged, the slots give the box one taking every
// vertex in order gives, except where a component's extreme is a zero held with both
// signs: only the vertex order tells which came first, so Merge then declines.
struct SlotBox
{
    FourVertices low{Lanes{INFINITY, INFINITY, INFINITY, INFINITY}, Lanes{INFINITY, INFINITY, INFINITY, INFINITY},
                     Lanes{INFINITY, INFINITY, INFINITY, INFINITY}};
    FourVertices high{Lanes{-INFINITY, -INFINITY, -INFINITY, -INFINITY}, Lanes{-INFINITY, -INFINITY, -INFINITY, -INFINITY},
                      Lanes{-INFINITY, -INFINITY, -INFINITY, -INFINITY}};

    void Encapsulate(const FourVertices& p)
    {
        low.x = p.x < low.x ? p.x : low.x;
        low.y = p.y < low.y ? p.y : low.y;
        low.z = p.z < low.z ? p.z : low.z;
        high.x = high.x < p.x ? p.x : high.x;
        high.y = high.y < p.y ? p.y : high.y;
        high.z = high.z < p.z ? p.z : high.z;
    }

    // One component's extreme: the earlier box's, then the slots' in order, each taken
    // only when strictly beyond (so a NaN in the earlier box stays, as it would).
    template<bool Low>
    static bool MergeComponent(float& running, const float* slots, int count)
    {
        float merged = running;
        for (int i = 0; i < count; ++i)
            if (Low ? slots[i] < merged : merged < slots[i])
                merged = slots[i];
        // The earlier box's extreme came first, whatever the slots hold of equal value.
        bool sameBits = true;
        if (!(running == merged))
            for (int i = 0; i < count; ++i)
                if (slots[i] == merged)
                    sameBits &= std::signbit(slots[i]) == std::signbit(merged);
        running = merged;
        return sameBits;
    }
    template<bool Low>
    static bool MergeComponent(float& running, const Lanes& slots)
    {
        return MergeComponent<Low>(running, reinterpret_cast<const float*>(&slots), 4);
    }

    // Takes the slots into box; false (box then unusable) where the order decides.
    bool Merge(MinMaxAABB& box) const
    {
        bool exact = MergeComponent<true>(box.m_Min.x, low.x);
        exact &= MergeComponent<true>(box.m_Min.y, low.y);
        exact &= MergeComponent<true>(box.m_Min.z, low.z);
        exact &= MergeComponent<false>(box.m_Max.x, high.x);
        exact &= MergeComponent<false>(box.m_Max.y, high.y);
        exact &= MergeComponent<false>(box.m_Max.z, high.z);
        return exact;
    }
};

// A texture set copied as it is, two floats a vertex, which the eight-vertex placement
// takes along while the vertices' bytes are near; copied says how many of the instance's
// vertices it took (the set's own copy does the rest).
struct PairCopy
{
    StrideIterator from, to;
    uint32_t copied = 0;
};

#if NUVRO_COMBINE_AVX2
// The four-vertex placement on eight-lane vectors, for processors that have them: the
// same loads, products, sums, stores and slot boxes, eight vertices a step.
struct EightVertices
{
    __m256 x, y, z;
};

// Products and sums as MultiplyLanes and AddLanes make them: the left operand is the
// first source, whose NaN x86 passes on of two.
NUVRO_COMBINE_WIDE inline __m256 MultiplyEight(__m256 left, __m256 right)
{
    __m256 product;
    asm("vmulps %2, %1, %0" : "=x"(product) : "x"(left), "xm"(right));
    return product;
}

NUVRO_COMBINE_WIDE inline __m256 AddEight(__m256 left, __m256 right)
{
    __m256 sum;
    asm("vaddps %2, %1, %0" : "=x"(sum) : "x"(left), "xm"(right));
    return sum;
}

// The first three floats of eight vertices a stride apart; as LoadFour, a ninth vertex
// must follow them. Vertices i and i + 4 share a register, whose halves the in-half
// shuffles then transpose alike.
NUVRO_COMBINE_WIDE inline EightVertices LoadEight(const uint8_t* at, size_t stride)
{
    __m256 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(at + size_t(i) * stride))),
                                    _mm_loadu_ps(reinterpret_cast<const float*>(at + size_t(i + 4) * stride)), 1);
    const __m256 low01 = _mm256_unpacklo_ps(v[0], v[1]);
    const __m256 low23 = _mm256_unpacklo_ps(v[2], v[3]);
    const __m256 high01 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 high23 = _mm256_unpackhi_ps(v[2], v[3]);
    return EightVertices{_mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(1, 0, 1, 0))};
}

// Stores eight placed vertices a stride apart, three floats each.
NUVRO_COMBINE_WIDE inline void StoreEight(uint8_t* at, size_t stride, const EightVertices& eight)
{
    const __m256 low = _mm256_unpacklo_ps(eight.x, eight.y);
    const __m256 high = _mm256_unpackhi_ps(eight.x, eight.y);
    // The x, y pairs of vertices 0 and 1, 2 and 3, 4 and 5, 6 and 7.
    const __m128 pairs[4] = {_mm256_castps256_ps128(low), _mm256_castps256_ps128(high), _mm256_extractf128_ps(low, 1), _mm256_extractf128_ps(high, 1)};
    for (int i = 0; i < 4; ++i)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(at + size_t(2 * i) * stride), pairs[i]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(at + size_t(2 * i + 1) * stride), pairs[i]);
    }
    for (int i = 0; i < 8; ++i)
    {
        const float z = eight.z[i];
        __builtin_memcpy(at + size_t(i) * stride + 8, &z, 4);
    }
}

// SplatRows on eight lanes.
struct EightSplatRows
{
    __m256 m[3][4];

    NUVRO_COMBINE_WIDE explicit EightSplatRows(const LaneColumns& columns)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                m[row][column] = _mm256_set1_ps(columns.c[column][row]);
    }

    NUVRO_COMBINE_WIDE __m256 Row(int row, const EightVertices& v) const
    {
        return AddEight(AddEight(MultiplyEight(v.x, m[row][0]), MultiplyEight(v.y, m[row][1])), MultiplyEight(v.z, m[row][2]));
    }
    NUVRO_COMBINE_WIDE EightVertices Direction(const EightVertices& v) const { return EightVertices{Row(0, v), Row(1, v), Row(2, v)}; }
    NUVRO_COMBINE_WIDE EightVertices Point(const EightVertices& v) const
    {
        return EightVertices{AddEight(Row(0, v), m[0][3]), AddEight(Row(1, v), m[1][3]), AddEight(Row(2, v), m[2][3])};
    }
};

// Places positions (and normals, where given) eight at a time while a vertex follows
// them, moving the walks past them; returns how many it placed. A step places its
// vertices' normals (and copies their pairs from copyFrom, where given) right after their
// positions, while their bytes are in the nearest
// cache: an instance's source and placed vertices together outgrow it, so a pass of its
// own would fetch every line again. The box is merged into box as SlotBox merges (false
// in exact where the vertex order decides), and nan says whether a placed position had a
// NaN component.
template<bool HasNormals>
NUVRO_COMBINE_WIDE uint32_t PlaceEightAtATime(ChannelWalk& sourcePositions, ChannelWalk& positions, ChannelWalk& sourceNormals, ChannelWalk& normals,
                                              const ChannelWalk& copyFrom, const ChannelWalk& copyTo, uint32_t count, const LaneColumns& transform, const LaneColumns& normalColumns, MinMaxAABB& box,
                                              bool& exact, bool& nan)
{
    const EightSplatRows pointRows(transform), normalRows(normalColumns);
    __m256 low[3], high[3];
    for (int c = 0; c < 3; ++c)
    {
        low[c] = _mm256_set1_ps(INFINITY);
        high[c] = _mm256_set1_ps(-INFINITY);
    }
    __m256 unordered = _mm256_setzero_ps();
    const uint8_t* from = sourcePositions.at;
    uint8_t* to = positions.at;
    const uint8_t* fromNormals = sourceNormals.at;
    uint8_t* toNormals = normals.at;
    const size_t fromStride = sourcePositions.stride, toStride = positions.stride;
    const size_t fromNormalStride = sourceNormals.stride, toNormalStride = normals.stride;
    const uint8_t* fromPairs = copyFrom.at;
    uint8_t* toPairs = copyTo.at;
    const size_t fromPairStride = copyFrom.stride, toPairStride = copyTo.stride;
    uint32_t v = 0;
    for (; v + 8 < count; v += 8)
    {
        __builtin_prefetch(from + kPrefetchDistance);
        __builtin_prefetch(from + 4 * fromStride + kPrefetchDistance);
        const EightVertices p = pointRows.Point(LoadEight(from, fromStride));
        StoreEight(to, toStride, p);
        // Minimum and maximum keep their second operand unless the first is beyond it:
        // the slot box's rule, a NaN never entering.
        low[0] = _mm256_min_ps(p.x, low[0]);
        low[1] = _mm256_min_ps(p.y, low[1]);
        low[2] = _mm256_min_ps(p.z, low[2]);
        high[0] = _mm256_max_ps(p.x, high[0]);
        high[1] = _mm256_max_ps(p.y, high[1]);
        high[2] = _mm256_max_ps(p.z, high[2]);
        unordered = _mm256_or_ps(unordered, _mm256_or_ps(_mm256_cmp_ps(p.x, p.y, _CMP_UNORD_Q), _mm256_cmp_ps(p.z, p.z, _CMP_UNORD_Q)));
        from += 8 * fromStride;
        to += 8 * toStride;
        if constexpr (HasNormals)
        {
            StoreEight(toNormals, toNormalStride, normalRows.Direction(LoadEight(fromNormals, fromNormalStride)));
            fromNormals += 8 * fromNormalStride;
            toNormals += 8 * toNormalStride;
        }
        if (fromPairs != nullptr)
        {
            for (int i = 0; i < 8; ++i)
                __builtin_memcpy(toPairs + size_t(i) * toPairStride, fromPairs + size_t(i) * fromPairStride, 2 * sizeof(float));
            fromPairs += 8 * fromPairStride;
            toPairs += 8 * toPairStride;
        }
    }
    sourcePositions.at = const_cast<uint8_t*>(from);
    positions.at = to;
    sourceNormals.at = const_cast<uint8_t*>(fromNormals);
    normals.at = toNormals;
    float slots[6][8];
    for (int c = 0; c < 3; ++c)
    {
        _mm256_storeu_ps(slots[c], low[c]);
        _mm256_storeu_ps(slots[3 + c], high[c]);
    }
    exact = SlotBox::MergeComponent<true>(box.m_Min.x, slots[0], 8);
    exact &= SlotBox::MergeComponent<true>(box.m_Min.y, slots[1], 8);
    exact &= SlotBox::MergeComponent<true>(box.m_Min.z, slots[2], 8);
    exact &= SlotBox::MergeComponent<false>(box.m_Max.x, slots[3], 8);
    exact &= SlotBox::MergeComponent<false>(box.m_Max.y, slots[4], 8);
    exact &= SlotBox::MergeComponent<false>(box.m_Max.z, slots[5], 8);
    nan = _mm256_movemask_ps(unordered) != 0;
    return v;
}

// Whether a channel walk's vertices hold a position, its normal and a texture pair side
// by side (twelve, twelve and eight bytes), so that one 32-byte load or store covers them.
bool HoldsWholeVertices(const ChannelWalk& positions, const ChannelWalk& normals, const ChannelWalk& pairs)
{
    return HoldsPositionNormalAndPairSideBySide(positions.at, positions.stride, normals.at, normals.stride, pairs.at, pairs.stride);
}

// A transform's columns spread over a whole vertex's lanes: position lanes (0 to 2) take
// the matrix's, normal lanes (3 to 5) the normals' transform, pair lanes (6, 7) none.
struct WholeVertexRows
{
    __m256 columns[3];
    __m256 translation;
    __m256i pick;

    NUVRO_COMBINE_WIDE WholeVertexRows(const LaneColumns& transform, const LaneColumns& normalColumns)
    {
        for (int c = 0; c < 3; ++c)
            columns[c] = _mm256_setr_ps(transform.c[c][0], transform.c[c][1], transform.c[c][2], normalColumns.c[c][0], normalColumns.c[c][1],
                                        normalColumns.c[c][2], 0.0f, 0.0f);
        // The normal lanes add minus zero, which leaves every sum as it is.
        translation = _mm256_setr_ps(transform.c[3][0], transform.c[3][1], transform.c[3][2], -0.0f, -0.0f, -0.0f, 0.0f, 0.0f);
        // Within each half, the first float to lanes 0 to 2 and the fourth to lanes 3 to 5;
        // lanes 6 and 7 are blended back from the source, so their picks do not matter.
        pick = _mm256_setr_epi32(0, 0, 0, 3, 3, 3, 2, 3);
    }

    // A component spread over the lanes: the sixteen bytes from `at` in both halves, whose
    // first float (the position's component) and fourth (the normal's) the pick then takes.
    // The picks stay within a half, which spares the cross-half permutes.
    NUVRO_COMBINE_WIDE __m256 Spread(const uint8_t* at) const
    {
        return _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(at)), pick);
    }

    // Places the vertex at from into to and takes it into the box; returns what it stored.
    NUVRO_COMBINE_WIDE __m256 Place(const uint8_t* from, uint8_t* to, __m256& low, __m256& high) const
    {
        const __m256 vertex = _mm256_loadu_ps(reinterpret_cast<const float*>(from));
        const __m256 x = Spread(from);
        const __m256 y = Spread(from + sizeof(float));
        const __m256 z = Spread(from + 2 * sizeof(float));
        const __m256 sum = AddEight(AddEight(MultiplyEight(x, columns[0]), MultiplyEight(y, columns[1])), MultiplyEight(z, columns[2]));
        const __m256 whole = _mm256_blend_ps(AddEight(sum, translation), vertex, 0xC0);
        _mm256_storeu_ps(reinterpret_cast<float*>(to), whole);
        // As the component lanes: a NaN never enters, and of equal values the first stays.
        low = _mm256_min_ps(whole, low);
        high = _mm256_max_ps(whole, high);
        return whole;
    }
};

// Whether columns 0 to 2 of a transform's lanes are those of the identity to the bit:
// ones on the diagonal, plus zeros elsewhere (so no turn, scale or mirroring).
bool IsIdentityBasis(const LaneColumns& columns)
{
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
        {
            const float value = columns.c[c][row];
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            if (bits != (row == c ? 0x3F800000u : 0u))
                return false;
        }
    return true;
}

// PlaceFourAtATime for vertices kStride bytes apart at both ends (0: the strides given).
// With a fixed stride every vertex's bytes lie at fixed offsets from one walk, which
// leaves the loop's registers to its values instead of a stride multiple per offset.
template<size_t kStride, typename Placer>
NUVRO_COMBINE_WIDE inline void PlaceFourAtATimeAtStride(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, uint32_t placed,
                                                     __m256& unordered, const Placer& place)
{
    if constexpr (kStride != 0)
        fromStride = toStride = kStride;
    for (uint32_t v = 0; v < placed; v += 4, from += 4 * fromStride, to += 4 * toStride)
    {
        __builtin_prefetch(from + kPrefetchDistance);
        __builtin_prefetch(from + 2 * fromStride + kPrefetchDistance);
        const __m256 first = place(from, to);
        const __m256 second = place(from + fromStride, to + toStride);
        const __m256 third = place(from + 2 * fromStride, to + 2 * toStride);
        const __m256 fourth = place(from + 3 * fromStride, to + 3 * toStride);
        // A lane is unordered where either vertex holds a NaN there.
        unordered = _mm256_or_ps(unordered, _mm256_or_ps(_mm256_cmp_ps(first, second, _CMP_UNORD_Q), _mm256_cmp_ps(third, fourth, _CMP_UNORD_Q)));
    }
}

// Places `placed` vertices (a multiple of four) from `from` on, four a step, each by
// place(vertexFrom, vertexTo), which stores it, takes it into the box and returns what it
// stored; a lane of `unordered` is set where a vertex holds a NaN there.
template<typename Placer>
NUVRO_COMBINE_WIDE void PlaceFourAtATime(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, uint32_t placed, __m256& unordered,
                                         const Placer& place)
{
    if (fromStride == kWholeVertexBytes && toStride == kWholeVertexBytes)
        PlaceFourAtATimeAtStride<kWholeVertexBytes>(from, fromStride, to, toStride, placed, unordered, place);
    else
        PlaceFourAtATimeAtStride<0>(from, fromStride, to, toStride, placed, unordered, place);
}

// Which of MoveWholeVertices' four sums of a zero and the translation a vertex adds, by the
// sign bits of its lanes 0 to 5: bit 0 set where all three of the position's signs are set
// (its zero is minus zero), bit 1 where all three of the normal's are.
constexpr uint8_t SignCaseOf(uint32_t signs)
{
    return uint8_t(((signs & 7u) == 7u ? 1u : 0u) | ((signs & 56u) == 56u ? 2u : 0u));
}

constexpr auto kSignCases = [] {
    std::array<uint8_t, 64> cases{};
    for (uint32_t signs = 0; signs < 64; ++signs)
        cases[signs] = SignCaseOf(signs);
    return cases;
}();

// Places the vertices from `from` on for a transform that only moves them (IsIdentityBasis
// of both columns), with the bits WholeVertexRows gives: true when it could, the box and
// NaN lanes then written to low, high and unordered, which are left as they are otherwise.
// Each of a vertex's components a_k then comes out of the sums as
// ((a_0 m_0 + a_1 m_1) + a_2 m_2) (plus t_k for a position), where m_k is one and the
// others are plus zero. Where all three are finite, the products by zero are zeros of
// their components' signs and the product by one is a_k itself; a sum of zeros and a_k is
// a_k unless a_k is a zero, and a sum of zeros is minus zero only when all of them are. So
// the component is (a_k + z) + t_k, z being minus zero where all three components' signs
// are set and plus zero otherwise (minus zero plus plus zero is plus zero), and t_k minus
// zero on the normal lanes. For finite t_k that is a_k + (z + t_k): where t_k is not a
// zero, z + t_k is t_k and a_k + z differs from a_k only as a zero, which t_k absorbs;
// where t_k is plus zero, z + t_k is plus zero and both sides are a_k, or plus zero where
// a_k is a zero; where it is minus zero, z + t_k is z and adding minus zero changes
// nothing. So each vertex adds one of four sums z + t, chosen by its sign bits
// (kSignCases), without spreading the signs across its lanes. An infinite or NaN component
// leaves an infinite or NaN sum (a finite translation keeps an infinity, and an infinite or
// NaN t_k makes every sum z + t_k that t_k), so where the box's lanes of positions and
// normals stay finite and none of them met a NaN, every component was finite; otherwise it
// returns false, its stores to be placed again.
NUVRO_COMBINE_WIDE bool MoveWholeVertices(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, uint32_t placed, __m256 translation,
                                          __m256& low, __m256& high, __m256& unordered)
{
    __m256 moves[4];
    for (uint32_t signCase = 0; signCase < 4; ++signCase)
    {
        const float position = (signCase & 1u) != 0 ? -0.0f : 0.0f, normal = (signCase & 2u) != 0 ? -0.0f : 0.0f;
        moves[signCase] = _mm256_add_ps(_mm256_setr_ps(position, position, position, normal, normal, normal, 0.0f, 0.0f), translation);
    }
    __m256 movedLow = low, movedHigh = high, movedUnordered = unordered;
    PlaceFourAtATime(from, fromStride, to, toStride, placed, movedUnordered, [&](const uint8_t* vertexFrom, uint8_t* vertexTo) NUVRO_COMBINE_WIDE {
        const __m256 vertex = _mm256_loadu_ps(reinterpret_cast<const float*>(vertexFrom));
        const uint32_t signs = uint32_t(_mm256_movemask_ps(vertex)) & 63u;
        const __m256 whole = _mm256_blend_ps(AddEight(vertex, moves[kSignCases[signs]]), vertex, 0xC0);
        _mm256_storeu_ps(reinterpret_cast<float*>(vertexTo), whole);
        movedLow = _mm256_min_ps(whole, movedLow);
        movedHigh = _mm256_max_ps(whole, movedHigh);
        return whole;
    });
    // Positions and normals (lanes 0 to 5) count; the texture pair is copied as it is.
    const __m256 largest = _mm256_set1_ps(FLT_MAX);
    const __m256 outside =
        _mm256_or_ps(_mm256_cmp_ps(movedLow, _mm256_sub_ps(_mm256_setzero_ps(), largest), _CMP_LT_OQ), _mm256_cmp_ps(movedHigh, largest, _CMP_GT_OQ));
    if ((_mm256_movemask_ps(_mm256_or_ps(outside, movedUnordered)) & 0x3F) != 0)
        return false;
    low = movedLow;
    high = movedHigh;
    unordered = movedUnordered;
    return true;
}

// Products and sums of sixteen lanes as MultiplyEight and AddEight make them, the left
// operand the first source; AddSixteenWhere sums only the lanes of `mask` and keeps those
// of `keep` elsewhere.
NUVRO_COMBINE_SIXTEEN inline __m512 MultiplySixteen(__m512 left, __m512 right)
{
    __m512 product;
    asm("vmulps %2, %1, %0" : "=v"(product) : "v"(left), "vm"(right));
    return product;
}

NUVRO_COMBINE_SIXTEEN inline __m512 AddSixteen(__m512 left, __m512 right)
{
    __m512 sum;
    asm("vaddps %2, %1, %0" : "=v"(sum) : "v"(left), "vm"(right));
    return sum;
}

NUVRO_COMBINE_SIXTEEN inline __m512 AddSixteenWhere(__mmask16 mask, __m512 keep, __m512 left, __m512 right)
{
    asm("vaddps %3, %2, %0%{%1%}" : "+v"(keep) : "Yk"(mask), "v"(left), "vm"(right));
    return keep;
}

// Minimum, maximum, lane pick and half join of sixteen lanes. The compiler's plain forms of
// these leave a pass-through operand undefined and warn that it may be used; with every
// lane of the mask set, the zero-masked forms are the same instructions.
constexpr __mmask16 kAllSixteen = 0xFFFF;

NUVRO_COMBINE_SIXTEEN inline __m512 MinimumSixteen(__m512 value, __m512 running)
{
    return _mm512_maskz_min_ps(kAllSixteen, value, running);
}

NUVRO_COMBINE_SIXTEEN inline __m512 MaximumSixteen(__m512 value, __m512 running)
{
    return _mm512_maskz_max_ps(kAllSixteen, value, running);
}

NUVRO_COMBINE_SIXTEEN inline __m512 PickSixteen(__m512i picks, __m512 from)
{
    return _mm512_maskz_permutexvar_ps(kAllSixteen, picks, from);
}

// Two eight-lane halves as one register, low then high.
NUVRO_COMBINE_SIXTEEN inline __m512 JoinHalves(__m256 low, __m256 high)
{
    return _mm512_castpd_ps(_mm512_maskz_insertf64x4(0xFF, _mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

// Position and normal lanes of two whole vertices in one register (0 to 5 and 8 to 13);
// their texture pairs are kept as they are.
constexpr __mmask16 kPairPlacedLanes = 0x3F3F;

// WholeVertexRows for two vertices a register, the first in the lower half and the next
// in the upper: each lane makes the same products and sums as there, so the same bits.
struct WholeVertexPairRows
{
    __m512 columns[3];
    __m512 translation;
    __m512i picks[3];

    NUVRO_COMBINE_SIXTEEN explicit WholeVertexPairRows(const WholeVertexRows& rows)
    {
        for (int c = 0; c < 3; ++c)
        {
            columns[c] = JoinHalves(rows.columns[c], rows.columns[c]);
            // Component c of each vertex's position to lanes 0 to 2 of its half, of its
            // normal to lanes 3 to 5; the pair lanes are kept, so their picks do not matter.
            picks[c] = _mm512_setr_epi32(c, c, c, 3 + c, 3 + c, 3 + c, 6, 7, 8 + c, 8 + c, 8 + c, 11 + c, 11 + c, 11 + c, 14, 15);
        }
        translation = JoinHalves(rows.translation, rows.translation);
    }

    // Places the two vertices at from into to and takes them into the box's two slots;
    // returns what it stored.
    NUVRO_COMBINE_SIXTEEN __m512 Place(const uint8_t* from, uint8_t* to, __m512& low, __m512& high) const
    {
        const __m512 vertices = _mm512_loadu_ps(reinterpret_cast<const float*>(from));
        const __m512 x = PickSixteen(picks[0], vertices);
        const __m512 y = PickSixteen(picks[1], vertices);
        const __m512 z = PickSixteen(picks[2], vertices);
        const __m512 sum = AddSixteen(AddSixteen(MultiplySixteen(x, columns[0]), MultiplySixteen(y, columns[1])), MultiplySixteen(z, columns[2]));
        const __m512 whole = AddSixteenWhere(kPairPlacedLanes, vertices, sum, translation);
        _mm512_storeu_ps(reinterpret_cast<float*>(to), whole);
        low = MinimumSixteen(whole, low);
        high = MaximumSixteen(whole, high);
        return whole;
    }
};

// PlaceFourAtATime for whole vertices 32 bytes apart at both ends, two a register: each
// place(vertexFrom, vertexTo) places two. A bit of `unordered` is set where a vertex
// holds a NaN in that lane.
template<typename Placer>
NUVRO_COMBINE_SIXTEEN void PlaceFourAtATimeInPairs(const uint8_t* from, uint8_t* to, uint32_t placed, __mmask16& unordered, const Placer& place)
{
    for (uint32_t v = 0; v < placed; v += 4, from += 4 * kWholeVertexBytes, to += 4 * kWholeVertexBytes)
    {
        __builtin_prefetch(from + kPrefetchDistance);
        __builtin_prefetch(from + 2 * kWholeVertexBytes + kPrefetchDistance);
        const __m512 first = place(from, to);
        const __m512 second = place(from + 2 * kWholeVertexBytes, to + 2 * kWholeVertexBytes);
        unordered = __mmask16(unordered | _mm512_cmp_ps_mask(first, second, _CMP_UNORD_Q));
    }
}

// MoveWholeVertices two vertices a register: each component adds the sum of its zero z and
// the translation, as there, with z worked out in the lanes: its bits are the sign bit of
// the three components of its position (or normal) and'ed, from two rotations of each
// group of three lanes. True when every position and normal component was finite.
NUVRO_COMBINE_SIXTEEN bool MoveWholeVertexPairs(const uint8_t* from, uint8_t* to, uint32_t placed, __m256 translation, __m512& low, __m512& high,
                                               __mmask16& unordered)
{
    const __m512i rotatedOnce = _mm512_setr_epi32(1, 2, 0, 4, 5, 3, 6, 7, 9, 10, 8, 12, 13, 11, 14, 15);
    const __m512i rotatedTwice = _mm512_setr_epi32(2, 0, 1, 5, 3, 4, 6, 7, 10, 8, 9, 13, 11, 12, 14, 15);
    const __m512i signs = _mm512_set1_epi32(int32_t(0x80000000u));
    const __m512 translations = JoinHalves(translation, translation);
    __m512 movedLow = low, movedHigh = high;
    __mmask16 movedUnordered = unordered;
    PlaceFourAtATimeInPairs(from, to, placed, movedUnordered, [&](const uint8_t* vertexFrom, uint8_t* vertexTo) NUVRO_COMBINE_SIXTEEN {
        const __m512 vertices = _mm512_loadu_ps(reinterpret_cast<const float*>(vertexFrom));
        const __m512i bits = _mm512_castps_si512(vertices);
        const __m512i allSigns = _mm512_ternarylogic_epi32(bits, _mm512_maskz_permutexvar_epi32(kAllSixteen, rotatedOnce, bits),
                                                           _mm512_maskz_permutexvar_epi32(kAllSixteen, rotatedTwice, bits), 0x80);
        const __m512 zeros = _mm512_castsi512_ps(_mm512_and_si512(allSigns, signs));
        const __m512 whole = AddSixteenWhere(kPairPlacedLanes, vertices, vertices, AddSixteen(zeros, translations));
        _mm512_storeu_ps(reinterpret_cast<float*>(vertexTo), whole);
        movedLow = MinimumSixteen(whole, movedLow);
        movedHigh = MaximumSixteen(whole, movedHigh);
        return whole;
    });
    const __m512 largest = _mm512_set1_ps(FLT_MAX);
    const __mmask16 outside = __mmask16(_mm512_cmp_ps_mask(movedLow, _mm512_sub_ps(_mm512_setzero_ps(), largest), _CMP_LT_OQ) |
                                        _mm512_cmp_ps_mask(movedHigh, largest, _CMP_GT_OQ));
    if (((outside | movedUnordered) & kPairPlacedLanes) != 0)
        return false;
    low = movedLow;
    high = movedHigh;
    unordered = movedUnordered;
    return true;
}

// PlaceWholeVerticesAtATime's placement two vertices a register, for `placed` vertices 32
// bytes apart at both ends: the moves where the instance is only moved and they can, the
// products otherwise. The box's slots (even vertices in lanes 0 to 2, odd ones in 8 to 10)
// and the NaN lanes are written to lows, highs and unordered.
NUVRO_COMBINE_SIXTEEN void PlaceWholeVertexPairs(const uint8_t* from, uint8_t* to, uint32_t placed, const WholeVertexRows& rows, bool onlyMoved, float* lows,
                                                 float* highs, uint32_t& unordered)
{
    __m512 low = _mm512_set1_ps(INFINITY), high = _mm512_set1_ps(-INFINITY);
    __mmask16 nan = 0;
    const bool moved = onlyMoved && MoveWholeVertexPairs(from, to, placed, rows.translation, low, high, nan);
    if (!moved)
    {
        const WholeVertexPairRows pairRows(rows);
        PlaceFourAtATimeInPairs(from, to, placed, nan,
                                [&](const uint8_t* vertexFrom, uint8_t* vertexTo) NUVRO_COMBINE_SIXTEEN { return pairRows.Place(vertexFrom, vertexTo, low, high); });
    }
    _mm512_storeu_ps(lows, low);
    _mm512_storeu_ps(highs, high);
    unordered = nan;
}

// The placement of PlaceEightAtATime for vertices whose position, normal and texture pair
// lie side by side at both ends: a vertex a register, loaded and stored whole. It takes the
// vertices the four-vertex steps take (all but the last one to four), leaving the rest to
// the one-vertex form, so that every vertex is placed by the same operations as without
// it. Each lane makes the products and sums of the component lanes in their order and with
// their left operands, through the same instructions, so a NaN of the vertex or of the
// matrix comes out with the same bits. The translation adds minus zero to the normal lanes,
// which leaves every sum as it is (a zero's sign and a NaN's bits included), so only the
// pair lanes need the source's bits blended back. The box takes the positions in vertex
// order on one slot, through the minimum and maximum instructions themselves, so it is
// always exact. An instance whose matrix and normals' transform have the identity as their
// 3x3 part is placed by MoveWholeVertices instead, without the products but with the same
// bits; where one of its values is infinite or NaN it falls back to the products. Where
// the processor has sixteen lanes and the vertices lie 32 bytes apart, both forms take two
// vertices a register (PlaceWholeVertexPairs), the box then on two slots.
NUVRO_COMBINE_WIDE uint32_t PlaceWholeVerticesAtATime(ChannelWalk& sourcePositions, ChannelWalk& positions, ChannelWalk& sourceNormals, ChannelWalk& normals,
                                                      uint32_t count, const LaneColumns& transform, const LaneColumns& normalColumns, MinMaxAABB& box,
                                                      bool& exact, bool& nan)
{
    // A multiple of four, which the four-vertex steps take.
    const uint32_t placed = count == 0 ? 0 : (count - 1) / 4 * 4;
    __m256 low = _mm256_set1_ps(INFINITY), high = _mm256_set1_ps(-INFINITY), unordered = _mm256_setzero_ps();
    const uint8_t* from = sourcePositions.at;
    uint8_t* to = positions.at;
    const size_t fromStride = sourcePositions.stride, toStride = positions.stride;
    const WholeVertexRows rows(transform, normalColumns);
    const bool onlyMoved = IsIdentityBasis(transform) && IsIdentityBasis(normalColumns);
    // The box's slots: one (lanes 0 to 2) for a vertex a register, two (0 to 2 and 8 to
    // 10) for two.
    float lows[16] = {}, highs[16] = {};
    int slots = 1;
    uint32_t nanLanes = 0;
    if (s_CombineLanes.UseSixteenLanes() && fromStride == kWholeVertexBytes && toStride == kWholeVertexBytes)
    {
        PlaceWholeVertexPairs(from, to, placed, rows, onlyMoved, lows, highs, nanLanes);
        slots = 2;
    }
    else
    {
        const bool moved = onlyMoved && MoveWholeVertices(from, fromStride, to, toStride, placed, rows.translation, low, high, unordered);
        if (!moved)
            PlaceFourAtATime(from, fromStride, to, toStride, placed, unordered,
                             [&](const uint8_t* vertexFrom, uint8_t* vertexTo) NUVRO_COMBINE_WIDE { return rows.Place(vertexFrom, vertexTo, low, high); });
        _mm256_storeu_ps(lows, low);
        _mm256_storeu_ps(highs, high);
        nanLanes = uint32_t(_mm256_movemask_ps(unordered));
    }
    from += size_t(placed) * fromStride;
    to += size_t(placed) * toStride;
    sourcePositions.at = const_cast<uint8_t*>(from);
    positions.at = to;
    sourceNormals.at += size_t(placed) * sourceNormals.stride;
    normals.at += size_t(placed) * normals.stride;
    float* extremes[2] = {&box.m_Min.x, &box.m_Max.x};
    for (int c = 0; c < 3; ++c)
    {
        const float low[2] = {lows[c], lows[8 + c]}, high[2] = {highs[c], highs[8 + c]};
        exact &= SlotBox::MergeComponent<true>(extremes[0][c], low, slots);
        exact &= SlotBox::MergeComponent<false>(extremes[1][c], high, slots);
    }
    nan = (nanLanes & 0x0707u) != 0;
    return placed;
}
#endif

// Positions, normals and tangents of one instance in one pass over its vertices: each
// vertex is read once, placed on lanes, written and taken into the box in vertex order,
// as a recalculation takes it.
template<bool UseMatrices, bool HasNormals, bool HasTangents, bool Normalise>
void PlaceDirectionsOf(const CombineInstance& instance, uint32_t count, const StrideIterator& sourcePositionsAt, const StrideIterator& sourceNormalsAt,
                       const StrideIterator& sourceTangentsAt, const StrideIterator& positionsAt, const StrideIterator& normalsAt,
                       const StrideIterator& tangentsAt, uint32_t at, PositionBox& bounds, PairCopy& pairs, const DirectionTransform& normalTransform,
                       const DirectionTransform& tangentTransform)
{
    // Walks of their own: the vertex stores cannot alias them, so they stay in registers.
    ChannelWalk sourcePositions(sourcePositionsAt), sourceNormals(sourceNormalsAt), sourceTangents(sourceTangentsAt);
    ChannelWalk positions(positionsAt, at), normals(normalsAt, at), tangents(tangentsAt, at);
    const LaneColumns transform = ColumnsOf(instance.transform);
    const LaneColumns normalColumns = ColumnsOf(normalTransform);
    const LaneColumns tangentColumns = ColumnsOf(tangentTransform);
    LaneBox box(bounds.box);
    LaneMask nan = {0, 0, 0, 0};
    uint32_t v = 0;
    if constexpr (UseMatrices && !HasTangents && !Normalise)
    {
        // Four vertices at a time while a vertex follows them (see LoadFour); the rest
        // take the one-vertex form below. The box still takes positions in vertex order.
        const SplatRows pointRows(transform), normalRows(normalColumns);
        SlotBox slots;
        LaneMask fourNaN = {0, 0, 0, 0};
        MinMaxAABB merged = box.Box();
        bool exact = true;
#if NUVRO_COMBINE_AVX2
        // Eight at a time first where the processor can; the four-vertex steps and the
        // one-vertex form take what is left.
        const ChannelWalk pairsFrom(pairs.from), pairsTo(pairs.to, at);
        if (s_CombineLanes.UseEightLanes() && HasNormals && HoldsWholeVertices(sourcePositions, sourceNormals, pairsFrom) &&
            HoldsWholeVertices(positions, normals, pairsTo))
        {
            bool wholeNaN = false;
            v = PlaceWholeVerticesAtATime(sourcePositions, positions, sourceNormals, normals, count, transform, normalColumns, merged, exact, wholeNaN);
            fourNaN[0] = wholeNaN ? -1 : 0;
            pairs.copied = v;
        }
        else if (s_CombineLanes.UseEightLanes())
        {
            bool eightNaN = false;
            v = PlaceEightAtATime<HasNormals>(sourcePositions, positions, sourceNormals, normals, ChannelWalk(pairs.from), ChannelWalk(pairs.to, at), count,
                                              transform, normalColumns, merged, exact, eightNaN);
            fourNaN[0] = eightNaN ? -1 : 0;
            pairs.copied = pairs.from ? v : 0;
        }
#endif
        const uint32_t placedEight = v;
        const size_t positionStep = 4 * sourcePositions.stride, placedStep = 4 * positions.stride;
        for (; v + 4 < count; v += 4)
        {
            __builtin_prefetch(sourcePositions.at + kPrefetchDistance);
            __builtin_prefetch(sourcePositions.at + 3 * sourcePositions.stride + kPrefetchDistance);
            const FourVertices p = pointRows.Point(LoadFour(sourcePositions.at, sourcePositions.stride));
            StoreFour(positions.at, positions.stride, p);
            slots.Encapsulate(p);
            fourNaN |= (p.x != p.x) | (p.y != p.y) | (p.z != p.z);
            sourcePositions.at += positionStep;
            positions.at += placedStep;
        }
        // The normals in a pass of their own, so that each pass keeps its transform in
        // registers; the instance's bytes are still in cache from the first.
        if constexpr (HasNormals)
            for (uint32_t n = placedEight; n < v; n += 4)
            {
                StoreFour(normals.at, normals.stride, normalRows.Direction(LoadFour(sourceNormals.at, sourceNormals.stride)));
                sourceNormals.at += 4 * sourceNormals.stride;
                normals.at += 4 * normals.stride;
            }
        exact &= slots.Merge(merged);
        if (exact)
            box = LaneBox(merged);
        else
        {
            // A zero of both signs at an extreme: the placed positions are taken again
            // in vertex order.
            ChannelWalk placedAgain(positionsAt, at);
            for (uint32_t again = 0; again < v; ++again, placedAgain.Next())
                box.Encapsulate(LoadThree(placedAgain.Floats()));
        }
        nan |= LaneMask{fourNaN[0] | fourNaN[1] | fourNaN[2] | fourNaN[3], 0, 0, 0};
    }
    for (; v < count; ++v)
    {
        // Each source mesh is read once, from far caches: its next bytes are asked for
        // early enough to arrive before they are needed.
        __builtin_prefetch(sourcePositions.at + kPrefetchDistance);
        if constexpr (HasNormals)
            __builtin_prefetch(sourceNormals.at + kPrefetchDistance);
        Lanes p = LoadThree(sourcePositions.Floats());
        if constexpr (UseMatrices)
            p = transform.Point(p);
        StoreThree(positions.Floats(), p);
        box.Encapsulate(p);
        nan |= p != p;
        sourcePositions.Next();
        positions.Next();
        if constexpr (HasNormals)
        {
            Lanes normal = LoadThree(sourceNormals.Floats());
            if constexpr (UseMatrices)
                normal = PlaceDirection<Normalise>(normalTransform, normalColumns, normal);
            StoreThree(normals.Floats(), normal);
            sourceNormals.Next();
            normals.Next();
        }
        if constexpr (HasTangents)
        {
            const float* t = sourceTangents.Floats();
            Lanes direction = LoadThree(t);
            if constexpr (UseMatrices)
                direction = PlaceDirection<Normalise>(tangentTransform, tangentColumns, direction);
            float* out = tangents.Floats();
            StoreThree(out, direction);
            out[3] = t[3];
            sourceTangents.Next();
            tangents.Next();
        }
    }
    bounds.box = box.Box();
    // The unread lane may hold a NaN of its own (0 times an infinity).
    bounds.hasNaN |= (nan[0] | nan[1] | nan[2]) != 0;
}

// The placement with the transforms' normalising fixed: the normals' and the tangents'
// both normalise or neither does.
template<bool UseMatrices, bool HasNormals, bool HasTangents>
void PlaceDirections(const CombineInstance& instance, uint32_t count, const StrideIterator& sourcePositions, const StrideIterator& sourceNormals,
                     const StrideIterator& sourceTangents, const StrideIterator& positions, const StrideIterator& normals,
                     const StrideIterator& tangents, uint32_t at, PositionBox& bounds, PairCopy& pairs)
{
    // The normals' transform also says whether both normalise; the tangents' is made only
    // where they are placed.
    const DirectionTransform normalTransform = DirectionTransformOf(instance.transform, true);
    const DirectionTransform tangentTransform = HasTangents ? DirectionTransformOf(instance.transform, false) : DirectionTransform{};
    Assert(!HasTangents || normalTransform.normalise == tangentTransform.normalise);
    if (UseMatrices && normalTransform.normalise)
        PlaceDirectionsOf<UseMatrices, HasNormals, HasTangents, true>(instance, count, sourcePositions, sourceNormals, sourceTangents, positions,
                                                                      normals, tangents, at, bounds, pairs, normalTransform, tangentTransform);
    else
        PlaceDirectionsOf<UseMatrices, HasNormals, HasTangents, false>(instance, count, sourcePositions, sourceNormals, sourceTangents, positions,
                                                                       normals, tangents, at, bounds, pairs, normalTransform, tangentTransform);
}

using PlaceDirectionsFunction = void (*)(const CombineInstance&, uint32_t, const StrideIterator&, const StrideIterator&, const StrideIterator&,
                                         const StrideIterator&, const StrideIterator&, const StrideIterator&, uint32_t, PositionBox&, PairCopy&);

// Indexed by useMatrices * 4 + normals * 2 + tangents.
constexpr PlaceDirectionsFunction kPlaceDirections[] = {
    &PlaceDirections<false, false, false>, &PlaceDirections<false, false, true>, &PlaceDirections<false, true, false>,
    &PlaceDirections<false, true, true>,   &PlaceDirections<true, false, false>,  &PlaceDirections<true, false, true>,
    &PlaceDirections<true, true, false>,   &PlaceDirections<true, true, true>,
};

PositionBox CombineVertices(const dynamic_array<CombineInstance>& kept, const CombinedLayout& layout, Mesh& destination, bool useMatrices)
{
    VertexChannelsLayout formats = DefaultChannelsLayout;
    for (int set = 0; set < kTexCoordSets; ++set)
        if (layout.texCoordDimensions[set] != 0)
            formats.Set(kShaderChannelTexCoord0 + set, kVertexFormatFloat, uint8_t(layout.texCoordDimensions[set]));
    formats.Set(kShaderChannelColor, kVertexFormatColor, 4);
    // Every channel of every vertex is written below (a stand-in where a source lacks it).
    destination.ResizeVerticesForOverwrite(layout.vertexCount, layout.channels, formats, destination.GetMeshStreamsLayout(layout.channels));
    const VertexData& data = destination.GetVertexData();
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3);
    const StrideIterator tangents = data.GetChannelIterator(kShaderChannelTangent, kVertexFormatFloat, 4);
    const StrideIterator colors = data.GetChannelIterator(kShaderChannelColor, kVertexFormatColor, 4);

    PositionBox bounds;
    // One scratch array per channel: a channel converted from another format stays valid
    // while the others are read.
    dynamic_array<float> positionScratch(kMemTempAlloc), normalScratch(kMemTempAlloc), tangentScratch(kMemTempAlloc), floats(kMemTempAlloc);
    dynamic_array<uint32_t> words(kMemTempAlloc);
    uint32_t at = 0;
    // How an instance's texture set is written: from the nearest set at or below it that
    // the instance has, as many components as both hold (zeros after them), then placed
    // by the set's scale-offset. A dimension of 0 where the set is not written.
    struct TexCoordPlan
    {
        StrideIterator out, source;
        int dimension = 0, copied = 0;
        Vector4f scaleOffset;
        bool place = false;

        bool Straight() const { return copied == dimension && !place; }
    };
    const auto PlanOf = [&](const CombineInstance& instance, int set) {
        TexCoordPlan plan;
        const int dimension = layout.texCoordDimensions[set];
        if (dimension == 0)
            return plan;
        plan.out = data.GetChannelIterator(kShaderChannelTexCoord0 + set, kVertexFormatFloat, dimension);
        if (!plan.out)
            return plan;
        plan.dimension = dimension;
        int from = -1;
        for (int below = set; below >= 0 && from < 0; --below)
            if (SourceHas(instance, kShaderChannelTexCoord0 + below))
                from = kShaderChannelTexCoord0 + below;
        const int fromDimension = from >= 0 ? SourceDimension(instance, from) : 0;
        plan.source = from >= 0 ? SourceChannel(SourceOf(instance, from), from, kVertexFormatFloat, fromDimension, SubMeshOf(instance).firstVertex, floats)
                                : StrideIterator();
        plan.copied = std::min(fromDimension, dimension);
        plan.scaleOffset = set == 1 ? instance.lightmapScaleOffset : set == 2 ? instance.realtimeLightmapScaleOffset : Vector4f(1, 1, 0, 0);
        plan.place = dimension > 1 && !IsIdentityScaleOffset(plan.scaleOffset);
        return plan;
    };
    for (const CombineInstance& instance : kept)
    {
        const SharedMeshSubMesh& subMesh = SubMeshOf(instance);
        const uint32_t count = subMesh.vertexCount;
        // The first written texture set, when it is copied as it is in pairs, is copied by
        // the placement along with the positions as far as it goes.
        int foldedSet = -1;
        TexCoordPlan folded;
        PairCopy pairs;
        for (int set = 0; set < kTexCoordSets && foldedSet < 0; ++set)
        {
            if (layout.texCoordDimensions[set] == 0)
                continue;
            folded = PlanOf(instance, set);
            if (folded.dimension == 0)
                continue;
            foldedSet = set;
            if (folded.Straight() && folded.dimension == 2)
            {
                pairs.from = folded.source;
                pairs.to = folded.out;
            }
        }
        const uint32_t first = subMesh.firstVertex;

        if (positions)
        {
            const StrideIterator sourcePositions =
                SourceChannel(*instance.mesh, kShaderChannelVertex, kVertexFormatFloat, 3, first, positionScratch);
            const bool hasNormals = normals && SourceHas(instance, kShaderChannelNormal);
            const bool hasTangents = tangents && SourceHas(instance, kShaderChannelTangent);
            const StrideIterator sourceNormals =
                hasNormals ? SourceChannel(SourceOf(instance, kShaderChannelNormal), kShaderChannelNormal, kVertexFormatFloat, 3, first, normalScratch)
                           : StrideIterator();
            const StrideIterator sourceTangents =
                hasTangents
                    ? SourceChannel(SourceOf(instance, kShaderChannelTangent), kShaderChannelTangent, kVertexFormatFloat, 4, first, tangentScratch)
                    : StrideIterator();
            const MinMaxAABB before = bounds.box;
            kPlaceDirections[(useMatrices ? 4 : 0) + (hasNormals ? 2 : 0) + (hasTangents ? 1 : 0)](
                instance, count, sourcePositions, sourceNormals, sourceTangents, positions, normals, tangents, at, bounds, pairs);
            bounds.NoteSidesMovedBy(uint32_t(&instance - kept.data()), before);
            if (normals && !hasNormals)
                for (uint32_t v = 0; v < count; ++v)
                    *normals.As<Vector3f>(at + v) = Vector3f(0, 1, 0);
            if (tangents && !hasTangents)
                for (uint32_t v = 0; v < count; ++v)
                {
                    const float none[] = {1, 0, 0, 1};
                    std::memcpy(tangents.As<float>(at + v), none, sizeof(none));
                }
        }

        for (int set = 0; set < kTexCoordSets; ++set)
        {
            const TexCoordPlan plan = set == foldedSet ? folded : PlanOf(instance, set);
            if (plan.dimension == 0)
                continue;
            const int dimension = plan.dimension, copied = plan.copied;
            const StrideIterator& out = plan.out;
            const StrideIterator& source = plan.source;
            const Vector4f& scaleOffset = plan.scaleOffset;
            const bool place = plan.place;
            if (plan.Straight())
            {
                // The vertices the placement copied along are skipped.
                const uint32_t done = set == foldedSet ? pairs.copied : 0;
                WithComponentCount(dimension, [&](auto components) {
                    ChannelWalk from(source, done), to(out, at + done);
                    for (uint32_t v = done; v < count; ++v)
                    {
                        std::memcpy(to.at, from.at, components.value * sizeof(float));
                        from.Next();
                        to.Next();
                    }
                });
                continue;
            }
            for (uint32_t v = 0; v < count; ++v)
            {
                float* uv = out.As<float>(at + v);
                for (int c = 0; c < dimension; ++c)
                    uv[c] = c < copied ? source.As<float>(v)[c] : 0.0f;
                if (place)
                {
                    uv[0] = scaleOffset.z + scaleOffset.x * uv[0];
                    uv[1] = scaleOffset.w + scaleOffset.y * uv[1];
                }
            }
        }

        if (colors)
        {
            const bool has = SourceHas(instance, kShaderChannelColor);
            const StrideIterator source =
                has ? SourceChannel(SourceOf(instance, kShaderChannelColor), kShaderChannelColor, kVertexFormatColor, 4, first, words)
                    : StrideIterator();
            for (uint32_t v = 0; v < count; ++v)
            {
                const uint32_t white = 0xFFFFFFFFu;
                std::memcpy(colors.As<uint8_t>(at + v), has ? source.As<uint8_t>(v) : reinterpret_cast<const uint8_t*>(&white), 4);
            }
        }
        at += count;
    }

    if (!layout.skinned)
        return bounds;
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    weights.resize_initialized(layout.vertexCount, BoneWeights4());
    dynamic_array<Matrix4x4f>& bindPoses = destination.GetBindPoses();
    dynamic_array<uint32_t>& hashes = destination.GetBoneNameHashes();
    bindPoses.clear();
    hashes.clear();
    at = 0;
    for (const CombineInstance& instance : kept)
    {
        const SharedMeshSubMesh& subMesh = SubMeshOf(instance);
        const int32_t boneOffset = int32_t(bindPoses.size());
        Mesh& skin = SkinSourceOf(instance);
        if (skin.IsSkinned())
        {
            const dynamic_array<BoneWeights4> source = skin.GetBoneWeights();
            // Weights the mesh cannot give as records leave the instance's vertices unweighted.
            for (uint32_t v = 0; v < subMesh.vertexCount && source.size() == skin.GetVertexCount(); ++v)
            {
                BoneWeights4 record = source[subMesh.firstVertex + v];
                for (int32_t& bone : record.boneIndex)
                    bone += boneOffset;
                weights[at + v] = record;
            }
        }
        const dynamic_array<Matrix4x4f>& poses = instance.mesh->GetBindPoses();
        const dynamic_array<uint32_t>& names = instance.mesh->GetBoneNameHashes();
        bindPoses.insert(bindPoses.end(), poses.begin(), poses.end());
        for (size_t i = 0; i < poses.size(); ++i)
            hashes.push_back(names.size() == poses.size() ? names[i] : 0);
        at += subMesh.vertexCount;
    }
    destination.SetBoneWeightsCore(weights.data(), layout.vertexCount);
    destination.SetRootBoneNameHash(kept[0].mesh->GetRootBoneNameHash());
    return bounds;
}

using IndexLanes = uint32_t __attribute__((vector_size(16)));
using SignedIndexLanes = int32_t __attribute__((vector_size(16)));
using NarrowIndexLanes = uint16_t __attribute__((vector_size(8)));

// Four source indices from bytes of any alignment, widened to 32 bits.
template<typename Source>
inline IndexLanes LoadIndexLanes(const uint8_t* at)
{
    if constexpr (sizeof(Source) == 4)
    {
        IndexLanes lanes;
        std::memcpy(&lanes, at, sizeof(lanes));
        return lanes;
    }
    else
    {
        NarrowIndexLanes narrow;
        std::memcpy(&narrow, at, sizeof(narrow));
        return __builtin_convertvector(narrow, IndexLanes);
    }
}

template<bool Reverse, typename Index>
inline void StoreIndexLanes(IndexLanes moved, Index* out, size_t n, size_t i)
{
    if constexpr (Reverse)
        moved = __builtin_shufflevector(moved, moved, 3, 2, 1, 0);
    Index* at = out + (Reverse ? n - 4 - i : i);
    if constexpr (sizeof(Index) == 4)
        std::memcpy(at, &moved, sizeof(moved));
    else
    {
        const NarrowIndexLanes narrow = __builtin_convertvector(moved, NarrowIndexLanes);
        std::memcpy(at, &narrow, sizeof(narrow));
    }
}

#if NUVRO_COMBINE_AVX2
// MoveIndices on eight-lane vectors for processors that have them, which compare in the
// unsigned order themselves: sixteen indices a step with two running ranges. Takes the
// first indices in whole steps and returns how many it took.
template<bool Reverse, typename Source, typename Index>
NUVRO_COMBINE_WIDE size_t MoveIndicesWide(const uint8_t* source, size_t n, uint32_t add, Index* out, uint32_t& low, uint32_t& high)
{
    const __m256i step = _mm256_set1_epi32(int32_t(add));
    const __m256i kept = _mm256_set1_epi32(sizeof(Index) == 4 ? -1 : 0xFFFF);
    const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    __m256i lows[2] = {_mm256_set1_epi32(int32_t(low)), _mm256_set1_epi32(int32_t(low))};
    __m256i highs[2] = {_mm256_set1_epi32(int32_t(high)), _mm256_set1_epi32(int32_t(high))};
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        __builtin_prefetch(source + i * sizeof(Source) + kPrefetchDistance);
        __builtin_prefetch(reinterpret_cast<const uint8_t*>(out + (Reverse ? n - 16 - i : i)) + (Reverse ? -1 : 1) * int(kPrefetchDistance), 1);
        for (int k = 0; k < 2; ++k)
        {
            const uint8_t* from = source + (i + 8 * size_t(k)) * sizeof(Source);
            __m256i moved;
            if constexpr (sizeof(Source) == 4)
                moved = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            else
                moved = WidenEightSixteenBitItems(from);
            moved = _mm256_and_si256(_mm256_add_epi32(moved, step), kept);
            lows[k] = _mm256_min_epu32(lows[k], moved);
            highs[k] = _mm256_max_epu32(highs[k], moved);
            if constexpr (Reverse)
                moved = _mm256_permutevar8x32_epi32(moved, reversed);
            Index* at = out + (Reverse ? n - 8 - (i + 8 * size_t(k)) : i + 8 * size_t(k));
            if constexpr (sizeof(Index) == 4)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), moved);
            else
            {
                // Cut to 16 bits above, so the saturating pack keeps every value; it packs
                // within each half, whose low words the permute then brings together.
                const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(moved, moved), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
            }
        }
    }
    alignas(32) uint32_t lowLanes[8], highLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowLanes), _mm256_min_epu32(lows[0], lows[1]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), _mm256_max_epu32(highs[0], highs[1]));
    for (int lane = 0; lane < 8; ++lane)
    {
        low = std::min(low, lowLanes[lane]);
        high = std::max(high, highLanes[lane]);
    }
    return i;
}
#endif

// Appends the instance's n triangle indices (Source items from source), moved by add
// (and cut to 16 bits for a narrow result), to out in order or reversed, widening low
// and high to their range. Four indices a step on vectors, with two running ranges so
// that a step does not wait on the one before; the unsigned order is the signed one of
// the values with their top bit flipped, which the baseline vectors compare.
template<bool Reverse, typename Source, typename Index>
void MoveIndices(const uint8_t* source, size_t n, uint32_t add, Index* out, uint32_t& low, uint32_t& high)
{
    size_t i = 0;
#if NUVRO_COMBINE_AVX2
    if (s_CombineLanes.UseEightLanes())
        i = MoveIndicesWide<Reverse, Source>(source, n, add, out, low, high);
#endif
    constexpr uint32_t kTopBit = 0x80000000u;
    const IndexLanes step = {add, add, add, add};
    const uint32_t keep = sizeof(Index) == 4 ? 0xFFFFFFFFu : 0xFFFFu;
    const IndexLanes kept = {keep, keep, keep, keep};
    const IndexLanes top = {kTopBit, kTopBit, kTopBit, kTopBit};
    SignedIndexLanes lows[2], highs[2];
    for (int k = 0; k < 2; ++k)
    {
        lows[k] = SignedIndexLanes{} + int32_t(low ^ kTopBit);
        highs[k] = SignedIndexLanes{} + int32_t(high ^ kTopBit);
    }
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 2; ++k)
        {
            const IndexLanes moved = (LoadIndexLanes<Source>(source + (i + 4 * k) * sizeof(Source)) + step) & kept;
            StoreIndexLanes<Reverse>(moved, out, n, i + 4 * k);
            const SignedIndexLanes ordered = SignedIndexLanes(moved ^ top);
            lows[k] = ordered < lows[k] ? ordered : lows[k];
            highs[k] = highs[k] < ordered ? ordered : highs[k];
        }
    uint32_t lowest = low, highest = high;
    for (int k = 0; k < 2; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            lowest = std::min(lowest, uint32_t(lows[k][lane]) ^ kTopBit);
            highest = std::max(highest, uint32_t(highs[k][lane]) ^ kTopBit);
        }
    for (; i < n; ++i)
    {
        Source value;
        std::memcpy(&value, source + i * sizeof(Source), sizeof(Source));
        const Index moved = Index(uint32_t(value) + add);
        out[Reverse ? n - 1 - i : i] = moved;
        lowest = std::min<uint32_t>(lowest, moved);
        highest = std::max<uint32_t>(highest, moved);
    }
    low = lowest;
    high = highest;
}

// Flags the vertices below vertexCount that the written indices name; an index past
// them flags the spare flag at vertexCount, so the loop stores without a branch. Indices
// whose highest is known to lie below vertexCount are stored without the clamp, four to
// a step.
template<typename Index>
void MarkIndexedVertices(const Index* indices, size_t n, uint8_t* flags, uint32_t vertexCount, uint32_t highest)
{
    size_t i = 0;
    if (highest < vertexCount)
    {
        for (; i + 4 <= n; i += 4)
        {
            flags[indices[i]] = 1;
            flags[indices[i + 1]] = 1;
            flags[indices[i + 2]] = 1;
            flags[indices[i + 3]] = 1;
        }
        for (; i < n; ++i)
            flags[indices[i]] = 1;
        return;
    }
    for (; i < n; ++i)
        flags[std::min<uint32_t>(indices[i], vertexCount)] = 1;
}

// Whether every one of the count flags is set: then the marked vertices are all of them.
bool AllMarked(const uint8_t* flags, uint32_t count)
{
    return std::memchr(flags, 0, count) == nullptr;
}

// Where an instance's vertices and its moved indices lie in the combined mesh.
struct InstanceRange
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    size_t firstIndex = 0;
    size_t indexCount = 0;
};

#if NUVRO_COMBINE_AVX2
// Where a search for value among the n indices at `indices` goes on one index at a time:
// the start of the first 64-byte step of indices that holds value, or the end of the
// whole steps where none does. No index before it equals value.
template<typename Index>
NUVRO_COMBINE_WIDE size_t SkipStepsWithout(const Index* indices, size_t n, Index value)
{
    constexpr size_t kStep = 64 / sizeof(Index);
    const __m256i wanted = sizeof(Index) == 4 ? _mm256_set1_epi32(int32_t(value)) : _mm256_set1_epi16(int16_t(value));
    const auto equal = [&](const Index* at) NUVRO_COMBINE_WIDE {
        const __m256i items = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        return sizeof(Index) == 4 ? _mm256_cmpeq_epi32(items, wanted) : _mm256_cmpeq_epi16(items, wanted);
    };
    size_t i = 0;
    for (; i + kStep <= n; i += kStep)
        if (!_mm256_testz_si256(_mm256_or_si256(equal(indices + i), equal(indices + i + kStep / 2)), _mm256_set1_epi8(-1)))
            break;
    return i;
}
#endif

// The first of the n indices at `indices` that equals value, or n where none does.
template<typename Index>
size_t FindIndex(const Index* indices, size_t n, Index value)
{
    size_t start = 0;
#if NUVRO_COMBINE_AVX2
    if (s_CombineLanes.UseEightLanes())
        start = SkipStepsWithout(indices, n, value);
#endif
    return size_t(std::find(indices + start, indices + n, value) - indices);
}

// Whether the indices name, for each side of the box taken over every vertex in order,
// the first vertex at that side. The box of any named vertices is then the same box, bit
// for bit: a named vertex before that one at the same value would have been the first.
// The first vertex at a side lies among the vertices of the instance that last moved it,
// and is looked for among that instance's own indices only, so the search reads a few
// instances; false where it is not found there (the marks then decide).
template<typename Index>
bool NamesFirstVerticesAtTheBoxSides(const Mesh& mesh, const PositionBox& bounds, const dynamic_array<InstanceRange>& ranges, const Index* indices)
{
    const StrideIterator positions = mesh.GetVertexData().GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    if (!positions)
        return false;
    const float sides[6] = {bounds.box.m_Min.x, bounds.box.m_Min.y, bounds.box.m_Min.z, bounds.box.m_Max.x, bounds.box.m_Max.y, bounds.box.m_Max.z};
    for (int side = 0; side < 6; ++side)
    {
        const uint32_t instance = bounds.sideInstance[side];
        if (instance >= ranges.size())
            return false;
        const InstanceRange& range = ranges[instance];
        // The first vertex of the instance at the side's value; the box took it, so one is.
        uint32_t first = UINT32_MAX;
        const uint8_t* at = positions.As<uint8_t>(range.firstVertex);
        for (uint32_t v = 0; v < range.vertexCount; ++v, at += positions.stride)
        {
            float component;
            std::memcpy(&component, at + size_t(side % 3) * sizeof(float), sizeof(float));
            if (component == sides[side])
            {
                first = range.firstVertex + v;
                break;
            }
        }
        if (first == UINT32_MAX)
            return false;
        if (uint32_t(Index(first)) != first || FindIndex(indices + range.firstIndex, range.indexCount, Index(first)) == range.indexCount)
            return false;
    }
    return true;
}

// A sub-mesh whose indices name a vertex the combined mesh does not have (a source's
// stored indices past its own vertices) is refused as setting those indices would be:
// the error, and the sub-mesh left without indices, the ones after it moved down in
// its place. Returns how many indices are left.
size_t DropSubMeshesNamingMissingVertices(dynamic_array<uint8_t>& bytes, dynamic_array<SubMesh>& subMeshes, const dynamic_array<uint32_t>& highest,
                                          uint32_t indexSize, const Mesh& destination)
{
    const uint32_t vertexCount = destination.GetVertexCount();
    size_t kept = 0;
    for (size_t s = 0; s < subMeshes.size(); ++s)
    {
        SubMesh& record = subMeshes[s];
        const size_t from = record.firstByte;
        record.firstByte = uint32_t(kept * indexSize);
        if (record.indexCount != 0 && highest[s] >= vertexCount)
        {
            destination.ReportIndicesOutOfBounds(record.indexCount);
            record.indexCount = 0;
            continue;
        }
        if (record.firstByte != from)
            std::memmove(bytes.data() + record.firstByte, bytes.data() + from, size_t(record.indexCount) * indexSize);
        kept += record.indexCount;
    }
    bytes.resize_uninitialized(kept * indexSize, false);
    return kept;
}

void CombineIndices(const dynamic_array<CombineInstance>& kept, Mesh& destination, bool mergeSubMeshes, bool wide, const PositionBox& bounds)
{
    const uint32_t indexSize = wide ? 4 : 2;
    const uint32_t vertexCount = destination.GetVertexCount();
    // Under the mesh's label: the buffer becomes the mesh's own.
    dynamic_array<uint8_t> bytes(destination.GetMemoryLabel());
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
    // The lowest and highest stored index of each sub-mesh, for its vertex range.
    dynamic_array<uint32_t> lowest(kMemTempAlloc), highest(kMemTempAlloc);
    // Where each instance's vertices and indices went, for the merged sub-mesh's bounds.
    dynamic_array<InstanceRange> ranges(kMemTempAlloc);
    if (mergeSubMeshes)
        ranges.reserve(kept.size());
    uint32_t running = 0;
    size_t written = 0;
    // Triangle lists keep their index count; strips and quads grow the buffer as they go.
    size_t expected = 0;
    for (const CombineInstance& instance : kept)
        expected += SubMeshOf(instance).indexCount;
    bytes.reserve(expected * indexSize);
    for (const CombineInstance& instance : kept)
    {
        const SharedMeshSubMesh& subMesh = SubMeshOf(instance);
        if (!mergeSubMeshes || subMeshes.empty())
        {
            SubMesh record;
            record.firstByte = uint32_t(written) * indexSize;
            record.topology = kMeshTopologyTriangles;
            subMeshes.push_back(record);
            lowest.push_back(UINT32_MAX);
            highest.push_back(0);
        }
        // A mirroring placement turns every triangle inside out: reversed, they face out again.
        const bool reverse = Determinant3(instance.transform) < 0.0f;
        const uint32_t offset = running - subMesh.firstVertex;
        // Triangle lists are read straight from the source's index bytes; strips and quads
        // are converted to triangles first.
        const SharedMeshData& source = instance.mesh->GetSharedMeshData();
        const uint32_t sourceIndexSize = source.GetIndexSize();
        size_t n = 0;
        const uint8_t* sourceBytes = nullptr;
        if (subMesh.topology == kMeshTopologyTriangles)
        {
            const uint64_t available =
                subMesh.firstByte < source.m_IndexBuffer.size() ? (source.m_IndexBuffer.size() - subMesh.firstByte) / sourceIndexSize : 0;
            const uint32_t held = uint32_t(std::min<uint64_t>(subMesh.indexCount, available));
            n = held - held % 3;
            sourceBytes = n != 0 ? source.m_IndexBuffer.data() + subMesh.firstByte : nullptr;
        }
        else
        {
            triangles.clear();
            instance.mesh->ReportsNoTriangles(uint32_t(instance.subMeshIndex));
            instance.mesh->AppendSubMeshTriangles(uint32_t(instance.subMeshIndex), triangles);
            n = triangles.size();
        }
        subMeshes.back().indexCount += uint32_t(n);
        bytes.resize_uninitialized((written + n) * indexSize, false);
        uint8_t* out = bytes.data() + written * indexSize;
        const uint32_t base = subMesh.baseVertex;
        // Converted triangles carry their base already; stored ones get it with the offset.
        auto move = [&](auto sourceItem, const uint8_t* from, uint32_t add) {
            using Source = decltype(sourceItem);
            auto to = [&](auto* indices) {
                // The instance's own range first, which tells the marking whether its
                // indices can pass the last vertex.
                uint32_t low = UINT32_MAX, high = 0;
                if (reverse)
                    MoveIndices<true, Source>(from, n, add, indices, low, high);
                else
                    MoveIndices<false, Source>(from, n, add, indices, low, high);
                lowest.back() = std::min(lowest.back(), low);
                highest.back() = std::max(highest.back(), high);
            };
            if (wide)
                to(reinterpret_cast<uint32_t*>(out));
            else
                to(reinterpret_cast<uint16_t*>(out));
        };
        if (sourceBytes == nullptr)
            move(uint32_t(), reinterpret_cast<const uint8_t*>(triangles.data()), offset);
        else if (sourceIndexSize == 2)
            move(uint16_t(), sourceBytes, base + offset);
        else
            move(uint32_t(), sourceBytes, base + offset);
        if (mergeSubMeshes)
        {
            InstanceRange range;
            range.firstVertex = running;
            range.vertexCount = subMesh.vertexCount;
            range.firstIndex = written;
            range.indexCount = n;
            ranges.push_back(range);
        }
        written += n;
        running += subMesh.vertexCount;
    }
    if (mergeSubMeshes && subMeshes.empty())
    {
        SubMesh record;
        record.topology = kMeshTopologyTriangles;
        subMeshes.push_back(record);
        lowest.push_back(UINT32_MAX);
        highest.push_back(0);
    }
    written = DropSubMeshesNamingMissingVertices(bytes, subMeshes, highest, indexSize, destination);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        if (subMeshes[s].indexCount != 0)
        {
            subMeshes[s].firstVertex = lowest[s];
            subMeshes[s].vertexCount = highest[s] - lowest[s] + 1;
        }
    // The merged sub-mesh's bounds are those of the vertices its indices name, taken as
    // the mesh would take them; other sub-meshes are bounded by the mesh.
    const bool marksBound = mergeSubMeshes && Mesh::SubMeshBoundsMarkVertices(subMeshes[0].indexCount, vertexCount);
    if (marksBound)
    {
        // Where the indices name the first vertex at each side of the mesh's box, the box
        // is theirs; else the named vertices are marked, a flag per vertex.
        const bool sidesNamed = vertexCount != 0 && (wide ? NamesFirstVerticesAtTheBoxSides(destination, bounds, ranges, reinterpret_cast<const uint32_t*>(bytes.data()))
                                                          : NamesFirstVerticesAtTheBoxSides(destination, bounds, ranges, reinterpret_cast<const uint16_t*>(bytes.data())));
        if (sidesNamed)
            subMeshes[0].localAABB = bounds.box.ToAABB();
        else
        {
            dynamic_array<uint8_t> marked(kMemTempAlloc);
            marked.resize_zeroed(size_t(vertexCount) + 1);
            uint8_t* marks = marked.data();
            if (wide)
                MarkIndexedVertices(reinterpret_cast<const uint32_t*>(bytes.data()), written, marks, vertexCount, highest[0]);
            else
                MarkIndexedVertices(reinterpret_cast<const uint16_t*>(bytes.data()), written, marks, vertexCount, highest[0]);
            // When the indices name every vertex, those are the vertices the mesh's box was
            // taken over, in the same order and by the same rule.
            subMeshes[0].localAABB =
                vertexCount != 0 && AllMarked(marks, vertexCount) ? bounds.box.ToAABB() : destination.BoundsOfMarkedVertices(marks, vertexCount);
        }
    }
    Assert(bytes.size() == written * indexSize);
    destination.SwapIndexData(wide ? kMeshIndexFormat32 : kMeshIndexFormat16, bytes, subMeshes.data(), uint32_t(subMeshes.size()));
    for (uint32_t s = marksBound ? 1 : 0; s < destination.GetSubMeshCount(); ++s)
        destination.RecalculateSubMeshBounds(s);
}
} // namespace

void AllowCombineWideLanes(bool allowed)
{
#if NUVRO_COMBINE_AVX2
    s_CombineLanes.eightLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void AllowCombineSixteenLanes(bool allowed)
{
#if NUVRO_COMBINE_AVX2
    s_CombineLanes.sixteenLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices)
{
    if (!destination.IsReadable())
    {
        ErrorString(FormatString("Cannot combine into mesh that does not allow access: %s", destination.GetName()).c_str());
        return;
    }
    dynamic_array<CombineInstance> kept(kMemTempAlloc);
    bool wide = destination.GetIndexFormat() == kMeshIndexFormat32;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i).c_str());
            continue;
        }
        // Cleared before anything is read, a destination would supply its own new bytes
        // through the additional streams as well.
        if (mesh == &destination || instance.additionalStreamsMesh == &destination)
        {
            ErrorString(FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s", destination.GetName()).c_str());
            return;
        }
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            WarningString(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()).c_str());
            continue;
        }
        if (!mesh->IsReadable())
        {
            WarningString(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str());
            continue;
        }
        if (mesh->GetVertexCount() == 0)
            continue;
        // The sub-mesh's vertex range is stored data: it must lie inside the mesh.
        const SharedMeshSubMesh& subMesh = mesh->GetSubMesh(uint32_t(instance.subMeshIndex));
        const bool rangeInside = uint64_t(subMesh.firstVertex) + subMesh.vertexCount <= mesh->GetVertexCount();
        // Additional streams must hold bytes for the channels they supply: one that gave up
        // its CPU copy keeps the layout alone.
        const Mesh* streams = instance.additionalStreamsMesh;
        const bool streamsFit = streams == nullptr || (streams->GetVertexCount() == mesh->GetVertexCount() && streams->HasVertexData());
        if (mesh->HasVertexData() && rangeInside && streamsFit)
        {
            kept.push_back(instance);
            wide |= mesh->GetIndexFormat() == kMeshIndexFormat32;
            continue;
        }
        WarningString(FormatString("Cannot combine mesh: %s", mesh->GetName()).c_str());
    }

    const CombinedLayout layout = LayoutOf(kept);
    // Indices past 65535 need 32 bits, whatever the sources had.
    wide |= layout.vertexCount > 0x10000u;
    destination.Clear(false);
    // A destination without vertices keeps its channels through the clear; the combined
    // layout comes from the instances alone.
    destination.RemoveChannels(destination.GetAvailableChannels());
    const PositionBox bounds = CombineVertices(kept, layout, destination, useMatrices);
    CombineIndices(kept, destination, mergeSubMeshes, wide, bounds);
    // The bounds the mesh would recalculate, from the box taken while the positions were
    // written instead of a second pass over them.
    destination.SetBoundsOfPositions(bounds.box, bounds.hasNaN);
    destination.AdaptMeshToDevice();
}
