#pragma once
// VisualEffectAsset: the loaded, read-only form of one compiled visual effect. It holds the
// expressions that compute every value, their defaults, the exposed names, the GPU and CPU
// buffer descriptions, the events and one description per system with its tasks.
//
// Stored form after the name: m_Infos (VisualEffectInfo: m_Expressions {m_Expressions
// vector of 24-byte records, pad, m_NeedsLocalToWorld, m_NeedsWorldToLocal, pad},
// m_PropertySheet, m_ExposedExpressions, m_Buffers, m_CPUBuffers, m_Events, each a vector
// then pad, m_RuntimeVersion, m_RendererSettings, m_CullingFlags, m_UpdateMode), m_Systems
// (vector of VFXSystemDesc), pad. Names are stored as strings and kept as property ids.
// Only runtime version 5 is kept; any other version empties the compiled data after the
// read.

#include <cstddef>
#include <cstdint>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXPropertySheet.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialization/TransferFwd.h"

inline constexpr uint32_t kVFXRuntimeVersion = 5;

class Texture2D;
class VFXBakedTextureBuilder;
struct VFXFrameData;
struct VFXMainCameraData;

struct VFXMapping
{
    int32_t nameId = -1;
    int32_t index = -1;
};

struct VFXLayoutOffset
{
    uint32_t bucket = 0;
    uint32_t structure = 0;
    uint32_t element = 0;
};

struct VFXLayoutElementDesc
{
    int32_t name = -1;
    int32_t type = 0;
    VFXLayoutOffset offset;
};

struct VFXBufferDesc
{
    dynamic_array<VFXLayoutElementDesc> layout{kMemVFX};
    uint32_t capacity = 0;
};

// One compute buffer per effect instance: size elements of stride bytes.
struct VFXGPUBufferDesc : VFXBufferDesc
{
    int32_t type = 0;
    uint32_t size = 0;
    uint32_t stride = 0;
};

// capacity records of stride words; initialData holds capacity x stride words or none.
struct VFXCPUBufferDesc : VFXBufferDesc
{
    uint32_t stride = 0;
    dynamic_array<uint32_t> initialData{kMemVFX};
};

struct VFXEventDesc
{
    int32_t name = -1;
    dynamic_array<uint32_t> playSystems{kMemVFX};
    dynamic_array<uint32_t> stopSystems{kMemVFX};
};

struct VFXRendererSettings
{
    int32_t motionVectorGenerationMode = 0;
    int32_t shadowCastingMode = 0;
    bool receiveShadows = false;
    int32_t reflectionProbeUsage = 0;
    int32_t lightProbeUsage = 0;
};

enum VFXSystemType : int32_t
{
    kVFXSystemSpawner = 0,
    kVFXSystemParticle = 1,
    kVFXSystemMesh = 2,
};

enum VFXSystemFlags : int32_t
{
    kVFXSystemHasKill = 1 << 0,
    kVFXSystemIndirectDraw = 1 << 1,
    kVFXSystemReadsGPUEvents = 1 << 2,
};

enum VFXTaskType : int32_t
{
    kVFXTaskKindMask = 0x70000000,
    kVFXTaskSpawnerKind = 0x10000000,
    kVFXTaskInitializeKind = 0x20000000,
    kVFXTaskUpdateKind = 0x30000000,
    kVFXTaskOutputKind = 0x40000000,

    kVFXSpawnerConstantRate = 0x10000000,
    kVFXSpawnerBurst = 0x10000001,
    kVFXSpawnerPeriodicBurst = 0x10000002,
    kVFXSpawnerVariableRate = 0x10000003,
    kVFXSpawnerCustomCallback = 0x10000004,
    kVFXSpawnerSetAttribute = 0x10000005,
    kVFXTaskInitialize = 0x20000000,
    kVFXTaskUpdate = 0x30000000,
    kVFXTaskCameraSortUpdate = 0x30000001,
    kVFXTaskOutputPoint = 0x40000000,
    kVFXTaskOutputLine = 0x40000001,
    kVFXTaskOutputQuad = 0x40000002,
    kVFXTaskOutputCube = 0x40000003,
    kVFXTaskOutputMesh = 0x40000004,
};

// A task's resolved processor, filled on first use through
// VisualEffectAsset::CacheTaskProcessor and dropped once per frame; not stored. A copy
// starts empty and resolves again on first use. The filled slots are counted process-wide,
// so that the VFX manager can leave out its preparation pass while none holds anything.
class VFXCachedProcessor
{
public:
    VFXCachedProcessor() = default;
    VFXCachedProcessor(const VFXCachedProcessor&) {}
    VFXCachedProcessor(VFXCachedProcessor&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    VFXCachedProcessor& operator=(const VFXCachedProcessor& other)
    {
        if (this != &other)
            Reset();
        return *this;
    }
    VFXCachedProcessor& operator=(VFXCachedProcessor&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Object = other.m_Object;
            other.m_Object = nullptr;
        }
        return *this;
    }
    ~VFXCachedProcessor() { Reset(); }

    operator Object*() const { return m_Object; }
    void Set(Object* object);
    void Reset()
    {
        if (m_Object != nullptr)
            Set(nullptr);
    }

    // The slots holding a processor now, in every asset.
    static size_t GetFilledCount();

private:
    Object* m_Object = nullptr;
};

