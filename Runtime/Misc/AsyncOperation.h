#pragma once
// The base of every long-running engine operation that script code can hold, poll and
// wait for (scene and resource loads, the unused-asset sweep, web requests): progress
// queries, shared ownership through a reference count, one native completion waiter
// and the once-only delivery of completion to that waiter and to the script wrapper.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryLabels.h"

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* context, void* userData);
    typedef void (*ReleaseCallback)(void* userData);

    explicit AsyncOperation(MemLabelId label) : m_Label(label) {}
    virtual ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int32_t GetPriority() const { return 0; }
    virtual void SetPriority(int32_t priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }
    // Calls the waiter (when its context object is still alive), then its release
    // callback, then the script wrapper's completion event; a second call calls nothing.
    virtual void InvokeCompletionEvent();

    // Records the one native waiter; the context is kept by instance ID. All nulls
    // clear the waiter without calling anything.
    void SetCompletionCallback(CompletionCallback completion, Object* context, void* userData, ReleaseCallback release);
    // Runs only the release callback of a waiter that will never be completed.
    void CancelCompletionCallback();
    bool HasCompletionCallback() const;

    void BindScriptWrapper(ScriptingObjectPtr wrapper);
    void ReleaseScriptWrapper();

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the operation and frees it under its label.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_ReferenceCount{1};
    // The waiter fields are set by the coroutine scheduler and taken by whichever path
    // completes the operation, possibly another thread: both under this lock.
    mutable Mutex m_WaiterLock;
    CompletionCallback m_Completion = nullptr;
    ReleaseCallback m_ReleaseCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_ContextInstanceID = 0;
    ScriptObjectHandle m_ScriptWrapper;
};

// Allocates an operation under its label; pair with Release.
template<typename T, typename... Args>
T* NewAsyncOperation(MemLabelId label, Args&&... args);

// The script side of completion: calls the wrapper's "InvokeCompletionEvent" method.
// The script host installs it; without one the wrapper is only released.
typedef void (*AsyncOperationScriptCompletion)(ScriptingObjectPtr wrapper);
void SetAsyncOperationScriptCompletion(AsyncOperationScriptCompletion completion);

// What a coroutine does when it yields the operation: answers false (resume on the next
// frame) when it is done or already has a waiter (the latter logged); otherwise the
// waiter is set, the operation retained for the wait, and the answer is true.
bool WaitForAsyncOperation(AsyncOperation& operation, AsyncOperation::CompletionCallback resume, Object* behaviour, void* record,
                           AsyncOperation::ReleaseCallback releaseRecord);

// Before a single-mode scene load: destroys every scene game object that is neither
// persistent nor marked with hide flag 4 (roots first, then what is left), invokes the
// scene-objects-unloaded callbacks and prints "UnloadTime: <ms> ms".
void DestroySceneObjectsForLevelLoad();

#include "Runtime/Memory/MemoryManager.h"

template<typename T, typename... Args>
T* NewAsyncOperation(MemLabelId label, Args&&... args)
{
    void* memory = AllocateLabeled(sizeof(T), label, alignof(T), __FILE__, __LINE__);
    return new (memory) T(label, static_cast<Args&&>(args)...);
}
