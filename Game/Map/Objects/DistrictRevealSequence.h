#pragma once
// One district's overlay on the district map (outlines, names, decorations under one
// root): its sprites fade in as the camera switches to the overview and out, the root
// hidden after, as it returns to the close view. Its reveal waits until the map is quiet
// (no dialogue, no missions panel, back in the close view), takes the player's input and
// the HUD away, moves the camera target to the district, fades the district in, plays
// its animations and sound, pops its marker up, brings the camera back to the avatar and
// gives input back; district 9 then plays its conversation. While the reveal plays, the
// overview fades nothing in.

#include <cstdint>
#include <memory>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Sprite2DToolkit
{
class SpriteAnimatorComponent;
}

namespace Game::Map
{
// A sprite animation of the overlay and its running fade.
class OverlaySprite : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteAnimatorComponent> Animation;
    Tweening::FadeTween Fade;
};

class DistrictRevealSequence : public NuvroEngine::NovaBehaviour
{
public:
    using SpriteList = System::Collections::Generic::List<ScriptRuntime::Ref<OverlaySprite>>;

    static constexpr int32_t kConversationDistrict = 9;
    static constexpr const char* kConversationName = "DistrictNineReveal";
    static constexpr const char* kRevealSound = "district_reveal";
    static constexpr float kSwitchFade = 0.3f;
    static constexpr float kRevealFade = 0.1f;
    static constexpr float kStartWait = 0.5f;
    static constexpr float kHudFade = 0.8f;
    static constexpr float kLockWait = 0.6f;
    static constexpr float kCameraMove = 2.0f;
    static constexpr float kAnimationWait = 1.0f;
    static constexpr float kMarkerWait = 1.5f;
    static constexpr float kCameraBack = 1.0f;
    static constexpr float kCameraBackWait = 0.8f;
    static constexpr float kUnlockWait = 0.6f;
    static constexpr float kConversationDelay = 0.1f;

    void Awake();
    void Start();
    void OnDestroy();
    void FadeOut();
    void FadeIn();
    void HideOverlay();
    ScriptRuntime::IEnumerator PlayReveal();

    int32_t DistrictId;
    ScriptRuntime::Ref<NuvroEngine::GameObject> OverlayRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MarkerObject;
    ScriptRuntime::Ref<NuvroEngine::Transform> CameraPoint;
    ScriptRuntime::Ref<SpriteList> Sprites;
    ScriptRuntime::Ref<System::String> AnimationState;
    bool Playing;
    bool KeepRootInactive;

private:
    // Each record's animation off and its sprite's alpha on its way to the value; the
    // first record's fade ends with the callback when one is given.
    void FadeAll(float alpha, float duration, bool hideAtEnd);
    void SubscribeCamera(bool subscribe);
    static void ClickHudItem();
    static void SetHudItemBehaviourEnabled(bool enabled);
    void PopMarkerUp();
};
} // namespace Game::Map
