// Sprite outlines from a texture rectangle and from a mesh's boundary edges.

#include "Runtime/Graphics/SpriteOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Supplies textures whose opaque area is known exactly, so the expected outline can be worked out
// by hand.
class SpriteOutlineTest : public TextureTest
{
protected:
    // A readable texture, opaque inside the given texel rectangle and clear elsewhere.
    Texture2D* MakeSpriteTexture(int width, int height, int opaqueX0, int opaqueY0, int opaqueX1, int opaqueY1)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(width, height, kTexFormatRGBA32, 0, 1, 1));
        std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
        // The upper bounds are exclusive: 4 to 14 makes ten opaque columns, 4 through 13.
        for (int y = opaqueY0; y < opaqueY1; ++y)
            for (int x = opaqueX0; x < opaqueX1; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = ColorRGBA32(255, 255, 255, 255);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        return texture;
    }
};

} // namespace

TEST(SpriteOutlineBoundsTest, OneTexelOfOverhangIsClampedAndMoreIsOutside)
{
    // All rows use a 16 x 16 texture. The expected bounds hold for outside rectangles too, because
    // the function fills them in either way. In the second row 2.5 + 4 = 6.5 rounds up to 7 and
    // 1.2 + 4 = 5.2 to 6.
    struct Case
    {
        Rectf rect;
        bool outside;
        int x0, y0, x1, y1;
    } cases[] = {
        {Rectf(0, 0, 16, 16), false, 0, 0, 16, 16},
        {Rectf(2.5f, 1.2f, 4, 4), false, 2, 1, 7, 6},
        {Rectf(0, 0, 17, 16), false, 0, 0, 16, 16},
        {Rectf(0, 0, 16, 17), false, 0, 0, 16, 16},
        {Rectf(0, 0, 17.5f, 16), true, 0, 0, 16, 16},
        {Rectf(0, 0, 16, 18), true, 0, 0, 16, 16},
        {Rectf(-0.5f, 0, 4, 4), true, -1, 0, 4, 4},
        {Rectf(0, -1, 4, 4), true, 0, -1, 4, 3},
    };
    for (const Case& c : cases)
    {
        int x0, y0, x1, y1;
        EXPECT_EQ(GetRectPixelBounds(16, 16, c.rect, x0, y0, x1, y1), c.outside) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
    }
}

TEST(SpriteOutlineBoundsTest, ExtrusionAndDetailAsTheGeneratorTakesThem)
{
    // 40 and -1 both end at the upper limit, the negative one through the unsigned comparison.
    const int extrusions[][2] = {{0, 1}, {1, 1}, {5, 5}, {32, 32}, {40, 32}, {-1, 32}};
    for (const auto& c : extrusions)
        EXPECT_EQ(GetSpriteOutlineExtrusion(c[0]), c[1]) << c[0];
    // Covers the middle, both ends, a detail above 1 that is cut to 1, and a negative one that
    // passes through.
    const float details[][2] = {{0.25f, 0.75f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {-1.0f, -1.0f}};
    for (const auto& c : details)
        EXPECT_FLOAT_EQ(GetSpriteOutlineTolerance(c[0]), c[1]) << c[0];
}

TEST_F(SpriteOutlineTest, AnOpaqueRectangleIsCentredOnItsPivot)
{
    Texture2D* texture = MakeSpriteTexture(32, 16, 4, 2, 14, 10);
    GeneratedOutlinePaths paths(kMemDefault);
    // The rectangle matches the opaque area, so the whole 10 x 8 crop is solid and the shift is
    // (5, 4). Detail 1 gives tolerance 0, which asks the generator to keep all its vertices.
    GenerateSpriteOutline(texture->GetInstanceID(), Rectf(4, 2, 10, 8), Vector2f(0, 0), 0, 0, 1, 1.0f, paths);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_FALSE(paths[0].empty());
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vector2f& point : paths[0])
    {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // The bounds are half the sprite's size on each side of the pivot.
    EXPECT_GE(minX, -5.0f);
    EXPECT_LE(maxX, 5.0f);
    EXPECT_GE(minY, -4.0f);
    EXPECT_LE(maxY, 4.0f);
    // Together with the limits above, an extent of exactly 10 means the outline touches both the
    // left and the right side.
    EXPECT_FLOAT_EQ(maxX - minX, 10.0f);
}

TEST_F(SpriteOutlineTest, NothingIsGeneratedOutsideTheTextureOrFromAnUnreadableOne)
{
    Texture2D* texture = MakeSpriteTexture(16, 16, 0, 0, 16, 16);
    GeneratedOutlinePaths paths(kMemDefault);
    // A marker path: if any failing call cleared or refilled the list, the size or the point would
    // differ.
    paths.emplace_back(kMemDefault).push_back(Vector2f(7, 7));
    // A width of 18 is two texels past the texture, one more than is tolerated.
    GenerateSpriteOutline(texture->GetInstanceID(), Rectf(0, 0, 18, 16), Vector2f(0, 0), 0, 0, 1, 1.0f, paths);
    // Id 0 stands for no texture and is not looked up.
    GenerateSpriteOutline(0, Rectf(0, 0, 16, 16), Vector2f(0, 0), 0, 0, 1, 1.0f, paths);
    ASSERT_EQ(paths.size(), 1u) << "left as it was";

    // Uploaded without keeping its pixels.
    texture->Apply(false, true);
    // Capturing starts here, so the single expected message belongs to the unreadable texture.
    LogCapture log;
    GenerateSpriteOutline(texture->GetInstanceID(), Rectf(0, 0, 16, 16), Vector2f(0, 0), 0, 0, 1, 1.0f, paths);
    EXPECT_EQ(log.Count("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?"), 1);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0][0], Vector2f(7, 7));
}

