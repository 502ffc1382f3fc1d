#pragma once
// The script classes behind coroutines: the yield instructions a coroutine hands the
// engine (WaitForSeconds, WaitForFixedUpdate, WaitForEndOfFrame), the Coroutine object
// that stands for a running coroutine, and SetupCoroutine, whose InvokeMember calls a
// method by name with one argument when the engine cannot fit the argument itself.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class YieldInstruction : public ScriptRuntime::Object
{
};

// Resumes the coroutine once the seconds have passed (scaled time), never in the same frame.
class WaitForSeconds : public YieldInstruction
{
public:
    void ctor(float seconds) { m_Seconds = seconds; }
    float m_Seconds;
};

class WaitForFixedUpdate : public YieldInstruction
{
};

class WaitForEndOfFrame : public YieldInstruction
{
};

// Holds the engine's record of the coroutine; the finaliser hands it back.
class Coroutine : public YieldInstruction
{
public:
    ~Coroutine() override;
    intptr_t m_Ptr;
};

class SetupCoroutine : public ScriptRuntime::Object
{
public:
    // Calls the instance method of that name: the one taking no parameter for a null
    // argument, else the one taking one, the argument converted to the parameter's type
    // as a boxed call does.
    static Ref<ScriptRuntime::Object> InvokeMember(Ref<ScriptRuntime::Object> behaviour, Ref<System::String> name, Ref<ScriptRuntime::Object> argument);
    // Advances the enumerator and writes whether it moved to the out parameter; a null
    // slot raises ArgumentException without a step.
    static void InvokeMoveNext(Ref<ScriptRuntime::Object> enumerator, bool* moved);
};
} // namespace NuvroEngine
