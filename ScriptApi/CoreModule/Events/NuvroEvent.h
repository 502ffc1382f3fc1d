#pragma once
// Script events (namespace NuvroEngine.Events): NuvroEvent<> without arguments and
// NuvroEvent<T0> to NuvroEvent<T0, T1, T2, T3>. An invocation calls the usable stored
// listeners first, in stored order, then the run-time listeners in the order added.
// Stored listeners become calls lazily, at the first invocation after the event was
// made or read; the list an invocation walks is rebuilt only after a change.
//
// A listener's exception leaves Invoke at once; the event stays as it was. An event
// is used from one thread at a time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ScriptApi/CoreModule/Events/ListenerCalls.h"
#include "ScriptApi/CoreModule/Events/PersistentListeners.h"

namespace NuvroEngine::Events
{
class NuvroEventBase : public ScriptRuntime::Object
{
public:
    void ctor();

    virtual void OnBeforeSerialize() {}
    virtual void OnAfterDeserialize() { MarkPersistentDirty(); }
    // The method a stored listener of the event-arguments mode calls.
    virtual const ScriptRuntime::Method* LookUpMethod(std::string_view name, ScriptRuntime::Object* target) = 0;
    // A call of the event's own form on the target's method.
    virtual Ref<ListenerCallBase> CreateCall(ScriptRuntime::Object* target, const ScriptRuntime::Method* method) = 0;

    void AddCall(Ref<ListenerCallBase> call);
    void RemoveListener(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method);
    // Removes every run-time listener; stored ones keep working.
    void RemoveRuntimeListeners();
    void MarkPersistentDirty();
    void RebuildPersistentIfNeeded()
    {
        if (m_PersistentDirty)
            RebuildPersistent();
    }
    Ref<ListenerCallList::CallList> PrepareCalls() { return Ref<ListenerCallList::CallList>(PreparedCalls()); }
    // The list to walk, without a counted reference (a walk keeps it, see WalkScope).
    ListenerCallList::CallList* PreparedCalls()
    {
        RebuildPersistentIfNeeded();
        return m_CallList.Get()->PreparedCalls();
    }

    const ScriptRuntime::Method* ResolveMethod(PersistentListener& listener);
    const ScriptRuntime::Method* ResolveMethod(std::string_view name, ScriptRuntime::Object* target, ListenerArgumentMode mode, ScriptRuntime::Class* argumentClass);
    // An instance method of the target's class or a base class (below the root object
    // class) taking exactly these parameters: one whose parameter merely accepts a
    // requested type is refused when one of the two is primitive and the other not.
    // Non-public methods are found in the game's classes, never in the engine's.
    static const ScriptRuntime::Method* FindValidMethod(ScriptRuntime::Object* target, std::string_view name, const std::vector<ScriptRuntime::Class*>& parameters);

    // The root object's text form, a separator and the event's full class name.
    Ref<System::String> ToString();

    // The stored listeners, for code that builds an event the way reading stored data
    // does; MarkPersistentDirty afterwards.
    PersistentListenerGroup& PersistentListeners() { return *m_PersistentGroup.Get(); }
    ListenerCallList& Calls() { return *m_CallList.Get(); }

    Ref<ListenerCallList> m_CallList;
    Ref<PersistentListenerGroup> m_PersistentGroup;
    bool m_PersistentDirty;

private:
    void RebuildPersistent();
};

template<typename... T>
class NuvroEvent : public NuvroEventBase
{
    static_assert(sizeof...(T) <= 4, "events pass at most four arguments");

public:
    static constexpr int32_t kArgumentCount = static_cast<int32_t>(sizeof...(T));
    using Action = NuvroAction<T...>;

    static ScriptRuntime::Class* InflateScriptClass()
        requires(sizeof...(T) > 0)
    {
        static const char* const kNames[] = {"", "NuvroEvent`1", "NuvroEvent`2", "NuvroEvent`3", "NuvroEvent`4"};
        return InflateEventsClass(kNames[sizeof...(T)], {ScriptRuntime::ClassOfValue<T>()...}, ScriptRuntime::ClassOf<NuvroEventBase>(), sizeof(NuvroEvent),
                                  &ScriptRuntime::ConstructInstance<NuvroEvent>, &TraverseEvent);
    }
    static void TraverseEvent(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&static_cast<NuvroEvent*>(object)->m_ArgumentArray));
    }

    void ctor()
    {
        m_ArgumentArray = nullptr;
        NuvroEventBase::ctor();
    }

    // A null callback adds nothing, so that no later invocation meets an empty call.
    void AddListener(const Action& callback)
        requires(sizeof...(T) <= 1)
    {
        if (!callback)
            return;
        AddCall(GetDelegate(callback));
    }
    // Removes every run-time listener with the callback's target and method.
    void RemoveListener(const Action& callback)
        requires(sizeof...(T) <= 1)
    {
        if (!callback)
            ScriptRuntime::ThrowNullReferenceException();
        NuvroEventBase::RemoveListener(callback.Target(), callback.CalledMethod());
    }
    static Ref<ListenerCallBase> GetDelegate(const Action& callback)
        requires(sizeof...(T) <= 1)
    {
        return ScriptRuntime::New<ActionCall<T...>>(callback);
    }

    const ScriptRuntime::Method* LookUpMethod(std::string_view name, ScriptRuntime::Object* target) override
    {
        return FindValidMethod(target, name, {ScriptRuntime::ClassOfValue<T>()...});
    }
    Ref<ListenerCallBase> CreateCall(ScriptRuntime::Object* target, const ScriptRuntime::Method* method) override
    {
        return ScriptRuntime::New<ActionCall<T...>>(Ref<ScriptRuntime::Object>(target), method);
    }

    void Invoke(T... arguments)
        requires(sizeof...(T) <= 3)
    {
        PreparedCalls();
        ListenerCallList::WalkScope walk(*m_CallList.Get());
        ListenerCallList::CallList& calls = walk.Calls();
        // The walked list never changes while walked: its items are read without checks,
        // from a start and count taken once.
        const Ref<ListenerCallBase>* items = calls.begin();
        const int32_t count = calls.Count();
        for (int32_t i = 0; i < count; ++i)
        {
            ListenerCallBase* call = items[i].Get();
            if (call->PlainForm() == &CallForm<T...>::kTag)
                static_cast<ActionCall<T...>*>(call)->Callback.CallIfTargetExists(arguments...);
            else if (call->Form() == &CallForm<T...>::kTag)
                static_cast<ActionCall<T...>*>(call)->Invoke(arguments...);
            else if (sizeof...(T) > 0 && call->Form() == &CallForm<>::kTag)
                static_cast<ActionCall<>*>(call)->Invoke();
            else
                call->Invoke(&StoredArguments(arguments...));
        }
    }

    Ref<ArgumentArray> m_ArgumentArray;

private:
    // The event's one argument array, made once and holding the latest arguments.
    ArgumentArray& StoredArguments(T... arguments)
    {
        if (m_ArgumentArray.Get() == nullptr)
            m_ArgumentArray = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(kArgumentCount);
        ArgumentArray& stored = *m_ArgumentArray.Get();
        int32_t index = 0;
        (Store(stored, index++, arguments), ...);
        return stored;
    }
    template<typename U>
    static void Store(ArgumentArray& stored, int32_t index, const U& argument)
    {
        if constexpr (ScriptRuntime::IsRef<U>::value)
            stored[index] = Ref<ScriptRuntime::Object>(argument.Get());
        else
            stored[index] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<U>(), &argument));
    }
};
} // namespace NuvroEngine::Events
