#pragma once
// The native record of one running script coroutine. The behaviour drives its script
// enumerator (ScriptRuntime's IEnumerator) one step at a time; the value each step
// yields decides when the next one runs: the next frame, after some seconds, after the
// next fixed step, at the end of the frame, after another coroutine or after an
// asynchronous operation. Everything runs on the main thread.
//
// References (a plain count): the start call during the first step, each running step
// (but one a next-frame resume makes in place, which runs on the resume's reference), each
// pending delayed resume, an awaited operation, and the waiter link of the
// coroutine this one waits for. At 0 the record unlinks itself everywhere and is freed
// unless a script Coroutine object still refers to it.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"

class AsyncOperation;
class DelayedCallBatch;
class NovaBehaviour;
class Object;

// The fields before m_Enumerator are everything a next-frame resume reads, kept together
// within a cache line's size.
struct Coroutine
{
    Coroutine() : m_ListNode(this) {}
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    bool IsInList() const { return m_ListNode.IsInList(); }
    ScriptingObjectPtr GetEnumerator() const { return m_Enumerator.Resolve(); }

    // How a step that yields null gets its next frame: a resume of its own, or (in a step
    // its delayed call runs) that call run again, which the step then asks for.
    enum NextFrame : uint8_t
    {
        kNextFrameByNewResume,
        kNextFrameByRunningAgain,
        kNextFrameRequested,
    };

    // The frame of the runtime's own enumerator (its handle's address), kept with the
    // runtime's count of handle changes at the time: a resume that finds the count the
    // same steps the frame without reading the enumerator. The count starts out of reach,
    // so that the first resume reads the handle.
    void* m_Frame = nullptr;
    uint64_t m_FrameChanges = ~uint64_t(0);
    // The typed entry of MoveNext on the enumerator, resolved when the coroutine starts
    // (its enumerator and so its class never change); null where a step calls the method
    // the general way.
    ScriptingMethodPtr m_MoveNextCallee = nullptr;
    NovaBehaviour* m_Behaviour = nullptr;
    // The behaviour's instance ID, kept beside it: a step names its behaviour in its calls
    // and in its next resume without loading the behaviour itself.
    int32_t m_BehaviourInstanceID = 0;
    int32_t m_RefCount = 1;
    NextFrame m_NextFrame = kNextFrameByNewResume;
    // The enumerator is one of the script runtime's own: a step calls its MoveNext
    // directly and reads a null Current in place instead of calling its getter.
    bool m_RuntimeEnumerator = false;
    // The same without the script helper below: a resume steps it in place.
    bool m_MovesInPlace = false;
    // The last resume scheduled, the one a delayed call runs, is one for the next frame:
    // the only kind that may run again, keeping its mode.
    bool m_ResumeMayRunAgain = false;
    // Moves in place, and the last resume scheduled may run again: that resume's step takes
    // the way in place.
    bool m_ResumesInPlace = false;
    bool m_HeldByScriptObject = false;
    bool m_Finished = false;
    bool m_Nested = false;
    // Its last reference is going: the release frees it once done, so a finaliser of its
    // script Coroutine object run meanwhile (the waiter's enumerator, released on the way,
    // may hold that object) only lets go of it.
    bool m_Releasing = false;

    ScriptObjectHandle m_Enumerator;
    ListNode<Coroutine> m_ListNode;
    ScriptingMethodPtr m_StartMethod = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    // The typed entry of Current, as m_MoveNextCallee.
    ScriptingMethodPtr m_CurrentCallee = nullptr;
    // The core module's script helper that advances the enumerator, when it has one: read
    // when the coroutine starts (the host entries change only with the script domain,
    // which takes the coroutines with it), so that a step does not gather every entry.
    ScriptingMethodPtr m_InvokeMoveNext = nullptr;
    Coroutine* m_Waiter = nullptr;
    Coroutine* m_WaitsFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;

    // Takes one reference.
    void Retain() { ++m_RefCount; }
    // Drops one reference; answers whether the record still exists afterwards.
    static bool ReleaseCoroutineRef(Coroutine* record);
    // Runs one step; false when the record was stopped and freed during it.
    static bool RunCoroutineStep(Coroutine* record, bool* threw);
    // The rest of a step once MoveNext has answered, with the step's reference.
    static bool FinishStep(Coroutine* record, bool more, ScriptingExceptionPtr exception, bool* threw);
    // The delayed-call resume and its clean-up. A resume whose step yields null has its
    // delayed call run again next frame (kDelayedCallRunAgain), keeping its reference.
    static int ContinueCoroutine(Object* behaviour, void* record);
    // The same for a batch of resumes, one after another.
    static void ContinueCoroutines(DelayedCallBatch& batch);
    // One step from a resume; 1 when the caller's reference is to be released. With
    // mayRunAgain, a step that yields null asks for kDelayedCallRunAgain instead of
    // scheduling a resume of its own.
    static int Continue(Object* behaviour, Coroutine* record, bool mayRunAgain);
    // What a resume answers after its step (`exists` when the record outlived it).
    static int AfterResumedStep(Coroutine* record, bool exists);
    static void ReleaseCoroutineRefCallback(void* record);
    // Unlinks a stopped record from its behaviour and its partners.
    static void StopCoroutineRecord(Coroutine* record);
    // The finaliser of the script Coroutine object.
    static void ReleaseCoroutine(Coroutine* record);
    // A script Coroutine object for the record (null for null); marks it held.
    static ScriptingObjectPtr WrapCoroutine(Coroutine* record);
    // Live records (tests check that none leak).
    static int GetLiveCount();

private:
    // A resume's step, for ContinueCoroutine and ContinueCoroutines.
    static int ResumeStep(Object* behaviour, Coroutine* record);
    // Reads the value the step yielded and schedules the next step by it. Called with the
    // step's reference, which it drops.
    void ProcessCurrent();
    // The same for a yielded object (a wait, another coroutine, an operation), with the
    // behaviour the record had when the step read it.
    void ProcessYieldedObject(NovaBehaviour& behaviour, ScriptingObjectPtr current);
    // Schedules the next step for the next frame, as a yielded null asks.
    void ResumeNextFrame();
    static void Free(Coroutine* record);
};

static_assert(offsetof(Coroutine, m_Enumerator) <= 64, "what a next-frame resume reads fits in a cache line");
