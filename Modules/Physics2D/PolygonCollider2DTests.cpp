#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include <cmath>
#include <vector>

#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Runtime/2D/TestSpritePhysicsShape.h"
#include "Runtime/2D/TestSpriteRenderers.h"
#include "Runtime/Graphics/TestRendererBounds.h"

namespace
{
FloatPaths2D MakePaths(const std::vector<std::vector<Vector2f>>& paths)
{
    FloatPaths2D result;
    for (const std::vector<Vector2f>& path : paths)
    {
        dynamic_array<Vector2f> copy(kMemTempAlloc);
        for (const Vector2f& point : path)
            copy.push_back(point);
        result.push_back(std::move(copy));
    }
    return result;
}

// Lists the corners counter-clockwise from the lower left for a positive size, so Square(1, 1, 2)
// ends at (1, 3).
std::vector<Vector2f> Square(float x, float y, float size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// Total area of the pieces, each checked to be convex, counter-clockwise and within 8
// vertices.
float PiecesArea(const ColliderShapeList2D& shapes)
{
    float area = 0;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        // The cast holds only while the decomposition emits polygon shapes and no other kind.
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shapes[i]);
        EXPECT_LE(polygon.m_count, 8);
        for (int v = 0; v < polygon.m_count; ++v)
        {
            const b2Vec2& a = polygon.m_vertices[v];
            const b2Vec2& b = polygon.m_vertices[(v + 1) % polygon.m_count];
            const b2Vec2& c = polygon.m_vertices[(v + 2) % polygon.m_count];
            // The cross product of two consecutive edges is positive for a left turn. Zero is
            // accepted too, so collinear vertices pass.
            EXPECT_GE(b2Cross(b - a, c - b), 0.0f) << "convex";
            // Shoelace formula: half the sum of the cross products of neighbouring vertices. The
            // unit square from the origin gives 0, 1, 1 and 0, so an area of 1. A clockwise piece
            // would count as negative.
            area += 0.5f * b2Cross(a, b);
        }
    }
    return area;
}

// With no transform, the expected values below can be written in the same coordinates as the
// input.
const Matrix4x4f kIdentity{Matrix4x4f::IdentityTag{}};

// One row of the decomposition table. An empty path list asks the loop to build the circle, which
// also replaces the area; the area is not read when no shape is expected.
struct DecomposeCase
{
    const char* name;
    std::vector<std::vector<Vector2f>> paths;
    bool shaped;
    float area;
};

TEST(PolygonPaths2D, DecompositionCoversTheOddWindingAreaWithConvexPieces)
{
    // The areas follow from odd winding. The L is 2 + 1 = 3. Two squares of area 4 sharing a unit
    // square count that overlap in neither, so 4 + 4 - 2 = 6. The ring is 16 - 4 = 12. In the
    // welding row the neighbouring points lie closer than the 0.0025 tolerance, and in the mixed
    // far row just the unit square remains.
    const DecomposeCase cases[] = {
        {"concave L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, true, 3.0f},
        {"overlap is a hole", {Square(0, 0, 2), Square(1, 1, 2)}, true, 6.0f},
        {"square in a square is a ring", {Square(0, 0, 4), Square(1, 1, 2)}, true, 12.0f},
        {"welded below three points", {{{0, 0}, {0.001f, 0}, {0.002f, 0.001f}}}, false, 0},
        {"a far point skips its path", {{{0, 0}, {2000000, 0}, {0, 1}}, Square(5, 5, 1)}, true, 1.0f},
        {"only a far path", {{{0, 0}, {2000000, 0}, {0, 1}}}, false, 0},
        {"circle of 40 points", {}, true, 0},
    };
    for (const DecomposeCase& c : cases)
    {
        FloatPaths2D paths = MakePaths(c.paths);
        float expectedArea = c.area;
        if (c.paths.empty())
        {
            dynamic_array<Vector2f> circle(kMemTempAlloc);
            for (int i = 0; i < 40; ++i)
                circle.push_back(Vector2f(std::cos(i * 6.2831853f / 40), std::sin(i * 6.2831853f / 40)));
            paths.push_back(std::move(circle));
            // The exact area of the 40-sided polygon, about 3.1287, and not that of a true circle,
            // 3.1416; the difference would exceed the tolerance of the check below.
            expectedArea = 0.5f * 40 * std::sin(6.2831853f / 40);
        }
        ColliderShapeList2D shapes;
        ASSERT_EQ(DecomposePolygonPaths(shapes, paths, kIdentity, Vector2f(0, 0), 0.0025f), c.shaped) << c.name;
        if (!c.shaped)
            continue;
        EXPECT_NEAR(PiecesArea(shapes), expectedArea, 1e-3f) << c.name;
        if (c.paths.empty())
        {
            // Each 8-vertex piece covers at most 6 triangles, so 38 triangles need at least 7
            // pieces. The limit of 12 leaves room for a merge that is not optimal.
            EXPECT_LE(shapes.size(), 12u) << "merged, not left as 38 triangles";
        }
    }
}

TEST(PolygonPaths2D, PointsNearZeroSnapBeforeWelding)
{
    // The first x is tiny but not zero, and the check below compares with exactly 0, so a value
    // merely close to zero would fail.
    FloatPaths2D paths = MakePaths({{{0.000001f, 5}, {0, 0}, {5, 0}}});
    ColliderShapeList2D shapes;
    ASSERT_TRUE(DecomposePolygonPaths(shapes, paths, kIdentity, Vector2f(0, 0), 0.0025f));
    const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shapes[0]);
    // Searches all vertices because the decomposition may start the piece at a different point
    // than the input did.
    bool found = false;
    for (int v = 0; v < polygon.m_count; ++v)
        found = found || (polygon.m_vertices[v].x == 0.0f && polygon.m_vertices[v].y == 5.0f);
    EXPECT_TRUE(found);
}

