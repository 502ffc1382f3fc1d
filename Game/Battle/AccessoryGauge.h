#pragma once
// One side's accessory gauge: the accessory's charge with its display, its activation
// and the effect it sets off. The effect runner ties the gauge, the accessory's spawned
// visual and the side's action manager together and announces the accessory's moments
// with the gauge's first-side flag.
//
// The charge fills by itself while the accessory is idle (a passive tick every interval)
// and from drops and abilities; once at the item's MaxCharge a tap on the gauge starts the
// accessory, whose charge then drains tick by tick; at 0 the accessory ends. In online
// versus battles the first side asks the peer before its accessory starts and ends.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/AccessoryDefinition.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class AccessoryGauge;
class AccessoryEffectRunner;

// The side an accessory effect acts on, as the runner resolved it.
struct AccessoryTarget
{
    ScriptRuntime::Ref<BattleFigure> figure;
    ScriptRuntime::Ref<ActionManager> actions;
    ScriptRuntime::Ref<TeamRoster> roster;
    ScriptRuntime::Ref<Game::Figures::FigureStats> stats;
    bool firstSide;
};

// What the effect types and the visual cues of an accessory do; the ability effects install
// it. Without one the runner keeps its timers, triggers and flags, and its effects change
// nothing on the field.
class AccessoryEffectLogic
{
public:
    virtual ~AccessoryEffectLogic() = default;
    // One effect's type on the side it aims at. The record is the effect itself or the
    // copy an override made of it; the run-time flags are the effect's.
    virtual void Apply(AccessoryEffectRunner& runner, const AccessoryTarget& target, AccessoryEffect& record, bool undo) = 0;
    // What Apply does with a record (a type 0..16): whether it acts at all, and which of the
    // target's objects it reads. The runner skips the call for a record it leaves untouched
    // and holds only the objects it reads (the others are null in the target it hands over).
    enum TargetUse : uint32_t
    {
        kNoUse = 0,
        kActs = 1,
        kUsesFigure = 2,
        kUsesActions = 4,
        kUsesRoster = 8,
        kUsesStats = 16,
        kUsesAll = kActs | kUsesFigure | kUsesActions | kUsesRoster | kUsesStats,
    };
    virtual uint32_t UseOf(const AccessoryEffect& record, bool undo) const
    {
        (void)record;
        (void)undo;
        return kUsesAll;
    }
    // A damage share effect on a hit the runner's figure has taken (after its health fell).
    virtual void ShareDamage(AccessoryEffectRunner& runner, AccessoryEffect& effect, DamageInfo& info) = 0;
    virtual void ShowCue(AccessoryEffectRunner& runner, AccessoryVisualCue& cue) = 0;
    // An animation event of the visual, before the effects and cues of its name run.
    virtual void OnVisualEvent(AccessoryEffectRunner& runner, const std::string& name) = 0;
    // The accessory has ended: what it still shows goes.
    virtual void Release(AccessoryEffectRunner& runner) = 0;

    static AccessoryEffectLogic* Installed();
    // Installs the logic (none uninstalls it); it must outlive its use.
    static void Install(AccessoryEffectLogic* logic);
};

// Carries out a running accessory's effects: when each runs (activation, animation events,
// hits, timers), on which side, how they are undone when the accessory ends or its figure
// leaves, and how an online battle's random draws come out the same on both devices: only
// the device whose runner drives the battle's first figure asks the peer for a timer's
// seed, and both run the timer's effect with it.
class AccessoryEffectRunner : public ScriptRuntime::Object
{
public:
    using SideEvent = BattleEvent<bool>;
    using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<AccessoryEffect>>;
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<BattleFigure>>;

    // The log line of an effect's execution, between the kind and the two flags.
    static constexpr const char* kAppliedText = " applied: ";
    static constexpr const char* kAppliedOnceText = ", applied once: ";
    static constexpr const char* kBadTypeText = "AccessoryEffect.Type";
    static constexpr const char* kPeerRequestDroppedText = "AccessoryEffectRunner: dropped a timer seed request: ";
    // The achievement a use of the player's accessory steps.
    static constexpr const char* kAccessoryUseAchievement = "AccessoryUsed";
    // The popup state of the charge a team-wide hit drains, shown above the visual.
    static constexpr const char* kChargeDrainPopupState = "AccessoryDrain";
    static constexpr float kChargeDrainPopupRise = 4.0f;

