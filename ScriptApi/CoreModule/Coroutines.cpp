#include "ScriptApi/CoreModule/Coroutines.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
Coroutine::~Coroutine()
{
    if (m_Ptr == 0)
        return;
    // A finaliser never throws: without the engine's call the record stays with the engine.
    if (const void* release = ScriptRuntime::FindInternalCall("NuvroEngine.Coroutine::ReleaseCoroutine", ScriptRuntime::InternalCallSignature<void(intptr_t)>()))
        reinterpret_cast<void (*)(intptr_t)>(const_cast<void*>(release))(m_Ptr);
}

Ref<ScriptRuntime::Object> SetupCoroutine::InvokeMember(Ref<ScriptRuntime::Object> behaviour, Ref<System::String> name, Ref<ScriptRuntime::Object> argument)
{
    if (behaviour.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    if (name.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "name");
    const std::string methodName = name->ToUtf8();
    // Without an argument the method taking none is called, else the one taking one.
    const int32_t count = argument.Get() != nullptr ? 1 : 0;
    const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(ScriptRuntime::GetObjectClass(behaviour.Get()), methodName.c_str(), count);
    if (method == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "MissingMethodException", methodName);
    ScriptRuntime::Object* arguments[1] = {argument.Get()};
    ScriptRuntime::Object* exception = nullptr;
    Ref<ScriptRuntime::Object> result(ScriptRuntime::InvokeBoxed(method, behaviour.Get(), arguments, count, &exception));
    if (exception != nullptr)
        throw ScriptRuntime::ScriptException(exception);
    return result;
}

void SetupCoroutine::InvokeMoveNext(Ref<ScriptRuntime::Object> enumerator, bool* moved)
{
    if (enumerator.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    // Refused before the step runs: a step whose answer cannot be written would be lost.
    if (moved == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "The return value address is zero.\nParameter name: returnValueAddress");
    const ScriptRuntime::Method* moveNext = ScriptRuntime::FindMethod(ScriptRuntime::GetObjectClass(enumerator.Get()), "MoveNext", 0);
    if (moveNext == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "MissingMethodException", "MoveNext");
    ScriptRuntime::Object* exception = nullptr;
    const bool result = ScriptRuntime::InvokeDirect<bool>(moveNext, enumerator.Get(), &exception);
    if (exception != nullptr)
        throw ScriptRuntime::ScriptException(exception);
    *moved = result;
}
} // namespace NuvroEngine

using NuvroEngine::Coroutine;
using NuvroEngine::SetupCoroutine;
using NuvroEngine::WaitForEndOfFrame;
using NuvroEngine::WaitForFixedUpdate;
using NuvroEngine::WaitForSeconds;
using NuvroEngine::YieldInstruction;

NUVRO_SCRIPT_CLASS(YieldInstruction, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "YieldInstruction") {}
NUVRO_SCRIPT_CLASS(WaitForSeconds, YieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitForSeconds")
{
    c.Field("m_Seconds", &WaitForSeconds::m_Seconds);
    c.Method("ctor", &WaitForSeconds::ctor);
}
NUVRO_SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitForFixedUpdate") {}
NUVRO_SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitForEndOfFrame") {}
NUVRO_SCRIPT_CLASS(Coroutine, YieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Coroutine")
{
    c.Field("m_Ptr", &Coroutine::m_Ptr);
}
NUVRO_SCRIPT_CLASS(SetupCoroutine, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SetupCoroutine")
{
    c.Method("InvokeMember", &SetupCoroutine::InvokeMember);
    c.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext).ParameterAttributes(1, ScriptRuntime::kParamOut);
}
