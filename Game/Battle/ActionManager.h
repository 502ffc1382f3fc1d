#pragma once
// One side's action manager: the side's action meter, ability markers and statuses, and
// the events through which the battle follows that side's actions. The battle manager
// pauses and resumes both sides through Disable and Enable.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/ActionSustain.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class TeamRoster;

class ActionManager : public NuvroEngine::NovaBehaviour
{
public:
    using ManagerEvent = BattleEvent<ScriptRuntime::Ref<ActionManager>>;
    // The side's manager, the acting record and the ability it uses.
    using AbilityEvent =
        BattleEvent<ScriptRuntime::Ref<ActionManager>, ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>>;
    // The ability and the user's record, when a stage of a staged ability has resolved.
    using StageEvent = BattleEvent<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, ScriptRuntime::Ref<Game::Figures::FigureStats>>;

    using UseCountEvent = BattleEvent<ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, int32_t>;

    // Tint of the meter and its frame while the side is greyed out (grey 140/255).
    static constexpr NuvroEngine::Color kDisabledColour{0.5490196f, 0.5490196f, 0.5490196f, 1.0f};
    // Seconds to fill the whole meter at speed levels 1 to 13; a level outside the table
    // takes its nearest end.
    static constexpr float kMeterSpeedTable[13] = {16.0f, 14.76f, 13.54f, 12.32f, 11.1f, 9.88f, 8.66f, 7.44f, 6.22f, 5.0f, 3.78f, 2.56f, 1.34f};
    // The frame width of the fixed meter layout (every size class) and the meter inside it.
    static constexpr float kFixedFrameWidth = 226.0f;
    static constexpr float kFixedMeterWidth = kFixedFrameWidth - 22.0f;
    // The fixed layout's fill time never goes below the table's fastest level, so a large
    // speed modifier cannot make it 0 or negative.
    static constexpr float kShortestFillSeconds = 1.34f;

    virtual ~ActionManager() = default;

    void ctor();
    // Fills the meter while the side may act and collects the battery drop it reaches.
    void Update();

    // Stops the side accepting ability taps; with greyOut the markers and portraits turn
    // grey. Raises Disabled.
    virtual void Disable(bool greyOut);
    // Lets the side act again. Raises Enabled.
    virtual void Enable();
    // Brings every marker's look in line with the meter and the figure's record.
    virtual void RefreshMarkerStates();

