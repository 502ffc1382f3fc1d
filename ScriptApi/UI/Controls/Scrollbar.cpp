/*
 * Turns pointer, drag and move input into a value in 0..1 and shows that value by writing the
 * handle's anchors inside its parent rect. Input ends in Set, which clamps and stores the raw
 * value, compares it with the stepped reading and, on a difference, redraws and may raise the
 * event. RefreshVisuals draws from value, size and direction, but only once
 * RefreshCachedReferences has found the handle's parent. A press starts the ClickRepeat coroutine,
 * which a flag shared with the drag and release handlers stops. The end of the file registers the
 * types, fields and methods with the script runtime.
 */
#include "ScriptApi/UI/Controls/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/MultiDisplayPointer.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/UIPropertyUtility.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
// Splits the value at its floor, which works for negatives too: -1.5 has floor -2 and fraction
// 0.5, and -2 is even, so the result is -2.
float RoundHalfToEven(float value)
{
    // Infinities and NaN have no usable fraction, so they are returned as they came.
    if (!std::isfinite(value))
        return value;
    const float lower = std::floor(value);
    const float fraction = value - lower;
    if (fraction > 0.5f)
        return lower + 1.0f;
    if (fraction < 0.5f)
        return lower;
    // An exact half: 2.5 has the even floor 2 and stays there, 3.5 has the odd floor 3 and goes up
    // to 4.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

void Scrollbar::ctor()
{
    Selectable::ctor();
    m_Direction = ScrollbarDirection::LeftToRight;
    m_Size = 0.2f;
    m_OnValueChanged = ScriptRuntime::New<ScrollEvent>();
}

void Scrollbar::set_handleRect(Ref<NuvroEngine::RectTransform> value)
{
    if (!UIPropertyUtility::SetClass(&m_HandleRect, std::move(value)))
        return;
    // The new handle may sit under another parent, and RefreshVisuals draws only with a container,
    // so the lookup comes first.
    RefreshCachedReferences();
    RefreshVisuals();
}

void Scrollbar::set_direction(ScrollbarDirection value)
{
    if (UIPropertyUtility::SetStruct(&m_Direction, value))
        RefreshVisuals();
}

// The swap must come before the mirror, because the mirror works on the axis of the new direction.
// LeftToRight to TopToBottom does both; LeftToRight to BottomToTop only swaps.
void FlipLayoutForDirection(NuvroEngine::Transform* own, ScrollbarDirection from, ScrollbarDirection to)
{
    auto* rect = dynamic_cast<NuvroEngine::RectTransform*>(own);
    if (ScrollAxis(from) != ScrollAxis(to))
        NuvroEngine::RectTransformUtility::SwapLayoutAxes(rect, true, true);
    if (ScrollReversed(from) != ScrollReversed(to))
        NuvroEngine::RectTransformUtility::MirrorLayoutOnAxis(rect, ScrollAxis(to), true, true);
}

void Scrollbar::SetDirection(ScrollbarDirection direction, bool includeRectLayouts)
{
    // Kept before set_direction overwrites the field, since the flip needs both the old and the
    // new direction.
    const ScrollbarDirection old = m_Direction;
    set_direction(direction);
    if (includeRectLayouts)
        FlipLayoutForDirection(transform().Get(), old, m_Direction);
}

float Scrollbar::value() const
{
    if (m_NumberOfSteps > 1)
    {
        // N steps leave N - 1 gaps: with 3 steps a raw 0.3 becomes 0.6, rounds to 1 and reads 0.5.
        // A count of 0 or 1 means no snapping, which also keeps this divisor above zero.
        const float steps = static_cast<float>(m_NumberOfSteps - 1);
        return RoundHalfToEven(m_Value * steps) / steps;
    }
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    if (UIPropertyUtility::SetStruct(&m_Size, std::clamp(value, 0.0f, 1.0f)))
        RefreshVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!UIPropertyUtility::SetStruct(&m_NumberOfSteps, value))
        return;
    // Sends an event when the raw value is not itself one of the new steps: raw 0.3 with 3 steps
    // reads 0.5, so 0.5 is sent.
    Set(m_Value, true);
    // Set can return before drawing although the reading changed: raw 0.6 shown as 0.5 under 3
    // steps reads 0.6 again without steps, equal to the old raw value, and only this call moves
    // the handle.
    RefreshVisuals();
}

