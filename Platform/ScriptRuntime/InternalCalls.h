#pragma once
// Internal calls: native functions registered under the full name of the script
// method they implement ("NuvroEngine.Transform::get_position_Injected") with their
// C++ signature. Script code resolves each one once and caches it:
//
//   static InternalCall<void(Ref<Transform>, Vector3*)> s_GetPosition("NuvroEngine.Transform::get_position_Injected");
//   s_GetPosition(self, &result);
//
// Script code may name a call by its full signature text,
// "NuvroEngine.NovaBehaviour::StopCoroutine(System.String)": a text that is not
// registered as it is resolves through its bare name (cut at the first "("). A name
// that is not registered raises System.MissingMethodException whose message is the
// text asked for, on every call; one registered with another C++ signature raises it
// too, saying so.

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace ScriptRuntime
{
// A later registration of the same name replaces the earlier one.
void AddInternalCall(const char* name, const void* function, const char* signature);
template<typename F>
void AddInternalCall(const char* name, F* function)
{
    AddInternalCall(name, reinterpret_cast<const void*>(function), typeid(F).name());
}
template<typename F>
const char* InternalCallSignature()
{
    return typeid(F).name();
}
// Observers of the registrations (the job compiler's list of external functions):
// a callback added is told every call registered so far and every later one, by
// name and function, outside the registry's lock. Adding a callback twice keeps one.
typedef void (*InternalCallRegistrationCallback)(const char* name, const void* function);
void AddInternalCallRegistrationCallback(InternalCallRegistrationCallback callback);
void RemoveInternalCallRegistrationCallback(InternalCallRegistrationCallback callback);
// The function, or null when the name is missing or its signature differs.
const void* FindInternalCall(const char* name, const char* signature);
template<typename F>
F* FindInternalCall(const char* name)
{
    return reinterpret_cast<F*>(const_cast<void*>(FindInternalCall(name, InternalCallSignature<F>())));
}
// As FindInternalCall, but raises System.MissingMethodException on a miss.
const void* ResolveInternalCall(const char* name, const char* signature);
// Counts the runtime's starts and stops; read inline on every call, so that a resolved
// call costs one load beside the call itself.
inline std::atomic<uint64_t> g_RuntimeGeneration{0};
inline uint64_t RuntimeGeneration()
{
    return g_RuntimeGeneration.load(std::memory_order_acquire);
}

template<typename Signature>
class InternalCall;

template<typename R, typename... A>
class InternalCall<R(A...)>
{
public:
    using Function = R (*)(A...);
    explicit constexpr InternalCall(const char* name) : m_Name(name) {}

    R operator()(A... arguments) { return Resolve()(static_cast<A>(arguments)...); }

    // Any attached thread may resolve: threads that race on the first call each
    // find the same function, and a reader that sees the generation also sees the
    // function stored before it.
    Function Resolve()
    {
        uint64_t generation = RuntimeGeneration();
        if (m_Generation.load(std::memory_order_acquire) == generation)
            return m_Function.load(std::memory_order_relaxed);
        Function function = reinterpret_cast<Function>(const_cast<void*>(ResolveInternalCall(m_Name, typeid(R(A...)).name())));
        m_Function.store(function, std::memory_order_relaxed);
        m_Generation.store(generation, std::memory_order_release);
        return function;
    }

private:
    const char* m_Name;
    std::atomic<Function> m_Function{nullptr};
    std::atomic<uint64_t> m_Generation{0};
};
}
