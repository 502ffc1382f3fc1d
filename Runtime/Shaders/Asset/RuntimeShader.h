#pragma once
// The runtime form of a shader: subshaders of passes, each normal pass with its render
// state values and one program per shader stage whose variants are loaded sub-programs.
// CreateRuntimeShaderChecked builds it from a shader's compiled description; the steps
// after the build decide what survives on the running device (use-pass copies, fallback
// subshaders, pass and subshader support), and PostLoad picks the active subshader, the
// subshader of each render path and the render queue.
//
// Passes and programs are shared (fallback copies and use passes hold further references)
// and reference counted atomically: render jobs read them while the main thread builds.

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Shaders/Asset/ShaderSubProgramLoader.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class Shader;
class ShaderPropertySheet;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct ShaderPassContext;
class GrabPassMap;
struct SerializedPass;
struct SerializedShader;

// True without a device or on the null device, which supports every program.
bool IsNullRendererRunning();
// Appends the keyword set unless the list already holds an equal one.
void AddUniqueKeywordSet(dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set);
struct SerializedShaderFloatValue;
struct SerializedShaderState;
struct SerializedSubShader;
template<class T>
class PPtr;

enum RuntimePassKind
{
    kRuntimePassNormal = 0,
    kRuntimePassUse = 1,
    kRuntimePassGrab = 2,
};

enum
{
    kRuntimeStageCount = 6, // 0 none, 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain
    kRuntimeStageVertex = 1,
    kRuntimeStageFragment = 2,
    kRenderPathCount = 6,
    kRenderPathNone = 6,
    kDefaultRenderQueue = 2000,
};

// Pass types, from a pass's light-mode tag.
enum RuntimePassType
{
    kPassTypeAlways = 0,
    kPassTypeVertex = 1,
    kPassTypeForwardBase = 4,
    kPassTypeForwardAdd = 5,
    kPassTypeShadowCaster = 8,
    kPassTypeOther = 13,
};

enum RuntimePassFlags
{
    kPassFlagSoftVegetation = 1 << 0,
    kPassFlagOnlyDirectional = 1 << 1,
};

// A render state value: a fixed number, or the current value of the property `name`.
// A property-bound value keeps 0 as its number.
struct RuntimeStateValue
{
    float value = 0.0f;
    int32_t name = -1;

    bool IsFixed(float number) const { return name == -1 && value == number; }
};

RuntimeStateValue ConvertStateValue(const SerializedShaderFloatValue& value);

struct RuntimeBlendTargetValues
{
    RuntimeStateValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colMask;
};

struct RuntimeStencilValues
{
    RuntimeStateValue comp{8.0f, -1}, pass, fail, zFail;
};

