#pragma once
// A grid of equal cells: children fill rows (or columns) from a start corner, the column
// or row count fixed or taken from the room the group has.

#include <cstdint>

#include "ScriptApi/UI/LayoutGroup.h"

namespace NuvroEngine::UI
{
class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    void ctor();

    Corner startCorner() const { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis startAxis() const { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    NuvroEngine::Vector2 cellSize() const { return m_CellSize; }
    void set_cellSize(NuvroEngine::Vector2 value);
    NuvroEngine::Vector2 spacing() const { return m_Spacing; }
    void set_spacing(NuvroEngine::Vector2 value);
    Constraint constraint() const { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t constraintCount() const { return m_ConstraintCount; }
    // At least one.
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    // Anchors every child at the upper left and gives it the cell's size.
    void SetLayoutHorizontal() override;
    // Places every child in its cell.
    void SetLayoutVertical() override;

    Corner m_StartCorner;
    Axis m_StartAxis;
    NuvroEngine::Vector2 m_CellSize;
    NuvroEngine::Vector2 m_Spacing;
    Constraint m_Constraint;
    int32_t m_ConstraintCount;

private:
    void SetCellsAlongAxis(int32_t axis);
    // How many cells of the axis fit in the given length.
    int32_t CellsFitting(float length, float padding, float cell, float spacing) const;
};
} // namespace NuvroEngine::UI