    // The sound group a cue's warning pauses and the visual's resume event resumes: the
    // effects group while a meter speed status is alive anywhere (its loop plays there and
    // the music is paused already), the music group otherwise.
    static const char* WarningSoundGroup();
    // Installs the count of live meter speed statuses, which the status library keeps;
    // none counts none.
    using LiveCount = int32_t (*)();
    static void InstallSpeedStatusCount(LiveCount count);

    struct EffectTimer
    {
        ScriptRuntime::Ref<AccessoryEffect> effect;
        float interval;
        float remaining;
        // The effect's wind-up lead and whether it waits while its side acts (type 2), taken
        // when the timer is built, so that a frame reads only the timers: an accessory's
        // effects are its definition's data, which an activation does not change.
        float windUpLead;
        // Nothing is due while the time left stays above this: the larger of the lead and 0.
        float quietAbove;
        bool fired;
        bool oneShot;
        bool waitsForActions;
        // A one-shot that fired or a timer that waits while its side acts: only such a timer
        // is looked at further before it counts.
        bool mayHold;
    };
    struct CueTimer
    {
        ScriptRuntime::Ref<AccessoryVisualCue> cue;
        float interval;
        float remaining;
        bool fired;
        bool warned;
        bool oneShot;
    };

    // Keeps the three references and takes the accessory the gauge holds.
    void ctor(ScriptRuntime::Ref<AccessoryGauge> gauge, ScriptRuntime::Ref<AccessoryVisual> visual, ScriptRuntime::Ref<ActionManager> actionManager);

    const ScriptRuntime::Ref<AccessoryVisual>& Visual() const { return m_Visual; }
    void set_Visual(ScriptRuntime::Ref<AccessoryVisual> value) { m_Visual = std::move(value); }
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    void set_Item(ScriptRuntime::Ref<Game::Core::AccessoryItem> value) { m_Item = std::move(value); }
    // The item as an accessory with effects; none for an item without them.
    AccessoryDefinition* Definition() const;
    const ScriptRuntime::Ref<AccessoryGauge>& Gauge() const { return m_Gauge; }
    const ScriptRuntime::Ref<ActionManager>& Manager() const { return m_ActionManager; }
    const ScriptRuntime::Ref<BattleFigure>& Figure() const { return m_Figure; }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Stats() const { return m_FigureStats; }

    // Started is raised by Start, Cue when the visual sends its signal, Ended after the
    // accessory has ended; the status effects the runner made end with it.
    void add_Started(const SideEvent::Handler& handler) { m_Started.Add(handler); }
    void remove_Started(const SideEvent::Handler& handler) { m_Started.Remove(handler); }
    void add_Cue(const SideEvent::Handler& handler) { m_Cue.Add(handler); }
    void remove_Cue(const SideEvent::Handler& handler) { m_Cue.Remove(handler); }
    void add_Ended(const BattleEvent<>::Handler& handler) { m_Ended.Add(handler); }
    void remove_Ended(const BattleEvent<>::Handler& handler) { m_Ended.Remove(handler); }

    // Raise the two moments with the owning gauge's first-side flag.
    void RaiseStarted();
    void RaiseCue();
    void RaiseEnded();

    // The accessory becomes active: the activation effects run, the runner binds to the
    // side's figure and its timers start.
    void Start();
    // The accessory's time is over: once the battle is not paused, every effect is undone,
    // the visual hidden and Ended raised.
    void Finish();
    bool IsRunning() const { return m_IsRunning; }
    // Undoes every effect and stops the timers, without Ended (also the battle's end).
    void Deactivate();

    // Runs timer i's effect with the seed (-1: the running generator, whose state is then
    // left as the draws leave it; any other seed is drawn from and the state put back).
    void RunSharedTimedEffect(int32_t timerIndex, int32_t seed);
    // The peer's seed request for one of its accessory's timers: run on this device's
    // runner of the peer's side, only when it comes from the other player of the match and
    // that runner exists and runs. False when dropped.
    static bool HandlePeerRequest(int32_t timerIndex, int32_t seed, bool fromOtherPlayer);

    // Whether the runner's figure is the battle's first figure.
    bool IsFirstSide() const;
    static float DeltaTime();