// One stage's variants, each with the keyword set it was compiled for.
class RuntimeProgram
{
public:
    RuntimeProgram(int expectedCount, int stage);
    RuntimeProgram(const RuntimeProgram&) = delete;
    RuntimeProgram& operator=(const RuntimeProgram&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the program and its variants.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Takes ownership. A variant whose device program exists but is not supported (on a
    // device other than the null device) is excluded and destroyed at once.
    void AddSubProgram(RuntimeSubProgram* subProgram);
    int GetSubProgramCount() const { return int(m_SubPrograms.size()); }
    RuntimeSubProgram& GetSubProgram(int index) const { return *m_SubPrograms[size_t(index)]; }
    const ShaderKeywordSet& GetVariantKeywords(int index) const { return m_VariantKeywords[size_t(index)]; }
    bool HasVariants() const { return m_HasVariants; }
    // Some variant carries SHADOWS_DEPTH, SHADOWS_SCREEN or SHADOWS_CUBE.
    bool HasShadowVariants() const;
    int GetStage() const { return m_Stage; }
    int GetSerializedIndex() const { return m_SerializedIndex; }
    void SetSerializedIndex(int index) { m_SerializedIndex = index; }

    // Index of the variant that best fits the enabled keywords (matched minus 16 per
    // keyword the draw did not enable; the first of equals), skipping excluded ones; -1
    // for none.
    int FindBestSubProgram(const ShaderKeywordSet& enabled) const;
    // The variant for the enabled keywords, from the cache or the best fit with its device
    // program made. status 2: the device rejected it; the enabled set (and, with
    // rejected given, the variant's own set, copied there) is excluded and nothing cached.
    RuntimeSubProgram* SelectSubProgram(const ShaderKeywordSet& enabled, ShaderKeywordSet* rejected, int& status);
    // Adds the set to the excluded sets when new.
    void Exclude(const ShaderKeywordSet& set);
    dynamic_array<ShaderKeywordSet> CopyExcludedKeywords() const;
    // Takes out every variant whose keyword set is in the list (the last one moves into
    // its place) and empties the cache; true when any went.
    bool RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& sets);

private:
    ~RuntimeProgram();
    int FindBestLocked(const ShaderKeywordSet& enabled) const;

    std::atomic<int> m_RefCount{1};
    // Guards the variant lists and the selection cache; render jobs select while the
    // main thread may remove variants. Removed variants live on until the program goes,
    // so a pointer handed out never dangles.
    mutable SpinLock m_VariantLock;
    std::unordered_map<ShaderKeywordSet, RuntimeSubProgram*, ShaderKeywordSetHash> m_Cache;
    dynamic_array<RuntimeSubProgram*> m_Retired{kMemShader};
    mutable SpinLock m_ExclusionLock;
    dynamic_array<RuntimeSubProgram*> m_SubPrograms{kMemShader};
    dynamic_array<ShaderKeywordSet> m_VariantKeywords{kMemShader};
    dynamic_array<ShaderKeywordSet> m_Excluded{kMemShader};
    int m_SerializedIndex = -1;
    int m_Stage = 0;
    bool m_HasVariants = false;
};

// The device states a pass state resolves to for one state key.
struct RuntimeStateRecord
{
    int32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

// What a caller may put in place of parts of a pass's render state: bit 0 the blend
// state, bit 1 the raster state, bit 2 the depth state, bit 3 the stencil state and
// reference.
struct RuntimeStateOverride
{
    uint32_t mask = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int stencilRef = 0;
};

enum
{
    kSelectAccepted = 0,
    kSelectUseErrorPrograms = 1,
    kSelectSkipDraw = 2,
    kMaxSelectionRetries = 10,
};

class RuntimePass;

// A normal pass's render state values and programs.
struct RuntimePassState
{
    RuntimePassState() = default;
    RuntimePassState(const RuntimePassState&) = delete;
    RuntimePassState& operator=(const RuntimePassState&) = delete;
    ~RuntimePassState();

    // A program without variants marks the state broken and is not kept; otherwise the
    // slot takes a reference.
    void SetProgram(int stage, RuntimeProgram* program);
    RuntimeProgram* GetProgram(int stage) const { return programs[stage]; }

    // Resolves the render state against the two sheets (the first wins) into device states.
    void ResolveRenderState(GfxDevice& device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, RuntimeStateRecord& record) const;
    // False when a record with the key exists; otherwise resolves and keeps a new one.
    bool CreateStateRecord(int key, const ShaderPropertySheet* first, const ShaderPropertySheet* second);
    // The record of the key, else the first; false without any record.
    bool FindStateRecord(int key, RuntimeStateRecord& record) const;
    int GetStateRecordCount() const;
    // Chooses the variant of every stage: kSelectAccepted, kSelectUseErrorPrograms or
    // kSelectSkipDraw (both of the latter place the error shader's programs in out).
    int SelectSubPrograms(const Shader* shader, const ShaderKeywordSet& enabled, RuntimeSubProgram* out[kRuntimeStageCount]);

    RuntimeProgram* programs[kRuntimeStageCount] = {};
    bool broken = false;
    // Dynamic property ids the render state is bound to; dynamic when one of them is not
    // declared by the shader (the state is then resolved at every application).
    dynamic_array<int32_t> dependentNames{kMemShader};
    bool dynamic = false;

