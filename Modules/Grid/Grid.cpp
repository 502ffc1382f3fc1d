#include "Modules/Grid/Grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Modules/Grid/GridMessages.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Grid::s_Type;

namespace
{
// Stored fields that the inspector shows only in its debug view.
constexpr uint32_t kGridFieldMetaFlags = 0x800000;

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3f ClampGapToSize(const Vector3f& gap, const Vector3f& size)
{
    return Vector3f(std::max(gap.x, -size.x), std::max(gap.y, -size.y), std::max(gap.z, -size.z));
}

Vector3f NonNegative(const Vector3f& v)
{
    return Vector3f(std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f));
}

bool HasEnabledGrid(GameObject* gameObject)
{
    Grid* grid = gameObject != nullptr ? gameObject->QueryComponent<Grid>() : nullptr;
    return grid != nullptr && grid->GetEnabled();
}

void SendToGridSubtree(Transform& transform, const EngineMessage& message)
{
    for (Transform* child : transform.GetChildrenInternal())
    {
        GameObject* gameObject = child->GetGameObject();
        if (HasEnabledGrid(gameObject))
            continue;
        if (gameObject != nullptr)
            gameObject->SendMessageToComponents(message, nullptr);
        SendToGridSubtree(*child, message);
    }
}
} // namespace

void Grid::ResetToDefaults()
{
    GridLayout::ResetToDefaults();
    m_CellSize = Vector3f(1.0f, 1.0f, 1.0f);
    m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    m_CellLayout = kRectangle;
    m_CellSwizzle = kXYZ;
}

void Grid::CheckConsistency()
{
    GridLayout::CheckConsistency();
    if (!IsFiniteVector(m_CellSize))
        m_CellSize = Vector3f(1.0f, 1.0f, 1.0f);
    m_CellSize = NonNegative(m_CellSize);
    if (!IsFiniteVector(m_CellGap))
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    m_CellGap = ClampGapToSize(m_CellGap, m_CellSize);
    if (m_CellLayout == kHexagon)
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    else if (static_cast<uint32_t>(m_CellLayout) >= kCellLayoutCount)
        m_CellLayout = kRectangle;
    if (static_cast<uint32_t>(m_CellSwizzle) >= kCellSwizzleCount)
        m_CellSwizzle = kXYZ;
}

void Grid::OnLoaded(int loadMode)
{
    GridLayout::OnLoaded(loadMode);
    if (loadMode == 0 || (loadMode & (0x04 | 0x10)) != 0)
        NotifyGridDimensionsChanged();
}

void Grid::SetEnabled(bool enabled)
{
    GridLayout::SetEnabled(enabled);
    NotifyGridDimensionsChanged();
}

void Grid::UnregisterFromManager()
{
    NotifyGridDimensionsChanged();
}

void Grid::SetCellSize(const Vector3f& size)
{
    if (!IsFiniteVector(size))
        return;
    m_CellSize = NonNegative(size);
    NotifyGridDimensionsChanged();
}

void Grid::SetCellGap(const Vector3f& gap)
{
    if (!IsFiniteVector(gap))
        return;
    if (m_CellLayout == kHexagon)
    {
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
        WarningStringObject("SetCellGap is not supported in Hexagon layout", GetInstanceID());
    }
    else
        m_CellGap = ClampGapToSize(gap, m_CellSize);
    NotifyGridDimensionsChanged();
}

void Grid::SetCellLayout(int32_t layout)
{
    if (layout == m_CellLayout)
        return;
    if (static_cast<uint32_t>(layout) >= kCellLayoutCount)
    {
        ErrorStringObject(("Grid cell layout " + std::to_string(layout) + " is not a cell layout; the layout is kept").c_str(), GetInstanceID());
        return;
    }
    m_CellLayout = layout;
    if (layout == kHexagon)
        m_CellGap = Vector3f(0.0f, 0.0f, 0.0f);
    NotifyGridDimensionsChanged();
}

void Grid::SetCellSwizzle(int32_t swizzle)
{
    m_CellSwizzle = swizzle;
    NotifyGridDimensionsChanged();
}

void Grid::NotifyGridDimensionsChanged()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    const EngineMessage& message = GetGridDimensionsChangedMessage();
    gameObject->SendMessageToComponents(message, nullptr);
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        SendToGridSubtree(*transform, message);
}

template<typename Fields>
void Grid::TransferFields(Fields& fields)
{
    fields.Value("m_CellSize", m_CellSize, kGridFieldMetaFlags);
    fields.Value("m_CellGap", m_CellGap, kGridFieldMetaFlags);
    fields.Basic("m_CellLayout", m_CellLayout, kGridFieldMetaFlags);
    fields.Basic("m_CellSwizzle", m_CellSwizzle, kGridFieldMetaFlags);
}

void Grid::WriteToStream(StreamWriteTransfer& transfer)
{
    GridLayout::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Grid::ReadFromStream(StreamReadTransfer& transfer)
{
    GridLayout::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Grid::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GridLayout::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Grid::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GridLayout::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void Grid::RemapReferences(RemapTransfer& transfer)
{
    GridLayout::RemapReferences(transfer);
}

void RegisterGridClass()
{
    RegisterObjectClass({&Grid::s_Type, GridLayout::GetTypeStatic(), "Grid", "", "Grid", 156049354, sizeof(Grid), &ProduceObjectOfType<Grid>});
}
