#pragma once
// Test implementation of the camera's material queries: sky materials are TestSkyMaterial
// records (pass light modes, plain-pass flags, a lit flag), known through the objects
// that stand for them; render-loop materials map SharedMaterialData to a shader handle
// and queue; their shaders' forward subshaders and passes are TestLoopShader records.
// Every applied pass is logged.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

struct TestSkyMaterial
{
    std::vector<int> passLightModes;
    std::vector<bool> plainPasses; // empty: every pass is plain
    bool litPasses = false;
    std::vector<int> appliedPasses;
    // (tag name, value) -> the pass carrying it.
    std::map<std::pair<std::string, std::string>, int> taggedPasses;
    // The material's shared data, when the test draws with it as a loop material.
    SharedMaterialData* sharedData = nullptr;
};

struct TestLoopMaterial
{
    Shader* shader = nullptr;
    int shaderQueue = kDefaultShaderRenderQueue;
    // Replacement subshader per replacement shader; missing: no match.
    std::map<const Shader*, int> replacementSubShaders;
    std::map<int, int> subShaderQueues;
    bool instancing = false; // the material enables instancing variants
};

struct TestLoopShader
{
    // Subshader per lighting path (ShaderLightingSubShader); -1 for none.
    int pathSubShaders[6] = {-1, -1, -1, -1, -1, -1};
    uint32_t subShaderFlags = 0;
    // Light mode of each pass, per subshader; pass identities are the addresses.
    std::vector<std::vector<ShaderPassDescription>> subShaders;
    int32_t order = 0;
    int activeSubShader = 0;
    bool ignoresProjector = false;
    // The shadow caster a subshader without its own falls back to (subshader, pass; -1
    // for none), and whether the subshaders cast shadows at all.
    int fallbackCaster[2] = {-1, -1};
    bool castsShadows = true;
    // What applying a pass answers, and the programs' parameter sets it reports.
    uint32_t channels = 0x1;
    PassProgramSets programs;

    // A shader whose forward subshader (0) has one pass per light mode given.
    static TestLoopShader Forward(std::vector<int> lightModes)
    {
        TestLoopShader shader;
        shader.pathSubShaders[kSubShaderForward] = 0;
        shader.subShaders.emplace_back();
        for (int mode : lightModes)
        {
            ShaderPassDescription pass;
            pass.lightMode = mode;
            shader.subShaders.back().push_back(pass);
        }
        return shader;
    }
};

struct TestAppliedPass
{
    const SharedMaterialData* material;
    const Shader* shader;
    int subShader;
    int pass;
    ShaderKeywordSet keywords; // of the context the pass was applied with
    GrabPassMap* grabs;        // the render loop's grab set it was applied with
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
    SharedMaterialData* AcquireMaterialData(Material& material) override
    {
        SharedMaterialData* data = Sky(material).sharedData;
        return data != nullptr ? AcquireSharedMaterialData(data) : nullptr;
    }
    int GetPassCount(Material& material) override { return int(Sky(material).passLightModes.size()); }
    bool HasLitPasses(Material& material) override { return Sky(material).litPasses; }
    int GetPassLightMode(Material& material, int pass) override { return Sky(material).passLightModes[size_t(pass)]; }
    bool IsPlainPass(Material& material, int pass) override
    {
        const TestSkyMaterial& sky = Sky(material);
        return sky.plainPasses.empty() || sky.plainPasses[size_t(pass)];
    }
    int FindPassWithTagValue(Material& material, const char* name, const char* value) override
    {
        const TestSkyMaterial& sky = Sky(material);
        const auto found = sky.taggedPasses.find({name, value});
        return found != sky.taggedPasses.end() ? found->second : -1;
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

    int GetLightingSubShader(const Shader* shader, int path) override
    {
        if (onLightingSubShader)
            onLightingSubShader(path);
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr && path >= 0 && path < 6 ? found->pathSubShaders[path] : -1;
    }
    int GetActiveSubShader(const Shader* shader) override
    {
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr ? found->activeSubShader : 0;
    }
    uint32_t GetSubShaderFlags(const Shader* shader, int) override
    {
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr ? found->subShaderFlags : 0;
    }
    int GetSubShaderPassCount(const Shader* shader, int subShader) override
    {
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr && subShader >= 0 && subShader < int(found->subShaders.size()) ? int(found->subShaders[size_t(subShader)].size()) : 0;
    }
    bool GetPassDescription(const Shader* shader, int subShader, int pass, ShaderPassDescription& out) override
    {
        const TestLoopShader* found = FindShader(shader);
        if (found == nullptr || subShader < 0 || subShader >= int(found->subShaders.size()) || pass < 0 || pass >= int(found->subShaders[size_t(subShader)].size()))
            return false;
        out = found->subShaders[size_t(subShader)][size_t(pass)];
        out.pass = &found->subShaders[size_t(subShader)][size_t(pass)];
        return true;
    }
    bool FindShadowCasterPass(const Shader* shader, int subShader, int& passSubShader, int& pass) override
    {
        const TestLoopShader* found = FindShader(shader);
        if (found == nullptr || !found->castsShadows)
            return false;
        if (CameraMaterialQueries::FindShadowCasterPass(shader, subShader, passSubShader, pass))
            return true;
        if (found->fallbackCaster[0] < 0)
            return false;
        passSubShader = found->fallbackCaster[0];
        pass = found->fallbackCaster[1];
        return true;
    }
    bool IgnoresProjector(const Shader* shader) override
    {
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr && found->ignoresProjector;
    }
    int32_t GetShaderOrder(const Shader* shader) override
    {
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr ? found->order : 0;
    }
    bool IsInstancingEnabled(const SharedMaterialData& material) override
    {
        const TestLoopMaterial* entry = Find(material);
        return entry != nullptr && entry->instancing;
    }
    uint32_t ApplyMaterialPassWithPrograms(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                                           GrabPassMap* grabs, PassProgramSets& programs) override
    {
        const uint32_t channels = ApplyMaterialPass(material, shader, subShader, pass, context, grabs);
        const TestLoopShader* found = FindShader(shader);
        programs = found != nullptr && channels != kPassNotApplied ? found->programs : PassProgramSets();
        return channels;
    }
    uint32_t ApplyMaterialPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, ShaderPassContext& context,
                               GrabPassMap* grabs) override
    {
        appliedPasses.push_back(TestAppliedPass{&material, shader, subShader, pass, context.keywords, grabs});
        if (onApply)
            onApply(context, pass);
        const TestLoopShader* found = FindShader(shader);
        return found != nullptr ? found->channels : kPassNotApplied;
    }

    std::map<Object*, TestSkyMaterial*> skyObjects;
    std::map<const Shader*, TestLoopShader> loopShaders;
    std::vector<TestAppliedPass> appliedPasses;
    // Runs at each applied pass with the context it was applied with.
    std::function<void(const ShaderPassContext&, int pass)> onApply;
    // Called by every lighting subshader query, on the thread that asks.
    std::function<void(int path)> onLightingSubShader;
    std::map<const SharedMaterialData*, TestLoopMaterial> loopMaterials;
    std::map<int, int> replacementQueues;

private:
    const TestLoopShader* FindShader(const Shader* shader) const
    {
        auto found = loopShaders.find(shader);
        return found != loopShaders.end() ? &found->second : nullptr;
    }
    const TestLoopMaterial* Find(const SharedMaterialData& material) const
    {
        auto found = loopMaterials.find(&material);
        return found != loopMaterials.end() ? &found->second : nullptr;
    }
};
