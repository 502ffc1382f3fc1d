/*
 * Keeps the current synchronization context of each thread, the domain's unhandled-exception
 * handlers and the storage behind each thread's script frames. The first two carry the runtime
 * generation they were set in, and readers ignore them once the generation has changed. Handlers
 * are shared between threads under a mutex, while contexts and frames are thread-local and need no
 * lock. Frames are pushed by StackFrameScope, which calls GrowThreadFrames when full;
 * CaptureStackFrames copies them out.
 */
#include "Platform/ScriptRuntime/ScriptThreading.h"

#include <algorithm>
#include <mutex>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// A thread's current context, held by a strong handle of the domain that set it.
struct CurrentContextSlot
{
    // 0 means that no context is set.
    uint32_t handle = 0;
    uint64_t generation = 0;
};
thread_local CurrentContextSlot t_CurrentContext;

// The handlers of the running domain. The list is never destroyed, so a handler raised
// during static destruction still finds it; the runtime's shutdown empties it while the
// objects the handlers hold are still alive.
std::mutex s_UnhandledMutex;
// Callers hold s_UnhandledMutex while they use the returned list.
std::vector<ScriptRuntime::UnhandledExceptionHandler>& UnhandledHandlers()
{
    static auto* handlers = new std::vector<ScriptRuntime::UnhandledExceptionHandler>();
    return *handlers;
}
// The generation the listed handlers belong to, guarded by the same mutex as the list.
uint64_t s_UnhandledGeneration = 0;

// Frees the calling thread's frame storage when the thread ends; made by the thread's
// first growth of its frames.
struct ThreadFramesRelease
{
    bool made = false;
    ~ThreadFramesRelease()
    {
        ScriptRuntime::ThreadFrameStack& stack = ScriptRuntime::t_ThreadFrames;
        delete[] stack.frames;
        // Leaves the stack empty, with no pointer to the storage just freed.
        stack = ScriptRuntime::ThreadFrameStack();
    }
};
thread_local ThreadFramesRelease t_ThreadFramesRelease;
} // namespace

namespace System::Threading
{
Ref<SynchronizationContext> SynchronizationContext::CreateCopy()
{
    return ScriptRuntime::New<SynchronizationContext>();
}

Ref<SynchronizationContext> SynchronizationContext::Current()
{
    const CurrentContextSlot& slot = t_CurrentContext;
    // A handle from an earlier generation is not looked up, so a thread that outlives a domain
    // sees no context in the next one.
    if (slot.handle == 0 || slot.generation != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    return Ref<SynchronizationContext>(static_cast<SynchronizationContext*>(ScriptRuntime::GetHandleTarget(slot.handle)));
}

void SynchronizationContext::SetSynchronizationContext(Ref<SynchronizationContext> context)
{
    CurrentContextSlot& slot = t_CurrentContext;
    // Only a handle of the running generation is freed. One left from an earlier domain is just
    // overwritten, since its number means nothing to the present one.
    if (slot.handle != 0 && slot.generation == ScriptRuntime::RuntimeGeneration())
        ScriptRuntime::FreeHandle(slot.handle);
    slot.handle = context.Get() != nullptr ? ScriptRuntime::NewStrongHandle(context.Get()) : 0;
    slot.generation = ScriptRuntime::RuntimeGeneration();
}
} // namespace System::Threading

namespace ScriptRuntime
{
void AddUnhandledExceptionHandler(const UnhandledExceptionHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_UnhandledMutex);
    // The first handler added in a new generation clears out whatever an earlier one left, so old
    // and new handlers never run together.
    if (s_UnhandledGeneration != RuntimeGeneration())
    {
        UnhandledHandlers().clear();
        s_UnhandledGeneration = RuntimeGeneration();
    }
    UnhandledHandlers().push_back(handler);
}

void ClearUnhandledExceptionHandlers()
{
    // Declared outside the locked block so that the handlers are destroyed after the mutex is
    // released. Releasing what they hold then cannot run into the lock.
    std::vector<UnhandledExceptionHandler> dropped;
    {
        std::lock_guard<std::mutex> lock(s_UnhandledMutex);
        dropped.swap(UnhandledHandlers());
        s_UnhandledGeneration = 0;
    }
}

void RaiseUnhandledException(Object* thrown)
{
    // The handlers run from a copy, without the lock: one that adds another handler would
    // otherwise lock the mutex its own thread already holds. A handler added meanwhile first runs
    // at the next raise.
    std::vector<UnhandledExceptionHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(s_UnhandledMutex);
        if (s_UnhandledGeneration == RuntimeGeneration())
            handlers = UnhandledHandlers();
    }
    Ref<System::UnhandledExceptionEventArgs> arguments = New<System::UnhandledExceptionEventArgs>();
    arguments->m_ExceptionObject = Ref<Object>(thrown);
    // True just for exceptions raised on the main thread. All handlers receive this same arguments
    // object.
    arguments->m_IsTerminating = IsMainThread();
    for (const UnhandledExceptionHandler& handler : handlers)
        handler(nullptr, arguments);
}

void GrowThreadFrames()
{
    t_ThreadFramesRelease.made = true;  // makes the thread's release on its first use
    ThreadFrameStack& stack = t_ThreadFrames;
    // Capacities run 16, 32, 64 and so on.
    const uint32_t capacity = stack.capacity == 0 ? 16u : 2u * stack.capacity;
    StackFrameRecord* frames = new StackFrameRecord[capacity];
    // The old frames are copied before their array is deleted. On the first growth the count is 0
    // and the pointer null, so neither step does anything.
    std::copy(stack.frames, stack.frames + stack.count, frames);
    delete[] stack.frames;
    stack.frames = frames;
    stack.capacity = capacity;
}

std::vector<StackFrameRecord> CaptureStackFrames(int skip)
{
    std::vector<StackFrameRecord> frames;
    const ThreadFrameStack& stack = t_ThreadFrames;
    const int count = static_cast<int>(stack.count);
    // With 5 frames and a skip of 2 this starts at index 2 and returns frames 2, 1 and 0. A
    // negative skip counts as 0. Signed arithmetic lets a skip of 5 or more start below zero and
    // return an empty list.
    for (int i = count - 1 - (skip > 0 ? skip : 0); i >= 0; --i)
        frames.push_back(stack.frames[static_cast<size_t>(i)]);
    return frames;
}
} // namespace ScriptRuntime

NUVRO_SCRIPT_CLASS(System::UnhandledExceptionEventArgs, ScriptRuntime::Object, "corlib.dll", "System", "UnhandledExceptionEventArgs")
{
    // Registered as private although the C++ members are public.
    c.Field("m_ExceptionObject", &System::UnhandledExceptionEventArgs::m_ExceptionObject, ScriptRuntime::kFieldPrivate);
    c.Field("m_IsTerminating", &System::UnhandledExceptionEventArgs::m_IsTerminating, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(System::Threading::SynchronizationContext, ScriptRuntime::Object, "corlib.dll", "System.Threading", "SynchronizationContext")
{
    // Just the two static accessors are registered here; Send, Post and the other virtuals are
    // not.
    c.Method("get_Current", &System::Threading::SynchronizationContext::Current);
    c.Method("SetSynchronizationContext", &System::Threading::SynchronizationContext::SetSynchronizationContext);
}
