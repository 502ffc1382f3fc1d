/*
 * Delivers the completion of a long-running operation to one native waiter and one script wrapper,
 * and manages its shared lifetime. WaitForAsyncOperation installs the waiter and adds a reference;
 * InvokeCompletionEvent or CancelCompletionCallback later takes the waiter out under the lock and
 * runs its callbacks after unlocking. A separate routine clears scene objects ahead of a level
 * load.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/TimeTicks.h"

namespace
{
AsyncOperationScriptCompletion s_ScriptCompletion = nullptr;
}

void SetAsyncOperationScriptCompletion(AsyncOperationScriptCompletion completion)
{
    s_ScriptCompletion = completion;
}

AsyncOperation::~AsyncOperation()
{
    ReleaseScriptWrapper();
}

void AsyncOperation::SetCompletionCallback(CompletionCallback completion, Object* context, void* userData, ReleaseCallback release)
{
    // An earlier waiter is overwritten without its release callback being run, which is why
    // WaitForAsyncOperation looks for one first.
    Mutex::AutoLock lock(m_WaiterLock);
    m_Completion = completion;
    m_ContextInstanceID = context != nullptr ? context->GetInstanceID() : 0;
    m_UserData = userData;
    m_ReleaseCallback = release;
}

bool AsyncOperation::HasCompletionCallback() const
{
    Mutex::AutoLock lock(m_WaiterLock);
    return m_Completion != nullptr;
}

void AsyncOperation::CancelCompletionCallback()
{
    ReleaseCallback release = nullptr;
    void* userData = nullptr;
    {
        Mutex::AutoLock lock(m_WaiterLock);
        if (m_Completion == nullptr)
            return;
        release = m_ReleaseCallback;
        userData = m_UserData;
        m_Completion = nullptr;
        m_ReleaseCallback = nullptr;
    }
    // Called with the lock dropped, so the callback can use this operation without blocking on a
    // lock its own thread holds.
    if (release != nullptr)
        release(userData);
}

void AsyncOperation::InvokeCompletionEvent()
{
    CompletionCallback completion;
    ReleaseCallback release;
    void* userData;
    int32_t contextID;
    {
        // Taken and cleared in one step: only one completion path gets the waiter.
        Mutex::AutoLock lock(m_WaiterLock);
        completion = m_Completion;
        release = m_ReleaseCallback;
        userData = m_UserData;
        contextID = m_ContextInstanceID;
        m_Completion = nullptr;
        m_ReleaseCallback = nullptr;
    }
    if (completion != nullptr)
    {
        // The context may have been destroyed during the wait, so it is looked up by ID. If it is
        // gone, completion is skipped but the user data is still released.
        if (Object* context = PPtr<Object>::Dereference(contextID))
            completion(context, userData);
        if (release != nullptr)
            release(userData);
    }
    ScriptingObjectPtr wrapper = m_ScriptWrapper.Resolve();
    // A handle can have a target and still resolve to null; no event is sent then, but the handle
    // must be released.
    if (wrapper != nullptr || m_ScriptWrapper.HasTarget())
    {
        if (wrapper != nullptr && s_ScriptCompletion != nullptr)
            s_ScriptCompletion(wrapper);
        ReleaseScriptWrapper();
    }
}

void AsyncOperation::BindScriptWrapper(ScriptingObjectPtr wrapper)
{
    ReleaseScriptWrapper();
    ScriptObjectHandle::AcquireStrong(m_ScriptWrapper, wrapper);
}

void AsyncOperation::ReleaseScriptWrapper()
{
    if (m_ScriptWrapper.HasTarget())
        ScriptObjectHandle::Release(m_ScriptWrapper);
    m_ScriptWrapper = ScriptObjectHandle();
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement: 2 means another owner remains, 1 means
    // this was the last.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, because the member is gone once the destructor has run and the free still
    // needs the label.
    const MemLabelId label = m_Label;
    this->~AsyncOperation();
    FreeLabeled(this, label);
}

bool WaitForAsyncOperation(AsyncOperation& operation, AsyncOperation::CompletionCallback resume, Object* behaviour, void* record,
                           AsyncOperation::ReleaseCallback releaseRecord)
{
    // On both false paths the record is neither stored nor released, so it stays with the caller.
    if (operation.IsDone())
        return false;
    if (operation.HasCompletionCallback())
    {
        ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
                    "yielded once.");
        return false;
    }
    operation.SetCompletionCallback(resume, behaviour, record, releaseRecord);
    // Keeps the operation alive during the wait; this reference needs its own matching Release.
    operation.Retain();
    return true;
}

void DestroySceneObjectsForLevelLoad()
{
    const int64_t start = GetCurrentTicks();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);
    for (int32_t id : ids)
    {
        // Looked up by ID each time, since destroying one object can take others in the list with
        // it.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        Nuvro::Component* transform = static_cast<GameObject*>(object)->GetTransformComponent();
        // An object without a Transform is treated as a root too.
        if (transform == nullptr || !transform->Is<Transform>() || static_cast<Transform*>(transform)->GetParent() == nullptr)
            DestroyObjectImmediate(object, false);
    }
    // Takes what the first pass skipped and no destroyed root carried away.
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object, false);
    GetGlobalCallbacks().didUnloadSceneObjects.Invoke();
    // The time includes the callbacks above; 0.25 seconds prints as 250.000000 ms.
    PrintConsole("UnloadTime: %f ms\n", TicksToSeconds(uint64_t(GetCurrentTicks() - start)) * 1000.0);
}