    // Carries out one effect (or undoes it) on the side it aims at; an effect type
    // outside 0..16 raises an argument-out-of-range error after the flags and sound.
    void ExecuteEffect(const ScriptRuntime::Ref<AccessoryEffect>& effect, bool undo);
    // Resolves an effect's target side (0 own, 1 other); false when it has none.
    bool ResolveTarget(int32_t targetSide, AccessoryTarget& target) const;
    // The status effects made by the runner, which end with it.
    void Own(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);

    // Handlers.
    void OnFigureDefeated();
    void OnFigureLeft(ScriptRuntime::Ref<Game::Figures::FigureStats> stats);
    void RefreshFigure();
    void OnDamageIncoming(ScriptRuntime::Ref<DamageInfo> info);
    void OnDamaged(ScriptRuntime::Ref<DamageInfo> info);
    void RunAfterDamageEffects(ScriptRuntime::Ref<DamageInfo> info);
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnBattleOver();

    // Runs the cues of a trigger (also those of the charge drain, trigger 5).
    void RunCues(int32_t trigger);

    // One frame of the timers, as the timer loop runs it: nothing while the battle is paused.
    void TickTimers();

    const std::vector<EffectTimer>& EffectTimers() const { return m_EffectTimers; }
    const std::vector<CueTimer>& CueTimers() const { return m_CueTimers; }
    bool TimerLoopRunning() const { return m_TimerLoop.Get() != nullptr; }
    // The references the timers and the waiting requests hold, for the collector.
    void VisitTimers(ScriptRuntime::ReferenceVisitor& visitor);

    SideEvent m_Started;
    SideEvent m_Cue;
    BattleEvent<> m_Ended;
    ScriptRuntime::Ref<AccessoryVisual> m_Visual;
    ScriptRuntime::Ref<AccessoryGauge> m_Gauge;
    ScriptRuntime::Ref<ActionManager> m_ActionManager;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    // The class last asked whether it is a definition, and the answer (Definition()).
    mutable const std::type_info* m_DefinitionCheckedType = nullptr;
    mutable bool m_ItemIsDefinition = false;
    // The effect list last asked whether one of its effects reapplies, its count then, and
    // the answer (the timers' lapsed pass).
    const EffectList* m_ReapplyCheckedList = nullptr;
    int32_t m_ReapplyCheckedCount = -1;
    bool m_ListReapplies = false;
    bool m_IsRunning;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_FigureStats;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_TimerLoop;
    ScriptRuntime::Ref<EffectList> m_TimedEffects;
    // Set by a damage effect that knocked out its target; the presentation reads it.
    bool m_KnockoutPending;
    bool m_ControllerSwapped;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_EffectInstance;
    // The team-mates a summon showed, until the next summon.
    ScriptRuntime::Ref<FigureList> m_SummonedFigures;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>> m_Owned;

private:
    void RunEffects(int32_t trigger);
    void UndoEffects(int32_t trigger);
    void BindStats();
    void UnbindStats();
    void BuildTimers();
    // Definition(), inline where a frame asks for it.
    [[gnu::always_inline]] inline AccessoryDefinition* ItemDefinition() const;
    void RunDueTimer(size_t index, float before, bool online, int8_t& frameSide);
    ScriptRuntime::IEnumerator TimerLoop();
    ScriptRuntime::IEnumerator SharedTimerRequest(int32_t timerIndex, float before);
    ScriptRuntime::IEnumerator EndWhenUnpaused();
    void EndOwned();

    std::vector<EffectTimer> m_EffectTimers;
    std::vector<CueTimer> m_CueTimers;
    // Timer index to the online request that waits for the peer.
    std::vector<std::pair<int32_t, ScriptRuntime::Ref<Game::Online::EffectSyncRequest>>> m_PendingRequests;
    bool m_DamageListened = false;
    bool m_AfterDamageListened = false;
    bool m_BattleBound = false;
};

// Published on the message hub when an accessory becomes active, after its activation
// effects ran and its side's start was announced.
class AccessoryActivatedEvent : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<AccessoryEffectRunner> runner) { Runner = std::move(runner); }

    ScriptRuntime::Ref<AccessoryEffectRunner> Runner;
};

