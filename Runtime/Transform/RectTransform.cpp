/*
 * Keeps a transform's local position and its anchor-based layout in step, in both directions.
 * Setters change a layout field, then recompute the local position and the cached rectangle and
 * pass the change down to the children. A local position moved from elsewhere leaves a change bit,
 * which is turned back into an anchored position by the next outermost public operation or by
 * UpdateAllRectTransforms. The layout's own position writes leave that bit out, so the two
 * directions do not feed each other. InitializeClass has to register the change system first;
 * without it moves are not tracked.
 */
#include "Runtime/Transform/RectTransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace UI
{
TypeRecord RectTransform::s_Type;
// -1 means not registered: OwnSystemBit then gives 0 and ApplyPendingPositionChanges does nothing.
int32_t RectTransform::s_ChangeSystem = -1;
int32_t RectTransform::s_ParentHierarchySystem = -1;
} // namespace UI

using UI::RectTransform;

namespace
{
// The tolerance scales with the value: ten steps are about 0.0000012 just above 1 and about
// 0.000076 near 100.
constexpr int32_t kUnchangedUlps = 10;

// One counter for all rect transforms, not one for each: a message receiver that reads another
// rectangle during an update is nested too and applies no pending moves.
int s_Nesting = 0;
RectTransformReapplyDrivenHook s_ReapplyDrivenHook = nullptr;

// Every public operation counts itself; pending moves are applied only by the
// outermost one, so that applying them cannot recurse.
struct RectNestingScope
{
    RectNestingScope() { ++s_Nesting; }
    ~RectNestingScope() { --s_Nesting; }
};

// Serves as the mask to test and to exclude: system 3 gives 8, no system gives 0. The 64-bit one
// is needed for system numbers from 31 up.
uint64_t OwnSystemBit()
{
    const int32_t system = RectTransform::GetChangeSystem();
    return system >= 0 ? uint64_t(1) << system : 0;
}

// Matches the type record itself, so a derived type fails here although AsRectTransform accepts
// it.
bool IsExactlyRectTransform(const Transform* transform)
{
    return transform != nullptr && transform->GetTypeInfo() == RectTransform::GetTypeStatic();
}

RectTransform* AsRectTransform(Transform* transform)
{
    return IsRectTransform(transform) ? static_cast<RectTransform*>(transform) : nullptr;
}

void QueueStorageOf(Transform& transform)
{
    if (TransformHierarchy* h = transform.GetHierarchyUnsynced())
        QueueTransformHierarchy(*h);
}

bool SameVector(const Vector2f& a, const Vector2f& b)
{
    return CompareApproximatelyUlps(a.x, b.x, kUnchangedUlps) && CompareApproximatelyUlps(a.y, b.y, kUnchangedUlps);
}
} // namespace

// Floats of one sign have bit patterns that, read as integers, step by one from a value to its
// neighbour, so the integer difference counts the steps: 1.0 and the next float differ by 1.
// Identical NaN patterns count as equal, unlike with ==.
bool CompareApproximatelyUlps(float a, float b, int32_t ulps)
{
    int32_t ia;
    int32_t ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Across the signs the integer difference means nothing, so only an exact match counts, which
    // lets 0 equal -0.
    if ((ia < 0) != (ib < 0))
        return a == b;
    return std::llabs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib)) <= ulps;
}

bool IsRectTransform(const Object* object)
{
    if (object == nullptr)
        return false;
    for (const TypeRecord* type = object->GetTypeInfo(); type != nullptr; type = type->base)
        if (type == RectTransform::GetTypeStatic())
            return true;
    return false;
}

void SetRectTransformReapplyDrivenHook(RectTransformReapplyDrivenHook hook) { s_ReapplyDrivenHook = hook; }

namespace UI
{
RectTransform::RectTransform(MemLabelId label, int creationMode)
    : Transform(label, creationMode)
    , m_Rect(0, 0, 0, 0)
{
    SetRectDefaults();
    m_AnchoredPosition = Vector2f(0, 0);
}

RectTransform::~RectTransform() = default;

int RectTransform::GetNestingLevel() { return s_Nesting; }

// Leaves the anchored position alone: ResetRectDefaults relies on that to keep the place, while
// the constructor and ResetToDefaults clear it themselves. With both anchors at one point the size
// delta is the whole size, here 100 by 100.
void RectTransform::SetRectDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
}

