// The tilemap collider on a tilemap on a grid: the records a change leaves for the late
// update, the fixtures of each cell and their index ranges as cells come and go, the
// cell outline of each grid layout, and what animation frames and whole-map changes do.

#include "Modules/Tilemap/TilemapCollider2D.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <box2d/b2_polygon_shape.h>

#include "Modules/Grid/Grid.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Puts a grid object, a tilemap child and the collider under test into the physics fixture's
// scene. Cells are painted through ApplyTileData and erased through the tilemap, so the collider
// learns of them from the tilemap rather than from the test. LateUpdate is called by hand, which
// lets a test look at the pending records between a change and its application.
class TilemapCollider2DTest : public Physics2DTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        Physics2DTest::RegisterMoreTestClasses();
        RegisterGridLayoutClass();
        RegisterGridClass();
        RegisterTilemapClass();
        RegisterTilemapCollider2DClass();
        RegisterSpriteClass();
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        GameObject* gridObject = MakeGameObject("Grid");
        m_Grid = Add<Grid>(gridObject);
        m_Grid->ResetToDefaults();
        GameObject* tilemapObject = MakeGameObject("Tilemap", TransformOf(gridObject));
        m_Tilemap = Add<Tilemap>(tilemapObject);
        m_Tilemap->ResetToDefaults();
        m_Tilemap->Reset();
        tilemapObject->Activate();
        gridObject->Activate();
        m_Tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Tilemap->Update();
        // Element 0 is the asset that each painted cell names through m_TileIndex. Its reference
        // count starts at 0 and Paint raises it. The grid's game object serves as the asset
        // because only a valid object ID is needed here.
        m_Tilemap->GetTileAssetArray().push_back({0, PPtr<Object>(gridObject->GetInstanceID())});
        m_Collider = AddCollider<TilemapCollider2D>(tilemapObject);
    }
    // Paints the cell with collider type 2 (its grid cell).
    void Paint(const Vector3Int& cell, int32_t colliderType = 2)
    {
        // The cell has to be in the map, with its asset reference counted, before ApplyTileData
        // changes it. Repainting a stored cell skips this step, so the count rises once per cell
        // and not once per call.
        if (m_Tilemap->GetTiles().count(cell) == 0)
        {
            Tile tile;
            tile.m_TileIndex = 0;
            ++m_Tilemap->GetTileAssetArray()[0].m_RefCount;
            m_Tilemap->GetTiles()[cell] = tile;
        }
        TileData data;
        data.colliderType = colliderType;
        m_Tilemap->ApplyTileData(cell, data);
    }
    size_t Fixtures() const { return m_Collider->GetFixtures().size(); }
    std::pair<int32_t, int32_t> RangeOf(const Vector3Int& cell) const
    {
        const auto found = m_Collider->GetCellShapes().find(cell);
        // Fixture indices start at 0, so the pair (-1, -1) cannot be confused with the range of a
        // cell that has shapes.
        return found != m_Collider->GetCellShapes().end() ? found->second : std::pair<int32_t, int32_t>(-1, -1);
    }

    Grid* m_Grid = nullptr;
    Tilemap* m_Tilemap = nullptr;
    TilemapCollider2D* m_Collider = nullptr;
};

TEST_F(TilemapCollider2DTest, PaintingAndErasingBeforeTheLateUpdateLeavesNothing)
{
    Paint(Vector3Int(0, 0, 0));
    // The cell had no shape before, so there is just the record of its new state (kind 0) and none
    // of an old state (kind 1).
    ASSERT_EQ(m_Collider->GetPendingChanges().size(), 1u);
    EXPECT_EQ(m_Collider->GetPendingChanges()[0].kind, 0);
    m_Tilemap->ClearTileData(Vector3Int(0, 0, 0));
    EXPECT_TRUE(m_Collider->GetPendingChanges().empty()) << "the erase undid the paint";
    m_Collider->LateUpdate();
    EXPECT_EQ(Fixtures(), 0u);
    EXPECT_TRUE(m_Collider->GetCellShapes().empty());

    // A cell without a collider type records nothing.
    Paint(Vector3Int(1, 0, 0), 0);
    EXPECT_TRUE(m_Collider->GetPendingChanges().empty());
}

