/*
 * Implements the native side of the script class NuvroEngine.Input as small functions, a table
 * that binds each to its script name, and the registration of that table. Key and mouse button
 * queries first check their argument and raise a script exception for a bad one; then, like the
 * axis, button, text and pointer calls, they ask the input manager and fall back to false, zero or
 * empty text when there is none. Touches, orientation, acceleration and the multi-touch switch
 * bypass the manager and go to the iOS input functions and the main view.
 */
#include "Runtime/ScriptBindings/Input/InputBindings.h"

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
using System::Ref;

// The noreturn promise holds only because the raise never comes back to its caller; a body that
// could return would be undefined behaviour.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseKeyArgumentException(const char* error)
{
    // The text is passed as an argument to "%s", so a percent sign inside it is not read as a
    // format.
    Scripting::RaiseArgumentException("%s", error);
}

// The raise is a call of its own, out of the way, so that a good code runs straight on.
void CheckKey(int32_t code)
{
    // The check answers null for a good code and the error text for a bad one, so the pointer
    // serves as both the test and the message.
    if (const char* error = CheckKeyCodeArgument(code)) [[unlikely]]
        RaiseKeyArgumentException(error);
}

// Must run before the button is added to kKeyMouse0, since an unchecked number would then select
// some unrelated key.
void CheckMouseButton(int32_t button)
{
    if (const char* error = CheckMouseButtonArgument(button))
        Scripting::RaiseArgumentException("%s", error);
}

// A null script string becomes an empty name, so the manager sees no difference between the two.
std::string NameOf(const Ref<System::String>& name)
{
    return name.Get() != nullptr ? name.Get()->ToUtf8() : std::string();
}

// The length is passed along with the pointer, so a zero character inside the text does not cut it
// short.
Ref<System::String> ScriptString(const core::string& text)
{
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

// The key queries are read many times a frame: they read the input manager's slot
// inline, so that a query is one call with no further calls inside.
const InputManager* InputManagerInSlot()
{
    // The cast is unchecked and keeps null as null: callers must test the result before use.
    return static_cast<const InputManager*>(GetManagerFromContext(kInputManager));
}

bool Input_GetKeyInt(int32_t code)
{
    // The check comes before the manager is looked at, so a bad code raises even when there is no
    // manager, and the lookup below is only handed a code that has passed.
    CheckKey(code);
    const InputManager* input = InputManagerInSlot();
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
    // Mouse buttons are read as keys counted from kKeyMouse0: button 0 is kKeyMouse0 itself and
    // button 2 is kKeyMouse0 + 2.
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
    // The name is converted only when there is a manager to ask. It is not checked here, so what
    // an unknown axis gives is up to the manager.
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
    // Without a manager the script gets an empty string, not null, and can use the result without
    // a test.
    return input != nullptr ? ScriptString(input->GetInputString()) : System::String::Empty();
}

Ref<System::String> Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? ScriptString(input->GetCompositionString()) : System::String::Empty();
}

// The struct result is written through a pointer, not returned. The position has two coordinates
// and z is set to 0, so (120, 48) reaches the script as (120, 48, 0).
void Input_get_mousePosition_Injected(Vector3f* out)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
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
    // Without a manager or a position the call does nothing, and the former cursor position stays.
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
    // The touch is read into a local, so when the index is refused the raise leaves before the
    // copy and the caller's struct is untouched.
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

// A fixed answer: the mouse is reported absent although the mouse button and position calls above
// still ask the manager.
bool Input_get_mousePresent()
{
    return false;
}

bool Input_get_multiTouchEnabled()
{
    const UIView* view = GetTouchMainView();
    // Without a view the answer is false, which a script cannot tell from multi-touch being
    // switched off.
    return view != nullptr && view->isMultipleTouchEnabled();
}

void Input_set_multiTouchEnabled(bool enabled)
{
    // The setting lives in the view alone. With no view the request is dropped and not kept for
    // later, so a script that sets it too early has to set it again.
    if (UIView* view = GetTouchMainView())
        view->setMultipleTouchEnabled(enabled);
}

int32_t Input_get_deviceOrientation()
{
    return GetDeviceOrientation();
}

void Input_get_acceleration_Injected(Vector3f* out)
{
    if (out != nullptr)
        *out = GetLastAcceleration();
}

// The string is the only link between a script declaration and its function, so a name and the
// signature behind it must change together with the script side. Property accessors carry get_ or
// set_, and those that pass a struct by pointer end in _Injected.
const InternalCallEntry kInputCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetKeyInt", Input_GetKeyInt),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetKeyDownInt", Input_GetKeyDownInt),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetMouseButton", Input_GetMouseButton),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetMouseButtonDown", Input_GetMouseButtonDown),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetMouseButtonUp", Input_GetMouseButtonUp),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetAxis", Input_GetAxis),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetAxisRaw", Input_GetAxisRaw),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetButton", Input_GetButton),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetButtonDown", Input_GetButtonDown),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetButtonUp", Input_GetButtonUp),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_inputString", Input_get_inputString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_compositionString", Input_get_compositionString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_mousePosition_Injected", Input_get_mousePosition_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_mouseScrollDelta_Injected", Input_get_mouseScrollDelta_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_compositionCursorPos_Injected", Input_get_compositionCursorPos_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::set_compositionCursorPos_Injected", Input_set_compositionCursorPos_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_imeCompositionMode", Input_get_imeCompositionMode),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::set_imeCompositionMode", Input_set_imeCompositionMode),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::GetTouch_Injected", Input_GetTouch_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_touchCount", Input_get_touchCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_touchSupported", Input_get_touchSupported),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_mousePresent", Input_get_mousePresent),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_multiTouchEnabled", Input_get_multiTouchEnabled),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::set_multiTouchEnabled", Input_set_multiTouchEnabled),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_deviceOrientation", Input_get_deviceOrientation),
    NUVRO_INTERNAL_CALL("NuvroEngine.Input::get_acceleration_Injected", Input_get_acceleration_Injected),
};
} // namespace

void RegisterInputInternalCalls()
{
    // The count is taken from the array, 26 rows at present, so a new row is registered without
    // further change.
    RegisterInternalCalls(kInputCalls, sizeof(kInputCalls) / sizeof(kInputCalls[0]));
}

// Hands over the address of the registration function without calling it: nothing is bound until
// the registrars are run, so this has to be called before that.
void AddInputBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterInputInternalCalls);
}
