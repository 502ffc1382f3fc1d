#pragma once
// Grid: a behaviour that defines a lattice of cells in its game object's local space.
// Every change of the lattice (a setter, enabling, disabling, loading) sends
// "OnGridDimensionsChanged" to the grid's game object and down its hierarchy, up to
// any nested grid that is enabled.
//
// Serialized form, after the Behaviour part: "m_CellSize" and "m_CellGap" ("Vector3f"),
// "m_CellLayout" and "m_CellSwizzle" ("int"); in the stream six floats and two int32.

#include <cstdint>

#include "Modules/Grid/GridLayout.h"

class Grid : public GridLayout
{
public:
    Grid(MemLabelId label, int creationMode) : GridLayout(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void SetEnabled(bool enabled) override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    Vector3f GetCellSize() const override { return m_CellSize; }
    Vector3f GetCellGap() const override { return m_CellGap; }
    int32_t GetCellLayout() const override { return m_CellLayout; }
    int32_t GetCellSwizzle() const override { return m_CellSwizzle; }

    // Non-finite values are ignored; negative sizes become 0.
    void SetCellSize(const Vector3f& size);
    // Non-finite values are ignored; each component is kept at or above minus the cell
    // size. A hexagonal grid has no gap: it is zeroed with a warning.
    void SetCellGap(const Vector3f& gap);
    // An unchanged value does nothing; a value that names no layout is refused with an
    // error and the current layout kept.
    void SetCellLayout(int32_t layout);
    // Notifies also when the value is unchanged.
    void SetCellSwizzle(int32_t swizzle);

    void NotifyGridDimensionsChanged();

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    Vector3f m_CellSize{1.0f, 1.0f, 1.0f};
    Vector3f m_CellGap{0.0f, 0.0f, 0.0f};
    int32_t m_CellLayout = kRectangle;
    int32_t m_CellSwizzle = kXYZ;
};

void RegisterGridClass();
