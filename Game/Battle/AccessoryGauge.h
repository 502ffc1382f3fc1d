#pragma once
// One side's accessory gauge: the accessory's charge with its display, its activation
// and the effect it sets off. The effect runner ties the gauge, the accessory's spawned
// visual and the side's action manager together and announces the accessory's moments
// with the gauge's first-side flag.

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class AccessoryGauge;

// The animated model of a running accessory.
class AccessoryVisual : public NuvroEngine::NovaBehaviour
{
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

    SideEvent m_Started;
    SideEvent m_Cue;
    BattleEvent<> m_Ended;
    ScriptRuntime::Ref<AccessoryVisual> m_Visual;
    ScriptRuntime::Ref<AccessoryGauge> m_Gauge;
    ScriptRuntime::Ref<ActionManager> m_ActionManager;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
};

class AccessoryGauge : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~AccessoryGauge() = default;

    void ctor();

    bool IsFirstSide() const { return m_IsFirstSide; }
    void set_IsFirstSide(bool value) { m_IsFirstSide = value; }
    int32_t ItemId() const { return m_ItemId; }
    const ScriptRuntime::Ref<Game::Core::AccessoryItem>& Item() const { return m_Item; }
    const ScriptRuntime::Ref<AccessoryEffectRunner>& Effect() const { return m_Effect; }
    void set_Effect(ScriptRuntime::Ref<AccessoryEffectRunner> value) { m_Effect = std::move(value); }

    // While the accessory runs; the side's camera then adds the gauge's display offset of
    // its side to the action framing.
    bool IsActive() const { return m_IsActive; }
    void set_IsActive(bool value) { m_IsActive = value; }
    NuvroEngine::Vector3 DisplayOffsetA() const { return m_DisplayOffsetA; }
    NuvroEngine::Vector3 DisplayOffsetB() const { return m_DisplayOffsetB; }

    // The charge, in the item's charge units: MaxCharge is its 100 % and ChargeCap its
    // clamp (both 0 without an item). Every charge change does nothing until the gauge
    // is set up with an item.
    bool IsSetUp() const { return m_IsSetUp; }
    void set_IsSetUp(bool value) { m_IsSetUp = value; }
    // Whether the player may use the gauge now; an unavailable gauge takes no touch.
    bool IsAvailable() const { return !m_Unavailable; }
    void SetAvailable(bool available);
    float Charge() const { return m_Charge; }
    int32_t MaxCharge() const { return m_Item != nullptr ? m_Item->MaxCharge() : 0; }
    int32_t ChargeCap() const { return m_Item != nullptr ? m_Item->ChargeCap() : 0; }
    // The charge over MaxCharge, not clamped: above 1 while over full; 0 without an item.
    float ChargeFraction() const { return MaxCharge() > 0 ? m_Charge / static_cast<float>(MaxCharge()) : 0.0f; }
    // Sets the charge, kept within [0, ChargeCap].
    void SetCharge(float value);
    // Adds or removes percent of MaxCharge. A gain may ask for the display's gain flash
    // (withFeedback) and pulse (withAnimation); an active accessory's gain lengthens it.
    void AddChargePercent(bool withFeedback, bool withAnimation, float percent);
    void RemoveChargePercent(float percent);

    void add_LongPressed(const BattleEvent<>::Handler& handler) { m_LongPressed.Add(handler); }
    void remove_LongPressed(const BattleEvent<>::Handler& handler) { m_LongPressed.Remove(handler); }
    void add_AccessoryEnded(const BattleEvent<>::Handler& handler) { m_AccessoryEnded.Add(handler); }
    void remove_AccessoryEnded(const BattleEvent<>::Handler& handler) { m_AccessoryEnded.Remove(handler); }

    BattleEvent<> m_LongPressed;
    BattleEvent<> m_AccessoryEnded;
    int32_t m_ItemId;
    bool m_IsFirstSide;
    bool m_IsActive;
    bool m_IsSetUp;
    bool m_Unavailable;
    float m_Charge;
    NuvroEngine::Vector3 m_DisplayOffsetA;
    NuvroEngine::Vector3 m_DisplayOffsetB;
    ScriptRuntime::Ref<Game::Core::AccessoryItem> m_Item;
    ScriptRuntime::Ref<AccessoryEffectRunner> m_Effect;
    // The gauge's touch area, where batteries fly to.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_Button;
};
} // namespace Game::Battle
