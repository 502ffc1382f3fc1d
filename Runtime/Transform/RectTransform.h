#pragma once
// The transform of interface elements. Besides the local pose of a Transform it places
// a rectangle relative to its parent's rectangle through two anchors, an anchored
// position, a size delta and a pivot. The local x and y are derived from those values;
// when something moves the transform directly, the anchored position is derived back
// from the local position, lazily, through the change bit of the rect-transform change
// system.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"

class GameObject;

namespace UI
{
class RectTransform : public Transform
{
public:
    RectTransform(MemLabelId label, int creationMode);
    ~RectTransform() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // Registers the change and hierarchy-change systems, the player-loop step, the
    // former field name and the animation binding; CleanupClass undoes them.
    static void InitializeClass();
    static void CleanupClass();
    static int32_t GetChangeSystem() { return s_ChangeSystem; }
    static int32_t GetParentHierarchySystem() { return s_ParentHierarchySystem; }

    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    // Sizes the rectangle after the game object's sprite, when it has a sprite renderer.
    void Reset() override;
    void ResetRectDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    // Stream form: the Transform part, then anchor min, anchor max, anchored position,
    // size delta and pivot, two floats each.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // The rectangle in the transform's own space: (-width * pivot.x, -height * pivot.y,
    // width, height).
    Rectf GetRect();
    Vector2f GetAnchoredPosition();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }

    // Each returns false, changing nothing, when both components lie within 10 units
    // in the last place of the current ones; otherwise stores, updates and notifies.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    void SetAnchoredPositionWithoutUpdate(const Vector2f& value) { m_AnchoredPosition = value; }

    // Re-derives the anchored positions of every rect transform moved since the last run.
    static void UpdateAllRectTransforms();
    static void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count);

    // Keeping the world placement across a reparenting: capture before the local pose
    // changes, restore after it was set.
    void CaptureWorldRect(Vector3f& worldPosition, Vector2f& size);
    void RestoreWorldRect(const Vector3f& worldPosition, const Vector2f& size, bool sendMessages);

    // Asks the script side to re-apply the properties its layout components drive.
    void SendReapplyDrivenProperties();

    // No object drives the properties of a rect transform in this program.
    void SetDrivenByObject(Object* driver) { (void)driver; }
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(uint32_t properties) { (void)properties; }

    void GetParentAnchorPoints(Vector2f& anchorMin, Vector2f& anchorMax);
    Vector3f GetLocalPositionFromAnchors();
    Rectf GetRectInParentSpace();
    enum RecalculateResult : uint32_t
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2,
    };
    uint32_t RecalculateRect();
    // Recomputes this rectangle and, when its size changed, those of the rect
    // transforms below; with sendMessages each changed one hears
    // "OnRectTransformDimensionsChange", children before their parent.
    void UpdateRectTransform(bool sendMessages);
    void ApplyLocalPositionToAnchoredPosition(bool useSetter);
    void ApplyPendingPositionChanges(bool useSetter);

    bool IsRectDirty() const { return m_RectDirty != 0; }

    // The count of rect-transform operations in progress; CleanupClass resets it.
    static int GetNestingLevel();

private:
    bool StoreIfChanged(Vector2f& field, const Vector2f& value);
    void SetRectDefaults();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_ApplyingLoadedPosition = 0;
    uint8_t m_RectDirty = 1;

    static int32_t s_ChangeSystem;
    static int32_t s_ParentHierarchySystem;
};
} // namespace UI

// True for a UI::RectTransform or a class derived from it. Walks the class chain, so it
// holds whether or not the class is registered in the running type registry.
bool IsRectTransform(const Object* object);

// True when the two values lie within `ulps` units in the last place of each other;
// values of opposite sign only when they compare equal.
bool CompareApproximatelyUlps(float a, float b, int32_t ulps);

// Calls the script method that re-applies driven properties; installed by the
// scripting layer when its manager starts, null otherwise.
typedef void (*RectTransformReapplyDrivenHook)(UI::RectTransform& transform);
void SetRectTransformReapplyDrivenHook(RectTransformReapplyDrivenHook hook);
