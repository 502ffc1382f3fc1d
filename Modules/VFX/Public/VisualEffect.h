#pragma once
// VisualEffect: the component that plays a VisualEffectAsset on a game object. It owns what
// one running effect needs (the values of the asset's exposed properties, the buffers the
// asset describes, one run-time system per system of the asset, a queue of events, a seed
// with its own random state and the effect's time), and is driven by the VFX manager once
// per frame while it is enabled.
//
// Stored form after the Behaviour part: m_Asset ("PPtr<VisualEffectAsset>"), m_StartSeed
// ("unsigned int"), m_ResetSeedOnPlay ("bool", meta flag 0x800000), alignment to 4,
// m_PropertySheet ("VFXPropertySheetSerializedBase").

#include <cstdint>

#include "Modules/VFX/Public/VFXExposedPropertyTable.h"
#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXPropertySheet.h"
#include "Modules/VFX/Public/VFXSystem.h"
#include "Runtime/BaseClasses/Behaviour.h"

class ComputeBuffer;
class VFXEventAttribute;
class VFXRenderer;
class VFXSpawnerSystem;

// xorshift128 over four words.
void SeedVFXRandom(uint32_t state[4], uint32_t seed);
uint32_t NextVFXRandom(uint32_t state[4]);

// The process-wide effect-seed generator. It holds the state of seed 0 until the class
// globals seed it from the calendar clock (seconds, truncated to 32 bits).
typedef uint64_t (*VFXCalendarClock)();
void SetVFXSeedCalendarClock(VFXCalendarClock clock); // null: the system clock
void InitializeVisualEffectGlobals();
void ResetVisualEffectSeedGenerator(); // back to the state of seed 0
uint32_t DrawVisualEffectSeed();

class VisualEffect : public Behaviour, public IVFXEffect, public IVFXSystemOwner
{
public:
    typedef Behaviour Super;

    VisualEffect(MemLabelId label, int creationMode);
    ~VisualEffect() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // IVFXEffect
    bool IsActiveInHierarchy() const override;
    int32_t GetAssetInstanceID() const override { return m_Asset.GetInstanceID(); }
    void PrepareUpdate() override;
    bool PreparesOnlyObjectsAndProcessors() const override { return true; }
    void UpdateFrame(float fixedDelta, float frameDelta, VFXCommandList& updateList, VFXCommandList& renderList) override;
    void EndUpdate() override {}
    bool NeedsEndUpdate() const override { return false; }
    void ReleaseAndClearRenderer() override;

    // IVFXSystemOwner
    VisualEffectAsset& GetAsset() override { return *m_CachedAsset; }
    MemLabelId GetMemLabel() const override { return GetMemoryLabel(); }
    size_t GetGPUBufferCount() const override { return m_GPUBuffers.size(); }
    ComputeBuffer* GetGPUBuffer(uint32_t index) override { return index < m_GPUBuffers.size() ? m_GPUBuffers[index] : nullptr; }
    size_t GetCPUBufferCount() const override { return m_CPUBufferData.size(); }
    VFXEventAttributeData* GetCPUBuffer(uint32_t index) override { return index < m_CPUBufferData.size() ? m_CPUBufferData[index] : nullptr; }
    VFXValueContainer& GetValues() override { return m_ExposedProperties.GetValues(); }
    Texture2D* GetBakedTexture() override { return m_BakedTexture; }
    uint32_t& GetBufferArgsHead(uint32_t bufferIndex) override { return m_BufferArgsHead[bufferIndex]; }
    Object* GetOwnerObject() override { return this; }

    VisualEffectAsset* GetCachedAsset() const { return m_CachedAsset; }
    VFXValueContainer& GetValueContainer() { return m_ExposedProperties.GetValues(); }
    VFXExposedPropertyTable& GetExposedProperties() { return m_ExposedProperties; }
    VFXPropertySheetSerializedBase& GetPropertySheet() { return m_PropertySheet; }

    // The full (re)initialisation with an asset (or none).
    void InitWithAsset(VisualEffectAsset* asset);
    // Time back to 0, a seed for the play (a new draw, or the start seed), "OnPlay" queued.
    void ResetSeedAndPlay();
    // Queues the event for the next simulated frame (only with an asset, while registered).
    void SendEvent(int32_t eventNameId);
    // The system with the asset index, or null.
    VFXSystem* FindSystemByIndex(uint32_t systemIndex) const;
    void Release();

