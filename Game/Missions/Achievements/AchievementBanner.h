#pragma once
// The overlay that slides a banner into view for every newly completed achievement, one
// after another: its picture, title and description and a sound. The queue of ids
// outlives the banner object; its first id is the one showing. The slides run on
// unscaled time, so banners also play while the game is paused.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class AchievementBanner : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPrefabPath = "UI/AchievementBanner";
    static constexpr const char* kTextTable = "Achievements";
    static constexpr const char* kDescriptionSuffix = "_DESC";
    static constexpr const char* kUnknownText = "AchievementBanner: no achievement of id ";
    static constexpr const char* kFallbackTitle = "Achievement unlocked";
    static constexpr const char* kFallbackDescription = "";
    static constexpr const char* kSoundGroup = "UI";
    // The wait before the first banner beyond the caller's delay.
    static constexpr float kQueueDelay = 0.5f;

    // Hidden at (0, 200, 0), shown at the origin, slides of 0.3 s after 0.02 s, held 3 s.
    void ctor();

    // The banner, made from its prefab when there is none; none without the prefab.
    static ScriptRuntime::Ref<AchievementBanner> Instance();
    static const std::vector<std::string>& Queue();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    // Appends the id; the show starts after the delay + 0.5 s when no show runs.
    void Enqueue(const std::string& id, float delay);
    ScriptRuntime::IEnumerator Show(float wait);

    ScriptRuntime::Ref<NuvroEngine::GameObject> panel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> iconSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> titleText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> descriptionText;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> sound;
    NuvroEngine::Vector3 hiddenPosition;
    NuvroEngine::Vector3 shownPosition;
    float moveDuration;
    float showDelay;
    float holdTime;

private:
    void PresentFirst();
};
} // namespace Game::Missions
