#pragma once
// The district map's switch between day and night. A switch request sets the target mode
// at once, plays the transition overlay, and half a second of game time later applies the
// mode: every registered sprite animation and toolkit sprite is tinted (opaque white by
// day, the night tint by night), one renderer's own material is recoloured, and the main
// textures of the swapped materials are replaced by their day or night variant. Once the
// overlay's animation has played, both overlay collections drop their textures and the
// engine sweeps unused assets, so that only one variant of each texture stays in memory.
//
// Texture names: a variant is named base + (night marker by night) + separator + the
// toolkit's platform name, loaded from the variants' resource folder. The base name of a
// swapped material's texture is its name with the four markers removed.
//
// The switcher is the scene's day-phase controller: the hub's day cycle calls its two
// switches as the halves of the day begin.

#include <string>
#include <utility>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Map
{
class DayNightSwitcher : public DayPhaseController
{
public:
    using MaterialList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Material>>;
    using PlayerList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer>>;
    using SpriteList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>;

    static constexpr const char* kNightMarker = "_night";
    // Removed from texture names in this order after the night marker.
    static constexpr const char* kPlatformMarkers[] = {"_1x", "_2x", "_4x"};
    static constexpr const char* kPlatformSeparator = "_";
    static constexpr const char* kVariantFolder = "MapTextures/";
    static constexpr const char* kDayOverlaySprite = "DayOverlay";
    static constexpr const char* kNightOverlaySprite = "NightOverlay";
    static constexpr const char* kTransitionState = "DayNightTransition";
    static constexpr const char* kEmptyMaterialError = "DayNightSwitcher: swapped material entry is empty: ";
    static constexpr float kApplyDelay = 0.5f;
    static constexpr float kOverlayEndTime = 0.99f;

    static ScriptRuntime::Ref<DayNightSwitcher> Instance();
    static void ResetStatics();
    // The toolkit's platform name: its variant suffix without the "@", "1x" for the base
    // textures.
    static std::string PlatformName();
    // The texture name without the four markers.
    static std::string BaseName(std::string textureName);

    void ctor();
    bool IsSwitching() const { return isSwitching; }
    bool IsDay() const { return isDay; }
    void SwitchToDay() override;
    void SwitchToNight() override;
    // Applies the mode with no overlay and no wait.
    void ShowPhaseAtOnce(bool day) override { ApplyMode(day); }
    void ApplyMode(bool day);
    void RegisterAnimation(ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> player);
    void UnregisterAnimation(ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> player);
    void RegisterSprite(ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite);
    void UnregisterSprite(ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite);
    void AddAnimation(ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> player);
    void AddSprite(ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite);
    using TextureIndex = std::vector<std::pair<std::string, ScriptRuntime::Ref<MaterialList>>>;
    // The base names indexed at wake, in the order first seen, with their materials.
    const TextureIndex& MaterialsByTexture() const { return materialsByTexture; }

    void Awake();
    void OnDestroy();

    ScriptRuntime::Ref<NuvroEngine::Animator> transitionAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> transitionSprite;
    NuvroEngine::Color dayMaterialColor;
    NuvroEngine::Color nightMaterialColor;
    NuvroEngine::Color nightTint;
    ScriptRuntime::Ref<NuvroEngine::Renderer> tintedRenderer;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Material>>> swappedMaterials;
    ScriptRuntime::Ref<PlayerList> animations;
    ScriptRuntime::Ref<SpriteList> sprites;
    // The overlay collections' resource paths.
    ScriptRuntime::Ref<System::String> daySpriteCollection;
    ScriptRuntime::Ref<System::String> nightSpriteCollection;
    bool isDay;
    TextureIndex materialsByTexture;
    bool isSwitching;

private:
    void StartSwitch(const ScriptRuntime::Ref<System::String>& collection, const char* overlaySprite, bool day);
    ScriptRuntime::IEnumerator SwitchRoutine();
    NuvroEngine::Color TintColor() const;
    void SwapTextures(bool day);
};
} // namespace Game::Map
