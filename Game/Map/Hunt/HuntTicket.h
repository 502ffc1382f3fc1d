#pragma once
// A ticket of the ticket hunt, pooled and placed by the hunt's placement. While a hunt
// runs, the avatar running into it collects it: the player gains a hunt ticket (shown on
// the map's ticket counter when the scene has one), the hunt gains its seconds per ticket,
// the collect sound plays, and the ticket leaves the hunt's list and goes back to the
// pool. Before the hunt starts (while the tickets are revealed) it stays where it is,
// armed for the avatar's next visit.

#include "Game/Map/Objects/MapTrigger.h"

namespace Game::Map
{
class HuntTicket : public MapTrigger
{
public:
    static constexpr const char* kCollectSound = "hunt_ticket_collect";

    void OnEnable();
    void OnTriggered() override;
};
} // namespace Game::Map
