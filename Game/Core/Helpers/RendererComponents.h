#pragma once
// Small components that adjust how one object is rendered: the frustum test of a
// renderer's bounds, a sorting-layer setter that keeps the material it found, a swapper
// that puts in the texture variant of the sprite toolkit's current platform suffix, and a
// scaler that makes its object fill the view of the camera rendering its layer.

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Camera;
class Material;
class Renderer;
class Texture;
} // namespace NuvroEngine

namespace Game::Core
{
class RendererVisibility
{
public:
    // Whether the renderer's world bounds lie at least partly inside the camera's frustum;
    // bounds that only touch it count.
    static bool IsVisibleFrom(ScriptRuntime::Ref<NuvroEngine::Renderer> renderer, ScriptRuntime::Ref<NuvroEngine::Camera> camera);
};

class SortingLayerSetter : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kDefaultSortingLayer = "Foreground";

    void ctor() { sortingLayerName = System::String::New(kDefaultSortingLayer); }
    // Keeps the material and applies the sorting before other code can ask to restore it.
    void Awake();
    void CacheMaterial();
    void RestoreMaterial();
    void ApplySorting();
    void FindRenderer();

    ScriptRuntime::Ref<System::String> sortingLayerName;
    int32_t sortingOrder;
    ScriptRuntime::Ref<NuvroEngine::Renderer> targetRenderer;
    ScriptRuntime::Ref<NuvroEngine::Material> savedMaterial;
};

class TextureVariantSwapper : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kVariantFolder = "TextureVariants/";

    void Start() { ApplyVariant(); }
    // Swaps in the current suffix's variant; a swapper that loaded nothing removes itself.
    void ApplyVariant();
    void SwapTexture(ScriptRuntime::Ref<System::String> tag);
    void FindRenderer();
    // The texture's name with every occurrence of its last two characters replaced by tag.
    static std::string VariantName(const std::string& name, const std::string& tag);

    ScriptRuntime::Ref<NuvroEngine::Renderer> targetRenderer;
    ScriptRuntime::Ref<NuvroEngine::Texture> loadedTexture;
};

class CameraFitScaler : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Start();
    // Keeps the object fitted while it is shown (the screen may turn).
    void Update() { Rescale(); }
    void FindCamera();
    void Rescale();
    // Negative directions mirror the object, 0 and positive ones do not.
    void SetFacing(int32_t direction);

    ScriptRuntime::Ref<NuvroEngine::Camera> fitCamera;
    float widthFactor;
    float heightFactor;
    // Used for aspects outside [0.75, 1.33], and only when above 0.0001.
    float altWidthFactor;
    float altHeightFactor;
    bool mirrored;
};
} // namespace Game::Core
