/*
 * Moves a content rectangle behind a view in answer to drags, wheel input, set positions and
 * inertia, and keeps two optional scrollbars in step with it. The view and content bounds, both in
 * the view's local space, are the shared state: UpdateBounds measures them, and the overflow,
 * position and bar-size calculations read them, so they must be refreshed after a move. Drag and
 * wheel handlers place the content at once; LateUpdate then springs it back or lets it coast, and
 * reports a change against the last remembered state. Layout depends on order as well: phase 0
 * caches the bar data that the horizontal and vertical layout passes use, and phase 2 seeds the
 * bars and the remembered state.
 */
#include "ScriptApi/UI/Controls/ScrollRect.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::Bounds;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

// Returns a reference, so LateUpdate can assign position and velocity through it in its axis loop.
// Axis 0 is x and any other value is y.
float& Along(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
float Along(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

// Compares the squared length with about 1e-10, so a vector shorter than roughly 0.00001 counts as
// zero and no root is needed.
bool DiffersFromZero(Vector2 v)
{
    return v.x * v.x + v.y * v.y >= 9.99999944e-11f;
}

// Equality within that same tolerance, so rounding noise does not count as a move of the content.
bool SameVector(Vector2 a, Vector2 b)
{
    return !DiffersFromZero(Vector2{a.x - b.x, a.y - b.y});
}
} // namespace

void ScrollRect::ctor()
{
    m_Horizontal = true;
    m_Vertical = true;
    m_MovementType = MovementMode::Elastic;
    // Used as the smoothing time in seconds of the spring in LateUpdate; a smaller value pulls
    // overstretched content back faster.
    m_Elasticity = 0.1f;
    m_Inertia = true;
    // The share of the velocity left after one second of coasting: 1000 units per second falls to
    // 135.
    m_DecelerationRate = 0.135f;
    m_ScrollSensitivity = 1.0f;
    // LateUpdate invokes this event without a null check, so it has to exist from construction on.
    m_OnValueChanged = ScriptRuntime::New<ScrollRectEvent>();
}

void ScrollRect::set_viewport(Ref<NuvroEngine::RectTransform> value)
{
    m_Viewport = std::move(value);
    MarkLayoutAndCacheDirty();
}

// Adds or removes this object's handler on a bar; a bar that is missing or whose m_CachedPtr is
// null is skipped. The action is built anew for both cases, so a removal depends on the event
// matching target and method, not the action object. The method chosen here must therefore be the
// same for adding and removing.
void ScrollRect::Listen(Scrollbar* bar, bool horizontal, bool add)
{
    if (bar == nullptr || bar->m_CachedPtr == nullptr)
        return;
    NuvroEngine::Events::NuvroAction<float> listener(Ref<ScrollRect>(this), horizontal ? &ScrollRect::OnHorizontalBarMoved : &ScrollRect::OnVerticalBarMoved);
    if (add)
        bar->onValueChanged()->AddListener(listener);
    else
        bar->onValueChanged()->RemoveListener(listener);
}

void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    // The old bar must be released before the member is overwritten. Afterwards there would be no
    // reference left to remove the handler with, and the old bar would go on moving this content.
    Listen(m_HorizontalScrollbar.Get(), true, false);
    m_HorizontalScrollbar = std::move(value);
    Listen(m_HorizontalScrollbar.Get(), true, true);
    MarkLayoutAndCacheDirty();
}

void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    Listen(m_VerticalScrollbar.Get(), false, false);
    m_VerticalScrollbar = std::move(value);
    Listen(m_VerticalScrollbar.Get(), false, true);
    MarkLayoutAndCacheDirty();
}

Ref<NuvroEngine::RectTransform> ScrollRect::viewRect()
{
    if (m_ViewRect == nullptr)
        m_ViewRect = m_Viewport;
    // Without a viewport the object's own rectangle serves as the view.
    if (m_ViewRect == nullptr)
        m_ViewRect = NuvroEngine::CastTo<NuvroEngine::RectTransform>(transform().Get());
    return m_ViewRect;
}

// Content is part of being active, which is why the drag and wheel handlers can use m_Content
// without a null check once this has returned true.
bool ScrollRect::IsActive()
{
    return UIBehaviour::IsActive() && m_Content != nullptr;
}

// Until the first rebuild after enabling, rectangles may not have their final sizes, so bounds
// measured from them would be wrong. A canvas update is forced in that case, but not from inside a
// running layout rebuild, where it would re-enter the update. Phase 2 of the rebuild sets the flag
// and OnDisable clears it.
void ScrollRect::EnsureLayoutReady()
{
    LayoutRebuildRequests& requests = LayoutRebuildRequests::Current();
    if (!m_HasRebuiltLayout && !requests.IsRebuildingLayout())
        requests.ForceCanvasUpdate();
}

