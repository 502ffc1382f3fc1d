#include "Runtime/Nova/NovaCoroutine.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptDirectCall.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The offset of WaitForSeconds.m_Seconds, looked up once per class and runtime start
// (a restarted runtime may build its classes at the same addresses); -1 without it.
int32_t WaitForSecondsOffset(ScriptingClassPtr waitClass)
{
    static ScriptingClassPtr s_Class = nullptr;
    static uint64_t s_Generation = 0;
    static int32_t s_Offset = -1;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (waitClass != s_Class || generation != s_Generation)
    {
        ScriptingFieldPtr field = Scripting::GetFieldByName(waitClass, "m_Seconds");
        s_Offset = field != nullptr ? static_cast<int32_t>(Scripting::GetFieldOffset(field)) : -1;
        s_Class = waitClass;
        s_Generation = generation;
    }
    return s_Offset;
}
// Resumes: the next frame's dynamic-rate passes; after the next fixed step; at the end
// of a rendered frame.
constexpr uint32_t kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame;
constexpr uint32_t kFixedStepMode = kRunFixedFrameRate;
constexpr uint32_t kEndOfFrameMode = kEndOfFrame;

int s_LiveCoroutines = 0;

bool IsInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return klass != nullptr && ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(object), klass);
}

// The native record behind a script Coroutine or AsyncOperation object: its first field.
void* FirstFieldPointer(ScriptingObjectPtr object)
{
    return Scripting::GetCachedPtr(object);
}

// Schedules the resume with a reference of its own; `held` when the caller took it.
void ScheduleResume(Coroutine* record, uint32_t mode, float delay, bool held = false)
{
    NovaBehaviour* behaviour = record->m_Behaviour;
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    if (delayed == nullptr)
    {
        // Without the manager nothing can ever resume it.
        if (held)
            Coroutine::ReleaseCoroutineRef(record);
        return;
    }
    if (!held)
        record->Retain();
    record->m_ResumeMayRunAgain = mode == kNextFrameMode;
    record->m_ResumesInPlace = record->m_MovesInPlace && record->m_ResumeMayRunAgain;
    // Only a resume that may run again gets a batch: any other ends its batch after its call,
    // and a bucket of them would each pay for the calls collected ahead.
    delayed->CallDelayed(&Coroutine::ContinueCoroutine, behaviour != nullptr ? record->m_BehaviourInstanceID : 0, record, &Coroutine::ReleaseCoroutineRefCallback,
                         mode, delay, 0.0f, record->m_ResumeMayRunAgain ? &Coroutine::ContinueCoroutines : nullptr);
}

bool MatchesStartMethodName(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    const char* name = static_cast<const char*>(matchData);
    return name != nullptr && record->m_StartMethod != nullptr && std::strcmp(Scripting::GetMethodName(record->m_StartMethod), name) == 0;
}

// A name to cancel the continuations of, and the records whose continuation went.
struct NamedResumes
{
    const char* name;
    dynamic_array<Coroutine*>* cancelled;
};

bool MatchesNamedResume(void* userData, void* matchData)
{
    NamedResumes* resumes = static_cast<NamedResumes*>(matchData);
    if (!MatchesStartMethodName(userData, const_cast<char*>(resumes->name)))
        return false;
    resumes->cancelled->push_back(static_cast<Coroutine*>(userData));
    return true;
}

bool MatchesEnumerator(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    ScriptingObjectPtr enumerator = static_cast<ScriptingObjectPtr>(matchData);
    if (record->GetEnumerator() == enumerator)
        return true;
    return record->m_Nested && record->m_Waiter != nullptr && record->m_Waiter->GetEnumerator() == enumerator;
}

bool MatchesRecord(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    const Coroutine* wanted = static_cast<const Coroutine*>(matchData);
    return record == wanted || (record->m_Nested && record->m_Waiter == wanted);
}

void CancelResumes(int32_t instanceID, DelayedCallMatchFunction match, void* matchData)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(instanceID, &Coroutine::ContinueCoroutine, match, matchData);
}

