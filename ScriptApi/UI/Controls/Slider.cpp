/*
 * Turns pointer drags, move events and script calls into one value within bounds, and shows it
 * through the anchors of a fill and a handle. Changes to the value run through Set, which clamps,
 * stores, redraws and, if asked, notifies. Drags reach it by way of the normalized value.
 * RefreshCachedReferences derives the containers and the fill image that drawing and dragging
 * read, so it must run after either rect changes and before the next redraw. The blocks at the end
 * register the types with the script runtime.
 */
#include "ScriptApi/UI/Controls/Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/MultiDisplayPointer.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/UIPropertyUtility.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
bool RoughlyEqual(float a, float b)
{
    // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 count as equal.
    // The tiny floor is needed for two zeros, where the relative part is 0 and a strict comparison
    // would fail.
    return std::fabs(b - a) < std::fmax(1e-06f * std::fmax(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
}

// The container's rect transform when the element has a parent; else none.
Ref<NuvroEngine::RectTransform> ParentRectOf(NuvroEngine::RectTransform* element)
{
    Ref<NuvroEngine::Transform> parent = element->parent();
    return parent != nullptr ? parent->GetComponent<NuvroEngine::RectTransform>() : nullptr;
}
} // namespace

void Slider::ctor()
{
    Selectable::ctor();
    m_Direction = ScrollbarDirection::LeftToRight;
    m_MaxValue = 1.0f;
    // Set invokes this without a null check, so it has to exist from the start.
    m_OnValueChanged = ScriptRuntime::New<SliderEvent>();
}

void Slider::set_fillRect(Ref<NuvroEngine::RectTransform> value)
{
    if (!UIPropertyUtility::SetClass(&m_FillRect, std::move(value)))
        return;
    // The caches come first, because RefreshVisuals draws through the container and image found
    // from the new rect.
    RefreshCachedReferences();
    RefreshVisuals();
}

void Slider::set_handleRect(Ref<NuvroEngine::RectTransform> value)
{
    if (!UIPropertyUtility::SetClass(&m_HandleRect, std::move(value)))
        return;
    RefreshCachedReferences();
    RefreshVisuals();
}

void Slider::set_direction(ScrollbarDirection value)
{
    if (UIPropertyUtility::SetStruct(&m_Direction, value))
        RefreshVisuals();
}

void Slider::SetDirection(ScrollbarDirection direction, bool includeRectLayouts)
{
    // Kept before set_direction overwrites it, since the flip needs both the old and the new
    // direction.
    const ScrollbarDirection old = m_Direction;
    set_direction(direction);
    if (includeRectLayouts)
        FlipLayoutForDirection(transform().Get(), old, m_Direction);
}

void Slider::set_minValue(float value)
{
    if (!UIPropertyUtility::SetStruct(&m_MinValue, value))
        return;
    // The new bound is already stored, so this clamps the current value to it and tells listeners
    // if it moves. With a value of 0.2, raising the minimum to 0.5 stores and reports 0.5.
    Set(m_Value, true);
    RefreshVisuals();
}

void Slider::set_maxValue(float value)
{
    if (!UIPropertyUtility::SetStruct(&m_MaxValue, value))
        return;
    Set(m_Value, true);
    // Set returns early when the value is still in range, yet its place has changed: 5 sits at 0.5
    // between 0 and 10, but at 0.25 between 0 and 20.
    RefreshVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (!UIPropertyUtility::SetStruct(&m_WholeNumbers, value))
        return;
    // Turning whole numbers on rounds the stored value, so 2.6 becomes 3. Turning them off does
    // not bring the fraction back.
    Set(m_Value, true);
    RefreshVisuals();
}

float Slider::value() const
{
    // Rounds on reading too, as the field may hold a fraction that did not come through Set.
    return m_WholeNumbers ? RoundHalfToEven(m_Value) : m_Value;
}

float Slider::normalizedValue() const
{
    // Avoids dividing by a range of zero or nearly zero.
    if (RoughlyEqual(m_MinValue, m_MaxValue))
        return 0.0f;
    const float t = (value() - m_MinValue) / (m_MaxValue - m_MinValue);
    return std::clamp(t, 0.0f, 1.0f);
}

void Slider::set_normalizedValue(float value)
{
    // With bounds 0 and 10, 0.25 gives 2.5. With whole numbers Set then rounds that to 2, so
    // reading the normalized value back gives 0.2.
    set_value(m_MinValue + (m_MaxValue - m_MinValue) * std::clamp(value, 0.0f, 1.0f));
}

float Slider::ClampValue(float input) const
{
    float v = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        v = RoundHalfToEven(v);
    return v;
}

void Slider::Set(float input, bool sendCallback)
{
    const float v = ClampValue(input);
    // Compared after clamping, so dragging on past an end neither redraws nor notifies again. It
    // also stops a listener that sets the same value from looping.
    if (m_Value == v)
        return;
    // Stored and drawn before the callback, so that a listener reading the slider sees the new
    // value.
    m_Value = v;
    RefreshVisuals();
    if (sendCallback)
    {
        NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Slider.value"), this);
        m_OnValueChanged->Invoke(v);
    }
}

void Slider::RefreshCachedReferences()
{
    Ref<NuvroEngine::Transform> own = transform();
    // A rect that is the slider's own transform is refused, since driving its anchors would move
    // the slider itself.
    if (m_FillRect != nullptr && static_cast<NuvroEngine::Transform*>(m_FillRect.Get()) != own.Get())
    {
        m_FillImage = m_FillRect->GetComponent<Image>();
        m_FillContainerRect = ParentRectOf(m_FillRect.Get());
    }
    else
    {
        // Cleared together to keep the rule that a container is set only while its rect is.
        // RefreshVisuals and HandlePointerDown test the container and then use the rect unchecked.
        m_FillRect = nullptr;
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (m_HandleRect != nullptr && static_cast<NuvroEngine::Transform*>(m_HandleRect.Get()) != own.Get())
        m_HandleContainerRect = ParentRectOf(m_HandleRect.Get());
    else
    {
        m_HandleRect = nullptr;
        m_HandleContainerRect = nullptr;
    }
}

void Slider::RefreshVisuals()
{
    const float n = normalizedValue();
    const int axis = ScrollAxis(m_Direction);
    const bool reversed = ScrollReversed(m_Direction);
    if (m_FillContainerRect != nullptr)
    {
        // The fill starts stretched over its container and one anchor is pulled in. At 0.25 it
        // spans 0 to 0.25 along the axis, or 0.75 to 1 when reversed. A filled image keeps the
        // full span and shows the value by its fill amount.
        NuvroEngine::Vector2 anchorMin{0, 0};
        NuvroEngine::Vector2 anchorMax{1, 1};
        if (m_FillImage != nullptr && m_FillImage->m_Type == Image::Type::Filled)
            m_FillImage->set_fillAmount(n);
        else if (reversed)
            (axis == 0 ? anchorMin.x : anchorMin.y) = 1.0f - n;
        else
            (axis == 0 ? anchorMax.x : anchorMax.y) = n;
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect != nullptr)
    {
        NuvroEngine::Vector2 anchorMin{0, 0};
        NuvroEngine::Vector2 anchorMax{1, 1};
        // Both anchors get the same place along the axis, so the handle sits at a point there
        // while it stretches across the other axis. At 0.25 reversed, that point is 0.75.
        const float place = reversed ? 1.0f - n : n;
        (axis == 0 ? anchorMin.x : anchorMin.y) = place;
        (axis == 0 ? anchorMax.x : anchorMax.y) = place;
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    RefreshCachedReferences();
    // Brings a loaded value within the bounds without notifying listeners.
    Set(m_Value, false);
    // Still needed after Set, which draws nothing when the value did not change.
    RefreshVisuals();
}

void Slider::OnDisable()
{
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // Skipped while inactive, as OnEnable redraws anyway.
    if (IsActive())
        RefreshVisuals();
}

bool Slider::CanDrag(PointerEventData& eventData)
{
    // Checked on the press and again on each drag event, so a slider disabled in the middle of a
    // drag stops following the pointer.
    return IsActive() && IsInteractionAllowed() && eventData.button() == PointerButton::Left;
}

void Slider::UpdateDrag(PointerEventData& eventData, Ref<NuvroEngine::Camera> camera)
{
    // The handle's container is the track when there is one. A slider with only a fill measures
    // against the fill's container.
    Ref<NuvroEngine::RectTransform> clickRect = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    if (clickRect == nullptr)
        return;
    const int axis = ScrollAxis(m_Direction);
    const NuvroEngine::Rect area = clickRect->rect();
    const float size = axis == 0 ? area.width : area.height;
    // Written as a negation so that NaN is turned away too, along with zero, before the division
    // below.
    if (!(size > 0.0f))
        return;
    NuvroEngine::Vector2 pointer{0, 0};
    if (!MultiDisplayPointer::TryGetDragPosition(eventData, &pointer))
        return;
    NuvroEngine::Vector2 local{0, 0};
    if (!NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect.Get(), pointer, camera.Get(), &local))
        return;
    // Moves the origin from the pivot to the rect's lower corner. For a centred track 100 wide,
    // area.x is -50, so a local x of 0 becomes 50 and t is 0.5. A grab offset of 5 would make it
    // 0.45.
    local = NuvroEngine::Vector2{local.x - area.x, local.y - area.y};
    const float along = axis == 0 ? local.x - m_Offset.x : local.y - m_Offset.y;
    const float t = std::clamp(along / size, 0.0f, 1.0f);
    set_normalizedValue(ScrollReversed(m_Direction) ? 1.0f - t : t);
}

void Slider::HandlePointerDown(Ref<PointerEventData> eventData)
{
    if (!CanDrag(*eventData.Get()))
        return;
    Selectable::HandlePointerDown(eventData);
    // Reset on each press, or the grab point of an earlier drag would shift a jump to the pressed
    // place.
    m_Offset = NuvroEngine::Vector2{0, 0};
    const NuvroEngine::Vector2 press = eventData->m_PointerPressRaycast.screenPosition;
    if (m_HandleContainerRect != nullptr && NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect.Get(), press, eventData->enterEventCamera().Get()))
    {
        NuvroEngine::Vector2 local{0, 0};
        if (NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect.Get(), press, eventData->pressEventCamera().Get(), &local))
            m_Offset = local;
    }
    else
        UpdateDrag(*eventData.Get(), eventData->pressEventCamera());
}

