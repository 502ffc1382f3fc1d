// What the input manager adds to the engine: its class, and its four systems of the
// player loop (the axes at the start of a frame, the text-field check, the reset when a
// text field takes the keyboard, and the end of the frame).
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// The text-field flag as "PreUpdate/CheckTexFieldInput" saw it.
bool s_TextFieldInputAtFrameStart = false;

void UpdateInputManager()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !IsPlayModeActiveThisFrame())
        return;
    TimeManager* time = GetTimeManagerPtr();
    input->Update(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void CheckTextFieldInput()
{
    if (InputManager* input = GetInputManagerPtr())
        s_TextFieldInputAtFrameStart = input->GetTextFieldInput();
}

void ResetInputAxis()
{
    InputManager* input = GetInputManagerPtr();
    // A text field took the keyboard during this frame: keys held for the game are let go.
    if (input != nullptr && input->GetTextFieldInput() && !s_TextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

struct InputSystem
{
    PlayerLoopSystem system;
    PlayerLoopCallback callback;
};
const InputSystem kInputSystems[] = {
    {kPlayerLoopEarlyUpdateUpdateInputManager, &UpdateInputManager},
    {kPlayerLoopPreUpdateCheckTexFieldInput, &CheckTextFieldInput},
    {kPlayerLoopPostLateUpdateResetInputAxis, &ResetInputAxis},
    {kPlayerLoopPostLateUpdateInputEndFrame, &InputEndFrame},
};

void InitializeInputManagerClass()
{
    s_TextFieldInputAtFrameStart = false;
    for (const InputSystem& entry : kInputSystems)
        SetPlayerLoopCallback(entry.system, entry.callback);
}

void CleanupInputManagerClass()
{
    for (const InputSystem& entry : kInputSystems)
        SetPlayerLoopCallback(entry.system, nullptr);
}
} // namespace

void RegisterInputManagerClass()
{
    RegisterObjectClass({&InputManager::s_Type, GlobalGameManager::GetTypeStatic(), "InputManager", "", "Core", 13, sizeof(InputManager),
                         &ProduceObjectOfType<InputManager>, &InitializeInputManagerClass, nullptr, &CleanupInputManagerClass});
}