// Takes the world corners of the content into the view's local space and returns the upright box
// around them, so content that is scaled or rotated against the view is still measured in view
// units. Without content the result is a default Bounds.
Bounds ScrollRect::ComputeContentBounds()
{
    if (m_Content == nullptr)
        return Bounds{};
    Ref<ScriptRuntime::Array<Vector3>> corners = ScriptRuntime::NewArray<Vector3>(4);
    m_Content->GetWorldCorners(corners);
    const NuvroEngine::Matrix4x4 toView = viewRect()->worldToLocalMatrix();
    // The limits start inverted, so the first corner replaces both of them.
    const float big = std::numeric_limits<float>::max();
    Vector3 minimum{big, big, big};
    Vector3 maximum{-big, -big, -big};
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 v = toView.MultiplyPoint((*corners.Get())[i]);
        minimum = Vector3{std::fmin(v.x, minimum.x), std::fmin(v.y, minimum.y), std::fmin(v.z, minimum.z)};
        maximum = Vector3{std::fmax(v.x, maximum.x), std::fmax(v.y, maximum.y), std::fmax(v.z, maximum.z)};
    }
    // Starts as a box without size at the minimum and grows to take in the maximum. Corners (0,
    // -300) and (200, 0) give centre (100, -150) and size (200, 300).
    Bounds bounds{minimum, Vector3{0, 0, 0}};
    bounds.Encapsulate(maximum);
    return bounds;
}

