/*
 * Declares the engine's implementation of the camera's material interface, with one group of
 * queries on live materials and one on acquired records and shaders. The two differ in which
 * subshader they use: the first mostly follows the material's active subshader, while the second
 * takes an index where it needs one. The class adds no data of its own, so one shared instance is
 * enough.
 */
#pragma once
// What camera rendering asks of materials and shaders, answered by the real materials and
// runtime shaders; the module installs it with SetCameraMaterialQueries.

#include "Runtime/Shaders/CameraMaterialQueries.h"

class EngineCameraMaterialQueries : public CameraMaterialQueries
{
public:
    Material* AsMaterial(Object* object) override;
    int GetPassCount(Material& material) override;
    bool HasLitPasses(Material& material) override;
    int GetPassLightMode(Material& material, int pass) override;
    bool IsPlainPass(Material& material, int pass) override;
    // True when the pass was bound; a bad index gives false.
    bool ApplyPass(Material& material, int pass, ShaderPassContext& context) override;
    int FindPassWithTagValue(Material& material, const char* name, const char* value) override;

    // Returns a counted reference that the caller has to release.
    SharedMaterialData* AcquireMaterialData(Material& material) override;
    Shader* GetShader(const SharedMaterialData& material) override;
    int GetShaderRenderQueue(const Shader* shader) override;
    // The material's override of the tag wins over its shader's tag.
    int FindReplacementSubShader(const Shader* replacement, const SharedMaterialData& material, int32_t tag) override;
    int GetSubShaderRenderQueue(const Shader* shader, int subShader) override;
    bool IsInstancingEnabled(const SharedMaterialData& material) override;

    int GetLightingSubShader(const Shader* shader, int path) override;
    int GetActiveSubShader(const Shader* shader) override;
    uint32_t GetSubShaderFlags(const Shader* shader, int subShader) override;
    int GetSubShaderPassCount(const Shader* shader, int subShader) override;
    bool GetPassDescription(const Shader* shader, int subShader, int pass, ShaderPassDescription& out) override;
    // On success the caster may lie in another subshader than the one passed in, so use both
    // output indices together.
    bool FindShadowCasterPass(const Shader* shader, int subShader, int& passSubShader, int& pass) override;
    bool IsPassDisabled(const SharedMaterialData& material, int lightMode) override;
    bool IgnoresProjector(const Shader* shader) override;
    int32_t GetShaderOrder(const Shader* shader) override;
    uint32_t ApplyMaterialPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                               GrabPassMap* grabs) override;
    // As ApplyMaterialPass, but also reports the parameters of the program chosen for each stage.
    // A failed call leaves the sets empty.
    uint32_t ApplyMaterialPassWithPrograms(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                                           GrabPassMap* grabs, PassProgramSets& programs) override;
};

// Returns the same instance on each call.
EngineCameraMaterialQueries& GetEngineCameraMaterialQueries();
