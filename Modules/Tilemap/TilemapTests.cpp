/*
 * Exercises tilemaps on small game object hierarchies: their link to a grid, loading and clearing,
 * tile orientation, and the script domain unload. A test builds its objects through the shared
 * fixture, drives the tilemap or a grid above it, and then compares the tilemap's answers or the
 * messages the fixture recorded. Setting up a hierarchy can send messages too, so the recorder is
 * cleared before a step whose messages are counted. The test of moves between grids needs the
 * transform dispatches running and a registered tilemap, and therefore has a fixture of its own.
 */
#include <gtest/gtest.h>

#include "Modules/Tilemap/TestTileAssetCalls.h"
#include "Modules/Tilemap/TilemapTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

TEST_F(TilemapTest, GridSettersWithoutAGridWarnAndChangeNothing)
{
    Tilemap* tilemap = MakeTilemap(MakeGameObject("Alone"));
    tilemap->GetGameObject()->Activate();
    tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_EQ(tilemap->GetParentGrid(), nullptr);
    // Capturing starts after the set-up, so the count of four warnings below covers the setters
    // alone, one for each.
    LogCapture log;
    tilemap->SetCellSize(Vector3f(2, 2, 2));
    tilemap->SetCellGap(Vector3f(1, 1, 1));
    tilemap->SetCellLayout(kHexagon);
    tilemap->SetCellSwizzle(kZYX);
    for (const char* message : {"SetCellSize failed on Tilemap as it is not attached to a Grid.", "SetCellGap failed on Tilemap as it is not attached to a Grid.",
                                "SetCellLayout failed on Tilemap as it is not attached to a Grid.", "SetCellSwizzle failed on Tilemap as it is not attached to a Grid."})
        EXPECT_EQ(log.Count(message), 1) << message;
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 4);
    // Without a grid: a unit lattice that maps everything to zero.
    EXPECT_EQ(tilemap->GetCellSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(tilemap->CellToLocal(Vector3Int(3, 4, 0)), Vector3f(0, 0, 0));
    EXPECT_EQ(tilemap->LocalToCell(Vector3f(3, 4, 0)), Vector3Int(0, 0, 0));
    EXPECT_EQ(tilemap->GetLayoutCellVertexCount(), 0);
    EXPECT_EQ(tilemap->GetLayoutCellVertices(), nullptr);
}

TEST_F(TilemapTest, LayoutQuestionsAndSettersGoToTheGrid)
{
    Grid* grid = nullptr;
    Tilemap* tilemap = MakeTilemapOnGrid(&grid);
    ASSERT_EQ(tilemap->GetParentGrid(), grid);
    tilemap->SetCellSize(Vector3f(2, 1, 1));
    EXPECT_EQ(grid->GetCellSize(), Vector3f(2, 1, 1));
    // The new cell size scales the cell position: (1, 1, 0) times (2, 1, 1) is (2, 1, 0).
    EXPECT_EQ(tilemap->CellToLocal(Vector3Int(1, 1, 0)), Vector3f(2, 1, 0));
    // The tilemap's own transform places its cells in the world.
    TransformOf(tilemap->GetGameObject())->SetLocalPosition(Vector3f(0, 10, 0));
    // The local (2, 1, 0) plus the transform's offset (0, 10, 0) gives (2, 11, 0).
    EXPECT_EQ(tilemap->CellToWorld(Vector3Int(1, 1, 0)), Vector3f(2, 11, 0));
    // The way back takes off the offset, divides by the cell size and rounds down: (2.5, 11.5)
    // becomes (2.5, 1.5), then (1.25, 1.5), and so cell (1, 1).
    EXPECT_EQ(tilemap->WorldToCell(Vector3f(2.5f, 11.5f, 0)), Vector3Int(1, 1, 0));
    EXPECT_EQ(tilemap->GetLayoutCellVertexCount(), 4);
}

TEST_F(TilemapTest, ReattachesToTheNearestEnabledGrid)
{
    GameObject* outerObject = MakeGameObject("Outer");
    Grid* outer = MakeGrid(outerObject);
    GameObject* innerObject = MakeGameObject("Inner", TransformOf(outerObject));
    Grid* inner = MakeGrid(innerObject);
    GameObject* tilemapObject = MakeGameObject("Tilemap", TransformOf(innerObject));
    Tilemap* tilemap = MakeTilemap(tilemapObject);
    // Disabled before anything is activated, so the first search already has to pass over the
    // nearer grid and settle on the outer one.
    inner->SetEnabled(false);
    tilemapObject->Activate();
    innerObject->Activate();
    outerObject->Activate();
    tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(tilemap->GetParentGrid(), outer);

    // The inner grid's message when it is enabled again makes the tilemap look again,
    // and the tilemap tells its components (mask 4).
    Messages().clear();
    inner->SetEnabled(true);
    EXPECT_EQ(tilemap->GetParentGrid(), inner);
    // Only the last message is compared, so others sent while the grid is being enabled do not
    // matter.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().kind, RecordedTilemapMessage::kChanged);
    EXPECT_EQ(Messages().back().mask, kTilemapChangedGrid);
    EXPECT_EQ(Messages().back().receiver, tilemapObject);

    inner->SetEnabled(false);
    EXPECT_EQ(tilemap->GetParentGrid(), outer);
}