// The raw input is stored unsnapped, so a later change of the step count works from the full
// value. The clamp makes out-of-range input land on 0 or 1, which callers such as HandleMove and
// UpdateDrag rely on.
void Scrollbar::Set(float input, bool sendCallback)
{
    const float old = m_Value;
    // NaN would reach the handle's anchors: it keeps the value as it was.
    if (std::isnan(input))
        return;
    m_Value = std::clamp(input, 0.0f, 1.0f);
    // Compares the old raw value with the new stepped one. Going from 0.5 to 0.6 with 3 steps
    // still reads 0.5, so nothing is drawn or sent, yet m_Value is already 0.6.
    if (old == value())
        return;
    RefreshVisuals();
    if (sendCallback)
    {
        NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Scrollbar.value"), this);
        // Listeners receive the stepped reading, not the raw m_Value.
        m_OnValueChanged->Invoke(value());
    }
}

void Scrollbar::RefreshCachedReferences()
{
    // Cleared first, so a missing handle or a handle without a parent leaves no stale container
    // behind; a null container is what turns drawing and dragging off.
    m_ContainerRect = nullptr;
    if (m_HandleRect == nullptr)
        return;
    Ref<NuvroEngine::Transform> parent = m_HandleRect->parent();
    if (parent != nullptr)
        m_ContainerRect = parent->GetComponent<NuvroEngine::RectTransform>();
}

void Scrollbar::RefreshVisuals()
{
    if (m_ContainerRect == nullptr)
        return;
    NuvroEngine::Vector2 anchorMin{0, 0};
    NuvroEngine::Vector2 anchorMax{1, 1};
    // The handle covers m_Size of the track, so its near edge travels over the rest: size 0.2 and
    // value 0.5 give 0.4, and anchors from 0.4 to 0.6. Reversed, value 0 puts it at 0.8 to 1. The
    // cross axis keeps its full 0 to 1 span.
    const float movement = value() * (1.0f - m_Size);
    float* minimum = ScrollAxis(m_Direction) == 0 ? &anchorMin.x : &anchorMin.y;
    float* maximum = ScrollAxis(m_Direction) == 0 ? &anchorMax.x : &anchorMax.y;
    if (ScrollReversed(m_Direction))
    {
        *minimum = 1.0f - movement - m_Size;
        *maximum = 1.0f - movement;
    }
    else
    {
        *minimum = movement;
        *maximum = movement + m_Size;
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    RefreshCachedReferences();
    // Set without the callback brings the stored value into range silently, so enabling the
    // control raises no event. The refresh after it is still needed, since Set returns early when
    // the value is unchanged.
    Set(m_Value, false);
    RefreshVisuals();
}

void Scrollbar::OnDisable()
{
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        RefreshVisuals();
}

bool Scrollbar::CanDrag(PointerEventData& eventData)
{
    return IsActive() && IsInteractionAllowed() && eventData.button() == PointerButton::Left;
}

void Scrollbar::HandleBeginDrag(Ref<PointerEventData> eventData)
{
    // Cleared ahead of the checks, so ClickRepeat stops paging even when the drag itself is
    // refused.
    m_PointerDownNotDragging = false;
    if (!CanDrag(*eventData.Get()) || m_ContainerRect == nullptr)
        return;
    // Stays zero when the press was outside the handle, which makes UpdateDrag centre the handle
    // under the pointer.
    m_Offset = NuvroEngine::Vector2{0, 0};
    const NuvroEngine::Vector2 press = eventData->m_PointerPressRaycast.screenPosition;
    NuvroEngine::Vector2 local{0, 0};
    if (NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), press, eventData->enterEventCamera().Get()) &&
        NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect.Get(), press, eventData->pressEventCamera().Get(), &local))
    {
        const NuvroEngine::Vector2 centre = m_HandleRect->rect().center();
        // Where the handle was gripped, measured from its centre. A press 6 units right of the
        // centre stores 6, and UpdateDrag subtracts it so the handle does not jump.
        m_Offset = NuvroEngine::Vector2{local.x - centre.x, local.y - centre.y};
    }
}