// A step of the script runtime's own enumerator, whose class is sealed: its MoveNext is
// called as the C++ function it is, in a script frame of the method as the typed call
// makes, with a script exception logged against the context object and answered.
// The context is read only when the step threw. With RoomChecked, the caller found
// ScriptRuntime::HasRoomForFrame() just before. The step is given the enumerator's
// handle, read before it and unchanged since.
template<bool RoomChecked = false>
[[gnu::always_inline]] inline bool MoveRuntimeEnumerator(const Coroutine& record, ScriptRuntime::Enumerator::Handle handle, const int32_t& contextInstanceID,
                                                         ScriptingExceptionPtr* exception)
{
    return Scripting::CallInScriptFrame<bool, RoomChecked>(record.m_MoveNextCallee, contextInstanceID, exception,
                                                           [handle] { return ScriptRuntime::Enumerator::MoveHandle(handle); });
}

// The operation's waiter: its clean-up (the reference taken for the wait) always follows.
void ResumeFromAsyncOperation(Object* behaviour, void* record)
{
    Coroutine::Continue(behaviour, static_cast<Coroutine*>(record), false);
}
} // namespace

int Coroutine::GetLiveCount()
{
    return s_LiveCoroutines;
}

void Coroutine::Free(Coroutine* record)
{
    --s_LiveCoroutines;
    NuvroDelete(record, kMemDefault);
}

bool Coroutine::ReleaseCoroutineRef(Coroutine* record)
{
    if (--record->m_RefCount > 0)
        return true;
    record->m_Finished = true;
    record->m_Releasing = true;
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_WaitsFor = nullptr;
        ReleaseCoroutineRef(waiter);
    }
    if (Coroutine* waitsFor = record->m_WaitsFor)
    {
        waitsFor->m_Waiter = nullptr;
        record->m_WaitsFor = nullptr;
    }
    record->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        record->m_AsyncOperation = nullptr;
        operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptObjectHandle::Release(record->m_Enumerator);
    record->m_Releasing = false;
    if (!record->m_HeldByScriptObject)
        Free(record);
    return false;
}

void Coroutine::ReleaseCoroutineRefCallback(void* record)
{
    ReleaseCoroutineRef(static_cast<Coroutine*>(record));
}

bool Coroutine::RunCoroutineStep(Coroutine* record, bool* threw)
{
    record->Retain();
    const int32_t contextInstanceID = record->m_Behaviour != nullptr ? record->m_BehaviourInstanceID : 0;
    ScriptingExceptionPtr exception = nullptr;
    bool more = false;
    if (ScriptingMethodPtr invokeMoveNext = record->m_InvokeMoveNext)
    {
        // The script helper advances the enumerator and writes whether it moved.
        ScriptMethodCall call(invokeMoveNext);
        call.contextInstanceID = contextInstanceID;
        call.AddObject(record->GetEnumerator());
        call.AddOutArgument(&more);
        call.Invoke(&exception);
        more = more && exception == nullptr;
    }
    // The record, retained for the step, keeps its strong handle on the enumerator until
    // its last reference goes: the enumerator is held for the whole call.
    else if (record->m_RuntimeEnumerator)
        more = MoveRuntimeEnumerator(*record, static_cast<ScriptRuntime::Enumerator*>(record->GetEnumerator())->m_Handle, contextInstanceID, &exception);
    else if (ScriptingMethodPtr moveNext = record->m_MoveNextCallee)
        more = Scripting::CallDirectCalleeOnHeldTarget<bool>(record->GetEnumerator(), moveNext, contextInstanceID, &exception);
    else
        more = Scripting::CallWithoutArgumentsOnHeldTarget<bool>(record->GetEnumerator(), record->m_MoveNext, contextInstanceID, &exception);
    return FinishStep(record, more, exception, threw);
}

