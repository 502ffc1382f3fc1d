#pragma once
// The title screen's overlay: pins its left and right elements to the lower corners and
// its press button to the lower centre of the game camera's view, plays the intro of its
// two animators for the title sequence (done once both reach 0.99 of their state), plays
// the press state when the button is pressed, and silences every sound when it starts.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class TitleOverlay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kLeftAnchorName = "AnchorLowerLeft";
    static constexpr const char* kRightAnchorName = "AnchorLowerRight";
    static constexpr const char* kCentreAnchorName = "AnchorLowerCentre";
    static constexpr const char* kIntroState = "Intro";
    static constexpr const char* kSecondIntroState = "IntroLogo";
    static constexpr const char* kPressState = "Pressed";
    static constexpr float kIntroDoneTime = 0.99f;

    void Start();
    void OnDestroy();
    void PlayIntro();
    bool IsIntroDone();
    void OnPressed();

    ScriptRuntime::Ref<NuvroEngine::Component> LeftElement;
    ScriptRuntime::Ref<NuvroEngine::Component> RightElement;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> PressButton;
    ScriptRuntime::Ref<NuvroEngine::Object> Unused;
    ScriptRuntime::Ref<NuvroEngine::Animator> FirstAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondAnimator;
    bool Suppressed;

private:
    void Pin(const char* anchorName, const ScriptRuntime::Ref<NuvroEngine::Transform>& parent, Sprite2D::Anchor point,
             const ScriptRuntime::Ref<NuvroEngine::Component>& element);

    int m_PressHook = 0;
};
} // namespace Game::Collection
