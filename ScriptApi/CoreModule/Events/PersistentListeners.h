#pragma once
// The listeners of an event that are stored with its owner in scene and asset data: a
// target engine object, a method name, where the argument comes from (the mode) and the
// stored argument values. They become calls on the event's first invocation after it
// was made or read.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Events/ListenerCalls.h"

namespace NuvroEngine::Events
{
class NuvroEventBase;

// Where a stored listener's argument comes from, and so which parameters its method has.
enum class ListenerArgumentMode : int32_t
{
    EventArguments = 0,  // the event's own arguments
    NoArgument = 1,
    ObjectArgument = 2,  // one engine object of the stored type
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

// 0 turns a stored listener off; 1 and 2 both leave it on.
enum class ListenerState : int32_t
{
    Off = 0,
    OnAtRunTime = 1,
    On = 2,
};

// The stored argument values of one listener.
class ListenerArguments : public ScriptRuntime::Object
{
public:
    Ref<NuvroEngine::Object> objectArgument() const { return m_ObjectValue; }
    Ref<System::String> objectArgumentTypeName() const { return m_ObjectTypeName; }
    int32_t intArgument() const { return m_IntValue; }
    float floatArgument() const { return m_FloatValue; }
    Ref<System::String> stringArgument() const { return m_StringValue; }
    bool boolArgument() const { return m_BoolValue; }

    void OnBeforeSerialize() { TidyTypeName(); }
    void OnAfterDeserialize() { TidyTypeName(); }
    // Cuts the stored type name before its version, culture or key-token part, and
    // names the core module for a type stored against the engine's facade assembly.
    void TidyTypeName();

    Ref<NuvroEngine::Object> m_ObjectValue;
    Ref<System::String> m_ObjectTypeName;
    int32_t m_IntValue;
    float m_FloatValue;
    Ref<System::String> m_StringValue;
    bool m_BoolValue;
};

class PersistentListener : public ScriptRuntime::Object
{
public:
    void ctor();

    Ref<NuvroEngine::Object> target() const { return m_TargetObject; }
    Ref<System::String> methodName() const { return m_MethodName; }
    ListenerArgumentMode mode() const { return m_ArgumentMode; }
    Ref<ListenerArguments> arguments() const { return m_ArgumentValues; }

    // The target exists and a method is named.
    bool IsUsable() const;
    // The call of this listener for the event, or null when it is off, its method is
    // not found or its mode is unknown.
    Ref<ListenerCallBase> BuildCall(NuvroEventBase* event);
    static Ref<ListenerCallBase> BuildObjectCall(ScriptRuntime::Object* target, const ScriptRuntime::Method* method, ListenerArguments& arguments);

    Ref<NuvroEngine::Object> m_TargetObject;
    Ref<System::String> m_MethodName;
    ListenerArgumentMode m_ArgumentMode;
    Ref<ListenerArguments> m_ArgumentValues;
    ListenerState m_State;
};

class PersistentListenerGroup : public ScriptRuntime::Object
{
public:
    using Entries = System::Collections::Generic::List<Ref<PersistentListener>>;

    void ctor();
    // Adds the calls of the usable entries, in stored order, without clearing first.
    void AddCallsTo(ListenerCallList& calls, NuvroEventBase* event);

    Ref<Entries> m_Entries;
};

// The class a stored type name names: qualified with the core module when it has no
// assembly part, then as written; the engine's Object when empty or unresolved.
ScriptRuntime::Class* ResolveArgumentClass(System::String* typeName);
} // namespace NuvroEngine::Events
