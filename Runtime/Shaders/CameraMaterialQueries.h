#pragma once
// What camera rendering asks of materials and shaders: the sky's passes and their light
// modes, applying a pass, and, for the render loop, a material's shader, render queues,
// the replacement subshader and its batching words. The material system installs the
// real answers; without it no object is a material and every draw takes the default
// queue, so a camera still clears and walks its loop.

#include <cstdint>

class GpuProgramParamSet;
class GrabPassMap;
class Material;
class Object;
class Shader;
class SharedMaterialData;
struct ShaderPassContext;

inline constexpr int kDefaultShaderRenderQueue = 2000;

// The subshaders a shader offers the render loops, by lighting path.
enum ShaderLightingSubShader : int
{
    kSubShaderVertexLit = 0,            // vertex-lit, objects without a baked lightmap
    kSubShaderVertexLitLightmapped = 1, // vertex-lit, objects with one
    kSubShaderForward = 2,
    kSubShaderLegacyDeferred = 3, // the light pre-pass's PREPASSBASE / PREPASSFINAL passes
    kSubShaderDeferred = 4,       // DEFERRED passes
};

// Flags of a subshader the forward loop reads.
enum ShaderSubShaderFlags : uint32_t
{
    kSubShaderForwardBaseOnlyDirectional = 1u << 0,
    kSubShaderHasForwardAdd = 1u << 1,
    kSubShaderForwardAddNeedsShadows = 1u << 2,
};

// One pass of a subshader as the render loops see it.
struct ShaderPassDescription
{
    const void* pass = nullptr; // the pass's identity: compared, never read
    int lightMode = 0;          // 0 ALWAYS, 1 VERTEX, 2 VERTEXLM, 4 FORWARDBASE, 5 FORWARDADD, ...
    int kind = 0;               // 0 plain, 1 use, 2 grab
    uint32_t flags = 0;         // bit 0: drawn only with soft vegetation on
    int32_t grabTextureName = -1; // a grab pass's texture name; -1 for the default texture
    bool hasInstancingVariant = false;           // programs for "INSTANCING_ON"
    bool hasProceduralInstancingVariant = false; // programs for "PROCEDURAL_INSTANCING_ON"
};

// The parameter sets of the programs an applied pass chose, one per stage (null where a
// stage has none): what the pass's instanced layout is built from, so equal sets give
// an equal layout.
struct PassProgramSets
{
    static constexpr int kStageCount = 6;
    const GpuProgramParamSet* stages[kStageCount] = {};

    bool operator==(const PassProgramSets& other) const
    {
        for (int i = 0; i < kStageCount; ++i)
            if (stages[i] != other.stages[i])
                return false;
        return true;
    }
    bool operator!=(const PassProgramSets& other) const { return !(*this == other); }
};

inline constexpr int kShaderPassKindGrab = 2;
inline constexpr int kShaderPassLightModeShadowCaster = 8;

// What applying a pass for a draw gave: the channels the program reads, or none.
inline constexpr uint32_t kPassNotApplied = 0xFFFFFFFFu;

class CameraMaterialQueries
{
public:
    virtual ~CameraMaterialQueries() = default;

    // The object as a material, or null.
    virtual Material* AsMaterial(Object* object) = 0;
    virtual int GetPassCount(Material& material) = 0;
    // Whether one of the shader's subshaders has a lit pass (VERTEX, FORWARDBASE,
    // FORWARDADD, PREPASSBASE or PREPASSFINAL).
    virtual bool HasLitPasses(Material& material) = 0;
    // The light-mode index of a pass of the active subshader (0 ALWAYS, 1 VERTEX,
    // 4 FORWARDBASE, ...), and whether it is a plain pass (not a grab or use pass).
    virtual int GetPassLightMode(Material& material, int pass) = 0;
    virtual bool IsPlainPass(Material& material, int pass) = 0;
    // Applies the pass with the material's keywords added to the context; false when it
    // was not applied.
    virtual bool ApplyPass(Material& material, int pass, ShaderPassContext& context) = 0;
    // The first pass of the active subshader whose tag `name` has the value `value`, or -1.
    virtual int FindPassWithTagValue(Material&, const char*, const char*) { return -1; }