    RuntimeBlendTargetValues rtBlend[8];
    RuntimeStateValue alphaToMask;
    bool separateBlend = false;
    RuntimeStateValue zWrite, zTest;
    RuntimeStateValue culling, offsetUnits, offsetFactor, zClip{1.0f, -1};
    RuntimeStateValue stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1};
    RuntimeStencilValues stencilOp, stencilOpFront, stencilOpBack;
    RuntimeStateValue stencilRef;
    int32_t gpuProgramID = -1;
    int32_t passType = 0;
    bool hasShadowVariants = false;
    dynamic_array<ShaderKeywordSet> excludedKeywords{kMemShader};
    mutable SpinLock excludedLock;

private:
    dynamic_array<RuntimeStateRecord> m_Records{kMemShader};
    mutable SpinLock m_RecordLock;
};

class RuntimePass
{
public:
    explicit RuntimePass(int kind) : m_Kind(kind) {}
    RuntimePass(const RuntimePass&) = delete;
    RuntimePass& operator=(const RuntimePass&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the pass (its state releases its programs).
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Unsupported passes print why when the reason is a missing program stage.
    bool IsSupported(const char* shaderName) const;
    // Pass type and flags from the tags.
    void ComputeTypeAndFlags();
    // Inserts in ascending order, each id once.
    void AddPropertyDependency(int32_t name);

    int GetKind() const { return m_Kind; }
    int GetPassType() const { return m_State.passType; }

    // Binds the pass for a draw: programs for the context's keywords with the material's
    // and the context's values, then the render state of the state key. The chosen
    // vertex program's channel mask; 0xFFFFFFFF for grab and use passes and skipped draws.
    // With a writable context a grab pass puts its texture on the context's sheet: the
    // one the render loop prepared in grabs, or one grabbed now without a map.
    uint32_t ApplyPass(int stateKey, const ShaderPropertySheet* material, const ShaderPassContext& context, const Shader* shader,
                       RuntimeSubProgram* out[kRuntimeStageCount] = nullptr, const RuntimeStateOverride* override = nullptr)
    {
        return Apply(stateKey, material, context, nullptr, shader, out, override, nullptr);
    }
    uint32_t ApplyPass(int stateKey, const ShaderPropertySheet* material, ShaderPassContext& context, const Shader* shader,
                       RuntimeSubProgram* out[kRuntimeStageCount] = nullptr, const RuntimeStateOverride* override = nullptr,
                       GrabPassMap* grabs = nullptr)
    {
        return Apply(stateKey, material, context, &context, shader, out, override, grabs);
    }
    // XXH32 of the pass's identity, the keywords and the values that each stage's best
    // variant for the keywords reads from the sheet: passes drawing alike hash alike.
    uint32_t ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet& sheet) const;
    ShaderTagID GetTag(ShaderTagID name) const;

    RuntimePassState m_State;
    core::string m_Name;
    int32_t m_PassFlags = 0;
    SerializedTagMap m_Tags;
    int32_t m_GrabTextureName = -1; // -1 for the default grab texture
    dynamic_array<int32_t> m_PropertyDependencies{kMemShader};
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;

private:
    ~RuntimePass() = default;
    uint32_t Apply(int stateKey, const ShaderPropertySheet* material, const ShaderPassContext& context, ShaderPassContext* writable, const Shader* shader,
                   RuntimeSubProgram* out[kRuntimeStageCount], const RuntimeStateOverride* override, GrabPassMap* grabs);

    int m_Kind;
    std::atomic<int> m_RefCount{1};
};

class RuntimeShader;

class RuntimeSubShader
{
public:
    RuntimeSubShader() = default;
    RuntimeSubShader(const RuntimeSubShader&) = delete;
    RuntimeSubShader& operator=(const RuntimeSubShader&) = delete;
    ~RuntimeSubShader();

    // Takes the caller's reference.
    void AddPass(RuntimePass* pass);
    // Copies (with a reference each) the passes of the shader's first subshader whose
    // names match, ignoring ASCII case; the number copied.
    int CopyPassesNamed(const RuntimeShader& shader, const char* passName);
    // A copy sharing the passes of a fallback shader's subshader.
    void CopyFrom(const RuntimeSubShader& other);
    // Entry v-1 holds the first pass whose light mode has tag id v (passes without one
    // count as "SRPDEFAULTUNLIT").
    void BuildLightModePassTable();
    // Drops unsupported passes (and passes of the same type or render path); false when the
    // subshader cannot run.
    bool Validate(const char* shaderName);
    // Render-path mask, lighting and shadow flags, queue.
    void Analyze(const char* shaderName, int32_t instanceID);

