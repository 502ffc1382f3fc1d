#pragma once
// An ability slot on a side's action meter, as the side's action manager drives it: the
// ability it stands for and the record that uses it, its place on the meter (0 to 100),
// whether the fill has reached it (and whether it may turn ready at all), its charge pips,
// its effect preview, its looks (grey, restored, the refusal, marked), the tap that asks
// the side to use it, and the click and long press of the player's finger.

#include <string>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityEffectPreview.h"
#include "Game/Abilities/AbilitySlotColours.h"
#include "Game/Abilities/AbilitySlotSide.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
// What the slot takes from the game's services: its pips from the object pool and back,
// and the ready sound. The ability effects install them; none installed, the slot shows
// no pips and plays no sound.
struct AbilitySlotServices
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> (*spawnPip)() = nullptr;
    void (*releasePip)(ScriptRuntime::Ref<NuvroEngine::GameObject> pip) = nullptr;
    void (*playSound)(const char* name) = nullptr;
};

class AbilityBar : public NuvroEngine::NovaBehaviour
{
public:
    using GameObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    // The charge pips: pooled, on a circle of this radius round the slot, this many
    // degrees apart.
    static constexpr const char* kPipPath = "UI/AbilityPip";
    static constexpr float kPipRadius = 31.0f;
    static constexpr float kPipSpacing = 30.0f;
    static constexpr const char* kReadySound = "AbilityReady";
    static constexpr float kTweenSeconds = 0.25f;

    virtual ~AbilityBar() = default;

