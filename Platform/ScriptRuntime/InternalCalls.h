#pragma once
// Internal calls: native functions registered under the full name of the script
// method they implement ("NuvroEngine.Transform::get_position_Injected") with their
// C++ signature. Script code resolves each one once and caches it:
//
//   static InternalCall<void(Ref<Transform>, Vector3*)> s_GetPosition("NuvroEngine.Transform::get_position_Injected");
//   s_GetPosition(self, &result);
//
// A call without arguments whose function only reads one value of an object kept at a
// fixed address (a manager's slot) may be marked with where that value sits
// (MarkInternalCallReadInPlace). Script code then reads the value itself, with no call at
// all, while an object is kept there; otherwise, and for everyone else, the function answers.
//
// Script code may name a call by its full signature text,
// "NuvroEngine.NovaBehaviour::StopCoroutine(System.String)": a text that is not
// registered as it is resolves through its bare name (cut at the first "("). A name
// that is not registered raises System.MissingMethodException whose message is the
// text asked for, on every call; one registered with another C++ signature raises it
// too, saying so.
//
// Each script class's calls are declared once, in the list of the class (ScriptApi/Calls),
// from which the script side's calls and the engine's registrations are both made:
//
//   // X(method, parameters, signature, engine function), one row a line, each but the last
//   // ending in a backslash
//   #define NUVRO_TRANSFORM_CALLS(X)
//       X(GetRoot, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Transform_CUSTOM_GetRoot)
//       X(SetSiblingIndex, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Transform_CUSTOM_SetSiblingIndex)
//   NUVRO_SCRIPT_CALLS(TransformCalls, "NuvroEngine.Transform", NUVRO_TRANSFORM_CALLS)
//
// NUVRO_SCRIPT_CALLS declares in namespace TransformCalls one type per call
// (TransformCalls::GetRoot: its names and its Signature) and kList, the list as data. Script
// code calls through ScriptCall<TransformCalls::GetRoot>, which asks for
// "NuvroEngine.Transform::GetRoot()"; the engine registers the list, or the part of it whose
// functions one file defines, with NUVRO_REGISTER_SCRIPT_CALLS
// (Runtime/Scripting/ScriptingInternalCalls.h): each function converted to its row's
// signature, so that a function of another signature does not compile, under
// "NuvroEngine.Transform::GetRoot" (NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS: under the
// text script code asks for). Only the engine's expansion names the engine functions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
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
// Where a marked call's value sits: in the object whose address (a pointer, null while
// there is none) is kept at holder, offset bytes from the object's start. The record must
// live as long as the registration.
struct InternalCallReadInPlace
{
    const void* holder;
    size_t offset;
};
// Marks the registration of name, if its function is still function, as a read in place. A
// later registration of the name drops the mark, so a test's replacement is called again.
void MarkInternalCallReadInPlace(const char* name, const void* function, const InternalCallReadInPlace* read);
// The mark of the registration that FindInternalCall(name, signature) answers, or null.
const InternalCallReadInPlace* FindInternalCallReadInPlace(const char* name, const char* signature);

// Counts the runtime's starts and stops.
inline std::atomic<uint64_t> g_RuntimeGeneration{0};
inline uint64_t RuntimeGeneration()
{
    return g_RuntimeGeneration.load(std::memory_order_acquire);
}

// The cached function of one call text: null until the first call resolves it, and null
// again when the runtime starts or stops (it forgets its registrations then), so a
// resolved call costs one load and one test beside the call itself. A call marked as a
// read in place also caches its mark, and a call without arguments reads through it
// instead of calling. Resolved slots are kept in a list that the runtime clears; a slot
// leaves it when it is destroyed.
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

    // The holder of a call that is not read in place: it never keeps an object.
    static constexpr const void* kNoReadObject = nullptr;

    std::atomic<const void*> m_Function{nullptr};
    // A marked call's record, copied so that a read takes one load fewer; the holder is
    // stored after the offset. While the holder keeps no object (also for a call that is
    // not marked) the call goes to its function, which answers for that case too.
    std::atomic<const void*> m_ReadHolder{&kNoReadObject};
    std::atomic<size_t> m_ReadOffset{0};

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

    R operator()(A... arguments)
    {
        if constexpr (kMayReadInPlace)
        {
            const char* object;
            std::memcpy(&object, m_ReadHolder.load(std::memory_order_acquire), sizeof(object));
            if (object != nullptr) [[likely]]
            {
                R value{};
                std::memcpy(&value, object + m_ReadOffset.load(std::memory_order_relaxed), sizeof(R));
                return value;
            }
        }
        return Resolve()(static_cast<A>(arguments)...);
    }

    Function Resolve()
    {
        // The function's address is the whole answer: no other data is published with it.
        const void* function = m_Function.load(std::memory_order_relaxed);
        if (__builtin_expect(function == nullptr, 0))
            function = ResolveAndStore(m_Name, typeid(R(A...)).name());
        return reinterpret_cast<Function>(const_cast<void*>(function));
    }