bool Coroutine::FinishStep(Coroutine* record, bool more, ScriptingExceptionPtr exception, bool* threw)
{
    if (record->m_RefCount == 1)
    {
        // Stopped during the call: the step's reference is the last.
        ReleaseCoroutineRef(record);
        return false;
    }
    if (threw != nullptr)
        *threw = exception != nullptr;
    if (exception == nullptr && more && record->m_Behaviour != nullptr)
    {
        // A null Current of the runtime's own enumerator is read in place: its getter
        // runs no script code. Anything else comes through the call.
        if (record->m_RuntimeEnumerator && static_cast<const ScriptRuntime::Enumerator*>(record->GetEnumerator())->IsCurrentNull())
        {
            // Not the last reference.
            --record->m_RefCount;
            record->ResumeNextFrame();
        }
        else
            record->ProcessCurrent();
        return true;
    }
    // Not the last reference.
    --record->m_RefCount;
    if (exception != nullptr || more)
        return true;

    record->Retain();
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_WaitsFor = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            record->m_Finished = true;
            RunCoroutineStep(waiter, nullptr);
        }
        ReleaseCoroutineRef(waiter);
    }
    const int32_t before = record->m_RefCount;
    ReleaseCoroutineRef(record);
    return before != 1;
}

int Coroutine::Continue(Object* behaviour, Coroutine* record, bool mayRunAgain)
{
    if (record->m_Behaviour != behaviour)
    {
        ErrorString("Coroutine continue failure");
        return 1;
    }
    record->m_NextFrame = mayRunAgain && record->m_ResumeMayRunAgain ? kNextFrameByRunningAgain : kNextFrameByNewResume;
    return AfterResumedStep(record, RunCoroutineStep(record, nullptr));
}

int Coroutine::AfterResumedStep(Coroutine* record, bool exists)
{
    if (!exists)
        return 0;
    const bool again = record->m_NextFrame == kNextFrameRequested;
    record->m_NextFrame = kNextFrameByNewResume;
    return again ? kDelayedCallRunAgain : 1;
}

namespace
{
// The handle of a record's enumerator for a step in place, read through the kept frame.
[[gnu::always_inline]] inline ScriptRuntime::Enumerator::Handle KeptHandle(Coroutine& record)
{
    DebugAssert(record.m_Enumerator.kind == ScriptObjectHandle::kStrong);
    // The frame kept in the record while no enumerator's handle changed: the step reads the
    // record and the frame, not the enumerator.
    if (record.m_FrameChanges != ScriptRuntime::Enumerator::HandleChanges()) [[unlikely]]
    {
        record.m_FrameChanges = ScriptRuntime::Enumerator::HandleChanges();
        record.m_Frame = static_cast<ScriptRuntime::Enumerator*>(record.m_Enumerator.object)->m_Handle.address();
    }
    // A step that answers more has not finished, so its frame, and the handle read before it,
    // are still the enumerator's: its Current is read there without reading the handle again.
    const ScriptRuntime::Enumerator::Handle handle = ScriptRuntime::Enumerator::Handle::from_address(record.m_Frame);
    DebugAssert(static_cast<ScriptRuntime::Enumerator*>(record.m_Enumerator.object)->m_Handle == handle);
    return handle;
}

// What a resume stepped in place answers, its step ended as Continue ends it unless it
// yielded null.
[[gnu::always_inline]] inline int EndInPlaceStep(Coroutine* record, ScriptRuntime::Enumerator::Handle handle, bool more, ScriptingExceptionPtr exception)
{
    DebugAssert(record->m_RefCount > 0);
    DebugAssert(!more || static_cast<ScriptRuntime::Enumerator*>(record->m_Enumerator.object)->m_Handle == handle);
    // A stop during the step leaves the record without its behaviour.
    if (more && record->m_Behaviour != nullptr && ScriptRuntime::Enumerator::IsCurrentNull(handle)) [[likely]]
        return kDelayedCallRunAgain;
    // The rest of the step as Continue ends it, with the step's reference that FinishStep drops.
    record->Retain();
    record->m_NextFrame = Coroutine::kNextFrameByRunningAgain;
    return Coroutine::AfterResumedStep(record, Coroutine::FinishStep(record, more, exception, nullptr));
}
} // namespace

