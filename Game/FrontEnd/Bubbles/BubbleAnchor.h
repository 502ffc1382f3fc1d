#pragma once
// The component a world object carries to get a bubble over it: it spawns the bubble
// from the object pool once (at Start, after the delayed set-up that follows OnEnable, or
// at the first operation that needs it; a spawn that gives nothing is tried again at the
// next one), points it at itself, sets its sprites by name (the tail's name is the body's
// with "_tail" after it unless one is given), and copies one of two styles onto it, by the
// map camera's view. The bubble lives under the game camera and is destroyed with the
// anchor, by Respawn and by the map's clear-bubbles event (after which the anchor stays
// set up, so operations do nothing until Respawn).

#include <cstdint>
#include <string>
#include <vector>

#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class IBubbleContext;

class BubbleStyle : public ScriptRuntime::Object
{
public:
    void ctor();

    bool visible;
    bool clampToScreen;
    bool rotateTail;
    bool hideWhenOnScreen;
    bool hideAtMinScale;
    float distanceScaleFactor;
    float minScale;
    float maxScale;
};

class BubbleAnchor : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kBubblePrefabPath = "Prefabs/UI/OffscreenBubble";
    static constexpr const char* kDelayedInitRoutine = "DelayedInit";
    static constexpr const char* kBlankSpriteName = "bubble_blank";
    static constexpr const char* kTailSuffix = "_tail";
    static constexpr const char* kAppearState = "BubbleAppear";
    static constexpr const char* kNormalExpandedState = "BubbleNormalExpanded";
    static constexpr float kAltViewIconScale = 0.7f;

    void ctor();
    void OnEnable();
    void Start() { Init(); }
    void OnDisable();
    void OnDestroy();
    ScriptRuntime::IEnumerator DelayedInit();

    void Init();
    ScriptRuntime::Ref<OffscreenBubble> Bubble() const { return bubble; }
    bool Initialised() const { return initialised; }
    void ShowSprites();
    void HideSprites();
    void SetSprite(ScriptRuntime::Ref<System::String> name);
    void SetSpriteAndShow(ScriptRuntime::Ref<System::String> name);
    void RefreshSprites();
    std::string TailSpriteName();
    void Respawn();
    void ReleaseBubble();
    void ApplyStyle();

    ScriptRuntime::Ref<System::String> spriteName;
    ScriptRuntime::Ref<System::String> tailSpriteName;
    // The collection spriteName is taken from; none takes the bubble sprite's own.
    const Sprite2D::SpriteCollection* spriteCollection = nullptr;
    bool untappable;
    NuvroEngine::Vector3 targetOffset;
    std::vector<int32_t> allowedModes;
    ScriptRuntime::Ref<BubbleStyle> normalStyle;
    ScriptRuntime::Ref<BubbleStyle> altViewStyle;
    // The map's controller while it has a touch camera, taken at set-up.
    IBubbleContext* cameraController = nullptr;
    bool initialised;
    ScriptRuntime::Ref<OffscreenBubble> bubble;

private:
    IBubbleContext* CameraController();
    void SetBodyAndTail(const std::string& name);
    // False when the map's mode keeps the bubble away (it is made invisible then).
    bool ModeAllows();
    void CopyStyle(const BubbleStyle& style);
    void ApplyAltViewStyle();
    void ApplyNormalStyle();
    void SetColliderEnabled(bool enabled);
    void DestroyBubble();
    void Subscribe(bool subscribe);

    bool m_ClearSubscribed = false;
    bool m_ViewSubscribed = false;
};
} // namespace Game::FrontEnd
