#pragma once
// Test support: the engine's graphics calls a battle's visuals make, as fakes over tables
// the test fills in. Materials and textures are fake engine objects; a material keeps its
// shader, its colours, floats (with a count of float writes) and textures by property ID, and copies them into a material made
// from it. Renderers are real components whose shared material and enabled flag live
// here. Cameras map a world point to the screen by a scale and an offset of their own,
// and a HUD camera maps screen points back to world points one to one. Layers are named
// in a table, resources are found by path, and the screen's height and the device model
// are the test's. Resources.UnloadAsset is recorded. Object.Destroy marks a fake object destroyed and passes real ones on.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Battle
{
class FakeBattleGraphics
{
public:
    struct MaterialState
    {
        ScriptRuntime::Ref<NuvroEngine::Shader> shader;
        std::map<int32_t, NuvroEngine::Color> colors;
        std::map<int32_t, float> floats;
        int floatWrites = 0;
        std::map<int32_t, ScriptRuntime::Ref<NuvroEngine::Texture>> textures;
        // The material it was copied from; none for a material the test made.
        const NuvroEngine::Material* source = nullptr;
    };
    struct RendererState
    {
        ScriptRuntime::Ref<NuvroEngine::Material> material;
        bool enabled = true;
    };
    struct CameraMapping
    {
        float scale = 1.0f;
        NuvroEngine::Vector3 offset{0, 0, 0};
    };

    // Registers the fakes (after the runtime and the engine's own calls).
    FakeBattleGraphics();
    ~FakeBattleGraphics();

    ScriptRuntime::Ref<NuvroEngine::Texture> NewTexture();
    ScriptRuntime::Ref<NuvroEngine::Shader> NewShader();
    ScriptRuntime::Ref<NuvroEngine::Material> NewMaterial(ScriptRuntime::Ref<NuvroEngine::Texture> mainTexture, ScriptRuntime::Ref<NuvroEngine::Shader> shader);
    // The property's ID as the fakes intern it.
    int32_t PropertyId(const std::string& name);
    NuvroEngine::Color ColorOf(const NuvroEngine::Material* material, const std::string& property);
    float FloatOf(const NuvroEngine::Material* material, const std::string& property);
    ScriptRuntime::Ref<NuvroEngine::Texture> TextureOf(const NuvroEngine::Material* material, const std::string& property);
    ScriptRuntime::Ref<NuvroEngine::Texture> MainTextureOf(const NuvroEngine::Material* material) { return TextureOf(material, "_MainTex"); }
    MaterialState& Material(const NuvroEngine::Material* material) { return m_Materials[material]; }
    RendererState& Renderer(const NuvroEngine::Renderer* renderer) { return m_Renderers[renderer]; }
    void MapCamera(const NuvroEngine::Camera* camera, CameraMapping mapping) { m_Cameras[camera] = mapping; }
    void NameLayer(const std::string& name, int32_t layer) { m_Layers[name] = layer; }
    void AddResource(const std::string& path, ScriptRuntime::Ref<NuvroEngine::Object> asset) { m_Resources[path] = std::move(asset); }
    const std::vector<std::string>& ResourceLoads() const { return m_ResourceLoads; }
    // Forgets the calls recorded so far (a long run that reads none of them keeps them from
    // piling up).
    void ClearCalls() { m_Fakes->ClearCalls(); }
    // Stops (or starts again) recording the calls; the fakes answer as before.
    void SetRecording(bool recording) { m_Fakes->SetRecording(recording); }
    // Fake objects Object.Destroy was called on, in order.
    const std::vector<const ScriptRuntime::Object*>& Destroyed() const { return m_Destroyed; }
    size_t CopiesMade() const { return m_CopiesMade; }
    // Assets Resources.UnloadAsset was called on, in order.
    const std::vector<const ScriptRuntime::Object*>& Unloaded() const { return m_Unloaded; }

    int32_t m_ScreenHeight = 1080;
    std::string m_DeviceModel = "iPhone8,1";

private:
    template<typename Call, typename Handler>
    ScriptRuntime::FakeInternalCalls::Options Fake(Handler&& handler)
    {
        return m_Fakes->Add<typename Call::Signature>(Call::kScriptName, std::forward<Handler>(handler));
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<const NuvroEngine::Material*, MaterialState> m_Materials;
    std::map<const NuvroEngine::Renderer*, RendererState> m_Renderers;
    std::map<const NuvroEngine::Camera*, CameraMapping> m_Cameras;
    std::map<std::string, int32_t> m_PropertyIds;
    std::map<std::string, int32_t> m_Layers;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Object>> m_Resources;
    std::vector<std::string> m_ResourceLoads;
    std::vector<const ScriptRuntime::Object*> m_Destroyed;
    std::vector<const ScriptRuntime::Object*> m_Unloaded;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Object>> m_Made;
    size_t m_CopiesMade = 0;
};
} // namespace Game::Battle
