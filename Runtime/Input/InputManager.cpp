/*
 * Gathers key, joystick, mouse and touch input and answers queries by key code or axis name. Key
 * events and touches both change keys through SetKeyState, which keeps the key sets and the flag
 * bytes in step. Update must run before axis values are read, since it folds the joystick rows
 * into row 0 and then advances the axes; InputEndFrame must run after the reads, since it drops
 * the frame's changes. Key and mouse input is also queued as events for the GUI. The axis list is
 * stored and loaded through one shared field walk.
 */
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/Touch.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord InputManager::s_Type;

namespace
{
enum InputEventType : int64_t
{
    kMouseDownEvent = 0,
    kMouseUpEvent = 1,
    kMouseMoveEvent = 2,
    kMouseDragEvent = 3,
    kKeyDownEvent = 4,
    kKeyUpEvent = 5,
};

constexpr int kManagerVersion = 2;
constexpr int kAxisVersion = 3;

// A key code stored by its name: written as the name, read back through the name table.
template<typename Fields>
void TransferKeyName(Fields& fields, const char* name, int32_t& code)
{
    // Starts as the name of the current code, which is what a writing pass stores; a reading pass
    // converts the text back into a code below.
    core::string text(KeyCodeToName(code), kMemTempAlloc);
    fields.String(name, text);
    if constexpr (Fields::kReading)
        code = KeyNameToCode(std::string_view(text.c_str(), text.size()));
}

template<typename Fields>
void TransferInputAxis(Fields& fields, InputAxis& axis)
{
    fields.Record("data", "InputAxis", &axis, [&] {
        fields.Version(kAxisVersion);
        fields.String("m_Name", axis.m_Name);
        fields.String("descriptiveName", axis.descriptiveName);
        fields.String("descriptiveNegativeName", axis.descriptiveNegativeName);
        TransferKeyName(fields, "negativeButton", axis.negativeButton);
        TransferKeyName(fields, "positiveButton", axis.positiveButton);
        TransferKeyName(fields, "altNegativeButton", axis.altNegativeButton);
        TransferKeyName(fields, "altPositiveButton", axis.altPositiveButton);
        fields.Basic("gravity", axis.gravity);
        fields.Basic("dead", axis.dead);
        fields.Basic("sensitivity", axis.sensitivity);
        fields.Basic("snap", axis.snap);
        fields.Basic("invert", axis.invert);
        // The order of these calls is the stored layout, and this padding belongs between invert
        // and type. Moving a call changes the layout for writing and reading alike.
        fields.Align();
        fields.Basic("type", axis.type);
        fields.Basic("axis", axis.axis);
        fields.Basic("joyNum", axis.joyNum);
        // The hash is not stored, so it is rebuilt from the loaded name. With a stale hash
        // ForEachAxisNamed would pass over the axis, because it compares hashes first.
        if constexpr (Fields::kReading)
            axis.nameHash = HashAxisName(std::string_view(axis.m_Name.c_str(), axis.m_Name.size()));
    });
}

// Visits every axis with the asked name: the hash first, the name bytes second.
template<typename Visit>
void ForEachAxisNamed(const dynamic_array<InputAxis>& axes, std::string_view name, Visit&& visit)
{
    const uint32_t hash = HashAxisName(name);
    for (const InputAxis& axis : axes)
    {
        // Equal hashes do not prove equal names, so the bytes decide. The loop goes on after a
        // match because several axes may share one name, such as a key axis and a joystick axis.
        if (axis.nameHash == hash && std::string_view(axis.m_Name.c_str(), axis.m_Name.size()) == name)
            visit(axis);
    }
}

float StrongestOf(const dynamic_array<InputAxis>& axes, std::string_view name, bool raw)
{
    float best = 0.0f;
    ForEachAxisNamed(axes, name, [&](const InputAxis& axis) {
        // The raw value counts for key and mouse button axes alone; other types give their normal
        // value even to GetAxisRaw. With values 0.3 and -0.6 under one name the answer is -0.6,
        // sign kept.
        const float value = raw && axis.type == kAxisKeyOrMouseButton ? axis.rawValue : axis.value;
        // The earlier axis wins a tie.
        if (std::fabs(value) > std::fabs(best))
            best = value;
    });
    return best;
}

float ScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the height is 0, and a flipped mouse y then becomes -y.
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

InputManager::InputManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode)
{
    BuildDefaultAxes(m_Axes);
}