// Measures both bounds, then widens content that is smaller than the view to the view's size. This
// way the overflow test does not see small content as an exposed edge on both sides.
void ScrollRect::UpdateBounds()
{
    const NuvroEngine::Rect view = viewRect()->rect();
    const Vector2 centre = view.center();
    m_ViewBounds = Bounds::New(Vector3{centre.x, centre.y, 0}, Vector3{view.width, view.height, 0});
    m_ContentBounds = ComputeContentBounds();
    // Leaves the default content bounds in place, as the padding below needs the content's pivot.
    if (m_Content == nullptr)
        return;
    Vector3 contentSize = m_ContentBounds.size();
    Vector3 contentCentre = m_ContentBounds.center;
    const Vector2 pivot = m_Content->pivot();
    const Vector3 viewSize = m_ViewBounds.size();
    const float excessX = viewSize.x - contentSize.x;
    const float excessY = viewSize.y - contentSize.y;
    // The pivot decides on which side the padding goes. With a view from -50 to 50 and content
    // from -50 to 10 with pivot 0, the excess is 40, the centre moves from -20 to 0 and the padded
    // box runs from -50 to 50: the left edge stays put. Pivot 1 keeps the right edge instead, and
    // 0.5 pads both sides equally.
    if (excessX > 0)
    {
        contentCentre.x -= excessX * (pivot.x - 0.5f);
        contentSize.x = viewSize.x;
    }
    if (excessY > 0)
    {
        contentCentre.y -= excessY * (pivot.y - 0.5f);
        contentSize.y = viewSize.y;
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.center = contentCentre;
}

// Tells how far content shifted by delta must still move so that its edge does not lie inside the
// view; zero means no correction. It works from the stored bounds, so these must describe the
// content's present position. Free movement and disabled axes give zero.
Vector2 ScrollRect::ComputeOverflowOffset(Vector2 delta) const
{
    Vector2 offset{0, 0};
    if (m_MovementType == MovementMode::Free)
        return offset;
    const Vector3 viewMin = m_ViewBounds.min();
    const Vector3 viewMax = m_ViewBounds.max();
    const Vector3 contentMin = m_ContentBounds.min();
    const Vector3 contentMax = m_ContentBounds.max();
    if (m_Horizontal)
    {
        const float minX = contentMin.x + delta.x;
        const float maxX = contentMax.x + delta.x;
        // With a view from 0 to 100, content starting at 20 gives -20, and content ending at 50
        // gives 50.
        if (minX > viewMin.x)
            offset.x = viewMin.x - minX;
        else if (maxX < viewMax.x)
            offset.x = viewMax.x - maxX;
    }
    if (m_Vertical)
    {
        const float minY = contentMin.y + delta.y;
        const float maxY = contentMax.y + delta.y;
        // The top edge is tested first here, as the left edge is for x, so if both edges were
        // exposed the content would be aligned to the top.
        if (maxY < viewMax.y)
            offset.y = viewMax.y - maxY;
        else if (minY > viewMin.y)
            offset.y = viewMin.y - minY;
    }
    return offset;
}

// Turns a pull past the edge into the smaller distance shown. The result keeps the sign and
// approaches the view size as the pull grows: a pull of 100 in a view of 200 gives (1 - 1 / 1.275)
// * 200, about 43.
float ScrollRect::RubberBandOffset(float overStretching, float viewSize)
{
    // An empty view has nothing to stretch into (0 / 0 otherwise).
    if (viewSize == 0.0f)
        return 0.0f;
    const float sign = overStretching >= 0.0f ? 1.0f : -1.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// Drag, wheel and LateUpdate place the content through this method. A disabled axis keeps its
// current coordinate, and bounds are measured again only when the content really moves, so callers
// must have refreshed them beforehand.
void ScrollRect::MoveContentTo(Vector2 position)
{
    const Vector2 current = m_Content->anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    // Tested after the axis locks, so a NaN on a disabled axis has already been replaced. One on
    // an enabled axis drops the whole move; once stored it would spread, since later positions are
    // computed from the current one.
    if (std::isnan(position.x) || std::isnan(position.y))
        return;
    if (!SameVector(position, current))
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    // Stops coasting content when a drag may be about to start, even if none follows.
    m_Velocity = Vector2{0, 0};
}

// Records where the pointer and the content were at the start. HandleDrag works from this pair and
// not from one event to the next, so rounding does not add up during a long drag.
void ScrollRect::HandleBeginDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2{0, 0};
    NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().Get(), eventData->position(), eventData->pressEventCamera().Get(), &m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->anchoredPosition();
    // From here on LateUpdate leaves the position alone and measures velocity instead.
    m_Dragging = true;
}

void ScrollRect::HandleDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left || !IsActive())
        return;
    Vector2 cursor{0, 0};
    // If the pointer cannot be mapped onto the view's plane, the content stays where it is for
    // this event.
    if (!NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().Get(), eventData->position(), eventData->pressEventCamera().Get(), &cursor))
        return;
    UpdateBounds();
    // Content start plus pointer travel: a start at y 0 and a pointer moved from 10 to 40 ask for
    // y 30.
    Vector2 position{m_ContentStartPosition.x + cursor.x - m_PointerStartLocalCursor.x, m_ContentStartPosition.y + cursor.y - m_PointerStartLocalCursor.y};
    const Vector2 current = m_Content->anchoredPosition();
    // The bounds describe the content where it is now, so the overflow is asked for with the step
    // from the current position, not from the start of the drag.
    const Vector2 offset = ComputeOverflowOffset(Vector2{position.x - current.x, position.y - current.y});
    position = Vector2{position.x + offset.x, position.y + offset.y};
    // Adding the whole offset has put the content exactly on the edge, which is the final answer
    // for Clamped. Elastic gives back the damped part: a pull 100 past the edge of a view 200 wide
    // has offset -100 and ends about 43 past it.
    if (m_MovementType == MovementMode::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.size();
        if (offset.x != 0.0f)
            position.x -= RubberBandOffset(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberBandOffset(offset.y, viewSize.y);
    }
    MoveContentTo(position);
}

// Does not ask IsActive, so the flag is cleared even if the object became inactive during the
// drag. The velocity is kept, and LateUpdate coasts on with it.
void ScrollRect::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    m_Dragging = false;
}

void ScrollRect::HandleScroll(Ref<PointerEventData> eventData)
{
    if (!IsActive())
        return;
    EnsureLayoutReady();
    UpdateBounds();
    Vector2 delta = eventData->scrollDelta();
    // A positive wheel step must move the content down to show what lies above, while anchored y
    // grows upwards, hence the sign change.
    delta.y = -delta.y;
    // With a single enabled axis the larger component drives it, so a sideways wheel can scroll a
    // vertical list: (3, -1) becomes (0, 3). The unused component is cleared.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    // Makes the spring in the next LateUpdate softer; that method also clears the flag.
    if (eventData->IsScrolling())
        m_Scrolling = true;
    const Vector2 current = m_Content->anchoredPosition();
    Vector2 position{current.x + delta.x * m_ScrollSensitivity, current.y + delta.y * m_ScrollSensitivity};
    // Only Clamped is corrected here. In Elastic mode the wheel may push the content past the
    // edge, and LateUpdate brings it back.
    if (m_MovementType == MovementMode::Clamped)
    {
        const Vector2 offset = ComputeOverflowOffset(Vector2{position.x - current.x, position.y - current.y});
        position = Vector2{position.x + offset.x, position.y + offset.y};
    }
    MoveContentTo(position);
    UpdateBounds();
}