TEST(PolygonPaths2D, IntegerPathsScaleTruncateAndUnite)
{
    Polygon2D polygon(kMemTempAlloc);
    const Vector2f point(0.5f, -0.25f);
    polygon.SetPoints(&point, 1);
    const IntegerPaths2D integer = ToIntegerPaths(polygon, kIdentity, Vector2f(0, 0));
    ASSERT_EQ(integer.size(), 1u);
    // Coordinates are scaled by 10,000,000: 0.5 becomes 5000000 and -0.25 becomes -2500000.
    EXPECT_EQ(integer[0][0], (IntegerPoint2D{5000000, -2500000}));

    // Two touching unit squares unite into one rectangle.
    Polygon2D boxes(kMemTempAlloc);
    boxes.SetPathCount(2);
    std::vector<Vector2f> left = Square(0, 0, 1);
    std::vector<Vector2f> right = Square(1, 0, 1);
    boxes.SetPath(0, Polygon2D::Path(left.data(), left.data() + 4, kMemTempAlloc));
    boxes.SetPath(1, Polygon2D::Path(right.data(), right.data() + 4, kMemTempAlloc));
    // The squares share the edge from (1, 0) to (1, 1). Keeping both of its ends would leave six
    // points on the outline instead of the four corners.
    const IntegerPaths2D united = UnitePaths(ToIntegerPaths(boxes, kIdentity, Vector2f(0, 0)));
    ASSERT_EQ(united.size(), 1u);
    EXPECT_EQ(united[0].size(), 4u) << "the shared edge's midpoints are cleaned away";
    const FloatPaths2D back = ToFloatPaths(united, kIntegerPathInverseScale);
    float maxX = 0;
    for (const Vector2f& p : back[0])
        maxX = std::max(maxX, p.x);
    // The right square ends at 1 + 1 = 2, so this also shows that the inverse scale undoes the
    // integer scale.
    EXPECT_FLOAT_EQ(maxX, 2.0f);
}

// Adds nothing to the base fixture; it gives the collider tests a suite name of their own.
class PolygonCollider2DTest : public Physics2DTest
{
};

