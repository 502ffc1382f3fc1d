#pragma once
// The ticket hunt's numbers, one configuration asset: the countdown, how many tickets and
// pickups are placed, the avatar's speeds and how long a boost or slow-down lasts, what a
// ticket adds, the patrol speeds a layout's pickups take by default, and the extra tickets
// and pickups an owned item gives a randomly placed hunt.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
// Extra tickets and pickups for a player who owns the item of the key.
class TicketHuntBonus : public ScriptRuntime::Object
{
public:
    int32_t key;
    int32_t extraTickets;
    int32_t extraBoosts;
};

class TicketHuntSettings : public NuvroEngine::ScriptableObject
{
public:
    using BonusList = System::Collections::Generic::List<ScriptRuntime::Ref<TicketHuntBonus>>;

    void ctor();

    float get_Duration() const { return duration; }
    int32_t get_ReservedCount() const { return reservedCount; }
    int32_t get_MaxTickets() const { return maxTickets; }
    int32_t get_MaxBoosts() const { return maxBoosts; }
    float get_NormalSpeed() const { return normalSpeed; }
    float get_BoostSpeed() const { return boostSpeed; }
    float get_SlowSpeed() const { return slowSpeed; }
    float get_BoostDuration() const { return boostDuration; }
    float get_SlowDuration() const { return slowDuration; }
    bool get_TicketPopup() const { return ticketPopup; }
    float get_SecondsPerTicket() const { return secondsPerTicket; }
    float get_BoostPatrolSpeed() const { return boostPatrolSpeed; }
    float get_SlowPatrolSpeed() const { return slowPatrolSpeed; }
    bool get_RandomPlacement() const { return randomPlacement; }
    ScriptRuntime::Ref<BonusList> get_BonusEntries() const { return bonusEntries; }
    void set_BonusEntries(ScriptRuntime::Ref<BonusList> value) { bonusEntries = std::move(value); }

    float duration;
    int32_t reservedCount;
    int32_t maxTickets;
    int32_t maxBoosts;
    float normalSpeed;
    float boostSpeed;
    float slowSpeed;
    float boostDuration;
    float slowDuration;
    bool ticketPopup;
    float secondsPerTicket;
    float boostPatrolSpeed;
    float slowPatrolSpeed;
    bool randomPlacement;
    ScriptRuntime::Ref<BonusList> bonusEntries;
};
} // namespace Game::Map