// The per-frame step, in a fixed order: refresh the bounds, spring or coast, measure the drag
// velocity, then report a change and remember the new state. The velocity must be measured before
// the remembered position is overwritten.
void ScrollRect::LateUpdate()
{
    if (m_Content == nullptr)
        return;
    EnsureLayoutReady();
    // Measured again in this step because the content or the view may have been moved or resized
    // from outside since the last one.
    UpdateBounds();
    // Unscaled time keeps the motion going while the game's time scale is 0.
    const float deltaTime = NuvroEngine::Time::unscaledDeltaTime();
    Vector2 offset = ComputeOverflowOffset(Vector2{0, 0});
    // During a drag the handlers decide the position, and a spring working at the same time would
    // pull against the pointer.
    if (!m_Dragging && (DiffersFromZero(offset) || DiffersFromZero(m_Velocity)))
    {
        const Vector2 current = m_Content->anchoredPosition();
        Vector2 position = current;
        // The axes are treated separately, so one can spring back while the other still coasts.
        for (int axis = 0; axis < 2; ++axis)
        {
            if (m_MovementType == MovementMode::Elastic && Along(offset, axis) != 0.0f)
            {
                // SmoothDamp reads and updates this speed. It is written back to m_Velocity below,
                // so the spring continues smoothly in the next frame and takes over the speed of
                // the drag or coasting before it.
                float speed = Along(m_Velocity, axis);
                // After a wheel step the spring takes three times as long, 0.3 instead of 0.1
                // seconds with the default elasticity.
                const float smoothTime = m_Scrolling ? m_Elasticity * 3.0f : m_Elasticity;
                const float from = Along(position, axis);
                Along(position, axis) =
                    NuvroEngine::Mathf::SmoothDamp(from, from + Along(offset, axis), &speed, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
                // Speeds under one unit per second are cut to zero, so the motion ends instead of
                // creeping on.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                Along(m_Velocity, axis) = speed;
            }
            else if (m_Inertia)
            {
                // Raising the rate to the frame time makes the slowdown independent of the frame
                // rate: two steps of half a second multiply to the same 0.135 as one step of a
                // second.
                Along(m_Velocity, axis) *= std::pow(m_DecelerationRate, deltaTime);
                if (std::fabs(Along(m_Velocity, axis)) < 1.0f)
                    Along(m_Velocity, axis) = 0.0f;
                Along(position, axis) += Along(m_Velocity, axis) * deltaTime;
            }
            else
                Along(m_Velocity, axis) = 0.0f;
        }
        // Coasting may have carried the content past the edge. The offset computed here also
        // replaces the earlier one for the scrollbars below.
        if (m_MovementType == MovementMode::Clamped)
        {
            offset = ComputeOverflowOffset(Vector2{position.x - current.x, position.y - current.y});
            position = Vector2{position.x + offset.x, position.y + offset.y};
        }
        MoveContentTo(position);
    }
    // A frame without time measures no velocity.
    if (m_Dragging && m_Inertia && deltaTime > 0.0f)
    {
        const Vector2 now = m_Content->anchoredPosition();
        const Vector2 newVelocity{(now.x - m_PrevPosition.x) / deltaTime, (now.y - m_PrevPosition.y) / deltaTime};
        // Blends the measured velocity in by ten times the frame time: a frame of 0.02 seconds
        // takes over a fifth of it, and one of 0.1 seconds or longer takes all of it. A single
        // uneven frame thus does not decide the speed at release.
        const float t = std::fmin(std::fmax(deltaTime * 10.0f, 0.0f), 1.0f);
        m_Velocity = Vector2{m_Velocity.x + (newVelocity.x - m_Velocity.x) * t, m_Velocity.y + (newVelocity.y - m_Velocity.y) * t};
    }
    // Also true when only a size changed, since the normalized position and the bars depend on
    // both bounds.
    if (Bounds::op_Inequality(m_ViewBounds, m_PrevViewBounds) || Bounds::op_Inequality(m_ContentBounds, m_PrevContentBounds) ||
        !SameVector(m_Content->anchoredPosition(), m_PrevPosition))
    {
        // The bars are set before the listeners run, so a listener finds them up to date. The
        // state is remembered last, so a position that a listener sets through this class counts
        // as already reported.
        SyncScrollbars(offset);
        NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("ScrollRect.value"), this);
        m_OnValueChanged->Invoke(normalizedPosition());
        RememberFrameState();
    }
    // Outside the change test, so a new visibility mode takes effect even when nothing moved.
    RefreshScrollbarVisibility();
    m_Scrolling = false;
}