void RectTransform::InitializeClass()
{
    // Lets data stored under the name m_Position load into the anchored position.
    RegisterRenamedSerializedField(s_Type.className, "m_Position", "m_AnchoredPosition");
    // The -1 test keeps a repeated call from registering twice; a missing dispatch leaves the
    // system unregistered.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_ChangeSystem == -1)
        s_ChangeSystem = changes->RegisterSystemForType("gRectTransformGlobalTChangeSystem", GetTypeStatic(), 1u << kTransformChangePosition);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_ParentHierarchySystem == -1)
        s_ParentHierarchySystem = hierarchy->RegisterSystemForType("gRectTransformParentHierarchyChangeSystem", GetTypeStatic(), kHierarchyChangeParent,
                                                                   &RectTransform::OnParentHierarchyChanged);
}

// The systems go in reverse order of registration, and their numbers return to -1 so that
// InitializeClass can register them again.
void RectTransform::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_ParentHierarchySystem != -1)
        hierarchy->UnregisterSystem(s_ParentHierarchySystem);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_ChangeSystem != -1)
        changes->UnregisterSystem(s_ChangeSystem);
    s_ParentHierarchySystem = -1;
    s_ChangeSystem = -1;
    s_Nesting = 0;
}

// Anchors are fractions of the father's rectangle. For a father at -50, -50 sized 100 by 100,
// anchors (0, 0.5) and (1, 0.5) give the points (-50, 0) and (50, 0). A father that is no rect
// transform, or none at all, counts as an empty rectangle at the origin, so both points are (0,
// 0).
void RectTransform::GetParentAnchorPoints(Vector2f& anchorMin, Vector2f& anchorMax)
{
    Rectf parentRect(0, 0, 0, 0);
    if (RectTransform* father = AsRectTransform(GetParent()))
    {
        // A stale father is brought up to date first, without messages; its own update comes
        // through here too, so this climbs through stale ancestors.
        if (father->m_RectDirty)
            father->UpdateRectTransform(false);
        parentRect = father->m_Rect;
    }
    anchorMin = Vector2f(parentRect.x + parentRect.width * m_AnchorMin.x, parentRect.y + parentRect.height * m_AnchorMin.y);
    anchorMax = Vector2f(parentRect.x + parentRect.width * m_AnchorMax.x, parentRect.y + parentRect.height * m_AnchorMax.y);
}

// The pivot's place between the two anchor points plus the anchored position. Anchor x from -50 to
// 50, pivot 0.5 and anchored x 10 give -50 + 10 + 50 = 10. The layout has no say over z, so z is
// kept.
Vector3f RectTransform::GetLocalPositionFromAnchors()
{
    Vector2f min;
    Vector2f max;
    GetParentAnchorPoints(min, max);
    const float z = GetLocalPosition().z;
    return Vector3f(min.x + m_AnchoredPosition.x + (max.x - min.x) * m_Pivot.x, min.y + m_AnchoredPosition.y + (max.y - min.y) * m_Pivot.y, z);
}

// The size is the anchor span plus the size delta. Anchor x from -50 to 50 with size delta 20,
// pivot 0.5 and no offset gives width 120 starting at -60, ten beyond each anchor.
Rectf RectTransform::GetRectInParentSpace()
{
    Vector2f min;
    Vector2f max;
    GetParentAnchorPoints(min, max);
    const Vector2f size(m_SizeDelta.x + (max.x - min.x), m_SizeDelta.y + (max.y - min.y));
    return Rectf(min.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x, min.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, size.x, size.y);
}

uint32_t RectTransform::RecalculateRect()
{
    uint32_t result = 0;
    const Vector3f fromAnchors = GetLocalPositionFromAnchors();
    const Vector3f local = GetLocalPosition();
    if (!(local == fromAnchors))
    {
        // Own system's bit is left out, or this write would look like an outside move and be
        // converted back into an anchored position.
        SetLocalPositionExcluding(fromAnchors, OwnSystemBit());
        QueueChanges();
        result |= kLocalPositionChanged;
    }
    const Rectf inParent = GetRectInParentSpace();
    // Stored relative to the pivot: width 100 with pivot 0.25 starts at -25.
    const Rectf rect(-inParent.width * m_Pivot.x, -inParent.height * m_Pivot.y, inParent.width, inParent.height);
    if (rect != m_Rect)
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    // Cleared before UpdateRectTransform goes on to the children; a child asking for its anchor
    // points would otherwise update this father again.
    m_RectDirty = 0;
    return result;
}