void InputManager::CheckConsistency()
{
    ResetInputAxes();
}

void InputManager::ResetToDefaults()
{
    // Replaces the axes and the composition text. Key, joystick and mouse state stay as they are;
    // ResetInputAxes is the method that clears those.
    m_Axes.clear();
    m_CompositionString.clear();
    BuildDefaultAxes(m_Axes);
}

template<typename Fields>
void InputManager::TransferAxes(Fields& fields)
{
    // All four transfer methods come through here after their base class part, so written data,
    // read data and the type tree agree on field order.
    fields.Version(kManagerVersion);
    fields.Array("m_Axes", m_Axes, [&](InputAxis& axis) { TransferInputAxis(fields, axis); });
    fields.Align();
}

void InputManager::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferAxes(fields);
}

void InputManager::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferAxes(fields);
}

void InputManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GlobalGameManager::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferAxes(fields);
}

void InputManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    // This reader can meet data of an older version, hence the version check after the axes are
    // loaded; ReadFromStream makes no such check.
    GlobalGameManager::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferAxes(fields);
    // Data of the first version predates the submit and cancel axes.
    if (transfer.IsStoredVersionAtMost(1))
        AddSubmitCancelAxes(m_Axes);
}

void InputManager::Update(float deltaTime)
{
    // Points into the table itself, so the writes below change row 0. A value put in row 0 through
    // SetJoystickAxis therefore lasts only until the next Update.
    float* strongest = m_JoystickAxes[0];
    for (int column = 0; column < kJoystickAxisColumns; ++column)
        strongest[column] = 0.0f;
    for (int row = 1; row < kJoystickAxisRows; ++row)
    {
        for (int column = 0; column < kJoystickAxisColumns; ++column)
        {
            // The comparison is strict, so on equal strength the lower row stays: -0.6 on joystick
            // 5 is kept over 0.6 on joystick 9.
            if (std::fabs(m_JoystickAxes[row][column]) > std::fabs(strongest[column]))
                strongest[column] = m_JoystickAxes[row][column];
        }
    }
    // Comes after row 0 is rebuilt; an axis that reads row 0 would otherwise work with the
    // previous frame's sticks.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.value = axis.rawValue = 0.0f;
    // Held keys are dropped without being reported as released. If such a key is sent as down
    // again, SetKeyState takes it for a new press.
    m_KeysHeld.reset();
    m_KeysDown.reset();
    m_KeysUp.reset();
    for (uint8_t& flags : m_KeyFlags)
        flags = 0;
    for (auto& row : m_JoystickAxes)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta = m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::InputEndFrame()
{
    m_KeysDown.reset();
    m_KeysUp.reset();
    // Keeps the held bit and drops the pressed bit: 3 becomes 1 for a key still held, 2 becomes 0
    // for one already let go.
    for (uint8_t& flags : m_KeyFlags)
        flags &= kKeyFlagHeld;
    m_MouseDelta = m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString = core::string(kMemInput);
}

void InputManager::SetKeyState(int code, bool down)
{
    if (!InRange(code))
        return;
    uint8_t& flags = m_KeyFlags[code];
    if (down)
    {
        // A repeated down for a held key must not count as a new press, so the pressed state is
        // set on the change alone.
        if (!m_KeysHeld.test(code))
        {
            m_KeysDown.set(code);
            flags |= kKeyFlagDown;
        }
        m_KeysHeld.set(code);
        flags |= kKeyFlagHeld;
    }
    else
    {
        // An up for a key that was not held reports no release.
        if (m_KeysHeld.test(code))
            m_KeysUp.set(code);
        m_KeysHeld.reset(code);
        // The pressed bit stays. A press and release within one frame takes the byte from 0 to 3
        // to 2, so GetKey still sees the tap until InputEndFrame.
        flags &= uint8_t(~kKeyFlagHeld);
    }
}

void InputManager::ProcessKeyEvent(int code, bool down)
{
    if (!InRange(code))
        return;
    SetKeyState(code, down);

    InputEvent event(0);
    event.type = down ? kKeyDownEvent : kKeyUpEvent;
    event.keyCode = uint16_t(code);
    event.character = 0;
    if (code >= 1 && code <= 127)
    {
        // A one-character name is the character itself; "return", "space" and the rest
        // of the named ASCII keys carry their code.
        const std::string_view name = KeyCodeToName(code);
        // The cast through uint8_t keeps a byte above 127 from turning negative in the wider type.
        event.character = name.size() == 1 ? int16_t(uint8_t(name[0])) : int16_t(code);
        // The text takes the code itself, on presses only. A repeated down adds its character
        // again, although SetKeyState ignores the repeat.
        if (down)
            m_InputString.push_back(char(code));
    }
    GetGUIEventManager().QueueEvent(event);
}

void InputManager::SetJoystickAxis(int row, int column, float value)
{
    if (row < 0 || row >= kJoystickAxisRows || column < 0 || column >= kJoystickAxisColumns)
        return;
    m_JoystickAxes[row][column] = value;
}

float InputManager::GetJoystickAxis(int row, int column) const
{
    if (row < 0 || row >= kJoystickAxisRows || column < 0 || column >= kJoystickAxisColumns)
        return 0.0f;
    return m_JoystickAxes[row][column];
}

float InputManager::GetAxis(std::string_view name) const
{
    return StrongestOf(m_Axes, name, false);
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return StrongestOf(m_Axes, name, true);
}

bool InputManager::GetButton(std::string_view name) const
{
    bool pressed = false;
    // Axes of every type count here, and keys pressed this frame count beside held ones, so a tap
    // shorter than a frame is not lost.
    ForEachAxisNamed(m_Axes, name, [&](const InputAxis& axis) { pressed = pressed || axis.AnyButtonIn(m_KeysHeld) || axis.AnyButtonIn(m_KeysDown); });
    return pressed;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    bool pressed = false;
    ForEachAxisNamed(m_Axes, name, [&](const InputAxis& axis) { pressed = pressed || (axis.type == kAxisKeyOrMouseButton && axis.AnyButtonIn(m_KeysDown)); });
    return pressed;
}

bool InputManager::GetButtonUp(std::string_view name) const
{
    bool released = false;
    ForEachAxisNamed(m_Axes, name, [&](const InputAxis& axis) { released = released || (axis.type == kAxisKeyOrMouseButton && axis.AnyButtonIn(m_KeysUp)); });
    return released;
}

void InputManager::SimulateMouseWithTouches(const Touch* touches, int count)
{
    int active = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsTouchFinished(touches[i].phase) && touches[i].type != kTouchIndirect)
            ++active;
    }

    bool buttonDown[3];
    for (int button = 0; button < 3; ++button)
    {
        // Button n is down while more than n touches are active: two touches hold buttons 0 and 1.
        buttonDown[button] = button < active;
        // With the simulation off the key state is left alone, but buttonDown is still filled,
        // because the GUI events at the end use it.
        if (!m_SimulateMouseWithTouches)
            continue;
        // A button is released only if the previous call's touches held it. Going from two touches
        // to one releases button 1 and leaves button 2 untouched, whoever pressed it.
        if (buttonDown[button])
            SetKeyState(kKeyMouse0 + button, true);
        else if (button < m_LastActiveTouchCount)
            SetKeyState(kKeyMouse0 + button, false);
    }
    // Must follow the loop, which compares against the count of the previous call.
    m_LastActiveTouchCount = active;

    // The mouse sits at the mean of the touches it sums; cancelled and indirect touches
    // take no part, so a cancelled touch never throws the mouse (and "Mouse X/Y") to
    // an infinite distance.
    Vector2f sum(0.0f, 0.0f);
    int summed = 0;
    for (int i = 0; i < count; ++i)
    {
        if (touches[i].type == kTouchIndirect || touches[i].phase == kTouchCanceled)
            continue;
        sum.x += touches[i].position.x;
        sum.y += touches[i].position.y;
        ++summed;
    }
    // With nothing summed the position stays where it was, and the division by zero is avoided. An
    // ended touch is still summed, so a release happens where the finger lifted.
    if (summed > 0)
    {
        m_MousePosition = Vector2f(sum.x / float(summed), sum.y / float(summed));
        // Measured from the previous touch position: from (100, 200) to a mean of (200, 300) gives
        // (100, 100).
        m_MouseDelta = Vector2f(m_MousePosition.x - m_LastTouchMousePosition.x, m_MousePosition.y - m_LastTouchMousePosition.y);
        m_ScrollDelta = Vector2f(0.0f, 0.0f);
        m_LastTouchMousePosition = m_MousePosition;
    }

    int clickCount = 1;
    for (int i = 0; i < active && i < count; ++i)
        clickCount = std::max(clickCount, int(touches[i].tapCount));
    SendMouseEvents(buttonDown[0], buttonDown[1], clickCount);
}

