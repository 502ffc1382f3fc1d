/*
 * Holds the district chosen for the mission list and passes each new choice to the map's hub.
 * Cycle works out the next district and Select stores it through SetDistrict, then has the hub
 * build the list. While the component is enabled, the hub's panel opening event runs Refresh,
 * which applies the stored district again. Without a hub the choice is still stored, but no list
 * is built.
 */
#include "Game/Missions/MapUi/MissionDistrictFilter.h"

#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
using Game::Map::GameEvents;
using ScriptRuntime::Ref;

void MissionDistrictFilter::ctor()
{
    tint = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 0.5f};
    district = 0;
}

void MissionDistrictFilter::OnEnable()
{
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->add_MissionPanelOpening(GameEvents::Handler(Ref<MissionDistrictFilter>(this), &MissionDistrictFilter::Refresh));
}

void MissionDistrictFilter::OnDisable()
{
    // The handler is built anew, so removal relies on its matching the one added by object and
    // method.
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->remove_MissionPanelOpening(GameEvents::Handler(Ref<MissionDistrictFilter>(this), &MissionDistrictFilter::Refresh));
}

int32_t MissionDistrictFilter::CurrentMapDistrict()
{
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    return context != nullptr ? context->get_CurrentZone() : 0;
}

void MissionDistrictFilter::SetDistrict(int32_t value)
{
    // The range check also guards the sprite table, so a further district needs an icon there and
    // a higher kAllDistricts.
    if (value >= 0 && value < kAllDistricts)
    {
        district = value;
        if (icon != nullptr)
            icon->Sprite().SetSprite(kDistrictSprites[value]);
        return;
    }
    district = value == kAllDistricts ? CurrentMapDistrict() : value;
}

void MissionDistrictFilter::Cycle()
{
    int32_t next;
    switch (district)
    {
    case 0: next = 1; break;
    case 1: next = 2; break;
    case 2: next = 0; break;
    // Reached by a stored value outside 0 to 2, which SetDistrict accepts as it is.
    default: next = CurrentMapDistrict(); break;
    }
    Select(next);
}

void MissionDistrictFilter::Select(int32_t value)
{
    SetDistrict(value);
    // The hub gets the value asked for, not the stored one: Select(3) builds the list for 3 while
    // district holds the map's current zone.
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->BuildMissionList(value);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::MissionDistrictFilter, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionDistrictFilter")
{
    using Game::Missions::MissionDistrictFilter;
    c.Field("icon", &MissionDistrictFilter::icon);
    c.Field("tint", &MissionDistrictFilter::tint);
    c.Field("district", &MissionDistrictFilter::district);
    c.Method("ctor", &MissionDistrictFilter::ctor);
    c.Method("OnEnable", &MissionDistrictFilter::OnEnable);
    c.Method("OnDisable", &MissionDistrictFilter::OnDisable);
    c.Method("Refresh", &MissionDistrictFilter::Refresh);
    c.Method("SetDistrict", &MissionDistrictFilter::SetDistrict);
    c.Method("Cycle", &MissionDistrictFilter::Cycle);
    c.Method("Select", &MissionDistrictFilter::Select);
}