class AccessoryGauge : public NuvroEngine::NovaBehaviour
{
public:
    // The panel's local x while hidden, for the first side (the second side's is the
    // opposite), and the slide's length.
    static constexpr float kHiddenX = -350.0f;
    static constexpr float kSlideSeconds = 0.33f;
    // The display's texts: the label's suffix, the animator's ready flag and pulse state,
    // the flash's clips and the sound of a full gauge.
    static constexpr const char* kPercentSuffix = "%";
    static constexpr const char* kReadyFlag = "Ready";
    static constexpr const char* kPulseState = "Pulse";
    static constexpr const char* kGainClip = "Gain";
    static constexpr const char* kFullClip = "Full";
    static constexpr const char* kFullSound = "AccessoryFull";
    // The logged error of an id the item catalogue does not know, followed by the id.
    static constexpr const char* kUnknownItemText = "AccessoryGauge: no accessory item with id ";

    virtual ~AccessoryGauge() = default;

    void ctor();

    // Builds the gauge for one side: the item's visual spawned at the side's figure, the
    // effect, the icon, the subscriptions. A negative id (no accessory) or one the
    // catalogue does not know leaves the gauge not set up; the panel is hidden either way.
    void Setup(int32_t itemId, bool isFirstSide);
    void OnDestroy();
    // Slide the panel in and out (the second side's only when the opponent's accessory is
    // shown).
    void Show();
    void Hide();
    // Redraws the colours, the label and the clip regions from the charge.
    void Refresh();
    void Update();

    bool IsFirstSide() const { return m_IsFirstSide; }
    void set_IsFirstSide(bool value) { m_IsFirstSide = value; }
    int32_t ItemId() const { return m_ItemId; }
    // The item record of the gauge's id, looked up once by Setup; none without an accessory.
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    const ScriptRuntime::Ref<AccessoryEffectRunner>& Effect() const { return m_Effect; }
    void set_Effect(ScriptRuntime::Ref<AccessoryEffectRunner> value) { m_Effect = std::move(value); }
    const ScriptRuntime::Ref<AccessoryVisual>& Visual() const { return m_Visual; }

    // While the accessory runs; the side's camera then adds the gauge's display offset of
    // its side to the action framing.
    bool IsActive() const { return m_IsActive; }
    void set_IsActive(bool value) { m_IsActive = value; }
    NuvroEngine::Vector3 DisplayOffsetA() const { return HasItem() ? m_Item->DisplayOffsetA() : NuvroEngine::Vector3{0, 0, 0}; }
    NuvroEngine::Vector3 DisplayOffsetB() const { return HasItem() ? m_Item->DisplayOffsetB() : NuvroEngine::Vector3{0, 0, 0}; }

