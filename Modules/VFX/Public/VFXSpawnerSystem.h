#pragma once
// Spawner systems: the CPU side of emission. Each frame a chain of blocks adds to the
// spawn count of the spawner's state; the count (a float at word 0, its fraction carried
// from frame to frame) and the other attributes live in the owner's CPU buffer the spawner
// outputs to, which particle systems read as their spawner input and other spawners as a
// play or stop trigger.

#include <cstdint>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSystem.h"

class VFXSpawnerState
{
public:
    bool IsPlaying() const { return m_Playing; }
    float GetTotalTime() const { return m_TotalTime; }
    float GetDeltaTime() const { return m_DeltaTime; }
    VFXEventAttribute* GetEventAttribute() const { return m_EventAttribute; }
    void SetEventAttribute(VFXEventAttribute* attribute) { m_EventAttribute = attribute; }

    // Word 0 of the attribute's first element as a float; 0 without one.
    float GetSpawnCount() const;
    void SetSpawnCount(float count);

    void SetPlaying(bool playing) { m_Playing = playing; }
    void ResetTime() { m_TotalTime = 0.0f; }
    // deltaTime = dt and the spawn count restarts at 0.
    void SetDeltaTime(float deltaTime);
    void AdvanceTime() { m_TotalTime += m_DeltaTime; }
    void Reset();

    // Copy lists from each source layout onto the attribute's layout; identical lists are
    // kept once and shared through the index list.
    dynamic_array<VFXEventCopyList>& GetCopyLists() { return m_CopyLists; }
    dynamic_array<int32_t>& GetCopyListIndex() { return m_CopyListIndex; }
    // Copies element 0 of a source into element 0 of the attribute through list k.
    void CopyFrom(const VFXEventAttributeData& source, uint32_t k);
    void AddCopyList(const VFXEventAttributeData& source);

private:
    bool m_Playing = false;
    float m_TotalTime = 0.0f;
    float m_DeltaTime = 0.0f;
    VFXEventAttribute* m_EventAttribute = nullptr;
    dynamic_array<VFXEventCopyList> m_CopyLists{kMemVFX};
    dynamic_array<int32_t> m_CopyListIndex{kMemVFX};
};

// One block of a spawner's chain.
class VFXSpawnerTask
{
public:
    virtual ~VFXSpawnerTask() = default;
    virtual void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState& state) = 0;
    virtual void OnPlay(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng, IVFXSystemOwner& owner) = 0;
    virtual void OnUpdate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng, IVFXSystemOwner& owner) = 0;
    virtual void OnStop(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng, IVFXSystemOwner& owner) = 0;
    virtual void Release() {}
};

// The built-in blocks: OnPlay restarts, OnUpdate accumulates while playing.
class VFXSpawnerBuiltIn : public VFXSpawnerTask
{
public:
    void OnPlay(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng, IVFXSystemOwner&) override { Restart(values, state, rng); }
    void OnUpdate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng, IVFXSystemOwner&) override
    {
        if (state.IsPlaying())
            Accumulate(values, state, rng);
    }
    void OnStop(const VFXValueContainer&, VFXSpawnerState&, uint32_t*, IVFXSystemOwner&) override {}
    virtual void Restart(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng) = 0;
    virtual void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng) = 0;

    // The value index of the expression that the last mapping with the name names, or -1.
    static int32_t FindValue(IVFXSystemOwner& owner, const VFXTaskDesc& task, const char* name);
    // A draw between the (min, max) Vector2f at valueIndex: min + (max - min) x u with u in
    // [0, 1] from one xorshift128 step; min when the value or the generator is missing.
    static float RandomRange(const VFXValueContainer& values, int32_t valueIndex, uint32_t* rng);
    static float ReadFloat(const VFXValueContainer& values, int32_t valueIndex);
};

// A block of a task type, null for a type without one. The script block comes from the
// factory the script bindings install; without it that type has no block.
VFXSpawnerTask* CreateVFXSpawnerTask(int32_t type);
typedef VFXSpawnerTask* (*VFXScriptSpawnerTaskFactory)();
void SetVFXScriptSpawnerTaskFactory(VFXScriptSpawnerTaskFactory factory);

class VFXSpawnerSystem : public VFXSystem
{
public:
    VFXSpawnerSystem(IVFXSystemOwner& owner, uint32_t systemIndex);
    ~VFXSpawnerSystem() override;

    // Checks the description with a message for each fault.
    static bool Validate(const VFXSystemDesc& desc, IVFXSystemOwner& owner);

    void Init() override;
    void Update(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList) override;
    void Play(const VFXFrameData& frame, const VFXEventAttributeData& source, uint32_t copyList);
    void Stop(const VFXFrameData& frame, const VFXEventAttributeData& source, uint32_t copyList);
    // An event's attribute, through the template's copy list.
    void Play(const VFXFrameData& frame, const VFXEventAttributeData& event) { Play(frame, event, 0); }
    void Stop(const VFXFrameData& frame, const VFXEventAttributeData& event) { Stop(frame, event, 0); }

    VFXSpawnerState& GetState() { return m_State; }
    size_t GetTaskCount() const { return m_Tasks.size(); }
    VFXSpawnerTask* GetTask(size_t index) const { return m_Tasks[index]; }

private:
    void ReleaseState();

    // The owner's label, kept so that the system can be freed after its owner.
    MemLabelId m_Label;
    VFXSpawnerState m_State;
    VFXEventAttribute* m_EventAttribute = nullptr;
    dynamic_array<VFXSpawnerTask*> m_Tasks{kMemVFX};
    dynamic_array<uint32_t> m_OnPlayInputs{kMemVFX};
    dynamic_array<uint32_t> m_OnStopInputs{kMemVFX};
    dynamic_array<uint32_t> m_Outputs{kMemVFX};
};
