#pragma once
// Calls of parameterless script methods from the engine's per-frame paths (a behaviour's
// update messages, a coroutine's steps), for callers that know the C++ result of the
// method they call:
//
//   Scripting::CallWithoutArguments<void>(instance, update, GetInstanceID());
//   bool moved = Scripting::CallWithoutArguments<bool>(enumerator, moveNext, id, &exception);
//
// The call behaves as a ScriptMethodCall of the target and method without arguments:
// a missing method logs the null-method error, a method that takes parameters is refused
// with TargetParameterCountException, a script exception is logged against the context
// object and answered in *exception, and the result is then null, false or nothing. A
// method registered from a member function of that result and no parameters runs through
// its typed entry (ScriptRuntime::InvokeDirect), without an argument array or a boxed
// result. R is void, bool or ScriptingObjectPtr (answered as Invoke answers it, floating).
//
// CallWithoutArgumentsOnHeldTarget is the same call for a caller that itself holds the
// target for the whole call, through a counted reference nothing the call does can drop:
// the call then takes no hold of its own on the target.
//
// A caller that calls one method on one target again and again (a coroutine's steps on its
// enumerator, a behaviour's updates on its instance) may resolve the typed entry once:
//
//   ScriptingMethodPtr callee = Scripting::ResolveDirectCallee<bool>(enumerator, moveNext);
//   if (callee != nullptr)
//       moved = Scripting::CallDirectCalleeOnHeldTarget<bool>(enumerator, callee, id, &exception);
//
// ResolveDirectCallee answers null where the call would not run through a typed entry;
// the callee stays right for every target of the same class.
//
// A loop that calls one resolved void callee after another, each on a target it holds (a
// behaviour manager's run of started updates), may enter one frame for all of them:
//
//   Scripting::DirectCalleeRun run;
//   for (...)
//       run.Call(instance, callee, instanceID);
//
// Each call runs as CallDirectCalleeOnHeldTarget<void> runs it: in a frame of its callee
// over the frames entered before, its exception logged against the context object outside
// that frame.
//
// CallInScriptFrame runs a caller's own C++ call of a method (for a sealed class whose
// function it knows) as the typed call runs it: in a script frame of the method, with a
// script exception answered and logged against the context object.

#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Scripting/ScriptMethodCall.h"

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix, bool forwardToListeners);
// Inside a handler of a script call: the exception in flight answered in *exception (where
// not null) and logged against the context object.
void LogCaughtException(int32_t contextInstanceID, ScriptingExceptionPtr* exception);

// The call in a script frame of the method. A script exception it throws is answered in
// *exception (where not null) and logged inside the handler, so that a call that returns
// checks nothing; the result is then R's zero value. The context is read only when the
// call threw.
// With RoomChecked, the caller found ScriptRuntime::HasRoomForFrame() just before.
template<typename R, bool RoomChecked = false, typename Call>
[[gnu::always_inline]] inline R CallInScriptFrame(ScriptingMethodPtr method, const int32_t& contextInstanceID, ScriptingExceptionPtr* exception, Call&& call)
{
    try
    {
        if constexpr (RoomChecked)
        {
            // Entering this frame does not grow the storage: without room it would write past it.
            DebugAssertMsg(ScriptRuntime::HasRoomForFrame(), "a room-checked frame without room");
            ScriptRuntime::StackFrameScope frame(method, ScriptRuntime::StackFrameScope::RoomChecked{});
            return call();
        }
        else
        {
            ScriptRuntime::StackFrameScope frame(method);
            return call();
        }
    }
    catch (...)
    {
        LogCaughtException(contextInstanceID, exception);
        return R();
    }
}

namespace DirectCallDetail
{
template<typename R>
struct Typed
{
    using Type = R;
};
template<>
struct Typed<ScriptingObjectPtr>
{
    using Type = ScriptRuntime::Ref<ScriptRuntime::Object>;
};

// The call as a prepared ScriptMethodCall runs it: the errors of a missing method and of
// one that wants arguments.
template<typename R>
R CallPrepared(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, method);
    call.contextInstanceID = contextInstanceID;
    if constexpr (std::is_void_v<R>)
        call.Invoke(exception);
    else if constexpr (std::is_same_v<R, bool>)
        return call.InvokeReturningBool(exception);
    else
        return call.Invoke(exception);
}

// The typed entry of a void callee.
inline auto VoidDirectEntry(ScriptingMethodPtr callee)
{
    using Direct = void (*)(const ScriptRuntime::Method&, void*);
    return reinterpret_cast<Direct>(const_cast<void*>(callee->directCall));
}

// The typed call of a void callee, called here so that its exception is logged in the
// handler: a per-frame call that returns tests no slot.
template<ScriptRuntime::DirectTargetHold Hold>
[[gnu::always_inline]] inline void CallVoidCallee(ScriptingObjectPtr target, ScriptingMethodPtr callee, int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    const auto direct = VoidDirectEntry(callee);
    if (exception != nullptr)
        *exception = nullptr;
    ScriptRuntime::Object* self = static_cast<ScriptRuntime::Object*>(target);
    if constexpr (Hold == ScriptRuntime::DirectTargetHold::kTake)
        ScriptRuntime::Retain(self);
    CallInScriptFrame<void>(callee, contextInstanceID, exception, [&] { direct(*callee, target); });
    if constexpr (Hold == ScriptRuntime::DirectTargetHold::kTake)
        ScriptRuntime::ReleaseWithoutDestroy(self);
}

