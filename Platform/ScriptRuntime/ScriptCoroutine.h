#pragma once
// Coroutines of script code: a C++20 coroutine whose return type is IEnumerator is
// a script enumerator. Each step runs up to the next co_yield, whose value (null, a
// wait object, a nested enumerator) becomes Current for the engine to act on.
//
//   IEnumerator Blink::Run()
//   {
//       co_yield nullptr;                          // next frame
//       m_Visible = false;                         // the coroutine holds `this`
//       co_yield New<WaitForSeconds>(0.5f);        // a wait object
//       co_yield FadeOut();                        // a nested coroutine
//   }
//
// A member coroutine holds a reference to its object until the coroutine frame is
// destroyed, so `this` stays valid across its yields even when everything else lets
// go of the object; the collector sees that reference, so an object that keeps its
// own running coroutine in a field is still reclaimed. A script exception inside a
// step leaves through MoveNext, at the engine's invocation boundary. References
// held by locals of the coroutine frame count as outside references for the
// collector.

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptObject.h"

// Marks a coroutine whose parts land in sections of their own: one that a template
// instantiates, or a static or free one in a library the fuzz targets link (their coverage
// build gives every function a section group). Clang's check of indirect calls puts data
// before every function that its parts refer to by a relative offset, which no offset
// across sections can hold, and the build fails. The coroutine opts out of that one check.
#if defined(__clang__)
#define SCRIPT_STATIC_COROUTINE __attribute__((no_sanitize("function")))
#else
#define SCRIPT_STATIC_COROUTINE
#endif

namespace System::Collections
{
struct IEnumerator;  // interfaces are metadata; these tags name them in C++
}
namespace System
{
struct IDisposable;
}

namespace ScriptRuntime
{
class Enumerator final : public Object
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    ~Enumerator() override
    {
        if (m_Handle)
            m_Handle.destroy();
    }

    bool MoveNext();
    // MoveNext with a handle read from an enumerator whose handle has not changed since.
    static bool MoveHandle(Handle handle);
    Ref<Object> get_Current();
    void Reset();
    void Dispose();
    // Whether get_Current would answer null, read in place: a caller that only acts on a
    // null Current (the next frame's resume) need not make the call.
    bool IsCurrentNull() const;
    // The same for a handle read from an enumerator whose handle has not changed since.
    static bool IsCurrentNull(Handle handle);

    // In signatures this type stands for System.Collections.IEnumerator.
    static Class* SignatureClass() { return ClassOf<System::Collections::IEnumerator>(); }

    // Replacements of a live enumerator's handle so far, of every enumerator (a Dispose
    // makes one). A holder of an enumerator that kept its handle, and this count with it,
    // may use the kept handle for as long as the count stays the same.
    static uint64_t HandleChanges() { return s_HandleChanges.load(std::memory_order_relaxed); }

    // Set once when the coroutine is made; after that, changed only through Dispose, which
    // counts the change.
    Handle m_Handle;

private:
    inline static std::atomic<uint64_t> s_HandleChanges{0};

    // The end of a step that threw or finished the coroutine.
    static bool EndMove(Handle handle);
};

using IEnumerator = Ref<Enumerator>;

struct Enumerator::promise_type
{
    promise_type() = default;
    // A member coroutine of a script object (the object comes first among the
    // arguments the promise is offered) keeps that object alive. Some compilers
    // deduce the object's type as a reference, hence remove_cvref.
    template<typename Self, typename... Arguments>
        requires std::is_base_of_v<Object, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Arguments&...) : owner(const_cast<Object*>(static_cast<const Object*>(&self)))
    {
    }

    Ref<Object> current;
    // Released when the frame is destroyed, after the frame's locals.
    Ref<Object> owner;
    std::exception_ptr exception;

    Ref<Enumerator> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::nullptr_t)
    {
        current = nullptr;
        return {};
    }
    template<typename U>
    std::suspend_always yield_value(Ref<U> value)
    {
        current = Ref<Object>(value.Get());
        return {};
    }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
};

// Inline: a resume of the engine's coroutines steps one directly. The handle is read once:
// a step cannot change it, as the frame it runs in cannot be destroyed while it runs. A step
// that threw has also finished, so a step that did not finish needs no other check.
inline bool Enumerator::MoveNext()
{
    return MoveHandle(m_Handle);
}

inline bool Enumerator::MoveHandle(Handle handle)
{
    if (!handle || handle.done())
        return false;
    handle.resume();
    if (handle.done()) [[unlikely]]
        return EndMove(handle);
    return true;
}

inline bool Enumerator::IsCurrentNull(Handle handle)
{
    return !handle || handle.promise().current.Get() == nullptr;
}

inline bool Enumerator::IsCurrentNull() const
{
    return IsCurrentNull(m_Handle);
}
}

// Lets a function returning IEnumerator be a coroutine.
template<typename... Arguments>
struct std::coroutine_traits<ScriptRuntime::Ref<ScriptRuntime::Enumerator>, Arguments...>
{
    using promise_type = ScriptRuntime::Enumerator::promise_type;
};
