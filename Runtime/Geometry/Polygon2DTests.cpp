/*
 * Checks how a polygon's path list changes under each way of filling it, and that it survives
 * serialization. Most cases start from a polygon that already holds paths, so that a path left
 * over from before would show in the count. Sprite cases use test shapes that record the arguments
 * passed to the generator. The last test writes one polygon and reads the bytes back by two
 * routes, one of them guided by a type tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/2D/TestSpritePhysicsShape.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TEST(Polygon2D, SettingPathsByIndex)
{
    Polygon2D polygon;
    Polygon2D::Path triangle{Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    LogCapture log;

    polygon.SetPath(0, triangle); // creates the first path
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
    EXPECT_EQ(log.Records().size(), 0u);

    // With one path present, 1 is the first index past the end and -1 is below the range; each
    // logs once and neither adds a path.
    polygon.SetPath(1, triangle);
    polygon.SetPath(-1, triangle);
    EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 2);
    EXPECT_EQ(polygon.GetPathCount(), 1u);

    polygon.SetPath(0, polygon.GetPath(0)); // itself: nothing copied, nothing lost
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    polygon.SetPathCount(3);
    EXPECT_EQ(polygon.GetPathCount(), 3u);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    // The two added paths are empty, so the total is 3 + 0 + 0.
    EXPECT_EQ(polygon.GetTotalPointCount(), 3u);
    polygon.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 0u);

    const Vector2f points[2] = {Vector2f(5, 5), Vector2f(6, 6)};
    // Starting from four paths shows that SetPoints drops the surplus ones instead of only
    // overwriting the first.
    polygon.SetPathCount(4);
    polygon.SetPoints(points, 2);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(6, 6));
}

TEST(Polygon2D, RegularPolygonStartsAboveTheCentreAndRunsCounterClockwise)
{
    Polygon2D polygon;
    polygon.GenerateRegularPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Vector2f expected[4] = {Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1), Vector2f(1, 0)};
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    // A tolerance is needed because the angle is a rounded float: the cosine of a quarter turn
    // comes out near zero, not exactly zero.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(polygon.GetPath(0)[i].x, expected[i].x, 1e-6f);
        EXPECT_NEAR(polygon.GetPath(0)[i].y, expected[i].y, 1e-6f);
    }
    polygon.GenerateRegularPolygon(5, Vector2f(2, 1), Vector2f(10, 20));
    // Exact equality holds for the first point: at angle 0 the sine is 0 and the cosine 1, giving
    // (10 - 2 * 0, 20 + 1 * 1).
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(10, 21));
    // One fifth of a turn on, x is about 10 - 2 * 0.95 = 8.1, so the points run to the left first.
    EXPECT_LT(polygon.GetPath(0)[1].x, 10.0f);
}

namespace
{
dynamic_array<Vector2f> PathOf(std::initializer_list<Vector2f> points)
{
    dynamic_array<Vector2f> path;
    for (const Vector2f& point : points)
        path.push_back(point);
    return path;
}
} // namespace

TEST(Polygon2D, FromASpriteTheStoredShapeWinsElseTheGeneratedOutlinesAndTheOffsetMovesEveryPoint)
{
    TestSpritePhysicsShapes sprites;
    // The point (9, 9) belongs to the generated outlines only, so it would appear if the stored
    // shape did not take precedence.
    const Sprite& stored = sprites.Add({PathOf({{0, 0}, {1, 0}, {1, 1}}), PathOf({{2, 2}})}, {PathOf({{9, 9}})});
    const Sprite& plain = sprites.Add({}, {PathOf({{-1, -1}, {1, -1}, {0, 1}})});

    Polygon2D polygon;
    // Leaves one empty path, which would make the count below 3 if it were not cleared.
    polygon.SetPoints(nullptr, 0);
    polygon.GenerateFromSprite(stored, Vector2f(0, 0), 200, true, 0.25f);
    ASSERT_EQ(polygon.GetPathCount(), 2u) << "every stored path, the old ones gone";
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(1, 1));
    EXPECT_EQ(polygon.GetPath(1)[0], Vector2f(2, 2));
    EXPECT_EQ(TestSpritePhysicsShapes::RecordOf(stored).calls, 0) << "nothing generated for a stored shape";

    polygon.GenerateFromSprite(plain, Vector2f(0.5f, -2), 200, true, 0.25f);
    const TestSpritePhysicsShapes::Record& record = TestSpritePhysicsShapes::RecordOf(plain);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.alphaThreshold, 200);
    EXPECT_TRUE(record.keepHoles);
    EXPECT_EQ(record.extrusion, 0);
    EXPECT_EQ(record.detail, 0.25f);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    // The offset (0.5, -2) is added once to each point: (-1, -1) becomes (-0.5, -3) and (0, 1)
    // becomes (0.5, -1).
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(-0.5f, -3));
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(0.5f, -1));

    // A sprite with nothing to give leaves no path, as does one without sprite services.
    const Sprite& empty = sprites.Add({}, {});
    polygon.GenerateFromSprite(empty, Vector2f(1, 1), 200, false, 0.25f);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
}

TEST(Polygon2D, FromASpriteWithoutSpriteServicesTheResultHasNoPaths)
{
    // GenerateFromSprite only hands the sprite reference on to a service, so raw storage can take
    // a sprite's place as long as no service is installed when this test runs.
    alignas(8) static char s_SpriteStandIn[8];
    Polygon2D polygon;
    polygon.SetDefaultBox();
    polygon.GenerateFromSprite(*reinterpret_cast<const Sprite*>(s_SpriteStandIn), Vector2f(0, 0), 200, true, 0.25f);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
}

TEST(Polygon2D, NonFinitePointsBecomeZero)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate resets the whole point, so the finite 3 and 1 are lost too; 1e30 is large
    // but finite and must stay.
    const Vector2f points[4] = {Vector2f(nan, 3), Vector2f(1e30f, 2), Vector2f(1, -inf), Vector2f(4, 5)};
    Polygon2D polygon;
    polygon.SetPoints(points, 4);
    polygon.ZeroNonFinitePoints();
    const Polygon2D::Path& path = polygon.GetPath(0);
    EXPECT_EQ(path[0], Vector2f(0, 0));
    EXPECT_EQ(path[1], Vector2f(1e30f, 2));
    EXPECT_EQ(path[2], Vector2f(0, 0));
    EXPECT_EQ(path[3], Vector2f(4, 5));

    polygon.SetDefaultBox();
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(-1, -1));
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(1, 1));
}

TEST(Polygon2D, PathsRoundTripThroughEveryForm)
{
    Polygon2D source;
    // Path 1 is never filled, so the round trip also covers an empty path between two filled ones.
    source.SetPathCount(3);
    source.SetPath(0, Polygon2D::Path{Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 6)});
    source.SetPath(2, Polygon2D::Path{Vector2f(-1, -2)});

    TypeTree tree;
    {
        // The same Transfer that writes the data describes its layout here; the checked read below
        // needs the resulting tree.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", &source, 0);
        TypeTreeFields fields(build);
        source.Transfer(fields, "m_Polygon");
        build.EndField();
    }
    StreamWriteTransfer writer;
    StreamWriteFields writeFields(writer);
    source.Transfer(writeFields, "m_Polygon");
    const std::vector<unsigned char>& bytes = writer.GetData();
    // Three path counts and four points after the path-list count.
    EXPECT_EQ(bytes.size(), 4u + 3u * 4u + 4u * 8u);

    Polygon2D fast;
    // This route takes no tree, so it relies on the bytes lying in exactly the order in which
    // Transfer visits the fields.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields readFields(reader);
    fast.Transfer(readFields, "m_Polygon");

    Polygon2D checked;
    dynamic_array<uint8_t> stored(bytes.begin(), bytes.end());
    MemoryCacheReader provider(stored);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, stored.size(), 0);
    // The outer field matches the "Base" field opened when the tree was built, so that m_Polygon
    // is looked up at the same level.
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields checkedFields(transfer);
    checked.Transfer(checkedFields, "m_Polygon");
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();

    for (const Polygon2D* copy : {&fast, &checked})
    {
        ASSERT_EQ(copy->GetPathCount(), 3u);
        EXPECT_EQ(copy->GetPath(0).size(), 3u);
        EXPECT_EQ(copy->GetPath(0)[2], Vector2f(5, 6));
        EXPECT_TRUE(copy->GetPath(1).empty());
        EXPECT_EQ(copy->GetPath(2)[0], Vector2f(-1, -2));
    }
}
