// The grid group: column and row counts from the constraint or the room, the start
// corner and axis, and children anchored at the upper left with the cell's size.

#include "ScriptApi/UI/GridLayoutGroup.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using NuvroEngine::RectTransform;
using NuvroEngine::Vector2;

// Gives the tests a fresh script domain and a fake host, and gathers the steps they share:
// building a grid with children, running one layout pass, and reading where a cell ended up. A
// grid has no positions worth checking until LayOut has run on it.
class GridLayoutGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain has to exist before the host, because the host creates script objects in it.
        ScriptRuntime::InitializeDomain("Grid layout tests");
        host = std::make_unique<FakeUIHost>();
    }
    void TearDown() override
    {
        // Static layout state is cleared first, then the host goes while the domain still runs,
        // and the domain is shut down last. Shutting down earlier would leave the host releasing
        // objects of a domain that is gone.
        LayoutRebuilder::ResetForTests();
        RectTransform::ResetReapplyDrivenProperties();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // A grid group of the size with the number of children.
    Ref<GridLayoutGroup> NewGrid(float width, float height, int children)
    {
        Ref<GameObject> object = host->NewRectGameObject(NuvroEngine::Rect{0, 0, width, height}, NuvroEngine::Vector3{0, 0, 0});
        Ref<GridLayoutGroup> grid = host->AddComponent<GridLayoutGroup>(object.Get());
        // Children start at 10 by 10, so a later size of 100 can only have come from the grid's
        // cell size.
        for (int i = 0; i < children; ++i)
            host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 10}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, object.Get());
        return grid;
    }
    // Runs one full pass, horizontal before vertical. The row count follows from the column count
    // when the room decides, so the widths are settled before the heights are asked for.
    static void LayOut(LayoutGroup& group)
    {
        group.CalculateLayoutInputHorizontal();
        group.SetLayoutHorizontal();
        group.CalculateLayoutInputVertical();
        group.SetLayoutVertical();
    }
    // The left and top insets of a child of pivot (0.5, 0.5) placed from the upper left.
    static Vector2 CellOrigin(const Ref<GridLayoutGroup>& grid, int index)
    {
        // The pivot is the child's centre and y grows upward from the upper anchor. A child of
        // size 100 centred at (150, -50) gives a left inset of 150 - 50 = 100 and a top inset of
        // 50 - 50 = 0.
        RectTransform* child = (*grid->rectChildren().Get())[index].Get();
        const Vector2 position = child->anchoredPosition();
        const Vector2 size = child->sizeDelta();
        return Vector2{position.x - size.x * 0.5f, -position.y - size.y * 0.5f};
    }

    std::unique_ptr<FakeUIHost> host;
    RecordingLayoutRebuildRequests requests;
};

TEST_F(GridLayoutGroupTest, Defaults)
{
    Ref<GridLayoutGroup> grid = NewGrid(100, 100, 0);
    EXPECT_EQ(GridLayoutGroup::Corner::UpperLeft, grid->startCorner());
    EXPECT_EQ(GridLayoutGroup::Axis::Horizontal, grid->startAxis());
    EXPECT_EQ(100.0f, grid->cellSize().x);
    EXPECT_EQ(100.0f, grid->cellSize().y);
    EXPECT_EQ(0.0f, grid->spacing().x);
    EXPECT_EQ(GridLayoutGroup::Constraint::Flexible, grid->constraint());
    EXPECT_EQ(2, grid->constraintCount());
    // A count of zero is raised to one, so a fixed constraint has at least one line to divide the
    // children by.
    grid->set_constraintCount(0);
    EXPECT_EQ(1, grid->constraintCount());
    // An empty grid lays out without dividing by nothing.
    LayOut(*grid.Get());
    EXPECT_EQ(0, grid->rectChildren()->Count());
}

