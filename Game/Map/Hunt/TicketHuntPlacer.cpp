/*
 * Fills the hunt's ticket and pickup lists from one of three sources: random nodes when the
 * settings ask for them, otherwise the scene's layout holder, otherwise nothing, which gives two
 * empty lists. The random way works out both counts, copies the pathfinder's reachable nodes into
 * one candidate list and draws from it twice, for tickets and then for pickups. Because both draws
 * shrink the same list, no node is used twice. A static object installs the placer at program
 * start, so callers need only the TicketHuntPlacement interface.
 */
#include "Game/Map/Hunt/TicketHuntPlacer.h"

#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/Hunt/TicketHuntLayouts.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Must stay above the installer: statics of one source file are constructed in order of
// definition, so the placer exists before its address is handed out.
TicketHuntPlacer s_Placer;

// The hunt's controller reaches the placement through the installed one.
struct TicketHuntPlacerInstaller
{
    TicketHuntPlacerInstaller() { TicketHuntPlacement::Install(&s_Placer); }
} s_PlacerInstaller;

// Draws candidates at random, each once, and spawns the prefab on those far enough from
// the avatar until the count is placed or the candidates run out.
template<typename Placed>
void PlaceOnDrawnNodes(std::vector<Ref<MapNode>>& candidates, Vector3 avatar, int32_t count, const char* path, Placed placed)
{
    while (count > 0 && !candidates.empty())
    {
        const size_t pick = static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())));
        // Read before the erase, after which the same index would mean another node.
        const Vector3 at = candidates[pick]->transform()->position();
        // Removed from the caller's list whether or not the node gets used, so the loop ends and
        // the pickups' draw cannot return to a ticket's node.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        // A node at exactly 2 units still counts as too near. It is dropped without lowering the
        // count, so another node is tried in its place.
        if (Vector3::Distance(at, avatar) <= TicketHuntPlacer::kAvatarClearance)
            continue;
        if (Ref<NuvroEngine::GameObject> spawned = Game::Core::ObjectPool::Spawn(System::String::New(path), at); spawned != nullptr)
            placed(spawned);
        --count;
    }
}
} // namespace

void TicketHuntPlacer::Place(Ref<ObjectList>& tickets, Ref<ObjectList>& pickups)
{
    MapTuning* tuning = MapTuning::Installed();
    Ref<TicketHuntSettings> settings = tuning != nullptr ? tuning->HuntSettings() : nullptr;
    if (settings != nullptr && settings->get_RandomPlacement())
    {
        PlaceRandomly(*settings, tickets, pickups);
        return;
    }
    if (Ref<TicketHuntLayouts> layouts = TicketHuntLayouts::Instance(); NuvroEngine::Object::op_Implicit(layouts.Get()))
    {
        // SpawnLayout takes the pickups first while Place takes the tickets first; both lists have
        // the same type, so the compiler would accept them swapped.
        layouts->SpawnLayout(pickups, tickets);
        return;
    }
    tickets = ScriptRuntime::New<ObjectList>();
    pickups = ScriptRuntime::New<ObjectList>();
}

void TicketHuntPlacer::PlaceRandomly(const TicketHuntSettings& settings, Ref<ObjectList>& tickets, Ref<ObjectList>& pickups)
{
    tickets = ScriptRuntime::New<ObjectList>();
    pickups = ScriptRuntime::New<ObjectList>();
    int32_t ticketCount = settings.get_MaxTickets();
    int32_t pickupCount = settings.get_MaxBoosts();
    if (Game::Figures::PlayerData::HasInstance())
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        const Ref<TicketHuntSettings::BonusList>& bonuses = settings.bonusEntries;
        for (int32_t i = 0; bonuses != nullptr && i < bonuses->Count(); ++i)
            if (const Ref<TicketHuntBonus>& bonus = (*bonuses)[i]; bonus != nullptr && player->HasOwned(bonus->key))
            {
                // Bonuses add up over all owned entries: 3 tickets and one owned bonus of 1 make
                // 4.
                ticketCount += bonus->extraTickets;
                pickupCount += bonus->extraBoosts;
            }
    }
    Ref<GameContext> context = GameContext::Instance();
    // Without a context, or with a path finder of another type, the candidates stay empty and both
    // lists come back empty.
    auto* finder = context != nullptr ? dynamic_cast<MapPathfinder*>(context->PathFinder.Get()) : nullptr;
    std::vector<Ref<MapNode>> candidates;
    Vector3 avatar{};
    if (finder != nullptr)
    {
        avatar = finder->transform()->position();
        const Ref<MapPathfinder::NodeList> nodes = finder->GetNodesByDistance();
        for (int32_t i = 0; nodes != nullptr && i < nodes->Count(); ++i)
            candidates.push_back((*nodes)[i]);
    }
    NuvroEngine::Debug::Log(System::String::New(kTicketCountPrefix + std::to_string(ticketCount)));
    // Tickets are served first when nodes are short: with 7 usable nodes and 5 of each wanted, 5
    // tickets and 2 pickups are placed.
    PlaceOnDrawnNodes(candidates, avatar, ticketCount, TicketHuntLayouts::kTicketPath, [&](const Ref<NuvroEngine::GameObject>& ticket) { tickets->Add(ticket); });
    NuvroEngine::Debug::Log(System::String::New(kPickupCountPrefix + std::to_string(pickupCount)));
    PlaceOnDrawnNodes(candidates, avatar, pickupCount, TicketHuntLayouts::kPickupPath, [&](const Ref<NuvroEngine::GameObject>& spawned) {
        if (Ref<SpeedPickup> pickup = spawned->GetComponent<SpeedPickup>(); pickup != nullptr)
            pickup->kind = NuvroEngine::Random::value() >= 0.5f ? SpeedPickup::kSlowDown : SpeedPickup::kBoost;
        pickups->Add(spawned);
    });
}
} // namespace Game::Map
