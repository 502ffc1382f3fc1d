#pragma once
// The script wrappers of the visual-effect runtime ("NuvroEngine.VFXModule.dll", namespace
// NuvroEngine.Experimental.VFX). The runtime makes them and hands them to scripts:
// expression values it only lends, spawner states it re-points before each spawner
// callback, and event attributes and spawner states of their own that free their native
// block exactly once (on Dispose, or when they die). The manager hooks its per-camera
// processing into the core's per-camera event.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Camera;
}

namespace NuvroEngine::Experimental::VFX
{
using ScriptRuntime::Ref;

class VFXEventAttribute : public ScriptRuntime::Object
{
public:
    // The finaliser.
    ~VFXEventAttribute() override;
    // Frees an owned block, then forgets the block in every case.
    void Release();
    void Dispose() { Release(); }

    intptr_t m_Ptr;
    bool m_Owner;
};

class VFXExpressionValues : public ScriptRuntime::Object
{
public:
    // A view of the runtime's block, never owning it.
    static Ref<VFXExpressionValues> CreateExpressionValuesWrapper(intptr_t pointer);

    // The task's value of the property name id. Outside a spawner callback they raise
    // InvalidOperationException, for a name the task has no value of ArgumentException,
    // for a value that lies outside the effect's values IndexOutOfRangeException.
    bool GetBool(int32_t nameID);
    int32_t GetInt(int32_t nameID);
    uint32_t GetUInt(int32_t nameID);
    float GetFloat(int32_t nameID);
    Vector2 GetVector2(int32_t nameID);
    Vector3 GetVector3(int32_t nameID);
    Vector4 GetVector4(int32_t nameID);

    intptr_t m_Ptr;

private:
    void Read(int32_t nameID, int32_t wordCount, void* destination);
};

class VFXSpawnerState : public ScriptRuntime::Object
{
public:
    ~VFXSpawnerState() override;
    // A state that owns nothing, for the runtime to point at its states one after another.
    static Ref<VFXSpawnerState> CreateSpawnerStateWrapper();
    // An owning state raises InvalidOperationException and keeps its block.
    void SetWrapValue(intptr_t pointer);
    void Release();
    void Dispose() { Release(); }

    // The state's values; a state that points at nothing (released, or its spawner gone)
    // raises NullReferenceException.
    bool get_playing();
    void set_playing(bool playing);
    float get_spawnCount();
    void set_spawnCount(float count);
    float get_deltaTime();
    float get_totalTime();

    intptr_t m_Ptr;
    bool m_Owner;
};

// The visual effect component whose spawner runs a script block.
class VisualEffect : public Behaviour
{
};

// A spawner block written in script: the runtime calls these with the spawner state, the
// expression values and the effect.
class VFXSpawnerCallbacks : public ScriptableObject
{
public:
    void ctor() { ScriptableObject::ctor(); }
    virtual void OnPlay(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) = 0;
    virtual void OnUpdate(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) = 0;
    virtual void OnStop(Ref<VFXSpawnerState> state, Ref<VFXExpressionValues> values, Ref<VisualEffect> effect) = 0;
};

class VFXManager : public ScriptRuntime::Object
{
public:
    // Each registration adds one listener; each unregistration takes one out.
    static void RegisterPerCameraCallback();
    static void UnregisterPerCameraCallback();
    // Hands the camera's native object (none for a null camera) to the manager.
    static void ProcessCamera(Ref<Camera> camera);
};
} // namespace NuvroEngine::Experimental::VFX
