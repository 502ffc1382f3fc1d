#pragma once
// The level-up display of a battle's end: the figures that gained levels are queued and
// shown one after another (the model, the name and the new level), and for each level a
// figure gained, up to three rank-up cards are dealt from which the player takes one
// upgrade. The display's animators drive it through two animation-event sources: the deal
// marker deals the cards, the closed marker hides the display or shows the next figure.
// A level that offers nothing is passed over, so the display always comes to its end.
// The display in the scene is Current while it lives; a battle's display, which waits
// hidden until its first figure, is the one the battle manager holds.
//
// A card reads the figure's level table as the figure progresses on it: the level entry
// after the figure's rank (its upgrade counter) lists the offered upgrades; a level that
// offers none but rolls random stats offers up to three of stats 0, 1, 3 and 4 (never
// stat 2, and not the stat upgraded last), each the next of its stat's upgrade list while
// the stat is below the definition's maximum.

#include <cstdint>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/LootTable.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class LevelUpCard : public NuvroEngine::NovaBehaviour
{
public:
    using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
    using OptionRef = ScriptRuntime::Ref<Game::Figures::UnlockEntry>;

    static constexpr const char* kStatIcons[] = {"StatIconHealth", "StatIconStrength", "StatIconSpeed", "StatIconCritical", "StatIconDodge"};
    static constexpr const char* kStatNameKeys[] = {"StatName_Health", "StatName_Strength", "StatName_Speed", "StatName_Critical", "StatName_Dodge"};
    static constexpr const char* kHeldItemSlotTitleKey = "LEVEL_UP_ITEM_SLOT";
    static constexpr const char* kHeldItemSlotTextKey = "LEVEL_UP_ITEM_SLOT_TEXT";
    static constexpr const char* kSecondSlotTitleKey = "LEVEL_UP_SECOND_SLOT";
    static constexpr const char* kSecondSlotTextKey = "LEVEL_UP_SECOND_SLOT_TEXT";
    static constexpr const char* kGainPrefix = "+";
    static constexpr const char* kDetailSeparator = ": ";
    static constexpr float kGainScale = 1.5f;
    static constexpr float kGainSeconds = 0.2f;

    // What a stat option adds to the figure's shown stat: its amount, at most up to the
    // definition's maximum.
    static int32_t StatGain(const Game::Figures::FigureInstance& figure, const Game::Figures::UnlockEntry& option);

    void Awake();
    void OnEnable();
    void OnDestroy();
    // Keeps the figure and the option and follows the figure's changes; the same pair
    // again changes nothing.
    void Setup(FigureRef figure, OptionRef option);
    // Writes the option on the card, until the card is chosen.
    void Refresh();
    // A chosen stat option's new value, the label pulsing once.
    void ShowGain();
    const FigureRef& get_Figure() const { return figure; }
    const OptionRef& get_Option() const { return option; }
    bool get_Chosen() const { return chosen; }
    void set_Chosen(bool value) { chosen = value; }

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> abilityFrame;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> extraIconA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> extraIconB;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> titleLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> valueLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> detailLabel;
    FigureRef figure;
    OptionRef option;
    bool chosen;

private:
    void Follow(bool follow);
    // Whether the card's touch answers (the card's stand-in for its collider).
    void SetTouchable(bool touchable);
    friend class LevelUpDisplay;
};

class LevelUpDisplay : public NuvroEngine::NovaBehaviour
{
public:
    using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
    using FigureList = System::Collections::Generic::List<FigureRef>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<LevelUpCard>>;
    using IntList = System::Collections::Generic::List<int32_t>;
    using OptionList = std::vector<ScriptRuntime::Ref<Game::Figures::UnlockEntry>>;

    static constexpr const char* kCardPrefabPath = "Battle/LevelUpCard";
    static constexpr const char* kSingleCardSuffix = "Single";
    static constexpr const char* kDealMarker = "LevelUpDeal";
    static constexpr const char* kClosedMarker = "LevelUpClosed";
    static constexpr const char* kEntryState = "LevelUpEnter";
    static constexpr const char* kOutState = "LevelUpOut";
    static constexpr const char* kCardOutState = "CardOut";
    static constexpr const char* kModelLayer = "LevelUp";
    static constexpr const char* kLevelUpSound = "LevelUp";
    static constexpr const char* kDealSound = "LevelUpDeal";
    static constexpr const char* kChoiceSound = "LevelUpChoice";
    static constexpr const char* kNextFigureSound = "LevelUpNext";
    static constexpr const char* kLevelKey = "REWARD_LEVEL";
    static constexpr const char* kLevelSeparator = " ";
    static constexpr const char* kChosenText = "LevelUpDisplay: chosen upgrade of kind ";
    static constexpr float kLevelUpSoundDelay = 1.15f;
    static constexpr float kNextFigureSoundDelay = 0.1f;
    static constexpr float kContinuedEntryTime = 0.2875f;
    static constexpr float kRaisedHeight = 0.4f;
    static constexpr float kCardSpacing = 104.0f;
    static constexpr float kCardDepth = -400.0f;
    static constexpr float kDealtScale = 0.9f;
    static constexpr float kAfterChoiceSeconds = 1.5f;
    static constexpr float kCardOutSeconds = 1.0f;
    static constexpr int32_t kMostOffers = 3;

    // The display that woke in the scene, else the running battle's, or none.
    static ScriptRuntime::Ref<LevelUpDisplay> Current();
    static void ResetStatics();
    // The upgrades a figure is offered at the level entry: the entry's offered upgrades it
    // has not taken, or the random stats when there are none and the entry rolls them.
    static OptionList Offers(const Game::Figures::FigureInstance& figure, const Game::Figures::LevelEntry& entry);

    void ctor();
    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();

    // Queues a figure once.
    void Enqueue(FigureRef figure);
    // Shows the first queued figure, if any.
    void ShowNext();
    void Show(FigureRef figure, bool continued);
    void OnCardChosen(ScriptRuntime::Ref<NuvroEngine::GameObject> clicked);
    void OnEventA(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnEventB(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    ScriptRuntime::IEnumerator DealCards();
    ScriptRuntime::IEnumerator AfterChoice(ScriptRuntime::Ref<LevelUpCard> card);

    ScriptRuntime::Ref<IntList> raisedFigureIds;
    ScriptRuntime::Ref<NuvroEngine::Animator> screenAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> figureAnimator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> eventsA;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> eventsB;
    ScriptRuntime::Ref<NuvroEngine::Transform> modelAnchor;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> nameLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> levelLabel;
    float dealInterval;
    ScriptRuntime::Ref<NuvroEngine::GameObject> model;
    FigureRef figure;
    ScriptRuntime::Ref<FigureList> pending;
    ScriptRuntime::Ref<CardList> cards;
    // Levels of the shown figure passed over because they offered nothing.
    int32_t m_SkippedLevels;

private:
    // Whether the shown figure still has a level to choose for.
    bool ChoiceLeft() const;
    // After a figure's last choice: the next figure, or the display's end.
    void FinishFigure();
    void PlaceModel(const Game::Figures::FigureInstance& shown);
    std::vector<int> m_ClickHandlers;
};
} // namespace Game::Missions