// The positions have three floats each; the stride steps over the third, and only x and y reach
// the paths.
TEST(MeshOutlineTest, EachBoundaryLoopIsAPathOfItsOwn)
{
    // Two quads apart from each other, each of two triangles sharing a diagonal.
    const float positions[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};
    const uint16_t oneQuad[] = {0, 1, 2, 0, 2, 3};
    // The quads have no vertex in common, so no edge can lead from one to the other.
    const uint16_t twoQuads[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    GeneratedOutlinePaths paths(kMemDefault);

    GenerateMeshOutline(oneQuad, 6, positions, sizeof(positions[0]), paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].size(), 4u) << "the shared diagonal is left out";

    // The list still holds the path of the first call, so a size of 2 also shows that old paths
    // are replaced.
    GenerateMeshOutline(twoQuads, 12, positions, sizeof(positions[0]), paths);
    ASSERT_EQ(paths.size(), 2u) << "one path per island";
    for (const dynamic_array<Vector2f>& path : paths)
    {
        ASSERT_EQ(path.size(), 4u);
        // The first quad spans x from 0 to 1 and the second from 5 to 6, so 2 separates them.
        const bool left = path[0].x < 2.0f;
        for (const Vector2f& point : path)
            EXPECT_EQ(point.x < 2.0f, left) << "a path keeps to its own island";
        // Consecutive points are one edge of the island's square apart.
        for (size_t i = 0; i < path.size(); ++i)
        {
            // The modulo pairs the last point with the first, checking the closing edge that the
            // path leaves implicit.
            const Vector2f a = path[i], b = path[(i + 1) % path.size()];
            EXPECT_FLOAT_EQ(std::fabs(a.x - b.x) + std::fabs(a.y - b.y), 1.0f);
        }
    }
}

TEST(MeshOutlineTest, AClosedOrEmptyMeshHasNoOutline)
{
    const float positions[][2] = {{0, 0}, {1, 0}, {0, 1}, {0.3f, 0.3f}};
    // A tetrahedron: every edge belongs to two triangles.
    const uint16_t closed[] = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
    GeneratedOutlinePaths paths(kMemDefault);
    // This path must be gone after the first call: a mesh without boundary edges still empties the
    // list.
    paths.emplace_back(kMemDefault).push_back(Vector2f(1, 1));
    GenerateMeshOutline(closed, 12, positions, sizeof(positions[0]), paths);
    EXPECT_TRUE(paths.empty());
    // With no indices the edge table never gets any slots, and the walk has no edges to start
    // from.
    GenerateMeshOutline(nullptr, 0, positions, sizeof(positions[0]), paths);
    EXPECT_TRUE(paths.empty());
}

// The strip has 241 distinct edges: 122 on the rim, 59 between neighbouring quads and 60
// diagonals. That passes the limits of 42, 85 and 170, so the table grows from 64 to 512 slots in
// three steps, and a count lost on the way would change the rim.
TEST(MeshOutlineTest, ManyTrianglesGrowTheEdgeTableAndKeepEveryBoundaryEdge)
{
    // A strip of 60 quads, 120 triangles: its rim is one loop of 122 edges.
    std::vector<float> positions;
    // Vertex 2 * i lies on the lower side of the strip and 2 * i + 1 above it.
    for (int i = 0; i <= 60; ++i)
        for (int row = 0; row < 2; ++row)
        {
            positions.push_back(float(i));
            positions.push_back(float(row));
        }
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i < 60; ++i)
    {
        // The corners go round each quad in the same direction, so the rim edges join end to
        // start. The first quad is 0, 2, 3, 1, and its edge 2-3 is met again by the next quad as
        // 3-2.
        const uint16_t a = uint16_t(2 * i), b = uint16_t(2 * i + 2), c = uint16_t(2 * i + 3), d = uint16_t(2 * i + 1);
        for (uint16_t index : {a, b, c, a, c, d})
            indices.push_back(index);
    }
    GeneratedOutlinePaths paths(kMemDefault);
    GenerateMeshOutline(indices.data(), indices.size(), positions.data(), 2 * sizeof(float), paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].size(), 122u) << "60 edges along each long side and the two ends";
}
