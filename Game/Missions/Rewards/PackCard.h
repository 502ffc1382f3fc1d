#pragma once
// One card of the reward pack screen and what a turned card shows. A card is dealt a
// reward, turns over once when tapped (the content prefab for its reward is spawned from
// the object pool onto it and Revealed is raised), and is emptied and hidden when the pack
// is done. The contents are pooled behaviours keeping the reward they show; the currency
// content shows its amount half a second after it appears.

#include <cstdint>
#include <string>

#include "Game/Figures/PendingReward.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class RewardContent : public NuvroEngine::NovaBehaviour
{
public:
    using RewardRef = ScriptRuntime::Ref<Game::Figures::PendingReward>;

    void ctor() { volume = 1.0f; }
    virtual void Setup(RewardRef reward) { m_Item = std::move(reward); }
    virtual void Clear() { m_Item = nullptr; }
    const RewardRef& get_Item() const { return m_Item; }

    // A sound played when the content appears (empty for none), and its volume.
    ScriptRuntime::Ref<System::String> sound;
    float volume;
    RewardRef m_Item;
};

class CurrencyRewardContent : public RewardContent
{
public:
    static constexpr float kLabelDelay = 0.5f;

    void Setup(RewardRef reward) override;
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator ShowLabelLater();

    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> amountLabel;
};

class PackCard : public NuvroEngine::NovaBehaviour
{
public:
    using RewardRef = ScriptRuntime::Ref<Game::Figures::PendingReward>;
    using RevealedHandler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kLeaveState = "CardLeave";
    static constexpr const char* kContentPathPrefix = "Rewards/PackContent/";
    static constexpr const char* kVariantContent = "VariantContent";
    static constexpr const char* kFigureContent = "FigureContent";
    static constexpr const char* kSecondCurrencyLarge = "SecondCurrencyLarge";
    static constexpr const char* kSecondCurrencySmall = "SecondCurrencySmall";
    static constexpr const char* kMainCurrencyNames[] = {"MainCurrency1", "MainCurrency2", "MainCurrency3", "MainCurrency4"};

    // The content prefab's name for the reward; empty for none (nothing is spawned).
    static std::string ContentName(const Game::Figures::PendingReward* reward);

    // Turns the card over once: spawns the content, plays the open state, raises Revealed.
    // A card without a reward or already turned does nothing.
    void Reveal();
    // Empties the card: the reward goes, the content back to the pool, and it hides.
    void Release();
    void SpawnContent();
    void add_Revealed(const RevealedHandler& handler) { m_Revealed.Add(handler); }
    void remove_Revealed(const RevealedHandler& handler) { m_Revealed.Remove(handler); }
    const RewardRef& get_Reward() const { return m_Reward; }
    void set_Reward(RewardRef reward) { m_Reward = std::move(reward); }
    bool get_IsRevealed() const { return m_IsRevealed; }

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;
    ScriptRuntime::Ref<NuvroEngine::Transform> contentAnchor;
    ScriptRuntime::Ref<RewardContent> content;
    RewardRef m_Reward;
    bool m_IsRevealed;
    ScriptRuntime::Event<> m_Revealed;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
};
} // namespace Game::Missions
