/*
 * Implements the script keyboard handle on top of the engine's keyboard calls and registers its
 * types. The Open overloads lead through New to ctor, which packs the options into a fixed-layout
 * struct and keeps the returned peer pointer in m_KeyboardPtr. Calls about one handle pass that
 * pointer on, while the hide-input, selection and visibility calls take no peer. A null pointer
 * marks a released peer, and Destroy() and the destructor both test and set it, so whichever runs
 * first does the release.
 */
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/Calls/CoreModule/TouchScreenKeyboardCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using Text = Ref<System::String>;
using Peer = System::IntPtr;

ScriptCall<TouchScreenKeyboardCalls::TouchScreenKeyboard_InternalConstructorHelper> s_Open;
ScriptCall<TouchScreenKeyboardCalls::get_text> s_GetKeyboardText;
ScriptCall<TouchScreenKeyboardCalls::set_text> s_SetText;
ScriptCall<TouchScreenKeyboardCalls::set_hideInput> s_SetHideInput;
ScriptCall<TouchScreenKeyboardCalls::get_active> s_GetActive;
ScriptCall<TouchScreenKeyboardCalls::set_active> s_SetKeyboardActive;
ScriptCall<TouchScreenKeyboardCalls::GetDone> s_GetDone;
ScriptCall<TouchScreenKeyboardCalls::get_status> s_GetStatus;
ScriptCall<TouchScreenKeyboardCalls::set_characterLimit> s_SetCharacterLimit;
ScriptCall<TouchScreenKeyboardCalls::GetSelection> s_GetSelection;
ScriptCall<TouchScreenKeyboardCalls::SetSelection> s_SetSelection;
ScriptCall<TouchScreenKeyboardCalls::get_visible> s_GetVisible;
ScriptCall<ApplicationCalls::get_platform> s_GetPlatform;

} // namespace

// ctor passes this struct by reinterpret_cast to a separate global type of the same name, so the
// compiler cannot compare the two. Six fields of 4 bytes give 24; the check catches a field added,
// removed or resized, but not two fields swapped.
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 24, "six 32-bit fields, as the engine reads them");

void TouchScreenKeyboard::ctor(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                               bool alert, Ref<System::String> textPlaceholder, int32_t characterLimit)
{
    // The initialisers follow the declaration order of the fields. Type EmailAddress with
    // autocorrection, multiline and alert on, secure off and no limit becomes 7, 1, 1, 0, 1, 0.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{static_cast<uint32_t>(keyboardType), autocorrection ? 1u : 0u, multiline ? 1u : 0u,
                                                                   secure ? 1u : 0u, alert ? 1u : 0u, characterLimit};
    // The struct lives on this stack frame, so its address is valid only until ctor returns. Both
    // strings are moved from and must not be used after this line.
    m_KeyboardPtr = s_Open(reinterpret_cast<::TouchScreenKeyboard_InternalConstructorHelperArguments*>(&arguments), std::move(text), std::move(textPlaceholder));
}

// The finaliser: frees the peer when no one destroyed the handle. It never raises, so a
// runtime without the engine's call leaves the peer to the engine.
TouchScreenKeyboard::~TouchScreenKeyboard()
{
    if (m_KeyboardPtr.m_value == nullptr)
        return;
    // Looks the call up and tests for null, where the ScriptCall used by Destroy() would raise if
    // the call were not registered. A destructor must not let an exception out.
    if (auto* destroy = ScriptRuntime::FindScriptCall<TouchScreenKeyboardCalls::Internal_Destroy>())
        destroy(m_KeyboardPtr);
    m_KeyboardPtr.m_value = nullptr;
}

// Can be repeated: the second call finds the pointer null and returns.
void TouchScreenKeyboard::Destroy()
{
    if (m_KeyboardPtr.m_value == nullptr)
        return;
    static ScriptCall<TouchScreenKeyboardCalls::Internal_Destroy> s_Destroy;
    s_Destroy(m_KeyboardPtr);
    // Cleared only after the release call has returned. If that call raises, the handle keeps its
    // peer and the finaliser can still try to free it.
    m_KeyboardPtr.m_value = nullptr;
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                                   bool secure, bool alert, Ref<System::String> textPlaceholder, int32_t characterLimit)
{
    return ScriptRuntime::New<TouchScreenKeyboard>(std::move(text), keyboardType, autocorrection, multiline, secure, alert, std::move(textPlaceholder),
                                                   characterLimit);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                                   bool secure, bool alert)
{
    // The eight arguments select the full overload, so this does not call itself. The
    // five-flagless form below also goes straight there, with alert off.
    return Open(std::move(text), keyboardType, autocorrection, multiline, secure, alert, System::String::New(""), 0);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                                   bool secure)
{
    return Open(std::move(text), keyboardType, autocorrection, multiline, secure, false, System::String::New(""), 0);
}

