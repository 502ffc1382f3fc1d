#include "Game/Battle/AccessoryGauge.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void AccessoryEffectRunner::ctor(ScriptRuntime::Ref<AccessoryGauge> gauge, ScriptRuntime::Ref<AccessoryVisual> visual, ScriptRuntime::Ref<ActionManager> actionManager)
{
    m_Gauge = std::move(gauge);
    m_Visual = std::move(visual);
    m_ActionManager = std::move(actionManager);
    m_Item = m_Gauge->Item();
}

void AccessoryEffectRunner::RaiseStarted()
{
    m_Started.Invoke(m_Gauge->IsFirstSide());
}

void AccessoryEffectRunner::RaiseCue()
{
    m_Cue.Invoke(m_Gauge->IsFirstSide());
}

void AccessoryGauge::ctor()
{
    m_ItemId = -1;
}

void AccessoryGauge::SetCharge(float value)
{
    if (!m_IsSetUp)
        return;
    // Compared, not clamped with std::clamp: a NaN charge stays out of the gauge.
    const float cap = static_cast<float>(ChargeCap());
    m_Charge = value > 0.0f ? (value < cap ? value : cap) : 0.0f;
}

void AccessoryGauge::AddChargePercent(bool withFeedback, bool withAnimation, float percent)
{
    (void)withFeedback;
    (void)withAnimation;
    if (!m_IsSetUp)
        return;
    SetCharge(m_Charge + static_cast<float>(MaxCharge()) * percent / 100.0f);
}

void AccessoryGauge::SetAvailable(bool available)
{
    m_Unavailable = !available;
    if (NuvroEngine::Object::op_Implicit(m_Button.Get()))
        m_Button->set_enabled(available);
}

void AccessoryGauge::RemoveChargePercent(float percent)
{
    if (!m_IsSetUp)
        return;
    SetCharge(m_Charge - static_cast<float>(MaxCharge()) * percent / 100.0f);
}
} // namespace Game::Battle

namespace
{
void TraverseAccessoryEffectRunner(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* runner = static_cast<Game::Battle::AccessoryEffectRunner*>(object);
    runner->m_Started.VisitReferences(visitor);
    runner->m_Cue.VisitReferences(visitor);
    runner->m_Ended.VisitReferences(visitor);
}
void TraverseAccessoryGauge(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* gauge = static_cast<Game::Battle::AccessoryGauge*>(object);
    gauge->m_LongPressed.VisitReferences(visitor);
    gauge->m_AccessoryEnded.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryVisual, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "AccessoryVisual") {}

NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryEffectRunner, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryEffectRunner")
{
    using Game::Battle::AccessoryEffectRunner;
    c.Traverse(&TraverseAccessoryEffectRunner);
    c.Field("visual", &AccessoryEffectRunner::m_Visual);
    c.Field("gauge", &AccessoryEffectRunner::m_Gauge);
    c.Field("actionManager", &AccessoryEffectRunner::m_ActionManager);
    c.Field("item", &AccessoryEffectRunner::m_Item);
    c.Method("ctor", &AccessoryEffectRunner::ctor);
    c.Method("get_Visual", &AccessoryEffectRunner::Visual);
    c.Method("set_Visual", &AccessoryEffectRunner::set_Visual);
    c.Method("get_Item", &AccessoryEffectRunner::Item);
    c.Method("set_Item", &AccessoryEffectRunner::set_Item);
}

NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryGauge, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "AccessoryGauge")
{
    using Game::Battle::AccessoryGauge;
    c.Traverse(&TraverseAccessoryGauge);
    c.Field("itemId", &AccessoryGauge::m_ItemId);
    c.Field("isFirstSide", &AccessoryGauge::m_IsFirstSide);
    c.Field("unavailable", &AccessoryGauge::m_Unavailable);
    c.Method("SetAvailable", &AccessoryGauge::SetAvailable);
    c.Field("isActive", &AccessoryGauge::m_IsActive);
    c.Field("isSetUp", &AccessoryGauge::m_IsSetUp);
    c.Field("charge", &AccessoryGauge::m_Charge);
    c.Field("displayOffsetA", &AccessoryGauge::m_DisplayOffsetA);
    c.Field("displayOffsetB", &AccessoryGauge::m_DisplayOffsetB);
    c.Field("item", &AccessoryGauge::m_Item);
    c.Field("effect", &AccessoryGauge::m_Effect);
    c.Field("button", &AccessoryGauge::m_Button);
    c.Method("ctor", &AccessoryGauge::ctor);
    c.Method("get_IsFirstSide", &AccessoryGauge::IsFirstSide);
    c.Method("set_IsFirstSide", &AccessoryGauge::set_IsFirstSide);
    c.Method("get_Item", &AccessoryGauge::Item);
    c.Method("get_Effect", &AccessoryGauge::Effect);
    c.Method("set_Effect", &AccessoryGauge::set_Effect);
    c.Method("get_IsSetUp", &AccessoryGauge::IsSetUp);
    c.Method("set_IsSetUp", &AccessoryGauge::set_IsSetUp);
    c.Method("get_Charge", &AccessoryGauge::Charge);
    c.Method("get_MaxCharge", &AccessoryGauge::MaxCharge);
    c.Method("get_ChargeCap", &AccessoryGauge::ChargeCap);
    c.Method("get_ChargeFraction", &AccessoryGauge::ChargeFraction);
    c.Method("SetCharge", &AccessoryGauge::SetCharge);
    c.Method("AddChargePercent", &AccessoryGauge::AddChargePercent);
    c.Method("RemoveChargePercent", &AccessoryGauge::RemoveChargePercent);
}