[[gnu::always_inline]] inline int Coroutine::ResumeStep(Object* behaviour, Coroutine* record)
{
    // The frame storage is full only while it has yet to grow past its deepest nesting: the
    // general way grows it.
    if (!record->m_ResumesInPlace || record->m_Behaviour != behaviour || !ScriptRuntime::HasRoomForFrame()) [[unlikely]]
        return Continue(behaviour, record, true);
    // Continue for the runtime's own enumerator without the script helper, with the common
    // end of a step (neither stopped nor finished, a null Current, and the call to run
    // again) answered here. Nothing before the step calls out, so the step's frame finds
    // the room checked above.
    // The step runs on the resume's own reference: the delayed call holds it until it has
    // returned, and nothing reaches it meanwhile, as a running call is out of the manager's
    // set, or taken out of it before a cancellation or clearing looks (a call made through a
    // batch), so neither finds it. So the record, and its strong
    // handle on the enumerator (released only with the record's last reference, its object
    // cached), outlive the step without a reference of the step's own.
    const ScriptRuntime::Enumerator::Handle handle = KeptHandle(*record);
    ScriptingExceptionPtr exception = nullptr;
    // The behaviour is the resume's object, so the record has one.
    const bool more = MoveRuntimeEnumerator<true>(*record, handle, record->m_BehaviourInstanceID, &exception);
    return EndInPlaceStep(record, handle, more, exception);
}

int Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    return ResumeStep(behaviour, static_cast<Coroutine*>(userData));
}

void Coroutine::ContinueCoroutines(DelayedCallBatch& batch)
{
    const DelayedCallBatch::Call* call = batch.Next();
    while (call != nullptr)
    {
        Coroutine* record = static_cast<Coroutine*>(call->userData);
        if (!record->m_ResumesInPlace || record->m_Behaviour != call->object || !ScriptRuntime::HasRoomForFrame()) [[unlikely]]
        {
            batch.Answer(Continue(call->object, record, true));
            call = batch.Next();
            continue;
        }
        // The resumes that step in place, one after another, in one script frame made each
        // step's method in turn, as ResumeStep makes each of them; a step that ends otherwise
        // than with a null Current is ended, its exception logged, with the frame left.
        ScriptRuntime::Enumerator::Handle handle;
        bool more = false;
        std::exception_ptr thrown;
        // The run stopped at a step to end outside the frame.
        bool toEnd = false;
        {
            // Nothing the run does but its steps calls out, so the room found stays.
            ScriptRuntime::StackFrameScope frame(record->m_MoveNextCallee, ScriptRuntime::StackFrameScope::RoomChecked{});
            // The frame's method: frames the steps enter lie above it, and leave it as it is.
            ScriptingMethodPtr method = record->m_MoveNextCallee;
            for (;;)
            {
                // The next resume's frame is fetched during this step, and the record of the
                // resume four ahead, whose frame the step three later fetches from it.
                if (const DelayedCallBatch::Call* next = batch.Peek(1))
                {
                    __builtin_prefetch(static_cast<const Coroutine*>(next->userData)->m_Frame);
                    if (const DelayedCallBatch::Call* later = batch.Peek(4))
                        __builtin_prefetch(later->userData);
                }
                handle = KeptHandle(*record);
                if (record->m_MoveNextCallee != method) [[unlikely]]
                {
                    method = record->m_MoveNextCallee;
                    frame.SetMethod(method);
                }
                try
                {
                    more = ScriptRuntime::Enumerator::MoveHandle(handle);
                }
                catch (...)
                {
                    thrown = std::current_exception();
                    more = false;
                    toEnd = true;
                    break;
                }
                DebugAssert(record->m_RefCount > 0);
                if (!more || record->m_Behaviour == nullptr || !ScriptRuntime::Enumerator::IsCurrentNull(handle)) [[unlikely]]
                {
                    toEnd = true;
                    break;
                }
                batch.Answer(kDelayedCallRunAgain);
                call = batch.Next();
                if (call == nullptr)
                    break;
                record = static_cast<Coroutine*>(call->userData);
                if (!record->m_ResumesInPlace || record->m_Behaviour != call->object) [[unlikely]]
                    break;
            }
        }
        // Otherwise the run ended with the batch, or with a call it leaves to the general way.
        if (!toEnd)
            continue;
        ScriptingExceptionPtr exception = nullptr;
        if (thrown)
        {
            try
            {
                std::rethrow_exception(thrown);
            }
            catch (...)
            {
                Scripting::LogCaughtException(record->m_BehaviourInstanceID, &exception);
            }
        }
        batch.Answer(EndInPlaceStep(record, handle, more, exception));
        call = batch.Next();
    }
}