void Scrollbar::HandleDrag(Ref<PointerEventData> eventData)
{
    if (!CanDrag(*eventData.Get()))
        return;
    if (m_ContainerRect != nullptr)
        UpdateDrag(*eventData.Get());
}

void Scrollbar::UpdateDrag(PointerEventData& eventData)
{
    if (eventData.button() != PointerButton::Left || m_ContainerRect == nullptr)
        return;
    NuvroEngine::Vector2 pointer{0, 0};
    if (!MultiDisplayPointer::TryGetDragPosition(eventData, &pointer))
        return;
    NuvroEngine::Vector2 local{0, 0};
    if (!NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect.Get(), pointer, eventData.pressEventCamera().Get(), &local))
        return;
    const NuvroEngine::Rect container = m_ContainerRect->rect();
    const NuvroEngine::Rect handle = m_HandleRect->rect();
    const NuvroEngine::Vector2 sizeDelta = m_HandleRect->sizeDelta();
    const NuvroEngine::Vector2 centreRelative{local.x - m_Offset.x - container.x, local.y - m_Offset.y - container.y};
    // The handle's size less its sizeDelta is the extent given by its anchors; half of it leads
    // from the centre to the near edge. With a container 100 wide, size 0.2, no sizeDelta and the
    // centre at 50, the corner is 40.
    const NuvroEngine::Vector2 corner{centreRelative.x - (handle.width - sizeDelta.x) * 0.5f, centreRelative.y - (handle.height - sizeDelta.y) * 0.5f};
    const float track = ScrollAxis(m_Direction) == 0 ? container.width : container.height;
    const float remaining = track * (1.0f - m_Size);
    // A handle of size 1 fills the track and has nowhere to go; leaving here also avoids dividing
    // by zero. In the example above 80 remains, and 40 / 80 sets the value 0.5.
    if (remaining <= 0.0f)
        return;
    switch (m_Direction)
    {
    case ScrollbarDirection::LeftToRight:
        Set(corner.x / remaining, true);
        break;
    case ScrollbarDirection::RightToLeft:
        Set(1.0f - corner.x / remaining, true);
        break;
    case ScrollbarDirection::BottomToTop:
        Set(corner.y / remaining, true);
        break;
    case ScrollbarDirection::TopToBottom:
        Set(1.0f - corner.y / remaining, true);
        break;
    }
}

ScriptRuntime::IEnumerator Scrollbar::ClickRepeat(Ref<PointerEventData> eventData)
{
    // The handle is tested again on each pass because set_value may have moved it. While it covers
    // the press point a pass only waits; the loop itself ends when HandleBeginDrag or
    // HandlePointerUp clears the flag.
    while (m_PointerDownNotDragging)
    {
        const NuvroEngine::Vector2 press = eventData->m_PointerPressRaycast.screenPosition;
        NuvroEngine::Vector2 local{0, 0};
        if (!NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), press, eventData->enterEventCamera().Get()) &&
            NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect.Get(), press, eventData->pressEventCamera().Get(), &local))
        {
            const float along = ScrollAxis(m_Direction) == 0 ? local.x : local.y;
            set_value(along < 0.0f ? value() - m_Size : value() + m_Size);
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    m_PotentialDragRoutine = nullptr;
}

void Scrollbar::HandleInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    eventData->set_useDragThreshold(false);
}

void Scrollbar::HandlePointerDown(Ref<PointerEventData> eventData)
{
    if (!CanDrag(*eventData.Get()))
        return;
    Selectable::HandlePointerDown(eventData);
    // Raised before the coroutine starts, because ClickRepeat tests it first and would otherwise
    // end at once.
    m_PointerDownNotDragging = true;
    m_PotentialDragRoutine = ClickRepeat(eventData);
    StartCoroutine(m_PotentialDragRoutine);
}

void Scrollbar::HandlePointerUp(Ref<PointerEventData> eventData)
{
    Selectable::HandlePointerUp(std::move(eventData));
    m_PointerDownNotDragging = false;
}

void Scrollbar::HandleMove(Ref<AxisEventData> eventData)
{
    const int step = IsActive() && IsInteractionAllowed() ? ValueStepForMove(*this, m_Direction, eventData->moveDir()) : 0;
    // Steps from the stepped reading, not the raw value: with 3 steps, raw 0.6 reads 0.5 and one
    // step up gives 1. Overshoot is left to the clamp in Set.
    if (step != 0)
        Set(value() + static_cast<float>(step) * stepSize(), true);
    else
        Selectable::HandleMove(std::move(eventData));
}

