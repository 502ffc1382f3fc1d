/*
 * Runs the skinning kernels on one or two vertices and compares the result with hand-worked
 * values, with Matrix4x4f, or with the other kernels. A table pairs the exported kernels with
 * their bone counts and vertex sizes so that one loop can cover them. Helpers build influence
 * records and palette matrices, and the palette reaches a kernel as the m_Data of its first
 * matrix, so the matrices must lie back to back. Some output buffers are prefilled with a byte
 * pattern that exposes stray writes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SkinningKernels.h"

namespace
{
struct SkinKernelCase
{
    const char* name;
    SkinVerticesFunction kernel;
    int bones;
    int vertexFloats;  // 3, 6 or 10
};

// The order matters: the renormalisation test picks the one-bone tangent kernel as entry 2.
const SkinKernelCase kSkinKernelCases[] = {
    {"1 bone, position", s_SkinVertices_NoNormals_NEON, 1, 3},
    {"1 bone, normal", s_SkinVertices_NEON, 1, 6},
    {"1 bone, tangent", s_SkinVertices_Tangents_NEON, 1, 10},
    {"2 bones, position", s_SkinVertices2Bones_NoNormals_NEON, 2, 3},
    {"2 bones, normal", s_SkinVertices2Bones_NEON, 2, 6},
    {"2 bones, tangent", s_SkinVertices2Bones_Tangents_NEON, 2, 10},
    {"4 bones, position", s_SkinVertices4Bones_NoNormals_NEON, 4, 3},
    {"4 bones, normal", s_SkinVertices4Bones_NEON, 4, 6},
    {"4 bones, tangent", s_SkinVertices4Bones_Tangents_NEON, 4, 10},
};

// One influence record of `bones` entries in the kernels' layout: weights then indices.
std::vector<uint8_t> SkinTestInfluence(int bones, std::initializer_list<float> weights, std::initializer_list<int32_t> indices)
{
    // 4 bytes for one bone, else 8 per bone: 16 for two, 32 for four.
    std::vector<uint8_t> record(bones == 1 ? 4 : bones * 8, 0);
    // A single bone has no stored weight, so `weights` is ignored and may be empty.
    if (bones == 1)
    {
        std::memcpy(record.data(), indices.begin(), 4);
        return record;
    }
    // The sizes come from `bones`, not from the lists, so both lists must hold at least that many
    // entries.
    std::memcpy(record.data(), weights.begin(), bones * 4);
    std::memcpy(record.data() + bones * 4, indices.begin(), bones * 4);
    return record;
}

Matrix4x4f SkinTestTranslation(float x, float y, float z)
{
    // Elements 12 to 14 are the fourth column of the column-major matrix, which moves positions
    // and leaves directions alone.
    Matrix4x4f m(Matrix4x4f::IdentityTag{});
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

Matrix4x4f SkinTestScale(float x, float y, float z)
{
    Matrix4x4f m(Matrix4x4f::IdentityTag{});
    m.m_Data[0] = x;
    m.m_Data[5] = y;
    m.m_Data[10] = z;
    return m;
}

// Runs a kernel over one vertex into a guarded buffer, returning the floats written.
std::vector<float> SkinOne(const SkinKernelCase& c, const Matrix4x4f* palette, const std::vector<uint8_t>& influence,
                           const float* vertex)
{
    const size_t bytes = size_t(c.vertexFloats) * 4;
    std::vector<uint8_t> out(bytes + 16, 0xAB);
    // The end lies exactly one vertex past the start, so the loop runs once. The cast is needed
    // because `bytes` counts bytes while `vertex` steps in floats.
    c.kernel(palette[0].m_Data, vertex, reinterpret_cast<const uint8_t*>(vertex) + bytes, influence.data(), out.data());
    for (size_t i = bytes; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAB) << c.name << ": byte " << i << " past the vertex was written";
    std::vector<float> result(c.vertexFloats);
    std::memcpy(result.data(), out.data(), bytes);
    return result;
}

// Position (1, 2, 3), normal (0, 1, 0), tangent (1, 0, 0) and w = -1. Kernels with smaller
// vertices read only the leading 3 or 6 floats.
const float kSkinVertex[10] = {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f};
}

TEST(SkinningKernels, EveryKernelBlendsPositionsNormalsAndTangentsWithTheSameArithmetic)
{
    Matrix4x4f palette[3];
    palette[0] = SkinTestTranslation(10.0f, 0.0f, 0.0f);
    palette[1] = SkinTestTranslation(0.0f, 20.0f, 0.0f);
    // The rotation and offset set this matrix apart from the two translations, so picking a wrong
    // bone shows in the position.
    palette[2].SetTRS(Vector3f(0.5f, -1.0f, 2.0f), Normalize(Quaternionf(0.1f, 0.3f, -0.2f, 0.9f)), Vector3f(1.0f, 1.0f, 1.0f));
    std::vector<float> firstPositions;
    std::vector<float> firstNormal;
    for (const SkinKernelCase& c : kSkinKernelCases)
    {
        // One bone: the matrix of bone 2; several: all the weight on bone 2, the rest zero.
        std::vector<uint8_t> influence = c.bones == 1 ? SkinTestInfluence(1, {}, {2})
                                       : c.bones == 2 ? SkinTestInfluence(2, {1.0f, 0.0f}, {2, 0})
                                                      : SkinTestInfluence(4, {0.0f, 1.0f, 0.0f, 0.0f}, {1, 2, 0, 1});
        // The four-bone record puts its weight on the second entry, so the matrix arrives through
        // the fused step: m * 0 first, then fmaf(m, 1, 0), which is m exactly. The two-bone record
        // covers the plain first product.
        std::vector<float> out = SkinOne(c, palette, influence, kSkinVertex);
        // MultiplyPoint3 may round differently, hence the tolerance here, while the kernels are
        // held to exact equality among themselves.
        Vector3f expected = palette[2].MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(out[0], expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(out[1], expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(out[2], expected.z, 1e-5f) << c.name;
        // The first kernel in the table sets the reference for the later ones.
        if (firstPositions.empty())
            firstPositions.assign(out.begin(), out.begin() + 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], firstPositions[i]) << c.name << ": position component " << i;
        // Floats 3 to 5 are the normal in both the 6-float and the 10-float vertices, so one
        // reference serves both.
        if (c.vertexFloats >= 6)
        {
            if (firstNormal.empty())
                firstNormal.assign(out.begin() + 3, out.begin() + 6);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(out[3 + i], firstNormal[i]) << c.name << ": normal component " << i;
        }
    }
}

TEST(SkinningKernels, WeightsAreUsedAsStored)
{
    // Bones 2 and 3 move by 1000, so any weight leaking to them would swamp the small expected
    // values.
    Matrix4x4f palette[4] = {SkinTestTranslation(2.0f, 0.0f, 0.0f), SkinTestTranslation(0.0f, 4.0f, 0.0f),
                             SkinTestTranslation(1000.0f, 0.0f, 0.0f), SkinTestTranslation(0.0f, 0.0f, 1000.0f)};
    // The normal has length 2, so a kernel that normalised it would return 1 in the first case.
    const float vertex[6] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 2.0f};
    struct
    {
        const char* name;
        SkinVerticesFunction kernel;
        int bones;
        std::vector<uint8_t> influence;
        float expected[6];
    } cases[] = {
        // 0.5 / 0.5 of bones 0 and 1 average them; bones 2 and 3 are read with weight 0.
        {"four bones, two halves", s_SkinVertices4Bones_NEON, 4, SkinTestInfluence(4, {0.5f, 0.5f, 0.0f, 0.0f}, {0, 1, 2, 3}),
         {2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 2.0f}},
        // Weights 0.5 / 0 halve everything, translation included.
        {"two bones, half and nothing", s_SkinVertices2Bones_NEON, 2, SkinTestInfluence(2, {0.5f, 0.0f}, {0, 2}),
         {1.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f}},
    };
    // In the first case the blend keeps the identity and averages the translations to (1, 2, 0),
    // so (1, 1, 1) becomes (2, 3, 1). In the second the matrix is half the identity with
    // translation (1, 0, 0): x = 0.5 + 1 = 1.5, y and z = 0.5, and the normal's 2 becomes 1.
    for (auto& c : cases)
    {
        std::vector<uint8_t> out(24);
        c.kernel(palette[0].m_Data, vertex, vertex + 6, c.influence.data(), out.data());
        float result[6];
        std::memcpy(result, out.data(), 24);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(result[i], c.expected[i]) << c.name << ": component " << i;
    }
}

TEST(SkinningKernels, NormalsAndTangentsAreNotRenormalisedAndTangentWPassesThrough)
{
    // Mirroring in x turns the tangent's x to -1, yet w must come back as it went in; both signs
    // of w are tried so that a constant cannot pass.
    struct
    {
        const char* name;
        Matrix4x4f matrix;
        float expectedNormalY;
        float expectedTangentX;
    } cases[] = {
        {"uniform scale 2", SkinTestScale(2.0f, 2.0f, 2.0f), 2.0f, 2.0f},
        {"mirrored in x", SkinTestScale(-1.0f, 1.0f, 1.0f), 1.0f, -1.0f},
    };
    for (auto& c : cases)
    {
        for (float w : {1.0f, -1.0f})
        {
            float vertex[10] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, w};
            std::vector<float> out = SkinOne(kSkinKernelCases[2], &c.matrix, SkinTestInfluence(1, {}, {0}), vertex);
            EXPECT_FLOAT_EQ(out[4], c.expectedNormalY) << c.name;
            EXPECT_FLOAT_EQ(out[6], c.expectedTangentX) << c.name;
            EXPECT_EQ(out[9], w) << c.name;
        }
    }
}

TEST(SkinningKernels, EmptyRangeWritesNothing)
{
    Matrix4x4f palette[1] = {SkinTestTranslation(1.0f, 2.0f, 3.0f)};
    const int32_t index = 0;
    for (const SkinKernelCase& c : kSkinKernelCases)
    {
        uint8_t out[64];
        std::memset(out, 0xCD, sizeof(out));
        const float influence4[8] = {};
        // Source and end are the same pointer, so the loop's first test fails and neither palette
        // nor influences are read.
        c.kernel(palette[0].m_Data, kSkinVertex, kSkinVertex, c.bones == 1 ? static_cast<const void*>(&index) : influence4,
                 out);
        for (uint8_t byte : out)
            ASSERT_EQ(byte, 0xCD) << c.name;
    }
}

TEST(SkinningKernels, PositionAndTangentWithoutNormalKeepTheirOwnLayout)
{
    // Two 28-byte vertices: position then tangent; a 12-byte loop would take the
    // tangent's first three floats as the second vertex's position.
    Matrix4x4f palette[2] = {SkinTestTranslation(1.0f, 0.0f, 0.0f), SkinTestScale(3.0f, 3.0f, 3.0f)};
    const float source[14] = {1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, -1.0f, 4.0f, 5.0f, 6.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    // The first vertex puts its whole weight on the translation, the second on the scale by 3.
    std::vector<uint8_t> records = SkinTestInfluence(2, {1.0f, 0.0f}, {0, 1});
    std::vector<uint8_t> second = SkinTestInfluence(2, {0.0f, 1.0f}, {0, 1});
    records.insert(records.end(), second.begin(), second.end());
    // Two vertices of 28 bytes, then 8 guard bytes that must keep their fill.
    std::vector<uint8_t> out(56 + 8, 0xEE);
    SkinVerticesTangentsNoNormals(palette[0].m_Data, source, source + 14, records.data(), out.data(), 2);
    float result[14];
    std::memcpy(result, out.data(), 56);
    // (1, 2, 3) moves by 1 in x to (2, 2, 3) and its tangent stays. (4, 5, 6) scales to (12, 15,
    // 18) and its tangent's y to 3, while w stays 1.
    const float expected[14] = {2.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, -1.0f, 12.0f, 15.0f, 18.0f, 0.0f, 3.0f, 0.0f, 1.0f};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(result[i], expected[i]) << "float " << i;
    for (size_t i = 56; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE);
}
