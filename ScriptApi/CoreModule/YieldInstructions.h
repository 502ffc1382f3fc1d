#pragma once
// The yield instructions a coroutine polls: CustomYieldInstruction is an enumerator
// whose every step asks its keepWaiting property, so the engine's scheduler runs it as
// a nested coroutine until that answers false. On it: a wait in real time, which goes
// on while the game's time is scaled down or stopped, and waits until or while a
// condition holds.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class CustomYieldInstruction : public ScriptRuntime::Object
{
public:
    virtual bool keepWaiting() = 0;
    Ref<ScriptRuntime::Object> get_Current() { return nullptr; }
    bool MoveNext() { return keepWaiting(); }
    void Reset() {}
};

// Waits the time on the real-time clock from its first poll; the deadline goes back to
// -1 when the wait is over, so the same object waits anew each time it is yielded.
class WaitForSecondsRealtime : public CustomYieldInstruction
{
public:
    void ctor(float time)
    {
        m_WaitUntilTime = -1.0f;
        m_WaitTime = time;
    }
    float waitTime() const { return m_WaitTime; }
    // Takes effect from the next wait; a running one keeps its deadline.
    void set_waitTime(float value) { m_WaitTime = value; }
    bool keepWaiting() override;

    float m_WaitTime = 0.0f;
    float m_WaitUntilTime = -1.0f;
};

using WaitPredicate = ScriptRuntime::Delegate<bool()>;

// A null predicate raises NullReferenceException at the first poll.
class WaitUntil : public CustomYieldInstruction
{
public:
    void ctor(WaitPredicate predicate) { m_Predicate = predicate; }
    bool keepWaiting() override { return !m_Predicate(); }

    WaitPredicate m_Predicate;
};

class WaitWhile : public CustomYieldInstruction
{
public:
    void ctor(WaitPredicate predicate) { m_Predicate = predicate; }
    bool keepWaiting() override { return m_Predicate(); }

    WaitPredicate m_Predicate;
};
} // namespace NuvroEngine
