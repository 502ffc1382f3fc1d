#pragma once
// An ability slot on a side's action meter, as the side's action manager drives it: the
// ability it stands for and the record that uses it, its place on the meter (0 to 100),
// whether the fill has reached it (and whether it may turn ready at all), its charge pips,
// its effect preview, its looks (grey, restored, the refusal, marked), the tap that asks
// the side to use it, and the click and long press of the player's finger.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityEffectPreview.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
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
    void Awake();
    void Update();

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
    virtual void PlayRefusal() {}
    virtual void RefreshState() {}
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
    // The effect preview panel beside the slot.
    const ScriptRuntime::Ref<AbilityEffectPreview>& Preview() const { return m_Preview; }
    using Services = AbilitySlotServices;
    static void InstallServices(Services services) { s_Services = services; }
    // How long a press lasts before it counts as a long press.
    static float LongPressSeconds() { return s_LongPressSeconds; }
    static void SetLongPressSeconds(float seconds) { s_LongPressSeconds = seconds; }

    // Raised with the marker when it is tapped.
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
    ScriptRuntime::Ref<AbilityDefinition> m_Definition;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Record;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ScaleRoot;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_PipRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Glow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_RaisedArrow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_LoweredArrow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_EqualMarker;
    ScriptRuntime::Ref<GameObjectList> m_Pips;
    NuvroEngine::Vector3 m_IdleScale;
    NuvroEngine::Vector3 m_ReadyScale;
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

private:
    inline static float s_LongPressSeconds = 0.5f;
    inline static Services s_Services;

    void BecomeReady();
    void BecomeIdle();
    void ReleasePips();
    void AddPips(int32_t count);
};
} // namespace Game::Abilities
