#pragma once
// GPU particle systems: compute tasks (initialize, update, camera-sort update) over the
// particles in the owner's compute buffers, and outputs that draw them (points, lines,
// quads, cubes, mesh instances). Update only records commands; the manager runs them in
// key order later in the frame. Steps of one system: 0 counter resets, 1 source-attribute
// upload, 3 initialize, 4 + i update task i, U + 4 output material set-up, U + 5 dead-count
// and indirect-count copies, U + 6 event-count copies.

#include <cstdint>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSystem.h"

class Mesh;

class VFXParticleSystem : public VFXSystem
{
public:
    struct Output
    {
        Material* material = nullptr;
        bool indirect = false;
        int32_t firstArgsRecord = -1;
    };
    struct DrawArguments
    {
        uint32_t countOrOffset = 0;
        Mesh* mesh = nullptr;
        uint32_t subMeshMask = 0xFFFFFFFFu;
        int32_t code = 0;
    };

    VFXParticleSystem(IVFXSystemOwner& owner, uint32_t systemIndex);
    ~VFXParticleSystem() override;

    static bool Validate(const VFXSystemDesc& desc, IVFXSystemOwner& owner);

    void Init() override;
    void Update(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList) override;
    void CollectRenderItems(dynamic_array<VFXRenderItem>& items) override;
    VFXRenderCallback GetRenderCallback(Material* material, uint32_t taskIndex) override;
    void EncapsulateBounds(VFXBounds& bounds) override;
    bool ReportsBounds() const override { return true; }

    uint32_t GetSpawnedThisFrame() const { return m_NbSpawned; }
    uint32_t GetSpawnIndex() const { return m_SpawnIndex; }
    // The particles the tasks and draws cover: capacity with kill or GPU events, else the
    // particles spawned since Init.
    uint32_t GetParticleCount() const;
    uint32_t GetInitCount() const { return m_InitCount; }
    uint32_t GetUpdateCount() const { return m_UpdateCount; }
    const dynamic_array<Output>& GetOutputs() const { return m_Outputs; }
    // For a mesh output task: its mesh and sub-mesh mask, false when it draws nothing.
    bool InitRenderArgs(const VFXTaskDesc& task, Mesh*& mesh, uint32_t& mask) const;

private:
    struct UpdateStep
    {
        uint32_t index;
        bool withCamera;
    };

    static void ResetCounters(VFXSystem* system, const void* parameters);
    static void UploadSourceAttributes(VFXSystem* system, const void* parameters);
    static void InitializeSpawned(VFXSystem* system, const void* parameters);
    static void InitializeFromGPUEvents(VFXSystem* system, const void* parameters);
    static void RunUpdateTask(VFXSystem* system, const void* parameters);
    static void CopyDeadCount(VFXSystem* system, const void* parameters);
    static void CopyEventCount(VFXSystem* system, const void* parameters);
    static void OutputMaterialSetup(VFXSystem* system, const void* parameters);
    static void CopyIndirectCount(VFXSystem* system, const void* parameters);

    // Binds the task's values, buffers and the baked texture on kernel 0 of its shader.
    ComputeShader* BindComputeTask(const VFXTaskDesc& task);
    void RecordOutputs(VFXCommandList& list);

    uint32_t m_NbSpawned = 0;
    uint32_t m_SpawnIndex = 0;
    uint32_t m_Seed = 0;
    bool m_Culled = false;
    bool m_HasKill = false;
    bool m_IndirectDraw = false;
    bool m_ReadsGPUEvents = false;
    int32_t m_BoundsCenterValue = -1;
    int32_t m_BoundsSizeValue = -1;
    int32_t m_DeadList = -1;
    int32_t m_DeadListCount = -1;
    int32_t m_IndirectBuffer = -1;
    int32_t m_EventList = -1;
    int32_t m_AttributeBuffer = -1;
    int32_t m_SortBufferA = -1;
    int32_t m_SortBufferB = -1;
    int32_t m_SourceAttributeMapping = -1;
    uint32_t m_InitCount = 0;
    uint32_t m_UpdateCount = 0;
    uint32_t m_OutputCount = 0;
    dynamic_array<uint32_t> m_SpawnerInputs{kMemVFX};
    dynamic_array<VFXBufferCopyList> m_SourceCopyLists{kMemVFX};
    dynamic_array<uint32_t> m_SourceUpload{kMemVFX};
    dynamic_array<Output> m_Outputs{kMemVFX};
    dynamic_array<DrawArguments> m_RenderArgs{kMemVFX};
    dynamic_array<uint32_t> m_EventListOuts{kMemVFX};
};
