/*
 * Gives a new settings object its bonus list and registers the settings and bonus classes with the
 * script runtime. The registration ties each name to a member, so a renamed member needs its line
 * here changed, while a changed string alters the name the runtime knows.
 */
#include "Game/Map/TicketHuntSettings.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
// A new object starts with an empty list instead of none, so entries can be added at once. The
// numbers get no value here; whoever creates the object in code sets those it needs, as the hunt's
// tests do.
void TicketHuntSettings::ctor()
{
    bonusEntries = ScriptRuntime::New<BonusList>();
}
} // namespace Game::Map

// The bonus is a plain object, not an asset of its own; it is reached through the settings'
// bonusEntries.
NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntBonus, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "TicketHuntBonus")
{
    using Game::Map::TicketHuntBonus;
    c.Field("key", &TicketHuntBonus::key);
    c.Field("extraTickets", &TicketHuntBonus::extraTickets);
    c.Field("extraBoosts", &TicketHuntBonus::extraBoosts);
}

NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntSettings, NuvroEngine::ScriptableObject, "Game.Map.dll", "Game.Map", "TicketHuntSettings")
{
    using Game::Map::TicketHuntSettings;
    c.Field("duration", &TicketHuntSettings::duration);
    c.Field("reservedCount", &TicketHuntSettings::reservedCount);
    c.Field("maxTickets", &TicketHuntSettings::maxTickets);
    c.Field("maxBoosts", &TicketHuntSettings::maxBoosts);
    c.Field("normalSpeed", &TicketHuntSettings::normalSpeed);
    c.Field("boostSpeed", &TicketHuntSettings::boostSpeed);
    c.Field("slowSpeed", &TicketHuntSettings::slowSpeed);
    c.Field("boostDuration", &TicketHuntSettings::boostDuration);
    c.Field("slowDuration", &TicketHuntSettings::slowDuration);
    c.Field("ticketPopup", &TicketHuntSettings::ticketPopup);
    c.Field("secondsPerTicket", &TicketHuntSettings::secondsPerTicket);
    c.Field("boostPatrolSpeed", &TicketHuntSettings::boostPatrolSpeed);
    c.Field("slowPatrolSpeed", &TicketHuntSettings::slowPatrolSpeed);
    c.Field("randomPlacement", &TicketHuntSettings::randomPlacement);
    c.Field("bonusEntries", &TicketHuntSettings::bonusEntries);
    // Only some of the getters are registered as methods; duration, for one, is known by name as a
    // field only.
    c.Method("get_NormalSpeed", &TicketHuntSettings::get_NormalSpeed);
    c.Method("get_BoostSpeed", &TicketHuntSettings::get_BoostSpeed);
    c.Method("get_SlowSpeed", &TicketHuntSettings::get_SlowSpeed);
    c.Method("get_BoostDuration", &TicketHuntSettings::get_BoostDuration);
    c.Method("get_SlowDuration", &TicketHuntSettings::get_SlowDuration);
    c.Method("get_SecondsPerTicket", &TicketHuntSettings::get_SecondsPerTicket);
    c.Method("get_TicketPopup", &TicketHuntSettings::get_TicketPopup);
    c.Method("get_BonusEntries", &TicketHuntSettings::get_BonusEntries);
    c.Method("set_BonusEntries", &TicketHuntSettings::set_BonusEntries);
}
