#pragma once
// The core module's script classes that the script host calls by name: the stack-trace
// utility behind exception texts and log stack traces, tracked references, the
// unhandled-exception catcher, the synchronisation context whose queued tasks the
// player loop runs, the engine's own exception class, and the attribute queries behind
// a script class's execution order and required components.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptThreading.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// A thread blocked in NuvroSynchronizationContext::Send until its work has run.
struct SendWaiter;

class StackTraceUtility : public ScriptRuntime::Object
{
public:
    // The calling script's frames, without this call's own.
    static Ref<System::String> ExtractStackTrace();
    static std::string FormatStackTrace(const std::vector<ScriptRuntime::StackFrameRecord>& frames);
    // The innermost "Class: message" of the chain, and the chain's traces (innermost
    // first, each outer one after its rethrow line) followed by the calling stack.
    static void ExtractStringFromExceptionInternal(Ref<ScriptRuntime::Object> exception, Ref<System::String>* message, Ref<System::String>* stackTrace);
    // The folder that stack traces show their paths relative to, ending in '/'.
    static void SetProjectFolder(Ref<System::String> folder);
    static Ref<System::String> GetProjectFolder();
};

// A script object over a native record, compared by the record's address; a zero
// address equals null.
class TrackedReference : public ScriptRuntime::Object
{
public:
    static bool op_Equality(Ref<TrackedReference> x, Ref<TrackedReference> y);
    static bool op_Inequality(Ref<TrackedReference> x, Ref<TrackedReference> y) { return !op_Equality(std::move(x), std::move(y)); }
    bool Equals(Ref<ScriptRuntime::Object> other);
    int32_t GetHashCode();

    intptr_t m_Ptr;
};

class UnhandledExceptionHandler : public ScriptRuntime::Object
{
public:
    // Adds the handler to the domain's unhandled-exception event (again on each call).
    static void RegisterUECatcher();
    static bool IsRegistered();
    // Logs the exception chain, then hands type, message and stack to the crash-report
    // road, which ends the process on the main thread.
    static void HandleUnhandledException(Ref<ScriptRuntime::Object> sender, Ref<System::UnhandledExceptionEventArgs> args);
    static void PrintException(Ref<System::String> title, Ref<System::Exception> exception);
    static void iOSNativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType, Ref<System::String> managedExceptionMessage,
                                                   Ref<System::String> managedExceptionStack);
};

// The main thread's context: work posted from anywhere runs there, in posting order,
// once per frame.
class NuvroSynchronizationContext : public System::Threading::SynchronizationContext
{
public:
    using Callback = System::Threading::SendOrPostCallback;

    struct QueuedWork
    {
        Callback callback;
        Ref<ScriptRuntime::Object> state;
        // Set for work sent from another thread, which waits for it.
        SendWaiter* waitHandle = nullptr;

        void Invoke();
    };

    // The queue and its lock, shared by a context and its copies.
    class WorkQueue : public ScriptRuntime::Object
    {
    public:
        std::mutex m_Lock;
        std::vector<QueuedWork> m_Items;
        bool m_ShutDown = false;
        std::vector<SendWaiter*> m_Waiters;
    };

    void ctor(std::thread::id mainThread);
    void ctor(Ref<WorkQueue> queue, std::thread::id mainThread);

    // On the main thread at once; elsewhere queued and waited for.
    void Send(Callback callback, Ref<ScriptRuntime::Object> state) override;
    void Post(Callback callback, Ref<ScriptRuntime::Object> state) override;
    void OperationCompleted() override;
    Ref<System::Threading::SynchronizationContext> CreateCopy() override;
    // Runs what was posted before it started; work posted meanwhile waits for the next pass.
    void RunQueuedWork();
    bool HasPendingWork();
    // Senders waiting on other threads, and later ones, raise InvalidOperationException
    // instead of waiting for a pass that never comes.
    void ShutDown();
    // Empties the pass's list, releasing senders whose work it still holds.
    void ReleaseCurrentWork();

    static void InitializeSynchronizationContext();
    static void ExecuteTasks();
    // Passes until no work is pending or the timeout in milliseconds has passed; true
    // when all work is done.
    static bool ExecutePendingTasks(int64_t millisecondsTimeout);
    // Shuts down the main thread's context, when it is one of these.
    static void ShutDownSynchronizationContext();
    static bool IsInitialized();

    // The clock and the pause between passes of ExecutePendingTasks; tests step a fake one.
    struct Clock
    {
        int64_t (*milliseconds)() = nullptr;
        void (*sleep)(int32_t milliseconds) = nullptr;
    };
    static void SetClock(const Clock& clock);

    Ref<WorkQueue> m_AsyncWorkQueue;
    std::vector<QueuedWork> m_CurrentFrameWork;
    std::thread::id m_MainThreadID;
    std::atomic<int32_t> m_TrackedCount{0};
};

class NuvroException : public System::Exception
{
public:
    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003u);
    void ctor();
    void ctor(Ref<System::String> message);

    int32_t m_HResult;
};

// Answers what a script class's attributes say, for the engine when it adds a script
// component. Each query walks from the class through its bases and stops before the
// script behaviour base, which it does not examine.
class AttributeHelperEngine : public ScriptRuntime::Object
{
public:
    // True when a class of the walk carries one of the two execute attributes itself.
    static bool CheckIsEditorScript(Ref<ScriptRuntime::Object> type);
    // The order of the execution-order attribute (inherited ones count), else 0.
    static int32_t GetDefaultExecutionOrderFor(Ref<ScriptRuntime::Object> type);
    // The class of the walk nearest the behaviour base on which the single-instance
    // attribute is defined (inherited definitions count), else null.
    static Ref<ScriptRuntime::Object> GetParentTypeDisallowingMultipleInclusion(Ref<ScriptRuntime::Object> type);
    // Null without any required-components attribute in the walk. A class right above
    // the behaviour base with exactly one such attribute answers its three types as
    // they are (nulls included); otherwise the non-null types of every attribute, in
    // the walk's order.
    static Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> GetRequiredComponents(Ref<ScriptRuntime::Object> type);
    // 2 for the "always" execute attribute on the class itself, 1 for the edit-mode
    // one, else 0.
    static int32_t GetExecuteMode(ScriptRuntime::Class* klass);
    // The first of the class's attributes of T (inherited ones included), or null.
    template<typename T>
    static Ref<T> GetCustomAttributeOfType(ScriptRuntime::Class* klass)
    {
        if (klass == nullptr)
            return nullptr;
        std::vector<Ref<ScriptRuntime::Object>> found = ScriptRuntime::GetCustomAttributes(klass, ScriptRuntime::ClassOf<T>(), true);
        return found.empty() ? Ref<T>() : ScriptRuntime::StaticRefCast<T>(found.front());
    }
};
} // namespace NuvroEngine
