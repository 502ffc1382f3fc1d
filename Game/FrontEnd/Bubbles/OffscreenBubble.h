#pragma once
// The floating marker over a world object. Every frame it follows its target's screen
// point on the interface camera, scaled by the target's distance from the screen centre
// (largest at the centre); a target off screen pins it to the screen's edge, inset by the
// bubble's own extent, along the line from the centre (or by plain clamping), with the
// tail turned towards the target. It fades in and out (alpha only, 0.25 s), never while a
// scene loads. A tap expands it and collapses every other bubble; the map's input does not
// see touches on it.
//
// The bubble moves its parent (the pooled prefab's root) unless the parent is a
// BubbleContainer, in which case it moves itself.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::FrontEnd
{
// Marks the parent under which a bubble moves its own transform.
class BubbleContainer : public NuvroEngine::NovaBehaviour
{
};

class OffscreenBubble : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFollowCentreLineKey = "BubbleFollowCentreLine";
    static constexpr const char* kExpandState = "BubbleExpand";
    static constexpr const char* kExpandedState = "BubbleExpanded";
    static constexpr const char* kTapCollapseState = "BubbleTapCollapse";
    static constexpr const char* kCollapsedState = "BubbleCollapsed";
    static constexpr const char* kTapSound = "Sfx_BubbleTap";
    static constexpr const char* kDeactivateRoutine = "DeactivateLater";
    static constexpr const char* kEnableColliderRoutine = "EnableColliderLater";
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kDeactivateSeconds = 0.3f;
    static constexpr float kColliderPauseSeconds = 0.02f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    void ctor();
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnApplicationPause(bool paused);
    void LateUpdate();
    void OnDestroy();

    void Show();
    void Hide();
    void Freeze() { frozen = true; }
    void SetSelected(ScriptRuntime::Ref<OffscreenBubble> selected, bool toggle, bool keepActive);
    void OnDown();
    void OnClick();
    void OnRelease();

    // The screen size, read on first use and kept.
    float ScreenWidth();
    float ScreenHeight();
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator();

    ScriptRuntime::IEnumerator DeactivateLater();
    ScriptRuntime::IEnumerator EnableColliderLater();
    ScriptRuntime::IEnumerator UnblockMapInputLater();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> tailSprite;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Renderer>> extraRenderers;
    ScriptRuntime::Ref<NuvroEngine::Camera> worldCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> uiCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    NuvroEngine::Vector3 targetOffset;
    float distanceScaleFactor;
    float minScale;
    float maxScale;
    bool clampToScreen;
    bool followCentreLine;
    bool hideWhenOnScreen;
    bool hideAtMinScale;
    bool rotateTail;
    bool visible;
    ScriptRuntime::Ref<NuvroEngine::Renderer> tailRenderer;
    bool hidden;
    std::shared_ptr<Tween::Sequence> showFade;
    std::shared_ptr<Tween::Sequence> hideFade;
    float tailTipOffset;
    bool frozen;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> iconSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> uiItem;
    ScriptRuntime::Ref<NuvroEngine::BoxCollider2D> tapCollider;
    float expandedColliderSize;
    float collapsedColliderSize;
    bool moveParent;
    bool moverResolved;
    float cachedScreenWidth;
    float cachedScreenHeight;
    bool hideWhenCollapsed;
    bool expanded;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;

private:
    void HideAndRecord();
    void ShowAndRecord();
    bool Reading(const char* state);
    void PlayState(const char* state);
    void SetColliderSize(float size);
    void LoadFollowCentreLine();
    void Place(NuvroEngine::Vector3 position);

    int m_PressHandler = 0;
    int m_ClickHandler = 0;
    int m_ReleaseHandler = 0;
    bool m_SelectionSubscribed = false;
};

// Where the line from the screen centre m towards the screen point s leaves the rectangle
// [left, right] x [bottom, top] (the screen inset by the bubble's extent), trying the
// right, left, top and bottom edges in this order and taking the first hit; the screen
// origin when none is hit. The point is clamped into the rectangle.
NuvroEngine::Vector3 PinToCentreLine(NuvroEngine::Vector3 s, NuvroEngine::Vector3 m, float left, float right, float bottom, float top, float width,
                                     float height);
} // namespace Game::FrontEnd