private:
    static constexpr bool kMayReadInPlace = sizeof...(A) == 0 && std::is_trivially_copyable_v<R> && !std::is_void_v<R>;

    const char* m_Name;
};

// The script side of one call of a list: InternalCall of the row's signature, asking for
// the row's text.
template<typename Call>
class ScriptCall : public InternalCall<typename Call::Signature>
{
public:
    constexpr ScriptCall() : InternalCall<typename Call::Signature>(Call::kScriptName) {}
};
// The call's function, or null when it is not registered as its list says.
template<typename Call>
typename Call::Signature* FindScriptCall()
{
    return FindInternalCall<typename Call::Signature>(Call::kScriptName);
}

// One call of a list as data: the names both sides use and the signature's type name.
struct ScriptCallDeclaration
{
    const char* method;
    const char* scriptName;
    const char* engineName;
    const char* (*signature)();
};
// A script class's list.
struct ScriptCallList
{
    const char* className;
    const ScriptCallDeclaration* calls;
    size_t count;
};

// A text that names are joined from at compile time ("Class" "::" "Method" "(Parameters)").
template<size_t N>
struct ScriptCallText
{
    constexpr ScriptCallText(const char (&value)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = value[i];
    }
    char text[N];
};
template<ScriptCallText Class, ScriptCallText Method, ScriptCallText Parameters>
struct ScriptCallName
{
    static constexpr size_t kClassLength = sizeof(Class.text) - 1;
    static constexpr size_t kMethodLength = sizeof(Method.text) - 1;
    static constexpr size_t kParametersLength = sizeof(Parameters.text) - 1;
    struct Joined
    {
        char text[kClassLength + 2 + kMethodLength + kParametersLength + 1];
    };
    static constexpr Joined Join()
    {
        Joined joined{};
        size_t at = 0;
        for (size_t i = 0; i < kClassLength; ++i)
            joined.text[at++] = Class.text[i];
        joined.text[at++] = ':';
        joined.text[at++] = ':';
        for (size_t i = 0; i < kMethodLength; ++i)
            joined.text[at++] = Method.text[i];
        for (size_t i = 0; i < kParametersLength; ++i)
            joined.text[at++] = Parameters.text[i];
        joined.text[at] = '\0';
        return joined;
    }
    static constexpr Joined kValue = Join();
};
// The engine function of a row as the registry keeps it: the function must convert to a
// pointer of the row's signature.
template<typename F>
const void* ScriptCallFunction(F* function)
{
    return reinterpret_cast<const void*>(function);
}
}

#define NUVRO_SCRIPT_CALL_TYPE(method, parameters, signature, engineFunction) \
    struct method \
    { \
        using Signature = signature; \
        static constexpr const char* kMethod = #method; \
        static constexpr const char* kScriptName = ::ScriptRuntime::ScriptCallName<kClassName, #method, parameters>::kValue.text; \
        static constexpr const char* kEngineName = \
            kEngineNamesCarryParameters ? kScriptName : ::ScriptRuntime::ScriptCallName<kClassName, #method, "">::kValue.text; \
    };
#define NUVRO_SCRIPT_CALL_DECLARATION(method, parameters, signature, engineFunction) \
    ::ScriptRuntime::ScriptCallDeclaration{method::kMethod, method::kScriptName, method::kEngineName, &::ScriptRuntime::InternalCallSignature<signature>},
#define NUVRO_SCRIPT_CALLS_OF(Namespace, className, carryParameters, LIST) \
    namespace Namespace \
    { \
    inline constexpr ::ScriptRuntime::ScriptCallText kClassName{className}; \
    inline constexpr bool kEngineNamesCarryParameters = carryParameters; \
    LIST(NUVRO_SCRIPT_CALL_TYPE) \
    inline constexpr ::ScriptRuntime::ScriptCallDeclaration kCalls[] = {LIST(NUVRO_SCRIPT_CALL_DECLARATION)}; \
    inline constexpr ::ScriptRuntime::ScriptCallList kList{className, kCalls, sizeof(kCalls) / sizeof(kCalls[0])}; \
    }
#define NUVRO_SCRIPT_CALLS(Namespace, className, LIST) NUVRO_SCRIPT_CALLS_OF(Namespace, className, false, LIST)
#define NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(Namespace, className, LIST) NUVRO_SCRIPT_CALLS_OF(Namespace, className, true, LIST)
