#pragma once
// The VFX manager: the list of live effects, their per-frame simulation from
// "PostLateUpdate/VFXUpdate", the update and per-camera command lists, the frame's
// indirect-arguments table, the module's compute utilities (buffer copy, dead-list set-up,
// zero fill, particle sort) and the shared quad and cube index buffers.
//
// Stored form after the game-manager part: m_IndirectShader, m_CopyBufferShader,
// m_SortShader (PPtr<ComputeShader>), m_RenderPipeSettingsPath (string), m_FixedTimeStep,
// m_MaxDeltaTime (float).

#include <cstdint>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"

class Camera;
class ComputeBuffer;
class GfxBuffer;
class VisualEffectAsset;

// What the manager asks of an effect (the VisualEffect component implements it).
class IVFXEffect
{
public:
    virtual ~IVFXEffect() = default;
    virtual bool IsActiveInHierarchy() const = 0;
    virtual int32_t GetAssetInstanceID() const = 0;
    virtual void PrepareUpdate() = 0;
    // True for an effect whose PrepareUpdate does no more than resolve its values' object
    // references and drop its asset's cached task processors. While every registered
    // effect answers true and no value container holds an object reference and no task a
    // processor, the manager leaves out the preparation pass: it would change nothing.
    // The answer never changes for an effect.
    virtual bool PreparesOnlyObjectsAndProcessors() const { return false; }
    // The effect picks the fixed or the clamped delta from its asset's update mode.
    virtual void UpdateFrame(float fixedDelta, float clampedDelta, VFXCommandList& updateList, VFXCommandList& renderList) = 0;
    virtual void EndUpdate() = 0;
    // False for an effect whose EndUpdate does nothing: while no registered effect needs
    // it, the manager leaves out its last pass. The answer never changes for an effect.
    virtual bool NeedsEndUpdate() const { return true; }
    virtual void ReleaseAndClearRenderer() = 0;
};

struct VFXDispatchSize
{
    uint32_t x;
    uint32_t y;
};

// The parameter block of every sort command.
struct VFXSortParameters
{
    ComputeBuffer* input;
    ComputeBuffer* output;
    ComputeBuffer* deadCount;
    int32_t kernel;
    uint32_t dispatchX;
    uint32_t dispatchY;
    uint32_t elementCount;
    int32_t subArraySize; // -1: not set
};

// The whole fixed steps a frame takes and the carried remainder.
struct VFXFrameSteps
{
    float fixedDelta;
    float clampedDelta;
    float remainder;
};

enum VFXKernel : int
{
    kVFXKernelIndirectArgs,
    kVFXKernelCopyBuffer,
    kVFXKernelBitonicSort128,
    kVFXKernelBitonicSort1024,
    kVFXKernelBitonicSort4096,
    kVFXKernelBitonicPrePass,
    kVFXKernelMergePass,
    kVFXKernelMergeFinalPass,
    kVFXKernelInitDeadListBuffer,
    kVFXKernelZeroInitBuffer,
    kVFXKernelCount,
};

class VFXManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    VFXManager(MemLabelId label, int creationMode);
    ~VFXManager() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Forgets the cached kernel indices so that they are looked up again.
    void CheckConsistency() override;

    void RegisterEffect(IVFXEffect* effect);
    void UnregisterEffect(IVFXEffect* effect);
    // Effects that hold an asset's data, enabled or not: releasing an asset reaches them all.
    void AddAssetHolder(IVFXEffect* effect);
    void RemoveAssetHolder(IVFXEffect* effect);
    void ReleaseEffectsOfAsset(const VisualEffectAsset& asset);
    size_t GetEffectCount() const { return m_Effects.size(); }

    // One frame with the time manager's delta time.
    void Update();
    void UpdateWithDeltaTime(float deltaTime);
    void ProcessCamera(Camera* camera);
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }

    bool IsComputeReady();
    bool PrepareComputeKernels();
    bool CheckComputeSupport() const;
    int GetKernelIndex(VFXKernel kernel) const { return m_KernelIndex[kernel]; }

    // Steps for a frame delta with the current settings and remainder.
    static VFXFrameSteps ComputeFrameSteps(float deltaTime, float remainder, float fixedTimeStep, float maxDeltaTime, int maxStepsPerFrame);
    static int ComputeMaxStepsPerFrame(float maxDeltaTime, float fixedTimeStep);
    static VFXDispatchSize ComputeDispatchSize(uint32_t count);

    void CopyBuffer(ComputeBuffer* destination, uint32_t destinationOffset, ComputeBuffer* source, uint32_t sourceOffset, uint32_t words);
    void InitDeadListBuffer(ComputeBuffer* buffer, uint32_t count);
    void ZeroInitBuffer(ComputeBuffer* buffer, uint32_t words);
    void SortParticles(VFXCommandList& list, uint32_t firstKey, ComputeBuffer* input, ComputeBuffer* scratch, ComputeBuffer* output, uint32_t count,
                       ComputeBuffer* deadCount);
    GfxBuffer* GetQuadIndexBuffer();
    GfxBuffer* GetCubeIndexBuffer();
    ComputeBuffer* GetZeroCountBuffer();
    void ReleaseGraphicsResources();
    void OnGraphicsInitialized();

    VFXCommandList& GetUpdateCommands() { return m_UpdateCommands; }
    VFXCommandList& GetRenderCommands() { return m_RenderCommands; }
    VFXIndirectArgsTable& GetIndirectArgs() { return m_IndirectArgs; }
    uint32_t GetFrameIndex() const { return m_FrameIndex; }
    // Frames are counted by the updates that run compute work; tests step them directly.
    void SetFrameIndex(uint32_t frameIndex) { m_FrameIndex = frameIndex; }
    float GetTimeRemainder() const { return m_TimeRemainder; }
    int GetMaxStepsPerFrame() const { return m_MaxStepsPerFrame; }

    void SetShaders(ComputeShader* indirect, ComputeShader* copyBuffer, ComputeShader* sort);
    void SetTimeSettings(float fixedTimeStep, float maxDeltaTime);
    float GetFixedTimeStep() const { return m_FixedTimeStep; }
    float GetMaxDeltaTime() const { return m_MaxDeltaTime; }

private:
    static void RunIndirectArgsPass(VFXSystem* system, const void* parameters);
    static void RunSort(VFXSystem* system, const void* parameters);

    dynamic_array<IVFXEffect*> m_Effects;
    // How many entries of m_Effects need their EndUpdate.
    size_t m_EffectsNeedingEndUpdate = 0;
    // How many entries of m_Effects prepare more than objects and processors.
    size_t m_EffectsPreparingMore = 0;
    dynamic_array<IVFXEffect*> m_AssetHolders{kMemVFX};
    VFXCommandList m_UpdateCommands;
    VFXCommandList m_RenderCommands;
    VFXIndirectArgsTable m_IndirectArgs;
    PPtr<ComputeShader> m_IndirectShader;
    PPtr<ComputeShader> m_CopyBufferShader;
    PPtr<ComputeShader> m_SortShader;
    core::string m_RenderPipeSettingsPath;
    float m_FixedTimeStep = 1.0f / 60.0f;
    float m_MaxDeltaTime = 0.05f;
    int m_MaxStepsPerFrame = 3;
    int m_KernelIndex[kVFXKernelCount];
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    GfxBuffer* m_CubeIndexBuffer = nullptr;
    ComputeBuffer* m_ZeroCountBuffer = nullptr;
    float m_TimeRemainder = 0.0f;
    uint32_t m_FrameIndex = 0;
    Camera* m_CurrentCamera = nullptr;
    bool m_ReportedMissingCompute = false;
};

VFXManager* GetVFXManager();
// The class, with the hooks its type installs at registration and removes at clean-up.
void RegisterVFXManagerClass(void (*installHooks)() = nullptr, void (*removeHooks)() = nullptr);

// The shared index buffers' contents: quads v, v+2, v+1, v+1, v+2, v+3 (v = 4q) and the
// 36 indices of each 8-vertex cube.
void BuildVFXQuadIndices(uint16_t* indices, uint32_t quadCount);
void BuildVFXCubeIndices(uint16_t* indices, uint32_t cubeCount);
inline constexpr uint32_t kVFXQuadCount = 16384;
inline constexpr uint32_t kVFXCubeCount = 8192;
