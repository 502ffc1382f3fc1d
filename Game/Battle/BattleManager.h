#pragma once
// The battle scene's central behaviour: both sides with their action managers, rosters,
// gauges and cameras, the battle's events, the input pause of both sides and the
// per-battle counts. The battle's flow (start, intro, swaps, end and the information
// pauses) runs in coroutines and handlers started here.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"
#include "Game/Abilities/AbilityObserver.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Items/AccessoryInfoPanel.h"
#include "Game/Battle/BattleAnnouncer.h"
#include "Game/Battle/BattleButtonRow.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Abilities/Emotes/EmoteWidgets.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BattleStage.h"
#include "Game/Battle/BattleViews.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/Missions/VictoryScreen.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class BattleManager : public NuvroEngine::NovaBehaviour
{
public:
    using RecordEvent = BattleEvent<ScriptRuntime::Ref<FigureStats>>;
    using TeamList = BattleSetup::TeamList;
    using BenchList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<BattleFigure>>>;
    using AbilityRef = ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>;

    // The label colour of an opponent who left or whose connection was lost.
    static constexpr NuvroEngine::Color kAbsentOpponentColour{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr const char* kPauseLogText = "Battle paused";
    static constexpr const char* kResumeLogText = "Battle resumed";

    static ScriptRuntime::Ref<BattleManager> Instance();
    static void SetInstance(ScriptRuntime::Ref<BattleManager> manager);
    // Whether there is a running battle and it is paused, read without taking a reference
    // to its manager: every status effect asks it in every frame.
    static bool InstanceIsPaused();
    // The running battle's first figure (null without a battle), and whether the current
    // set-up is an online versus battle, both read without taking a reference: the
    // accessory runner and the action managers ask them in every frame.
    static const BattleFigure* InstanceFirstFigure();
    // The running battle's manager without taking a reference (null without a battle), for a
    // reader that takes what it keeps from it before any other code runs.
    static const BattleManager* RunningInstance();
    static bool CurrentSetupIsOnline();
    // The pause and the online mode above in one call, for a reader of both in every frame.
    struct FrameFlags
    {
        bool paused;
        bool online;
    };
    static FrameFlags InstanceFrameFlags();
    static ScriptRuntime::Ref<BattleSetup> CurrentSetup();
    static void SetCurrentSetup(ScriptRuntime::Ref<BattleSetup> setup);
    static ScriptRuntime::Ref<BattleResult> LastResult();
    static void SetLastResult(ScriptRuntime::Ref<BattleResult> result);
    // Forgets the three statics (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    // The battle's start, once its scene is ready: both teams from the set-up (or the
    // player's team and the scene's defaults), the arena, the pool warmed for every
    // figure, the two starting figures with their cameras, side two's player by the
    // set-up's mode, the gauges and the side widgets; online it waits for both players'
    // synchronised objects. It ends by starting the intro. A team without any figure ends
    // it with an error naming the side.
    ScriptRuntime::IEnumerator Start();
    static constexpr const char* kEmptyFirstTeamText = "BattleManager: side one has no figure to fight with";
    static constexpr const char* kEmptySecondTeamText = "BattleManager: side two has no figure to fight with";
    static constexpr const char* kBattleSceneName = "Battle";
    // The figure wears the paint its record keeps, when it keeps one.
    static void ApplyStoredSkin(const ScriptRuntime::Ref<BattleFigure>& figure);
    // The prefab path of the record's figure for a side (side two's own model when its
    // definition has one), and the pool name of such a path: its file name without the
    // extension.
    static ScriptRuntime::Ref<System::String> FigurePrefabPath(const ScriptRuntime::Ref<FigureStats>& record, bool firstSide);
    static std::string PoolNameOfPath(const ScriptRuntime::Ref<System::String>& path);
    // The side's camera animator takes the figure's camera controller and avatar.
    static void GiveCameraToFigure(const ScriptRuntime::Ref<BattleCamera>& camera, const ScriptRuntime::Ref<BattleFigure>& figure);

    // The intro: the battle music, the benches, the entrances with their effect, shake
    // and flash, the intro camera's cues (the HUD's slide-in, the countdown, the start
    // banner, the hand-over), the opening meter fill, and both sides enabled.
    ScriptRuntime::IEnumerator IntroSequence();
    ScriptRuntime::IEnumerator FigureEntrance(ScriptRuntime::Ref<BattleFigure> figure, bool isLast);
    ScriptRuntime::IEnumerator BenchLeave(ScriptRuntime::Ref<BattleFigure> figure);
    void OnIntroCue(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue);
    // The log line of the fight's start once both sides are enabled: "Battle started: "
    // with side one's figures by name, " against ", side two's.
    static constexpr const char* kStartedLogText = "Battle started: ";
    static std::string StartedLogText(const TeamList& first, const TeamList& second);
    // The log lines of the fight, one for each action ("Action: side 2, Drift, Quick Tap,
    // damage 12": the health the other side's team lost), each knock-out ("Figure
    // defeated: side 1, Spark") and the end ("Battle ended: side 1 won after 14 actions").
    static std::string ActionLogText(int32_t side, const ScriptRuntime::Ref<FigureStats>& record, const AbilityRef& ability, int32_t damage);
    static std::string DefeatedLogText(int32_t side, const ScriptRuntime::Ref<FigureStats>& record);
    static std::string EndedLogText(bool firstSideWon, int32_t actions);
    int32_t ActionCount() const { return m_ActionCount; }
    static constexpr const char* kIntroShotFunction = "IntroShot";
    // The intro opens on a split shot that is there at once; the reveal's frames return it.
    static constexpr const char* kIntroShotKind = "split";
    static constexpr int32_t kIntroShotFrames = 0;
    static constexpr const char* kIntroSoundCue = "IntroSound";
    static constexpr const char* kRevealCue = "Reveal";
    static constexpr const char* kCountdownCue = "Countdown";
    static constexpr const char* kStartCue = "Start";
    static constexpr const char* kHandOverCue = "HandOver";
    static constexpr const char* kIntroSound = "Sounds/IntroWhoosh";
    static constexpr const char* kEntranceSound = "Sounds/FigureEnter";
    static constexpr const char* kLastEntranceSound = "Sounds/FigureEnterLast";
    static constexpr const char* kEntranceEffect = "EntranceEffect";
    static constexpr const char* kBattleMusicTag = "BattleMusic";
    static constexpr const char* kIdleState = "Idle";
    static constexpr const char* kBenchLeavingState = "BenchLeave";
    // Side two's figures of this definition key stand alone, with no bench figure; one
    // comes onto the field in one of four skins, drawn at each entrance, and leaves it
    // healed and clear of statuses.
    static constexpr const char* kSpecialFigureKey = "Solo";
    static constexpr const char* kSpecialFigureSkins[4] = {"SoloBlaze", "SoloTide", "SoloGale", "SoloStone"};
    static bool IsSpecialFigure(const ScriptRuntime::Ref<FigureStats>& record);
    static constexpr const char* kTeamBattleUnlock = "TeamBattle";
    static constexpr float kEntranceSoundDelay = 0.25f;
    static constexpr float kEntranceShakeSeconds = 0.35f;
    static constexpr float kEntranceShakeStrength = 0.25f;
    static constexpr int32_t kEntranceShakeVibrato = 35;
    static constexpr float kEntranceShakeRandomness = 70.0f;
    static constexpr float kOpeningFillSeconds = 0.25f;
    static constexpr float kIntroSettleSeconds = 0.25f;
    // The reveal cue's parameter counts frames at this rate.
    static constexpr float kCueFramesPerSecond = 60.0f;
    static constexpr float kHudSlideInFactor = 1.25f;
    static constexpr float kActionsSlideFrom = 300.0f;
    static constexpr float kHealButtonSlideFrom = -45.0f;
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Freezes both sides' input; with greyOut their markers and cards turn grey. A second
    // pause does nothing; the time scale is left alone.
    void Pause(bool greyOut);
    // The handler form: pauses with grey.
    void PauseGrey() { Pause(true); }
    // Ends any number of pauses.
    void Resume();

    // The handler form on an ability about to run: pauses with grey.
    // Pauses for the ability and notes the aimed side's health, which the action's log
    // line compares with what is left when it ends.
    void PauseForAbility(ScriptRuntime::Ref<ActionManager> manager, ScriptRuntime::Ref<FigureStats> record, AbilityRef ability);
    void OnActionStarted(ScriptRuntime::Ref<ActionManager> manager);
    void OnFirstTeamRecordChanged();
    void OnOpponentLeft(ScriptRuntime::Ref<ScriptRuntime::Object> player);
    // An emote the other player showed, in the opponent's bubble.
    void ShowOpponentEmote(int32_t emoteId);
    void OnConnectionLost();
    void SignalPeer();

    // The sounds while an overlay is open: the music channel and the battle music at a
    // quarter, the effects and voice channels held; the restore does nothing while the
    // application's pause is pending (its resume puts the sound back).
    void DuckAudio();
    void RestoreAudio() { RestoreAudioSteps(); }
    // The armed heal button ducks the sound and counts as an open overlay; disarming it
    // ends both, unless the restore waits for the application's resume.
    void OnHealArmed();
    void OnHealDisarmed();
    // The application suspended (the clock stops, the pause menu comes, the sound is
    // ducked) or resumed (what no open overlay still holds comes back).
    void OnAppPauseChanged(bool paused);
    // The battle clock around an information pause: frozen at 0 with the slow motion
    // held, then back to the held slow motion's scale, or to full speed without one.
    // Online neither touches the clock or the effects channel.
    void FreezeClock();
    void ThawClock();
    // The accessory's information pause: the clock frozen, the sound ducked, the screen
    // dimmed with the gauge lifted in front of the fader; a press on the fader closes it.
    void CloseAccessoryInfo();
    // The ability's information pause on a held marker of side one: the clock frozen, the
    // sound ducked and the screen dimmed; every marker grows and takes its information
    // colour, and a tap on one shows its details instead of using it. A press on the fader
    // closes it: the markers that are not ready go back to their idle look (or the side's
    // disabled colour) and the side takes taps again.
    void OpenAbilityInfo(ScriptRuntime::Ref<Game::Abilities::AbilityBar> marker);
    void SelectAbilityInfo(ScriptRuntime::Ref<Game::Abilities::AbilityBar> marker);
    void CloseAbilityInfo();
    static constexpr const char* kAbilityInfoPanelPath = "UI/AbilityInfoPanel";
    static constexpr const char* kAccessoryInfoPanelPath = "UI/AccessoryInfoPanel";
    static constexpr NuvroEngine::Vector3 kAccessoryPanelOffset{0.0f, 0.0f, 3.0f};
    // The markers' colour tweens carry these ids plus the marker's index: the opening's
    // for each sprite, then the closing's.
    static constexpr int32_t kInfoPrimaryTweenId = 7200;
    static constexpr int32_t kInfoSecondaryTweenId = 7300;
    static constexpr int32_t kIdlePrimaryTweenId = 7400;
    static constexpr int32_t kIdleSecondaryTweenId = 7500;
    static constexpr float kMarkerTweenSeconds = 0.25f;
    static constexpr NuvroEngine::Vector3 kInfoPanelOffset{0.0f, 0.0f, 2.0f};
    static constexpr float kDuckedVolume = 0.25f;
    static constexpr float kInfoFadeAlpha = 0.6f;
    static constexpr float kInfoFadeSeconds = 0.2f;
    static constexpr float kInFrontOfFader = 5.0f;
    // Where the ability panel stands while no information pause is open.
    static constexpr float kAbilityPanelRestingZ = -100.0f;
    static constexpr const char* kInfoSound = "Sounds/InfoOpen";
    static constexpr const char* kInfoClosedText = "BattleManager: the information pause closes";
    // The quit from the pause menu: the battle is over, its result (none yet) published
    // and its records torn down; the set-up goes.
    void OnQuitRequested();
    // An invitation to another match followed from the battle: a tower battle's state
    // is forgotten, the battle quit as from the pause menu, and the lobby loaded.
    void QuitForInvite();
    static constexpr const char* kInviteQuitText = "BattleManager: the battle is left for an invitation";
    static constexpr const char* kLobbyScene = "Lobby";
    // After a loss: a tower battle goes back to the tower screen, a battle of the tower
    // context without its director to the context's scene and a session battle to the lobby,
    // each after this wait; any other loss stays on the defeat screen.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ReturnAfterTowerLoss();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ReturnAfterSessionLoss();
    // A battle of the tower context without its director goes back to the context's scene,
    // leaving a mark under the save key for it.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ReturnAfterContextLoss();
    static constexpr const char* kContextLossKey = "TowerContextLost";
    // The winner's figure cheers.
    static constexpr const char* kCheerState = "Cheer";
    static constexpr float kLossMusicFadeSeconds = 2.0f;
    static constexpr float kReturnWait = 2.0f;
    void OpenAccessoryInfo();
    // Started when a side has no living figure left (the figure is its last active one):
    // once the knock-out's presentation is over, the result with its screen, sounds and
    // shot, then EndSequence.
    void TeamDefeated(ScriptRuntime::Ref<BattleFigure> figure);
    // Whether the knock-out's presentation of the figure still runs: its model is shown,
    // or the slow motion is bringing a time scale below 1 back.
    static bool KnockoutPresentationRuns(const ScriptRuntime::Ref<BattleFigure>& figure);
    // The battle is over: the result published, the records torn down, the HUD slid out;
    // after a win the battle music stops and the set-up goes.
    ScriptRuntime::IEnumerator EndSequence();
    // Raises ResultPublished and posts the set-up and the result on the message hub.
    void PublishResult();
    // Ends both sides' statuses and those of every team record; the first team's health
    // goes back to full, or, in a tower battle, down to its maximum when above it.
    void TearDown();
    // The end of the HUD's slide-out: the side widgets go.
    void HideSideWidgets();
    static constexpr const char* kVictorySting = "Sounds/VictorySting";
    static constexpr const char* kVictoryMusic = "Music/Victory";
    static constexpr float kVictoryStingDelay = 0.15f;
    static constexpr float kVictoryMusicDelay = 3.0f;
    // The result shot is a split shot of the side's camera.
    static constexpr const char* kResultShotKind = "split";
    static constexpr int32_t kResultShotFrames = 60;
    static constexpr float kLossCameraHeight = 0.48f;
    static constexpr float kLossCameraSeconds = 0.5f;
    static constexpr float kHudSlideOffset = 350.0f;
    // The achievements a won battle steps: a won online match, a session won by a team all
    // of one of three types, and a team of more than two figures all in a paint of theirs.
    static constexpr const char* kSessionWinAchievement = "OnlineWin";
    static constexpr const char* kTeamTypeAchievements[3] = {"TeamOfTypeTwo", "TeamOfTypeFive", "TeamOfTypeOne"};
    static constexpr int32_t kTeamTypes[3] = {2, 5, 1};
    static constexpr const char* kAllPaintsAchievement = "AllPaintedTeam";
    static constexpr float kHudSlideSeconds = 0.33f;

    // Swaps and knock-outs. After every ability: a knock-out is handled, else a locked
    // active figure is forced off, else the battle resumes.
    void OnAbilityExecuted(ScriptRuntime::Ref<ActionManager> manager, ScriptRuntime::Ref<FigureStats> record, AbilityRef ability);
    void OnFigureDefeated(ScriptRuntime::Ref<FigureStats> record);
    // A knock-out of a side's active record: the batteries and the next living record,
    // or the team's defeat. With respectPause it waits while an ability runs, which then
    // reports it when it ends.
    void HandleDefeat(ScriptRuntime::Ref<FigureStats> record, bool respectPause);
    // The knock-out of the first active figure whose record is defeated.
    void CheckDefeat();
    // Replaces a side's active figure without any presentation.
    void SetActiveFigure(ScriptRuntime::Ref<BattleFigure> figure, bool firstSide);
    void ReleaseFigure(ScriptRuntime::Ref<BattleFigure> figure);
    // Makes the figure the side's current one in place of the figure there, which goes
    // back to the pool: its record's defeat is heard, the side's camera takes its
    // animation and the side's action manager its abilities. The side's own figure again
    // changes nothing.
    void ReplaceFigure(ScriptRuntime::Ref<BattleFigure> figure, bool firstSide);
    // The rosters' swap requests; a side's swaps run one after the other.
    void SwapFirst(ScriptRuntime::Ref<FigureStats> record);
    void SwapSecond(ScriptRuntime::Ref<FigureStats> record);
    // The record to force in for the locked active one: the next one round the team that
    // may come, else the least locked other one (the earlier on ties), else the active one;
    // the chosen one loses its lock.
    static ScriptRuntime::Ref<FigureStats> ChooseForcedRecord(const TeamList& team, const ScriptRuntime::Ref<FigureStats>& active);
    // An accessory's shot takes the side's camera: the battle pauses and the camera plays
    // the shot; at the effect's cue the camera plays its return, gives the view back to the
    // side's figure from the state it left and the battle resumes.
    void OnAccessoryStarted(bool firstSide);
    void OnAccessoryCue(bool firstSide);
    static constexpr const char* kAccessoryShotState = "AccessoryShot";
    // A shot cue of an active figure's clip (its kind and length in frames): the figure's
    // side's camera starts or returns from the shot. A figure off the field starts none.
    void OnFigureShotCue(ScriptRuntime::Ref<BattleFigure> figure, ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue);
    static constexpr const char* kAccessoryReturnState = "AccessoryReturn";
    static constexpr float kCameraReturnFade = 0.125f;
    // The figure's animation names and cues of a swap.
    static constexpr const char* kLeavingState = "Leave";
    static constexpr const char* kEnteringState = "Enter";
    static constexpr const char* kEndOfMoveCue = "MoveDone";
    // The wait for a figure without an entering animation.
    static constexpr float kEnteringWait = 0.5f;
    // The entering figure's voice line waits this long after its spawn.
    static constexpr float kEnteringVoiceDelay = 0.75f;

    const ScriptRuntime::Ref<ActionManager>& FirstSideActions() const { return m_FirstActions; }
    const ScriptRuntime::Ref<ActionManager>& SecondSideActions() const { return m_SecondActions; }
    const ScriptRuntime::Ref<BattleFigure>& FirstFigure() const { return m_FirstFigure; }
    const ScriptRuntime::Ref<BattleFigure>& SecondFigure() const { return m_SecondFigure; }
    const TeamList& FirstTeam() const { return m_FirstTeam; }
    const TeamList& SecondTeam() const { return m_SecondTeam; }
    // The records of the first team that are not defeated.
    int32_t CountFirstTeamAlive() const;
    // Whether every record of the team is defeated (an empty team is).
    bool IsFirstTeamDefeated() const { return IsTeamDefeated(m_FirstTeam); }
    bool IsSecondTeamDefeated() const { return IsTeamDefeated(m_SecondTeam); }
    // The mean level over both teams, rounded down; 0 while both teams are empty.
    int32_t AverageLevel() const;
    // Hands the first defeated of the two active figures (the first side's first) to the
    // defeat handling, which listens to DefeatDue; nothing when neither is defeated.
    void HandleDefeats();

    int32_t GetAppearanceCount(const ScriptRuntime::Ref<FigureStats>& record) const;
    bool HasAppeared(const ScriptRuntime::Ref<FigureStats>& record) const;
    // Whether the figure fought in this battle: it came onto the field at least once.
    bool TookPart(const ScriptRuntime::Ref<FigureStats>& record) const { return HasAppeared(record); }
    void CountAppearance(const ScriptRuntime::Ref<FigureStats>& record);
    // 0 for a record or an ability never counted; asking adds nothing.
    int32_t GetUseCount(const ScriptRuntime::Ref<FigureStats>& record, const AbilityRef& ability) const;
    void CountAbilityUse(const ScriptRuntime::Ref<FigureStats>& record, const AbilityRef& ability);
    size_t CountedRecords() const { return m_AbilityUseCounts.size(); }

    bool IsPaused() const { return m_IsPaused; }
    bool IsStarted() const { return m_IsStarted; }
    bool IsOver() const { return m_IsOver; }
    bool IsInProgress() const { return m_IsStarted && !m_IsOver; }
    bool IsOverlayOpen() const { return m_OverlayOpen; }
    void SetOverlayOpen(bool value) { m_OverlayOpen = value; }
    bool KeepTimeScale() const { return m_KeepTimeScale; }
    void SetKeepTimeScale(bool value) { m_KeepTimeScale = value; }
    bool IsScriptedBattle() const { return m_ScriptedBattle; }
    void SetScriptedBattle(bool value) { m_ScriptedBattle = value; }
    bool IsInfoOpen() const { return m_IsInfoOpen; }
    // While set, the player cannot open the ability or the accessory information, the two
    // actions that pause the battle and stop time.
    bool ActionsLocked() const { return m_ActionsLocked; }
    void set_ActionsLocked(bool locked) { m_ActionsLocked = locked; }
    const ScriptRuntime::Ref<NuvroEngine::AudioSource>& MusicSource() const { return m_MusicSource; }
    const ScriptRuntime::Ref<ArenaEntry>& Arena() const { return m_Arena; }

    void add_BattleStarting(const BattleEvent<>::Handler& handler) { m_BattleStarting.Add(handler); }
    void remove_BattleStarting(const BattleEvent<>::Handler& handler) { m_BattleStarting.Remove(handler); }
    void add_BattleStarted(const BattleEvent<>::Handler& handler) { m_BattleStarted.Add(handler); }
    void remove_BattleStarted(const BattleEvent<>::Handler& handler) { m_BattleStarted.Remove(handler); }
    void add_ResultPublished(const BattleEvent<>::Handler& handler) { m_ResultPublished.Add(handler); }
    void remove_ResultPublished(const BattleEvent<>::Handler& handler) { m_ResultPublished.Remove(handler); }
    void add_FigureEntering(const RecordEvent::Handler& handler) { m_FigureEntering.Add(handler); }
    void remove_FigureEntering(const RecordEvent::Handler& handler) { m_FigureEntering.Remove(handler); }
    void add_FigureEntered(const RecordEvent::Handler& handler) { m_FigureEntered.Add(handler); }
    void remove_FigureEntered(const RecordEvent::Handler& handler) { m_FigureEntered.Remove(handler); }
    void add_FigureLeaving(const RecordEvent::Handler& handler) { m_FigureLeaving.Add(handler); }
    void remove_FigureLeaving(const RecordEvent::Handler& handler) { m_FigureLeaving.Remove(handler); }
    void add_FigureLeft(const RecordEvent::Handler& handler) { m_FigureLeft.Add(handler); }
    void remove_FigureLeft(const RecordEvent::Handler& handler) { m_FigureLeft.Remove(handler); }
    void add_Paused(const BattleEvent<>::Handler& handler) { m_Paused.Add(handler); }
    void remove_Paused(const BattleEvent<>::Handler& handler) { m_Paused.Remove(handler); }
    void add_Resumed(const BattleEvent<>::Handler& handler) { m_Resumed.Add(handler); }
    void remove_Resumed(const BattleEvent<>::Handler& handler) { m_Resumed.Remove(handler); }
    void add_InfoPauseOpened(const BattleEvent<>::Handler& handler) { m_InfoPauseOpened.Add(handler); }
    void remove_InfoPauseOpened(const BattleEvent<>::Handler& handler) { m_InfoPauseOpened.Remove(handler); }
    void add_InfoPauseClosed(const BattleEvent<>::Handler& handler) { m_InfoPauseClosed.Add(handler); }
    void remove_InfoPauseClosed(const BattleEvent<>::Handler& handler) { m_InfoPauseClosed.Remove(handler); }
    // Raised first when the manager is torn down with its scene, so that what lives for one
    // battle ends with it; the handlers are dropped after it.
    void add_TearingDown(const BattleEvent<>::Handler& handler) { m_TearingDown.Add(handler); }
    void remove_TearingDown(const BattleEvent<>::Handler& handler) { m_TearingDown.Remove(handler); }
    void add_DefeatDue(const RecordEvent::Handler& handler) { m_DefeatDue.Add(handler); }
    void remove_DefeatDue(const RecordEvent::Handler& handler) { m_DefeatDue.Remove(handler); }
    void RaiseBattleStarting() { m_BattleStarting.Invoke(); }
    void RaiseBattleStarted() { m_BattleStarted.Invoke(); }
    void RaiseFigureEntering(ScriptRuntime::Ref<FigureStats> record) { m_FigureEntering.Invoke(std::move(record)); }
    void RaiseFigureEntered(ScriptRuntime::Ref<FigureStats> record) { m_FigureEntered.Invoke(std::move(record)); }
    void RaiseFigureLeaving(ScriptRuntime::Ref<FigureStats> record) { m_FigureLeaving.Invoke(std::move(record)); }
    void RaiseFigureLeft(ScriptRuntime::Ref<FigureStats> record) { m_FigureLeft.Invoke(std::move(record)); }

    // Events.
    BattleEvent<> m_BattleStarting;
    BattleEvent<> m_BattleStarted;
    BattleEvent<> m_ResultPublished;
    RecordEvent m_FigureEntering;
    RecordEvent m_FigureEntered;
    RecordEvent m_FigureLeaving;
    RecordEvent m_FigureLeft;
    BattleEvent<> m_Paused;
    BattleEvent<> m_Resumed;
    BattleEvent<> m_InfoPauseOpened;
    BattleEvent<> m_InfoPauseClosed;
    BattleEvent<> m_TearingDown;
    RecordEvent m_DefeatDue;

    // Set in the scene data.
    ScriptRuntime::Ref<NuvroEngine::Camera> m_HudCamera;
    ScriptRuntime::Ref<Game::Abilities::EmoteBubble> m_OpponentEmoteBubble;
    ScriptRuntime::Ref<SplitScreenView> m_SplitView;
    ScriptRuntime::Ref<BattleCamera> m_FirstCamera;
    ScriptRuntime::Ref<BattleCamera> m_SecondCamera;
    ScriptRuntime::Ref<ActionManager> m_FirstActions;
    ScriptRuntime::Ref<ActionManager> m_SecondActions;
    ScriptRuntime::Ref<TeamRoster> m_FirstRoster;
    ScriptRuntime::Ref<TeamRoster> m_SecondRoster;
    ScriptRuntime::Ref<AccessoryGauge> m_FirstGauge;
    ScriptRuntime::Ref<AccessoryGauge> m_SecondGauge;
    ScriptRuntime::Ref<NuvroEngine::Component> m_SessionWidgetA;
    ScriptRuntime::Ref<NuvroEngine::Component> m_SessionWidgetB;
    ScriptRuntime::Ref<RichText::RichTextBase> m_OpponentNameLabel;
    ScriptRuntime::Ref<NuvroEngine::Component> m_HiddenAtStartA;
    ScriptRuntime::Ref<NuvroEngine::Component> m_HiddenAtStartB;
    ScriptRuntime::Ref<ScreenFader> m_PauseFader;
    ScriptRuntime::Ref<BattleStage> m_StageRoot;
    ScriptRuntime::Ref<NuvroEngine::Component> m_DefeatScreen;
    ScriptRuntime::Ref<Game::Missions::VictoryScreen> m_VictoryScreen;
    // The battle's coin counter: the victory's coins and the coins missions pay during the
    // battle are credited through it.
    ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> m_CoinCounter;
    // The display that shows the figures' level-ups at the victory's end.
    ScriptRuntime::Ref<NuvroEngine::Component> m_LevelUpDisplay;
    // Objects spawned into the battle's scene that the battle keeps track of; a pickup
    // that goes back to its pool is taken off first. Made on first use.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> m_SpawnedObjects;
    void AddSpawned(ScriptRuntime::Ref<NuvroEngine::GameObject> spawned);
    void RemoveSpawned(ScriptRuntime::Ref<NuvroEngine::GameObject> spawned);
    ScriptRuntime::Ref<Game::FrontEnd::PauseMenu> m_PauseMenu;
    ScriptRuntime::Ref<BattleButtonRow> m_ButtonRow;
    ScriptRuntime::Ref<HealItemButton> m_HealItemButton;
    ScriptRuntime::Ref<BattleAnnouncer> m_Announcer;
    // One countdown text per side, shown while a rule holds both sides' input.
    ScriptRuntime::Ref<RichText::RichTextBase> m_FirstCountdownText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_SecondCountdownText;
    float m_MeterFillScale;
    ScriptRuntime::Ref<NuvroEngine::Object> m_IntroCameraController;
    ScriptRuntime::Ref<NuvroEngine::Object> m_ResultCameraController;
    ScriptRuntime::Ref<NuvroEngine::Object> m_AccessoryCameraController;
    NuvroEngine::Vector3 m_BenchOffsetNear;
    NuvroEngine::Vector3 m_BenchOffsetFar;
    float m_EntranceDelay;
    float m_EntranceStagger;
    float m_FlashDelay;
    float m_FlashDuration;
    int32_t m_FlashEase;
    TeamList m_DefaultFirstTeam;
    TeamList m_DefaultSecondTeam;
    // A scene stores its default teams as the figures' definitions: each becomes a new
    // figure of its definition, in list order, when the start finds the team empty.
    using DefinitionList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureDefinition>>>;
    DefinitionList m_DefaultFirstFigures;
    DefinitionList m_DefaultSecondFigures;
    int32_t m_ArenaOverride;
    int32_t m_TestMode;
    int32_t m_TestTowerFloor;
    int32_t m_TestFirstAccessory;
    int32_t m_TestSecondAccessory;

    // Run-time state.
    ScriptRuntime::Ref<BattleFigure> m_FirstFigure;
    ScriptRuntime::Ref<BattleFigure> m_SecondFigure;
    TeamList m_FirstTeam;
    TeamList m_SecondTeam;
    // Insertion-ordered counts: how often each record entered the field, and how often
    // it used each ability.
    std::vector<std::pair<ScriptRuntime::Ref<FigureStats>, int32_t>> m_AppearanceCounts;
    std::vector<std::pair<ScriptRuntime::Ref<FigureStats>, std::vector<std::pair<AbilityRef, int32_t>>>> m_AbilityUseCounts;
    ScriptRuntime::Ref<ArenaEntry> m_Arena;
    bool m_IsStarted;
    bool m_IsOver;
    // The actions ended so far, and each side's team health when its running action began.
    int32_t m_ActionCount;
    int32_t m_FirstTeamHealthBefore;
    int32_t m_SecondTeamHealthBefore;
    float m_AppPauseTimeScale;
    float m_InfoTimeScale;
    bool m_IsInfoOpen;
    bool m_ActionsLocked;
    bool m_KeepTimeScale;
    bool m_DirectStart;
    NuvroEngine::Vector3 m_SavedGaugePosition;
    bool m_IntroDone;
    BenchList m_FirstBench;
    BenchList m_SecondBench;
    int32_t m_SavedStateHash;
    bool m_IsPaused;
    bool m_OverlayOpen;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> m_MusicSource;
    float m_MusicVolume;
    bool m_ScriptedBattle;
    // The battle's observer of ability uses, from the start to the tear-down.
    ScriptRuntime::Ref<Game::Abilities::AbilityObserver> m_AbilityObserver;
    // The accessory's detail panel while the accessory's pause is open.
    ScriptRuntime::Ref<Game::Items::AccessoryInfoPanel> m_AccessoryInfoPanel;
    // The ability's detail panel and the marker it shows while the ability's pause is open.
    ScriptRuntime::Ref<Game::Abilities::AbilityInfoPanel> m_InfoPanel;
    ScriptRuntime::Ref<Game::Abilities::AbilityBar> m_SelectedInfoMarker;
    // The fader's press handler while an information pause listens to it; 0 for none.
    int m_FaderPressHandler = 0;

    // The online battle's two synchronised objects, kept by the start.
    Game::Online::OnlinePlayerSync* m_LocalSync = nullptr;
    Game::Online::OnlinePlayerSync* m_OpponentSync = nullptr;

    // Whether a side's swap is running.
    bool m_FirstSwapRunning = false;
    bool m_SecondSwapRunning = false;
    // The factor of the battle's reward, counted at its end; effects in force during the
    // battle add to it.
    float RewardFactor = 1.0f;

private:
    static bool IsTeamDefeated(const TeamList& team);
    // The default team of the scene's definitions, with serial numbers from firstUid;
    // the team as it is when it holds a figure already or no definition is given.
    static TeamList DefaultTeamOf(const TeamList& team, const DefinitionList& definitions, int32_t firstUid);
    // The traits of both teams' figures enter the battle on their side, or leave it.
    void TraitsEnterBattle();
    void TraitsLeaveBattle();
    ScriptRuntime::IEnumerator SwapFigure(ScriptRuntime::Ref<FigureStats> record, bool firstSide);
    ScriptRuntime::IEnumerator ReturnCameraToFigure(bool firstSide);
    void SpawnKnockoutBatteries(const ScriptRuntime::Ref<BattleFigure>& figure, bool firstSide);
    ScriptRuntime::IEnumerator TeamDefeatedRoutine(ScriptRuntime::Ref<BattleFigure> figure);
    bool ArenaKeepsSound() const;
    void PlaceArena();
    ScriptRuntime::Ref<BattleFigure> SpawnStartingFigure(const TeamList& team, bool firstSide);
    void SlideHudIn(float seconds);
    ScriptRuntime::Ref<BattleFigure> SpawnBenchFigure(const ScriptRuntime::Ref<FigureStats>& record, bool firstSide, NuvroEngine::Vector3 position,
                                                      NuvroEngine::Vector3 scale);
    void StartResultShot(const ScriptRuntime::Ref<BattleCamera>& camera);
    // The opponent's departure and a lost connection no longer reach the battle.
    void StopListeningToConnection();
    void SlideHudOut();
    bool RestoreAudioSteps();
    // The fader's press closes the pause given; none stops listening.
    void ListenToFader(void (BattleManager::*close)());
    // Moves the first side's ability panel to the depth z, keeping its x and y.
    void MoveAbilityPanelTo(float z);
    static void PlayInfoSound();
};
} // namespace Game::Battle