void Slider::HandleDrag(Ref<PointerEventData> eventData)
{
    if (!CanDrag(*eventData.Get()))
        return;
    UpdateDrag(*eventData.Get(), eventData->pressEventCamera());
}

void Slider::OnPotentialDrag(Ref<PointerEventData> eventData)
{
    eventData->set_useDragThreshold(false);
}

void Slider::HandleMove(Ref<AxisEventData> eventData)
{
    const int step = IsActive() && IsInteractionAllowed() ? ValueStepForMove(*this, m_Direction, eventData->moveDir()) : 0;
    // With bounds 0 and 10 a step is 1, so 3 becomes 4. At the end of the range Set changes
    // nothing, and the move is still used up rather than passed on to navigation.
    if (step != 0)
        Set(value() + static_cast<float>(step) * stepSize(), true);
    else
        Selectable::HandleMove(std::move(eventData));
}

Ref<Selectable> Slider::FindLeftNeighbour()
{
    // The last argument is the axis of the search, 0 for left and right and 1 for up and down.
    // When the helper says navigation stays on the slider's axis, null keeps the selection here.
    // Otherwise the base search decides.
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 0) ? nullptr : Selectable::FindLeftNeighbour();
}

Ref<Selectable> Slider::FindRightNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 0) ? nullptr : Selectable::FindRightNeighbour();
}