TEST_F(TilemapCollider2DTest, RemovingAMiddleCellKeepsTheOtherRanges)
{
    // The cells at x = 0, 2 and 4 do not touch, and each gives one box, so the first and last
    // index of each range are equal.
    for (int32_t x = 0; x < 3; ++x)
        Paint(Vector3Int(x * 2, 0, 0));
    m_Collider->LateUpdate();
    ASSERT_EQ(Fixtures(), 3u);
    EXPECT_EQ(RangeOf(Vector3Int(0, 0, 0)), std::make_pair(0, 0));
    EXPECT_EQ(RangeOf(Vector3Int(2, 0, 0)), std::make_pair(1, 1));
    EXPECT_EQ(RangeOf(Vector3Int(4, 0, 0)), std::make_pair(2, 2));

    // The ranges index the collider's fixture list, so taking out fixture 1 must shift the ranges
    // behind it: cell 4 goes from 2 to 1, while cell 0 in front of the gap keeps 0. A range left
    // unshifted would make a later erase destroy another cell's fixture.
    m_Tilemap->ClearTileData(Vector3Int(2, 0, 0));
    m_Collider->LateUpdate();
    EXPECT_EQ(Fixtures(), 2u);
    EXPECT_EQ(RangeOf(Vector3Int(0, 0, 0)), std::make_pair(0, 0));
    EXPECT_EQ(RangeOf(Vector3Int(2, 0, 0)), std::make_pair(-1, -1));
    EXPECT_EQ(RangeOf(Vector3Int(4, 0, 0)), std::make_pair(1, 1)) << "moved down by the removed range";

    // A repainted cell's shapes come last.
    Paint(Vector3Int(2, 0, 0));
    m_Collider->LateUpdate();
    EXPECT_EQ(Fixtures(), 3u);
    EXPECT_EQ(RangeOf(Vector3Int(2, 0, 0)), std::make_pair(2, 2));

    // A full rebuild numbers the cells in row order again.
    m_Collider->RecreateShapes(nullptr);
    EXPECT_EQ(RangeOf(Vector3Int(2, 0, 0)), std::make_pair(1, 1));
    EXPECT_EQ(RangeOf(Vector3Int(4, 0, 0)), std::make_pair(2, 2));
}

TEST_F(TilemapCollider2DTest, GridCellsGiveTheLayoutsOutlineScaledByTheCellSize)
{
    struct Case
    {
        int32_t layout;
        size_t points;
        float width;
        float height;
    };
    // Cell size (2, 3): the outline spans the cell's extent in each layout.
    const Case cases[] = {
        {kRectangle, 4, 2.0f, 3.0f},
        {kHexagon, 6, 2.0f, 3.0f},
        {kIsometric, 4, 2.0f, 3.0f},
    };
    m_Grid->SetCellSize(Vector3f(2, 3, 1));
    for (const Case& test : cases)
    {
        m_Grid->SetCellLayout(test.layout);
        FloatPaths2D paths;
        // Type 2 takes its outline from the grid, so sprite ID 0 is enough. The cell does not have
        // to be painted either, since BuildCellPaths works from its arguments alone.
        ASSERT_TRUE(m_Collider->BuildCellPaths(paths, Vector3Int(1, 1, 0), 0, Matrix4x4f::identity, 2)) << test.layout;
        ASSERT_EQ(paths.size(), 1u);
        ASSERT_EQ(paths[0].size(), test.points) << test.layout;
        // The limits start far outside the outline, so the first point replaces all four of them.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector2f& p : paths[0])
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_FLOAT_EQ(maxX - minX, test.width) << test.layout;
        EXPECT_FLOAT_EQ(maxY - minY, test.height) << test.layout;
        // The outline is centred on the cell's position plus the tile anchor converted to local
        // space. Leaving out the anchor would place the box around the cell's origin instead of
        // its middle.
        const Vector3f at = m_Tilemap->CellToLocal(Vector3Int(1, 1, 0)) + m_Tilemap->CellToLocalInterpolated(m_Tilemap->GetTileAnchor());
        EXPECT_FLOAT_EQ(0.5f * (minX + maxX), at.x) << test.layout;
    }
    // Type 0 gives nothing.
    FloatPaths2D none;
    EXPECT_FALSE(m_Collider->BuildCellPaths(none, Vector3Int(), 0, Matrix4x4f::identity, 0));
}