// The typed call through the callee (null: the method's own resolution), its exception
// logged against the context object; the result is then R's zero value.
template<ScriptRuntime::DirectTargetHold Hold, typename R>
inline R CallTyped(ScriptingObjectPtr target, ScriptingMethodPtr method, ScriptingMethodPtr callee, int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr localException = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    using Typed = typename Typed<R>::Type;
    if constexpr (std::is_void_v<R>)
    {
        if (callee != nullptr)
        {
            CallVoidCallee<Hold>(target, callee, contextInstanceID, slot);
            return;
        }
        ScriptRuntime::InvokeDirectWith<Hold, void>(method, target, slot);
        if (*slot != nullptr) [[unlikely]]
            LogException(*slot, contextInstanceID, nullptr, true);
    }
    else
    {
        R result = callee != nullptr ? R(ScriptRuntime::InvokeDirectCallee<Hold, Typed>(callee, target, slot))
                                     : R(ScriptRuntime::InvokeDirectWith<Hold, Typed>(method, target, slot));
        if (*slot != nullptr) [[unlikely]]
        {
            LogException(*slot, contextInstanceID, nullptr, true);
            return R{};
        }
        return result;
    }
}

template<ScriptRuntime::DirectTargetHold Hold, typename R>
R CallWithoutArgumentsWith(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    static_assert(std::is_void_v<R> || std::is_same_v<R, bool> || std::is_same_v<R, ScriptingObjectPtr>, "a void, bool or object result");
    if (method == nullptr || !method->parameters.empty())
        return CallPrepared<R>(target, method, contextInstanceID, exception);
    return CallTyped<Hold, R>(target, method, nullptr, contextInstanceID, exception);
}
} // namespace DirectCallDetail

template<typename R>
ScriptingMethodPtr ResolveDirectCallee(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    if (method == nullptr || !method->parameters.empty())
        return nullptr;
    return ScriptRuntime::DirectCallee<typename DirectCallDetail::Typed<R>::Type>(method, target);
}

// The call of CallWithoutArgumentsOnHeldTarget through a callee ResolveDirectCallee<R>
// answered for a target of the same class.
template<typename R>
[[gnu::always_inline]] inline R CallDirectCalleeOnHeldTarget(ScriptingObjectPtr target, ScriptingMethodPtr callee, int32_t contextInstanceID,
                                                             ScriptingExceptionPtr* exception = nullptr)
{
    // A void call is inlined whole into the per-frame loops that make it.
    if constexpr (std::is_void_v<R>)
        DirectCallDetail::CallVoidCallee<ScriptRuntime::DirectTargetHold::kCallerHolds>(target, callee, contextInstanceID, exception);
    else
        return DirectCallDetail::CallTyped<ScriptRuntime::DirectTargetHold::kCallerHolds, R>(target, nullptr, callee, contextInstanceID, exception);
}

class DirectCalleeRun
{
public:
    DirectCalleeRun() : m_Frame(nullptr) {}
    DirectCalleeRun(const DirectCalleeRun&) = delete;
    DirectCalleeRun& operator=(const DirectCalleeRun&) = delete;

    // The typed call of a callee ResolveDirectCallee<void> answered for a target of the
    // same class, in the run's frame made the callee's.
    [[gnu::always_inline]] void Call(ScriptingObjectPtr target, ScriptingMethodPtr callee, int32_t contextInstanceID)
    {
        DebugAssertMsg(callee->directCall != nullptr, "a run's callee without its typed entry");
        const auto direct = DirectCallDetail::VoidDirectEntry(callee);
        m_Frame.SetMethod(callee);
        try
        {
            direct(*callee, target);
        }
        catch (...)
        {
            LogOutsideFrame(callee, contextInstanceID);
        }
    }

private:
    // Inside the handler: logs the exception in flight with the run's frame left, then
    // enters it again, also when the log throws.
    static void LogOutsideFrame(ScriptingMethodPtr callee, int32_t contextInstanceID);

    ScriptRuntime::StackFrameScope m_Frame;
};

template<typename R>
R CallWithoutArguments(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t contextInstanceID, ScriptingExceptionPtr* exception = nullptr)
{
    return DirectCallDetail::CallWithoutArgumentsWith<ScriptRuntime::DirectTargetHold::kTake, R>(target, method, contextInstanceID, exception);
}

template<typename R>
R CallWithoutArgumentsOnHeldTarget(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t contextInstanceID, ScriptingExceptionPtr* exception = nullptr)
{
    return DirectCallDetail::CallWithoutArgumentsWith<ScriptRuntime::DirectTargetHold::kCallerHolds, R>(target, method, contextInstanceID, exception);
}
} // namespace Scripting