// Gives the scrolled share of the hidden length: 0 when the lower edges of view and content meet,
// 1 when the upper ones do. A view from 0 to 100 over content from -50 to 250 gives 50 / 200 =
// 0.25. Overstretched content gives values outside 0 to 1.
float ScrollRect::NormalizedPosition(int axis)
{
    UpdateBounds();
    const float contentSize = Along(m_ContentBounds.size(), axis);
    const float viewSize = Along(m_ViewBounds.size(), axis);
    const float viewMin = Along(m_ViewBounds.min(), axis);
    const float contentMin = Along(m_ContentBounds.min(), axis);
    // Content that fits has been padded to the view's size, so there is no hidden length to divide
    // by, and the answer is just one end or the other.
    if (contentSize <= viewSize || NuvroEngine::Mathf::Approximately(contentSize, viewSize))
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition()
{
    return NormalizedPosition(0);
}

float ScrollRect::verticalNormalizedPosition()
{
    return NormalizedPosition(1);
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetScrollPosition(value.x, 0);
    SetScrollPosition(value.y, 1);
}

// The reverse of NormalizedPosition. With a view from 0 to 100, content 300 long and value 0.25,
// the hidden length is 200, so the content's lower edge has to go to -50. The value is not limited
// to 0 to 1, and NaN or missing content leaves everything as it is.
void ScrollRect::SetScrollPosition(float value, int axis)
{
    if (m_Content == nullptr || std::isnan(value))
        return;
    EnsureLayoutReady();
    UpdateBounds();
    const float hidden = Along(m_ContentBounds.size(), axis) - Along(m_ViewBounds.size(), axis);
    const float targetMin = Along(m_ViewBounds.min(), axis) - value * hidden;
    Vector3 local = m_Content->localPosition();
    const float current = axis == 0 ? local.x : local.y;
    const float newLocal = current + targetMin - Along(m_ContentBounds.min(), axis);
    // Steps of 0.01 or less are ignored, and then the velocity stays as well.
    if (std::fabs(current - newLocal) > 0.01f)
    {
        (axis == 0 ? local.x : local.y) = newLocal;
        m_Content->set_localPosition(local);
        // A position set from outside ends the coasting on this axis only; otherwise the next
        // LateUpdate would carry the content on from there.
        Along(m_Velocity, axis) = 0.0f;
        UpdateBounds();
    }
}

// The handle shows the visible share of the content: a view of 100 over content of 400 gives 0.25.
// An overstretch of 20 counts as lost view and shrinks it to 0.2. Content without length gives a
// full handle and avoids dividing by zero.
void ScrollRect::SyncScrollbars(Vector2 offset)
{
    const Vector3 viewSize = m_ViewBounds.size();
    const Vector3 contentSize = m_ContentBounds.size();
    if (m_HorizontalScrollbar != nullptr)
    {
        const float size = contentSize.x > 0 ? NuvroEngine::Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1.0f;
        m_HorizontalScrollbar->set_size(size);
        m_HorizontalScrollbar->set_value(horizontalNormalizedPosition());
    }
    if (m_VerticalScrollbar != nullptr)
    {
        const float size = contentSize.y > 0 ? NuvroEngine::Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1.0f;
        m_VerticalScrollbar->set_size(size);
        m_VerticalScrollbar->set_value(verticalNormalizedPosition());
    }
}

// Stores what LateUpdate compares with to find a change; the position is also the base of its
// velocity measurement.
void ScrollRect::RememberFrameState()
{
    m_PrevPosition = m_Content != nullptr ? m_Content->anchoredPosition() : Vector2{0, 0};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    Listen(m_HorizontalScrollbar.Get(), true, true);
    Listen(m_VerticalScrollbar.Get(), false, true);
    LayoutRebuildRequests::Current().RegisterForLayoutRebuild(this);
    MarkLayoutDirty();
}

// Takes back what OnEnable set up and drops the motion state, so content does not resume coasting
// when it is enabled again.
void ScrollRect::OnDisable()
{
    LayoutRebuildRequests::Current().UnregisterForLayoutRebuild(this);
    Listen(m_HorizontalScrollbar.Get(), true, false);
    Listen(m_VerticalScrollbar.Get(), false, false);
    m_Scrolling = false;
    // Makes EnsureLayoutReady force a fresh canvas update after the next enable.
    m_HasRebuiltLayout = false;
    m_Tracker.clear();
    m_Velocity = Vector2{0, 0};
    // Asked for directly, because MarkLayoutDirty does nothing when IsActive is false, as it may
    // be by now.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(NuvroEngine::CastTo<NuvroEngine::RectTransform>(transform().Get()).Get());
    UIBehaviour::OnDisable();
}

// Phase 0 gathers what the layout passes need, and phase 2 measures their result; other phases are
// ignored. Since the state is remembered here, the laid-out position is not reported as a change
// by the next LateUpdate.
void ScrollRect::RebuildForPhase(int32_t phase)
{
    if (phase == 0)
        CacheLayoutData();
    else if (phase == 2)
    {
        UpdateBounds();
        SyncScrollbars(Vector2{0, 0});
        RememberFrameState();
        m_HasRebuiltLayout = true;
    }
}

// Decides whether the view may give up room to the bars. That needs the view and the existing bars
// to be direct children of this object, because the layout passes place them with anchors relative
// to their parent. If the view is this object's own rectangle the test fails, so the layout never
// resizes the scroll rectangle itself.
void ScrollRect::CacheLayoutData()
{
    auto barRect = [](const Ref<Scrollbar>& bar) -> Ref<NuvroEngine::RectTransform> {
        if (bar == nullptr)
            return nullptr;
        // A bar whose transform is not a RectTransform yields null here and is then treated like a
        // missing one.
        return Ref<NuvroEngine::RectTransform>(dynamic_cast<NuvroEngine::RectTransform*>(bar->transform().Get()));
    };
    m_HorizontalScrollbarRect = barRect(m_HorizontalScrollbar);
    m_VerticalScrollbarRect = barRect(m_VerticalScrollbar);
    Ref<NuvroEngine::Transform> own = transform();
    auto childOfOwn = [&](const Ref<NuvroEngine::RectTransform>& rect) { return rect->parent().Get() == own.Get(); };
    const bool viewIsChild = childOfOwn(viewRect());
    // A missing bar counts as a child, so a single bar can still expand.
    const bool horizontalIsChild = m_HorizontalScrollbarRect == nullptr || childOfOwn(m_HorizontalScrollbarRect);
    const bool verticalIsChild = m_VerticalScrollbarRect == nullptr || childOfOwn(m_VerticalScrollbarRect);
    const bool allAreChildren = viewIsChild && horizontalIsChild && verticalIsChild;
    m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect != nullptr && m_HorizontalScrollbarVisibility == ScrollbarMode::AutoHideAndExpand;
    m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect != nullptr && m_VerticalScrollbarVisibility == ScrollbarMode::AutoHideAndExpand;
    m_HSliderHeight = m_HorizontalScrollbarRect != nullptr ? m_HorizontalScrollbarRect->rect().height : 0.0f;
    m_VSliderWidth = m_VerticalScrollbarRect != nullptr ? m_VerticalScrollbarRect->rect().width : 0.0f;
}

// Measures like UpdateBounds but without the padding, so the layout passes work with the content's
// real size.
void ScrollRect::RecomputeBounds()
{
    const NuvroEngine::Rect view = viewRect()->rect();
    const Vector2 centre = view.center();
    m_ViewBounds = Bounds::New(Vector3{centre.x, centre.y, 0}, Vector3{view.width, view.height, 0});
    m_ContentBounds = ComputeContentBounds();
}

// Sizes the view around the bars by trial: first the view fills its parent and the content is laid
// out as if there were no bars, then a bar takes its room only if the measured content needs it.
// The bounds are measured again after these steps, because the next check depends on them.
void ScrollRect::LayoutHorizontally()
{
    m_Tracker.clear();
    Ref<NuvroEngine::RectTransform> view = viewRect();
    LayoutRebuildRequests& requests = LayoutRebuildRequests::Current();
    if (m_HSliderExpand || m_VSliderExpand)
    {
        m_Tracker.push_back(kViewDrivenProperties);
        view->set_anchorMin(Vector2{0, 0});
        view->set_anchorMax(Vector2{1, 1});
        view->set_sizeDelta(Vector2{0, 0});
        view->set_anchoredPosition(Vector2{0, 0});
        requests.ForceRebuildLayoutImmediate(m_Content.Get());
        RecomputeBounds();
    }
    if (m_VSliderExpand && verticalScrollNeeded())
    {
        // With the anchors stretched over the parent, sizeDelta is the difference from the
        // parent's size: a bar 20 wide with spacing 4 gives -24.
        view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->sizeDelta().y});
        // A narrower view may make the content taller.
        requests.ForceRebuildLayoutImmediate(m_Content.Get());
        RecomputeBounds();
    }
    // Checked after the vertical bar, since the width it took may be what makes the content too
    // wide.
    if (m_HSliderExpand && horizontalScrollNeeded())
    {
        view->set_sizeDelta(Vector2{view->sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
        RecomputeBounds();
    }
    // The horizontal bar took room after the vertical check found none needed.
    if (m_VSliderExpand && verticalScrollNeeded() && view->sizeDelta().x == 0.0f && view->sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->sizeDelta().y});
}

