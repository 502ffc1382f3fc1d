/*
 * Forwards a behaviour's delayed calls, coroutines and layout flag to the engine through bound
 * script calls, and keeps no state of its own. Arguments are checked here first where a script
 * exception is due, so a refused call does not reach the engine. Starting a coroutine, and
 * stopping one by enumerator or record, takes a null check and then a check that the object is a
 * behaviour. The registration at the end publishes methods to scripts by name.
 */
#include "ScriptApi/CoreModule/NovaBehaviour.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/NovaBehaviourCalls.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using BehaviourPointer = ScriptRuntime::Object*;
using StartedCoroutine = Ref<ScriptRuntime::Object>;

ScriptCall<NovaBehaviourCalls::Internal_IsInvokingAll> s_IsInvokingAll;
ScriptCall<NovaBehaviourCalls::Internal_CancelInvokeAll> s_CancelInvokeAll;
ScriptCall<NovaBehaviourCalls::InvokeDelayed> s_InvokeDelayed;
ScriptCall<NovaBehaviourCalls::CancelInvoke> s_CancelInvoke;
ScriptCall<NovaBehaviourCalls::IsInvoking> s_IsInvoking;
ScriptCall<NovaBehaviourCalls::IsObjectNovaBehaviour> s_IsObjectNovaBehaviour;
// The engine's names do not tell the two starts apart: StartCoroutineManaged takes a method name
// and a value, StartCoroutineManaged2 an enumerator. The variable names say which is which.
ScriptCall<NovaBehaviourCalls::StartCoroutineManaged> s_StartByName;
ScriptCall<NovaBehaviourCalls::StartCoroutineManaged2> s_StartFromEnumerator;
ScriptCall<NovaBehaviourCalls::StopCoroutineManaged> s_StopByRecord;
ScriptCall<NovaBehaviourCalls::StopCoroutineFromEnumeratorManaged> s_StopFromEnumerator;
ScriptCall<NovaBehaviourCalls::StopCoroutine> s_StopByName;
ScriptCall<NovaBehaviourCalls::StopAllCoroutines> s_StopAll;
ScriptCall<NovaBehaviourCalls::get_useGUILayout> s_GetUseGUILayout;
ScriptCall<NovaBehaviourCalls::set_useGUILayout> s_SetUseGUILayout;
ScriptCall<NovaBehaviourCalls::GetScriptClassName> s_GetScriptClassName;

constexpr const char* kNullRoutine = "routine is null";
constexpr const char* kNotABehaviour = "Coroutines can only be started and stopped on a NovaBehaviour";

// Asks the engine whether the object is a behaviour and raises ArgumentException if not. Callers
// run it after their null checks, so a null routine is reported as NullReferenceException whatever
// the object is.
void RequireBehaviour(NovaBehaviour* self)
{
    if (!NovaBehaviour::IsObjectNovaBehaviour(self))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", kNotABehaviour);
}
} // namespace

bool NovaBehaviour::IsInvoking()
{
    return s_IsInvokingAll(this);
}

void NovaBehaviour::CancelInvoke()
{
    s_CancelInvokeAll(this);
}

void NovaBehaviour::Invoke(Ref<System::String> methodName, float time)
{
    // A repeat interval of 0 means a single call. Invoke and InvokeRepeating share this engine
    // call and differ in that argument alone.
    s_InvokeDelayed(this, methodName.Get(), time, 0.0f);
}

// Negative intervals and those up to and including 0.00001 raise, except exactly 0. So -1 and
// 0.000005 raise, 0.5 repeats, and 0 passes and acts like Invoke. The delay in time is not checked
// here.
void NovaBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
{
    // A NaN interval fails the comparison and goes to the engine as it is.
    if (repeatRate <= 0.00001f && repeatRate != 0.0f)
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroException>(), "The repeat interval of InvokeRepeating must be above 0.00001 or exactly 0.").Get());
    s_InvokeDelayed(this, methodName.Get(), time, repeatRate);
}

void NovaBehaviour::CancelInvoke(Ref<System::String> methodName)
{
    s_CancelInvoke(this, methodName.Get());
}

bool NovaBehaviour::IsInvoking(Ref<System::String> methodName)
{
    return s_IsInvoking(this, methodName.Get());
}

Ref<Coroutine> NovaBehaviour::StartCoroutine(Ref<System::String> methodName)
{
    // The explicit null value selects the two-argument overload, which does the checks; the method
    // then starts without an argument.
    return StartCoroutine(std::move(methodName), nullptr);
}

Ref<Coroutine> NovaBehaviour::StartCoroutine_Auto(ScriptRuntime::IEnumerator routine)
{
    // Another name for the enumerator overload, with the same checks and result.
    return StartCoroutine(std::move(routine));
}

