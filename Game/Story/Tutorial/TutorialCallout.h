#pragma once
// Two text widgets of the tutorial and of conversations. The callout is a bubble that
// follows a point of the world across the interface layer with the tail that matches its
// placement, shown and hidden by animator states and optionally hidden by itself after
// some seconds. The label is a text with an animated show and hide and two layouts, its
// pointer above or below the text.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
// The animator states the tutorial's widgets show and hide with.
inline constexpr const char* kWidgetShowState = "Show";
inline constexpr const char* kWidgetHideState = "Hide";
// The layer the hint and label hierarchies are drawn on.
inline constexpr const char* kTutorialLayer = "TutorialOverlay";

class TutorialCallout : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSideOffsetX = -148.802f;
    static constexpr float kBelowOffsetY = -291.2424f;
    static constexpr float kHiddenTime = 0.99f;
    static constexpr const char* kAutoHideLog = "Tutorial callout hides itself after seconds: ";

    // Shows the text at placement 0, 1 or 2 beside the target as the source camera sees
    // it, following it each frame; with autoHide it hides itself after the seconds.
    void ShowText(ScriptRuntime::Ref<System::String> text, int32_t placement, ScriptRuntime::Ref<NuvroEngine::Transform> target,
                  ScriptRuntime::Ref<NuvroEngine::Camera> sourceCamera, bool autoHide, float seconds, float offsetX, float offsetY, float offsetZ);
    // Cancels a running hide and timer, switches the animator's object on and plays the
    // show state.
    void Show();
    // Plays the hide state; once it has played the callout stops following and its
    // animator's object goes off.
    void Hide();
    void UseTailA() { UseTail(0); }
    void UseTailB() { UseTail(1); }
    void UseTailC() { UseTail(2); }
    bool get_IsShown() const { return IsShown; }
    void set_IsShown(bool value) { IsShown = value; }

    // Run every frame: places the callout at the target while it follows one. A target or
    // camera destroyed meanwhile stops the moving, not the callout.
    void FollowTarget();
    void Update() { FollowTarget(); }

    ScriptRuntime::IEnumerator HideRoutine();
    ScriptRuntime::IEnumerator AutoHideRoutine(float seconds);

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<RichText::RichTextBase> Text;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TailA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TailB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TailC;
    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    NuvroEngine::Vector3 TargetOffset;
    ScriptRuntime::Ref<NuvroEngine::Camera> SourceCamera;
    int32_t Placement;
    bool Following;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_HideRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_AutoHideRoutine;
    bool IsShown;

private:
    void UseTail(int32_t tail);
};

class TutorialLabel : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    void SetText(ScriptRuntime::Ref<System::String> text);
    void PlayShow();
    void PlayHide();
    int32_t get_Layout() const { return Layout; }
    // 0 puts the pointer above the text, 1 below it; both hide the extra part. The same
    // layout again changes nothing.
    void SetLayout(int32_t layout);
    // Puts the whole label on the layer and keeps it there when the label starts, which
    // otherwise puts a new label on the tutorial's own layer.
    void SetLayer(int32_t layer);

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Reserved;
    ScriptRuntime::Ref<RichText::RichTextBase> Text;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> PointerSprite;
    ScriptRuntime::Ref<NuvroEngine::Component> Extra;
    ScriptRuntime::Ref<NuvroEngine::Component> TextAnchor;
    int32_t Layout;
    bool m_LayerSet;
};
} // namespace Game::Story