    // A counted reference on the material's shared data (released by the caller), or null.
    virtual SharedMaterialData* AcquireMaterialData(Material&) { return nullptr; }
    virtual Shader* GetShader(const SharedMaterialData& material) = 0;
    virtual int GetShaderRenderQueue(const Shader* shader) = 0;
    // The replacement shader's subshader whose tag value matches the material's shader,
    // or -1.
    virtual int FindReplacementSubShader(const Shader* replacement, const SharedMaterialData& material, int32_t tag) = 0;
    // The subshader's own queue, or -1 when it takes the shader's.
    virtual int GetSubShaderRenderQueue(const Shader* shader, int subShader) = 0;
    virtual uint32_t GetBatchingIndex(const SharedMaterialData&) { return 0; }
    virtual bool IsInstancingEnabled(const SharedMaterialData&) { return false; }

    // The forward loop's view of a shader. The subshader the shader uses for a lighting
    // path (ShaderLightingSubShader), or -1.
    virtual int GetLightingSubShader(const Shader*, int) { return -1; }
    // The subshader the shader runs on this device.
    virtual int GetActiveSubShader(const Shader*) { return 0; }
    virtual uint32_t GetSubShaderFlags(const Shader*, int) { return 0; }
    virtual int GetSubShaderPassCount(const Shader*, int) { return 0; }
    // False for a subshader or pass that does not exist.
    virtual bool GetPassDescription(const Shader*, int, int, ShaderPassDescription&) { return false; }
    // The shadow caster pass a subshader draws depth with: its own ShadowCaster pass, or,
    // when it names none, the first one of another of the shader's subshaders (those its
    // fallback brought); false when there is none or the subshader casts no shadows.
    virtual bool FindShadowCasterPass(const Shader* shader, int subShader, int& passSubShader, int& pass)
    {
        const int count = GetSubShaderPassCount(shader, subShader);
        for (int p = 0; p < count; ++p)
        {
            ShaderPassDescription description;
            if (GetPassDescription(shader, subShader, p, description) && description.lightMode == kShaderPassLightModeShadowCaster)
            {
                passSubShader = subShader;
                pass = p;
                return true;
            }
        }
        return false;
    }
    // Whether the material turns off passes of this light mode.
    virtual bool IsPassDisabled(const SharedMaterialData&, int) { return false; }
    // Whether a subshader of the shader is tagged to receive no projectors.
    virtual bool IgnoresProjector(const Shader*) { return false; }
    // A number that orders shaders the same way every run (the shader's instance ID).
    virtual int32_t GetShaderOrder(const Shader*) { return 0; }
    // Applies pass `pass` of subshader `subShader` for a draw with the material's data,
    // its keywords added to the context's for the call only; the channels the pass's
    // program reads, or kPassNotApplied. A grab pass binds its texture from the render
    // loop's grab set when there is one.
    virtual uint32_t ApplyMaterialPass(const SharedMaterialData&, const Shader*, int, int, ShaderPassContext&, GrabPassMap*) { return kPassNotApplied; }
    // ApplyMaterialPass that also reports the parameter sets of the programs it chose;
    // without programs to report every stage is null.
    virtual uint32_t ApplyMaterialPassWithPrograms(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                                                   GrabPassMap* grabs, PassProgramSets& programs)
    {
        programs = PassProgramSets();
        return ApplyMaterialPass(material, shader, subShader, pass, context, grabs);
    }
};

inline CameraMaterialQueries*& CameraMaterialQueriesSlot()
{
    static CameraMaterialQueries* s_Queries = nullptr;
    return s_Queries;
}
// Null while no material system is installed.
inline CameraMaterialQueries* GetCameraMaterialQueries() { return CameraMaterialQueriesSlot(); }
inline void SetCameraMaterialQueries(CameraMaterialQueries* queries) { CameraMaterialQueriesSlot() = queries; }