// Runs after the horizontal pass, whose bounds decide how long the bars may be.
void ScrollRect::LayoutVertically()
{
    LayoutScrollbars();
    RecomputeBounds();
}

void ScrollRect::LayoutScrollbars()
{
    // The conditions cross over on purpose: the horizontal bar is shortened when the vertical one
    // takes room, so that the two do not overlap in the corner. Only x values are written, which
    // keeps the bar's own height and vertical place; the block below does the same for the other
    // bar.
    if (m_VSliderExpand && m_HorizontalScrollbar != nullptr && m_HorizontalScrollbarRect != nullptr)
    {
        m_Tracker.push_back(kHorizontalBarDrivenProperties);
        NuvroEngine::RectTransform& bar = *m_HorizontalScrollbarRect.Get();
        bar.set_anchorMin(Vector2{0, bar.anchorMin().y});
        bar.set_anchorMax(Vector2{1, bar.anchorMax().y});
        bar.set_anchoredPosition(Vector2{0, bar.anchoredPosition().y});
        bar.set_sizeDelta(Vector2{verticalScrollNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f, bar.sizeDelta().y});
    }
    if (m_HSliderExpand && m_VerticalScrollbar != nullptr && m_VerticalScrollbarRect != nullptr)
    {
        m_Tracker.push_back(kVerticalBarDrivenProperties);
        NuvroEngine::RectTransform& bar = *m_VerticalScrollbarRect.Get();
        bar.set_anchorMin(Vector2{bar.anchorMin().x, 0});
        bar.set_anchorMax(Vector2{bar.anchorMax().x, 1});
        bar.set_anchoredPosition(Vector2{bar.anchoredPosition().x, 0});
        bar.set_sizeDelta(Vector2{bar.sizeDelta().x, horizontalScrollNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f});
    }
}

