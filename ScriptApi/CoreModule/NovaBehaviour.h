#pragma once
// The base of every script behaviour: coroutines the engine resumes from its player
// loop, started from an enumerator or by method name, and delayed calls of a method by
// name, once or repeatedly. Every member forwards to one internal call; the checks of
// the arguments run here first, and the engine keeps the coroutine and invocation
// state and logs its own refusals.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class NovaBehaviour : public Behaviour
{
public:
    bool IsInvoking();
    void CancelInvoke();
    void Invoke(Ref<System::String> methodName, float time);
    // An interval of exactly 0 calls once; any other interval not above 0.00001 raises
    // NuvroException and schedules nothing.
    void InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke(Ref<System::String> methodName);
    bool IsInvoking(Ref<System::String> methodName);

    // Null (nothing logged) when the engine refuses or the coroutine ended in its first step.
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName);
    // A null or empty name raises NullReferenceException, a receiver that is no script
    // behaviour ArgumentException.
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value);
    // A null routine raises NullReferenceException before the receiver is tested.
    Ref<Coroutine> StartCoroutine(ScriptRuntime::IEnumerator routine);
    [[deprecated("StartCoroutine_Auto has been deprecated. Use StartCoroutine instead (NuvroUpgradable) -> StartCoroutine([corlib] System.Collections.IEnumerator)")]] Ref<Coroutine>
    StartCoroutine_Auto(ScriptRuntime::IEnumerator routine);
    void StopCoroutine(ScriptRuntime::IEnumerator routine);
    void StopCoroutine(Ref<Coroutine> routine);
    void StopCoroutine(Ref<System::String> methodName);
    void StopAllCoroutines();
    bool useGUILayout();
    void set_useGUILayout(bool value);
    // Logs the message as Debug.Log does.
    static void print(Ref<ScriptRuntime::Object> message);
    static bool IsObjectNovaBehaviour(Object* object);
    Ref<System::String> GetScriptClassName();
};
} // namespace NuvroEngine
