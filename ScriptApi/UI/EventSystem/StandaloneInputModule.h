/*
 * Declares two input modules that share the pointer table of PointerInputModule and turn polled
 * input into UI events. The event system drives both through the same overrides: UpdateModule, the
 * support and activation questions, Process for a frame's events, and DeactivateModule, which
 * drops the selection and the tracked pointers. The deprecated activation names read and write the
 * same flag as forceModuleActive, so there is no second state to keep in step. The state of a
 * press or drag belongs to one pointer's event data, while the fields here hold settings,
 * navigation repeat and mouse positions.
 */
#pragma once
// The default input module of an event system: every touch, the three mouse buttons and
// the scroll wheel, and keyboard or pad navigation (move with repeat, submit, cancel), in
// one pass a frame. The touch module beside it is the withdrawn touch-only module that
// old scenes still name.

#include <cstdint>

#include "ScriptApi/UI/EventSystem/PointerInputModule.h"

namespace NuvroEngine::UI
{
// Within a frame the selected object gets its update event before navigation, and a handler that
// uses it stops move and submit for that frame. Touches come before the mouse: an indirect touch
// is skipped itself, yet its presence still holds the mouse back.
class StandaloneInputModule : public PointerInputModule
{
public:
    enum class InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1,
    };

    void ctor();

    // A constant answer with no state behind it, so nothing may branch on it to learn which device
    // is in use.
    [[deprecated("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.")]] InputMode inputMode() const
    {
        return InputMode::Mouse;
    }
    [[deprecated("allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (NuvroUpgradable) -> forceModuleActive")]] bool
    allowActivationOnMobileDevice() const
    {
        return m_ForceModuleActive;
    }
    [[deprecated("allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (NuvroUpgradable) -> forceModuleActive")]] void
    set_allowActivationOnMobileDevice(bool value)
    {
        m_ForceModuleActive = value;
    }
    bool forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    float inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float repeatDelay() const { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    Ref<System::String> horizontalAxis() const { return m_HorizontalAxis; }
    void set_horizontalAxis(Ref<System::String> value) { m_HorizontalAxis = std::move(value); }
    Ref<System::String> verticalAxis() const { return m_VerticalAxis; }
    void set_verticalAxis(Ref<System::String> value) { m_VerticalAxis = std::move(value); }
    Ref<System::String> submitButton() const { return m_SubmitButton; }
    void set_submitButton(Ref<System::String> value) { m_SubmitButton = std::move(value); }
    Ref<System::String> cancelButton() const { return m_CancelButton; }
    void set_cancelButton(Ref<System::String> value) { m_CancelButton = std::move(value); }
    Ref<NuvroEngine::GameObject> GetCurrentFocusedGameObject() const { return m_CurrentFocusedGameObject; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override { ClearSelection(); }
    void Process() override;

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    // Submit is sent before cancel and the answer covers both: true if a handler used either one,
    // false when nothing is selected.
    bool SendSubmitEventToSelectedObject();
    NuvroEngine::Vector2 GetRawMoveVector();
    void ProcessMouseEvent(int32_t id);
    void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);
    void ProcessMousePress(Ref<ButtonEventData> data);

    Ref<System::String> m_HorizontalAxis;
    Ref<System::String> m_VerticalAxis;
    Ref<System::String> m_SubmitButton;
    Ref<System::String> m_CancelButton;
    float m_InputActionsPerSecond;
    // Seconds a held axis waits between its first move and the first repeat; later repeats follow
    // the rate instead. With 0.5 and a first move at 1.0, a frame at 1.5 is still too early and
    // one at 1.51 repeats.
    float m_RepeatDelay;
    bool m_ForceModuleActive;

    float m_PrevActionTime;
    NuvroEngine::Vector2 m_LastMoveVector;
    // Back at 0 once the axes rest, which is what lets the next press move without waiting for the
    // delay or the rate.
    int32_t m_ConsecutiveMoveCount;
    NuvroEngine::Vector2 m_LastMousePosition;
    NuvroEngine::Vector2 m_MousePosition;
    Ref<NuvroEngine::GameObject> m_CurrentFocusedGameObject;
    Ref<PointerEventData> m_InputPointerEvent;

private:
    // Events are held back while unfocused only on the desktop families.
    bool ShouldIgnoreEventsOnNoFocus() const;
    bool ProcessTouchEvents();
};

class [[deprecated("TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.")]] TouchInputModule : public PointerInputModule
{
public:
    void ctor() { PointerInputModule::ctor(); }

    [[deprecated("allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (NuvroUpgradable) -> forceModuleActive")]] bool
    allowActivationOnStandalone() const
    {
        return m_ForceModuleActive;
    }
    [[deprecated("allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (NuvroUpgradable) -> forceModuleActive")]] void
    set_allowActivationOnStandalone(bool value)
    {
        m_ForceModuleActive = value;
    }
    bool forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void DeactivateModule() override { ClearSelection(); }
    void Process() override;
    Ref<System::String> ToString();

    bool m_ForceModuleActive;
    NuvroEngine::Vector2 m_LastMousePosition;
    NuvroEngine::Vector2 m_MousePosition;
    Ref<PointerEventData> m_InputPointerEvent;

private:
    // Asks the input source on each call and keeps no copy, so an override set on the module
    // decides, and a change of touch support counts from the next call.
    bool UseFakeInput() { return !input()->touchSupported(); }
    // The left mouse button plays a single finger under the left button's pointer id: its release
    // also sends a pointer exit, as a lifted finger does.
    void FakeTouches();
};
} // namespace NuvroEngine::UI
