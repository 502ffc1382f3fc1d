#pragma once
// Keeps an object's script wrapper alive for a script call on it without touching the
// wrapper's reference count, which costs two atomic operations per call. While a scope
// is open on a thread, an object's release of the scope's wrapper on that thread (the
// call destroys its own object, or replaces its script) hands the wrapper's strong
// handle to the scope instead of freeing it; the scope frees it when it closes, after
// the call. The wrapper's native pointer is cleared at once all the same, so script code
// sees its object destroyed.
//
//   ScriptWrapperCallScope hold(instance);
//   Scripting::CallWithoutArgumentsOnHeldTarget<void>(instance, update, instanceID);
//
// Scopes nest; a release goes to the outermost open scope of the wrapper, so that an
// inner call on the same wrapper cannot free it under an outer one.

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Logging/DebugAssert.h"

class ScriptWrapperCallScope
{
public:
    explicit ScriptWrapperCallScope(ScriptingObjectPtr wrapper) : m_Wrapper(wrapper), m_Outer(t_Innermost) { t_Innermost = this; }
    ~ScriptWrapperCallScope()
    {
        t_Innermost = m_Outer;
        if (m_Deferred.HasTarget()) [[unlikely]]
            ScriptObjectHandle::Release(m_Deferred);
    }
    ScriptWrapperCallScope(const ScriptWrapperCallScope&) = delete;
    ScriptWrapperCallScope& operator=(const ScriptWrapperCallScope&) = delete;

    // For a caller that calls one wrapper after another in one scope: the wrapper of the
    // next call (null: none), once the last one's call ended with EndCall.
    void BeginCall(ScriptingObjectPtr wrapper)
    {
        DebugAssertMsg(!m_Deferred.HasTarget(), "a call begun before the last one ended");
        m_Wrapper = wrapper;
    }
    // The call on the scope's wrapper is over: the scope lets go of the handle it keeps,
    // as its close would, and calls no wrapper until the next BeginCall.
    void EndCall()
    {
        m_Wrapper = nullptr;
        if (m_Deferred.HasTarget()) [[unlikely]]
            ScriptObjectHandle::Release(m_Deferred);
    }

    // Moves the handle into the outermost open scope of its wrapper and answers true;
    // false, leaving the handle as it is, when no open scope calls that wrapper.
    static bool TakeRelease(ScriptObjectHandle& handle)
    {
        if (t_Innermost == nullptr) [[likely]]
            return false;
        return TakeReleaseIntoOpenScope(handle);
    }

    // The open scopes of this thread forget the handles they keep without releasing them
    // (the runtime is about to free every handle).
    static void ForgetKeptHandles()
    {
        for (ScriptWrapperCallScope* scope = t_Innermost; scope != nullptr; scope = scope->m_Outer)
            scope->m_Deferred = ScriptObjectHandle();
    }

private:
    static bool TakeReleaseIntoOpenScope(ScriptObjectHandle& handle);

    ScriptingObjectPtr m_Wrapper;
    ScriptWrapperCallScope* m_Outer;
    ScriptObjectHandle m_Deferred;
    static inline thread_local constinit ScriptWrapperCallScope* t_Innermost = nullptr;
};