struct VFXTaskDesc
{
    int32_t type = 0;
    dynamic_array<VFXMapping> buffers{kMemVFX};
    dynamic_array<VFXMapping> values{kMemVFX};
    dynamic_array<VFXMapping> params{kMemVFX};
    PPtr<NamedObject> processor;
    VFXCachedProcessor cachedProcessor;
};

struct VFXSystemDesc
{
    int32_t type = 0;
    int32_t flags = 0;
    uint32_t capacity = 0;
    uint32_t layer = 0;
    dynamic_array<VFXMapping> buffers{kMemVFX};
    dynamic_array<VFXMapping> values{kMemVFX};
    dynamic_array<VFXTaskDesc> tasks{kMemVFX};
};

// One expression as the evaluation walks it. A product, quotient, sum or difference of
// single floats whose operands lie in the list carries its op and the words of its result
// and operands, looked up once; every other expression has op 0 and is evaluated from the
// list.
struct VFXEvaluationStep
{
    int32_t op = 0;
    uint32_t result = 0;
    uint32_t a = 0;
    uint32_t b = 0;
};

struct VFXExpressionContainer
{
    dynamic_array<VFXExpression> m_Expressions{kMemVFX};
    bool m_NeedsLocalToWorld = false;
    bool m_NeedsWorldToLocal = false;
    // Derived after every read, not stored: the curve bakes (op 44) and gradient bakes (op 45),
    // and whether any expression reads the main camera (ops 64-69), which is looked up only then.
    // Evaluation is skipped when no expression computes anything (only values, ops 0 and 1).
    int32_t curveBakeCount = 0;
    int32_t gradientBakeCount = 0;
    bool readsMainCamera = false;
    bool computesValues = true;
    // Also derived: one step per expression, and one past the highest word a step with an op
    // names. The steps are walked only while there is one per expression and the values hold
    // that many words; otherwise every index is checked as the list is walked. Code that
    // edits expressions in place calls CountBakes again: a step left from before still
    // stays inside the values, but computes what the old expression did.
    dynamic_array<VFXEvaluationStep> evaluationSteps{kMemVFX};
    uint32_t evaluationStepWords = 0;

    // Derives the counts and the steps from the expressions.
    void CountBakes();
    void Clear();

    // Every expression in order, each from the values its operands name; curves and
    // gradients bake into bakedTexture (when there is one) after the last expression.
    void Evaluate(VFXValueContainer& values, const VFXFrameData& frame, const VFXMainCameraData& camera, bool linearColorSpace, Texture2D* bakedTexture) const;
    // One expression; false when its op is unknown or its operands do not fit the values.
    bool EvaluateOne(size_t index, VFXValueContainer& values, const VFXFrameData& frame, const VFXMainCameraData& camera, VFXBakedTextureBuilder& builder) const;

private:
    // The steps alone, as CountBakes derives them.
    void ResolveEvaluationSteps();
};

struct VisualEffectInfo
{
    dynamic_array<VFXCPUBufferDesc> m_CPUBuffers{kMemVFX};
    dynamic_array<VFXGPUBufferDesc> m_Buffers{kMemVFX};
    dynamic_array<VFXEventDesc> m_Events{kMemVFX};
    VFXRendererSettings m_RendererSettings;
    int32_t m_CullingFlags = 3;
    int32_t m_UpdateMode = 0;
    dynamic_array<VFXMapping> m_ExposedExpressions{kMemVFX};
    VFXExpressionContainer m_Expressions;
    VFXAssetPropertySheet m_PropertySheet;
    uint32_t m_RuntimeVersion = 0;
};

class VFXValueContainer;

class VisualEffectAsset : public NamedObject
{
public:
    typedef NamedObject Super;

    VisualEffectAsset(MemLabelId label, int creationMode);
    ~VisualEffectAsset() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Asks the VFX manager, when there is one, to release every effect that uses the asset.
    void CleanupBeforeDestroy() override;

    VisualEffectInfo& GetInfos() { return m_Infos; }
    const VisualEffectInfo& GetInfos() const { return m_Infos; }
    dynamic_array<VFXSystemDesc>& GetSystems() { return m_Systems; }
    const dynamic_array<VFXSystemDesc>& GetSystems() const { return m_Systems; }
    const VFXSystemDesc& GetSystem(uint32_t index) const { return m_Systems[index]; }
    const VFXEventAttributeData& GetEventAttributeTemplate() const { return m_EventAttributeTemplate; }

    void InitializeValueContainer(VFXValueContainer& values) const;
    // Drops every task's cached processor, so that the next use resolves it again. The
    // tasks are not walked when no processor was cached anywhere since this asset last
    // dropped them: every effect of a shared asset calls this each frame.
    void InvalidateTaskProcessors();
    // Stores a task's resolved processor; the one place a processor is cached.
    static void CacheTaskProcessor(const VFXTaskDesc& task, Object* processor);
    void BuildEventAttributeTemplate();

private:
    // Keeps runtime version 5; empties the compiled data of any other.
    void AfterRead();

    VisualEffectInfo m_Infos;
    dynamic_array<VFXSystemDesc> m_Systems{kMemVFX};
    VFXEventAttributeData m_EventAttributeTemplate;
    // The count of processors cached process-wide when this asset last dropped its own;
    // none yet at first, so the first call walks the tasks.
    uint64_t m_InvalidatedAtCacheCount = ~uint64_t(0);
};

void RegisterVisualEffectAssetClass();