Ref<Selectable> Slider::FindUpNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 1) ? nullptr : Selectable::FindUpNeighbour();
}

Ref<Selectable> Slider::FindDownNeighbour()
{
    return AutomaticNavigationStaysOnAxis(m_Navigation.m_Mode, m_Direction, 1) ? nullptr : Selectable::FindDownNeighbour();
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Slider;

NUVRO_SCRIPT_CLASS(Slider::SliderEvent, NuvroEngine::Events::NuvroEvent<float>, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Slider/SliderEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(Slider, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Slider")
{
    NuvroEngine::UI::RegisterEventHandlers<Slider, NuvroEngine::UI::Selectable>(c);
    c.Field("m_FillRect", &Slider::m_FillRect, ScriptRuntime::kFieldPrivate);
    c.Field("m_HandleRect", &Slider::m_HandleRect, ScriptRuntime::kFieldPrivate);
    c.Field("m_Direction", &Slider::m_Direction, ScriptRuntime::kFieldPrivate);
    c.Field("m_MinValue", &Slider::m_MinValue, ScriptRuntime::kFieldPrivate);
    c.Field("m_MaxValue", &Slider::m_MaxValue, ScriptRuntime::kFieldPrivate);
    c.Field("m_WholeNumbers", &Slider::m_WholeNumbers, ScriptRuntime::kFieldPrivate);
    c.Field("m_Value", &Slider::m_Value, ScriptRuntime::kFieldPrivate);
    c.Field("m_OnValueChanged", &Slider::m_OnValueChanged, ScriptRuntime::kFieldPrivate);
    // This and the two containers are not serialized, because OnEnable finds them again from the
    // fill and handle rects.
    c.Field("m_FillImage", &Slider::m_FillImage, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_FillContainerRect", &Slider::m_FillContainerRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_HandleContainerRect", &Slider::m_HandleContainerRect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("SetDirection", &Slider::SetDirection);
    c.Method("get_value", &Slider::value).Virtual();
    c.Method("set_value", &Slider::set_value).Virtual();
    c.Method("get_normalizedValue", &Slider::normalizedValue);
    c.Method("set_normalizedValue", &Slider::set_normalizedValue);
    c.Method("get_minValue", &Slider::minValue);
    c.Method("set_minValue", &Slider::set_minValue);
    c.Method("get_maxValue", &Slider::maxValue);
    c.Method("set_maxValue", &Slider::set_maxValue);
    c.Method("get_wholeNumbers", &Slider::wholeNumbers);
    c.Method("set_wholeNumbers", &Slider::set_wholeNumbers);
    c.Method("OnEnable", &Slider::OnEnable).Virtual();
    c.Method("OnDisable", &Slider::OnDisable).Virtual();
}
