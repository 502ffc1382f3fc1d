/*
 * Declares the screen as a script component whose public fields hold scene references, layout
 * numbers and run-time state, and whose longer sequences are coroutines. Setup prepares the
 * widgets, the marker and the battle setup that the sequences share, so it has to come before
 * them. Battle data gathers in m_Setup until StartFloorBattle hands it over, while the run's
 * progress is not stored here but read from TowerRun. Button and scroll callbacks last only while
 * the component is enabled, tracked by three hook ids.
 */
#pragma once
// The tower scene's screen: the tower laid out as a scrolled column of floor widgets with
// a moving background and a marker on the current floor, the sequences of the climb (the
// start of a run, the return from a battle, the move up a floor, a battle floor's intro,
// a chest floor and its reward, the completion), the battle setup of a battle floor and
// the hand-over to the battle scene, and the ways out (the leave pop-up, a lost battle,
// the completion, an accepted battle invitation), each of which but the fight ends the run.

#include <cstdint>
#include <memory>
#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Tower/Screen/TowerScreenLink.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/Widgets/TowerFloorWidget.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Tower::Screen
{
class TowerScreen : public NuvroEngine::NovaBehaviour
{
public:
    using WidgetList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerFloorWidget>>;
    using SpriteArray = ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>;

    // Spawned from the object pool; if that yields nothing, the tower is still laid out, only
    // without a marker.
    static constexpr const char* kMarkerPath = "Tower/TowerMarker";
    static constexpr const char* kFloorWidgetPath = "Tower/TowerFloor";
    static constexpr const char* kLeaveQuestionKey = "tower_leave_question";
    // The missing id is appended directly, hence the space at the end.
    static constexpr const char* kUnknownOpponentLog = "TowerScreen: no opponent profile with id ";
    static constexpr const char* kNoSelectedFigureLog = "TowerScreen: no figure picked to heal";
    static constexpr const char* kNoLivingFigureLog = "TowerScreen: no living figure to heal";
    static constexpr const char* kNoTeamPanelLog = "TowerScreen: no team panel to pick a figure on";
    static constexpr const char* kNoRewardLog = "TowerScreen: the chest gave no reward";

    // Animator states.
    static constexpr const char* kFloorWaitingTop = "WaitingTop";
    // Played on battle floors above the current one, except for the top floor at index 0, which
    // plays kFloorWaitingTop.
    static constexpr const char* kFloorWaiting = "Waiting";
    static constexpr const char* kFloorIntroTop = "IntroTop";
    static constexpr const char* kFloorIntro = "Intro";
    // Setup plays it on battle floors below the current one, which the climb has passed.
    static constexpr const char* kFloorDefeated = "Defeated";
    static constexpr const char* kResult = "Result";
    static constexpr const char* kArrive = "Arrive";
    static constexpr const char* kBannerIn = "In";
    static constexpr const char* kBannerOut = "Out";
    // For chests already passed, Setup plays this from time 1.0, on the chest and on its effect
    // alike.
    static constexpr const char* kChestOpened = "Opened";
    static constexpr const char* kChestRise = "Rise";
    static constexpr const char* kChestReveal = "Reveal";
    static constexpr const char* kChestOut = "Out";
    static constexpr const char* kSlotGlow = "Glow";
    static constexpr const char* kRevealHide = "Hide";
    static constexpr const char* kRevealShow = "Show";
    static constexpr const char* kRevealChange = "Change";
    static constexpr const char* kRevealConfirm = "Confirm";
    static constexpr const char* kRevealClose = "Close";

    // Sounds.
    static constexpr const char* kRunJingle = "Tower_RunJingle";
    static constexpr const char* kCompleteJingle = "Tower_CompleteJingle";
    static constexpr const char* kResultSound = "Tower_Result";
    static constexpr const char* kArriveSound = "Tower_Arrive";
    static constexpr const char* kChestRiseSound = "Tower_ChestRise";
    static constexpr const char* kChestWaitSound = "Tower_ChestWait";
    static constexpr const char* kChestOpenSound = "Tower_ChestOpen";
    static constexpr const char* kChestRewardSound = "Tower_ChestReward";
    static constexpr const char* kChestCloseSound = "Tower_ChestClose";
    static constexpr const char* kTickSound = "Tower_HealTick";
    static constexpr const char* kRevealFirstSound = "Reveal_First";
    static constexpr const char* kRevealNextSound = "Reveal_Next";
    static constexpr const char* kRevealConfirmSound = "Reveal_Confirm";

    // The chest rewards by kind: icon sprite, title key and description key.
    static constexpr const char* RewardSpriteNames[4] = {"reward_heal_one", "reward_heal_team", "reward_revive", "reward_bonus"};
    // The three reward arrays share one index and must keep the same order: index 2 is
    // reward_revive, tower_reward_revive and tower_reward_revive_text.
    static constexpr const char* RewardTitleKeys[4] = {"tower_reward_heal_one", "tower_reward_heal_team", "tower_reward_revive",
                                                       "tower_reward_bonus"};
    static constexpr const char* RewardDescriptionKeys[4] = {"tower_reward_heal_one_text", "tower_reward_heal_team_text",
                                                             "tower_reward_revive_text", "tower_reward_bonus_text"};

    // The team achievements: their ids and the ability texts their conditions look for.
    static constexpr const char* kTeamAchievementA = "tower_team_guardians";
    static constexpr const char* kTeamAchievementB = "tower_team_plain";
    static constexpr const char* kTeamAchievementC = "tower_team_wild";
    static constexpr const char* kTeamTextA = "Guard";
    static constexpr const char* kTeamTextB = "Shield";
    static constexpr const char* kTeamTextC = "Wild";
    static constexpr int32_t kFullTeam = 6;

    // Null before a screen has woken and after the registered one is destroyed.
    static ScriptRuntime::Ref<TowerScreen> Instance();
    // Drops the registered instance without touching the screen itself.
    static void ResetStatics();

    // A plain method and not a C++ constructor: it sets the layout defaults and creates
    // FloorWidgets, so it has to run before Setup.
    void ctor();
    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void Start();

    // Needs a tower that is not null and a run whose tower is already set. It ends by starting a
    // coroutine, so calling it again would start a second sequence beside the first.
    void Setup(ScriptRuntime::Ref<TowerDefinition> tower);
    void StartFloor();
    // Ignored while a battle is already starting. An unknown opponent is logged and leaves the
    // screen as it was, ready for another press.
    void StartFloorBattle();
    void OnLeavePressed();
    void OnScroll(float value);
    // Gives up the current run without asking the player, unlike the leave button.
    void OnInviteAccepted(ScriptRuntime::Ref<ScriptRuntime::Object> invite);
    void PlayCompletion();
    // The team panel's figure-picked event, by slot.
    void OnTeamFigureSelected(int32_t slot);

    float get_ScrollValue();
    void set_ScrollValue(float value);
    float get_FadeAlpha();
    void set_FadeAlpha(float alpha);

    ScriptRuntime::IEnumerator StartUp();
    // Waits for the pop-up to be answered; if the link shows none, the player stays in the tower.
    ScriptRuntime::IEnumerator ConfirmLeave();
    ScriptRuntime::IEnumerator BeginRun();
    ScriptRuntime::IEnumerator ReturnFromBattle();
    ScriptRuntime::IEnumerator MoveToCurrentFloor();
    ScriptRuntime::IEnumerator BattleFloorIntro();
    // The name is taken by value because a coroutine outlives the call that starts it; a reference
    // to a temporary string would dangle after the first suspension.
    ScriptRuntime::IEnumerator ResumeMusicAfter(std::string jingle);
    ScriptRuntime::IEnumerator ChestFloor();
    ScriptRuntime::IEnumerator HealOne(int32_t amount);
    ScriptRuntime::IEnumerator HealTeam(int32_t amount);
    ScriptRuntime::IEnumerator Revive();
    ScriptRuntime::IEnumerator BattleBonus(int32_t amount);
    ScriptRuntime::IEnumerator Completion();
    ScriptRuntime::IEnumerator GrantCompletionRewards();
    ScriptRuntime::IEnumerator RevealFigure(int32_t figureId, int32_t level);

    // Refers to the live setup, so the contents change with the next Setup or StartFloorBattle.
    const TowerBattleSetup& BattleSetup() const { return m_Setup; }
    // Null until the first pop-in; each later one replaces it.
    const std::shared_ptr<Tween::Tween>& PopIn() const { return m_LastPopIn; }

    // Scene references.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> FightButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> LeaveButton;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> FloorScroller;
    ScriptRuntime::Ref<NuvroEngine::Transform> FloorContent;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> FloorTouch;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Background;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TitleBanner;
    ScriptRuntime::Ref<NuvroEngine::Animator> TitleBannerAnimator;
    ScriptRuntime::Ref<SpriteArray> TitleBannerSprites;
    ScriptRuntime::Ref<RichText::RichTextBase> TitleText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TeamPanelRef;
    ScriptRuntime::Ref<NuvroEngine::GameObject> CompleteBanner;
    ScriptRuntime::Ref<NuvroEngine::Animator> CompleteBannerAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> CompleteBannerSprite;
    ScriptRuntime::Ref<NuvroEngine::GameObject> RevealPanel;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> RewardInputBlocker;
    // Local y of the top floor's widget. The column runs downwards, so floor i stands at FloorTop
    // - i * FloorSpacing.
    float FloorTop;
    float FloorSpacing;
    // Counts only towards the scroll length; no floor's position depends on it.
    float BottomMargin;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FadeSprite;
    // How far the background moves in y as the scroll value goes from 0 to 1; set only when there
    // is a background.
    float ParallaxRange;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Marker;
    ScriptRuntime::Ref<NuvroEngine::Animator> MarkerAnimator;
    // Filled by Setup from the top floor down, as CurrentWidget looks a floor up by its index from
    // the top.
    ScriptRuntime::Ref<WidgetList> FloorWidgets;
    // The team slot of the figure the current pick accepted; -1 while none is.
    int32_t SelectedFigure;
    // Guards the fight button from the moment the opponent is found, through the fade and up to
    // the scene load.
    bool BattleStarting;
    // The tower Setup last laid out, held apart from the pending tower and from the one in
    // TowerRun.
    ScriptRuntime::Ref<TowerDefinition> CurrentTower;

private:
    enum class Pick
    {
        kNone,
        kHeal,
        kRevive,
    };

    // Throws a null reference exception when no link is installed, so callers need no check of
    // their own.
    TowerScreenLink& Link();
    ScriptRuntime::Ref<TowerFloorWidget> CurrentWidget();
    std::shared_ptr<Tween::Tween> StartPopIn(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object);
    void SetButtonsEnabled(bool enabled);
    void LeaveTower();
    void GlowSlots(bool defeated);
    void HideGlows();
    bool PassesTeamAchievement(int32_t which);

    // Reset by Setup, then filled for the battle of the current floor.
    TowerBattleSetup m_Setup;
    // Owned by the screen, which hands the raw pointer to the background and banner sprites; null
    // when the tower has no sprites.
    std::unique_ptr<Sprite2D::SpriteCollection> m_TowerSprites;
    std::shared_ptr<Tween::Tween> m_LastPopIn;
    Pick m_Pick = Pick::kNone;
    // In all three ids zero stands for not hooked, and OnDisable puts them back to it.
    int m_ScrollHook = 0;
    int m_FightHook = 0;
    int m_LeaveHook = 0;
};
} // namespace Game::Tower::Screen
