/*
 * Works out a rect transform's layout from five pairs the engine stores: two anchors, pivot,
 * anchored position and size delta. The plain accessors go straight to engine calls; offsets, edge
 * insets and sizes are computed from those pairs and written back through the same setters. No
 * geometry is cached here, so a read after a write sees the new state and the order of the steps
 * matters. The handler list for driven properties is separate from this: it is static, shared by
 * all rect transforms and guarded by its own lock.
 */
#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "ScriptApi/Calls/CoreModule/RectTransformCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using RectPointer = ScriptRuntime::Object*;

ScriptCall<RectTransformCalls::get_rect_Injected> s_RectGetRect;
ScriptCall<RectTransformCalls::get_anchorMin_Injected> s_RectGetAnchorMin;
ScriptCall<RectTransformCalls::set_anchorMin_Injected> s_RectSetAnchorMin;
ScriptCall<RectTransformCalls::get_anchorMax_Injected> s_RectGetAnchorMax;
ScriptCall<RectTransformCalls::set_anchorMax_Injected> s_RectSetAnchorMax;
ScriptCall<RectTransformCalls::get_anchoredPosition_Injected> s_RectGetAnchoredPosition;
ScriptCall<RectTransformCalls::set_anchoredPosition_Injected> s_RectSetAnchoredPosition;
ScriptCall<RectTransformCalls::get_sizeDelta_Injected> s_RectGetSizeDelta;
ScriptCall<RectTransformCalls::set_sizeDelta_Injected> s_RectSetSizeDelta;
ScriptCall<RectTransformCalls::get_pivot_Injected> s_RectGetPivot;
ScriptCall<RectTransformCalls::set_pivot_Injected> s_RectSetPivot;

// The engine call gets a pointer to x and fills both floats through it, so y has to follow x
// directly in Vector2.
Vector2 ReadPair(InternalCall<void(RectPointer, float*)>& call, RectPointer self)
{
    Vector2 value{0.0f, 0.0f};
    call(self, &value.x);
    return value;
}

Vector2 Scaled(Vector2 a, Vector2 b) { return Vector2{a.x * b.x, a.y * b.y}; }
Vector2 Minus(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}; }
Vector2 Plus(Vector2 a, Vector2 b) { return Vector2{a.x + b.x, a.y + b.y}; }
// Turns a pivot into the share of the size that lies beyond it: a pivot of 0.25 gives 0.75.
Vector2 OneMinus(Vector2 v) { return Vector2{1.0f - v.x, 1.0f - v.y}; }

// Handlers are combined and removed under the lock; invocations run on a copy, so a
// handler may change the list while it runs.
std::mutex s_ReapplyLock;
RectTransform::ReapplyDrivenPropertiesEvent s_ReapplyDrivenProperties;

// The corner methods report an unusable array through the log and return, rather than raising an
// exception in the calling script.
void LogCornerError(const char* text) { Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New(text).Get())); }
} // namespace

Rect RectTransform::rect()
{
    Rect value{};
    s_RectGetRect(this, &value.x);
    return value;
}

Vector2 RectTransform::anchorMin() { return ReadPair(s_RectGetAnchorMin, this); }
void RectTransform::set_anchorMin(Vector2 value) { s_RectSetAnchorMin(this, &value.x); }
Vector2 RectTransform::anchorMax() { return ReadPair(s_RectGetAnchorMax, this); }
void RectTransform::set_anchorMax(Vector2 value) { s_RectSetAnchorMax(this, &value.x); }
Vector2 RectTransform::anchoredPosition() { return ReadPair(s_RectGetAnchoredPosition, this); }
void RectTransform::set_anchoredPosition(Vector2 value) { s_RectSetAnchoredPosition(this, &value.x); }
Vector2 RectTransform::sizeDelta() { return ReadPair(s_RectGetSizeDelta, this); }
void RectTransform::set_sizeDelta(Vector2 value) { s_RectSetSizeDelta(this, &value.x); }
Vector2 RectTransform::pivot() { return ReadPair(s_RectGetPivot, this); }
void RectTransform::set_pivot(Vector2 value) { s_RectSetPivot(this, &value.x); }

Vector3 RectTransform::anchoredPosition3D()
{
    const Vector2 anchored = anchoredPosition();
    // The anchored position has no depth, so z is taken from the local position.
    return Vector3{anchored.x, anchored.y, localPosition().z};
}

void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    set_anchoredPosition(Vector2{value.x, value.y});
    // Read after the anchored position is written, because that write moves the local x and y. A
    // copy taken earlier would put the old x and y back.
    Vector3 local = localPosition();
    local.z = value.z;
    set_localPosition(local);
}

void RectTransform::set_offsetMin(Vector2 value)
{
    // The lower-left corner sits at anchoredPosition - sizeDelta * pivot, and offset is how far it
    // has to move. From zero size delta and position with pivot 0.5, a value of (10, 20) gives
    // that same offset, a size delta of (-10, -20) and a position of (5, 10). The upper-right
    // corner stays put: 5 + -10 * 0.5 = 0 on x.
    const Vector2 offset = Minus(value, Minus(anchoredPosition(), Scaled(sizeDelta(), pivot())));
    set_sizeDelta(Minus(sizeDelta(), offset));
    set_anchoredPosition(Plus(anchoredPosition(), Scaled(offset, OneMinus(pivot()))));
}

