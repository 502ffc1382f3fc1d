#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Text = Ref<System::String>;
using Peer = System::IntPtr;

InternalCall<Peer(::TouchScreenKeyboard_InternalConstructorHelperArguments*, Text, Text)> s_Open(
    "NuvroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(NuvroEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,"
    "System.String,System.String)");
InternalCall<Text(Peer)> s_GetText("NuvroEngine.TouchScreenKeyboard::get_text()");
InternalCall<void(Peer, Text)> s_SetText("NuvroEngine.TouchScreenKeyboard::set_text(System.String)");
InternalCall<void(bool)> s_SetHideInput("NuvroEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
InternalCall<bool(Peer)> s_GetActive("NuvroEngine.TouchScreenKeyboard::get_active()");
InternalCall<void(Peer, bool)> s_SetActive("NuvroEngine.TouchScreenKeyboard::set_active(System.Boolean)");
InternalCall<bool(Peer)> s_GetDone("NuvroEngine.TouchScreenKeyboard::GetDone(System.IntPtr)");
InternalCall<int32_t(Peer)> s_GetStatus("NuvroEngine.TouchScreenKeyboard::get_status()");
InternalCall<void(Peer, int32_t)> s_SetCharacterLimit("NuvroEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)");
InternalCall<void(int32_t*, int32_t*)> s_GetSelection("NuvroEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)");
InternalCall<void(int32_t, int32_t)> s_SetSelection("NuvroEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)");
InternalCall<bool()> s_GetVisible("NuvroEngine.TouchScreenKeyboard::get_visible()");
InternalCall<int32_t()> s_GetPlatform("NuvroEngine.Application::get_platform()");

constexpr const char* kDestroyCall = "NuvroEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)";
using DestroyFunction = void(Peer);
} // namespace

static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 24, "six 32-bit fields, as the engine reads them");

void TouchScreenKeyboard::ctor(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                               bool alert, Ref<System::String> textPlaceholder, int32_t characterLimit)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{static_cast<uint32_t>(keyboardType), autocorrection ? 1u : 0u, multiline ? 1u : 0u,
                                                                   secure ? 1u : 0u, alert ? 1u : 0u, characterLimit};
    m_KeyboardPtr = s_Open(reinterpret_cast<::TouchScreenKeyboard_InternalConstructorHelperArguments*>(&arguments), std::move(text), std::move(textPlaceholder));
}

// The finaliser: frees the peer when no one destroyed the handle. It never raises, so a
// runtime without the engine's call leaves the peer to the engine.
TouchScreenKeyboard::~TouchScreenKeyboard()
{
    if (m_KeyboardPtr.m_value == nullptr)
        return;
    if (DestroyFunction* destroy = ScriptRuntime::FindInternalCall<DestroyFunction>(kDestroyCall))
        destroy(m_KeyboardPtr);
    m_KeyboardPtr.m_value = nullptr;
}

void TouchScreenKeyboard::Destroy()
{
    if (m_KeyboardPtr.m_value == nullptr)
        return;
    static InternalCall<DestroyFunction> s_Destroy(kDestroyCall);
    s_Destroy(m_KeyboardPtr);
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

Ref<System::String> TouchScreenKeyboard::text()
{
    return s_GetText(m_KeyboardPtr);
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
    s_SetActive(m_KeyboardPtr, value);
}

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
    IntSpan span{};
    s_GetSelection(&span.start, &span.length);
    return span;
}

void TouchScreenKeyboard::set_selection(IntSpan value)
{
    const Ref<System::String> current = text();
    // A null text is the null reference it is.
    const int32_t length = current->Length();
    if (value.start < 0 || value.length < 0 || int64_t(value.start) + int64_t(value.length) > int64_t(length))
        ScriptRuntime::Raise(ScriptRuntime::CreateCorlibException("System", "ArgumentOutOfRangeException", "Selection is out of range.").Get());
    s_SetSelection(value.start, value.length);
}

bool TouchScreenKeyboard::visible()
{
    return s_GetVisible();
}
} // namespace NuvroEngine

using namespace NuvroEngine;

NUVRO_SCRIPT_STRUCT(TouchScreenKeyboardType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TouchScreenKeyboardType") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "NuvroEngine.CoreModule.dll", "NuvroEngine",
                    "TouchScreenKeyboard_InternalConstructorHelperArguments")
{
    using Arguments = NuvroEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;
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
