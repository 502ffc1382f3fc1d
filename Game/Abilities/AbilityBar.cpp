#include "Game/Abilities/AbilityBar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
void TraverseAbilityBar(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::AbilityBar*>(object)->m_Tapped.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityBar, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityBar")
{
    using Game::Abilities::AbilityBar;
    c.Traverse(&TraverseAbilityBar);
    c.Field("definition", &AbilityBar::m_Definition);
    c.Field("record", &AbilityBar::m_Record);
    c.Field("position", &AbilityBar::m_Position);
    c.Field("marked", &AbilityBar::m_Marked);
    c.Field("Preview", &AbilityBar::m_Preview);
    c.Method("get_IsReady", &AbilityBar::IsReady);
    c.Method("GreyOut", &AbilityBar::GreyOut);
    c.Method("Restore", &AbilityBar::Restore);
    c.Method("PlayRefusal", &AbilityBar::PlayRefusal);
}