TEST_F(TilemapCollider2DTest, AnimationFramesNeverTouchTheCollider)
{
    Paint(Vector3Int(0, 0, 0));
    m_Collider->LateUpdate();
    ASSERT_EQ(Fixtures(), 1u);
    m_Tilemap->SetAnimationFrameSprite(Vector3Int(0, 0, 0), m_Grid->GetGameObject()->GetInstanceID());
    // The fixture built from the painted state stays as it is, because a new frame leaves no
    // record for the late update to apply.
    EXPECT_TRUE(m_Collider->GetPendingChanges().empty());
    // A full rebuild skips a cell that shows an animation frame at that moment.
    m_Collider->RecreateShapes(nullptr);
    EXPECT_EQ(Fixtures(), 0u);
}

TEST_F(TilemapCollider2DTest, TheWholeMapsChangesRebuildExceptTheLoad)
{
    Paint(Vector3Int(0, 0, 0));
    Paint(Vector3Int(1, 0, 0));
    m_Collider->LateUpdate();
    ASSERT_EQ(Fixtures(), 2u);

    // The load (mask 2) is not a shape change: the pending list stays.
    Paint(Vector3Int(2, 0, 0));
    m_Tilemap->OnLoaded(0);
    EXPECT_EQ(m_Collider->GetPendingChanges().size(), 1u);
    m_Collider->LateUpdate();
    // The two fixtures from before remain and the kept record adds the third.
    EXPECT_EQ(Fixtures(), 3u);

    // Clearing every cell (mask 7) drops the records and rebuilds everything.
    Paint(Vector3Int(3, 0, 0));
    m_Tilemap->ClearAllTiles();
    EXPECT_TRUE(m_Collider->GetPendingChanges().empty());
    m_Collider->LateUpdate();
    EXPECT_EQ(Fixtures(), 0u);
    EXPECT_TRUE(m_Collider->GetCellShapes().empty());
}

TEST_F(TilemapCollider2DTest, SpriteCellsUseTheCustomShapeElseOneTracedOutlinePerSprite)
{
    // The corner (-0.25, -0.25) comes first, so paths[0][0] below is the left edge of the square:
    // the anchor's x minus 0.25.
    Sprite* shaped = NewObject<Sprite>();
    dynamic_array<Vector2f> square(kMemTempAlloc);
    for (const Vector2f& corner : {Vector2f(-0.25f, -0.25f), Vector2f(-0.25f, 0.25f), Vector2f(0.25f, 0.25f), Vector2f(0.25f, -0.25f)})
        square.push_back(corner);
    shaped->GetStored().m_PhysicsShape.push_back(square);
    Sprite* plain = NewObject<Sprite>();

    FloatPaths2D paths;
    ASSERT_TRUE(m_Collider->BuildCellPaths(paths, Vector3Int(0, 0, 0), shaped->GetInstanceID(), Matrix4x4f::identity, 1));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 4u);
    const Vector3f at = m_Tilemap->CellToLocalInterpolated(m_Tilemap->GetTileAnchor());
    EXPECT_FLOAT_EQ(paths[0][0].x, at.x - 0.25f) << "the custom shape, placed at the cell";
    // A sprite with a physics shape of its own bypasses the outline cache.
    EXPECT_EQ(m_Collider->GetCachedSpriteOutlineCount(), 0u);

    // Without a custom shape the sprite's outline is traced once and kept for every cell.
    FloatPaths2D traced;
    // The return values are not checked, since only the number of cached outlines matters: two
    // cells with the same sprite leave one entry.
    m_Collider->BuildCellPaths(traced, Vector3Int(1, 0, 0), plain->GetInstanceID(), Matrix4x4f::identity, 1);
    m_Collider->BuildCellPaths(traced, Vector3Int(2, 0, 0), plain->GetInstanceID(), Matrix4x4f::identity, 1);
    EXPECT_EQ(m_Collider->GetCachedSpriteOutlineCount(), 1u);
    m_Collider->Reset();
    EXPECT_EQ(m_Collider->GetCachedSpriteOutlineCount(), 0u) << "a reset forgets the outlines";

    // A sprite that is gone gives nothing.
    const int32_t goneID = plain->GetInstanceID();
    DestroyObjectImmediate(plain);
    FloatPaths2D none;
    EXPECT_FALSE(m_Collider->BuildCellPaths(none, Vector3Int(), goneID, Matrix4x4f::identity, 1));
    DestroyObjectImmediate(shaped);
}

