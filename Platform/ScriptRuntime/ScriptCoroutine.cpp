// Script enumerators over C++20 coroutines, and the IEnumerator and IDisposable
// interfaces they implement.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptRuntime
{
Ref<Enumerator> Enumerator::promise_type::get_return_object()
{
    // The enumerator becomes the owner of the frame: its destructor or Dispose destroys it. The
    // body has not run yet, as the frame suspends at its start until the first MoveNext.
    Ref<Enumerator> enumerator = New<Enumerator>();
    enumerator->m_Handle = Handle::from_promise(*this);
    return enumerator;
}

bool Enumerator::EndMove(Handle handle)
{
    promise_type& promise = handle.promise();
    if (promise.exception)
    {
        // Moved out so that the finished frame does not keep the exception. It is thrown once: a
        // later MoveNext finds the frame done and returns false before reaching this method.
        std::exception_ptr exception = std::exchange(promise.exception, nullptr);
        promise.current = nullptr;
        std::rethrow_exception(exception);
    }
    promise.current = nullptr;
    return false;
}

Ref<Object> Enumerator::get_Current()
{
    // Null before the first step, after the last one and, as the handle is then empty, after
    // Dispose.
    return m_Handle ? m_Handle.promise().current : Ref<Object>();
}

void Enumerator::Reset()
{
    RaiseCorlibException("System", "NotSupportedException", "Specified method is not supported.");
}

void Enumerator::Dispose()
{
    // Destroying the frame releases the coroutine's object, which may hold the last
    // reference to this enumerator: nothing here touches the enumerator afterwards.
    if (Handle handle = std::exchange(m_Handle, nullptr))
    {
        // The member is already null here, so if destroying the frame frees this enumerator, its
        // destructor finds no frame to destroy a second time.
        s_HandleChanges.fetch_add(1, std::memory_order_relaxed);
        handle.destroy();
    }
}

static void TraverseEnumerator(Object* object, ReferenceVisitor& visitor)
{
    Enumerator* enumerator = static_cast<Enumerator*>(object);
    // Disposed: there is no frame left to hold references.
    if (!enumerator->m_Handle)
        return;
    Enumerator::promise_type& promise = enumerator->m_Handle.promise();
    visitor.Visit(reinterpret_cast<Object**>(&promise.current));
    // The frame drops this reference itself when the enumerator's destructor destroys it, and only
    // after its locals, whose destructors may still write to the object.
    visitor.VisitReleasedByDestructor(reinterpret_cast<Object**>(&promise.owner));
}
}

using ScriptRuntime::Enumerator;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using ScriptRuntime::TraverseEnumerator;
using ScriptRuntime::kClassSealed;

NUVRO_SCRIPT_INTERFACE(System::Collections::IEnumerator, "corlib.dll", "System.Collections", "IEnumerator")
{
    c.AbstractMethod<bool>("MoveNext");
    c.AbstractMethod<Ref<Object>>("get_Current");
    c.AbstractMethod<void>("Reset");
}

NUVRO_SCRIPT_INTERFACE(System::IDisposable, "corlib.dll", "System", "IDisposable")
{
    c.AbstractMethod<void>("Dispose");
}

NUVRO_SCRIPT_CLASS(Enumerator, Object, "corlib.dll", "System.Runtime.CompilerServices", "CoroutineEnumerator")
{
    c.Flags(kClassSealed);
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
    c.Traverse(&TraverseEnumerator);
    c.Method("MoveNext", &Enumerator::MoveNext).Virtual();
    c.Method("get_Current", &Enumerator::get_Current).Virtual();
    c.Method("Reset", &Enumerator::Reset).Virtual();
    c.Method("Dispose", &Enumerator::Dispose).Virtual();
}