void RectTransform::set_offsetMax(Vector2 value)
{
    // The mirror case: the upper-right corner sits at anchoredPosition + sizeDelta * (1 - pivot),
    // and the lower-left one stays. With position x 5, size delta x -10 and pivot 0.5 it is at 0;
    // a value of -10 makes the size delta -20 and the position 0.
    const Vector2 offset = Minus(value, Plus(anchoredPosition(), Scaled(sizeDelta(), OneMinus(pivot()))));
    set_sizeDelta(Plus(sizeDelta(), offset));
    set_anchoredPosition(Plus(anchoredPosition(), Scaled(offset, pivot())));
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    // Component 0 is x and 1 is y. Top and Right are the far ends of their axes, where the anchor
    // is 1.
    const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    // Both anchors move onto the chosen edge, so on this axis the size delta is the size itself.
    // The whole pair is read and written back to keep the other axis as it was.
    Vector2 value = anchorMin();
    value.set_Item(axis, anchor);
    set_anchorMin(value);
    value = anchorMax();
    value.set_Item(axis, anchor);
    set_anchorMax(value);
    Vector2 delta = sizeDelta();
    delta.set_Item(axis, size);
    set_sizeDelta(delta);
    Vector2 position = anchoredPosition();
    const float pivotOnAxis = pivot().get_Item(axis);
    // The position is that of the pivot, measured from the edge towards the inside, hence negative
    // at a far end. Right with inset 10, size 50 and pivot 0.5 gives -10 - 0.5 * 50 = -35.
    position.set_Item(axis, end ? -inset - (1.0f - pivotOnAxis) * size : inset + pivotOnAxis * size);
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum value serves as the component index, so Horizontal has to stay 0 and Vertical 1.
    const int32_t index = int32_t(axis);
    Vector2 delta = sizeDelta();
    const Vector2 parentSize = GetParentSize();
    const float anchorSpan = anchorMax().get_Item(index) - anchorMin().get_Item(index);
    // The anchors already supply their span of the parent, and the delta covers the rest. A size
    // of 300 in a parent 200 wide gives 100 with anchors at 0 and 1, and 300 when the anchors
    // meet.
    delta.set_Item(index, size - parentSize.get_Item(index) * anchorSpan);
    set_sizeDelta(delta);
}

Vector2 RectTransform::GetParentSize()
{
    Ref<Transform> parentTransform = parent();
    Ref<RectTransform> parentRect = AsCast<RectTransform>(parentTransform.Get());
    // Without a parent that is a rect transform the size counts as zero, so the anchor span adds
    // nothing.
    if (!Object::op_Implicit(parentRect.Get()))
        return Vector2{0.0f, 0.0f};
    const Rect area = parentRect->rect();
    return Vector2{area.width, area.height};
}

void RectTransform::GetLocalCorners(Ref<ScriptRuntime::Array<Vector3>> corners)
{
    if (corners == nullptr || corners->Length() < 4)
    {
        LogCornerError("Calling GetLocalCorners with an array that is null or has less than 4 elements.");
        return;
    }
    const Rect area = rect();
    // The corners run clockwise from the lower left. An area at (-50, -25) sized 100 x 50 gives x
    // from -50 to 50 and y from -25 to 25. Elements past the fourth are not touched.
    const float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    (*corners)[0] = Vector3{x0, y0, 0.0f};
    (*corners)[1] = Vector3{x0, y1, 0.0f};
    (*corners)[2] = Vector3{x1, y1, 0.0f};
    (*corners)[3] = Vector3{x1, y0, 0.0f};
}

void RectTransform::GetWorldCorners(Ref<ScriptRuntime::Array<Vector3>> corners)
{
    // Checked here as well as in GetLocalCorners, so that the message names this method and the
    // loop below never indexes a short array.
    if (corners == nullptr || corners->Length() < 4)
    {
        LogCornerError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
        return;
    }
    // The caller's array first holds the local corners, which are then transformed in place.
    GetLocalCorners(corners);
    // A rect transform is its own component's transform.
    const Matrix4x4 toWorld = localToWorldMatrix();
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = toWorld.MultiplyPoint((*corners)[i]);
}

void RectTransform::add_reapplyDrivenProperties(const ReapplyDrivenProperties& handler)
{
    std::lock_guard<std::mutex> hold(s_ReapplyLock);
    s_ReapplyDrivenProperties.Add(handler);
}

void RectTransform::remove_reapplyDrivenProperties(const ReapplyDrivenProperties& handler)
{
    std::lock_guard<std::mutex> hold(s_ReapplyLock);
    s_ReapplyDrivenProperties.Remove(handler);
}

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    // A handler that another thread removes after the copy is taken can still receive this one
    // call.
    ReapplyDrivenPropertiesEvent handlers;
    {
        std::lock_guard<std::mutex> hold(s_ReapplyLock);
        handlers = s_ReapplyDrivenProperties;
    }
    if (!handlers.IsEmpty())
        handlers.Invoke(std::move(driven));
}

void RectTransform::ResetReapplyDrivenProperties()
{
    std::lock_guard<std::mutex> hold(s_ReapplyLock);
    s_ReapplyDrivenProperties.Clear();
}
} // namespace NuvroEngine