void Coroutine::ProcessCurrent()
{
    // Read before the call, which may stop the record.
    NovaBehaviour& behaviour = *m_Behaviour;
    const int32_t instanceID = m_BehaviourInstanceID;
    ScriptingExceptionPtr exception = nullptr;
    // The step's reference, held until after the call: the record's strong handle on the
    // enumerator, released only with the record's last reference, holds the enumerator.
    ScriptingObjectPtr current = m_CurrentCallee != nullptr
                                     ? Scripting::CallDirectCalleeOnHeldTarget<ScriptingObjectPtr>(GetEnumerator(), m_CurrentCallee, instanceID, &exception)
                                     : Scripting::CallWithoutArgumentsOnHeldTarget<ScriptingObjectPtr>(GetEnumerator(), m_Current, instanceID, &exception);
    if (!ReleaseCoroutineRef(this))
        return;
    if (exception != nullptr)
        return;
    if (current == nullptr)
        ResumeNextFrame();
    else
        ProcessYieldedObject(behaviour, current);
}

void Coroutine::ResumeNextFrame()
{
    // Resumed by its delayed call, the record has that call run again next frame.
    // (Unless the call stopped it: its resume then goes to no object, as a new one would.)
    if (m_NextFrame == kNextFrameByRunningAgain && m_Behaviour != nullptr)
        m_NextFrame = kNextFrameRequested;
    else
        ScheduleResume(this, kNextFrameMode, 0.0f);
}

void Coroutine::ProcessYieldedObject(NovaBehaviour& behaviour, ScriptingObjectPtr current)
{
    const int32_t instanceID = m_BehaviourInstanceID;
    const CoreModuleHostEntries entries = GetCoreModuleHostEntries();
    if (IsInstanceOf(current, entries.waitForSecondsClass))
    {
        float seconds = 0.0f;
        const int32_t offset = WaitForSecondsOffset(entries.waitForSecondsClass);
        if (offset >= 0)
            seconds = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(current) + offset);
        if (std::isnan(seconds))
        {
            ErrorStringObject("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.", instanceID);
            // Never due, and after every finite call, so the order of the others holds.
            seconds = std::numeric_limits<float>::infinity();
        }
        ScheduleResume(this, kNextFrameMode, seconds);
        return;
    }
    if (IsInstanceOf(current, entries.waitForFixedUpdateClass))
    {
        ScheduleResume(this, kFixedStepMode, 0.0f);
        return;
    }
    if (IsInstanceOf(current, entries.waitForEndOfFrameClass))
    {
        ScheduleResume(this, kEndOfFrameMode, -1.0f);
        return;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (IsInstanceOf(current, core.iEnumerator))
    {
        Retain();
        Coroutine* nested = nullptr;
        if (!behaviour.StartCoroutineInternal(current, nullptr, &nested))
        {
            // Not resumed again: the wait's reference goes, and the record ends with this step.
            ReleaseCoroutineRef(this);
            return;
        }
        if (nested == nullptr)
        {
            ScheduleResume(this, kNextFrameMode, 0.0f, true);
            return;
        }
        m_Nested = true;
        nested->m_Nested = true;
        nested->m_Waiter = this;
        m_WaitsFor = nested;
        return;
    }
    if (IsInstanceOf(current, entries.coroutineClass))
    {
        Coroutine* other = static_cast<Coroutine*>(FirstFieldPointer(current));
        if (other == nullptr || other->m_Finished)
        {
            Retain();
            if (Continue(&behaviour, this, false) == 1)
                ReleaseCoroutineRef(this);
            return;
        }
        if (other->m_Waiter == nullptr)
        {
            Retain();
            other->m_Waiter = this;
            m_WaitsFor = other;
            return;
        }
        // Not resumed again: without a reference of its own the record ends with this step.
        ErrorStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", instanceID);
        return;
    }
    if (IsInstanceOf(current, entries.asyncOperationClass))
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(FirstFieldPointer(current)))
        {
            Retain();
            // The wait retains the operation for the record.
            if (WaitForAsyncOperation(*operation, &ResumeFromAsyncOperation, &behaviour, this, &ReleaseCoroutineRefCallback))
            {
                if (m_AsyncOperation != nullptr)
                    m_AsyncOperation->Release();
                m_AsyncOperation = operation;
                return;
            }
            ScheduleResume(this, kNextFrameMode, 0.0f, true);
            return;
        }
    ScheduleResume(this, kNextFrameMode, 0.0f);
}

