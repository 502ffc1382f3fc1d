#include "Platform/ScriptRuntime/ScriptThreading.h"

#include <mutex>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// A thread's current context, held by a strong handle of the domain that set it.
struct CurrentContextSlot
{
    uint32_t handle = 0;
    uint64_t generation = 0;
};
thread_local CurrentContextSlot t_CurrentContext;

// The handlers of the running domain. The list is never destroyed, so a handler raised
// during static destruction still finds it; the runtime's shutdown empties it while the
// objects the handlers hold are still alive.
std::mutex s_UnhandledMutex;
std::vector<ScriptRuntime::UnhandledExceptionHandler>& UnhandledHandlers()
{
    static auto* handlers = new std::vector<ScriptRuntime::UnhandledExceptionHandler>();
    return *handlers;
}
uint64_t s_UnhandledGeneration = 0;

thread_local std::vector<ScriptRuntime::StackFrameRecord> t_Frames;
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
    if (slot.handle == 0 || slot.generation != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    return Ref<SynchronizationContext>(static_cast<SynchronizationContext*>(ScriptRuntime::GetHandleTarget(slot.handle)));
}

void SynchronizationContext::SetSynchronizationContext(Ref<SynchronizationContext> context)
{
    CurrentContextSlot& slot = t_CurrentContext;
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
    if (s_UnhandledGeneration != RuntimeGeneration())
    {
        UnhandledHandlers().clear();
        s_UnhandledGeneration = RuntimeGeneration();
    }
    UnhandledHandlers().push_back(handler);
}

void ClearUnhandledExceptionHandlers()
{
    std::vector<UnhandledExceptionHandler> dropped;
    {
        std::lock_guard<std::mutex> lock(s_UnhandledMutex);
        dropped.swap(UnhandledHandlers());
        s_UnhandledGeneration = 0;
    }
}

void RaiseUnhandledException(Object* thrown)
{
    std::vector<UnhandledExceptionHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(s_UnhandledMutex);
        if (s_UnhandledGeneration == RuntimeGeneration())
            handlers = UnhandledHandlers();
    }
    Ref<System::UnhandledExceptionEventArgs> arguments = New<System::UnhandledExceptionEventArgs>();
    arguments->m_ExceptionObject = Ref<Object>(thrown);
    arguments->m_IsTerminating = IsMainThread();
    for (const UnhandledExceptionHandler& handler : handlers)
        handler(nullptr, arguments);
}

StackFrameScope::StackFrameScope(const Method* method, const char* fileName, int32_t line)
{
    t_Frames.push_back(StackFrameRecord{method, fileName, line});
}

StackFrameScope::~StackFrameScope()
{
    t_Frames.pop_back();
}

std::vector<StackFrameRecord> CaptureStackFrames(int skip)
{
    std::vector<StackFrameRecord> frames;
    const int count = static_cast<int>(t_Frames.size());
    for (int i = count - 1 - (skip > 0 ? skip : 0); i >= 0; --i)
        frames.push_back(t_Frames[static_cast<size_t>(i)]);
    return frames;
}
} // namespace ScriptRuntime

NUVRO_SCRIPT_CLASS(System::UnhandledExceptionEventArgs, ScriptRuntime::Object, "corlib.dll", "System", "UnhandledExceptionEventArgs")
{
    c.Field("m_ExceptionObject", &System::UnhandledExceptionEventArgs::m_ExceptionObject, ScriptRuntime::kFieldPrivate);
    c.Field("m_IsTerminating", &System::UnhandledExceptionEventArgs::m_IsTerminating, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(System::Threading::SynchronizationContext, ScriptRuntime::Object, "corlib.dll", "System.Threading", "SynchronizationContext")
{
    c.Method("get_Current", &System::Threading::SynchronizationContext::Current);
    c.Method("SetSynchronizationContext", &System::Threading::SynchronizationContext::SetSynchronizationContext);
}
