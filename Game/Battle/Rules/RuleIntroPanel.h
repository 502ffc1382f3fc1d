#pragma once
// The rule intro beside the pre-battle versus panel: it blanks the panel's slots while the
// roulette runs, puts them back or replaces them once a rule is chosen (the lone opponent
// alone, a random team of the player's figures), shows an intro pop-up that a tap
// dismisses, and then slides a banner with the rule's icon into place.

#include <cstdint>

#include "Game/Battle/VersusPanel.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class RuleIntroPanel : public NuvroEngine::NovaBehaviour
{
public:
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    static constexpr const char* kIntroState = "Intro";
    // The tier the lone opponent's abilities are put at.
    static constexpr int32_t kLoneOpponentTier = 3;
    static constexpr const char* kIdleState = "Idle";
    static constexpr const char* kOutroState = "Outro";
    static constexpr const char* kBlankSprite = "Blank";
    static constexpr const char* kShowLogText = "RuleIntroPanel: the rule intro is shown";
    static constexpr float kBannerStartOffset = 300.0f;
    static constexpr float kBannerExitOffset = 200.0f;
    static constexpr NuvroEngine::Color kRandomTeamTint{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor();
    ScriptRuntime::IEnumerator Start();
    void Update();
    void LateUpdate();

    void Show();
    void ShowWithLog();
    void DisableAnimator();
    void SlideBannerIn();
    void SlideBannerOut();
    void RefillSlots();
    void ShowRandomTeam();
    void ShowLoneOpponent();
    void ShowNothing() {}
    bool IsAnimating() const;
    ScriptRuntime::IEnumerator DismissRoutine();

    // The name of the sprite a toolkit sprite shows; empty without a collection.
    static ScriptRuntime::Ref<System::String> SpriteNameOf(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite);

    ScriptRuntime::Ref<VersusPanel> Versus;
    ScriptRuntime::Ref<NuvroEngine::GameObject> IntroRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Banner;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> BannerIcon;
    ScriptRuntime::Ref<PreBattleScreen> Host;
    NuvroEngine::Vector3 BannerHome;
    ScriptRuntime::Ref<NuvroEngine::GameObject> RandomTeamNotice;
    ScriptRuntime::Ref<NuvroEngine::Animator> IntroAnimator;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> IntroInput;
    ScriptRuntime::Ref<TextList> SavedIcons;
    ScriptRuntime::Ref<TextList> SavedTexts;
    bool DismissRequested;

private:
    void ShowSlot(int32_t index, const ScriptRuntime::Ref<System::String>& icon, const ScriptRuntime::Ref<System::String>& text);
};
} // namespace Game::Battle
