#pragma once
// The district map's display, as the map's objects reach it: the display that last woke
// (until it is destroyed) and its ticket counter, where collected tickets fly to.
// MapBonusTracker keeps the running total of the bonuses the map's pickups add.

#include "Game/Figures/CurrencyDisplay.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapHud : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<MapHud> Instance();
    // The ticket counter of the current display; none without a display.
    static ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> TicketCounter();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> ticketCounter;
};

class MapBonusTracker
{
public:
    // Adds the pickup configuration's bonus amount to the running total and to the bonus
    // counter of the map hub; without a configuration it adds nothing.
    static void AddPickupBonus();
    static float RunningTotal();
    static void ResetStatics();
};
} // namespace Game::Map
