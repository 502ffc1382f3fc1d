/*
 * Connects a script keyboard to its native peer, an IosTouchScreenKeyboard whose address the
 * script keeps as an IntPtr. The constructor helper creates the peer, the calls that take a handle
 * work on it, and Internal_Destroy frees it. The calls without a handle go to the shell's keyboard
 * controller, which may be absent.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/TouchScreenKeyboardCalls.h"

namespace
{
using System::Ref;

// A null script string becomes an empty engine string, so the keyboard code has no null text to
// handle.
core::string EngineStringOf(const Ref<System::String>& text)
{
    if (text.Get() == nullptr)
        return core::string(kMemString);
    const std::string utf8 = text.Get()->ToUtf8();
    return core::string(utf8.c_str(), utf8.size(), kMemString);
}

// The native peer behind a script keyboard's self pointer.
IosTouchScreenKeyboard& Self(System::IntPtr self)
{
    // Raising leaves this function, so the dereference below is reached only with a handle that
    // isn't null. Whether the peer is still alive can't be checked here.
    if (self.m_value == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *static_cast<IosTouchScreenKeyboard*>(self.m_value);
}

System::IntPtr TouchScreenKeyboard_CUSTOM_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, Ref<System::String> text,
                                                             Ref<System::String> placeholder)
{
    if (arguments == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("arguments"));
    // Both texts are converted before the peer is created.
    const core::string engineText = EngineStringOf(text);
    const core::string enginePlaceholder = EngineStringOf(placeholder);
    IosTouchScreenKeyboard* keyboard = new IosTouchScreenKeyboard(engineText, arguments->keyboardType, arguments->autocorrection != 0,
                                                                  arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0,
                                                                  enginePlaceholder, arguments->characterLimit);
    // The script side now owns the peer and has to hand the pointer back to Internal_Destroy once.
    return System::IntPtr{keyboard};
}

// Frees the peer only: the keyboard on screen stays open.
void TouchScreenKeyboard_Internal_Destroy(System::IntPtr self)
{
    // Deleting null does nothing, so a keyboard that never got a peer can be released too.
    delete static_cast<IosTouchScreenKeyboard*>(self.m_value);
}

Ref<System::String> TouchScreenKeyboard_get_text(System::IntPtr self)
{
    // Copied into a local first, because the view passed on below needs the characters to stay
    // alive.
    const core::string text = Self(self).GetText();
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

void TouchScreenKeyboard_set_text(System::IntPtr self, Ref<System::String> text)
{
    // The handle is checked before the text is converted, so a null handle raises whatever the
    // text is.
    IosTouchScreenKeyboard& keyboard = Self(self);
    keyboard.SetText(EngineStringOf(text));
}

bool TouchScreenKeyboard_get_active(System::IntPtr self)
{
    return Self(self).IsActive();
}

void TouchScreenKeyboard_set_active(System::IntPtr self, bool active)
{
    Self(self).SetActive(active);
}

int32_t TouchScreenKeyboard_get_status(System::IntPtr self)
{
    return Self(self).GetStatus();
}

void TouchScreenKeyboard_set_characterLimit(System::IntPtr self, int32_t limit)
{
    Self(self).SetCharacterLimit(limit);
}

bool TouchScreenKeyboard_GetDone(System::IntPtr self)
{
    // Answers false for a null handle where the other calls would raise, so it doesn't use Self.
    return self.m_value != nullptr && static_cast<IosTouchScreenKeyboard*>(self.m_value)->IsDone();
}

// The calls without a receiver act on the one keyboard the shell has.
void TouchScreenKeyboard_set_hideInput(bool hide)
{
    if (IKeyboardController* controller = GetKeyboardController())
        controller->SetHideInput(hide);
}

bool TouchScreenKeyboard_get_visible()
{
    IKeyboardController* controller = GetKeyboardController();
    // Without a controller no keyboard can be showing, so the answer is false.
    return controller != nullptr && controller->IsActive();
}

void TouchScreenKeyboard_GetSelection(int32_t* start, int32_t* length)
{
    // Zeros stand in when there is no controller, so a caller gets an empty selection at the
    // start. Either output may be null and is then skipped.
    int32_t selectionStart = 0, selectionLength = 0;
    if (IKeyboardController* controller = GetKeyboardController())
        controller->GetSelection(selectionStart, selectionLength);
    if (start != nullptr)
        *start = selectionStart;
    if (length != nullptr)
        *length = selectionLength;
}

void TouchScreenKeyboard_SetSelection(int32_t start, int32_t length)
{
    if (IKeyboardController* controller = GetKeyboardController())
        controller->SetSelection(start, length);
}

} // namespace

void RegisterTouchScreenKeyboardInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TouchScreenKeyboardCalls, NUVRO_TOUCH_SCREEN_KEYBOARD_CALLS);
}
