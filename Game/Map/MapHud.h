#pragma once
// The district map's display, as the map's objects reach it: the display that last woke
// (until it is destroyed), its ticket counter, where collected tickets fly to, and what
// holds the map's pop-ups back (its panel and its bar).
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
    // Dims or restores the map's widget of the collection screens while a pop-up covers
    // the map.
    void SetWidgetDimmed(bool dimmed) { WidgetDimmed = dimmed; }

    ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> ticketCounter;
    // While active, and while BarsPopups is set, no pop-up opens over the map.
    ScriptRuntime::Ref<NuvroEngine::GameObject> panelObject;
    bool BarsPopups;
    bool WidgetDimmed;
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