    using StatusTest = bool (*)(const Game::Abilities::StatusEffect& status);
    // Lays the figure's abilities onto the markers in slot order: a marker whose entry's
    // ability the figure has sits at its position along the meter, the others are
    // deactivated and cleared; without a figure every marker is hidden and nothing is
    // raised. Ends with MarkersRefreshed.
    void RefreshMarkers();
    // Whether this side holds a conversion status aimed at the record (of the other side's
    // figure), which lays out that figure's convertible abilities as their alternatives.
    bool HoldsConversionOf(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record) const;
    // The figure's animation cue (a change of form mid-animation) lays its abilities anew.
    void OnFigureCue();
    void OnDestroy();
    void add_MarkersRefreshed(const BattleEvent<>::Handler& handler) { m_MarkersRefreshed.Add(handler); }
    void remove_MarkersRefreshed(const BattleEvent<>::Handler& handler) { m_MarkersRefreshed.Remove(handler); }
    // The markers' taps: bound while the manager is enabled.
    using Marker = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;
    using MarkerList = System::Collections::Generic::List<Marker>;
    void OnEnable();
    void OnDisable();
    // A tap on a marker: the checks that may refuse it (the refusal sound and the marker's
    // refusal, with a shake of the roster's text when the figure cannot pay the cost),
    // then the action. The remote side's taps are the peer's decisions, checked only for
    // a marker of this side whose ability the figure has.
    void OnMarkerTapped(Marker marker);
    // Runs the action of a tapped marker: an ability with a charge time first charges
    // (ActionStarted, the side acting), filling the marker's share of the meter over that
    // time while the side is not disabled; an interruption loses the share and ends the
    // action, a swap of the figure ends it silently. Then the use: with the ability effects
    // loaded, its behaviour plays it out before the use counts as executed.
    virtual void UseAbility(Marker marker);
    static constexpr const char* kChargeStateSuffix = "_Charge";
    // The consumption of a used share: the copy's flashes, its fade, and the bar's return.
    static constexpr float kConsumeFlashSeconds = 1.0f / 30.0f;
    static constexpr int32_t kConsumeFlashLoops = 6;
    static constexpr float kConsumeFadeSeconds = 0.25f;
    static constexpr float kConsumeReturnSeconds = 0.5f;
    // The wait before a use whose behaviour is waited for starts it.
    static constexpr float kBehaviourDelaySeconds = 0.5f;
    float ChargeWidth() const { return m_ChargeWidth; }
    // The kinds of an unlocked ability's bonus that change its action: a charge no
    // interruption reaches, a use that consumes no meter, and a charge that runs only when
    // a draw exceeds the bonus's value (its chance).
    static constexpr int32_t kUninterruptibleBonus = 6;
    static constexpr int32_t kFreeUseBonus = 7;
    static constexpr int32_t kChanceChargeBonus = 9;
    static int32_t BonusKindOf(const Game::Abilities::AbilityDefinition& ability);
    // The unlock key the first side holds while it charges.
    static constexpr const char* kChargingKey = "AbilityCharging";
    // The seconds of this use's charge: none when the record's instant chance draws it,
    // else the ability's charge time times the record's factor. The remote side of an
    // online battle charges exactly when the peer said so.
    float ChargeTimeOf(const Game::Abilities::AbilityDefinition& ability, Game::Figures::FigureStats* record) const;
    // A use charges the side's accessory while it is not running: the settings' share per
    // marker position point, 1 % at least, times the user's gauge factor (never below 0).
    void ChargeBattery(float position, const Game::Figures::FigureStats* record);
    void PlayChargeSounds(const Game::Abilities::AbilityDefinition& ability);
    // The action of one use, from the battery to the end (see UseAbility).
    ScriptRuntime::IEnumerator Act(Marker marker);
    void PlayChargeState(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    // The process tick count sent with online messages: whole milliseconds of real time,
    // wrapping as a 32-bit count.
    static int32_t ProcessTickCount();
    // Online, the deciding side's message to the peer about a use (the start of its charge,
    // or its execution); none, with a warning, without a connection that sends it.
    static constexpr const char* kMissingRequestText = "ActionManager: no online request could be sent; the use is refused";
    ScriptRuntime::Ref<Game::Online::PendingNetAction> SendUse(const Game::Abilities::AbilityDefinition& ability, const Game::Figures::FigureStats* record,
                                                               bool charging) const;
    static bool SharedStateWaiting();
    // A use the peer refused before its execution: the battle goes on, unless a player
    // waits or a figure is knocked out, whose knock-out the battle then handles.
    void EndRefusedUse(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record);
    // The share leaving the meter, consumed by a use or lost to an interruption.
    void PlayMeterLoss(float share, bool consumed);
    static std::shared_ptr<Tween::Tween> FlashWhite(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite);
    // The record whose interruptions the running action hears (none for an
    // uninterruptible one), and the end of that.
    void WatchInterrupts(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, bool uninterruptible);
    void StopWatchingInterrupts();
    // The first marker of the ability, or of an ability with the id; none without one.
    Marker FindMarker(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    Marker FindMarkerById(int32_t id) const;
    // The markers that have an ability and are ready, in a new list.
    ScriptRuntime::Ref<MarkerList> ReadyMarkers() const;
    static constexpr const char* kTapSound = "AbilityTap";
    static constexpr const char* kRefusalSound = "AbilityRefused";
    static constexpr const char* kRemoteTapRefusedText = "ActionManager: a remote tap on a marker the side does not hold is refused";
    // The tap checks' statuses: one turns a disabled side's taps into refusals, one scales
    // the health cost. The status catalogue installs the tests (none: no status does).
    static void SetTapRefusingTest(StatusTest test);
    using CostFactorTest = bool (*)(const Game::Abilities::StatusEffect& status, float& factor);
    static void SetHealthCostFactorTest(CostFactorTest test);
    // The health a marker's use costs the record: the marker's cost times the status
    // factor, rounded half to even.
    int32_t HealthCostOf(const Marker& marker) const;

    using StatusList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>;
    using MeterHandler = ScriptRuntime::Delegate<void(float)>;

    // The side's active statuses, looked up by their exact type: a subclass of T is not T.
    template<typename T>
    ScriptRuntime::Ref<T> GetStatus() const { return Game::Core::TypedLookups::FirstOfType<T>(m_ActiveStatuses); }
    template<typename T>
    bool HasStatus() const { return Game::Core::TypedLookups::HasOfType<T>(m_ActiveStatuses); }
    template<typename T>
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<T>>> GetStatuses() const
    {
        return Game::Core::TypedLookups::AllOfType<T>(m_ActiveStatuses);
    }
    // Ends the first status of exactly type T, then tells the meter's listeners the bar's
    // share of the maximum (when there is a bar); nothing without such a status.
    template<typename T>
    void EndStatus()
    {
        if (Game::Core::TypedLookups::EndFirstOfType<T>(m_ActiveStatuses))
            RaiseMeterChanged();
    }
    // The side as the holder of its status effects (see StatusEffectManager).
    using StatusEffectHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Abilities::StatusEffect>)>;
    const ScriptRuntime::Ref<StatusList>& StatusEffects() const { return m_ActiveStatuses; }
    void AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void add_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Add(handler); }
    void remove_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Remove(handler); }
    void add_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Add(handler); }
    void remove_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Remove(handler); }
    // Ends, last to first, the held effects of the polarity (with onlyRemovable only the
    // removable ones), or all of them, then tells the meter's listeners its share again.
    void EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable);
    void EndAllEffects();
    bool AnyEffectNeedsAltFraming() const;

    // The side's figure on the field, or none between figures; a new one raises
    // FigureChanged.
    const ScriptRuntime::Ref<BattleFigure>& Figure() const { return m_Figure; }
    void SetFigure(ScriptRuntime::Ref<BattleFigure> figure);
    void add_FigureChanged(const BattleEvent<>::Handler& handler) { m_FigureChanged.Add(handler); }
    void remove_FigureChanged(const BattleEvent<>::Handler& handler) { m_FigureChanged.Remove(handler); }
    // The meter as a share of its capacity (clamped to 0..1; 0 without a bar), and the
    // share it may fill to. Setting a share caps it at the cap and tells the meter's
    // listeners; a lower cap lowers a meter above it.
    float MeterCapacity() const { return m_MaxMeter; }
    float MeterFraction() const;
    void SetMeterFraction(float fraction);
    float MeterCap() const { return m_MeterCap; }
    void set_MeterCap(float cap);

    void add_MeterChanged(const MeterHandler& handler) { m_MeterChanged.Add(handler); }
    void remove_MeterChanged(const MeterHandler& handler) { m_MeterChanged.Remove(handler); }
    void RaiseMeterChanged();

    bool IsDisabled() const { return m_IsDisabled; }
    bool IsFirstSide() const { return m_IsFirstSide; }
    void set_IsFirstSide(bool value) { m_IsFirstSide = value; }
    // The side's colour, and whether its slots keep that one colour (an opponent's side).
    NuvroEngine::Color SideColour() const { return m_SideColour; }
    bool IsOpponentSide() const { return m_IsOpponentSide; }

    void add_ActionStarted(const ManagerEvent::Handler& handler) { m_ActionStarted.Add(handler); }
    void remove_ActionStarted(const ManagerEvent::Handler& handler) { m_ActionStarted.Remove(handler); }
    void add_AbilityExecuting(const AbilityEvent::Handler& handler) { m_AbilityExecuting.Add(handler); }
    void remove_AbilityExecuting(const AbilityEvent::Handler& handler) { m_AbilityExecuting.Remove(handler); }
    void add_AbilityExecuted(const AbilityEvent::Handler& handler) { m_AbilityExecuted.Add(handler); }
    void remove_AbilityExecuted(const AbilityEvent::Handler& handler) { m_AbilityExecuted.Remove(handler); }
    void add_StageFinished(const StageEvent::Handler& handler) { m_StageFinished.Add(handler); }
    void remove_StageFinished(const StageEvent::Handler& handler) { m_StageFinished.Remove(handler); }
    void add_Disabled(const BattleEvent<>::Handler& handler) { m_Disabled.Add(handler); }
    void remove_Disabled(const BattleEvent<>::Handler& handler) { m_Disabled.Remove(handler); }
    void add_Enabled(const BattleEvent<>::Handler& handler) { m_Enabled.Add(handler); }
    void remove_Enabled(const BattleEvent<>::Handler& handler) { m_Enabled.Remove(handler); }
    using StatusEvent = BattleEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>;
    void add_StatusAdded(const StatusEvent::Handler& handler) { m_StatusAdded.Add(handler); }
    void remove_StatusAdded(const StatusEvent::Handler& handler) { m_StatusAdded.Remove(handler); }
    void add_StatusRemoved(const StatusEvent::Handler& handler) { m_StatusRemoved.Add(handler); }
    void remove_StatusRemoved(const StatusEvent::Handler& handler) { m_StatusRemoved.Remove(handler); }
    // Whether a side status asks for the action framing of the side's camera.
    bool HasFlaggedStatus() const { return m_HasFlaggedStatus; }
    void set_HasFlaggedStatus(bool value) { m_HasFlaggedStatus = value; }

    // The meter's fill speed: the seconds a whole meter takes at a speed level, the fixed
    // layout's seconds at a speed modifier, and the bar units per second for this side.
    static float FillSecondsAtLevel(int32_t level);
    static float FixedLayoutFillSeconds(int32_t speedModifier);
    float FillRate() const;
    // The frame time of every timed step of the side's actions; the second form is for a
    // caller that has read whether the battle is online already.
    static float DeltaTime();
    static float DeltaTime(bool online);
    float FillSpeedMultiplier() const { return m_FillSpeedMultiplier; }
    // Kept within [0.05, 2].
    void set_FillSpeedMultiplier(float value);
    int32_t SpeedModifier() const { return m_SpeedModifier; }
    void set_SpeedModifier(int32_t value) { m_SpeedModifier = value; }
    // After a finished action: the battery drop may land on the meter (seed -1 draws from
    // the running generator; any other seed draws from it and puts the state back).
    void TrySpawnDrop(int32_t seed);
    bool IsActing() const { return m_IsActing; }
    // A staged ability's stages: its use keeps the behaviour that played it, whose stages
    // resolve one per call, the generator seeded with the peer's seed when one is given
    // (seed -1: the running generator) and put back afterwards. A completed stage raises
    // StageFinished and answers true; without a kept behaviour nothing resolves. A use of
    // another ability forgets the kept one, as EndStages does.
    bool StageRunning() const { return m_StagedBehaviour != nullptr; }
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> StagedAbility() const { return m_StagedBehaviour != nullptr ? m_StagedAbility : nullptr; }
    bool ResolveStage(int32_t seed);
    void EndStages();
    // The ability of the action under way; none while the side is not acting.
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> CurrentAbility() const { return m_IsActing ? m_ActingAbility : nullptr; }
    void set_IsActing(bool value) { m_IsActing = value; }
    bool IsSustaining() const { return m_IsSustaining; }
    void set_IsSustaining(bool value) { m_IsSustaining = value; }
    bool IsConsuming() const { return m_IsConsuming; }
    bool InputEnabled() const { return m_InputEnabled; }
    // The side's action counter, which accessory effects move.
    int32_t ActionCounter() const { return m_ActionCounter; }
    void set_ActionCounter(int32_t value) { m_ActionCounter = value; }
    void set_InputEnabled(bool value) { m_InputEnabled = value; }
    float DiminishingMultiplier() const { return m_DiminishingMultiplier; }
    // The factor by which the stuns this side's figure applies last longer.
    float StatusDurationFactor() const { return m_StatusDurationFactor; }
    void set_StatusDurationFactor(float value) { m_StatusDurationFactor = value; }
    void set_DiminishingMultiplier(float value) { m_DiminishingMultiplier = value; }
    bool RemoteCharging() const { return m_RemoteCharging; }
    bool RemoteChargeDone() const { return m_RemoteChargeDone; }

    // The end of each action: raises AbilityExecuted and steps the diminishing multiplier
    // (a repeated first-category basic use or a diminishing ability lowers it, any other
    // use puts it back to 1).
    void OnAbilityExecuted(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    // The side's team's average rating and its size; an empty team gives (NaN, 0).
    struct TeamRating
    {
        float average;
        float count;
    };
    TeamRating TeamAverage() const;
    // Online battles only: the remote side's next action charges, or its charge is done.
    void MarkRemoteCharging();
    void MarkRemoteChargeDone();

    // A sustained ability's run: the whole remaining meter turns into the sustain bar,
    // which drains while the behaviour steps at each tick of the current phase. Without a
    // behaviour the sustain ends at once.
    static constexpr const char* kIdleStateName = "Idle";
    static constexpr const char* kEndStateSuffix = "_End";
    using SustainPhaseList = System::Collections::Generic::List<ScriptRuntime::Ref<SustainPhase>>;
    void BeginSustain(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, float drainRate, ScriptRuntime::Ref<SustainPhaseList> phases,
                      ScriptRuntime::Ref<SustainedBehaviour> behaviour);
    // One frame of the sustain (the Update of a sustaining side). Online, only the first
    // side decides its ticks, phases and end, each once the peer confirms it; the other
    // side applies the peer's decisions through the three operations below.
    void SustainFrame();
    // The unlock key the first side holds while it sustains.
    static constexpr const char* kSustainingKey = "AbilitySustaining";
    static constexpr const char* kMissingSustainRequestText = "ActionManager: no online request could be sent; the sustain ends";
    // The decisions an online sustain asks the peer to confirm.
    enum class SustainDecision
    {
        Tick,
        Phase,
        End,
    };
    // Online, the first side's handshake of one decision: applied with the answer's seed
    // when the peer confirms it; a refusal puts the timers and the bar back to where they
    // were before the frame that decided it, so the loop decides again. Without a request
    // the sustain ends, with a warning.
    ScriptRuntime::IEnumerator SyncSustain(SustainDecision decision, float prevTick, float prevPhase, float sustainWidth);
    bool SustainEndPending() const { return m_SustainEndPending; }
    // The three decisions of a sustain; seed -1 draws from the running generator, any
    // other seed draws from it and puts the state back.
    void SustainTick(int32_t seed);
    void NextSustainPhase(int32_t seed);
    void EndSustain(int32_t seed);
    // The end of a sustain: raises SustainEnded; after an interruption the figure goes
    // back to idle (unless it keeps its pose), the roster takes input again (unless the
    // battle is paused or a status keeps it off) and the meter is empty.
    void FinishSustain();
    // The record's interruption of the running action.
    void OnInterrupted(ScriptRuntime::Ref<InterruptInfo> info);
    // Whether this is the battle's first-side manager.
    bool IsFirstSideManager() const;
    // The side's figure roster: the battle's first-side roster for its first-side manager.
    ScriptRuntime::Ref<TeamRoster> SideRoster() const;
    // Whether a status keeps the roster's input off; the status catalogue installs the
    // test (none: no status does).
    static void SetRosterBlockingTest(StatusTest test);
    bool HasRosterBlockingStatus() const;
    void add_SustainStarted(const StageEvent::Handler& handler) { m_SustainStarted.Add(handler); }
    void remove_SustainStarted(const StageEvent::Handler& handler) { m_SustainStarted.Remove(handler); }
    void add_SustainEnded(const StageEvent::Handler& handler) { m_SustainEnded.Add(handler); }
    void remove_SustainEnded(const StageEvent::Handler& handler) { m_SustainEnded.Remove(handler); }

    // How often the record used the ability on this side, 0 when never; unlike the
    // battle's count, it goes back to 0 once a use that reached the ability's use limit
    // has played out.
    int32_t GetUseCount(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    // One more use, counted before the ability's behaviour is made; raises UseCountChanged.
    void CountUse(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    // A stored count goes back to 0 and raises UseCountChanged; nothing without one.
    void ResetUseCount(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    void add_UseCountChanged(const UseCountEvent::Handler& handler) { m_UseCountChanged.Add(handler); }
    void remove_UseCountChanged(const UseCountEvent::Handler& handler) { m_UseCountChanged.Remove(handler); }

    // A record's uses of one ability (by id) on this side.
    struct UseCount
    {
        ScriptRuntime::Ref<Game::Figures::FigureStats> record;
        int32_t abilityId;
        int32_t count;
    };

    ManagerEvent m_ActionStarted;
    AbilityEvent m_AbilityExecuting;
    AbilityEvent m_AbilityExecuted;
    StageEvent m_StageFinished;
    std::vector<UseCount> m_UseCounts;
    BattleEvent<> m_Disabled;
    BattleEvent<> m_Enabled;
    StatusEvent m_StatusAdded;
    StatusEvent m_StatusRemoved;
    bool m_HasFlaggedStatus;
    ScriptRuntime::Event<float> m_MeterChanged;
    ScriptRuntime::Event<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectAdded;
    ScriptRuntime::Event<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectRemoved;
    ScriptRuntime::Ref<StatusList> m_ActiveStatuses;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
    BattleEvent<> m_FigureChanged;
    float m_MeterCap;
    ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent> m_MeterBar;
    // A second meter object a side may show instead of the main one; while it is used, the
    // speed statuses' overlay follows it in the overlay's own colours.
    ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent> m_SecondMeterBar;
    bool m_UsesSecondMeter;
    // The meter object the side shows: the second one while it uses that, else the main one.
    const ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent>& ShownMeter() const
    {
        return m_UsesSecondMeter && m_SecondMeterBar != nullptr ? m_SecondMeterBar : m_MeterBar;
    }
    float m_MaxMeter;

    UseCountEvent m_UseCountChanged;
    BattleEvent<> m_MarkersRefreshed;
    StageEvent m_SustainStarted;
    StageEvent m_SustainEnded;
    ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent> m_SustainBar;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_SustainedAbility;
    ScriptRuntime::Ref<SustainPhaseList> m_SustainPhases;
    ScriptRuntime::Ref<SustainedBehaviour> m_SustainBehaviour;
    ScriptRuntime::Ref<SustainPhase> m_Phase;
    ScriptRuntime::Ref<InterruptInfo> m_Interrupt;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_InterruptSource;
    ScriptRuntime::Ref<TeamRoster> m_SustainRoster;
    float m_SustainDrainRate;
    // From BeginSustain until FinishSustain: the sustain loop runs each frame.
    bool m_SustainRunning;
    // Online, an end the peer has not answered yet: the loop sends no second one.
    bool m_SustainEndPending;
    float m_TickTimer;
    float m_PhaseTimer;
    int32_t m_PhaseIndex;
    // The meter's and the frame's sprites (tinted grey while disabled), the behaviour that
    // takes the side's taps, the battery drop on the meter and the markers' objects.
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_MeterSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_FrameSprite;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_InputBehaviour;
    // A transform of the side's interface area that overlays (a rule's bomb) sit on.
    ScriptRuntime::Ref<NuvroEngine::Transform> m_OverlayAnchor;
    // The panel that carries the meter and the markers: the ability information pause
    // brings it in front of its fader while it is open.
    ScriptRuntime::Ref<NuvroEngine::Transform> m_PanelRoot;
    ScriptRuntime::Ref<NuvroEngine::Component> m_DropPickup;
    ScriptRuntime::Ref<MarkerList> m_Markers;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_LastAbility;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_ActingAbility;
    ScriptRuntime::Ref<ActionBehaviour> m_StagedBehaviour;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_StagedAbility;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_StagedUser;

    NuvroEngine::Color m_SideColour;
    bool m_IsOpponentSide;
    int32_t m_Side;
    bool m_IsDisabled;
    bool m_IsFirstSide;
    bool m_IsActing;
    bool m_IsSustaining;
    // While the meter's consumption animation plays.
    bool m_IsConsuming;
    bool m_InputEnabled;
    int32_t m_ActionCounter;
    bool m_RemoteCharging;
    bool m_RemoteChargeDone;
    int32_t m_ActionCount;
    int32_t m_SpeedModifier;
    float m_FillSpeedMultiplier;
    float m_DiminishingMultiplier;
    float m_StatusDurationFactor;
    float m_ChargeWidth;
};
} // namespace Game::Battle
