#pragma once
// The reward screen placed in a scene: it turns what callers hand it (a completed
// mission's rewards, figure rewards, one item or figure item, ready entries) into a queue
// of reward entries and reveals them one at a time: a card for an amount of a currency or
// a figure, an item panel, a figure item's panel, the item reward pop-up, the pack screen,
// or the reveal of a figure new to the player. Each reward is given to the player as its
// reveal begins (items once their panel has closed). A currency or figure card stays until
// OnRewardShown; the other reveals move on by themselves. When the queue is empty Close
// claims the mission, saves (also while saving is off), plays the card out and gives the
// scene back its map. It is the game's RewardScreen while it lives.
//
// A show while a reveal runs joins the queue instead of replacing it, so no reward is lost,
// and an entry that shows nothing moves on by itself.

#include <cstdint>

#include "Game/Figures/PendingReward.h"
#include "Game/Items/TraitItemPanel.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Missions/Rewards/ItemRewardPopup.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MissionDefinition;

class RewardEntry : public ScriptRuntime::Object
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::PendingReward>>;

    // Ids -1, amounts 0, flags clear, level 1, no packs.
    void ctor();
    // One item of the loadout class, or of the battery class when classC is set; level 0.
    static ScriptRuntime::Ref<RewardEntry> ForItem(int32_t itemId, bool classC);
    // The packs for the pack screen; level 0.
    static ScriptRuntime::Ref<RewardEntry> ForPacks(ScriptRuntime::Ref<RewardList> packs);

    int32_t coinAmount;
    int32_t secondCurrencyAmount;
    int32_t figureId;
    int32_t figureLevel;
    int32_t itemAId;
    int32_t itemBId;
    int32_t itemCId;
    int32_t variantId;
    bool randomPick;
    bool variantLook;
    ScriptRuntime::Ref<RewardList> packs;
};

class RewardScreenBehaviour : public NuvroEngine::NovaBehaviour, public RewardScreen
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<RewardEntry>>;
    using FigureRewardList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::PendingReward>>;
    using IntList = System::Collections::Generic::List<int32_t>;

    static constexpr const char* kCardState = "RewardScreenCard";
    static constexpr const char* kCloseState = "RewardScreenClose";
    static constexpr const char* kPanelShowState = "ItemPanelShow";
    static constexpr const char* kPanelHideState = "ItemPanelHide";
    static constexpr const char* kOpenSound = "RewardScreenOpen";
    static constexpr const char* kClickSound = "RewardScreenClick";
    static constexpr const char* kItemSound = "RewardScreenItem";
    static constexpr const char* kVariantSound = "RewardScreenVariant";
    static constexpr const char* kTextTable = "Common";
    static constexpr const char* kHeaderKey = "REWARD_SCREEN_HEADER";
    static constexpr const char* kLevelKey = "REWARD_LEVEL";
    static constexpr const char* kMainCurrencyKey = "CURRENCY_MAIN";
    static constexpr const char* kSecondCurrencyOneKey = "CURRENCY_SECOND_ONE";
    static constexpr const char* kSecondCurrencyManyKey = "CURRENCY_SECOND_MANY";
    static constexpr const char* kMainCurrencyPrefix = "+";
    static constexpr const char* kSecondCurrencyPrefix = "+";
    static constexpr const char* kSeparator = " ";
    static constexpr const char* kCounterSeparator = " / ";
    static constexpr float kPanelWait = 1.0f;
    static constexpr float kPanelHiddenAt = 0.9f;
    static constexpr float kCardClosedAt = 0.8f;
    static constexpr const char* kMissingItemText = "RewardScreen: no item of the id ";
    static constexpr const char* kPendingText = "RewardScreen: entries still to show: ";
    static constexpr const char* kShownText = "RewardScreen: a reward was shown";
    static constexpr const char* kContentPath = "RewardScreen/Content";

    void ctor();
    void Awake();
    void OnDestroy();
    void Update();

    // The game's view of the screen.
    bool IsBusy() const override { return isShowing; }
    // Shows the list's entries and new figures (at level 1); other records are left out.
    void Present(ScriptRuntime::Ref<RewardList> rewards) override;
    void ShowMissionRewards(int32_t missionId) override;

    void ShowFigureRewards(ScriptRuntime::Ref<FigureRewardList> rewards);
    void ShowItemA(int32_t itemId);
    void ShowItemB(int32_t itemId);
    void ShowVariant(int32_t figureId, int32_t variantId);
    void ShowEntries(ScriptRuntime::Ref<EntryList> entries);

    void OnRewardShown();
    void OnRevealDismissed();
    void FinishAndReload();
    void HideAnimatorObject();
    bool HasPending() const { return pending->Count() > 0; }
    // The screen's content, made on first use from the prefab at kContentPath under the
    // content parent (placed at its origin, unscaled and unturned), and made again once
    // the copy has been destroyed. Null while the prefab is missing or not a game object.
    ScriptRuntime::Ref<NuvroEngine::GameObject> get_Content();

    ScriptRuntime::IEnumerator RevealNext();
    ScriptRuntime::IEnumerator Close();
    ScriptRuntime::IEnumerator RevealFigure(bool randomPick, bool variantLook);
    ScriptRuntime::IEnumerator HideFigureReveal();

    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> headerText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> figureSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> figureNameText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> figureLevelText;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardExtra;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardBackdrop;
    // The reveal of a new figure, with its counter of known and collectible figures.
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealInstance;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> revealCounterText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> revealNameText;
    ScriptRuntime::Ref<Game::Items::TraitItemPanel> itemPanelA;
    ScriptRuntime::Ref<NuvroEngine::Animator> itemPanelAAnimator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemPanelB;
    ScriptRuntime::Ref<NuvroEngine::Animator> itemPanelBAnimator;
    ScriptRuntime::Ref<ItemRewardPopup> itemRewardPopup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealCloseButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> iconFrame;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cardAlt;
    ScriptRuntime::Ref<NuvroEngine::GameObject> variantPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> currencyGroup;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> currencyText;
    ScriptRuntime::Ref<NuvroEngine::Transform> contentParent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> content;
    bool isShowing;
    bool outsideMap;
    bool pointerHeld;
    bool waitingForRevealClose;
    ScriptRuntime::Ref<MissionDefinition> mission;
    ScriptRuntime::Ref<EntryList> pending;
    ScriptRuntime::Ref<IntList> newFigures;
    ScriptRuntime::Ref<NuvroEngine::GameObject> pooledExtra;
    bool closing;
    bool finished;
    // A reveal is on its way, or a card waits for OnRewardShown.
    bool m_Revealing;
    bool m_CardWaiting;

private:
    void Begin();
    // A show while rewards are on screen joins the queue; otherwise it replaces it.
    void Restart();
    void Append(const ScriptRuntime::Ref<RewardEntry>& entry);
    void ForcedSave();
    void CompleteMission();
    void ReleasePooledExtra();
    ScriptRuntime::IEnumerator RevealFigureEntry(ScriptRuntime::Ref<RewardEntry> entry);
    ScriptRuntime::IEnumerator ShowItemPanel(ScriptRuntime::Ref<NuvroEngine::Animator> panelAnimator, ScriptRuntime::Ref<NuvroEngine::GameObject> panel);
};
} // namespace Game::Missions