TEST_F(TilemapTest, LoadAndClearTellTheComponents)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    struct LoadCase
    {
        int loadMode;
        bool sendsLoaded;
        bool startUpPending;
    };
    // In these rows the loaded message and a pending start-up exclude each other, and mode 0x8
    // brings neither.
    const LoadCase cases[] = {
        {kDefaultAwakeFromLoad, true, false},
        {0x10, true, false},
        {kInstantiateOrCreateFromCodeAwakeFromLoad, false, true},
        {0x1, false, true},
        {0x8, false, false},
    };
    for (const LoadCase& c : cases)
    {
        // The cases share one tilemap, so each begins from the defaults. Mode 0x8 runs right after
        // 0x1, which leaves a start-up pending, and must still end with none.
        tilemap->ResetToDefaults();
        Messages().clear();
        tilemap->OnLoaded(c.loadMode);
        const bool sent = !Messages().empty() && Messages().back().mask == kTilemapChangedLoaded;
        EXPECT_EQ(sent, c.sendsLoaded) << c.loadMode;
        EXPECT_EQ(tilemap->IsStartUpPending(), c.startUpPending) << c.loadMode;
    }

    // Tiles, colors and origin are filled directly, without messages, so that clearing has
    // something to undo in each of them.
    tilemap->GetTiles()[Vector3Int(1, 2, 3)] = Tile();
    tilemap->GetTileColorArray().push_back({1, ColorRGBAf(1, 1, 1, 1)});
    tilemap->SetOrigin(Vector3Int(-1, -1, 0));
    Messages().clear();
    tilemap->ClearAllTiles();
    EXPECT_TRUE(tilemap->GetTiles().empty());
    EXPECT_TRUE(tilemap->GetTileColorArray().empty());
    EXPECT_EQ(tilemap->GetOrigin(), Vector3Int(0, 0, 0));
    // The size of an empty map keeps a depth of 1; only x and y drop to 0.
    EXPECT_EQ(tilemap->GetSize(), Vector3Int(0, 0, 1));
    // Clearing is announced by exactly one message, with the mask for the whole map.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].mask, kTilemapChangedAll);
}

TEST_F(TilemapTest, OrientationPresetsRotateTheTileAxes)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    struct OrientationCase
    {
        int32_t orientation;
        Vector3f x, y, z;
    };
    // Each row gives the images of the x, y and z axes. In every row the image of x crossed with
    // that of y is that of z, so the presets are pure rotations and mirror nothing. Row 1, for
    // example, keeps x, turns y to z and z to -y.
    const OrientationCase cases[] = {
        {0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {1, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {2, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {3, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {4, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {5, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const OrientationCase& c : cases)
    {
        tilemap->SetTileOrientation(c.orientation);
        const Matrix4x4f matrix = tilemap->GetTileOrientationMatrix();
        EXPECT_EQ(matrix.MultiplyVector3(Vector3f(1, 0, 0)), c.x) << c.orientation;
        EXPECT_EQ(matrix.MultiplyVector3(Vector3f(0, 1, 0)), c.y) << c.orientation;
        EXPECT_EQ(matrix.MultiplyVector3(Vector3f(0, 0, 1)), c.z) << c.orientation;
    }
    Matrix4x4f custom = Matrix4x4f::identity;
    // Row 0, column 3 holds the x translation; the 5 makes the custom matrix easy to recognise
    // afterwards.
    custom.Get(0, 3) = 5.0f;
    tilemap->SetTileOrientationMatrix(custom);
    // Orientation 6 selects the custom matrix. It is chosen after the matrix is set, which shows
    // that the switch keeps the stored matrix.
    tilemap->SetTileOrientation(6);
    EXPECT_EQ(tilemap->GetTileOrientationMatrix().Get(0, 3), 5.0f);
}

namespace
{
// With the transform dispatches running, so that the class start-up registers the
// tilemap's hierarchy system.
class TilemapHierarchyTest : public TilemapTest
{
protected:
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the
    // dispatches exist for the whole life of the test's objects.
    ScopedTransformDispatches m_Dispatches;
};
} // namespace

TEST_F(TilemapHierarchyTest, MovingUnderAnotherGridAttachesToIt)
{
    // A value of -1 would mean that the hierarchy system was not registered, and the checks below
    // could then not hold.
    ASSERT_NE(Tilemap::kSystemParentHierarchy, -1);
    Grid* first = nullptr;
    Tilemap* tilemap = MakeTilemapOnGrid(&first);
    // Registration is what lets the tilemap hear of hierarchy changes; the last part of the test
    // removes it and expects the same move to go unnoticed.
    tilemap->RegisterWithManager();
    ASSERT_EQ(tilemap->GetParentGrid(), first);
    GameObject* otherObject = MakeGameObject("Other grid");
    Grid* other = MakeGrid(otherObject);
    otherObject->Activate();

    // No update step runs between the move and the checks, and nothing tells the tilemap to search
    // again.
    TransformOf(tilemap->GetGameObject())->SetParent(TransformOf(otherObject));
    EXPECT_EQ(tilemap->GetParentGrid(), other);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().mask, kTilemapChangedGrid);

    // Out of every grid: none.
    TransformOf(tilemap->GetGameObject())->SetParent(nullptr);
    EXPECT_EQ(tilemap->GetParentGrid(), nullptr);

    // Unregistered, it no longer listens.
    tilemap->UnregisterFromManager();
    TransformOf(tilemap->GetGameObject())->SetParent(TransformOf(otherObject));
    EXPECT_EQ(tilemap->GetParentGrid(), nullptr);
}

TEST_F(TilemapTest, TheScriptDomainUnloadLetsTheTileCallsForgetTheirState)
{
    TestTileAssetCalls calls;
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    // One unload has to reach the tile calls exactly once.
    EXPECT_EQ(calls.forgotten, 1);
}