    // The charge, in the item's charge units: MaxCharge is its 100 % and ChargeCap its
    // clamp (both 0 without an item). Every charge change does nothing until the gauge
    // is set up with an item.
    bool IsSetUp() const { return m_IsSetUp; }
    void set_IsSetUp(bool value) { m_IsSetUp = value; }
    bool IsShown() const { return m_Shown; }
    bool ShowFinished() const { return m_ShowFinished; }
    void set_ShowFinished(bool value) { m_ShowFinished = value; }
    bool DrainEnabled() const { return m_DrainEnabled; }
    void set_DrainEnabled(bool value) { m_DrainEnabled = value; }
    bool PassiveChargeEnabled() const { return m_PassiveChargeEnabled; }
    void set_PassiveChargeEnabled(bool value) { m_PassiveChargeEnabled = value; }
    // Whether the player may use the gauge now; an unavailable gauge takes no touch.
    bool IsAvailable() const { return !m_Unavailable; }
    void SetAvailable(bool available);
    // Whether the accessory may be started; also gates the ready colour.
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value);
    void SetSortingOrder(int32_t order);
    void SetSortingOrderRaised() { SetSortingOrder(2); }
    void SetSortingOrderLowered() { SetSortingOrder(0); }
    float Charge() const { return m_Charge; }
    void set_Charge(float value) { m_Charge = value; }
    int32_t MaxCharge() const { return HasItem() ? m_Item->MaxCharge() : 0; }
    int32_t ChargeCap() const { return HasItem() ? m_Item->ChargeCap() : 0; }
    // The charge over MaxCharge, not clamped: above 1 while over full; 0 without an item.
    float ChargeFraction() const { return MaxCharge() > 0 ? m_Charge / static_cast<float>(MaxCharge()) : 0.0f; }
    // Sets the charge, kept within [0, ChargeCap]: reaching full announces the ready
    // gauge, an active accessory drained to nothing ends.
    void SetCharge(float value);
    // Adds or removes percent of MaxCharge. A gain may ask for the display's gain flash
    // (withFeedback) and pulse (withAnimation); an active accessory's gain lengthens it.
    void AddChargePercent(bool withFeedback, bool withAnimation, float percent);
    void RemoveChargePercent(float percent);

    // A tap: starts the accessory when the battle runs, it is full, idle and interactable
    // (online, the first side asks the peer first). The computer player's tap is the same.
    void TryActivate();
    void ActivateByPlayer() { TryActivate(); }
    // Starts the accessory now, and ends it (seed -1: none; else the random generator
    // draws from it for the end and is put back after).
    void Activate();
    void Deactivate(int32_t seed);
    // The button's press and release: a hold past the long-press time raises LongPressed,
    // a shorter one is a tap.
    void StartHold();
    void StopHold();

    // The record of the side's active figure; none without one.
    ScriptRuntime::Ref<Game::Figures::FigureStats> SideStats() const;
    ScriptRuntime::Ref<NuvroEngine::Collider2D> GetTouchCollider();
    float PassiveTimer() const { return m_PassiveTimer; }
    float DrainTimer() const { return m_DrainTimer; }

    void add_LongPressed(const BattleEvent<>::Handler& handler) { m_LongPressed.Add(handler); }
    void remove_LongPressed(const BattleEvent<>::Handler& handler) { m_LongPressed.Remove(handler); }
    void add_AccessoryEnded(const BattleEvent<>::Handler& handler) { m_AccessoryEnded.Add(handler); }
    void remove_AccessoryEnded(const BattleEvent<>::Handler& handler) { m_AccessoryEnded.Remove(handler); }
    void RaiseAccessoryEnded() { m_AccessoryEnded.Invoke(); }

    BattleEvent<> m_LongPressed;
    BattleEvent<> m_AccessoryEnded;
    // Set in the scene data.
    ScriptRuntime::Ref<NuvroEngine::Component> m_Panel;
    // The gauge's touch area, where batteries fly to.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_Button;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_IconBackground;
    ScriptRuntime::Ref<Sprite2DToolkit::ClippedSpriteComponent> m_IconFill;
    ScriptRuntime::Ref<Sprite2DToolkit::ClippedSpriteComponent> m_FillBar;
    ScriptRuntime::Ref<RichText::RichTextBase> m_PercentLabel;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    NuvroEngine::Vector3 m_PositionForTeamOf1;
    NuvroEngine::Vector3 m_PositionForTeamOf2;
    NuvroEngine::Vector3 m_PositionForTeamOf3;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteAnimatorComponent> m_ReadyFlash;
    NuvroEngine::Color m_FullTextColour;
    NuvroEngine::Color m_FullOutlineColour;
    // Run-time state.
    int32_t m_ItemId;
    bool m_Shown;
    float m_PassiveTimer;
    float m_DrainTimer;
    float m_PreviousDrainTimer;
    bool m_IsFirstSide;
    bool m_IsActive;
    float m_Charge;
    bool m_DrainEnabled;
    bool m_PassiveChargeEnabled;
    bool m_IsSetUp;
    ScriptRuntime::Ref<AccessoryEffectRunner> m_Effect;
    ScriptRuntime::Ref<AccessoryVisual> m_Visual;
    NuvroEngine::Color m_ChargingColour;
    NuvroEngine::Color m_ReadyColour;
    NuvroEngine::Color m_OutlineColour;
    float m_PlaceholderIconHeight;
    bool m_EndSyncRunning;
    float m_HoldTime;
    bool m_Holding;
    bool m_LongPressFired;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_HoldRoutine;
    bool m_Interactable;
    ScriptRuntime::Ref<NuvroEngine::Collider2D> m_TouchCollider;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    bool m_ShowFinished;
    bool m_Unavailable;

private:
    bool HasItem() const { return m_Item.Get() != nullptr; }
    void SlidePanelTo(float x, bool showing);
    void SetPanelX(float x);
    float DeltaTime() const;
    void SubscribeButton();
    void UnsubscribeButton();
    ScriptRuntime::IEnumerator HoldRoutine();
    ScriptRuntime::IEnumerator ActivationSync();
    ScriptRuntime::IEnumerator EndSync(float oldCharge, float previousDrainTimer);

    int m_PressHandlerId = 0;
    int m_ReleaseHandlerId = 0;
};
} // namespace Game::Battle
