/*
 * Checks collider tiling at three levels: the grid and clipping functions directly, whole path and
 * box requests through the job system, and real colliders that rebuild their fixtures when the
 * tiling changes. The shared property describes a unit sprite with borders of 0.25, so expected
 * numbers can be worked out by hand. Output paths are reduced to bounding boxes, sorted where
 * tiles must be told apart, and compared with a small tolerance. Areas and point counts are added
 * where bounds alone would hide a wrong outline.
 */
#include "Modules/Physics2D/ColliderTiling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/JobQueue.h"

namespace
{
// A 1 x 1 sprite with its pivot at the lower-left corner and borders of 0.25: the
// middle region spans 0.25 .. 0.75 on both axes.
SpriteTilingProperty MakeProperty(int drawMode, const Vector2f& newSize, bool adaptive = false)
{
    SpriteTilingProperty property;
    property.border = Vector4f(0.25f, 0.25f, 0.25f, 0.25f);
    property.pivot = Vector2f(0, 0);
    property.oldSize = Vector2f(1, 1);
    // The borders take 0.25 per side, so the middle is drawn newSize - 0.5 on each axis as long as
    // both borders fit: 2.1 x 1.6 leaves 1.6 x 1.1.
    property.newSize = newSize;
    property.drawMode = drawMode;
    property.adaptiveTiling = adaptive;
    property.adaptiveTilingThreshold = 0.5f;
    return property;
}

dynamic_array<Vector2f> Rectangle(float x0, float y0, float x1, float y1)
{
    // Counter-clockwise from the lower-left corner when x0 < x1 and y0 < y1.
    dynamic_array<Vector2f> path(kMemTempAlloc);
    path.push_back(Vector2f(x0, y0));
    path.push_back(Vector2f(x1, y0));
    path.push_back(Vector2f(x1, y1));
    path.push_back(Vector2f(x0, y1));
    return path;
}

struct Bounds
{
    // Starts inside out, so the first point replaces all four values and an empty path changes
    // nothing when bounds are merged.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

Bounds BoundsOf(const dynamic_array<Vector2f>& path)
{
    Bounds bounds;
    for (const Vector2f& p : path)
    {
        bounds.x0 = std::min(bounds.x0, p.x);
        bounds.y0 = std::min(bounds.y0, p.y);
        bounds.x1 = std::max(bounds.x1, p.x);
        bounds.y1 = std::max(bounds.y1, p.y);
    }
    return bounds;
}

Bounds BoundsOf(const SpriteTilingPaths& paths)
{
    Bounds all;
    for (const dynamic_array<Vector2f>& path : paths)
    {
        const Bounds b = BoundsOf(path);
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    return all;
}

// Shoelace area; the sign follows the winding.
float AreaOf(const dynamic_array<Vector2f>& path)
{
    // A unit square gives 1 when listed counter-clockwise and -1 when clockwise; the tests take
    // the absolute value because winding is not what they check.
    float twice = 0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

// Bounds sorted by their lower-left corner, row by row.
std::vector<Bounds> SortedBounds(const SpriteTilingPaths& paths)
{
    std::vector<Bounds> result;
    for (const dynamic_array<Vector2f>& path : paths)
        result.push_back(BoundsOf(path));
    std::sort(result.begin(), result.end(), [](const Bounds& a, const Bounds& b) {
        // Tiles of one row may differ in y0 by rounding. Ignoring differences up to 1e-4 keeps
        // them ordered by x0, so index j * 3 + i finds column i of row j.
        if (std::fabs(a.y0 - b.y0) > 1e-4f)
            return a.y0 < b.y0;
        return a.x0 < b.x0;
    });
    return result;
}

void ExpectBounds(const Bounds& actual, float x0, float y0, float x1, float y1, const char* what)
{
    EXPECT_NEAR(actual.x0, x0, 1e-4f) << what;
    EXPECT_NEAR(actual.y0, y0, 1e-4f) << what;
    EXPECT_NEAR(actual.x1, x1, 1e-4f) << what;
    EXPECT_NEAR(actual.y1, y1, 1e-4f) << what;
}

class ColliderTilingTest : public JobSystemWorkersTest
{
protected:
    // The jobs hold a pointer to the local output, so the fence must be synced before it is
    // returned. The merge distance of 0.0025 matters to the needle case below.
    static SpriteTilingPaths TilePaths(const SpriteTilingProperty& property, const SpriteTilingPaths& paths, int32_t minPoints = 3)
    {
        SpriteTilingPaths out;
        JobFence fence;
        ColliderTiling::ScheduleTilePaths(fence, property, minPoints, paths, out, 0.0025f);
        SyncFences(&fence, 1);
        return out;
    }

    static SpriteTilingPaths TileBox(const SpriteTilingProperty& property, const Vector2f& low, const Vector2f& high)
    {
        SpriteTilingPaths out;
        const Vector2f corners[2] = {low, high};
        JobFence fence;
        ColliderTiling::ScheduleTileBox(fence, property, corners, out, 0.0025f);
        SyncFences(&fence, 1);
        return out;
    }
};
} // namespace

TEST(ColliderTilingGrid, RegionsAndTheirOriginsFollowTheBordersAndThePivot)
{
    SpriteTilingProperty property = MakeProperty(1, Vector2f(1, 1));
    // Moving the pivot to the centre shifts each line by 0.5: left goes from 0.25 to -0.25 and
    // right from 0.75 to 0.25.
    property.pivot = Vector2f(0.5f, 0.5f);
    const ColliderTiling::Grid grid = ColliderTiling::MakeGrid(property);
    EXPECT_FLOAT_EQ(grid.left, -0.25f);
    EXPECT_FLOAT_EQ(grid.right, 0.25f);
    EXPECT_FLOAT_EQ(grid.bottom, -0.25f);
    EXPECT_FLOAT_EQ(grid.top, 0.25f);
    const struct
    {
        // The last two points lie exactly on grid lines and fall into the higher region. Those at
        // -3 and 9 show that rim regions have no outer limit.
        Vector2f point;
        int region;
    } rows[] = {
        {{-0.4f, -0.4f}, 0}, {{0, -0.4f}, 1},   {{0.4f, -0.4f}, 2}, {{-3, 0}, 3},       {{0, 0}, 4},         {{9, 0}, 5},
        {{-0.4f, 0.4f}, 6},  {{0, 9}, 7},       {{0.4f, 0.4f}, 8},  {{-0.25f, -0.25f}, 4}, {{0.25f, 0.25f}, 8},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ColliderTiling::RegionOf(grid, row.point), row.region) << row.point.x << ", " << row.point.y;
    EXPECT_EQ(ColliderTiling::RegionOrigin(grid, 0), Vector2f(-0.5f, -0.5f));
    EXPECT_EQ(ColliderTiling::RegionOrigin(grid, 4), Vector2f(-0.25f, -0.25f));
    EXPECT_EQ(ColliderTiling::RegionOrigin(grid, 8), Vector2f(0.25f, 0.25f));
    // The axes are looked up separately: region 5 is column 2 of row 1, so x comes from right and
    // y from bottom.
    EXPECT_EQ(ColliderTiling::RegionOrigin(grid, 5), Vector2f(0.25f, -0.25f));
}

TEST(ColliderTilingClip, AnEdgeAcrossAGridLineLeavesItsCrossingInBothRegions)
{
    const SpriteTilingProperty property = MakeProperty(1, Vector2f(1, 1));
    const ColliderTiling::Grid grid = ColliderTiling::MakeGrid(property);
    SpriteTilingPaths paths;
    paths.push_back(Rectangle(0.5f, 0.4f, 0.9f, 0.6f)); // middle into middle-right
    SpriteTilingPaths regions[9];
    ColliderTiling::ClipPathsToSections(grid, paths, regions);

    // The two long edges cross x = 0.75, and the crossings are also clamped into the rows above
    // and below. In region 1 both become (0.75, 0.25) and merge into one point, too few to keep
    // the region.
    for (int r : {0, 1, 2, 6, 7, 8})
        EXPECT_TRUE(regions[r].empty()) << "region " << r << " only gets clamped crossings";
    ASSERT_EQ(regions[4].size(), 1u);
    ASSERT_EQ(regions[5].size(), 1u);
    // Local values subtract the region origin: x runs from 0.5 - 0.25 = 0.25 to 0.75 - 0.25 = 0.5,
    // and y from 0.4 - 0.25 = 0.15 to 0.6 - 0.25 = 0.35.
    const Bounds middle = BoundsOf(regions[4][0]);
    ExpectBounds(middle, 0.25f, 0.15f, 0.5f, 0.35f, "middle piece, region-local");
    const Bounds right = BoundsOf(regions[5][0]);
    ExpectBounds(right, 0, 0.15f, 0.15f, 0.35f, "right piece, region-local");
    // Bounds could still match with one crossing missing or two out of order; the area would not.
    EXPECT_NEAR(std::fabs(AreaOf(regions[4][0])), 0.25f * 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(AreaOf(regions[5][0])), 0.15f * 0.2f, 1e-5f);
}

TEST_P(ColliderTilingTest, APolygonInTheMiddleOfThreeByTwoTilesGivesSixScaledCopies)
{
    // Middle drawn 1.6 x 1.1 over a natural 0.5: adaptive counts 3 x 2, tiles 0.5333 x 0.55.
    const SpriteTilingProperty property = MakeProperty(2, Vector2f(2.1f, 1.6f), true);
    SpriteTilingPaths paths;
    paths.push_back(Rectangle(0.4f, 0.4f, 0.6f, 0.6f));
    const SpriteTilingPaths out = TilePaths(property, paths);
    ASSERT_EQ(out.size(), 6u);
    // The scales are 1.0667 and 1.1, so the first copy runs in x from 0.25 + 0.15 * 1.0667 = 0.41
    // to 0.25 + 0.35 * 1.0667 = 0.6233.
    const float tileX = 1.6f / 3, tileY = 0.55f;
    const float scaleX = tileX / 0.5f, scaleY = tileY / 0.5f;
    const std::vector<Bounds> sorted = SortedBounds(out);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
        {
            const float x = 0.25f + i * tileX, y = 0.25f + j * tileY;
            ExpectBounds(sorted[j * 3 + i], x + 0.15f * scaleX, y + 0.15f * scaleY, x + 0.35f * scaleX, y + 0.35f * scaleY, "copy");
        }
    // The square lies wholly within the middle, so clipping adds no crossing points.
    for (const dynamic_array<Vector2f>& path : out)
        EXPECT_EQ(path.size(), 4u);
}

TEST_P(ColliderTilingTest, AContinuousSectionCutsItsLastTileAtTheDrawnEdge)
{
    // Middle drawn 1.25 over a natural 0.5: two whole tiles and half of a third.
    const SpriteTilingProperty property = MakeProperty(2, Vector2f(1.75f, 1));
    SpriteTilingPaths paths;
    // The right and top sides lie on grid lines and so belong to the neighbouring regions, yet the
    // crossings still give the middle all four corners.
    paths.push_back(Rectangle(0.25f, 0.25f, 0.75f, 0.75f));
    const SpriteTilingPaths out = TilePaths(property, paths);
    // The right and top neighbours are left with two distinct points each, below the minimum of 3,
    // so only the middle's tiles appear.
    ASSERT_EQ(out.size(), 3u);
    const std::vector<Bounds> sorted = SortedBounds(out);
    ExpectBounds(sorted[0], 0.25f, 0.25f, 0.75f, 0.75f, "first tile");
    ExpectBounds(sorted[1], 0.75f, 0.25f, 1.25f, 0.75f, "second tile");
    // The third tile starts at 0.25 + 2 * 0.5 = 1.25 and has an extent of 0.25, so it ends where
    // the right border begins.
    ExpectBounds(sorted[2], 1.25f, 0.25f, 1.5f, 0.75f, "partial tile");
    float area = 0;
    for (const dynamic_array<Vector2f>& path : out)
        area += std::fabs(AreaOf(path));
    // The copies must cover the drawn middle without gaps: 0.25 + 0.25 + 0.125 = 0.625.
    EXPECT_NEAR(area, 1.25f * 0.5f, 1e-4f);
}

TEST_P(ColliderTilingTest, GeometryOutsideTheSpriteKeepsItsDistanceFromTheEdge)
{
    const struct
    {
        const char* name;
        int drawMode;
        Vector2f newSize;
        dynamic_array<Vector2f> path;
        // Expected bounds of all output pieces together, since a path that crosses a grid line
        // comes back as one piece per region.
        float x0, y0, x1, y1;
    } rows[] = {
        // Past the right edge by 0.3, then the sprite is drawn twice as wide.
        {"right, sliced", 1, {2, 1}, Rectangle(0.8f, 0.4f, 1.3f, 0.6f), 1.8f, 0.4f, 2.3f, 0.6f},
        // Past the top edge by 0.2, drawn twice as high.
        {"above, sliced", 1, {1, 2}, Rectangle(0.4f, 0.9f, 0.6f, 1.2f), 0.4f, 1.9f, 0.6f, 2.2f},
        // Below the bottom edge by 0.2 while the middle is stretched three times.
        {"below, sliced", 1, {2, 1}, Rectangle(0.4f, -0.2f, 0.6f, 0.1f), 0.7f, -0.2f, 1.3f, 0.1f},
        // Past the right edge by 0.3 while the borders shrink to half: the edge moves to
        // 0.25 and the geometry beyond it still reaches 0.3 further.
        {"right, shrunk borders", 1, {0.25f, 1}, Rectangle(0.8f, 0.4f, 1.3f, 0.6f), 0.15f, 0.4f, 0.55f, 0.6f},
        // Past the top-right corner, tiled three times as wide.
        {"corner, tiled", 2, {3, 1}, Rectangle(0.9f, 0.9f, 1.4f, 1.1f), 2.9f, 0.9f, 3.4f, 1.1f},
    };
    // In the first row the right section begins at 1.75, so 0.8 lands at 1.75 + 0.05 = 1.8 and 1.3
    // at 1.75 + 0.55 = 2.3. In the third the middle is stretched by 3, so 0.4 lands at 0.25 + 0.15
    // * 3 = 0.7.
    for (const auto& row : rows)
    {
        SpriteTilingPaths paths;
        paths.push_back(row.path);
        const SpriteTilingPaths out = TilePaths(MakeProperty(row.drawMode, row.newSize), paths);
        ASSERT_FALSE(out.empty()) << row.name;
        ExpectBounds(BoundsOf(out), row.x0, row.y0, row.x1, row.y1, row.name);
    }
}

TEST_P(ColliderTilingTest, PiecesWithTooFewPointsAreDropped)
{
    const SpriteTilingProperty property = MakeProperty(1, Vector2f(2, 2));
    SpriteTilingPaths paths;
    dynamic_array<Vector2f> line(kMemTempAlloc);
    line.push_back(Vector2f(0.4f, 0.5f));
    line.push_back(Vector2f(0.6f, 0.5f));
    paths.push_back(line);
    const struct
    {
        // The two-point line passes the clipping, which keeps lists of two or more, so the minimum
        // alone decides whether it reaches the output.
        int32_t minPoints;
        size_t paths;
    } rows[] = {{3, 0}, {2, 1}, {1, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(TilePaths(property, paths, row.minPoints).size(), row.paths) << "minimum " << row.minPoints;

    // Points closer than the merge distance are one point.
    dynamic_array<Vector2f> needle(kMemTempAlloc);
    needle.push_back(Vector2f(0.4f, 0.4f));
    needle.push_back(Vector2f(0.4f, 0.401f));
    needle.push_back(Vector2f(0.6f, 0.4f));
    // The first two points are 0.001 apart: separate at the clipping distance of 1e-5, but within
    // 0.0025 when tiled, so two points remain and the minimum of 3 drops them. Drawing at natural
    // size keeps the gap unscaled.
    paths.assign(1, needle);
    EXPECT_TRUE(TilePaths(MakeProperty(2, Vector2f(1, 1)), paths).empty());
}

TEST_P(ColliderTilingTest, NoSectionsGiveNoPaths)
{
    SpriteTilingProperty property = MakeProperty(1, Vector2f(0, 0));
    SpriteTilingPaths paths;
    paths.push_back(Rectangle(0.4f, 0.4f, 0.6f, 0.6f));
    // With no section, ScheduleTilePaths gathers at once and schedules nothing, so the helper
    // syncs a fence that was never given a job.
    EXPECT_TRUE(TilePaths(property, paths).empty());
}

TEST_P(ColliderTilingTest, ASectionOfCountlessTilesGivesNothingAndTheOthersStay)
{
    // A middle drawn two billion times its natural size: that section is dropped whole
    // instead of being placed tile by tile; the corner beside it keeps its shape.
    const SpriteTilingProperty property = MakeProperty(2, Vector2f(1e9f, 1));
    SpriteTilingPaths middle;
    middle.push_back(Rectangle(0.4f, 0.4f, 0.6f, 0.6f));
    // About two billion columns exceed the limit in LayoutSection. Boxes reach the same check
    // through MapCorner and then add nothing.
    EXPECT_TRUE(TilePaths(property, middle).empty());
    EXPECT_TRUE(TileBox(property, Vector2f(0.4f, 0.4f), Vector2f(0.6f, 0.6f)).empty());
    SpriteTilingPaths corner;
    // Lies entirely in the bottom-left region, whose section has a layout of its own.
    corner.push_back(Rectangle(0.05f, 0.05f, 0.2f, 0.2f));
    const SpriteTilingPaths out = TilePaths(property, corner);
    ASSERT_EQ(out.size(), 1u);
    ExpectBounds(BoundsOf(out), 0.05f, 0.05f, 0.2f, 0.2f, "corner");
}

TEST_P(ColliderTilingTest, BoxesFollowTheirSections)
{
    const struct
    {
        const char* name;
        SpriteTilingProperty property;
        Vector2f low, high;
        std::vector<Bounds> boxes; // sorted row by row
    } rows[] = {
        {"inside one corner section, tiled", MakeProperty(2, {3, 2}), {0.05f, 0.05f}, {0.2f, 0.2f}, {{0.05f, 0.05f, 0.2f, 0.2f}}},
        {"inside the top-right corner, tiled", MakeProperty(2, {3, 2}), {0.8f, 0.8f}, {0.9f, 0.95f}, {{2.8f, 1.8f, 2.9f, 1.95f}}},
        {"the whole sprite, sliced", MakeProperty(1, {3, 2}), {0, 0}, {1, 1}, {{0, 0, 3, 2}}},
        {"the whole sprite, tiled", MakeProperty(2, {3, 2}), {0, 0}, {1, 1}, {{0, 0, 3, 2}}},
        {"inside the middle of 3 x 2 adaptive tiles",
         MakeProperty(2, {2.1f, 1.6f}, true),
         {0.4f, 0.4f},
         {0.6f, 0.6f},
         {{0.41f, 0.415f, 0.62333f, 0.635f},
          {0.94333f, 0.415f, 1.15667f, 0.635f},
          {1.47667f, 0.415f, 1.69f, 0.635f},
          {0.41f, 0.965f, 0.62333f, 1.185f},
          {0.94333f, 0.965f, 1.15667f, 1.185f},
          {1.47667f, 0.965f, 1.69f, 1.185f}}},
        {"from the middle into the right border, continuous",
         MakeProperty(2, {1.5f, 1}),
         {0.5f, 0.3f},
         {0.9f, 0.4f},
         // Each middle tile repeats the box's half of the middle; the last box runs on into the border.
         {{0.5f, 0.3f, 0.75f, 0.4f}, {1.0f, 0.3f, 1.4f, 0.4f}}},
    };
    // The whole-sprite rows show that a box with both corners outside the middle stays one box
    // even when tiled. In the adaptive row both corners lie inside the middle, so each of the six
    // tiles gets its own box.
    for (const auto& row : rows)
    {
        const SpriteTilingPaths out = TileBox(row.property, row.low, row.high);
        ASSERT_EQ(out.size(), row.boxes.size()) << row.name;
        const std::vector<Bounds> sorted = SortedBounds(out);
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // The unsorted list is fine for this check, as every box must have four points.
            EXPECT_EQ(out[i].size(), 4u) << row.name;
            ExpectBounds(sorted[i], row.boxes[i].x0, row.boxes[i].y0, row.boxes[i].x1, row.boxes[i].y1, row.name);
        }
    }
}

// Each TEST_P of this fixture runs once with 0 and once with 2 as its parameter, and the expected
// paths are the same for both.
INSTANTIATE_TEST_SUITE_P(Workers, ColliderTilingTest, testing::Values(0, 2));

namespace
{
class TiledColliderTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        // The override must be in place before the job system starts, and the job system before
        // the physics fixture, whose colliders are tiled through jobs.
        SetJobWorkerCountOverride(1);
        InitJobSystem();
        Physics2DTest::SetUp();
    }
    void TearDown() override
    {
        // Taken down in reverse, physics first while the job system still runs. The override is
        // reset last so that later tests do not inherit the single worker.
        Physics2DTest::TearDown();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    GameObject* MakeActive(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->Activate();
        return gameObject;
    }
};
} // namespace

TEST_F(TiledColliderTest, AutoTiledBoxAndPolygonFollowTheTiledSprite)
{
    // Asserted first, because without both services the fixture counts below would say nothing
    // about the tiling itself.
    ASSERT_NE(GetSpriteTilingServices().tileColliderPaths, nullptr);
    ASSERT_NE(GetSpriteTilingServices().tileBoxPaths, nullptr);
    GameObject* gameObject = MakeActive("Tiled");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    // Must be on before the property change, because OnSpriteTilingPropertyChange rebuilds the
    // collider only while this flag is set.
    box->m_AutoTiling = true;
    box->SetSize(Vector2f(0.2f, 0.2f));
    // A size of 0.2 centred on 0.5 is the box from 0.4 to 0.6, wholly inside the middle region.
    box->SetOffset(Vector2f(0.5f, 0.5f));
    ASSERT_EQ(box->GetFixtures().size(), 1u);

    // The middle of a 1 x 1 sprite drawn 3 x 2 adaptive tiles: one box per tile.
    box->OnSpriteTilingPropertyChange(MakeProperty(2, Vector2f(2.1f, 1.6f), true));
    EXPECT_EQ(box->GetFixtures().size(), 6u);

    PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(MakeActive("Outline"));
    // Covers the same area as the box above, so it too must give 3 x 2 = 6 copies.
    const Vector2f square[] = {{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}};
    ASSERT_TRUE(polygon->SetPoints(square, 4));
    polygon->m_AutoTiling = true;
    polygon->OnSpriteTilingPropertyChange(MakeProperty(2, Vector2f(2.1f, 1.6f), true));
    EXPECT_EQ(polygon->GetFixtures().size(), 6u) << "six separate copies, one convex shape each";
}
