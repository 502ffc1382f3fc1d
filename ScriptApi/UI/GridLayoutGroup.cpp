/*
 * Sizes and places the children of a layout group as a grid of equal cells, then registers the
 * group and its enums with the script runtime. The two input methods turn a column or row count
 * into the space the group asks for; the two layout methods share SetCellsAlongAxis, which sizes
 * children on the horizontal pass and positions them on the vertical one. All of them read the
 * child list m_RectChildren and the grid settings. The vertical steps depend on the group's real
 * width, so the horizontal pass has to be finished before them.
 */
#include "ScriptApi/UI/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine::UI
{
namespace
{
int32_t CeilCells(float value)
{
    return static_cast<int32_t>(std::ceil(value));
}
} // namespace

// The fields have no initialisers in the class, so their defaults come from here. The constraint
// count of 2 plays no part while the constraint is Flexible.
void GridLayoutGroup::ctor()
{
    m_StartCorner = Corner::UpperLeft;
    m_StartAxis = Axis::Horizontal;
    m_CellSize = NuvroEngine::Vector2{100, 100};
    m_Spacing = NuvroEngine::Vector2{0, 0};
    m_Constraint = Constraint::Flexible;
    m_ConstraintCount = 2;
    LayoutGroup::ctor();
}

void GridLayoutGroup::set_cellSize(NuvroEngine::Vector2 value)
{
    // Setting an equal size returns early, so it does not mark the layout dirty. Assigning
    // m_CellSize directly skips both this test and SetDirty.
    if (m_CellSize.x == value.x && m_CellSize.y == value.y)
        return;
    m_CellSize = value;
    SetDirty();
}

void GridLayoutGroup::set_spacing(NuvroEngine::Vector2 value)
{
    if (m_Spacing.x == value.x && m_Spacing.y == value.y)
        return;
    m_Spacing = value;
    SetDirty();
}

// A row of n cells has only n - 1 gaps, so one spacing is added to the length before dividing by
// the cell step. With length 320, no padding, cells of 100 and spacing 10, 330 / 110 gives 3
// cells. The 0.001 keeps an exact fit from being floored to one cell fewer by float rounding, and
// the result is at least 1 even when no cell fits.
int32_t GridLayoutGroup::CellsFitting(float length, float padding, float cell, float spacing) const
{
    // A step of zero or less never uses up the length, so the count is unbounded; callers must
    // limit it before doing arithmetic with it.
    if (cell + spacing <= 0)
        return INT32_MAX;
    return std::max(1, static_cast<int32_t>(std::floor((length - padding + spacing + 0.001f) / (cell + spacing))));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t count = m_RectChildren->Count();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        minColumns = preferredColumns = m_ConstraintCount;
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        // Subtracting 0.001 stops a quotient that rounds just above a whole number from adding a
        // column: 6 children in 3 rows give 1.999, so 2 columns, while 7 give 2.332, so 3. The
        // division needs a count of at least one, the floor that set_constraintCount applies.
        minColumns = preferredColumns = CeilCells(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f);
    }
    else
    {
        minColumns = 1;
        // Prefers a grid close to square: 10 children give a root of about 3.16, so 4 columns.
        preferredColumns = CeilCells(std::sqrt(static_cast<float>(count)));
    }
    const float padding = static_cast<float>(m_Padding->horizontal());
    // Each column brings one spacing with it and the surplus one is taken off: 3 columns of 100
    // with spacing 10 need 110 * 3 - 10 = 320 plus padding.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t count = m_RectChildren->Count();
    int32_t rows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        rows = CeilCells(static_cast<float>(count) / static_cast<float>(m_ConstraintCount) - 0.001f);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        rows = m_ConstraintCount;
    }
    else
    {
        // The row count follows from how many columns fit the current width, so a stale width here
        // would give the wrong height.
        const float width = rectTransform()->rect().size().x;
        const int32_t cellsX = CellsFitting(width, static_cast<float>(m_Padding->horizontal()), m_CellSize.x, m_Spacing.x);
        rows = CeilCells(static_cast<float>(count) / static_cast<float>(cellsX));
    }
    const float size = static_cast<float>(m_Padding->vertical()) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) - m_Spacing.y;
    // Minimum and preferred height are the same, because the row count is already settled.
    SetLayoutInputForAxis(size, size, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal()
{
    SetCellsAlongAxis(0);
}

void GridLayoutGroup::SetLayoutVertical()
{
    SetCellsAlongAxis(1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t count = m_RectChildren->Count();
    if (axis == 0)
    {
        // Sizes and anchors only; every position is set with the vertical axis.
        for (int32_t i = 0; i < count; ++i)
        {
            // Anchor (0, 1) is the parent's upper left corner. Both dimensions of the cell size
            // are applied in this pass, so the vertical pass does not depend on the children's
            // earlier sizes.
            NuvroEngine::RectTransform* rect = (*m_RectChildren.Get())[i].Get();
            m_Tracker.push_back(kDrivenSizeDeltaX | kDrivenSizeDeltaY);
            rect->set_anchorMin(NuvroEngine::Vector2{0, 1});
            rect->set_anchorMax(NuvroEngine::Vector2{0, 1});
            rect->set_sizeDelta(m_CellSize);
        }
        return;
    }

    const NuvroEngine::Vector2 size = rectTransform()->rect().size();
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = m_ConstraintCount;
        cellCountY = CeilCells(static_cast<float>(count) / static_cast<float>(cellCountX) - 0.001f);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = m_ConstraintCount;
        cellCountX = CeilCells(static_cast<float>(count) / static_cast<float>(cellCountY) - 0.001f);
    }
    else
    {
        cellCountX = CellsFitting(size.x, static_cast<float>(m_Padding->horizontal()), m_CellSize.x, m_Spacing.x);
        cellCountY = CellsFitting(size.y, static_cast<float>(m_Padding->vertical()), m_CellSize.y, m_Spacing.y);
    }

    // The corner's number holds two flags: the remainder by 2 means right, the quotient means
    // lower. LowerRight, 3, gives 1 and 1, so renumbering the enum would break this.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    // Lines are at least one cell long, so an empty group divides by nothing.
    int32_t cellsPerMainAxis = 1;
    int32_t actualCellCountX = 1;
    int32_t actualCellCountY = 1;
    const auto linesFor = [count](int32_t perLine) { return std::max(1, CeilCells(static_cast<float>(count) / static_cast<float>(perLine))); };
    if (m_StartAxis == Axis::Horizontal)
    {
        // cellsPerMainAxis decides where a line wraps, while the actual counts describe the block
        // in use. Limiting those by the child count and the lines needed keeps an unbounded fit
        // out of the size arithmetic. The inner maximum of 1 matters for an empty group, since
        // std::clamp requires its upper bound not to be below its lower one.
        cellsPerMainAxis = std::max(1, cellCountX);
        actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
        actualCellCountY = std::clamp(cellCountY, 1, linesFor(cellsPerMainAxis));
    }
    else
    {
        cellsPerMainAxis = std::max(1, cellCountY);
        actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
        actualCellCountX = std::clamp(cellCountX, 1, linesFor(cellsPerMainAxis));
    }

    // Space taken by the cells and the gaps between them, without padding; the start offsets are
    // worked out from it.
    const NuvroEngine::Vector2 requiredSpace{static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
                                             static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y};
    const float startX = GetStartOffset(0, requiredSpace.x);
    const float startY = GetStartOffset(1, requiredSpace.y);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t positionX = 0;
        int32_t positionY = 0;
        // With 3 cells per line, child 5 lands at column 2, row 1 on the horizontal axis, and at
        // column 1, row 2 on the vertical axis.
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Starting from the right or the bottom mirrors the index within the block: in 3 columns,
        // column 0 becomes 2.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        NuvroEngine::RectTransform* rect = (*m_RectChildren.Get())[i].Get();
        SetChildAlongAxis(rect, 0, startX + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX), m_CellSize.x);
        SetChildAlongAxis(rect, 1, startY + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY), m_CellSize.y);
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::GridLayoutGroup;

