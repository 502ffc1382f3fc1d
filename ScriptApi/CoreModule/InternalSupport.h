#pragma once
// Small classes of the core module that other script classes and tools lean on: a stack
// of objects, delegates made from method records, two attributes that only describe code
// (the rule a type follows, the engine version an assembly was built for), and the clock
// of the immediate-mode GUI's timing with its fixed epoch.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Events/ListenerCalls.h"

namespace NuvroEngineInternal
{
using ScriptRuntime::Ref;

class InternalStack : public System::Collections::Stack
{
public:
    void ctor() { Stack::ctor(); }
};

// Delegates over registered methods, checked as the event calls check their listeners:
// a method whose parameters cannot take the delegate's arguments raises ArgumentException.
class DelegateHelpers : public ScriptRuntime::Object
{
public:
    // The instance method called on the target; a null method or target raises
    // ArgumentNullException.
    template<typename... T>
    static ScriptRuntime::Delegate<void(T...)> CreateBoundDelegate(const ScriptRuntime::Method* method, Ref<ScriptRuntime::Object> target)
    {
        NuvroEngine::Events::CheckTargetAndMethod(target.Get(), method);
        NuvroEngine::Events::CheckBindable(*method, {ScriptRuntime::ClassOfValue<T>()...});
        return ScriptRuntime::Delegate<void(T...)>::ForMethod(target.Get(), *method);
    }
    // The static method, without a target; an instance method cannot be bound so.
    template<typename... T>
    static ScriptRuntime::Delegate<void(T...)> CreateUnboundDelegate(const ScriptRuntime::Method* method)
    {
        if (method == nullptr)
            ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("method").Get());
        NuvroEngine::Events::CheckBindable(*method, {ScriptRuntime::ClassOfValue<T>()...}, false);
        return ScriptRuntime::Delegate<void(T...)>::ForMethod(nullptr, *method);
    }
    // What the delegate calls, as listeners are matched by it; a null delegate raises
    // NullReferenceException.
    template<typename Signature>
    static ScriptRuntime::DelegateMethod GetMethodOf(const ScriptRuntime::Delegate<Signature>& callback)
    {
        if (!callback)
            ScriptRuntime::ThrowNullReferenceException();
        return callback.CalledMethod();
    }
};

class TypeRuleAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> rule) { m_Rule = rule; }
    // From an enumeration value: the value's name, as its ToString gives it.
    void ctor(Ref<System::Enum> rule) { m_Rule = rule->ToString(); }
    Ref<System::String> ToString() { return m_Rule; }

    Ref<System::String> m_Rule;
};

class BuildStampAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> argument) { m_Argument = argument; }
    Ref<System::String> argument() const { return m_Argument; }

    Ref<System::String> m_Argument;
};
} // namespace NuvroEngineInternal

namespace NuvroEngine
{
class EpochClock : public ScriptRuntime::Object
{
public:
    // 1970-01-01 00:00:00, UTC.
    static System::DateTime epoch;
    // The class library's local date and time now.
    static System::DateTime currentTime() { return System::DateTime::Now(); }
};
} // namespace NuvroEngine