// The collider under a composite on the grid's static body.
class TilemapCompositeTest : public TilemapCollider2DTest
{
protected:
    void SetUp() override
    {
        TilemapCollider2DTest::SetUp();
        Rigidbody2D* body = Add<Rigidbody2D>(m_Grid->GetGameObject());
        body->ResetToDefaults();
        // The body and the composite sit on the grid object, the parent of the tilemap object that
        // carries the collider.
        body->m_BodyType = kRigidbodyStatic;
        body->OnLoaded(kDidLoadFromActivation);
        m_Composite = AddCollider<CompositeCollider2D>(m_Grid->GetGameObject());
        m_Composite->m_GeometryType = CompositeCollider2D::kPolygons;
        m_Collider->m_UsedByComposite = true;
        // The collider was attached before the body, the composite and the flag existed, so it has
        // to look for its body again. The assertion after it stops the test here if the collider
        // still keeps its shapes to itself.
        m_Collider->RefindBody();
        ASSERT_TRUE(m_Collider->FeedsComposite());
    }
    float Area() const
    {
        float total = 0;
        for (const b2Fixture* fixture : m_Composite->GetFixtures())
        {
            // The cast relies on the polygon geometry type chosen in SetUp; another kind of shape
            // would be misread.
            const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
            // Sums the signed triangles between the origin and each edge, with the modulo closing
            // the last edge. The parts outside the polygon cancel: for the box from (1, 0) to (2,
            // 1) the cross products are 0, 2, 1 and -1, and half their sum is 1. Polygons that
            // overlap would be counted twice, so a correct total also shows that the cells were
            // united.
            for (int v = 0; v < polygon.m_count; ++v)
                total += 0.5f * b2Cross(polygon.m_vertices[v], polygon.m_vertices[(v + 1) % polygon.m_count]);
        }
        return total;
    }
    // Paints the cell's grid box scaled to the width in x.
    void PaintWide(const Vector3Int& cell, float width)
    {
        TileData data;
        data.colliderType = 2;
        data.flags = 1;
        // Scales the box about its centre, so a cell at x covers x + 0.5 - width / 2 to x + 0.5 +
        // width / 2.
        data.transform.Get(0, 0) = width;
        if (m_Tilemap->GetTiles().count(cell) == 0)
        {
            Tile tile;
            tile.m_TileIndex = 0;
            ++m_Tilemap->GetTileAssetArray()[0].m_RefCount;
            m_Tilemap->GetTiles()[cell] = tile;
        }
        m_Tilemap->ApplyTileData(cell, data);
    }

    CompositeCollider2D* m_Composite = nullptr;
};

