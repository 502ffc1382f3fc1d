#include "Game/Battle/TeamRoster.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void TeamRoster::ctor()
{
    m_GreyWhenLocked = true;
    m_AcceptsInput = true;
}

void TeamRoster::SetGreyWhenLocked(bool grey)
{
    m_GreyWhenLocked = grey;
}

void TeamRoster::SetAcceptsInput(bool accepts)
{
    m_AcceptsInput = accepts;
}
} // namespace Game::Battle

namespace
{
void TraverseTeamRoster(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* roster = static_cast<Game::Battle::TeamRoster*>(object);
    roster->m_SwapRequested.VisitReferences(visitor);
    roster->m_Expanded.VisitReferences(visitor);
    roster->m_Engaged.VisitReferences(visitor);
    roster->m_Collapsing.VisitReferences(visitor);
    roster->m_Collapsed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::TeamRoster, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "TeamRoster")
{
    using Game::Battle::TeamRoster;
    c.Traverse(&TraverseTeamRoster);
    c.Field("greyWhenLocked", &TeamRoster::m_GreyWhenLocked);
    c.Field("acceptsInput", &TeamRoster::m_AcceptsInput);
    c.Field("costText", &TeamRoster::m_CostText);
    c.Field("touchItem", &TeamRoster::m_TouchItem);
    c.Method("ctor", &TeamRoster::ctor);
    c.Method("SetGreyWhenLocked", &TeamRoster::SetGreyWhenLocked);
    c.Method("SetAcceptsInput", &TeamRoster::SetAcceptsInput);
}