void Coroutine::StopCoroutineRecord(Coroutine* record)
{
    record->m_ListNode.RemoveFromList();
    record->m_Behaviour = nullptr;
    if (Coroutine* waitsFor = record->m_WaitsFor)
    {
        waitsFor->m_Waiter = nullptr;
        record->m_WaitsFor = nullptr;
        if (record->m_Nested && waitsFor->m_Nested && waitsFor->m_Behaviour != nullptr)
            CancelResumes(waitsFor->m_Behaviour->GetInstanceID(), &MatchesRecord, waitsFor);
        ReleaseCoroutineRef(record);
    }
    else if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        // The operation forgets the record and drops the wait's reference in one step,
        // so a later completion can never reach a record this release may free.
        operation->CancelCompletionCallback();
    }
}

void Coroutine::ReleaseCoroutine(Coroutine* record)
{
    if (record == nullptr || !record->m_HeldByScriptObject)
        return;
    if (record->m_RefCount != 0 || record->m_Releasing)
    {
        record->m_HeldByScriptObject = false;
        return;
    }
    if (record->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        // Unlinked first, so the behaviour's list never points at freed memory.
        record->m_ListNode.RemoveFromList();
    }
    Free(record);
}

ScriptingObjectPtr Coroutine::WrapCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCoreModuleHostEntries().coroutineClass;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = Scripting::NewObject(klass);
    if (object == nullptr)
        return nullptr;
    record->m_HeldByScriptObject = true;
    Scripting::SetCachedPtr(object, record);
    return object;
}

bool NovaBehaviour::StartCoroutineInternal(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod, Coroutine** out)
{
    if (out != nullptr)
        *out = nullptr;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const bool usable = enumerator != nullptr && core.iEnumeratorMoveNext != nullptr && core.iEnumeratorGetCurrent != nullptr;
    ScriptingMethodPtr moveNext = usable ? Scripting::GetVirtualMethod(enumerator, core.iEnumeratorMoveNext) : nullptr;
    ScriptingMethodPtr current = usable ? Scripting::GetVirtualMethod(enumerator, core.iEnumeratorGetCurrent) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        if (startMethod != nullptr)
            LogString(FormatString("Coroutine '%s' couldn't be started!", Scripting::GetMethodName(startMethod)).c_str());
        else
            LogString("Coroutine couldn't be started!");
        return false;
    }
    if (GameObject* gameObject = GetGameObject(); gameObject != nullptr && (gameObject->GetActivationState() & GameObject::kDeactivatingComponents))
    {
        if (startMethod != nullptr)
            ErrorStringObject(FormatString("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!", Scripting::GetMethodName(startMethod),
                                           gameObject->GetName())
                                  .c_str(),
                              GetInstanceID());
        else
            ErrorStringObject(FormatString("Coroutine couldn't be started because the game object '%s' is being deactivated!", gameObject->GetName()).c_str(),
                              GetInstanceID());
        return false;
    }

    Coroutine* record = NuvroNew<Coroutine>(kMemDefault);
    ++s_LiveCoroutines;
    ScriptObjectHandle::AcquireStrong(record->m_Enumerator, enumerator);
    record->m_StartMethod = startMethod;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    record->m_MoveNextCallee = Scripting::ResolveDirectCallee<bool>(enumerator, moveNext);
    record->m_CurrentCallee = Scripting::ResolveDirectCallee<ScriptingObjectPtr>(enumerator, current);
    // Its steps call MoveNext directly, in the frame of the typed entry the class registers.
    record->m_RuntimeEnumerator = record->m_MoveNextCallee != nullptr && Scripting::GetObjectClass(enumerator) == ScriptRuntime::ClassOf<ScriptRuntime::Enumerator>();
    record->m_InvokeMoveNext = GetCoreModuleHostEntries().setupCoroutineInvokeMoveNext;
    record->m_MovesInPlace = record->m_RuntimeEnumerator && record->m_InvokeMoveNext == nullptr;
    record->m_Behaviour = this;
    record->m_BehaviourInstanceID = GetInstanceID();
    m_Coroutines.push_back(record->m_ListNode);

    bool threw = false;
    Coroutine::RunCoroutineStep(record, &threw);
    const int32_t count = record->m_RefCount;
    Coroutine::ReleaseCoroutineRef(record);
    if (count > 1)
    {
        if (out != nullptr)
            *out = record;
        return true;
    }
    return !threw;
}

