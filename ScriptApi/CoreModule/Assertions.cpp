/*
 * Compares values for script assertions, builds the failure text and then either throws or logs
 * it. A failed comparison goes through GetEqualityMessage to AssertFail, where one static flag,
 * shared by all callers, picks the outcome. The integer check hands failures to the generic
 * template in the header, which boxes both values for the message. The registrations at the end
 * expose part of this to scripts by name.
 */
#include "ScriptApi/CoreModule/Assertions.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine
{
namespace
{
// Script statics: assertions log unless a script asks them to throw.
bool s_RaiseAssertionExceptions = false;

constexpr const char* kAssertionFailed = "Assertion failed";

Ref<System::String> TextOf(const char* text)
{
    return System::String::New(text);
}

// Keeps the order of the list, because the format placeholders refer to arguments by position.
Ref<ObjectArguments> AssertionArguments(std::initializer_list<Ref<ScriptRuntime::Object>> values)
{
    Ref<ObjectArguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(static_cast<int32_t>(values.size()));
    int32_t index = 0;
    for (const Ref<ScriptRuntime::Object>& value : values)
        (*arguments)[index++] = value;
    return arguments;
}
} // namespace

void AssertionFailure::ctor(Ref<System::String> message, Ref<System::String> userMessage)
{
    System::Exception::ctor(std::move(message));
    m_UserMessage = std::move(userMessage);
}

// The user message goes last here, whereas the logged text in AssertFail puts it first.
Ref<System::String> AssertionFailure::Message() const
{
    if (m_UserMessage.Get() == nullptr)
        return m_Message;
    return System::String::New(System::String::Utf8Of(m_Message) + "\n" + m_UserMessage->ToUtf8());
}

Ref<System::String> AssertionMessages::GetMessage(Ref<System::String> failureMessage)
{
    return NuvroString::Format(TextOf("{0} {1}"), AssertionArguments({Ref<ScriptRuntime::Object>(TextOf("Assertion failure.")), Ref<ScriptRuntime::Object>(failureMessage)}));
}

Ref<System::String> AssertionMessages::GetMessage(Ref<System::String> failureMessage, Ref<System::String> expected)
{
    return GetMessage(System::String::New(System::String::Utf8Of(failureMessage) + "\n" + "Expected: " + System::String::Utf8Of(expected)));
}

// Note the order: actual is printed on the left and expected on the right. With actual 3, expected
// 5 and expectEqual true, the result is "Assertion failure. Values are not equal.", a line feed,
// then "Expected: 3 == 5".
Ref<System::String> AssertionMessages::GetEqualityMessage(Ref<ScriptRuntime::Object> actual, Ref<ScriptRuntime::Object> expected, bool expectEqual)
{
    const Ref<System::String> failure =
        NuvroString::Format(TextOf("Values are {0}equal."), AssertionArguments({Ref<ScriptRuntime::Object>(TextOf(expectEqual ? "not " : ""))}));
    const Ref<System::String> detail = NuvroString::Format(
        TextOf("{0} {2} {1}"), AssertionArguments({std::move(actual), std::move(expected), Ref<ScriptRuntime::Object>(TextOf(expectEqual ? "==" : "!="))}));
    return GetMessage(failure, detail);
}

void AssertionChecks::AssertFail(Ref<System::String> message, Ref<System::String> userMessage)
{
    // This runtime has no debugger agent, so only the flag makes assertions throw.
    if (s_RaiseAssertionExceptions)
    {
        // Both strings are moved into the exception, so the logging code below relies on Raise
        // leaving the function.
        Ref<AssertionFailure> failure = ScriptRuntime::New<AssertionFailure>(std::move(message), std::move(userMessage));
        ScriptRuntime::Raise(failure.Get());
    }
    // A null message falls back to the fixed text; a null user message adds no line.
    std::string text = message.Get() != nullptr ? message->ToUtf8() : std::string(kAssertionFailed);
    if (userMessage.Get() != nullptr)
        text = userMessage->ToUtf8() + "\n" + text;
    Debug::LogAssertion(System::String::New(text));
}

void AssertionChecks::AssertEqual(int32_t expected, int32_t actual)
{
    if (expected == actual)
        return;
    // Reached only on a mismatch, so equal integers cost no boxing or formatting. The explicit
    // template argument selects the generic overload, and nullptr means no user message.
    AssertEqual<int32_t>(expected, actual, nullptr);
}

// The parameters are expected then actual, but GetEqualityMessage takes actual first, so the swap
// below is needed to keep the printed sides right.
void AssertionChecks::AssertEqual(Ref<NuvroEngine::Object> expected, Ref<NuvroEngine::Object> actual, Ref<System::String> message)
{
    if (NuvroEngine::Object::CompareBaseObjects(actual.Get(), expected.Get()))
        return;
    AssertFail(AssertionMessages::GetEqualityMessage(Ref<ScriptRuntime::Object>(actual), Ref<ScriptRuntime::Object>(expected), true), std::move(message));
}

bool AssertionChecks::raiseExceptions()
{
    return s_RaiseAssertionExceptions;
}

void AssertionChecks::set_raiseExceptions(bool value)
{
    s_RaiseAssertionExceptions = value;
}

// The format arguments are object references, so an integer has to be boxed before it can join
// them.
Ref<ScriptRuntime::Object> AssertionChecks::BoxForMessage(int32_t value)
{
    return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &value));
}
} // namespace NuvroEngine

using NuvroEngine::AssertionChecks;
using NuvroEngine::AssertionFailure;
using NuvroEngine::AssertionMessages;

NUVRO_SCRIPT_CLASS(AssertionFailure, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine.Assertions", "AssertionFailure")
{
    c.Field("m_UserMessage", &AssertionFailure::m_UserMessage, ScriptRuntime::kFieldPrivate);
    c.Method("get_Message", &AssertionFailure::Message);
}
NUVRO_SCRIPT_CLASS(AssertionMessages, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Assertions", "AssertionMessages")
{
    c.Method("GetEqualityMessage", &AssertionMessages::GetEqualityMessage);
}
NUVRO_SCRIPT_CLASS(AssertionChecks, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Assertions", "AssertionChecks")
{
    c.Method("AssertFail", &AssertionChecks::AssertFail);
    // AssertEqual is overloaded, so the cast is needed to name the two-integer version; the object
    // and generic versions are not registered.
    c.Method("AssertEqual", static_cast<void (*)(int32_t, int32_t)>(&AssertionChecks::AssertEqual));
    c.Method("get_raiseExceptions", &AssertionChecks::raiseExceptions);
    c.Method("set_raiseExceptions", &AssertionChecks::set_raiseExceptions);
}
