#pragma once
// The general reward pop-up: a pooled prefab that shows reward records one after another
// as cards (an amount of a currency, a figure, a figure's item) and hands most of them to
// the player. Rewards that arrive while it is open wait in its queue and are shown in
// arrival order; when the queue is empty it goes back to the pool, which disables it and
// so ends Instance. A currency or figure card closes on the continue button, an item card
// on any tap. Packs and inventory items are not shown here.

#include <cstdint>

#include "Game/Figures/PendingReward.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class RewardPopup : public NuvroEngine::NovaBehaviour
{
public:
    using RewardRef = ScriptRuntime::Ref<Game::Figures::PendingReward>;
    using RewardList = System::Collections::Generic::List<RewardRef>;

    static constexpr const char* kPrefabPath = "Rewards/RewardPopup";
    static constexpr NuvroEngine::Vector3 kSpawnPosition{5000.0f, 0.0f, 0.0f};
    static constexpr const char* kCardState = "RewardCard";
    static constexpr const char* kCloseState = "RewardClose";
    static constexpr const char* kVariantSound = "RewardVariant";
    static constexpr const char* kTextTable = "Common";
    static constexpr const char* kHeaderKey = "REWARD_HEADER";
    static constexpr const char* kLevelKey = "REWARD_LEVEL";
    static constexpr const char* kMainCurrencyKey = "CURRENCY_MAIN";
    static constexpr const char* kSecondCurrencyOneKey = "CURRENCY_SECOND_ONE";
    static constexpr const char* kSecondCurrencyManyKey = "CURRENCY_SECOND_MANY";
    static constexpr const char* kMainCurrencyPrefix = "+";
    static constexpr const char* kSecondCurrencyPrefix = "+";
    static constexpr const char* kSeparator = " ";
    static constexpr const char* kQueuedText = "RewardPopup: a pop-up is open; the reward waits in its queue";
    static constexpr const char* kRefusedText = "RewardPopup: this kind of reward is not shown here: ";

    // Whether the pop-up shows rewards of the kind (currency, figure, figure item).
    static bool Shows(const RewardRef& item);

    // Spawn the pop-up (or queue in the open one) for one reward, a list, or the rewards
    // of a mission. A reward of another kind is refused with a log line.
    static void ShowReward(RewardRef item);
    static void ShowRewards(ScriptRuntime::Ref<RewardList> items);
    static void ShowMissionRewards(int32_t missionId);
    // The open pop-up, or none.
    static ScriptRuntime::Ref<RewardPopup> Instance();
    static ScriptRuntime::Ref<RewardPopup> get_Instance() { return Instance(); }
    static void ResetStatics();

    void ctor();
    void OnDisable();

    void Enqueue(RewardRef item);
    void EnqueueAll(ScriptRuntime::Ref<RewardList> items);
    // The mission's currencies, figures and figure item, in that order; an unknown id
    // queues nothing. Its inventory items and packs are shown elsewhere.
    void EnqueueMission(int32_t missionId);
    void Show(RewardRef item);
    void ShowList(ScriptRuntime::Ref<RewardList> items);
    void ShowMission(int32_t missionId);

    ScriptRuntime::IEnumerator Run();
    ScriptRuntime::IEnumerator RunQueue();
    ScriptRuntime::IEnumerator ShowItem(RewardRef item);
    ScriptRuntime::IEnumerator ShowCurrency(RewardRef item);
    ScriptRuntime::IEnumerator ShowFigure(RewardRef item);
    ScriptRuntime::IEnumerator ShowVariant(RewardRef item);
    bool IsAnimatorPlaying() const;
    void HideAnimatorObject();

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> headerText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> figureSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> figureNameText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> figureLevelText;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> continueButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> iconFrame;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardAlt;
    ScriptRuntime::Ref<NuvroEngine::GameObject> variantPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> currencyGroup;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> currencyText;
    ScriptRuntime::Ref<RewardList> queue;

private:
    static ScriptRuntime::Ref<RewardPopup> Spawn();
    void PlayState(const char* state);
    ScriptRuntime::IEnumerator CloseCard();
};
} // namespace Game::Missions
