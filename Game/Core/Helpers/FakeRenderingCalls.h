#pragma once
// Test support: the engine's rendering calls the game's camera and renderer helpers make,
// as fakes over tables the test fills in. Cameras are fake engine objects in the order
// Camera.allCameras gives them, each with a culling mask, a field of view, an aspect, a
// transform of a real game object, a frustum that is the box it shows (an orthographic
// projection) and a screen mapping by a scale and an offset per axis. Renderers have
// world bounds and one material; materials keep a shader, a colour, a main texture,
// texture offsets and keywords. Objects named here answer Object.name (and print as "name (class)"); resources are found by path, shaders
// by name and layers by name; rays hit what the test lists; the pointer stands where the test puts it; the screen's size is the test's. Resources.UnloadAsset and
// Object.Destroy of fake objects are recorded, real objects are destroyed as before.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game::Core
{
class FakeRenderingCalls
{
public:
    struct CameraState
    {
        int32_t cullingMask = -1;
        float fieldOfView = 60.0f;
        float aspect = 1.5f;
        int32_t pixelWidth = 1000;
        int32_t pixelHeight = 1000;
        // The box the camera shows.
        NuvroEngine::Vector3 viewMin{-1, -1, -1};
        NuvroEngine::Vector3 viewMax{1, 1, 1};
        // Screen point = world point × scale + offset, per axis; ScreenToWorldPoint inverts it.
        NuvroEngine::Vector3 screenScale{1, 1, 1};
        NuvroEngine::Vector3 screenOffset{0, 0, 0};
        ScriptRuntime::Ref<NuvroEngine::Transform> transform;
    };
    struct RendererState
    {
        NuvroEngine::Bounds bounds{};
        ScriptRuntime::Ref<NuvroEngine::Material> material;
        std::string sortingLayerName;
        int32_t sortingOrder = 0;
        // Renderer.material writes, in order.
        int materialWrites = 0;
    };
    struct MaterialState
    {
        ScriptRuntime::Ref<NuvroEngine::Shader> shader;
        NuvroEngine::Color color{1, 1, 1, 1};
        ScriptRuntime::Ref<NuvroEngine::Texture> mainTexture;
        std::vector<std::string> keywords;
        // Texture offsets by property ID.
        std::map<int32_t, NuvroEngine::Vector2> textureOffsets;
    };

    // Registers the fakes (after the runtime and the engine's own calls, whose camera
    // frustum extraction and box test stay real).
    FakeRenderingCalls();
    ~FakeRenderingCalls();
    FakeRenderingCalls(const FakeRenderingCalls&) = delete;
    FakeRenderingCalls& operator=(const FakeRenderingCalls&) = delete;

    // A camera added after the earlier ones, on a new game object at the position.
    ScriptRuntime::Ref<NuvroEngine::Camera> AddCamera(const CameraState& state, NuvroEngine::Vector3 position);
    // Input.mousePosition; Camera.main is the first camera added.
    void SetPointer(NuvroEngine::Vector3 position) { m_Pointer = position; }
    // Camera.allCameras gives none again.
    void ClearCameras() { m_CameraOrder.clear(); }
    CameraState& Camera(const NuvroEngine::Camera* camera) { return m_Cameras[camera]; }
    ScriptRuntime::Ref<NuvroEngine::Renderer> NewRenderer(NuvroEngine::Bounds bounds);
    RendererState& Renderer(const NuvroEngine::Renderer* renderer) { return m_Renderers[renderer]; }
    ScriptRuntime::Ref<NuvroEngine::Material> NewMaterial(ScriptRuntime::Ref<NuvroEngine::Texture> mainTexture);
    MaterialState& Material(const NuvroEngine::Material* material) { return m_Materials[material]; }
    ScriptRuntime::Ref<NuvroEngine::Texture> NewTexture(const std::string& name);
    ScriptRuntime::Ref<NuvroEngine::Shader> NewShader(const std::string& name);
    void AddResource(const std::string& path, ScriptRuntime::Ref<NuvroEngine::Object> asset) { m_Resources[path] = std::move(asset); }
    void NameLayer(const std::string& name, int32_t layer) { m_Layers[name] = layer; }
    // What Physics.RaycastAll finds on every ray, in order; the rays are recorded.
    void SetRayHits(std::vector<NuvroEngine::RaycastHit> hits) { m_RayHits = std::move(hits); }
    const std::vector<NuvroEngine::Ray>& Rays() const { return m_Rays; }
    void SetScreen(int32_t width, int32_t height)
    {
        m_ScreenWidth = width;
        m_ScreenHeight = height;
    }

    const std::vector<std::string>& ResourceLoads() const { return m_ResourceLoads; }
    const std::vector<const ScriptRuntime::Object*>& Unloaded() const { return m_Unloaded; }
    const std::vector<const ScriptRuntime::Object*>& Destroyed() const { return m_Destroyed; }
    // Shader.Find's names, in order.
    const std::vector<std::string>& ShaderSearches() const { return m_ShaderSearches; }
    // Texture writes into materials, in order.
    size_t TextureWrites() const { return m_TextureWrites; }
    // Texture offset writes into materials, in order.
    size_t OffsetWrites() const { return m_OffsetWrites; }

private:
    template<typename Call, typename Handler>
    ScriptRuntime::FakeInternalCalls::Options Fake(Handler&& handler)
    {
        return m_Fakes->Add<typename Call::Signature>(Call::kScriptName, std::forward<Handler>(handler));
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Camera>> m_CameraOrder;
    std::map<const NuvroEngine::Camera*, CameraState> m_Cameras;
    std::map<const NuvroEngine::Renderer*, RendererState> m_Renderers;
    std::map<const NuvroEngine::Material*, MaterialState> m_Materials;
    std::map<const ScriptRuntime::Object*, std::string> m_Names;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Object>> m_Resources;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Shader>> m_Shaders;
    std::map<std::string, int32_t> m_Layers;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Object>> m_Made;
    std::vector<std::string> m_ResourceLoads;
    std::vector<std::string> m_ShaderSearches;
    std::vector<const ScriptRuntime::Object*> m_Unloaded;
    std::vector<const ScriptRuntime::Object*> m_Destroyed;
    size_t m_TextureWrites = 0;
    size_t m_OffsetWrites = 0;
    std::vector<NuvroEngine::RaycastHit> m_RayHits;
    std::vector<NuvroEngine::Ray> m_Rays;
    NuvroEngine::Vector3 m_Pointer{0, 0, 0};
    int32_t m_ScreenWidth = 1000;
    int32_t m_ScreenHeight = 1000;
};
} // namespace Game::Core