void RectTransform::UpdateRectTransform(bool sendMessages)
{
    // A mere move ends here: children are laid out against this rectangle in local space, so they
    // stay valid.
    if ((RecalculateRect() & kRectChanged) == 0)
        return;
    // Receivers may change the tree: walk a copy of the children.
    dynamic_array<Transform*> children(GetChildrenInternal());
    for (Transform* child : children)
        if (RectTransform* rectChild = AsRectTransform(child))
            rectChild->UpdateRectTransform(sendMessages);
    if (sendMessages && GetGameObject() != nullptr && RectTransformMessagesDefined())
        SendMessageToGameObject(GetRectTransformDimensionsChangeMessage(), nullptr);
}

// The inverse of GetLocalPositionFromAnchors. With the father's rectangle starting at x -50 and
// both anchors at 0, local x 30 becomes anchored x 80. The setter path adds the change test and
// messages; the other only stores the value.
void RectTransform::ApplyLocalPositionToAnchoredPosition(bool useSetter)
{
    // While loaded values are being applied the stored anchors win: the local position is rebuilt
    // from them first, so the conversion below cannot overwrite them with an old position.
    if (m_ApplyingLoadedPosition)
    {
        SetLocalPositionExcluding(GetLocalPositionFromAnchors(), OwnSystemBit());
        m_ApplyingLoadedPosition = 0;
    }
    Vector2f min;
    Vector2f max;
    GetParentAnchorPoints(min, max);
    const Vector3f local = GetLocalPosition();
    const Vector2f anchored(local.x - (min.x + (max.x - min.x) * m_Pivot.x), local.y - (min.y + (max.y - min.y) * m_Pivot.y));
    if (useSetter)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

void RectTransform::ApplyPendingPositionChanges(bool useSetter)
{
    TransformHierarchy* h = GetHierarchyUnsynced();
    const uint64_t bit = OwnSystemBit();
    if (s_Nesting != 1 || h == nullptr || bit == 0)
        return;
    // Jobs may still be writing the hierarchy, so they must finish before the change bits are
    // read.
    h->fence.Sync();
    int32_t start = static_cast<int32_t>(GetTransformAccessUnsynced().index);
    // Climbs as long as the parent has moved too, so that an unbroken run of moved ancestors is
    // handled from its top. A parent that has not moved ends the climb.
    while (h->parentIndex[start] != -1 && (h->changed[h->parentIndex[start]] & bit) != 0)
        start = h->parentIndex[start];

    // The bits are consumed first and the moved transforms handled after, in tree order:
    // handling one sends messages whose receivers may change the storage.
    dynamic_array<RectTransform*> moved(kMemTempAlloc);
    int32_t k = start;
    for (int32_t i = 0; i < h->deepChildCount[start] && k != -1; ++i, k = h->next[k])
    {
        const bool wasSet = (h->changed[k] & bit) != 0;
        if (!wasSet)
            continue;
        // Cleared for entries of other types as well, so they are not met again on the next pass.
        TransformHierarchy::SetChangedBits(*h, k, bit, false);
        if (IsExactlyRectTransform(h->transforms[k]))
            moved.push_back(static_cast<RectTransform*>(h->transforms[k]));
    }
    // Parents come before children here, since a child's anchored position is worked out from its
    // father's rectangle.
    for (RectTransform* transform : moved)
        transform->ApplyLocalPositionToAnchoredPosition(useSetter);
    QueueStorageOf(*this);
}

void RectTransform::UpdateAllRectTransforms()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_ChangeSystem == -1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(s_ChangeSystem, changed);
    // Pointers are collected before anything is handled, because an access is an index into
    // storage that message receivers may rearrange.
    dynamic_array<RectTransform*> moved(kMemTempAlloc);
    for (const TransformAccess& access : changed)
        if (access.hierarchy != nullptr && IsExactlyRectTransform(access.hierarchy->transforms[access.index]))
            moved.push_back(static_cast<RectTransform*>(access.hierarchy->transforms[access.index]));
    for (RectTransform* transform : moved)
    {
        transform->ApplyLocalPositionToAnchoredPosition(true);
        QueueStorageOf(*transform);
    }
}

