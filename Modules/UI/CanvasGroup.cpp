/*
 * Keeps a group's alpha within 0..1 and tells the subtree when its effect may have changed.
 * SetAlpha and OnLoaded end in BroadcastChanged, whose message carries no data, so the combined
 * alpha has to be worked out anew, as GetCanvasGroupAlpha does by walking up the parents. The four
 * stream methods share TransferFields, which stores a read alpha as it comes; CheckConsistency
 * clamps it.
 */
#include "Modules/UI/CanvasGroup.h"

#include <cmath>

#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
TypeRecord CanvasGroup::s_Type;

namespace
{
// NaN is kept out as well: it would make every alpha product NaN.
float ClampAlpha(float alpha)
{
    if (std::isnan(alpha) || alpha < 0.0f)
        return 0.0f;
    return alpha > 1.0f ? 1.0f : alpha;
}
} // namespace

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    const float clamped = ClampAlpha(alpha);
    // Compared again after clamping: 1.5 set on a group at 1 clamps to 1 and must not broadcast.
    if (clamped == m_Alpha)
        return;
    m_Alpha = clamped;
    // A disabled group stores the value silently, as GetCanvasGroupAlpha skips it anyway.
    if (GetEnabled())
        BroadcastChanged();
}

void CanvasGroup::BroadcastChanged()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
        transform->BroadcastMessage(GetCanvasGroupChangedMessage(), nullptr);
}

void CanvasGroup::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    // Skipped only when both bits are set: mode 5 or 7 stays silent, 1 or 4 alone still
    // broadcasts.
    if ((loadMode & (1 | 4)) != (1 | 4))
        BroadcastChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Alpha = ClampAlpha(m_Alpha);
}

// One field list for writing, both ways of reading and the type tree, so their order cannot drift
// apart.
template<typename Fields>
void CanvasGroup::TransferFields(Fields& fields)
{
    fields.Basic("m_Alpha", m_Alpha);
    fields.Basic("m_Interactable", m_Interactable);
    fields.Basic("m_BlocksRaycasts", m_BlocksRaycasts);
    fields.Basic("m_IgnoreParentGroups", m_IgnoreParentGroups);
    fields.Align();
}

void CanvasGroup::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void CanvasGroup::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void CanvasGroup::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void CanvasGroup::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

float GetCanvasGroupAlpha(Transform* start, Transform* stop, float initial)
{
    float product = 1.0f;
    for (Transform* transform = start; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObject();
        CanvasGroup* group = gameObject != nullptr ? gameObject->QueryComponent<CanvasGroup>() : nullptr;
        if (group != nullptr && group->GetEnabled())
        {
            product *= group->GetAlpha();
            if (group->GetIgnoreParentGroups())
                return product;
        }
        // Tested after the group is counted, so stop's own alpha is included; a null stop lets the
        // walk reach the root.
        if (transform == stop)
            break;
    }
    return product * initial;
}
} // namespace UI
