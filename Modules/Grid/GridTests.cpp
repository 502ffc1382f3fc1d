/*
 * Exercises the grid on real game objects: coordinate conversion, clamping in the setters, repair
 * of stored values, reading back from a stream, and which changes send the grid message. A handler
 * registered on the transform type appends each receiver to one shared list. A test therefore
 * clears that list, makes its change, and then compares the number or the order of the receivers.
 * Grids from MakeActiveGrid start with default values, on an activated game object and with the
 * list already empty.
 */
#include "Modules/Grid/Grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Grid/GridMessages.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The game objects that received the grid message, in order (through their transforms,
// which every game object has exactly once).
std::vector<GameObject*> s_GridMessageReceivers;

// The unchecked cast holds because the handler is registered for the transform type alone.
void RecordGridMessage(Object* receiver, int32_t, const void*)
{
    s_GridMessageReceivers.push_back(static_cast<Transform*>(receiver)->GetGameObject());
}

class GridTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterGridLayoutClass();
        RegisterGridClass();
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetGridDimensionsChangedMessage(), &RecordGridMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The list outlives a single test, so receivers recorded by an earlier one are dropped
        // before the next begins.
        s_GridMessageReceivers.clear();
    }
    Grid* MakeGrid(GameObject* gameObject)
    {
        Grid* grid = Add<Grid>(gameObject);
        grid->ResetToDefaults();
        return grid;
    }
    Grid* MakeActiveGrid()
    {
        GameObject* gameObject = MakeGameObject("Grid");
        Grid* grid = MakeGrid(gameObject);
        gameObject->Activate();
        // Cleared after the activation, so that messages sent while the grid is being set up are
        // not counted by the test.
        s_GridMessageReceivers.clear();
        return grid;
    }
};

// Compares with a tolerance, for results that come out of divisions and need not be exact to the
// last bit.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

TEST_F(GridTest, SwizzleMapsLayoutAxesOntoLocalAxes)
{
    Grid* grid = MakeActiveGrid();
    grid->SetCellSize(Vector3f(1, 2, 3));
    grid->SetCellSwizzle(kYZX);
    // Layout position (a, b, c) = (1, 4, 9) becomes local (b, c, a).
    EXPECT_EQ(grid->CellToLocal(Vector3Int(1, 2, 3)), Vector3f(4, 9, 1));
    // The inverse turns (4, 9, 1) back into layout position (1, 4, 9) and divides by the size (1,
    // 2, 3), which gives the cell again.
    EXPECT_EQ(grid->LocalToCell(Vector3f(4, 9, 1)), Vector3Int(1, 2, 3));
    // The interpolated inverse stays in cell space.
    ExpectNear(grid->LocalToCellInterpolated(Vector3f(5, 7.5f, 1.5f)), Vector3f(1.5f, 2.5f, 2.5f));
    // Bounds swizzle both the centre and the extent.
    const AABB bounds = grid->GetBoundsLocal(Vector3Int(1, 0, 0));
    // Cell (1, 0, 0) lies at layout position (1, 0, 0), and kYZX moves that first component to
    // local z.
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 1));
    EXPECT_EQ(bounds.m_Extent, Vector3f(1, 1.5f, 0.5f));
}

TEST_F(GridTest, WorldQueriesGoThroughTheTransform)
{
    Grid* grid = MakeActiveGrid();
    TransformOf(grid->GetGameObject())->SetPosition(Vector3f(10, 0, 0));
    TransformOf(grid->GetGameObject())->SetLocalScale(Vector3f(2, 2, 2));
    // Cell (1, 2, 0) is local (1, 2, 0) at the default size; scaling by 2 gives (2, 4, 0) and the
    // position adds 10 to x.
    EXPECT_EQ(grid->CellToWorld(Vector3Int(1, 2, 0)), Vector3f(12, 4, 0));
    // Going back, (12.5, 4.5) less the position and halved is local (1.25, 2.25), which falls in
    // cell (1, 2).
    EXPECT_EQ(grid->WorldToCell(Vector3f(12.5f, 4.5f, 0)), Vector3Int(1, 2, 0));
    // Block bounds: a 3 x 2 block from (1, 1) spans local (1, 1) to (4, 3).
    const AABB block = grid->GetBoundsLocal(Vector3f(1, 1, 0), Vector3f(3, 2, 1));
    // Block bounds stay in local space, so the position of 10 and the scale of 2 do not show in
    // them.
    EXPECT_EQ(block.m_Center, Vector3f(2.5f, 2, 0.5f));
    EXPECT_EQ(block.m_Extent, Vector3f(1.5f, 1, 0.5f));
}