TEST_F(GridLayoutGroupTest, FlexibleCountsComeFromTheRoomAndTheCornerMirrorsTheCells)
{
    // Child 0 shows the start corner and child 1 shows the direction of filling. With two columns
    // and three rows of 100, the lower right cell has its origin at (100, 200), and the next one
    // along the row is at (0, 200).
    const struct
    {
        const char* what;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        // Where child 0 and child 1 sit (left and top insets).
        Vector2 first;
        Vector2 second;
    } cases[] = {
        {"upper left, rows first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal, {0, 0}, {100, 0}},
        {"lower right, rows first", GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Horizontal, {100, 200}, {0, 200}},
        {"upper left, columns first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical, {0, 0}, {0, 100}},
    };
    for (const auto& c : cases)
    {
        Ref<GridLayoutGroup> grid = NewGrid(250, 300, 5);
        grid->set_startCorner(c.corner);
        grid->set_startAxis(c.axis);
        LayOut(*grid.Get());
        // floor(250.001 / 100) = 2 columns, then 3 rows.
        EXPECT_EQ(100.0f, grid->minWidth()) << c.what;
        // The preferred width asks for three columns although two fit into 250: it does not depend
        // on the room the grid was given.
        EXPECT_EQ(300.0f, grid->preferredWidth()) << c.what;
        EXPECT_EQ(-1.0f, grid->flexibleWidth()) << c.what;
        EXPECT_EQ(300.0f, grid->preferredHeight()) << c.what;
        const Vector2 first = CellOrigin(grid, 0);
        const Vector2 second = CellOrigin(grid, 1);
        EXPECT_EQ(c.first.x, first.x) << c.what;
        EXPECT_EQ(c.first.y, first.y) << c.what;
        EXPECT_EQ(c.second.x, second.x) << c.what;
        EXPECT_EQ(c.second.y, second.y) << c.what;
        for (int i = 0; i < 5; ++i)
        {
            RectTransform* child = (*grid->rectChildren().Get())[i].Get();
            // Whatever the start corner, the children are anchored at the upper left, which
            // CellOrigin relies on.
            EXPECT_EQ(0.0f, host->AnchorMin(child).x) << c.what;
            EXPECT_EQ(1.0f, host->AnchorMax(child).y) << c.what;
            EXPECT_EQ(100.0f, child->sizeDelta().x) << c.what;
            EXPECT_EQ(100.0f, child->sizeDelta().y) << c.what;
        }
    }
}

TEST_F(GridLayoutGroupTest, FixedCountsDecideTheOtherCount)
{
    const struct
    {
        const char* what;
        GridLayoutGroup::Constraint constraint;
        int32_t count;
        float preferredWidth;
        float preferredHeight;
    } cases[] = {
        {"two fixed rows of five: three columns", GridLayoutGroup::Constraint::FixedRowCount, 2, 300, 200},
        {"two fixed columns of five: three rows", GridLayoutGroup::Constraint::FixedColumnCount, 2, 200, 300},
    };
    for (const auto& c : cases)
    {
        // A room of 1000 by 1000 would hold all five cells in one row, so the expected sizes can
        // only come from the constraint.
        Ref<GridLayoutGroup> grid = NewGrid(1000, 1000, 5);
        grid->set_constraint(c.constraint);
        grid->set_constraintCount(c.count);
        LayOut(*grid.Get());
        EXPECT_EQ(c.preferredWidth, grid->preferredWidth()) << c.what;
        EXPECT_EQ(c.preferredHeight, grid->preferredHeight()) << c.what;
        // The last child sits in the last cell its line allows.
        const Vector2 last = CellOrigin(grid, 4);
        // Index 4 with three columns is column 1, row 1, hence (100, 100). With two columns it is
        // column 0, row 2, hence (0, 200).
        if (c.constraint == GridLayoutGroup::Constraint::FixedRowCount)
        {
            EXPECT_EQ(100.0f, last.x) << c.what;
            EXPECT_EQ(100.0f, last.y) << c.what;
        }
        else
        {
            EXPECT_EQ(0.0f, last.x) << c.what;
            EXPECT_EQ(200.0f, last.y) << c.what;
        }
    }
}
} // namespace
} // namespace NuvroEngine::UI
