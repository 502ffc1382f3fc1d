#include "Game/Battle/RosterCard.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RosterCard, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "RosterCard")
{
    using Game::Battle::RosterCard;
    c.Field("stats", &RosterCard::m_Stats);
    c.Method("get_Stats", &RosterCard::Stats);
    c.Method("set_Stats", &RosterCard::set_Stats);
}

NUVRO_SCRIPT_CLASS(Game::Battle::HealItemDropTarget, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "HealItemDropTarget") {}
