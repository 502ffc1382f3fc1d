#pragma once
// A control whose handle slides inside its parent rect: a value in 0..1 and a handle size
// in 0..1, optionally snapped to steps, shown by driving the handle's anchors and changed
// by dragging the handle, by holding the pointer on the track (a page each frame) and by
// move events.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace NuvroEngine::UI
{
enum class ScrollbarDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};

// 0 for the horizontal directions, 1 for the vertical ones: an index into 2D vectors.
inline int ScrollAxis(ScrollbarDirection direction)
{
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
}
inline bool ScrollReversed(ScrollbarDirection direction)
{
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}
// Halves go to the even neighbour.
float RoundHalfToEven(float value);
// Automatic navigation never leaves a value control along its own axis: moves that way
// change the value instead.
inline bool AutomaticNavigationStaysOnAxis(NavigationMode mode, ScrollbarDirection direction, int axis)
{
    return mode == NavigationMode::Automatic && ScrollAxis(direction) == axis;
}
// What a move event does to a value control laid out along `direction`: +1 or -1 (a step
// up or down the value) for a move along the control's axis with no neighbour that way,
// where right and up raise the value unless the direction is reversed; 0 for every other
// move, which navigates as any control does.
int ValueStepForMove(Selectable& control, ScrollbarDirection direction, MoveDirection move);

// After a value control's direction changed from `from` to `to`: the control's own rect
// transform and its children have their layout axes swapped when the axis changed, and
// their layout mirrored on the new axis when the reversed flag changed, keeping
// positioning.
void FlipLayoutForDirection(NuvroEngine::Transform* own, ScrollbarDirection from, ScrollbarDirection to);

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IPotentialDragHandler
{
public:
    class ScrollEvent : public NuvroEngine::Events::NuvroEvent<float>
    {
    };

    void ctor();

    Ref<NuvroEngine::RectTransform> handleRect() const { return m_HandleRect; }
    void set_handleRect(Ref<NuvroEngine::RectTransform> value);
    ScrollbarDirection direction() const { return m_Direction; }
    void set_direction(ScrollbarDirection value);
    // Sets the direction; with includeRectLayouts also flips the own rect's layout to it.
    void SetDirection(ScrollbarDirection direction, bool includeRectLayouts);
    // The raw value, snapped to the steps when there are more than one.
    float value() const;
    void set_value(float input) { Set(input, true); }
    void SetValueWithoutNotify(float input) { Set(input, false); }
    float size() const { return m_Size; }
    void set_size(float value);
    int32_t numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    Ref<ScrollEvent> onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(Ref<ScrollEvent> value) { m_OnValueChanged = std::move(value); }
    float stepSize() const { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    void OnBeginDrag(Ref<PointerEventData> eventData) override { HandleBeginDrag(std::move(eventData)); }
    void OnDrag(Ref<PointerEventData> eventData) override { HandleDrag(std::move(eventData)); }
    virtual void HandleDrag(Ref<PointerEventData> eventData);
    void OnPotentialDrag(Ref<PointerEventData> eventData) override { HandleInitializePotentialDrag(std::move(eventData)); }
    virtual void HandleBeginDrag(Ref<PointerEventData> eventData);
    virtual void HandleInitializePotentialDrag(Ref<PointerEventData> eventData);
    void HandlePointerDown(Ref<PointerEventData> eventData) override;
    void HandlePointerUp(Ref<PointerEventData> eventData) override;
    void HandleMove(Ref<AxisEventData> eventData) override;
    Ref<Selectable> FindLeftNeighbour() override;
    Ref<Selectable> FindRightNeighbour() override;
    Ref<Selectable> FindUpNeighbour() override;
    Ref<Selectable> FindDownNeighbour() override;

    void Set(float input, bool sendCallback);
    void RefreshCachedReferences();
    void RefreshVisuals();

    Ref<NuvroEngine::RectTransform> m_HandleRect;
    ScrollbarDirection m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    Ref<ScrollEvent> m_OnValueChanged;
    Ref<NuvroEngine::RectTransform> m_ContainerRect;
    NuvroEngine::Vector2 m_Offset;
    bool m_PointerDownNotDragging;
    ScriptRuntime::IEnumerator m_PotentialDragRoutine;

    // While the pointer is held on the track: a page towards the press point each frame.
    ScriptRuntime::IEnumerator ClickRepeat(Ref<PointerEventData> eventData);

private:
    bool CanDrag(PointerEventData& eventData);
    void UpdateDrag(PointerEventData& eventData);
};
} // namespace NuvroEngine::UI
