#pragma once
// The hunt's placement of its tickets and pickups, installed for the hunt's controller:
// by one of the scene's hand-made layouts, or, when the settings ask for it, at random
// reachable nodes. A random placement puts the settings' numbers of tickets and pickups
// (more for each bonus whose key the player owns) on distinct nodes, none within 2 units
// of the avatar, tickets first; each pickup is a boost or a slow-down, one chance in two.

#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"

namespace Game::Map
{
class TicketHuntPlacer : public TicketHuntPlacement
{
public:
    static constexpr float kAvatarClearance = 2.0f;
    static constexpr const char* kTicketCountPrefix = "TicketHuntPlacer: tickets to place: ";
    static constexpr const char* kPickupCountPrefix = "TicketHuntPlacer: pickups to place: ";

    void Place(ScriptRuntime::Ref<ObjectList>& tickets, ScriptRuntime::Ref<ObjectList>& pickups) override;
    static void PlaceRandomly(const TicketHuntSettings& settings, ScriptRuntime::Ref<ObjectList>& tickets, ScriptRuntime::Ref<ObjectList>& pickups);
};
} // namespace Game::Map
