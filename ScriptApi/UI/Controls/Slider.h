#pragma once
// A control holding a value between a minimum and a maximum, optionally whole numbers,
// shown by a fill rect (or a filled image) and a handle rect driven by their anchors,
// and changed by dragging anywhere on it, by move events and from code.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace NuvroEngine::UI
{
class Slider : public Selectable, public IDragHandler, public IPotentialDragHandler
{
public:
    class SliderEvent : public NuvroEngine::Events::NuvroEvent<float>
    {
    };

    void ctor();

    Ref<NuvroEngine::RectTransform> fillRect() const { return m_FillRect; }
    void set_fillRect(Ref<NuvroEngine::RectTransform> value);
    Ref<NuvroEngine::RectTransform> handleRect() const { return m_HandleRect; }
    void set_handleRect(Ref<NuvroEngine::RectTransform> value);
    ScrollbarDirection direction() const { return m_Direction; }
    void set_direction(ScrollbarDirection value);
    // Sets the direction; with includeRectLayouts also flips the own rect's layout to it.
    void SetDirection(ScrollbarDirection direction, bool includeRectLayouts);
    float minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    virtual float value() const;
    virtual void set_value(float input) { Set(input, true); }
    void SetValueWithoutNotify(float input) { Set(input, false); }
    // 0 when the bounds are approximately equal; else the value's place between them.
    float normalizedValue() const;
    void set_normalizedValue(float value);
    Ref<SliderEvent> onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(Ref<SliderEvent> value) { m_OnValueChanged = std::move(value); }
    float stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    void OnDrag(Ref<PointerEventData> eventData) override { HandleDrag(std::move(eventData)); }
    virtual void HandleDrag(Ref<PointerEventData> eventData);
    // A press on the handle keeps the value and drags from the press point; a press
    // beside it jumps the value there.
    void HandlePointerDown(Ref<PointerEventData> eventData) override;
    // Dragging starts without a threshold.
    void OnPotentialDrag(Ref<PointerEventData> eventData) override;
    void HandleMove(Ref<AxisEventData> eventData) override;
    Ref<Selectable> FindLeftNeighbour() override;
    Ref<Selectable> FindRightNeighbour() override;
    Ref<Selectable> FindUpNeighbour() override;
    Ref<Selectable> FindDownNeighbour() override;

    virtual void Set(float input, bool sendCallback);
    float ClampValue(float input) const;
    void RefreshCachedReferences();
    void RefreshVisuals();

    Ref<NuvroEngine::RectTransform> m_FillRect;
    Ref<NuvroEngine::RectTransform> m_HandleRect;
    ScrollbarDirection m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    Ref<SliderEvent> m_OnValueChanged;
    Ref<Image> m_FillImage;
    Ref<NuvroEngine::RectTransform> m_FillContainerRect;
    Ref<NuvroEngine::RectTransform> m_HandleContainerRect;
    NuvroEngine::Vector2 m_Offset;

private:
    bool CanDrag(PointerEventData& eventData);
    void UpdateDrag(PointerEventData& eventData, Ref<NuvroEngine::Camera> camera);
};
} // namespace NuvroEngine::UI
