/*
 * Answers the script side's input calls from the input manager, the touch input and the device's
 * motion state. Key codes, mouse buttons and touch indices are checked before anything is read,
 * and a bad one leaves the call through a raised exception. The manager is looked up anew in every
 * call that needs it and never kept, so it may come and go between calls. Names go to the manager
 * as UTF-8 and its texts come back as script strings, while vectors and touches are handed over
 * through pointers that may be null.
 */
#include "PlatformBindings/Input/InputBindings.h"

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"

namespace
{
using System::Ref;

// The message is passed as an argument to "%s", so a percent sign in it would not be taken for a
// format. As this does not return, code after a key check runs only with a code from 0 to 669.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseKeyArgumentException(const char* error)
{
    Scripting::RaiseArgumentException("%s", error);
}

// The raise is a call of its own, out of the way, so that a good code runs straight on.
void CheckKey(int32_t code)
{
    if (const char* error = CheckKeyCodeArgument(code)) [[unlikely]]
        RaiseKeyArgumentException(error);
}

// Has to run before the button is added to kKeyMouse0: outside 0 to 6 the sum would fall on some
// other key's code.
void CheckMouseButton(int32_t button)
{
    if (const char* error = CheckMouseButtonArgument(button))
        Scripting::RaiseArgumentException("%s", error);
}

std::string NameOf(const Ref<System::String>& name)
{
    return System::String::Utf8Of(name.Get());
}

// Hands over the length along with the pointer, so a zero character inside the text does not cut
// it short.
Ref<System::String> ScriptString(const core::string& text)
{
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

// The key queries are read many times a frame: they read the input manager's slot
// inline, so that a query is one call with no further calls inside.
const InputManager* InputManagerInSlot()
{
    // The cast is unchecked, so this slot must hold an InputManager or null. Null passes through,
    // and the callers test for it.
    return static_cast<const InputManager*>(GetManagerFromContext(kInputManager));
}

bool Input_GetKeyInt(int32_t code)
{
    CheckKey(code);
    const InputManager* input = InputManagerInSlot();
    // GetKeyOfCheckedCode relies on the check above. The check also comes before the null test, so
    // a bad code raises even when there is no manager.
    return input != nullptr && input->GetKeyOfCheckedCode(code);
}

bool Input_GetKeyDownInt(int32_t code)
{
    CheckKey(code);
    const InputManager* input = InputManagerInSlot();
    return input != nullptr && input->GetKeyDownOfCheckedCode(code);
}

bool Input_GetMouseButton(int32_t button)
{
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    // To the manager, mouse buttons are keys with consecutive codes, so button 2 is read as
    // kKeyMouse0 + 2.
    return input != nullptr && input->GetKey(kKeyMouse0 + button);
}

bool Input_GetMouseButtonDown(int32_t button)
{
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(kKeyMouse0 + button);
}

bool Input_GetMouseButtonUp(int32_t button)
{
    CheckMouseButton(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(kKeyMouse0 + button);
}

float Input_GetAxis(Ref<System::String> name)
{
    const InputManager* input = GetInputManagerPtr();
    // The name is converted only when there is a manager to ask.
    return input != nullptr ? input->GetAxis(NameOf(name)) : 0.0f;
}

float Input_GetAxisRaw(Ref<System::String> name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(NameOf(name)) : 0.0f;
}

bool Input_GetButton(Ref<System::String> name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(NameOf(name));
}

bool Input_GetButtonDown(Ref<System::String> name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(NameOf(name));
}

bool Input_GetButtonUp(Ref<System::String> name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonUp(NameOf(name));
}

Ref<System::String> Input_get_inputString()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? ScriptString(input->GetInputString()) : System::String::Empty();
}

Ref<System::String> Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? ScriptString(input->GetCompositionString()) : System::String::Empty();
}

void Input_get_mousePosition_Injected(Vector3f* out)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    // The manager's position has two parts and the script's vector three, so z is set to 0.
    // Without a manager the vector is still written, which spares the caller stale values.
    if (out != nullptr)
        *out = Vector3f(position.x, position.y, 0.0f);
}

void Input_get_mouseScrollDelta_Injected(Vector2f* out)
{
    const InputManager* input = GetInputManagerPtr();
    if (out != nullptr)
        *out = input != nullptr ? input->GetScrollDelta() : Vector2f(0.0f, 0.0f);
}

void Input_get_compositionCursorPos_Injected(Vector2f* out)
{
    const InputManager* input = GetInputManagerPtr();
    if (out != nullptr)
        *out = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}

void Input_set_compositionCursorPos_Injected(const Vector2f* position)
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && position != nullptr)
        input->SetCompositionCursorPos(*position);
}

int32_t Input_get_imeCompositionMode()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void Input_set_imeCompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

void Input_GetTouch_Injected(int32_t index, Touch* out)
{
    // The touch is read into a local first. A bad index raises before out is written, so the
    // caller's touch keeps its old contents.
    Touch touch{};
    if (const char* error = GetScriptTouch(index, touch))
        Scripting::RaiseArgumentException("%s", error);
    if (out != nullptr)
        *out = touch;
}

int32_t Input_get_touchCount()
{
    return GetPublishedTouchCount();
}

bool Input_get_touchSupported()
{
    return true;
}

// Answers false even though the mouse queries work, because touches drive the mouse position and
// buttons here.
bool Input_get_mousePresent()
{
    return false;
}

// The setting lives in the touch view and not in the input manager; without a view it reads as
// false.
bool Input_get_multiTouchEnabled()
{
    const UIView* view = GetTouchMainView();
    return view != nullptr && view->isMultipleTouchEnabled();
}

void Input_set_multiTouchEnabled(bool enabled)
{
    // Without a view the new value is dropped, not remembered for a view set later.
    if (UIView* view = GetTouchMainView())
        view->setMultipleTouchEnabled(enabled);
}

int32_t Input_get_deviceOrientation()
{
    return GetDeviceOrientation();
}

void Input_get_acceleration_Injected(Vector3f* out)
{
    // This is the last acceleration reported by the device side, so it needs no input manager.
    if (out != nullptr)
        *out = GetLastAcceleration();
}

} // namespace

void RegisterInputInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(InputCalls, NUVRO_INPUT_CALLS);
}

void AddInputBindingsRegistrar()
{
    // Only adds the function to the runtime's list, so it has to be called before the script
    // runtime starts and runs its registrars.
    AddInternalCallRegistrar(&RegisterInputInternalCalls);
}