TEST_F(GridTest, SettersClampAndIgnoreNonFiniteValues)
{
    struct GapCase
    {
        Vector3f size;
        Vector3f gap;
        Vector3f stored;
    };
    const GapCase gaps[] = {
        {{1, 1, 1}, {-2, 0, 0}, {-1, 0, 0}},
        {{2, 0.5f, 1}, {-3, -1, 4}, {-2, -0.5f, 4}},
        {{1, 1, 1}, {0.25f, 0.5f, 0}, {0.25f, 0.5f, 0}},
    };
    Grid* grid = MakeActiveGrid();
    for (const GapCase& c : gaps)
    {
        // The size is set before the gap because it decides the lower limit of the gap: with size
        // (2, 0.5, 1) a gap of (-3, -1, 4) is stored as (-2, -0.5, 4).
        grid->SetCellSize(c.size);
        grid->SetCellGap(c.gap);
        EXPECT_EQ(grid->GetCellGap(), c.stored);
    }
    grid->SetCellSize(Vector3f(-1, 2, 3));
    EXPECT_EQ(grid->GetCellSize(), Vector3f(0, 2, 3));
    s_GridMessageReceivers.clear();
    grid->SetCellSize(Vector3f(std::nanf(""), 1, 1));
    grid->SetCellGap(Vector3f(0, INFINITY, 0));
    // One non-finite component refuses the whole vector: the two valid ones in the call above are
    // not taken over either. The gap likewise keeps the value from the last row of the table.
    EXPECT_EQ(grid->GetCellSize(), Vector3f(0, 2, 3));
    EXPECT_EQ(grid->GetCellGap(), Vector3f(0.25f, 0.5f, 0));
    EXPECT_TRUE(s_GridMessageReceivers.empty());
}

TEST_F(GridTest, HexagonGridsHaveNoGap)
{
    Grid* grid = MakeActiveGrid();
    grid->SetCellGap(Vector3f(0.5f, 0.5f, 0));
    grid->SetCellLayout(kHexagon);
    // Switching to the hexagonal layout zeroes a gap that was stored under the earlier layout.
    EXPECT_EQ(grid->GetCellGap(), Vector3f(0, 0, 0));
    LogCapture log;
    s_GridMessageReceivers.clear();
    grid->SetCellGap(Vector3f(0.5f, 0, 0));
    EXPECT_EQ(grid->GetCellGap(), Vector3f(0, 0, 0));
    EXPECT_EQ(log.Count("SetCellGap is not supported in Hexagon layout"), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    // The refused gap still counts as a change to the lattice, so one message goes out beside the
    // warning.
    EXPECT_EQ(s_GridMessageReceivers.size(), 1u);
}

TEST_F(GridTest, LayoutOutsideTheTableIsRefused)
{
    Grid* grid = MakeActiveGrid();
    // A layout other than the default is chosen first, so that keeping the current layout can be
    // told apart from falling back to kRectangle.
    grid->SetCellLayout(kIsometric);
    for (int32_t layout : {4, -1, 1000000})
    {
        // A new capture for each value keeps the count at the one error that this call logs.
        LogCapture log;
        s_GridMessageReceivers.clear();
        grid->SetCellLayout(layout);
        EXPECT_EQ(grid->GetCellLayout(), kIsometric) << layout;
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1) << layout;
        EXPECT_TRUE(s_GridMessageReceivers.empty()) << layout;
    }
    // The kept layout is also still the one that computes: in a rectangular grid of size 1 this
    // cell would lie at (1, 0, 0).
    EXPECT_EQ(grid->CellToLocal(Vector3Int(1, 0, 0)), Vector3f(0.5f, 0.5f, 0));
}

TEST_F(GridTest, WhichChangesNotify)
{
    Grid* grid = MakeActiveGrid();
    struct NotifyCase
    {
        const char* name;
        void (*change)(Grid&);
        size_t messages;
    };
    // The rows run in order on one grid, so each starts from the state the row before it left.
    // After "disable" the grid stays disabled, which means the load rows show that loading
    // notifies without the grid being enabled.
    const NotifyCase cases[] = {
        {"same swizzle", [](Grid& g) { g.SetCellSwizzle(g.GetCellSwizzle()); }, 1},
        {"same layout", [](Grid& g) { g.SetCellLayout(g.GetCellLayout()); }, 0},
        {"new layout", [](Grid& g) { g.SetCellLayout(kIsometric); }, 1},
        {"same size", [](Grid& g) { g.SetCellSize(g.GetCellSize()); }, 1},
        {"enable while enabled", [](Grid& g) { g.SetEnabled(true); }, 1},
        // Unregistering notifies, and so does the setter.
        {"disable", [](Grid& g) { g.SetEnabled(false); }, 2},
        {"load mode 0", [](Grid& g) { g.OnLoaded(0); }, 1},
        {"load from code", [](Grid& g) { g.OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad); }, 1},
        {"load mode 0x10", [](Grid& g) { g.OnLoaded(0x10); }, 1},
        {"activation load", [](Grid& g) { g.OnLoaded(kActivateAwakeFromLoad); }, 0},
    };
    for (const NotifyCase& c : cases)
    {
        s_GridMessageReceivers.clear();
        c.change(*grid);
        EXPECT_EQ(s_GridMessageReceivers.size(), c.messages) << c.name;
    }
}

