/*
 * Holds the current map display for static lookup and counts the pickup bonuses. Awake puts a
 * display in the shared slot and OnDestroy takes it out, while TicketCounter reads through that
 * slot. AddPickupBonus feeds the same amount to the running total and to the game events.
 */
#include "Game/Map/MapHud.h"

#include "Game/Map/GameEvents.h"
#include "Game/Map/MapTuning.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<MapHud> s_MapHudInstance;
float s_PickupBonusTotal = 0.0f;
uint64_t s_PickupBonusGeneration = 0;

// The total belongs to one run of the script runtime: the first access after the generation
// changes sets it back to zero.
float& PickupBonusTotal()
{
    if (s_PickupBonusGeneration != ScriptRuntime::RuntimeGeneration())
    {
        s_PickupBonusTotal = 0.0f;
        s_PickupBonusGeneration = ScriptRuntime::RuntimeGeneration();
    }
    return s_PickupBonusTotal;
}
} // namespace

Ref<MapHud> MapHud::Instance()
{
    return Ref<MapHud>(s_MapHudInstance.Get());
}

Ref<Game::Figures::CurrencyDisplay> MapHud::TicketCounter()
{
    MapHud* hud = s_MapHudInstance.Get();
    return hud != nullptr ? hud->ticketCounter : nullptr;
}

void MapHud::ResetStatics()
{
    s_MapHudInstance.Clear();
}

void MapHud::Awake()
{
    s_MapHudInstance.Set(Ref<MapHud>(this));
}

void MapHud::OnDestroy()
{
    // When a newer display has woken in the meantime, the slot is no longer this one's to clear.
    if (s_MapHudInstance.Get() == this)
        s_MapHudInstance.Clear();
}

void MapBonusTracker::AddPickupBonus()
{
    MapTuning* tuning = MapTuning::Installed();
    float bonus = 0.0f;
    // Returns before either counter is touched, so the two cannot get out of step here.
    if (tuning == nullptr || !tuning->PickupBonusAmount(bonus))
        return;
    PickupBonusTotal() += bonus;
    GameEvents::AddBonus(bonus);
}

float MapBonusTracker::RunningTotal()
{
    return PickupBonusTotal();
}

void MapBonusTracker::ResetStatics()
{
    s_PickupBonusTotal = 0.0f;
    s_PickupBonusGeneration = ScriptRuntime::RuntimeGeneration();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapHud, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapHud")
{
    c.Field("ticketCounter", &Game::Map::MapHud::ticketCounter);
    c.Field("panelObject", &Game::Map::MapHud::panelObject);
    c.Field("BarsPopups", &Game::Map::MapHud::BarsPopups);
    c.Field("WidgetDimmed", &Game::Map::MapHud::WidgetDimmed);
    c.Method("Awake", &Game::Map::MapHud::Awake);
    c.Method("OnDestroy", &Game::Map::MapHud::OnDestroy);
}