bool TouchScreenKeyboard::isSupported()
{
    return IsSupportedOn(s_GetPlatform());
}

// Depends on nothing but its argument, so it can be asked about any code without a running script
// domain. Unlisted codes, negative ones included, give false.
bool TouchScreenKeyboard::IsSupportedOn(int32_t platform)
{
    switch (platform)
    {
    case 8:
    case 11:
    case 31:
    case 32:
        return true;
    default:
        return false;
    }
}

// There is no check for a destroyed handle here: the null pointer goes to the engine's call, which
// answers it with ArgumentNullException.
Ref<System::String> TouchScreenKeyboard::text()
{
    return s_GetKeyboardText(m_KeyboardPtr);
}

void TouchScreenKeyboard::set_text(Ref<System::String> value)
{
    s_SetText(m_KeyboardPtr, std::move(value));
}

void TouchScreenKeyboard::set_hideInput(bool hide)
{
    s_SetHideInput(hide);
}

bool TouchScreenKeyboard::active()
{
    return s_GetActive(m_KeyboardPtr);
}

void TouchScreenKeyboard::set_active(bool value)
{
    s_SetKeyboardActive(m_KeyboardPtr, value);
}

// Unlike text(), a null peer does not raise here; the engine's call answers false for it.
bool TouchScreenKeyboard::done()
{
    return s_GetDone(m_KeyboardPtr);
}

int32_t TouchScreenKeyboard::status()
{
    return s_GetStatus(m_KeyboardPtr);
}

void TouchScreenKeyboard::set_characterLimit(int32_t limit)
{
    s_SetCharacterLimit(m_KeyboardPtr, limit);
}

IntSpan TouchScreenKeyboard::selection()
{
    // Zeroed first because the call fills the two fields through pointers.
    IntSpan span{};
    s_GetSelection(&span.start, &span.length);
    return span;
}

void TouchScreenKeyboard::set_selection(IntSpan value)
{
    // The range is measured against the keyboard's text at this moment. Since text() passes the
    // peer, a destroyed handle raises here, before the range is looked at.
    const Ref<System::String> current = text();
    // A null text is the null reference it is.
    const int32_t length = current->Length();
    // The sum is taken in 64 bits because start 0x7fffffff with length 1 would overflow 32 bits
    // and could slip under the limit. With a text of 5, {5, 0} is accepted as a caret at the end,
    // while {1, 5} adds up to 6 and is refused.
    if (value.start < 0 || value.length < 0 || int64_t(value.start) + int64_t(value.length) > int64_t(length))
        ScriptRuntime::Raise(ScriptRuntime::CreateCorlibException("System", "ArgumentOutOfRangeException", "Selection is out of range.").Get());
    s_SetSelection(value.start, value.length);
}

bool TouchScreenKeyboard::visible()
{
    return s_GetVisible();
}
} // namespace NuvroEngine

using NuvroEngine::TouchScreenKeyboardType;

NUVRO_SCRIPT_STRUCT(TouchScreenKeyboardType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TouchScreenKeyboardType") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "NuvroEngine.CoreModule.dll", "NuvroEngine",
                    "TouchScreenKeyboard_InternalConstructorHelperArguments")
{
    using Arguments = NuvroEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;
    // The fields are bound in the same order as the struct declares them and ctor fills them.
    c.Field("keyboardType", &Arguments::keyboardType);
    c.Field("autocorrection", &Arguments::autocorrection);
    c.Field("multiline", &Arguments::multiline);
    c.Field("secure", &Arguments::secure);
    c.Field("alert", &Arguments::alert);
    c.Field("characterLimit", &Arguments::characterLimit);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::TouchScreenKeyboard, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TouchScreenKeyboard")
{
    c.Field("m_KeyboardPtr", &NuvroEngine::TouchScreenKeyboard::m_KeyboardPtr);
    c.Field("m_CanGetSelection", &NuvroEngine::TouchScreenKeyboard::m_CanGetSelection);
    c.Field("m_CanSetSelection", &NuvroEngine::TouchScreenKeyboard::m_CanSetSelection);
}
