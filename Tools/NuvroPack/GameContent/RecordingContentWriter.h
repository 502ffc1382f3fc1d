#pragma once
// Test support for the content areas: a writer that makes nothing and keeps what it was
// asked for (the asset paths, the prefab paths, the last animator controller's path and
// states and every controller's path, the clips, the textures, the meshes, the audio
// clips, the streaming assets) and the failures.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

class RecordingContentWriter : public GameContentWriter
{
public:
    ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class*, const std::string& path) override
    {
        m_AssetPaths.push_back(path);
        return nullptr;
    }
    bool AddText(const std::string&, const std::string&) override { return false; }
    bool LoadFirst(ScriptRuntime::Object*, ScriptRuntime::Object*) override { return false; }
    bool HasAsset(const std::string&) const override { return false; }
    ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> NewAnimatorController(const std::string& path, const std::vector<AnimatorState>& states,
                                                                              const std::vector<std::string>& = {}) override
    {
        m_ControllerPath = path;
        m_States = states;
        m_ControllerPaths.push_back(path);
        return nullptr;
    }
    ScriptRuntime::Ref<NuvroEngine::AnimationClip> NewAnimationClip(const std::string& path, float, bool, const std::vector<ClipEvent>& events,
                                                                    const std::vector<ScaleCurve>& scaleCurves) override
    {
        m_Clips.push_back({path, events, scaleCurves});
        return nullptr;
    }
    ScriptRuntime::Ref<NuvroEngine::Texture2D> NewTexture(const std::string& path, int32_t width, int32_t height,
                                                          const std::vector<NuvroEngine::Color32>&) override
    {
        m_Textures.push_back({path, width, height});
        return nullptr;
    }
    // Keeps the path and makes nothing (the area stops there without a failure).
    ScriptRuntime::Ref<NuvroEngine::GameObject> NewPrefab(const std::string& path) override
    {
        m_PrefabPaths.push_back(path);
        return nullptr;
    }
    // Keeps the name and makes nothing, as NewPrefab.
    ScriptRuntime::Ref<NuvroEngine::GameObject> NewScene(const std::string& name) override
    {
        m_SceneNames.push_back(name);
        return nullptr;
    }
    bool AddStreamingAsset(const std::string& name, std::vector<uint8_t> bytes) override
    {
        m_StreamingAssets.push_back({name, std::move(bytes)});
        return true;
    }
    bool AddPrimitiveMesh(const std::string& path, NuvroEngine::PrimitiveType type) override
    {
        m_Meshes.push_back({path, type});
        return true;
    }
    bool AddSilentAudioClip(const std::string& path) override
    {
        m_AudioClipPaths.push_back(path);
        return true;
    }
    // Keeps the path and makes nothing, as NewPrefab.
    ScriptRuntime::Ref<NuvroEngine::AudioClip> NewSilentAudioClip(const std::string& path) override
    {
        m_AudioClipPaths.push_back(path);
        return nullptr;
    }
    ContentManifest& Manifest() override { return m_Manifest; }
    void Fail(const std::string& message) override { m_Failures.push_back(message); }

    ContentManifest m_Manifest;
    std::vector<std::string> m_Failures;
    std::vector<std::string> m_AssetPaths;
    std::vector<std::string> m_PrefabPaths;
    std::vector<std::string> m_SceneNames;
    std::vector<std::string> m_AudioClipPaths;
    std::string m_ControllerPath;
    std::vector<AnimatorState> m_States;
    // Every controller asked for, in order.
    std::vector<std::string> m_ControllerPaths;
    struct MeshRequest
    {
        std::string path;
        NuvroEngine::PrimitiveType type;
    };
    std::vector<MeshRequest> m_Meshes;
    struct ClipRequest
    {
        std::string path;
        std::vector<ClipEvent> events;
        std::vector<ScaleCurve> scaleCurves;
    };
    std::vector<ClipRequest> m_Clips;
    struct TextureRequest
    {
        std::string path;
        int32_t width;
        int32_t height;
    };
    std::vector<TextureRequest> m_Textures;
    struct StreamingAssetRequest
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<StreamingAssetRequest> m_StreamingAssets;
};