// A new father changes what the anchors refer to: the anchored position and size delta are kept,
// and the local position and rectangle are recomputed from them.
void RectTransform::OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    RectNestingScope nesting;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = accesses[i];
        if (access.hierarchy == nullptr)
            continue;
        if (RectTransform* transform = AsRectTransform(access.hierarchy->transforms[access.index]))
            transform->UpdateRectTransform(true);
    }
}

Rectf RectTransform::GetRect()
{
    RectNestingScope nesting;
    ApplyPendingPositionChanges(true);
    if (m_RectDirty)
        UpdateRectTransform(false);
    return m_Rect;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    RectNestingScope nesting;
    ApplyPendingPositionChanges(true);
    return m_AnchoredPosition;
}

// Shared path of the five setters. Pending moves go first because they may change the very field
// compared: with a stored x of 0 and an unapplied move to 30, setting 0 would otherwise pass as no
// change and the move would stay.
bool RectTransform::StoreIfChanged(Vector2f& field, const Vector2f& value)
{
    RectNestingScope nesting;
    ApplyPendingPositionChanges(true);
    if (SameVector(field, value))
        return false;
    field = value;
    UpdateRectTransform(true);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value) { return StoreIfChanged(m_AnchorMin, value); }
bool RectTransform::SetAnchorMax(const Vector2f& value) { return StoreIfChanged(m_AnchorMax, value); }
bool RectTransform::SetAnchoredPosition(const Vector2f& value) { return StoreIfChanged(m_AnchoredPosition, value); }
bool RectTransform::SetSizeDelta(const Vector2f& value) { return StoreIfChanged(m_SizeDelta, value); }
bool RectTransform::SetPivot(const Vector2f& value) { return StoreIfChanged(m_Pivot, value); }

void RectTransform::CaptureWorldRect(Vector3f& worldPosition, Vector2f& size)
{
    RectNestingScope nesting;
    ApplyPendingPositionChanges(true);
    const Rectf rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    // Read last, because bringing a stale rectangle up to date in GetRect can move the transform.
    worldPosition = GetPosition();
}

void RectTransform::RestoreWorldRect(const Vector3f& worldPosition, const Vector2f& size, bool sendMessages)
{
    RectNestingScope nesting;
    const Rectf current = GetRectInParentSpace();
    // Size is delta plus anchor span, so the difference goes straight into the delta: with span 40
    // and delta 100 the width is 140, and a wanted 120 makes the delta 80.
    m_SizeDelta = Vector2f(m_SizeDelta.x + (size.x - current.width), m_SizeDelta.y + (size.y - current.height));
    // Places the transform for the new size, so that the offset below is measured from where it
    // now stands.
    RecalculateRect();
    const Vector3f now = GetPosition();
    const Vector3f d(worldPosition.x - now.x, worldPosition.y - now.y, worldPosition.z - now.z);
    Transform* father = GetParent();
    const Matrix4x4f m = father != nullptr ? father->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The offset is a direction, so only the matrix's 3 by 3 part applies, without translation.
    // Under a father scaled by 2, a world offset of 10 adds 5.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectTransform(sendMessages);
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (s_ReapplyDrivenHook != nullptr)
        s_ReapplyDrivenHook(*this);
}

void RectTransform::OnLoaded(int loadMode)
{
    Transform::OnLoaded(loadMode);
    constexpr int kQuietModes = 1 | 4 | kDidLoadFromActivation;
    {
        RectNestingScope nesting;
        // Moves made before activation are taken into the anchored position first, so that the
        // layout below does not undo them.
        if (loadMode & kDidLoadFromActivation)
            ApplyPendingPositionChanges(true);
        m_ApplyingLoadedPosition = 1;
        UpdateRectTransform((loadMode & kQuietModes) == 0);
        m_ApplyingLoadedPosition = 0;
    }
    // Activation counts only when it is the sole flag; combined with 1 or 4 it stays quiet. The
    // nesting scope has ended by now, so calls made by the hook count as outermost.
    if (loadMode == kDidLoadFromActivation || (loadMode & kQuietModes) == 0)
        SendReapplyDrivenProperties();
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    SetRectDefaults();
    m_AnchoredPosition = Vector2f(0, 0);
}

