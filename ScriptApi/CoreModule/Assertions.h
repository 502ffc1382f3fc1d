#pragma once
// The assertion checks of the script API: a failed assertion is logged as an assertion,
// or thrown as AssertionFailure when raiseExceptions is set (or a debugger is attached).
// The generic equality check takes engine objects by the engine-object rule and other
// values by their comparer.

#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
// A failed assertion, thrown when assertions raise instead of logging.
class AssertionFailure : public System::Exception
{
public:
    void ctor(Ref<System::String> message, Ref<System::String> userMessage);
    // The base message, then a line feed and the user message when there is one.
    Ref<System::String> Message() const;

    Ref<System::String> m_UserMessage;
};

class AssertionMessages : public ScriptRuntime::Object
{
public:
    static Ref<System::String> GetMessage(Ref<System::String> failureMessage);
    static Ref<System::String> GetMessage(Ref<System::String> failureMessage, Ref<System::String> expected);
    static Ref<System::String> GetEqualityMessage(Ref<ScriptRuntime::Object> actual, Ref<ScriptRuntime::Object> expected, bool expectEqual);
};

template<typename T>
struct IsEngineObjectReference : std::false_type
{
};
template<typename U>
struct IsEngineObjectReference<Ref<U>> : std::is_base_of<NuvroEngine::Object, U>
{
};

// The default equality comparer of T: == on values and on references.
template<typename T>
struct DefaultEqualityComparer
{
    bool Equals(const T& a, const T& b) const { return a == b; }
};

class AssertionChecks : public ScriptRuntime::Object
{
public:
    // Throws AssertionFailure when raiseExceptions is set, else logs the assertion.
    static void AssertFail(Ref<System::String> message, Ref<System::String> userMessage);
    static void AssertEqual(int32_t expected, int32_t actual);
    static void AssertEqual(Ref<NuvroEngine::Object> expected, Ref<NuvroEngine::Object> actual, Ref<System::String> message);
    // Generic equality: engine objects by the engine-object rule, everything else by
    // the comparer (a null comparer raises NullReferenceException).
    template<typename T, typename Comparer>
    static void AssertEqual(const T& expected, const T& actual, Ref<System::String> message, const Comparer* comparer);
    template<typename T>
    static void AssertEqual(const T& expected, const T& actual, Ref<System::String> message);

    static bool raiseExceptions();
    static void set_raiseExceptions(bool value);

private:
    static Ref<ScriptRuntime::Object> BoxForMessage(int32_t value);
    static Ref<ScriptRuntime::Object> BoxForMessage(const Ref<ScriptRuntime::Object>& value) { return value; }
    template<typename U>
    static Ref<ScriptRuntime::Object> BoxForMessage(const Ref<U>& value)
    {
        return Ref<ScriptRuntime::Object>(value);
    }
};

template<typename T, typename Comparer>
void AssertionChecks::AssertEqual(const T& expected, const T& actual, Ref<System::String> message, const Comparer* comparer)
{
    if constexpr (IsEngineObjectReference<T>::value)
    {
        AssertEqual(Ref<NuvroEngine::Object>(expected), Ref<NuvroEngine::Object>(actual), std::move(message));
    }
    else
    {
        if (comparer == nullptr)
            ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
        if (!comparer->Equals(actual, expected))
            AssertFail(AssertionMessages::GetEqualityMessage(BoxForMessage(actual), BoxForMessage(expected), true), std::move(message));
    }
}

template<typename T>
void AssertionChecks::AssertEqual(const T& expected, const T& actual, Ref<System::String> message)
{
    const DefaultEqualityComparer<T> comparer;
    AssertEqual(expected, actual, std::move(message), &comparer);
}
} // namespace NuvroEngine