    void SetAssetInstanceID(int32_t instanceID) { m_Asset.SetInstanceID(instanceID); }
    uint32_t GetStartSeed() const { return m_StartSeed; }
    void SetStartSeed(uint32_t seed) { m_StartSeed = seed; }
    bool GetResetSeedOnPlay() const { return m_ResetSeedOnPlay; }
    void SetResetSeedOnPlay(bool reset) { m_ResetSeedOnPlay = reset; }
    uint32_t GetCurrentSeed() const { return m_CurrentSeed; }
    const uint32_t* GetRandomState() const { return m_RandomState; }
    float GetTotalTime() const { return m_TotalTime; }
    bool IsCulled() const { return m_Culled; }
    void SetCulled(bool culled) { m_Culled = culled; }
    float GetPlayRate() const { return m_PlayRate; }
    size_t GetSystemCount() const { return m_SystemInstances.size(); }
    VFXSystem* GetSystem(size_t i) const { return m_SystemInstances[i]; }
    size_t GetPendingEventCount() const { return m_PendingEvents.size(); }
    const Vector3f& GetBoundsMin() const { return m_BoundsMin; }
    const Vector3f& GetBoundsMax() const { return m_BoundsMax; }

private:
    struct PendingEvent
    {
        int32_t nameId;
        VFXEventAttribute* attribute;
    };
    // The outermost frame being processed. A script callback inside it may destroy the
    // effect or its asset at once; the systems let go of meanwhile are kept here until the
    // frame's processing ends, since one of them is still running.
    struct FrameScope;

    void SetupValues();
    void CreateBuffers();
    void CreateSystems();
    void SetupRenderer();
    // The game object's renderer, added when there is none; null when it cannot be added.
    VFXRenderer* FindOrAddRenderer();
    VFXRenderer* GetRenderer() const;
    void InitSystemsAndPlay();
    // False when the effect was destroyed during the frame.
    bool ProcessFrame(bool updateBounds, bool simulate, VFXCommandList* updateList, VFXCommandList* renderList, float deltaTime);
    // The matrices the expressions need (into matrices, pointed at by the frame) and the
    // expressions' evaluation.
    void EvaluateFrameValues(VFXFrameData& frame, Matrix4x4f (&matrices)[2]);
    // The pending events and the systems' updates inside the frame scope; false when the
    // effect was destroyed during them.
    bool UpdateSystemsInScope(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList);
    // Handles the pending events, of which there are some. False when the frame was cut
    // short: the effect's systems were let go of during it.
    bool ProcessEvents(const VFXFrameData& frame, const FrameScope& scope, size_t retiredBefore);
    void UpdateBounds();
    void DestroySystems();
    void DestroyBuffers();
    void DestroyPendingEvents();
    void DestroyBakedTexture();

    PPtr<VisualEffectAsset> m_Asset;
    VisualEffectAsset* m_CachedAsset = nullptr;
    dynamic_array<ComputeBuffer*> m_GPUBuffers;
    dynamic_array<uint32_t> m_BufferArgsHead{kMemDynamicArray};
    dynamic_array<VFXEventAttributeData*> m_CPUBufferData;
    dynamic_array<VFXSystem*> m_SystemInstances;
    VFXPropertySheetSerializedBase m_PropertySheet;
    VFXExposedPropertyTable m_ExposedProperties;
    Texture2D* m_BakedTexture = nullptr;
    dynamic_array<PendingEvent> m_PendingEvents{kMemDynamicArray};
    FrameScope* m_FrameScope = nullptr;
    // Whether any system can report bounds; without one the bounds pass has nothing to do.
    bool m_SystemsReportBounds = false;
    // Whether a system may run a script callback, which can destroy the effect mid-frame.
    bool m_SystemsRunScripts = false;
    bool m_RegisteredWithManager = false;
    bool m_Culled = true;
    bool m_Paused = false;
    bool m_StepRequested = false;
    float m_PlayRate = 1.0f;
    Vector3f m_BoundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_BoundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    float m_TotalTime = 0.0f;
    uint32_t m_StartSeed = 0;
    uint32_t m_CurrentSeed = 0;
    bool m_ResetSeedOnPlay = true;
    uint32_t m_RandomState[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
};

void RegisterVisualEffectClass();