TEST_F(TilemapCompositeTest, ARemovedCellNeverCutsWhatTheOthersCover)
{
    // Two cells whose boxes are 1.5 wide overlap by 0.5.
    for (int32_t x = 0; x < 2; ++x)
        PaintWide(Vector3Int(x, 0, 0), 1.5f);
    m_Collider->LateUpdate();
    EXPECT_TRUE(m_Collider->GetFixtures().empty()) << "the composite holds the shapes";
    // The boxes span -0.25 to 1.25 and 0.75 to 2.25, so their union is 2.5 wide and 1 high.
    EXPECT_NEAR(Area(), 2.5f, 1e-3f);

    m_Tilemap->ClearTileData(Vector3Int(1, 0, 0));
    m_Collider->LateUpdate();
    // Cutting the erased box alone out of the union would leave only -0.25 to 0.75, an area of 1.
    // The strip from 0.75 to 1.25 still belongs to cell 0 and has to survive.
    EXPECT_NEAR(Area(), 1.5f, 1e-3f) << "the remaining cell keeps its whole box";
}

TEST_F(TilemapCompositeTest, OnlyTheChangedCellsAreCombinedWithWhatWasHandedOver)
{
    for (int32_t x = 0; x < 3; ++x)
        PaintWide(Vector3Int(x, 0, 0), 1.0f);
    m_Collider->LateUpdate();
    ASSERT_NEAR(Area(), 3.0f, 1e-3f);
    // A cell put into the map without a message is unknown to the collider until a whole
    // rebuild; a late update of other cells leaves it out.
    const Tile copy = m_Tilemap->GetTiles()[Vector3Int(0, 0, 0)];
    // The copied tile names the same asset, matrix and colour elements as cell 0, so each count
    // must rise with it; otherwise erasing one of the two cells could free an element that the
    // other still uses.
    ++m_Tilemap->GetTileAssetArray()[copy.m_TileIndex].m_RefCount;
    ++m_Tilemap->GetTileMatrixArray()[copy.m_TileMatrixIndex].m_RefCount;
    ++m_Tilemap->GetTileColorArray()[copy.m_TileColorIndex].m_RefCount;
    m_Tilemap->GetTiles()[Vector3Int(9, 0, 0)] = copy;

    struct Step
    {
        const char* what;
        Vector3Int cell;
        float width; // 0 erases the cell
        float area;
    };
    // The steps build on each other and start from boxes covering 0 to 3. At width 2 the middle
    // box spans 0.5 to 2.5, which its neighbours already cover, so the area stays 3. At width 4
    // the box of cell 4 spans 2.5 to 6.5 and the union reaches 6.5. Erasing it must give back 2.5
    // to 3, which belongs to cell 2.
    const Step steps[] = {
        {"erasing the middle cell keeps both neighbours whole", {1, 0, 0}, 0, 2.0f},
        {"painting it again fills the gap", {1, 0, 0}, 1, 3.0f},
        {"a wider box over its neighbours adds only its overhang", {1, 0, 0}, 2, 3.0f},
        {"narrowing it back cuts nothing the neighbours cover", {1, 0, 0}, 1, 3.0f},
        {"a cell away from the others adds its own box", {4, 0, 0}, 1, 4.0f},
        {"a box reaching over its left neighbour adds the rest", {4, 0, 0}, 4, 6.5f},
        {"erasing that box gives the neighbour it covered back", {4, 0, 0}, 0, 3.0f},
    };
    for (const Step& step : steps)
    {
        if (step.width == 0)
            m_Tilemap->ClearTileData(step.cell);
        else
            PaintWide(step.cell, step.width);
        m_Collider->LateUpdate();
        EXPECT_NEAR(Area(), step.area, 1e-3f) << step.what;
    }

    // Mask 4 asks for a whole rebuild, which reads the tilemap's cells instead of the records. It
    // finds cells 0, 1 and 2 and the silently added cell 9, hence 4.
    m_Collider->OnTilemapChanged(4);
    m_Collider->LateUpdate();
    EXPECT_NEAR(Area(), 4.0f, 1e-3f) << "a whole rebuild takes every cell";
}
} // namespace
