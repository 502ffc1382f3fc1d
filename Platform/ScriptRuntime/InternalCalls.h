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
// Counts the runtime's starts and stops.
inline std::atomic<uint64_t> g_RuntimeGeneration{0};
inline uint64_t RuntimeGeneration()
{
    return g_RuntimeGeneration.load(std::memory_order_acquire);
}

// The cached function of one call text: null until the first call resolves it, and null
// again when the runtime starts or stops (it forgets its registrations then), so a
// resolved call costs one load and one test beside the call itself. Resolved slots are
// kept in a list that the runtime clears; a slot leaves it when it is destroyed.
class InternalCallSlot
{
public:
    constexpr InternalCallSlot() = default;
    ~InternalCallSlot();
    InternalCallSlot(const InternalCallSlot&) = delete;
    InternalCallSlot& operator=(const InternalCallSlot&) = delete;

protected:
    // Resolves (raising on a miss, which leaves the slot null), keeps the slot in the list
    // and stores the function. Threads that race on the first call each find the same one.
    const void* ResolveAndStore(const char* name, const char* signature);

    std::atomic<const void*> m_Function{nullptr};

private:
    friend void ClearInternalCallSlots();
    InternalCallSlot* m_Previous = nullptr;
    InternalCallSlot* m_Next = nullptr;
    bool m_Listed = false;
};
// Empties every resolved slot (the runtime's start and stop).
void ClearInternalCallSlots();

template<typename Signature>
class InternalCall;

template<typename R, typename... A>
class InternalCall<R(A...)> : public InternalCallSlot
{
public:
    using Function = R (*)(A...);
    explicit constexpr InternalCall(const char* name) : m_Name(name) {}

    R operator()(A... arguments) { return Resolve()(static_cast<A>(arguments)...); }

    Function Resolve()
    {
        // The function's address is the whole answer: no other data is published with it.
        const void* function = m_Function.load(std::memory_order_relaxed);
        if (__builtin_expect(function == nullptr, 0))
            function = ResolveAndStore(m_Name, typeid(R(A...)).name());
        return reinterpret_cast<Function>(const_cast<void*>(function));
    }

private:
    const char* m_Name;
};
}
