/*
 * Runs single vertices, or a pair, through each route of the transform and compares the packed
 * bytes with hand-computed results. One matrix with a different scale and offset per axis is
 * shared, so a mixed-up axis changes the numbers. Output buffers are prefilled with 0xEE, which
 * lets some tests detect writes past the expected end.
 */
#include "Runtime/Math/TransformVerticesStrided.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Scale 2 on x, 3 on y, 4 on z, then a move by (10, 20, 30).
Matrix4x4f ScaleAndMove()
{
    Matrix4x4f m(Matrix4x4f::IdentityTag{});
    m.Get(0, 0) = 2.0f;
    m.Get(1, 1) = 3.0f;
    m.Get(2, 2) = 4.0f;
    // Translation sits in the fourth column.
    m.Get(0, 3) = 10.0f;
    m.Get(1, 3) = 20.0f;
    m.Get(2, 3) = 30.0f;
    return m;
}

std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t first, size_t count)
{
    std::vector<float> values(count);
    // Copies bytes out, since a channel's offset need not suit float access. The requested range
    // must lie inside the buffer.
    std::memcpy(values.data(), bytes.data() + first, count * 4);
    return values;
}

constexpr uint32_t kColor = 0x11223344u;
} // namespace

TEST(TransformVerticesStrided, SpriteVerticesGetAConstantNormalTheColourAndTheirTextureCoordinate)
{
    const float sprite[5] = {1.0f, 1.0f, 1.0f, 0.25f, 0.75f}; // position, uv
    const Matrix4x4f m = ScaleAndMove();
    const uint32_t base = kTransformNegativeConstants | kTransformColor | kTransformConstantNormal;
    const struct
    {
        uint32_t flags;
        // Expected x: 1 * 2 + 10 = 12, or -1 * 2 + 10 = 8 when mirrored.
        float x;
    } cases[] = {{base, 12.0f}, {base | kTransformMirrorX, 8.0f}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out(40, 0xEE);
        TransformVerticesStrided(out.data(), m, 1, sprite, 20, sprite + 3, 20, 8, c.flags, kColor);
        // The normal is the z column (0, 0, 4) negated. Negative zero compares equal to zero, so
        // the signs of the zeros are not checked.
        EXPECT_EQ((std::vector<float>{c.x, 23.0f, 34.0f, -0.0f, -0.0f, -4.0f}), Floats(out, 0, 6)) << std::hex << c.flags;
        uint32_t color = 0;
        std::memcpy(&color, out.data() + 24, 4);
        EXPECT_EQ(kColor, color);
        // Byte 28 follows position (12), normal (12) and colour (4).
        EXPECT_EQ((std::vector<float>{0.25f, 0.75f}), Floats(out, 28, 2));
        EXPECT_EQ(0xEE, out[36]) << "36 bytes a vertex, nothing past it";
    }
}

TEST(TransformVerticesStrided, PlainPositionsTakeTheMatrixAlone)
{
    // Two vertices, (1, 0, 0) and (0, 1, 1), 12 bytes apart.
    const float positions[6] = {1, 0, 0, 0, 1, 1};
    std::vector<uint8_t> out(28, 0xEE);
    // No flags and no copy source selects the table kernel that copies zero words.
    TransformVerticesStrided(out.data(), ScaleAndMove(), 2, positions, 12, nullptr, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<float>{12, 20, 30, 10, 23, 34}), Floats(out, 0, 6));
    EXPECT_EQ(0xEE, out[24]);
}

TEST(TransformVerticesStrided, SourceTangentsAreReadAfterThePositionOrAfterTheNormal)
{
    // position, then 16 bytes that hold a tangent (1, 0, 0, -1) when read at byte 12 and
    // (0, 1, 0, 1) when read at byte 24.
    const float vertex[10] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1};
    // Read from byte 12 the floats are 1, 0, 0, 0, and from byte 24 they are 0, 1, 0, 1. Scaling
    // turns these into (2, 0, 0) and (0, 3, 0), with w kept.
    const Matrix4x4f m = ScaleAndMove();
    const struct
    {
        uint32_t flags;
        // Offset in the output, not in the source. The second case reads at byte 24 but writes at
        // 12, because no normal is written before it.
        size_t tangentAt;
        std::vector<float> tangent;
    } cases[] = {
        {kTransformSourceTangent, 12, {2, 0, 0, 0}},
        {kTransformSourceTangent | kTransformTangentAfterNormal, 12, {0, 3, 0, 1}},
        {kTransformSourceTangent | kTransformSourceNormal, 24, {0, 3, 0, 1}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out(64, 0xEE);
        TransformVerticesStrided(out.data(), m, 1, vertex, 40, nullptr, 0, 0, c.flags, 0);
        EXPECT_EQ(c.tangent, Floats(out, c.tangentAt, 4)) << std::hex << c.flags;
    }
}

TEST(TransformVerticesStrided, ConstantTangentsFollowTheMirrorOnlyOnTheSpritePath)
{
    const float sprite[5] = {0, 0, 0, 0, 0};
    const Matrix4x4f m = ScaleAndMove();
    // Leaves out the constant normal; adding it together with the constant tangent is what
    // switches from the general loop to the sprite kernels.
    const uint32_t mirrored = kTransformNegativeConstants | kTransformColor | kTransformMirrorX;
    const struct
    {
        uint32_t flags;
        size_t tangentAt;
        // The x column has length 2; on the sprite path the mirrored matrix supplies it, hence -2.
        float x;
    } cases[] = {
        {mirrored | kTransformConstantTangent, 12, 2.0f},                         // general path
        {mirrored | kTransformConstantTangent | kTransformConstantNormal, 24, -2.0f}, // sprite path
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out(64, 0xEE);
        TransformVerticesStrided(out.data(), m, 1, sprite, 20, sprite + 3, 20, 8, c.flags, kColor);
        EXPECT_EQ((std::vector<float>{c.x, 0, 0, -1}), Floats(out, c.tangentAt, 4)) << std::hex << c.flags;
    }
}

TEST(TransformVerticesStrided, NoVerticesWriteNothingOnEveryPath)
{
    const float vertex[10] = {};
    // With these strides and sizes the flags would pick the table kernel, the sprite kernel and
    // the general loop in turn.
    for (uint32_t flags : {0u, 0x118u, 0x0FFu})
    {
        uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        TransformVerticesStrided(out, ScaleAndMove(), 0, vertex, 20, vertex + 3, 20, 8, flags, kColor);
        for (uint8_t byte : out)
            EXPECT_EQ(0xEE, byte) << flags;
    }
}
