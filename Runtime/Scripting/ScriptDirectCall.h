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

#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptMethodCall.h"

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix, bool forwardToListeners);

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

template<ScriptRuntime::DirectTargetHold Hold, typename R>
R CallWithoutArgumentsWith(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    static_assert(std::is_void_v<R> || std::is_same_v<R, bool> || std::is_same_v<R, ScriptingObjectPtr>, "a void, bool or object result");
    if (method == nullptr || !method->parameters.empty())
        return CallPrepared<R>(target, method, contextInstanceID, exception);
    ScriptingExceptionPtr localException = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    if constexpr (std::is_void_v<R>)
    {
        ScriptRuntime::InvokeDirectWith<Hold, void>(method, target, slot);
        if (*slot != nullptr) [[unlikely]]
            LogException(*slot, contextInstanceID, nullptr, true);
    }
    else
    {
        R result = ScriptRuntime::InvokeDirectWith<Hold, typename Typed<R>::Type>(method, target, slot);
        if (*slot != nullptr) [[unlikely]]
        {
            LogException(*slot, contextInstanceID, nullptr, true);
            return R{};
        }
        return result;
    }
}
} // namespace DirectCallDetail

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