    void ctor();
    // Finds the side's manager when unset, takes the colour set and the idle size, and
    // shows the badge and icon in the idle colour without the glow.
    void Awake();
    void Update();
    // The touch item's press and release, and the side's events, while enabled.
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    const ScriptRuntime::Ref<AbilityDefinition>& Definition() const { return m_Definition; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Record() const { return m_Record; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Owner() const { return m_Record; }
    float Position() const { return m_Position; }
    void set_Position(float value) { m_Position = value; }

    // Binds the marker to a record's ability, or clears it with two nulls.
    virtual void Setup(ScriptRuntime::Ref<ScriptRuntime::Object> record, ScriptRuntime::Ref<AbilityDefinition> ability)
    {
        SetAbility(std::move(record), std::move(ability));
    }
    // Shows the owner's ability: its pips, its preview, and DefinitionChanged; the same
    // owner and ability change nothing.
    void SetAbility(ScriptRuntime::Ref<ScriptRuntime::Object> owner, ScriptRuntime::Ref<AbilityDefinition> definition);
    void SetDefinition(ScriptRuntime::Ref<AbilityDefinition> definition) { SetAbility(m_Record, std::move(definition)); }
    // Whether the meter's fill has reached the marker.
    virtual bool IsReady() { return m_Ready; }
    void set_IsReady(bool value) { m_Ready = value; }
    bool Usable() const { return m_Usable; }
    // A slot that is not usable never turns ready; a change re-reads the meter.
    void SetUsable(bool usable);
    // The meter's fill (0 to 1) against the slot's position: ready once it is reached.
    void UpdateMeter(float fraction);
    bool PreviewVisible() const { return m_PreviewVisible; }
    void set_PreviewVisible(bool value);
    bool Flipped() const { return m_Flipped; }
    void set_Flipped(bool value);
    bool IgnoreClicks() const { return m_IgnoreClicks; }
    void set_IgnoreClicks(bool value) { m_IgnoreClicks = value; }
    void ApplyLayout();
    // Shows the preview for abilities with an amount and the arrow of its colour.
    void Refresh();
    // The press and release of the slot's touch item.
    void OnPress();
    void OnRelease();
    // The health a use of the ability costs the bound record; 0 unless the ability has a cost.
    virtual int32_t HealthCost() { return m_HealthCost; }
    virtual void GreyOut() {}
    virtual void Restore() {}
    // The action flow's refusal of the slot's ability.
    virtual void PlayRefusal() { FlashRed(); }
    virtual void RefreshState() {}
    // The look a lock gives the slot (AbilityBarLock.cpp): the locked frame and badge, the
    // frame, badge and icon tinted alike on all four corners; and back to the colours they
    // had before and the family look of the slot's ability.
    static constexpr const char* kLockedFrame = "SlotFrameLocked";
    static constexpr const char* kLockedBadge = "SlotBadgeLocked";
    virtual void ShowLockedLook(NuvroEngine::Color tint);
    virtual void ShowNormalLook();
    bool ShowsLockedLook() const { return m_LockedLook; }
    NuvroEngine::Color LockedTint() const { return m_LockedTint; }
    // The local height of the slot's icon, where a lock's marker sits; 0 without an icon.
    float IconHeight() const;
    // A sprite part that is set and not destroyed.
    static bool SpriteAlive(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite);
    // The marked look, which a status working on the side's slots switches on; set (and the
    // look refreshed) only when it changes.
    bool IsMarked() const { return m_Marked; }
    virtual void SetMarked(bool marked)
    {
        if (m_Marked == marked)
            return;
        m_Marked = marked;
        RefreshState();
    }
    // The side's action manager; none outside a battle.
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Manager() const { return m_Manager; }
    void set_Manager(ScriptRuntime::Ref<ScriptRuntime::Object> manager) { m_Manager = std::move(manager); }
    const AbilitySlotColours& Colours() const { return m_Colours; }
    void set_Colours(const AbilitySlotColours& colours) { m_Colours = colours; }
    // The colour set from the slot's own ready and idle colours and the side's colour.
    void InitColours();
    // The frame in the ready colour, the badge and icon in the ready or idle colour; on an
    // opponent's side all of them (and the glow) in the side's one colour. Both first
    // complete and forget the ready and flash tweens.
    void ApplyOwnColours();
    void ApplyOpponentColours();
    // The frame and badge sprites of the ability's family (timed, charged, staged or
    // plain), with the unlocked variant when the owner has the ability unlocked.
    void RefreshLook();
    // The plain family's frame, and the plain or charged badge, never the unlocked ones.
    void ApplyPlainLook();
    // The refusal of the action flow: the badge and icon flash red twice.
    void FlashRed();
    // Turns the badge and icon away, shows the next ability when the decision says so
    // (else the one shown before) and turns them back; the slot may not be used meanwhile.
    using SwapDecision = ScriptRuntime::Delegate<bool()>;
    void StartSwap(ScriptRuntime::Ref<AbilityDefinition> next, SwapDecision decision);
    ScriptRuntime::IEnumerator Swap(ScriptRuntime::Ref<AbilityDefinition> next, SwapDecision decision);
    void SetEqualMarkerShown(bool shown);
    // The colour the badge and icon rest in: the side's colour on an opponent's side, else
    // the ready or idle colour.
    NuvroEngine::Color BaseColour() const;
    bool IsOpponentSide() const;
    // While the repeated-use penalty weighs on the ability, the badge and icon swing
    // between their base colour and the pulse colour.
    ScriptRuntime::IEnumerator PenaltyPulse();
    bool PulseRunning() const { return m_PulseTween != nullptr; }
    // The frame and badge sprite names of the families.
    struct LookFamily
    {
        const char* frame;
        const char* badge;
        const char* frameUnlocked;
        const char* badgeUnlocked;
    };
    static constexpr LookFamily kTimedLook{"SlotFrameTimed", "SlotBadgeTimed", "_Lit", "_LitTimed"};
    static constexpr LookFamily kChargedLook{"SlotFrameCharged", "SlotBadgeCharged", "_Gold", "_Gold"};
    static constexpr LookFamily kStagedLook{"SlotFrameStaged", "SlotBadgeStaged", "_Lit", "_LitStaged"};
    static constexpr LookFamily kPlainLook{"SlotFramePlain", "SlotBadgePlain", "_Gold", "_Gold"};
    static constexpr const char* kSpecialFrame = "SlotFrameSpecial";
    static constexpr const char* kSpecialBadge = "SlotBadgeSpecial";
    static constexpr const char* kSpecialChargedBadge = "SlotBadgeSpecialCharged";
    // Every sprite name the frame and badge take.
    static std::vector<std::string> LookSpriteNames();
    static constexpr const char* kRaisedArrowState = "ArrowBounce";
    static constexpr float kFlashSeconds = 0.15f;
    static constexpr int32_t kFlashLoops = 4;
    static constexpr float kSwapTurnSeconds = 0.1f;

    // The effect preview panel beside the slot.
    const ScriptRuntime::Ref<AbilityEffectPreview>& Preview() const { return m_Preview; }
    using Services = AbilitySlotServices;
    static void InstallServices(Services services) { s_Services = services; }
    // How long a press lasts before it counts as a long press.
    static float LongPressSeconds() { return s_LongPressSeconds; }
    static void SetLongPressSeconds(float seconds) { s_LongPressSeconds = seconds; }

    // Raised with the marker when it is tapped: by a finger's short press (after Clicked) or by a
    // battle player's RaiseTapped.
    using TappedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<AbilityBar>)>;
    void add_Tapped(const TappedHandler& handler) { m_Tapped.Add(handler); }
    void remove_Tapped(const TappedHandler& handler) { m_Tapped.Remove(handler); }
    void RaiseTapped() { m_Tapped.Invoke(this); }
    void add_Clicked(const TappedHandler& handler) { m_Clicked.Add(handler); }
    void remove_Clicked(const TappedHandler& handler) { m_Clicked.Remove(handler); }
    void add_LongPressed(const TappedHandler& handler) { m_LongPressed.Add(handler); }
    void remove_LongPressed(const TappedHandler& handler) { m_LongPressed.Remove(handler); }
    using DefinitionHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<AbilityDefinition>)>;
    void add_DefinitionChanged(const DefinitionHandler& handler) { m_DefinitionChanged.Add(handler); }
    void remove_DefinitionChanged(const DefinitionHandler& handler) { m_DefinitionChanged.Remove(handler); }

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AbilityBar>> m_Tapped;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AbilityBar>> m_Clicked;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AbilityBar>> m_LongPressed;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AbilityDefinition>> m_DefinitionChanged;
    ScriptRuntime::Ref<AbilityEffectPreview> m_Preview;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Manager;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Badge;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Icon;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchItem;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_RaisedArrowAnimator;
    NuvroEngine::Color m_ReadyColourSetting;
    NuvroEngine::Color m_IdleColourSetting;
    NuvroEngine::Color m_PulseColour;
    float m_PulseTime;
    AbilitySlotColours m_Colours;
    std::shared_ptr<Tween::Tween> m_ReadyTween;
    std::shared_ptr<Tween::Tween> m_FlashTween;
    std::shared_ptr<Tween::Tween> m_PulseTween;
    std::shared_ptr<Tween::Tween> m_SwapOutSequence;
    std::shared_ptr<Tween::Tween> m_SwapInSequence;
    std::shared_ptr<float> m_PulseValue;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_PulseRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_SwapRoutine;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_BoundManager;
    // What the side keeps of the slot's subscriptions to its events, and to the owner's
    // and the repeated-use penalty's changes.
    ScriptRuntime::Ref<ScriptRuntime::Object> m_SideLink;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_OwnerWatch;
    int m_PressHandler;
    int m_ReleaseHandler;
    ScriptRuntime::Ref<AbilityDefinition> m_Definition;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Record;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ScaleRoot;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_PipRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Glow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_RaisedArrow;
    // The raised arrow's animated part: the raised arrow animator's object unless set.
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_RaisedArrowPart;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_LoweredArrow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_EqualMarker;
    ScriptRuntime::Ref<GameObjectList> m_Pips;
    NuvroEngine::Vector3 m_IdleScale;
    NuvroEngine::Vector3 m_ReadyScale;
    // The colour the badge and icon take while the battle's ability information is open,
    // and the behaviour switched off while the marker is the one whose information shows.
    NuvroEngine::Color m_InfoColour;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_StateBehaviour;
    float m_Position;
    float m_PressTime;
    // The last fill the meter reported, which a change of usability is judged against.
    float m_MeterFraction;
    int32_t m_HealthCost;
    bool m_Ready;
    bool m_Marked;
    bool m_Usable;
    bool m_PreviewVisible;
    bool m_Flipped;
    bool m_IgnoreClicks;
    bool m_PlayReadySound;
    bool m_Pressed;
    bool m_LongPressFired;
    bool m_LockedLook;
    NuvroEngine::Color m_LockedTint;
    // The frame's, badge's and icon's colours from before a lock tinted them.
    Sprite2D::Color m_ColoursBeforeLock[3];

private:
    inline static float s_LongPressSeconds = 0.5f;
    inline static Services s_Services;

    void BecomeReady();
    void BecomeIdle();
    void ReleasePips();
    void AddPips(int32_t count);
    void TweenColours(NuvroEngine::Color colour, bool withFrame, bool backEase, Tween::Sequence& sequence);
    void StopPulse();
    // Completes the flash and stops the ready tween, forgetting both.
    void KillReadyAndFlash();
    // Keeps the tween in the handle until it completes, when the handle lets go of it
    // unless another tween took its place.
    void KeepUntilComplete(std::shared_ptr<Tween::Tween> AbilityBar::*handle, const std::shared_ptr<Tween::Tween>& tween);
};
} // namespace Game::Abilities