TEST_F(PolygonCollider2DTest, DefaultPentagonAroundTheOriginWithoutARenderer)
{
    GameObject* gameObject = MakeGameObject("Polygon");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(gameObject);
    // Clears the outline first, so the path found afterwards can come only from Reset.
    polygon->ResetToDefaults();
    polygon->Reset();
    ASSERT_EQ(polygon->m_Points.GetPathCount(), 1u);
    const Polygon2D::Path& path = polygon->m_Points.GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_NEAR(path[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(path[0].y, 1.0f, 1e-6f);
    // The first vertex is at the top and the next one 72 degrees further counter-clockwise, at 162
    // degrees: cosine -0.951, sine 0.309.
    EXPECT_NEAR(path[1].x, -0.9510565f, 1e-6f);
    EXPECT_NEAR(path[1].y, 0.309017f, 1e-6f);
    // Shapes are generated only for an active object, so the fixtures are checked after this call.
    gameObject->Activate();
    EXPECT_FALSE(polygon->GetFixtures().empty());
}

TEST_F(PolygonCollider2DTest, ResetTakesTheSpritesShapeElseAPentagonAroundTheRenderer)
{
    TestSpritePhysicsShapes shapes;
    TestSpriteRenderers sprites;
    TestRendererBounds renderers;
    auto square = [](float size) {
        const Vector2f corners[] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
        return dynamic_array<Vector2f>(corners, corners + 4);
    };
    // The first list holds the stored shapes and the second the traced outline. This sprite has
    // both, with different sizes and path counts, so the result reveals which one was used.
    const Sprite& stored = shapes.Add({square(1), square(2)}, {square(3)});
    const Sprite& traced = shapes.Add({}, {square(3)});
    const Sprite& blank = shapes.Add({}, {});
    // Builds a fresh object per case, so no outline carries over. A null sprite registers a
    // renderer without one, and null bounds leave the renderer bounds unset.
    auto reset = [&](const Sprite* sprite, const AABB* bounds) {
        GameObject* gameObject = MakeGameObject("Fitted");
        SpriteRendererInfo info;
        info.hasSprite = sprite != nullptr;
        info.sprite = sprite;
        sprites.Set(*gameObject, info);
        if (bounds != nullptr)
            renderers.Set(*gameObject, *bounds);
        PolygonCollider2D* polygon = Add<PolygonCollider2D>(gameObject);
        polygon->ResetToDefaults();
        polygon->Reset();
        return polygon;
    };

    // The sprite's stored shapes, one path each.
    PolygonCollider2D* fromStored = reset(&stored, nullptr);
    ASSERT_EQ(fromStored->m_Points.GetPathCount(), 2u);
    // Corner 2 of the second square, the one of size 2; the path order follows the stored order.
    EXPECT_EQ(fromStored->m_Points.GetPath(1)[2], Vector2f(2, 2));
    // No recorded call means the tracing was not needed once stored shapes were found.
    EXPECT_EQ(TestSpritePhysicsShapes::RecordOf(stored).calls, 0);
    // Else its traced outline, asked for with the collider's constants.
    PolygonCollider2D* fromTraced = reset(&traced, nullptr);
    ASSERT_EQ(fromTraced->m_Points.GetPathCount(), 1u);
    EXPECT_EQ(fromTraced->m_Points.GetPath(0)[1], Vector2f(3, 0));
    const TestSpritePhysicsShapes::Record& call = TestSpritePhysicsShapes::RecordOf(traced);
    EXPECT_EQ(call.alphaThreshold, 200);
    EXPECT_TRUE(call.keepHoles);
    EXPECT_EQ(call.detail, 0.25f);
    // A sprite without an outline: a pentagon around the renderer's world bounds, its
    // radius the larger extent; a renderer without extent gives radius 1.
    const AABB wide(Vector3f(1, 1, 0), Vector3f(2, 0.5f, 0));
    PolygonCollider2D* around = reset(&blank, &wide);
    ASSERT_EQ(around->m_Points.GetPathCount(), 1u);
    EXPECT_NEAR(around->m_Points.GetPath(0)[0].x, 1.0f, 1e-6f);
    // The larger extent is 2, so the top vertex is at 1 + 2 = 3; the smaller extent of 0.5 would
    // have given 1.5.
    EXPECT_NEAR(around->m_Points.GetPath(0)[0].y, 3.0f, 1e-6f);
    const AABB flat(Vector3f(-1, 0, 0), Vector3f(0, 0, 0));
    // With no sprite at all the sprite branch is skipped. The zero extent gives radius 1 around
    // (-1, 0), so the top vertex is (-1, 1).
    PolygonCollider2D* unit = reset(nullptr, &flat);
    EXPECT_NEAR(unit->m_Points.GetPath(0)[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(unit->m_Points.GetPath(0)[0].y, 1.0f, 1e-6f);
}

TEST_F(PolygonCollider2DTest, OnlyAUsableFirstPathBuildsShapes)
{
    GameObject* gameObject = MakeGameObject("Polygon");
    // Activated up front, so that missing fixtures below are due to the paths and not to an
    // inactive object.
    gameObject->Activate();
    PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(gameObject);
    EXPECT_TRUE(polygon->GetFixtures().empty()) << "no paths";
    EXPECT_FALSE(polygon->SetPoints(nullptr, 0));

    Polygon2D twoPaths(kMemTempAlloc);
    twoPaths.SetPathCount(2);
    // Two points enclose no area. The second path is a valid square, which shows that a good later
    // path does not make up for an unusable first one.
    const Vector2f line[2] = {{0, 0}, {1, 0}};
    std::vector<Vector2f> square = Square(0, 0, 1);
    twoPaths.SetPath(0, Polygon2D::Path(line, line + 2, kMemTempAlloc));
    twoPaths.SetPath(1, Polygon2D::Path(square.data(), square.data() + 4, kMemTempAlloc));
    polygon->m_Points.SetPathCount(2);
    polygon->m_Points.SetPath(0, twoPaths.GetPath(0));
    polygon->m_Points.SetPath(1, twoPaths.GetPath(1));
    // Writing to m_Points directly does not rebuild anything, so the test asks for it; SetPoints
    // below does this itself.
    polygon->RecreateShapes(nullptr);
    EXPECT_TRUE(polygon->GetFixtures().empty()) << "the first path has 2 points";

    EXPECT_TRUE(polygon->SetPoints(square.data(), square.size()));
    // SetPoints replaces the whole outline, so the two earlier paths become one.
    EXPECT_EQ(polygon->m_Points.GetPathCount(), 1u);
    EXPECT_FALSE(polygon->GetFixtures().empty());

    polygon->OnSetPolygon2D(Polygon2D(kMemTempAlloc));
    EXPECT_EQ(polygon->m_Points.GetPathCount(), 1u) << "a polygon without paths is ignored";
}
} // namespace
