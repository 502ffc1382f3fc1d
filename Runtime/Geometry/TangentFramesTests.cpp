/*
 * Checks the tangent contributions and their orthonormalisation on small triangles whose angles
 * and texture determinants can be worked out by hand. The first two tests look at raw corner
 * outputs, the third feeds hand-made sums straight to the second step, and the last runs both
 * steps in sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Runtime/Geometry/TangentFrames.h"

namespace
{
// Dividing each tangent's length by the texture determinant leaves the corner's angle, so the
// result is the triangle's angle sum.
double AngleSum(const TangentBinormal c[3], double weightedLength)
{
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += std::sqrt(c[i].tangent.x * c[i].tangent.x + c[i].tangent.y * c[i].tangent.y + c[i].tangent.z * c[i].tangent.z) / weightedLength;
    return sum;
}
}

TEST(TangentFrames, CornerWeightsAreTheCornerAnglesAndSumToPi)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    TangentBinormal corners[3];
    CalculateTriangleTangentContributions(positions, uvs, corners);
    // det = 1, so each corner's tangent length is its angle.
    EXPECT_NEAR(corners[0].tangent.x, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(corners[1].tangent.x, std::numbers::pi / 4, 1e-12);
    EXPECT_NEAR(corners[0].binormal.y, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(AngleSum(corners, 1.0), std::numbers::pi, 1e-12);

    // The texture coordinates are unchanged, so det stays 1 and only the angles differ.
    const Vector3f skewed[3] = {Vector3f(0, 0, 0), Vector3f(3, 1, 0), Vector3f(-1, 2, 0.5f)};
    CalculateTriangleTangentContributions(skewed, uvs, corners);
    double det = 1.0;
    EXPECT_NEAR(AngleSum(corners, det), std::numbers::pi, 1e-9);
}

TEST(TangentFrames, DegenerateTextureCoordinatesContributeNothing)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // Both texture edges lie on one line: det = 1 * 2 - 1 * 2 = 0, so the outputs are exactly zero
    // and need no tolerance.
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2)};
    TangentBinormal corners[3];
    CalculateTriangleTangentContributions(positions, uvs, corners);
    for (const TangentBinormal& c : corners)
    {
        EXPECT_EQ(c.tangent.x, 0.0);
        EXPECT_EQ(c.binormal.y, 0.0);
    }
}

TEST(TangentFrames, OrthonormalizedTangentsAndHandedness)
{
    struct Case
    {
        TangentBinormal sum;
        Vector3f normal;
        Vector4f expected;
    };
    // In the first case the 0.5 along the normal is removed, leaving (2, 0, 0), which normalises
    // to X; normal x X is Y, which agrees with the binormal, so w is 1. The last three cases reach
    // the fallback axes.
    const Case cases[] = {
        {{Double3(2, 0, 0.5), Double3(0, 3, 0)}, Vector3f(0, 0, 1), Vector4f(1, 0, 0, 1)},
        {{Double3(2, 0, 0), Double3(0, -3, 0)}, Vector3f(0, 0, 1), Vector4f(1, 0, 0, -1)}, // mirrored
        {{Double3(0, 0, 5), Double3(0, 0, 1)}, Vector3f(0, 0, 1), Vector4f(1, 0, 0, 1)},   // along the normal: X
        {{Double3(0, 0, 0), Double3(0, 0, 0)}, Vector3f(1, 0, 0), Vector4f(0, 1, 0, 1)},   // nothing summed: Y
        {{Double3(1, 0, 0), Double3(1, 0, 0)}, Vector3f(0, 0, 1), Vector4f(1, 0, 0, 1)},   // binormal collapses
    };
    for (const Case& c : cases)
    {
        Vector4f t = OrthonormalizeTangent(c.sum, c.normal);
        EXPECT_NEAR(t.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(t.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(t.z, c.expected.z, 1e-6f);
        EXPECT_EQ(t.w, c.expected.w);
    }
}

TEST(TangentFrames, MirroredTextureCoordinatesFlipHandedness)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f regular[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    // Here s1 = -1, t2 = 1 and det = -1, so the tangent becomes -X while the binormal stays +Y;
    // normal x tangent is then -Y and w is -1.
    const Vector2f mirrored[3] = {Vector2f(1, 0), Vector2f(0, 0), Vector2f(1, 1)};
    for (int pass = 0; pass < 2; ++pass)
    {
        TangentBinormal corners[3], sum;
        CalculateTriangleTangentContributions(positions, pass == 0 ? regular : mirrored, corners);
        // One corner is enough, because normalising removes its angle and area weights.
        sum += corners[0];
        Vector4f t = OrthonormalizeTangent(sum, Vector3f(0, 0, 1));
        EXPECT_EQ(t.w, pass == 0 ? 1.0f : -1.0f);
        // The tangent is +X in the first pass and -X in the second.
        EXPECT_NEAR(std::fabs(t.x), 1.0f, 1e-6f);
    }
}
