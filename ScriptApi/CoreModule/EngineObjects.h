#pragma once
// The script classes that stand for engine objects and that the script host creates
// and binds: Object (whose first field is the native object's address), the component
// and behaviour bases, NovaBehaviour, ScriptableObject and TextAsset, with the calls
// behaviours make into the engine. The script API fills in the rest of what these
// classes offer scripts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class Coroutine;

// Compares equal to null once its native object is destroyed (m_CachedPtr null).
class Object : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};

class Component : public Object
{
};

class Behaviour : public Component
{
};

class NovaBehaviour : public Behaviour
{
public:
    // Runs the enumerator as a coroutine of this behaviour; its first step runs now.
    Ref<Coroutine> StartCoroutine(ScriptRuntime::IEnumerator routine);
    // Runs the method of that name as a coroutine (or calls it, when it returns no enumerator).
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName);
    void StopAllCoroutines();
    void Invoke(Ref<System::String> methodName, float time);
    void InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke();
};

class Transform : public Component
{
};

class RectTransform : public Transform
{
public:
    // The engine asks driven layouts to apply their properties again.
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
};

class Mesh : public Object
{
};

// Made through ScriptableObject.CreateInstance, never through new.
class ScriptableObject : public Object
{
};

class TextAsset : public Object
{
public:
    Ref<System::String> text();
    Ref<ScriptRuntime::Array<uint8_t>> bytes();
};
} // namespace NuvroEngine
