#pragma once
// InputManager: the classic input state. Held, pressed and released state of the 670
// key codes, the mouse emulated from the touches, 17 rows of 33 joystick axes (row 0 the
// strongest value over joysticks 1 to 16), the text typed in the frame, the virtual
// axes, and the application's quit request. Platform code feeds it between frames;
// the player loop updates the axes at the start of a frame and clears the frame's
// changes at its end. Main thread only.

#include <bitset>
#include <cstdint>
#include <string_view>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"

struct Touch;

inline constexpr int kJoystickAxisRows = 17;
// Sticks and button pressures in columns 0 to 19, a controller's motion in 20 to 32.
inline constexpr int kJoystickAxisColumns = 33;

class InputManager : public GlobalGameManager
{
public:
    using KeySet = std::bitset<kKeyCodeCount>;

    InputManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // Start of a frame: joystick row 0, then every axis with the frame's delta time.
    void Update(float deltaTime);
    // Every axis value, key state, joystick value and the mouse and scroll movement to 0.
    void ResetInputAxes();
    // End of a frame: the frame's presses, releases, movements and typed text are dropped.
    void InputEndFrame();

    // Code 0 (no key) and codes outside the table change nothing.
    void SetKeyState(int code, bool down);
    // The key-event entry of the hardware keyboard and the game controllers: the key
    // state, the typed text and an event for the immediate-mode GUI.
    void ProcessKeyEvent(int code, bool down);
    // Rows or columns outside the table are ignored (and read as 0).
    void SetJoystickAxis(int row, int column, float value);
    float GetJoystickAxis(int row, int column) const;

    // Held or pressed this frame; pressed this frame; released this frame. Code 0 and
    // codes outside the table answer false.
    bool GetKey(int code) const { return InRange(code) && (m_KeysHeld.test(code) || m_KeysDown.test(code)); }
    bool GetKeyDown(int code) const { return InRange(code) && m_KeysDown.test(code); }
    bool GetKeyUp(int code) const { return InRange(code) && m_KeysUp.test(code); }
    // The same answers for a code already known to lie in the table (0 to 669), as the
    // script queries have it after their argument check: one byte read, no branch. Code 0
    // is never set (SetKeyState refuses it), so it answers false here too.
    bool GetKeyOfCheckedCode(int code) const { return (m_KeyFlags[code] & (kKeyFlagHeld | kKeyFlagDown)) != 0; }
    bool GetKeyDownOfCheckedCode(int code) const { return (m_KeyFlags[code] & kKeyFlagDown) != 0; }

    // Queries by axis name; unknown names answer 0 and false.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    // Drives mouse buttons 0 to 2 and the mouse position from the frame's published
    // touches, then queues the mouse events for the immediate-mode GUI.
    void SimulateMouseWithTouches(const Touch* touches, int count);

    void QuitApplication(int exitCode);
    // The player shut-down clears the request again when scripts cancel the quit.
    void CancelQuit() { m_QuitRequested = m_ShutdownRequested = false; }
    bool IsQuitRequested() const { return m_QuitRequested; }
    bool IsShutdownRequested() const { return m_ShutdownRequested; }
    int GetExitCode() const { return m_ExitCode; }

    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }
    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    Vector2f GetMouseDelta() const { return m_MouseDelta; }
    Vector2f GetScrollDelta() const { return m_ScrollDelta; }
    Vector2f GetMousePosition() const { return m_MousePosition; }
    const core::string& GetInputString() const { return m_InputString; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    Vector2f GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(Vector2f position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }

private:
    static bool InRange(int code) { return code > 0 && code < kKeyCodeCount; }
    template<typename Fields>
    void TransferAxes(Fields& fields);
    void SendMouseEvents(bool button0Down, bool button1Down, int clickCount);
    void SendMouseButtonEvent(int button, bool down, int clickCount);

    dynamic_array<InputAxis> m_Axes{kMemInput};
    KeySet m_KeysHeld;
    KeySet m_KeysDown;
    KeySet m_KeysUp;
    // The held and pressed sets again, one byte per key, for the script queries of one
    // key at a time.
    static constexpr uint8_t kKeyFlagHeld = 1, kKeyFlagDown = 2;
    uint8_t m_KeyFlags[kKeyCodeCount] = {};
    Vector2f m_MouseDelta{0.0f, 0.0f};
    Vector2f m_ScrollDelta{0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickAxisRows][kJoystickAxisColumns] = {};
    core::string m_InputString{kMemInput};
    core::string m_CompositionString{kMemInput};
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    bool m_TextFieldInput = false;
    int32_t m_IMECompositionMode = 0;
    bool m_ShutdownRequested = false;
    bool m_QuitRequested = false;
    int32_t m_ExitCode = 0;
    bool m_SimulateMouseWithTouches = true;

    // The mouse emulation's memory of its previous call.
    int m_LastActiveTouchCount = 0;
    Vector2f m_LastTouchMousePosition{0.0f, 0.0f};
    bool m_MouseButtonWasDown[2] = {false, false};
};

// Manager slot 1; null while no input manager exists.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

// The argument checks of the script queries: the text of the argument exception the
// query raises, or null when the argument is good. Inline, so that a query's check is
// one comparison beside the state it reads.
inline const char* CheckKeyCodeArgument(int code)
{
    return code < 0 || code >= kKeyCodeCount ? "Invalid KeyCode enum." : nullptr;
}
inline const char* CheckMouseButtonArgument(int button)
{
    return button < 0 || button >= kMouseButtonCount ? "Invalid mouse button index." : nullptr;
}

// Registers the class; its start-up fills the input systems of the player loop.
void RegisterInputManagerClass();