    int GetPassCount() const { return int(m_Passes.size()); }
    RuntimePass& GetPass(int index) const { return *m_Passes[size_t(index)]; }
    int FindFirstPassWithLightMode(ShaderTagID lightMode) const;

    dynamic_array<RuntimePass*> m_Passes{kMemShader};
    dynamic_array<int16_t> m_LightModeTable{kMemShader};
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    // From the per-material buffer analysis: the per-draw buffer layout and the status (1
    // until analysed, 0 when compatible).
    PerDrawBufferLayout m_PerDrawLayout{};
    int32_t m_PerDrawStatus = 1;
    int32_t m_RenderPathMask = 0;
    bool m_FromFallback = false;
    bool m_HasForwardAddPass = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddNeedsShadows = false;
    bool m_UsesLegacyLightingPaths = false;
    bool m_CastsShadows = true;
    int32_t m_FirstShadowCasterPass = -1;
    int32_t m_Queue = -1;

private:
    void RemovePassAt(int index);
};

class RuntimeShader
{
public:
    RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;
    ~RuntimeShader();

    // Appends the subshaders of the fallback shader (looked up by name), marked as copies.
    void ApplyFallback(dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly);
    // Reports dependencies whose shader is missing, validates the subshaders and analyses
    // which properties the render states read.
    void ResolveDependencies(dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly);
    // Moves unsupported subshaders to the removed list.
    void ValidateSubShaders();
    void FreeRemovedSubShaders();
    void PostLoad(const Shader* shader);

    // The tag's value on the active subshader, or (activeOnly false) on the first subshader
    // that has the tag; 0 for none.
    ShaderTagID GetTag(ShaderTagID name, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    // The shader name recorded for the dependency name; null for none.
    const char* FindDependency(const char* name) const;

    // Resolves and keeps the state record of the key on every pass.
    void CreateStateRecords(int key, const ShaderPropertySheet* first, const ShaderPropertySheet* second);
    // 0 when no render state reads a property; else the hash of the values of the state
    // properties as the two sheets give them.
    int ComputeStateKey(const ShaderPropertySheet* first, const ShaderPropertySheet* second) const;

    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    RuntimeSubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
    const ShaderPropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
    ShaderPropertySheet& GetDefaultProperties() { return *m_DefaultProperties; }

    dynamic_array<RuntimeSubShader*> m_SubShaders{kMemShader};
    dynamic_array<RuntimeSubShader*> m_RemovedSubShaders{kMemShader};
    int32_t m_RenderPathSubShaders[kRenderPathCount] = {-1, -1, -1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = kDefaultRenderQueue;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    uint32_t m_BatchingMode = 0;
    bool m_UsesLegacyLightingPaths = false;
    dynamic_array<int32_t> m_StatePropertyNames{kMemShader};
    ShaderPropertySheet* m_DefaultProperties;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<std::pair<core::string, core::string>> m_Dependencies{kMemShader};

private:
    void AnalyzeStateProperties(RuntimePassState& state);
};

// The queue value of a "QUEUE" tag ("Transparent-1", "alphatest+5", "Overlay"); false when
// it names no queue.
bool ParseRenderQueue(const char* value, int& queue);

// The render path a pass type serves (0 to 5), 6 for types outside the render-path mask.
int RenderPathOfPassType(int passType);

// The process-wide render pipeline name compared against "RenderPipeline" tags.
void SetGlobalRenderPipelineName(const char* name);
const core::string& GetGlobalRenderPipelineName();

// Builds the runtime shader of a description. Unless searchListOnly (a baked shader), the
// dependency list is emptied first and name lookups go through the script mapper; with it
// they search only the list. Null, with a console error unless the description asks for
// silence, when no subshader suits the device.
RuntimeShader* CreateRuntimeShaderChecked(const SerializedShader& description, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly, Shader* shader);
RuntimeShader* CreateRuntimeShader(const SerializedShader& description, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly, Shader* shader);
