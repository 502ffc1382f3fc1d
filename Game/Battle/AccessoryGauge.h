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

#include "Game/Battle/AccessoryVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleEvent.h"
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

// What an accessory does once started: the ability behaviours install it. Without one an
// accessory's effect starts with nothing to run and ends as soon as it is asked to.
class AccessoryEffectLogic
{
public:
    virtual ~AccessoryEffectLogic() = default;
    virtual void Start(AccessoryEffectRunner& runner) = 0;
    // Runs the effect's end (as coroutines on the runner's gauge when it takes time) and
    // raises the runner's Ended when it is over.
    virtual void Finish(AccessoryEffectRunner& runner) = 0;

    static AccessoryEffectLogic* Installed();
    // Installs the logic (none uninstalls it); it must outlive its use.
    static void Install(AccessoryEffectLogic* logic);
};

class AccessoryEffectRunner : public ScriptRuntime::Object
{
public:
    using SideEvent = BattleEvent<bool>;

    // Keeps the three references and takes the item the gauge holds.
    void ctor(ScriptRuntime::Ref<AccessoryGauge> gauge, ScriptRuntime::Ref<AccessoryVisual> visual, ScriptRuntime::Ref<ActionManager> actionManager);

    const ScriptRuntime::Ref<AccessoryVisual>& Visual() const { return m_Visual; }
    void set_Visual(ScriptRuntime::Ref<AccessoryVisual> value) { m_Visual = std::move(value); }
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    void set_Item(ScriptRuntime::Ref<Game::Core::AccessoryItem> value) { m_Item = std::move(value); }
    const ScriptRuntime::Ref<AccessoryGauge>& Gauge() const { return m_Gauge; }
    const ScriptRuntime::Ref<ActionManager>& Manager() const { return m_ActionManager; }

    void add_Started(const SideEvent::Handler& handler) { m_Started.Add(handler); }
    void remove_Started(const SideEvent::Handler& handler) { m_Started.Remove(handler); }
    void add_Cue(const SideEvent::Handler& handler) { m_Cue.Add(handler); }
    void remove_Cue(const SideEvent::Handler& handler) { m_Cue.Remove(handler); }
    void add_Ended(const BattleEvent<>::Handler& handler) { m_Ended.Add(handler); }
    void remove_Ended(const BattleEvent<>::Handler& handler) { m_Ended.Remove(handler); }

    // Raise the two moments with the owning gauge's first-side flag.
    void RaiseStarted();
    void RaiseCue();
    void RaiseEnded() { m_Ended.Invoke(); }

    // Starts the effect, and asks a running one to end, through the installed logic.
    void Start();
    void Finish();
    bool IsRunning() const { return m_IsRunning; }

    SideEvent m_Started;
    SideEvent m_Cue;
    BattleEvent<> m_Ended;
    ScriptRuntime::Ref<AccessoryVisual> m_Visual;
    ScriptRuntime::Ref<AccessoryGauge> m_Gauge;
    ScriptRuntime::Ref<ActionManager> m_ActionManager;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    bool m_IsRunning;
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