// Builds a root with three children in the order Plain, Nested, Last, where Plain and Nested have
// one child each, and Nested carries a grid of its own.
TEST_F(GridTest, NestedEnabledGridOwnsItsSubtree)
{
    Grid* outer = MakeActiveGrid();
    GameObject* root = outer->GetGameObject();
    GameObject* plain = MakeGameObject("Plain", TransformOf(root));
    GameObject* plainChild = MakeGameObject("PlainChild", TransformOf(plain));
    GameObject* nested = MakeGameObject("Nested", TransformOf(root));
    Grid* inner = MakeGrid(nested);
    GameObject* nestedChild = MakeGameObject("NestedChild", TransformOf(nested));
    GameObject* last = MakeGameObject("Last", TransformOf(root));
    root->Activate();

    s_GridMessageReceivers.clear();
    outer->NotifyGridDimensionsChanged();
    // Receivers come parent first and depth first. Nested and its child are left out while the
    // inner grid is enabled, yet the walk goes on to the sibling after them.
    EXPECT_EQ(s_GridMessageReceivers, (std::vector<GameObject*>{root, plain, plainChild, last}));

    inner->SetEnabled(false);
    s_GridMessageReceivers.clear();
    outer->NotifyGridDimensionsChanged();
    // With the inner grid disabled its game object no longer stops the message, and the subtree
    // appears at its place in the hierarchy order.
    EXPECT_EQ(s_GridMessageReceivers, (std::vector<GameObject*>{root, plain, plainChild, nested, nestedChild, last}));
}

TEST_F(GridTest, CheckConsistencyRepairsStoredValues)
{
    struct RepairCase
    {
        const char* name;
        Vector3f size, gap;
        int32_t layout, swizzle;
        Vector3f repairedSize, repairedGap;
        int32_t repairedLayout, repairedSwizzle;
    };
    const float nan = std::nanf("");
    // The second row depends on the size being repaired before the gap: size (-1, 2, 1) becomes
    // (0, 2, 1), whose negative is the limit for the gap (-1, -3, 0), so (0, -2, 0) remains.
    // Layout 7 and swizzle -2 both fall back to 0.
    const RepairCase cases[] = {
        {"non-finite size", {nan, 1, 1}, {0, 0, 0}, 0, 0, {1, 1, 1}, {0, 0, 0}, 0, 0},
        {"negative size, gap below it", {-1, 2, 1}, {-1, -3, 0}, 0, 0, {0, 2, 1}, {0, -2, 0}, 0, 0},
        {"non-finite gap", {1, 1, 1}, {0, INFINITY, 0}, 2, 5, {1, 1, 1}, {0, 0, 0}, 2, 5},
        {"hexagon gap", {1, 1, 1}, {0.5f, 0, 0}, 1, 0, {1, 1, 1}, {0, 0, 0}, 1, 0},
        {"layout and swizzle out of range", {1, 1, 1}, {0.5f, 0, 0}, 7, -2, {1, 1, 1}, {0.5f, 0, 0}, 0, 0},
    };
    for (const RepairCase& c : cases)
    {
        GameObject* gameObject = MakeGameObject("Stored");
        Grid* stored = MakeGrid(gameObject);
        // Written and read back as a stream, so the bad values reach the fields unchecked.
        StreamWriteTransfer writer(0);
        // The qualified call bypasses the override and writes only the part below Grid. The eight
        // values that follow must keep the order in which the grid reads them: size, gap, layout,
        // swizzle.
        stored->GridLayout::WriteToStream(writer);
        writer.Write(c.size.x); writer.Write(c.size.y); writer.Write(c.size.z);
        writer.Write(c.gap.x); writer.Write(c.gap.y); writer.Write(c.gap.z);
        writer.Write(c.layout); writer.Write(c.swizzle);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        stored->ReadFromStream(reader);
        stored->CheckConsistency();
        EXPECT_EQ(stored->GetCellSize(), c.repairedSize) << c.name;
        EXPECT_EQ(stored->GetCellGap(), c.repairedGap) << c.name;
        EXPECT_EQ(stored->GetCellLayout(), c.repairedLayout) << c.name;
        EXPECT_EQ(stored->GetCellSwizzle(), c.repairedSwizzle) << c.name;
    }
}

TEST_F(GridTest, CheckedReadKeepsMissingFields)
{
    Grid* grid = MakeActiveGrid();
    // None of the four values equals its default, so finding them in the loaded grid proves that
    // they came out of the bytes.
    grid->SetCellSize(Vector3f(2, 3, 4));
    grid->SetCellGap(Vector3f(0.5f, 0, 0));
    grid->SetCellLayout(kIsometricZAsY);
    grid->SetCellSwizzle(kZXY);
    TypeTree tree;
    {
        // The tree is built from the same grid that writes the bytes below, so it describes
        // exactly the fields that the stream holds.
        TypeTreeTransfer build(tree, 0, grid, sizeof(Grid));
        build.BeginField("Base", "Grid", grid, 0);
        grid->BuildTypeTree(build);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    grid->WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    Grid* loaded = MakeGrid(MakeGameObject("Loaded"));
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
    EXPECT_EQ(loaded->GetCellSize(), Vector3f(2, 3, 4));
    EXPECT_EQ(loaded->GetCellGap(), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(loaded->GetCellLayout(), kIsometricZAsY);
    EXPECT_EQ(loaded->GetCellSwizzle(), kZXY);
}
