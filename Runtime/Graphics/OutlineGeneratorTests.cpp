/*
 * Checks outline generation step by step and as a whole. Small images go through BuildOutlineGrid
 * and TraceNextContour to pin down exact contours and areas, or through OutlineGenerator::Generate
 * to check which outlines survive. Simplification and collinear point removal get hand-made vertex
 * lists instead, so their results do not depend on tracing. TraceNextContour uses up its working
 * grid but leaves the reference grid as built, so a test builds the reference first, copies it and
 * passes the same pair to each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Runtime/Graphics/OutlineGenerator.h"

namespace
{
// An RGBA image from rows of '#' (opaque) and '.' (transparent); row 0 first.
struct OutlineTestImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    // The width comes from the first row, so the list must not be empty and the other rows must be
    // at least as long.
    explicit OutlineTestImage(const std::vector<const char*>& rows)
    {
        height = int(rows.size());
        width = int(std::strlen(rows[0]));
        for (const char* row : rows)
        {
            for (int x = 0; x < width; ++x)
            {
                uint8_t alpha = row[x] == '#' ? 255 : 0;
                pixels.insert(pixels.end(), {10, 20, 30, alpha});
            }
        }
    }
    // Puts the alpha value into all four channels. A size of 0 by 0 leaves the pixel vector empty.
    OutlineTestImage(int w, int h, uint8_t alpha) : width(w), height(h), pixels(size_t(w) * h * 4, alpha) {}
    // Alpha is the fourth byte of a pixel: (2, 2) in an image 5 wide is pixel 12, so byte 51 is
    // written.
    void SetAlpha(int x, int y, uint8_t alpha) { pixels[(size_t(y) * width + x) * 4 + 3] = alpha; }
};

// Sets positions only; normals, convexity and costs keep their defaults.
std::vector<OutlineVertex> Points(const std::vector<std::pair<float, float>>& xy)
{
    std::vector<OutlineVertex> out;
    for (auto [x, y] : xy)
    {
        OutlineVertex v;
        v.x = x, v.y = y;
        out.push_back(v);
    }
    return out;
}

// An outline of count vertices on a circle, counter-clockwise, far inside a large image.
Outline RegularOutline(int count)
{
    std::vector<OutlineVertex> vertices;
    for (int i = 0; i < count; ++i)
    {
        double angle = 2.0 * std::numbers::pi * i / count;
        OutlineVertex v;
        v.x = float(5000.0 + 1000.0 * std::cos(angle));
        v.y = float(5000.0 + 1000.0 * std::sin(angle));
        vertices.push_back(v);
    }
    Outline outline;
    // The area is passed in, not measured from the points. Only outer outlines are clipped to
    // their traced bounds, so the hole kind leaves the vertices free to move outward.
    outline.Build(10000, 10000, kOutlineHole, 1.0f, vertices, 0.0f);
    return outline;
}
}

TEST(OutlineGenerator, TracingABlockOfGridPoints)
{
    // 2x2 opaque pixels without growth set a 3x3 block of grid points at (0, 0).
    OutlineTestImage image({"##", "##"});
    // An extrusion of 0 can only be had by calling this step directly, since Generate raises it to
    // at least 1.
    BitGrid reference = BuildOutlineGrid(image.pixels.data(), 2, 2, 200, 0);
    BitGrid working = reference;
    OutlineKind kind;
    float area = 0;
    std::vector<OutlineVertex> vertices;
    ASSERT_TRUE(TraceNextContour(working, reference, kind, area, vertices));
    const float expected[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    ASSERT_EQ(vertices.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(vertices[i].y, expected[i][1]) << i;
    }
    EXPECT_EQ(kind, kOutlineOuter);
    // The contour runs through the points, not around them, so it spans two cells each way. Its
    // area of 4 is the smallest that is not dropped.
    EXPECT_FLOAT_EQ(area, 4.0f);
    int x, y;
    // The centre point (1, 1) was set and is toggled off as interior, and the eight contour points
    // are cleared, so the grid ends up empty.
    EXPECT_FALSE(working.FindFirstSet(x, y));
    EXPECT_FALSE(TraceNextContour(working, reference, kind, area, vertices));
}

TEST(OutlineGenerator, TransparentImagesAndTheThreshold)
{
    OutlineGenerator generator;
    // An alpha equal to the threshold counts as transparent; 201 would be the first opaque value.
    OutlineTestImage atThreshold(8, 8, 200);
    generator.Generate(atThreshold.pixels.data(), 8, 8, 200, 1, 0.25f);
    EXPECT_TRUE(generator.GetOutlines().empty());

    OutlineTestImage empty(0, 0, 0);
    generator.Generate(empty.pixels.data(), 0, 0, 200, 1, 0.25f);
    EXPECT_TRUE(generator.GetOutlines().empty());
    generator.Generate(atThreshold.pixels.data(), -4, 8, 200, 1, 0.25f);
    EXPECT_TRUE(generator.GetOutlines().empty());
}

// The cross's set grid points trace as an octagon: the 3x3 square of its corners less
// four half-cell corners.
TEST(OutlineGenerator, LonePixelGrowsIntoACross)
{
    OutlineTestImage image(5, 5, 0);
    image.SetAlpha(2, 2, 201);
    BitGrid reference = BuildOutlineGrid(image.pixels.data(), 5, 5, 200, 1);
    BitGrid working = reference;
    OutlineKind kind;
    float area = 0;
    std::vector<OutlineVertex> vertices;
    ASSERT_TRUE(TraceNextContour(working, reference, kind, area, vertices));
    // The cross sets 12 grid points, eight on the contour and four inside it. The full square has
    // area 9 and each cut corner takes 0.5, which leaves 7.
    EXPECT_FLOAT_EQ(area, 7.0f);
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(kind, kOutlineOuter);
    EXPECT_FALSE(TraceNextContour(working, reference, kind, area, vertices));

    OutlineGenerator generator;
    generator.Generate(image.pixels.data(), 5, 5, 200, 1, 0.25f);
    ASSERT_EQ(generator.GetOutlines().size(), 1u);
}

// Growth by one pixel shrinks a hole by two. A side of 5 leaves 3 transparent pixels and 2x2 unset
// points, whose contour has area 1 and is dropped. A side of 6 leaves 4 pixels and 3x3 points, so
// the area is exactly 4 and the hole is kept.
TEST(OutlineGenerator, HolesNeedToOutlastTheGrowth)
{
    struct Case
    {
        int hole;
        size_t holes;
    };
    for (Case c : {Case{5, 0}, Case{6, 1}})
    {
        const int size = c.hole + 8;
        OutlineTestImage image(size, size, 255);
        for (int y = 4; y < 4 + c.hole; ++y)
            for (int x = 4; x < 4 + c.hole; ++x)
                image.SetAlpha(x, y, 0);
        OutlineGenerator generator;
        generator.Generate(image.pixels.data(), size, size, 200, 1, 0.25f);
        size_t holes = 0;
        for (const Outline& outline : generator.GetOutlines())
        {
            if (outline.GetKind() == kOutlineHole)
            {
                ++holes;
                EXPECT_FLOAT_EQ(outline.GetArea(), 4.0f);
            }
        }
        EXPECT_EQ(holes, c.holes) << c.hole;
    }
}

// The outline of four vertices is already below the floor of 5, so it must come back whole.
TEST(OutlineGenerator, SimplificationStopsAtItsTarget)
{
    struct Case
    {
        int vertices;
        size_t expected;
    };
    // The count before a removal must exceed max(5, detail * n).
    for (Case c : {Case{40, 9}, Case{4, 4}})
    {
        Outline outline = RegularOutline(c.vertices);
        ASSERT_EQ(outline.GetVertices().size(), size_t(c.vertices));
        outline.Simplify(0.25f);
        EXPECT_EQ(outline.GetVertices().size(), c.expected) << c.vertices;
    }

    // A square with two shallow dents per side: the dents go, the corners stay.
    Outline dented;
    // The dents lie at most 2 units inside the 100 unit square, so dropping them only adds area,
    // the one direction in which simplification may move the outline.
    dented.Build(100, 100, kOutlineOuter, 1.0f,
                 Points({{0, 0}, {33, 2}, {66, 2}, {100, 0}, {98, 33}, {98, 66}, {100, 100}, {66, 98}, {33, 98}, {0, 100}, {2, 66}, {2, 33}}), 0.0f);
    ASSERT_EQ(dented.GetVertices().size(), 12u);
    dented.Simplify(0.25f);
    ASSERT_EQ(dented.GetVertices().size(), 4u);
    for (const OutlineVertex& v : dented.GetVertices())
    {
        EXPECT_TRUE(v.x == 0 || v.x == 100) << v.x;
        EXPECT_TRUE(v.y == 0 || v.y == 100) << v.y;
    }
    // A regular 12-gon stops at the hexagon: corners of 120 degrees cannot be cut.
    Outline twelve = RegularOutline(12);
    // A quarter of 12 is 3, so it is the corner angle and not the requested detail that ends the
    // removals at six.
    twelve.Simplify(0.25f);
    EXPECT_EQ(twelve.GetVertices().size(), 6u);
}

TEST(OutlineGenerator, OutlinesEncloseTheOpaqueAreaWithinTheImage)
{
    // The gap inside is 4 pixels wide and 2 high, so growth by one pixel from above and below
    // closes it.
    OutlineTestImage image({
        "................",
        "....######......",
        "...########.....",
        "..##########....",
        "..###########...",
        "..###....####...",
        "..###....####...",
        "..###########...",
        "...#########....",
        "....#######.....",
        "................",
    });
    OutlineGenerator generator;
    generator.Generate(image.pixels.data(), image.width, image.height, 200, 1, 0.25f);
    ASSERT_FALSE(generator.GetOutlines().empty());
    // Tracing starts from the first set point in row-major order, which lies on the outer edge, so
    // the outer outline comes first.
    const Outline& outer = generator.GetOutlines()[0];
    EXPECT_EQ(outer.GetKind(), kOutlineOuter);
    for (const Outline& outline : generator.GetOutlines())
    {
        for (const OutlineVertex& v : outline.GetVertices())
        {
            EXPECT_EQ(v.x, std::floor(v.x));
            EXPECT_EQ(v.y, std::floor(v.y));
            EXPECT_GE(v.x, 0.0f);
            // Vertices are pixel corners, so the full width is a valid position, one more than the
            // last pixel index.
            EXPECT_LE(v.x, float(image.width));
            EXPECT_GE(v.y, 0.0f);
            EXPECT_LE(v.y, float(image.height));
        }
    }
    // Every opaque pixel centre lies inside the outer outline (even-odd rule).
    const std::vector<OutlineVertex>& v = outer.GetVertices();
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            if (image.pixels[(size_t(y) * image.width + x) * 4 + 3] == 0)
                continue;
            float px = x + 0.5f, py = y + 0.5f;
            bool inside = false;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
            {
                // An edge counts only when its ends lie on different sides of py, which also skips
                // horizontal edges and keeps the division from being by zero. Centres sit at
                // halves and vertices at whole positions, so no vertex is ever level with py.
                if ((v[i].y > py) != (v[j].y > py) && px < (v[j].x - v[i].x) * (py - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                    inside = !inside;
            }
            EXPECT_TRUE(inside) << x << "," << y;
        }
    }
}

TEST(OutlineGenerator, CollinearPointsAreDropped)
{
    std::vector<OutlineVertex> square = Points({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
    // The four side midpoints go and the corners keep their order, starting with (0, 0).
    RemoveCollinearPoints(square);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0].x, 0.0f);
    EXPECT_EQ(square[1].x, 2.0f);
    EXPECT_EQ(square[2].y, 2.0f);
    EXPECT_EQ(square[3].x, 0.0f);

    // The first point sits between the last and the second.
    std::vector<OutlineVertex> wrapped = Points({{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    // The neighbours must wrap around the list: (1, 0) lies between the last point (0, 0) and the
    // second (2, 0). Once it is gone, (2, 0) becomes the first point.
    RemoveCollinearPoints(wrapped);
    EXPECT_EQ(wrapped.size(), 4u);
    EXPECT_EQ(wrapped[0].x, 2.0f);
}
