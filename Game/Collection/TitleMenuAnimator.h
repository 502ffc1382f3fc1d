#pragma once
// The component on the title menu's object: its two animators, which play the menu's
// outro when the player starts, the parts the intro videos switch off while they play (a
// behaviour and an animated object), and the part a new player does not see yet (a
// behaviour whose sprites the title makes invisible before the opening is completed). It
// is the title's menu while it is awake.

#include "Game/FrontEnd/Title/TitleMenu.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class TitleMenuAnimator : public NuvroEngine::NovaBehaviour, public Game::FrontEnd::ITitleMenu
{
public:
    static constexpr const char* kOutroState = "Outro";
    static constexpr float kOutroDoneTime = 0.99f;

    void Awake();
    void OnDestroy();

    void PlayOutro() override;
    // The lower of the two animators' current normalized times (an animator missing or
    // not active counts as done, at 1).
    float OutroTime() const override;
    bool IsOutroDone() const { return OutroTime() >= kOutroDoneTime; }
    // Switches the videos' parts and the new player's part off or on.
    void SetVisualsEnabled(bool enabled) override;
    // Disables the new player's part and makes every sprite under it invisible.
    void HideFirstRunPart() override;

    ScriptRuntime::Ref<NuvroEngine::Animator> firstAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> secondAnimator;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> videoBehaviour;
    ScriptRuntime::Ref<NuvroEngine::GameObject> animatedObject;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> firstRunPart;
};
} // namespace Game::Collection