Coroutine* NovaBehaviour::StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    ScriptingClassPtr enumeratorClass = GetCoreScriptingClasses().iEnumerator;
    if (returned == nullptr || enumeratorClass == nullptr || !MethodReturnsClass(method, enumeratorClass))
        return nullptr;
    Coroutine* record = nullptr;
    StartCoroutineInternal(returned, method, &record);
    return record;
}

Coroutine* NovaBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name != nullptr ? name : "", GetName()).c_str(),
                          GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = HasLiveInstance() && name != nullptr ? Scripting::FindMethodWithFlags(GetClass(), name, Scripting::kMethodSearchInstanceOnly) : nullptr;
    if (method == nullptr)
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started!", name != nullptr ? name : "").c_str(), GetInstanceID());
        return nullptr;
    }
    return CallMethod(method, argument);
}

ScriptingObjectPtr NovaBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        ErrorStringObject(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()).c_str(), GetInstanceID());
        return nullptr;
    }
    Coroutine* record = nullptr;
    StartCoroutineInternal(enumerator, nullptr, &record);
    return Coroutine::WrapCoroutine(record);
}

void NovaBehaviour::StopCoroutineByName(const char* name)
{
    if (name == nullptr)
        return;
    // Every pending continuation of the name is cancelled, so none of those coroutines
    // resumes; each of them is stopped as well as the earliest of the name, so none is
    // left in the list waiting for ever. The references taken first keep the records
    // alive until then.
    dynamic_array<Coroutine*> named(kMemTempAlloc);
    for (ListNode<Coroutine>* node = m_Coroutines.first(); node != nullptr && node != m_Coroutines.end(); node = node->GetNext())
        if (MatchesStartMethodName(node->GetData(), const_cast<char*>(name)))
        {
            node->GetData()->Retain();
            named.push_back(node->GetData());
        }
    dynamic_array<Coroutine*> cancelled(kMemTempAlloc);
    NamedResumes resumes{name, &cancelled};
    CancelResumes(GetInstanceID(), &MatchesNamedResume, &resumes);
    for (size_t i = 0; i < named.size(); ++i)
    {
        Coroutine* record = named[i];
        bool lostItsResume = false;
        for (Coroutine* gone : cancelled)
            lostItsResume = lostItsResume || gone == record;
        if ((i == 0 || lostItsResume) && record->m_Behaviour == this && record->IsInList())
            Coroutine::StopCoroutineRecord(record);
    }
    for (Coroutine* record : named)
        Coroutine::ReleaseCoroutineRef(record);
}

void NovaBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelResumes(GetInstanceID(), &MatchesEnumerator, enumerator);
    for (ListNode<Coroutine>* node = m_Coroutines.first(); node != nullptr && node != m_Coroutines.end(); node = node->GetNext())
        if (node->GetData()->GetEnumerator() == enumerator)
        {
            Coroutine::StopCoroutineRecord(node->GetData());
            return;
        }
}

void NovaBehaviour::StopCoroutineByRecord(Coroutine* record)
{
    if (record == nullptr)
        return;
    // A live record that no script object holds may lose its last reference with its
    // pending resume; one taken here keeps it until the stop has read it. A finished record
    // (no references left) has no resume to cancel and is not freed by the stop.
    const bool live = record->m_RefCount > 0;
    if (live)
        record->Retain();
    CancelResumes(GetInstanceID(), &MatchesRecord, record);
    // A record that is no longer ours (stopped before, or another behaviour's) is left alone.
    if (record->m_Behaviour == this)
        Coroutine::StopCoroutineRecord(record);
    if (live)
        Coroutine::ReleaseCoroutineRef(record);
}

void NovaBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    CancelResumes(GetInstanceID(), nullptr, nullptr);
    while (ListNode<Coroutine>* node = m_Coroutines.first())
        Coroutine::StopCoroutineRecord(node->GetData());
}
