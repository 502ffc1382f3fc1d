#pragma once
// UI::CanvasGroup: fades a whole subtree of interface elements at once. Its alpha
// multiplies into the inherited alpha of every canvas renderer below it and into the
// group alpha that decides whether a canvas draws at all; a group that ignores parent
// groups cuts off the groups above it. Whenever its effect may have changed it
// broadcasts "OnCanvasGroupChanged" through its subtree. The interactable and
// blocks-raycasts flags are read by scripts only. Main thread only.

#include "Runtime/BaseClasses/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
public:
    CanvasGroup(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void RegisterWithManager() override { BroadcastChanged(); }
    void UnregisterFromManager() override { BroadcastChanged(); }
    // The Behaviour part, then alpha, interactable, blocks raycasts, ignore parent
    // groups, and alignment to 4.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    float GetAlpha() const { return m_Alpha; }
    // Keeps the value clamped into 0..1; an unchanged value does nothing.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroupsInternal(bool ignore) { m_IgnoreParentGroups = ignore; }
    // Broadcasts "OnCanvasGroupChanged" from the game object while it is active.
    void BroadcastChanged();

private:
    template<typename Fields>
    void TransferFields(Fields& fields);

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the enabled groups' alphas from start up to and including stop (or the
// top), times initial; a group that ignores parent groups ends the walk, and then the
// initial value is not applied.
float GetCanvasGroupAlpha(Transform* start, Transform* stop, float initial);
} // namespace UI
