#include "Game/Battle/HealItemButton.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void HealItemButton::Disarm()
{
    if (!m_Armed)
        return;
    m_Armed = false;
    m_Disarmed.Invoke();
}
} // namespace Game::Battle

namespace
{
void TraverseHealItemButton(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* button = static_cast<Game::Battle::HealItemButton*>(object);
    button->m_ArmedEvent.VisitReferences(visitor);
    button->m_Disarmed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::HealItemButton, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "HealItemButton")
{
    using Game::Battle::HealItemButton;
    c.Traverse(&TraverseHealItemButton);
    c.Field("pausesBattle", &HealItemButton::m_PausesBattle);
    c.Field("armed", &HealItemButton::m_Armed);
    c.Method("ctor", &HealItemButton::ctor);
    c.Method("Disarm", &HealItemButton::Disarm);
    c.Method("get_AllowsProgress", &HealItemButton::AllowsProgress);
    c.Method("get_IsArmed", &HealItemButton::IsArmed);
    c.Method("set_IsArmed", &HealItemButton::set_IsArmed);
}
