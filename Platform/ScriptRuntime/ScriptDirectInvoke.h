#pragma once
// Typed invocation, for native callers that know the C++ signature of the method they
// call on every frame (a behaviour's Update, an enumerator's MoveNext and Current):
//
//   Object* exception = nullptr;
//   bool moved = InvokeDirect<bool>(moveNext, enumerator, &exception);
//   Object* current = InvokeDirect<Ref<Object>>(getCurrent, enumerator, &exception);
//
// The rules are those of Invoke: a virtual method runs as the target's class overrides
// it, the target is held for the call, the call runs in a frame of its own, a script
// exception lands in *exception (or is logged without a slot) and the result is then
// the type's zero value. A method that runs and was registered from a member function of
// exactly the signature R(A...) is called through its typed entry, without an argument
// array and without boxing its result; any other method (a static one, a value type's,
// one of another signature, a missing or null one) goes through Invoke itself, with
// the same result. An object result comes back as Invoke answers it, floating.

#include <cstring>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThreading.h"

namespace ScriptRuntime
{
// Inside a catch block: the exception in flight as Invoke reports it, into the slot, or
// logged when the slot is null.
void ReportCurrentException(Object** exception);

// An object result (a Ref<...>) comes back as a plain floating pointer.
template<typename R>
concept DirectObjectResult = requires { typename R::element_type; };

template<typename R>
struct DirectInvokeResult
{
    using Type = R;
};
template<DirectObjectResult R>
struct DirectInvokeResult<R>
{
    using Type = Object*;
};

// The method that runs for the target when it has a typed entry of the signature R(A...),
// else null.
template<typename R, typename... A>
inline const Method* DirectCallee(const Method* method, Object* target)
{
    if (method == nullptr || target == nullptr || (method->flags & kMethodStatic) != 0 || method->klass->IsValueType())
        return nullptr;
    const Method* callee = (method->flags & (kMethodVirtual | kMethodAbstract)) != 0 ? GetVirtualMethod(target, method) : method;
    if (callee == nullptr || callee->signature != &DirectCallSignature<R(A...)>::kTag || callee->directCall == nullptr)
        return nullptr;
    return callee;
}

// Invoke with the arguments in a pointer array, its result read as R.
template<typename R, typename... A>
typename DirectInvokeResult<R>::Type InvokeThroughInvoker(const Method* method, void* target, Object** exception, A... arguments)
{
    void* pointers[sizeof...(A) + 1] = {DelegateArgumentPointer(arguments)..., nullptr};
    Object* result = Invoke(method, target, pointers, exception);
    if constexpr (std::is_void_v<R>)
        (void)result;
    else if constexpr (DirectObjectResult<R>)
        return result;
    else if constexpr (std::is_same_v<R, bool>)
        return result != nullptr && *static_cast<const unsigned char*>(Unbox(result)) != 0;
    else
    {
        R value{};
        if (result != nullptr)
            std::memcpy(&value, Unbox(result), sizeof(R));
        return value;
    }
}

// Whether the typed call takes a hold on its target for the call's length.
enum class DirectTargetHold
{
    kTake,
    kCallerHolds,
};

// The typed call of a callee that DirectCallee<R, A...> answered for this target, or for
// another of the same class (the callee depends only on the method and the class): for
// callers that resolve a method once and call it on the same target again and again.
template<DirectTargetHold Hold, typename R, typename... A>
inline typename DirectInvokeResult<R>::Type InvokeDirectCallee(const Method* callee, void* target, Object** exception, A... arguments)
{
    Object* self = static_cast<Object*>(target);
    if (exception != nullptr)
        *exception = nullptr;
    using Direct = R (*)(const Method&, void*, A...);
    const Direct direct = reinterpret_cast<Direct>(const_cast<void*>(callee->directCall));
    if constexpr (Hold == DirectTargetHold::kTake)
        Retain(self);
    if constexpr (std::is_void_v<R>)
    {
        try
        {
            StackFrameScope frame(callee);
            direct(*callee, target, static_cast<A>(arguments)...);
        }
        catch (...)
        {
            ReportCurrentException(exception);
        }
        if constexpr (Hold == DirectTargetHold::kTake)
            ReleaseWithoutDestroy(self);
    }
    else
    {
        typename DirectInvokeResult<R>::Type result{};
        try
        {
            StackFrameScope frame(callee);
            if constexpr (DirectObjectResult<R>)
                result = direct(*callee, target, static_cast<A>(arguments)...).DetachFloating();
            else
                result = direct(*callee, target, static_cast<A>(arguments)...);
        }
        catch (...)
        {
            ReportCurrentException(exception);
            result = {};
        }
        if constexpr (Hold == DirectTargetHold::kTake)
            ReleaseWithoutDestroy(self);
        return result;
    }
}

template<DirectTargetHold Hold, typename R, typename... A>
typename DirectInvokeResult<R>::Type InvokeDirectWith(const Method* method, void* target, Object** exception, A... arguments)
{
    const Method* callee = DirectCallee<R, A...>(method, static_cast<Object*>(target));
    if (callee == nullptr)
        return InvokeThroughInvoker<R, A...>(method, target, exception, arguments...);
    return InvokeDirectCallee<Hold, R, A...>(callee, target, exception, arguments...);
}

template<typename R, typename... A>
typename DirectInvokeResult<R>::Type InvokeDirect(const Method* method, void* target, Object** exception, A... arguments)
{
    return InvokeDirectWith<DirectTargetHold::kTake, R, A...>(method, target, exception, arguments...);
}

// InvokeDirect for a caller that itself holds the target for the whole call, through a
// counted reference that nothing the call does can drop (a strong handle of a record the
// caller keeps alive across the call): the same call without a hold of its own, which
// costs two atomic operations on the target's count. The fallback through Invoke holds
// as Invoke does.
template<typename R, typename... A>
typename DirectInvokeResult<R>::Type InvokeDirectOnHeldTarget(const Method* method, void* target, Object** exception, A... arguments)
{
    return InvokeDirectWith<DirectTargetHold::kCallerHolds, R, A...>(method, target, exception, arguments...);
}
}