Ref<Coroutine> NovaBehaviour::StartCoroutine(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value)
{
    // A null and an empty name are refused alike, with the same exception and message. The null
    // test must come first because Length is read through the reference.
    if (methodName.Get() == nullptr || methodName->Length() == 0)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "methodName is null or empty");
    RequireBehaviour(this);
    // The engine call returns a plain object reference, so it is cast to the coroutine record that
    // callers can later hand to StopCoroutine.
    return ScriptRuntime::StaticRefCast<Coroutine>(s_StartByName(this, methodName.Get(), value.Get()));
}

Ref<Coroutine> NovaBehaviour::StartCoroutine(ScriptRuntime::IEnumerator routine)
{
    if (routine.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", kNullRoutine);
    RequireBehaviour(this);
    return ScriptRuntime::StaticRefCast<Coroutine>(s_StartFromEnumerator(this, routine.Get()));
}

void NovaBehaviour::StopCoroutine(ScriptRuntime::IEnumerator routine)
{
    if (routine.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", kNullRoutine);
    RequireBehaviour(this);
    // The enumerator that was passed to StartCoroutine identifies the coroutine here, so the
    // caller need not have kept the returned record.
    s_StopFromEnumerator(this, routine.Get());
}

void NovaBehaviour::StopCoroutine(Ref<Coroutine> routine)
{
    if (routine.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", kNullRoutine);
    RequireBehaviour(this);
    s_StopByRecord(this, routine.Get());
}

void NovaBehaviour::StopCoroutine(Ref<System::String> methodName)
{
    // Unlike the other two overloads, this one checks neither the name nor the object and passes
    // both straight to the engine.
    s_StopByName(this, methodName.Get());
}

void NovaBehaviour::StopAllCoroutines()
{
    s_StopAll(this);
}

bool NovaBehaviour::useGUILayout()
{
    return s_GetUseGUILayout(this);
}

void NovaBehaviour::set_useGUILayout(bool value)
{
    s_SetUseGUILayout(this, value);
}

// Logs through Debug::Log and uses nothing of the behaviour.
void NovaBehaviour::print(Ref<ScriptRuntime::Object> message)
{
    Debug::Log(std::move(message));
}

// Takes the wider Object type, so the question can be put for an object not known to be a
// behaviour; RequireBehaviour depends on the answer.
bool NovaBehaviour::IsObjectNovaBehaviour(Object* object)
{
    return s_IsObjectNovaBehaviour(object);
}

Ref<System::String> NovaBehaviour::GetScriptClassName()
{
    return ScriptRuntime::StaticRefCast<System::String>(s_GetScriptClassName(this));
}
} // namespace NuvroEngine

using NuvroEngine::Behaviour;
using NuvroEngine::NovaBehaviour;
using NuvroEngine::Ref;

// Binds script method names to the C++ methods. Names and signatures must stay in step with what
// scripts look up.
NUVRO_SCRIPT_CLASS(NovaBehaviour, Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NovaBehaviour")
{
    using Text = Ref<System::String>;
    // Overloads share one script name, so a cast to the exact member type is needed to pick the
    // one to bind; without it the address would be ambiguous.
    c.Method("IsInvoking", static_cast<bool (NovaBehaviour::*)()>(&NovaBehaviour::IsInvoking));
    c.Method("IsInvoking", static_cast<bool (NovaBehaviour::*)(Text)>(&NovaBehaviour::IsInvoking));
    c.Method("CancelInvoke", static_cast<void (NovaBehaviour::*)()>(&NovaBehaviour::CancelInvoke));
    c.Method("CancelInvoke", static_cast<void (NovaBehaviour::*)(Text)>(&NovaBehaviour::CancelInvoke));
    c.Method("Invoke", &NovaBehaviour::Invoke);
    c.Method("InvokeRepeating", &NovaBehaviour::InvokeRepeating);
    c.Method("StartCoroutine", static_cast<Ref<NuvroEngine::Coroutine> (NovaBehaviour::*)(ScriptRuntime::IEnumerator)>(&NovaBehaviour::StartCoroutine));
    c.Method("StartCoroutine", static_cast<Ref<NuvroEngine::Coroutine> (NovaBehaviour::*)(Text, Ref<ScriptRuntime::Object>)>(&NovaBehaviour::StartCoroutine));
    c.Method("StopCoroutine", static_cast<void (NovaBehaviour::*)(ScriptRuntime::IEnumerator)>(&NovaBehaviour::StopCoroutine));
    c.Method("StopCoroutine", static_cast<void (NovaBehaviour::*)(Text)>(&NovaBehaviour::StopCoroutine));
    c.Method("StopAllCoroutines", &NovaBehaviour::StopAllCoroutines);
    // The property is bound under its accessor names, get_ and set_, although the C++ getter has
    // no prefix.
    c.Method("get_useGUILayout", &NovaBehaviour::useGUILayout);
    c.Method("set_useGUILayout", &NovaBehaviour::set_useGUILayout);
    c.Method("print", &NovaBehaviour::print);
    c.Method("GetScriptClassName", &NovaBehaviour::GetScriptClassName);
}