Ref<Selectable> Scrollbar::FindLeftNeighbour()
{
    // No neighbour is reported along the control's own axis under automatic navigation, since
    // ValueStepForMove changes the value only when none is found that way.
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 0) ? nullptr : Selectable::FindLeftNeighbour();
}

Ref<Selectable> Scrollbar::FindRightNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 0) ? nullptr : Selectable::FindRightNeighbour();
}

Ref<Selectable> Scrollbar::FindUpNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 1) ? nullptr : Selectable::FindUpNeighbour();
}

Ref<Selectable> Scrollbar::FindDownNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 1) ? nullptr : Selectable::FindDownNeighbour();
}

int ValueStepForMove(Selectable& control, ScrollbarDirection direction, MoveDirection move)
{
    if (move == MoveDirection::None)
        return 0;
    const bool horizontalMove = move == MoveDirection::Left || move == MoveDirection::Right;
    // A move across the axis is turned away before any neighbour is looked up.
    if (horizontalMove != (ScrollAxis(direction) == 0) || control.FindNeighbourFor(move) != nullptr)
        return 0;
    const bool raises = move == MoveDirection::Right || move == MoveDirection::Up;
    // Reversal flips the sign: on RightToLeft a move right gives -1 and a move left gives +1.
    return raises != ScrollReversed(direction) ? 1 : -1;
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Scrollbar;
using NuvroEngine::UI::ScrollbarDirection;

NUVRO_SCRIPT_STRUCT(ScrollbarDirection, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Scrollbar/Direction")
{
    c.EnumValue("LeftToRight", ScrollbarDirection::LeftToRight);
    c.EnumValue("RightToLeft", ScrollbarDirection::RightToLeft);
    c.EnumValue("BottomToTop", ScrollbarDirection::BottomToTop);
    c.EnumValue("TopToBottom", ScrollbarDirection::TopToBottom);
}

NUVRO_SCRIPT_CLASS(Scrollbar::ScrollEvent, NuvroEngine::Events::NuvroEvent<float>, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Scrollbar/ScrollEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(Scrollbar, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Scrollbar")
{
    NuvroEngine::UI::RegisterEventHandlers<Scrollbar, NuvroEngine::UI::Selectable>(c);
    c.Field("m_HandleRect", &Scrollbar::m_HandleRect, ScriptRuntime::kFieldPrivate);
    c.Field("m_Direction", &Scrollbar::m_Direction, ScriptRuntime::kFieldPrivate);
    c.Field("m_Value", &Scrollbar::m_Value, ScriptRuntime::kFieldPrivate);
    c.Field("m_Size", &Scrollbar::m_Size, ScriptRuntime::kFieldPrivate);
    c.Field("m_NumberOfSteps", &Scrollbar::m_NumberOfSteps, ScriptRuntime::kFieldPrivate);
    c.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged, ScriptRuntime::kFieldPrivate);
    // From here to the coroutine the fields are runtime state kept out of serialization: OnEnable
    // finds the container again and the pointer handlers set the others.
    c.Field("m_ContainerRect", &Scrollbar::m_ContainerRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Offset", &Scrollbar::m_Offset, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_PointerDownNotDragging", &Scrollbar::m_PointerDownNotDragging, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_PotentialDragRoutine", &Scrollbar::m_PotentialDragRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("SetDirection", &Scrollbar::SetDirection);
    c.Method("ClickRepeat", &Scrollbar::ClickRepeat);
    // Scripts read the stepped value here, while the m_Value field above holds the raw one.
    c.Method("get_value", &Scrollbar::value);
    c.Method("set_value", &Scrollbar::set_value);
    c.Method("get_size", &Scrollbar::size);
    c.Method("set_size", &Scrollbar::set_size);
    c.Method("get_numberOfSteps", &Scrollbar::numberOfSteps);
    c.Method("set_numberOfSteps", &Scrollbar::set_numberOfSteps);
    c.Method("OnEnable", &Scrollbar::OnEnable).Virtual();
    c.Method("OnDisable", &Scrollbar::OnDisable).Virtual();
}