namespace
{
InputEvent FillMouseEvent(Vector2f mousePosition, Vector2f mouseDelta, int clickCount)
{
    InputEvent event(0);
    // Turns y over for the GUI: at a height of 600, a mouse y of 200 becomes 400.
    event.mousePosition = Vector2f(mousePosition.x, ScreenHeight() - mousePosition.y);
    event.delta = mouseDelta;
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    return event;
}
} // namespace

void InputManager::SendMouseEvents(bool button0Down, bool button1Down, int clickCount)
{
    // Squared lengths are compared, so 1e-6 stands for a movement of 0.001.
    const float moved = m_MouseDelta.x * m_MouseDelta.x + m_MouseDelta.y * m_MouseDelta.y + m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y;
    if (moved > 1e-6f)
    {
        InputEvent event = FillMouseEvent(m_MousePosition, m_MouseDelta, clickCount);
        event.type = kMouseMoveEvent;
        event.button = 0;
        // A drag needs the button down in the previous call too. On the call that first presses it
        // the movement is still a plain move, followed by the press.
        if (button0Down && m_MouseButtonWasDown[0])
            event.type = kMouseDragEvent;
        // When both buttons are dragging, button 1 is the one reported.
        if (button1Down && m_MouseButtonWasDown[1])
        {
            event.type = kMouseDragEvent;
            event.button = 1;
        }
        uint32_t modifiers = 0;
        if (GetKey(kKeyRightShift) || GetKey(kKeyLeftShift))
            modifiers |= 1;
        if (GetKey(kKeyRightControl) || GetKey(kKeyLeftControl))
            modifiers |= 2;
        if (GetKey(kKeyRightAlt) || GetKey(kKeyLeftAlt))
            modifiers |= 4;
        if (GetKey(kKeyRightCommand) || GetKey(kKeyLeftCommand))
            modifiers |= 8;
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // Button changes are queued after the movement, so the GUI learns the new position before the
    // press or release.
    const bool down[2] = {button0Down, button1Down};
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] == m_MouseButtonWasDown[button])
            continue;
        SendMouseButtonEvent(button, down[button], clickCount);
        m_MouseButtonWasDown[button] = down[button];
    }
}

void InputManager::SendMouseButtonEvent(int button, bool down, int clickCount)
{
    InputEvent event = FillMouseEvent(m_MousePosition, m_MouseDelta, clickCount);
    event.type = down ? kMouseDownEvent : kMouseUpEvent;
    event.button = button;
    GetGUIEventManager().QueueEvent(event);
    if (down)
        return;
    // After a release the GUI is told the pointer left: an up far outside the screen.
    InputEvent away(0);
    away.type = kMouseUpEvent;
    away.button = 0;
    away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    GetGUIEventManager().QueueEvent(away);
}

void InputManager::QuitApplication(int exitCode)
{
    // CancelQuit clears both flags again but leaves the exit code.
    m_QuitRequested = m_ShutdownRequested = true;
    m_ExitCode = exitCode;
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(kInputManager));
}

InputManager& GetInputManager()
{
    // The caller must know that the manager exists; where it may not, GetInputManagerPtr can be
    // tested for null.
    return *GetInputManagerPtr();
}