void ScrollRect::RefreshScrollbarVisibility()
{
    ApplyScrollbarVisibility(verticalScrollNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar.Get());
    ApplyScrollbarVisibility(horizontalScrollNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility, m_HorizontalScrollbar.Get());
}

// AlwaysShown follows whether the axis is enabled, and the other modes follow only whether
// scrolling is needed. The object is switched only when its state differs, as this runs in every
// LateUpdate that has content.
void ScrollRect::ApplyScrollbarVisibility(bool needed, bool axisEnabled, ScrollbarMode mode, Scrollbar* bar)
{
    if (bar == nullptr || bar->m_CachedPtr == nullptr)
        return;
    Ref<NuvroEngine::GameObject> object = bar->gameObject();
    const bool shown = mode == ScrollbarMode::AlwaysShown ? axisEnabled : needed;
    if (object->activeSelf() != shown)
        object->SetActive(shown);
}

void ScrollRect::MarkLayoutDirty()
{
    if (!IsActive())
        return;
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(NuvroEngine::CastTo<NuvroEngine::RectTransform>(transform().Get()).Get());
}

// Unlike MarkLayoutDirty this also registers the object itself for a rebuild, which is needed
// after a change of viewport or bar so that phase 0 can refresh the cached bar data.
void ScrollRect::MarkLayoutAndCacheDirty()
{
    if (!IsActive())
        return;
    LayoutRebuildRequests::Current().RegisterForLayoutRebuild(this);
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(NuvroEngine::CastTo<NuvroEngine::RectTransform>(transform().Get()).Get());
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::MovementMode;
using NuvroEngine::UI::ScrollbarMode;
using NuvroEngine::UI::ScrollRect;

// Scripts know this enum under a different name, nested in ScrollRect, so the strings and not the
// C++ names must stay stable.
NUVRO_SCRIPT_STRUCT(MovementMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ScrollRect/MovementType")
{
    c.EnumValue("Free", MovementMode::Free);
    c.EnumValue("Elastic", MovementMode::Elastic);
    c.EnumValue("Clamped", MovementMode::Clamped);
}

NUVRO_SCRIPT_STRUCT(ScrollbarMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ScrollRect/ScrollbarVisibility")
{
    c.EnumValue("AlwaysShown", ScrollbarMode::AlwaysShown);
    c.EnumValue("AutoHide", ScrollbarMode::AutoHide);
    c.EnumValue("AutoHideAndExpand", ScrollbarMode::AutoHideAndExpand);
}

NUVRO_SCRIPT_CLASS(ScrollRect::ScrollRectEvent, NuvroEngine::Events::NuvroEvent<NuvroEngine::Vector2>, "NuvroEngine.UI.dll", "NuvroEngine.UI",
                   "ScrollRect/ScrollRectEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(ScrollRect, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ScrollRect")
{
    NuvroEngine::UI::RegisterEventHandlers<ScrollRect, NuvroEngine::UI::UIBehaviour>(c);
    c.Implements<NuvroEngine::UI::ICanvasElement>();
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Implements<NuvroEngine::UI::ILayoutGroup>();
    c.Method("Rebuild", &ScrollRect::Rebuild).Virtual();
    c.Method("LayoutComplete", &ScrollRect::LayoutComplete).Virtual();
    c.Method("GraphicUpdateComplete", &ScrollRect::GraphicUpdateComplete).Virtual();
    c.Method("IsDestroyed", &ScrollRect::IsDestroyed).Virtual();
    c.Method("get_transform", &ScrollRect::transform).Virtual();
    c.Method("CalculateLayoutInputHorizontal", &ScrollRect::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &ScrollRect::CalculateLayoutInputVertical).Virtual();
    c.Method("get_minWidth", &ScrollRect::minWidth).Virtual();
    c.Method("get_preferredWidth", &ScrollRect::preferredWidth).Virtual();
    c.Method("get_flexibleWidth", &ScrollRect::flexibleWidth).Virtual();
    c.Method("get_minHeight", &ScrollRect::minHeight).Virtual();
    c.Method("get_preferredHeight", &ScrollRect::preferredHeight).Virtual();
    c.Method("get_flexibleHeight", &ScrollRect::flexibleHeight).Virtual();
    c.Method("get_layoutPriority", &ScrollRect::layoutPriority).Virtual();
    c.Method("SetLayoutHorizontal", &ScrollRect::SetLayoutHorizontal).Virtual();
    c.Method("SetLayoutVertical", &ScrollRect::SetLayoutVertical).Virtual();
    c.Field("m_Content", &ScrollRect::m_Content, ScriptRuntime::kFieldPrivate);
    c.Field("m_Horizontal", &ScrollRect::m_Horizontal, ScriptRuntime::kFieldPrivate);
    c.Field("m_Vertical", &ScrollRect::m_Vertical, ScriptRuntime::kFieldPrivate);
    c.Field("m_MovementType", &ScrollRect::m_MovementType, ScriptRuntime::kFieldPrivate);
    c.Field("m_Elasticity", &ScrollRect::m_Elasticity, ScriptRuntime::kFieldPrivate);
    c.Field("m_Inertia", &ScrollRect::m_Inertia, ScriptRuntime::kFieldPrivate);
    c.Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate, ScriptRuntime::kFieldPrivate);
    c.Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity, ScriptRuntime::kFieldPrivate);
    c.Field("m_Viewport", &ScrollRect::m_Viewport, ScriptRuntime::kFieldPrivate);
    c.Field("m_HorizontalScrollbar", &ScrollRect::m_HorizontalScrollbar, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalScrollbar", &ScrollRect::m_VerticalScrollbar, ScriptRuntime::kFieldPrivate);
    c.Field("m_HorizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility, ScriptRuntime::kFieldPrivate);
    c.Field("m_HorizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing, ScriptRuntime::kFieldPrivate);
    c.Field("m_OnValueChanged", &ScrollRect::m_OnValueChanged, ScriptRuntime::kFieldPrivate);
    // These references are worked out at run time, by viewRect and CacheLayoutData, so they are
    // kept out of the serialized data.
    c.Field("m_ViewRect", &ScrollRect::m_ViewRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_HorizontalScrollbarRect", &ScrollRect::m_HorizontalScrollbarRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_VerticalScrollbarRect", &ScrollRect::m_VerticalScrollbarRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("LateUpdate", &ScrollRect::LateUpdate);
    c.Method("OnEnable", &ScrollRect::OnEnable).Virtual();
    c.Method("OnDisable", &ScrollRect::OnDisable).Virtual();
    c.Method("StopMovement", &ScrollRect::StopMovement);
    c.Method("get_normalizedPosition", &ScrollRect::normalizedPosition);
    c.Method("set_normalizedPosition", &ScrollRect::set_normalizedPosition);
}
