#pragma once
// The spawner block whose processor is a script class derived from VFXSpawnerCallbacks.
// One instance of that class per spawner, hosted by a hidden script host, gets "OnPlay",
// "OnUpdate" (every update, playing or not) and "OnStop" with the spawner state's
// wrapper, the task's values wrapper and the effect's script object. A missing or
// foreign processor, or a class without all three methods below VFXSpawnerCallbacks,
// leaves the block inert without a message; script exceptions are logged and the
// spawner goes on with its next block.

#include <cstdint>

#include "Modules/VFX/Public/VFXExpressionValues.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

class NovaBehaviour;

class VFXSpawnerScriptCallback final : public VFXSpawnerTask
{
public:
    ~VFXSpawnerScriptCallback() override;
    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState& state) override;
    void OnPlay(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t*, IVFXSystemOwner& owner) override { Invoke(m_OnPlay, values, state, owner); }
    void OnUpdate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t*, IVFXSystemOwner& owner) override { Invoke(m_OnUpdate, values, state, owner); }
    void OnStop(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t*, IVFXSystemOwner& owner) override { Invoke(m_OnStop, values, state, owner); }
    void Release() override;

    bool IsValid() const { return m_Valid; }
    // The hidden host of the script instance, null when there is none.
    NovaBehaviour* GetCallbackObject() const;
    ScriptingObjectPtr GetStateWrapper() const { return m_StateWrapper.Resolve(); }
    ScriptingObjectPtr GetValuesWrapper() const { return m_ValuesWrapper.Resolve(); }
    const VFXExpressionValuesRecord* GetValuesRecord() const { return m_ValuesRecord; }
    const dynamic_array<VFXExpressionValueName>& GetValueNames() const { return m_ValueNames; }

private:
    void Invoke(ScriptingMethodPtr method, const VFXValueContainer& values, VFXSpawnerState& state, IVFXSystemOwner& owner);
    void DestroyCallbackObject();

    int32_t m_CallbackObjectID = 0;
    ScriptObjectHandle m_StateWrapper;
    ScriptObjectHandle m_ValuesWrapper;
    VFXExpressionValuesRecord* m_ValuesRecord = nullptr;
    dynamic_array<VFXExpressionValueName> m_ValueNames{kMemVFX};
    ScriptingMethodPtr m_OnPlay = nullptr;
    ScriptingMethodPtr m_OnUpdate = nullptr;
    ScriptingMethodPtr m_OnStop = nullptr;
    MemLabelId m_Label = kMemVFX;
    bool m_Valid = false;
};

// The block the spawner systems make for script tasks.
VFXSpawnerTask* CreateVFXSpawnerScriptCallback();
