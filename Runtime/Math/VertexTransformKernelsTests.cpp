/*
 * Runs the vertex kernels and matrix products on tiny inputs and compares them with single-vector
 * methods, separate products or values known in advance. Most cases first fill the destination
 * with a marker byte, so that a write past the expected end shows up as a changed byte.
 * Transformed values are mostly compared with a tolerance, while copied words and matrix products
 * must match exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Rotation, translation and scale are all present, so a mixed-up column or a translation applied
// to a direction changes the result. The scale is uniform and the quaternion normalised, so every
// direction grows by a factor of 2 whatever its orientation.
Matrix4x4f VertexTestTransform()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2.0f, 2.0f, 2.0f));
    return m;
}

// Indexed by TransformVerticesLayout, so the order must follow that enum.
const int kVertexTestTransformedFloats[3] = {3, 6, 10};
}

// Goes through the function table rather than the names, so it also checks that each entry sits at
// its layout and word count.
TEST(VertexTransformKernels, EveryStridedMemberWritesOnePackedVertexAndNothingAfter)
{
    const Matrix4x4f matrix = VertexTestTransform();
    // A 64-byte source vertex: position, normal, tangent (w = -1), then the copied words.
    float source[16] = {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, 0.6f, 0.0f, 0.8f, -1.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f};
    const int stride = sizeof(source);
    for (int layout = 0; layout < 3; ++layout)
    {
        for (int k = 0; k < 6; ++k)
        {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", " << k << " copied words");
            // For layout 2 with five words this is (10 + 5) * 4 = 60 bytes, followed by 16 marker
            // bytes.
            const size_t written = size_t(kVertexTestTransformedFloats[layout] + k) * 4;
            std::vector<uint8_t> out(written + 16, 0x5A);
            // The end lies one stride after the start, which makes a single vertex. The copied
            // words start at float 10, just past the tangent.
            s_TransformVerticesStrided[layout][k](source, reinterpret_cast<uint8_t*>(source) + stride, source + 10,
                                                  &matrix, out.data(), stride);
            for (size_t i = written; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0x5A) << "byte " << i;
            // The largest output is 15 floats, so 16 hold every case; entries past the written
            // ones stay unset and are not read.
            float result[16];
            std::memcpy(result, out.data(), written);
            Vector3f position = matrix.MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
            EXPECT_NEAR(result[0], position.x, 1e-5f);
            EXPECT_NEAR(result[1], position.y, 1e-5f);
            EXPECT_NEAR(result[2], position.z, 1e-5f);
            if (layout >= 1)
            {
                // Scale 2 doubles the normal's length.
                Vector3f normal(result[3], result[4], result[5]);
                EXPECT_NEAR(Magnitude(normal), 2.0f, 1e-5f);
                Vector3f expected = matrix.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
                EXPECT_NEAR(normal.x, expected.x, 1e-5f);
                EXPECT_NEAR(normal.y, expected.y, 1e-5f);
                EXPECT_NEAR(normal.z, expected.z, 1e-5f);
            }
            if (layout == 2)
            {
                EXPECT_NEAR(Magnitude(Vector3f(result[6], result[7], result[8])), 2.0f, 1e-5f);
                // Exact, because the tangent's w is copied and not computed.
                EXPECT_EQ(result[9], -1.0f);
            }
            for (int word = 0; word < k; ++word)
                EXPECT_EQ(result[kVertexTestTransformedFloats[layout] + word], source[10 + word]);
        }
    }
}

// With the identity matrix and the words placed right after the position, the packed output equals
// the source. The second vertex is the real check: it comes out wrong if either pointer advances
// by anything other than 20 bytes.
TEST(VertexTransformKernels, StridedMembersWalkSourceAndCopySourceByTheStride)
{
    const Matrix4x4f matrix(Matrix4x4f::IdentityTag{});
    // Two 20-byte vertices: position and two words, the words read through their own pointer.
    const float source[10] = {1.0f, 2.0f, 3.0f, 7.0f, 8.0f, 4.0f, 5.0f, 6.0f, 9.0f, 10.0f};
    float out[10];
    s_TransformVertices_Strided_XYZ_2_NEON(source, source + 10, source + 3, &matrix, out, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], source[i]) << i;
}

// Under the identity, column 2 is (0, 0, 1) and column 0 is (1, 0, 0), which gives the expected
// normal (0, 0, -1) and tangent (1, 0, 0, -1).
TEST(VertexTransformKernels, SpriteVerticesGetTheFacingNormalTangentColourAndUV)
{
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    const float source[5] = {1.5f, -2.0f, 0.25f, 0.75f, 0.125f};
    const uint32_t color = 0x80FF4020u;
    struct
    {
        const char* name;
        void (*routine)(const void*, const void*, const Matrix4x4f*, void*, uint32_t);
        std::vector<float> directions;
    } cases[] = {
        {"XYZ", s_TransformSpriteVertices_XYZ_NEON, {}},
        {"XYZN", s_TransformSpriteVertices_XYZN_NEON, {0.0f, 0.0f, -1.0f}},
        {"XYZNT", s_TransformSpriteVertices_XYZNT_NEON, {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f}},
    };
    for (auto& c : cases)
    {
        // The trailing 3 are the colour and two texture coordinates; XYZNT reaches 3 + 7 + 3 = 13
        // floats, the size of result.
        const size_t floats = 3 + c.directions.size() + 3;
        std::vector<uint8_t> out(floats * 4 + 8, 0x77);
        c.routine(source, source + 5, &identity, out.data(), color);
        float result[13];
        std::memcpy(result, out.data(), floats * 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(result[i], source[i]) << c.name;
        // The kernel negates zeros to -0.0f here, which still compares equal to 0.0f; a byte
        // comparison would fail.
        for (size_t i = 0; i < c.directions.size(); ++i)
            EXPECT_EQ(result[3 + i], c.directions[i]) << c.name << ": direction float " << i;
        uint32_t writtenColor;
        // Read back as bits, since the colour is not a meaningful float value.
        std::memcpy(&writtenColor, &result[3 + c.directions.size()], 4);
        EXPECT_EQ(writtenColor, color) << c.name;
        EXPECT_EQ(result[floats - 2], 0.75f) << c.name;
        EXPECT_EQ(result[floats - 1], 0.125f) << c.name;
        for (size_t i = floats * 4; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0x77) << c.name;
    }
}

// Begin and end are the same pointer, so each loop must stop before its first store. One buffer
// serves all the calls, as none of them may change it.
TEST(VertexTransformKernels, EmptyRangesWriteNothing)
{
    const Matrix4x4f matrix = VertexTestTransform();
    const float source[16] = {};
    uint8_t out[64];
    std::memset(out, 0x33, sizeof(out));
    for (int layout = 0; layout < 3; ++layout)
        for (int k = 0; k < 6; ++k)
            s_TransformVerticesStrided[layout][k](source, source, source, &matrix, out, 64);
    s_TransformSpriteVertices_XYZ_NEON(source, source, &matrix, out, 1);
    s_TransformSpriteVertices_XYZN_NEON(source, source, &matrix, out, 1);
    s_TransformSpriteVertices_XYZNT_NEON(source, source, &matrix, out, 1);
    for (uint8_t byte : out)
        ASSERT_EQ(byte, 0x33);
}

// Covers a result that overwrites either operand, the count limit of the array routines and a
// transpose in place.
TEST(VertexTransformKernels, MatrixProductsAllowAliasingAndProcessExactlyCountMatrices)
{
    Matrix4x4f a = VertexTestTransform();
    Matrix4x4f b;
    b.SetTRS(Vector3f(-4.0f, 0.5f, 2.0f), Normalize(Quaternionf(-0.3f, 0.2f, 0.6f, 0.7f)), Vector3f(1.0f, 3.0f, 0.5f));
    Matrix4x4f expected;
    MultiplyMatrices4x4_NEON(&a, &b, &expected);

    // Works on copies, so that a and b stay intact for the later checks.
    Matrix4x4f intoA = a;
    MultiplyMatrices4x4_NEON(&intoA, &b, &intoA);
    Matrix4x4f intoB = b;
    MultiplyMatrices4x4_NEON(&a, &intoB, &intoB);
    // memcmp asks for identical bits: an aliased product that read an already overwritten element
    // would differ.
    EXPECT_EQ(std::memcmp(&intoA, &expected, sizeof(expected)), 0);
    EXPECT_EQ(std::memcmp(&intoB, &expected, sizeof(expected)), 0);

    Matrix4x4f results[2];
    std::memset(results, 0x44, sizeof(results));
    // A count of 1 with room for two results: the second matrix must keep its marker bytes.
    MultiplyMatrixArray4x4_NEON(&a, &b, results, 1);
    EXPECT_EQ(std::memcmp(&results[0], &expected, sizeof(expected)), 0);
    const uint8_t* untouched = reinterpret_cast<const uint8_t*>(&results[1]);
    for (size_t i = 0; i < sizeof(Matrix4x4f); ++i)
        ASSERT_EQ(untouched[i], 0x44);

    // (base * a) * b, with base = b: compare against two separate products.
    Matrix4x4f baseTimesA;
    MultiplyMatrices4x4_NEON(&b, &a, &baseTimesA);
    Matrix4x4f expectedWithBase;
    MultiplyMatrices4x4_NEON(&baseTimesA, &b, &expectedWithBase);
    std::memset(results, 0x44, sizeof(results));
    // Matrix products do not commute, so using b as both base and right factor with a between them
    // exposes a wrong order of multiplication.
    MultiplyMatrixArrayWithBase4x4_NEON(&b, &a, &b, results, 1);
    EXPECT_EQ(std::memcmp(&results[0], &expectedWithBase, sizeof(expected)), 0);
    for (size_t i = 0; i < sizeof(Matrix4x4f); ++i)
        ASSERT_EQ(untouched[i], 0x44);

    Matrix4x4f transposed = a;
    // Source and destination are the same matrix; a keeps the original elements for the
    // comparison.
    TransposeMatrix4x4_NEON(&transposed, &transposed);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(transposed.Get(row, column), a.Get(column, row));
}
