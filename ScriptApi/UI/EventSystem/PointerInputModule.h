#pragma once
// The base of the input modules that handle pointers: one event data record per pointer
// kept across frames, the records of touches and of the three mouse buttons built each
// frame from the input source and raycast through the event system, and the two steps
// every pointer goes through after its press handling: entering and leaving, and dragging.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
enum class PressState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};

class ButtonEventData : public ScriptRuntime::Object
{
public:
    bool PressedThisFrame() const { return buttonState == PressState::Pressed || buttonState == PressState::PressedAndReleased; }
    bool ReleasedThisFrame() const { return buttonState == PressState::Released || buttonState == PressState::PressedAndReleased; }

    PressState buttonState;
    Ref<PointerEventData> buttonData;
};

class MouseButtonState : public ScriptRuntime::Object
{
public:
    void ctor() { m_EventData = ScriptRuntime::New<ButtonEventData>(); }

    PointerButton button() const { return m_Button; }
    void set_button(PointerButton value) { m_Button = value; }
    Ref<ButtonEventData> eventData() const { return m_EventData; }
    void set_eventData(Ref<ButtonEventData> value) { m_EventData = std::move(value); }

    PointerButton m_Button;
    Ref<ButtonEventData> m_EventData;
};

class MouseState : public ScriptRuntime::Object
{
public:
    using ButtonList = System::Collections::Generic::List<Ref<MouseButtonState>>;

    void ctor() { m_TrackedButtons = ScriptRuntime::New<ButtonList>(); }

    bool AnyPressesThisFrame() const;
    bool AnyReleasesThisFrame() const;
    // The entry of the button; a button not seen before gets a new entry at the end.
    Ref<MouseButtonState> GetButtonState(PointerButton button);
    void SetButtonState(PointerButton button, PressState stateForMouseButton, Ref<PointerEventData> data);

    Ref<ButtonList> m_TrackedButtons;
};

class PointerInputModule : public BaseInputModule
{
public:
    using PointerTable = System::Collections::Generic::Dictionary<int32_t, Ref<PointerEventData>>;

    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    void ctor();

    // The record of the id; with create, a missing one is made and the flag answers true.
    bool GetPointerData(int32_t id, Ref<PointerEventData>* data, bool create);
    void RemovePointerData(Ref<PointerEventData> data);
    Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    Ref<PointerEventData> GetTouchPointerEventData(NuvroEngine::Touch input, bool* pressed, bool* released);
    void CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to);
    PressState StateForMouseButton(int32_t buttonId);
    virtual Ref<MouseState> GetMousePointerEventData() { return GetMousePointerEventData(0); }
    virtual Ref<MouseState> GetMousePointerEventData(int32_t id);
    static bool ShouldStartDrag(NuvroEngine::Vector2 pressPos, NuvroEngine::Vector2 currentPos, float threshold, bool useDragThreshold);
    virtual void ProcessMove(Ref<PointerEventData> pointerEvent);
    virtual void ProcessDrag(Ref<PointerEventData> pointerEvent);
    bool IsPointerOverGameObject(int32_t pointerId) override;
    void ClearSelection();
    void DeselectIfSelectionChanged(Ref<NuvroEngine::GameObject> currentOverGo, Ref<BaseEventData> pointerEvent);
    Ref<System::String> ToString();

    Ref<PointerTable> m_PointerData;
    Ref<MouseState> m_MouseState;

protected:
    // The current raycast of the record: the first hit of the event system's raycast.
    void RaycastPointer(PointerEventData& data);
    static bool CursorLocked();
};
} // namespace NuvroEngine::UI