NUVRO_SCRIPT_STRUCT(GridLayoutGroup::Corner, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GridLayoutGroup/Corner")
{
    c.EnumValue("UpperLeft", GridLayoutGroup::Corner::UpperLeft);
    c.EnumValue("UpperRight", GridLayoutGroup::Corner::UpperRight);
    c.EnumValue("LowerLeft", GridLayoutGroup::Corner::LowerLeft);
    c.EnumValue("LowerRight", GridLayoutGroup::Corner::LowerRight);
}
NUVRO_SCRIPT_STRUCT(GridLayoutGroup::Axis, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GridLayoutGroup/Axis")
{
    c.EnumValue("Horizontal", GridLayoutGroup::Axis::Horizontal);
    c.EnumValue("Vertical", GridLayoutGroup::Axis::Vertical);
}
NUVRO_SCRIPT_STRUCT(GridLayoutGroup::Constraint, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GridLayoutGroup/Constraint")
{
    c.EnumValue("Flexible", GridLayoutGroup::Constraint::Flexible);
    c.EnumValue("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount);
    c.EnumValue("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
}

// Scripts reach properties through the get_ and set_ names, so those writes go through the
// setters' checks, whereas the fields are registered as direct member pointers.
NUVRO_SCRIPT_CLASS(GridLayoutGroup, NuvroEngine::UI::LayoutGroup, "NuvroEngine.UI.dll", "NuvroEngine.UI", "GridLayoutGroup")
{
    c.Field("m_StartCorner", &GridLayoutGroup::m_StartCorner);
    c.Field("m_StartAxis", &GridLayoutGroup::m_StartAxis);
    c.Field("m_CellSize", &GridLayoutGroup::m_CellSize);
    c.Field("m_Spacing", &GridLayoutGroup::m_Spacing);
    c.Field("m_Constraint", &GridLayoutGroup::m_Constraint);
    c.Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount);
    c.Method("get_startCorner", &GridLayoutGroup::startCorner);
    c.Method("set_startCorner", &GridLayoutGroup::set_startCorner);
    c.Method("get_startAxis", &GridLayoutGroup::startAxis);
    c.Method("set_startAxis", &GridLayoutGroup::set_startAxis);
    c.Method("get_cellSize", &GridLayoutGroup::cellSize);
    c.Method("set_cellSize", &GridLayoutGroup::set_cellSize);
    c.Method("get_spacing", &GridLayoutGroup::spacing);
    c.Method("set_spacing", &GridLayoutGroup::set_spacing);
    c.Method("get_constraint", &GridLayoutGroup::constraint);
    c.Method("set_constraint", &GridLayoutGroup::set_constraint);
    c.Method("get_constraintCount", &GridLayoutGroup::constraintCount);
    c.Method("set_constraintCount", &GridLayoutGroup::set_constraintCount);
    c.Method("CalculateLayoutInputHorizontal", &GridLayoutGroup::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &GridLayoutGroup::CalculateLayoutInputVertical).Virtual();
    c.Method("SetLayoutHorizontal", &GridLayoutGroup::SetLayoutHorizontal).Virtual();
    c.Method("SetLayoutVertical", &GridLayoutGroup::SetLayoutVertical).Virtual();
}
