#pragma once
// Test implementation of the camera's material queries: sky materials are TestSkyMaterial
// records (pass light modes, plain-pass flags, a lit flag), known through the objects
// that stand for them; render-loop materials map SharedMaterialData to a shader handle
// and queue. Every applied pass is logged.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraMaterialQueries.h"

struct TestSkyMaterial
{
    std::vector<int> passLightModes;
    std::vector<bool> plainPasses; // empty: every pass is plain
    bool litPasses = false;
    std::vector<int> appliedPasses;
};

struct TestLoopMaterial
{
    Shader* shader = nullptr;
    int shaderQueue = kDefaultShaderRenderQueue;
    // Replacement subshader per replacement shader; missing: no match.
    std::map<const Shader*, int> replacementSubShaders;
    std::map<int, int> subShaderQueues;
};

class TestCameraMaterialQueries : public CameraMaterialQueries
{
public:
    static Material* AsHandle(TestSkyMaterial& material) { return reinterpret_cast<Material*>(&material); }
    static TestSkyMaterial& Sky(Material& material) { return *reinterpret_cast<TestSkyMaterial*>(&material); }

    Material* AsMaterial(Object* object) override
    {
        auto found = skyObjects.find(object);
        return found != skyObjects.end() ? AsHandle(*found->second) : nullptr;
    }
    int GetPassCount(Material& material) override { return int(Sky(material).passLightModes.size()); }
    bool HasLitPasses(Material& material) override { return Sky(material).litPasses; }
    int GetPassLightMode(Material& material, int pass) override { return Sky(material).passLightModes[size_t(pass)]; }
    bool IsPlainPass(Material& material, int pass) override
    {
        const TestSkyMaterial& sky = Sky(material);
        return sky.plainPasses.empty() || sky.plainPasses[size_t(pass)];
    }
    bool ApplyPass(Material& material, int pass, ShaderPassContext&) override
    {
        Sky(material).appliedPasses.push_back(pass);
        return true;
    }

    Shader* GetShader(const SharedMaterialData& material) override
    {
        const TestLoopMaterial* entry = Find(material);
        return entry != nullptr ? entry->shader : nullptr;
    }
    int GetShaderRenderQueue(const Shader* shader) override
    {
        for (const auto& entry : loopMaterials)
            if (entry.second.shader == shader)
                return entry.second.shaderQueue;
        return kDefaultShaderRenderQueue;
    }
    int FindReplacementSubShader(const Shader* replacement, const SharedMaterialData& material, int32_t) override
    {
        const TestLoopMaterial* entry = Find(material);
        if (entry == nullptr)
            return -1;
        auto found = entry->replacementSubShaders.find(replacement);
        return found != entry->replacementSubShaders.end() ? found->second : -1;
    }
    int GetSubShaderRenderQueue(const Shader*, int subShader) override
    {
        auto found = replacementQueues.find(subShader);
        return found != replacementQueues.end() ? found->second : -1;
    }

    std::map<Object*, TestSkyMaterial*> skyObjects;
    std::map<const SharedMaterialData*, TestLoopMaterial> loopMaterials;
    std::map<int, int> replacementQueues;

private:
    const TestLoopMaterial* Find(const SharedMaterialData& material) const
    {
        auto found = loopMaterials.find(&material);
        return found != loopMaterials.end() ? &found->second : nullptr;
    }
};
