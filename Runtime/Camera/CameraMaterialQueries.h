#pragma once
// What camera rendering asks of materials and shaders: the sky's passes and their light
// modes, applying a pass, and, for the render loop, a material's shader, render queues,
// the replacement subshader and its batching words. The material system installs the
// real answers; without it no object is a material and every draw takes the default
// queue, so a camera still clears and walks its loop.

#include <cstdint>

class Material;
class Object;
class Shader;
class SharedMaterialData;
struct ShaderPassContext;

inline constexpr int kDefaultShaderRenderQueue = 2000;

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

    virtual Shader* GetShader(const SharedMaterialData& material) = 0;
    virtual int GetShaderRenderQueue(const Shader* shader) = 0;
    // The replacement shader's subshader whose tag value matches the material's shader,
    // or -1.
    virtual int FindReplacementSubShader(const Shader* replacement, const SharedMaterialData& material, int32_t tag) = 0;
    // The subshader's own queue, or -1 when it takes the shader's.
    virtual int GetSubShaderRenderQueue(const Shader* shader, int subShader) = 0;
    virtual uint32_t GetBatchingIndex(const SharedMaterialData&) { return 0; }
    virtual bool IsInstancingEnabled(const SharedMaterialData&) { return false; }
};

inline CameraMaterialQueries*& CameraMaterialQueriesSlot()
{
    static CameraMaterialQueries* s_Queries = nullptr;
    return s_Queries;
}
// Null while no material system is installed.
inline CameraMaterialQueries* GetCameraMaterialQueries() { return CameraMaterialQueriesSlot(); }
inline void SetCameraMaterialQueries(CameraMaterialQueries* queries) { CameraMaterialQueriesSlot() = queries; }