void RectTransform::ResetRectDefaults()
{
    SetRectDefaults();
    Reset();
}

// Fits the rectangle to the object's sprite, if it has a sprite renderer: 200 by 100 pixels at 100
// pixels per unit give 2 by 1. A renderer without a sprite gives 1 by 1.
void RectTransform::Reset()
{
    GameObject* gameObject = GetGameObject();
    SpriteRendererInfo sprite;
    if (gameObject == nullptr || !QuerySpriteRenderer(*gameObject, sprite))
        return;
    if (!sprite.hasSprite)
    {
        SetSizeDelta(Vector2f(1, 1));
        return;
    }
    const float ppu = sprite.pixelsPerUnit;
    if (!(ppu > 0.0f) || !std::isfinite(ppu))
        return; // a sprite without a usable scale gives no size: keep the rectangle
    const Vector2f size(sprite.rectSize.x / ppu, sprite.rectSize.y / ppu);
    SetSizeDelta(size);
    // A zero side would divide by zero. The pivot is where the sprite's origin lies within its
    // bounds: a lower corner at (-1, -0.5) with size 2 by 1 gives (0.5, 0.5).
    if (size.x != 0 && size.y != 0)
    {
        const float minX = sprite.boundsCenter.x - sprite.boundsExtent.x;
        const float minY = sprite.boundsCenter.y - sprite.boundsExtent.y;
        SetPivot(Vector2f(-minX / size.x, -minY / size.y));
    }
}

void RectTransform::OnDeactivate(int deactivateOperation)
{
    Transform::OnDeactivate(deactivateOperation);
    if (deactivateOperation == 1 && RectTransformMessagesDefined())
        BroadcastMessage(GetRectTransformRemovedMessage(), nullptr);
    SendReapplyDrivenProperties();
}

// The plain stream holds no names, so this field order is the format; ReadFromStream has to follow
// it exactly.
void RectTransform::WriteToStream(StreamWriteTransfer& transfer)
{
    Transform::WriteToStream(transfer);
    for (const Vector2f* field : {&m_AnchorMin, &m_AnchorMax, &m_AnchoredPosition, &m_SizeDelta, &m_Pivot})
        TransferWrite(transfer, *field);
}

void RectTransform::ReadFromStream(StreamReadTransfer& transfer)
{
    Transform::ReadFromStream(transfer);
    for (Vector2f* field : {&m_AnchorMin, &m_AnchorMax, &m_AnchoredPosition, &m_SizeDelta, &m_Pivot})
        TransferFastRead(transfer, *field);
    // The rectangle itself is not stored, so it has to be rebuilt from the fields just read.
    m_RectDirty = 1;
}

void RectTransform::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Transform::BuildTypeTree(transfer);
    TransferTypeTree(transfer, "m_AnchorMin", m_AnchorMin);
    TransferTypeTree(transfer, "m_AnchorMax", m_AnchorMax);
    TransferTypeTree(transfer, "m_AnchoredPosition", m_AnchoredPosition);
    TransferTypeTree(transfer, "m_SizeDelta", m_SizeDelta);
    TransferTypeTree(transfer, "m_Pivot", m_Pivot);
}

// Fields are found by name, so these strings have to match those in BuildTypeTree.
void RectTransform::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Transform::ReadWithTypeTree(transfer);
    TransferCheckedRead(transfer, "m_AnchorMin", m_AnchorMin);
    TransferCheckedRead(transfer, "m_AnchorMax", m_AnchorMax);
    TransferCheckedRead(transfer, "m_AnchoredPosition", m_AnchoredPosition);
    TransferCheckedRead(transfer, "m_SizeDelta", m_SizeDelta);
    TransferCheckedRead(transfer, "m_Pivot", m_Pivot);
    m_RectDirty = 1;
}
} // namespace UI
