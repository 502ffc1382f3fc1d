#pragma once
// How the game enters the tower screen: the location marker the screen opens at (its two
// numbers are the screen's), whether the entry came through the map's own tower path,
// the tower the next start of the screen shows and whether finishing it is recorded, and
// the tower scene's name. The statics belong to one run of the script runtime.

#include <cstdint>

#include "Game/Tower/TowerDefinition.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Tower
{
class TowerLocation : public NuvroEngine::NovaBehaviour
{
public:
    int32_t Floor;
    int32_t Room;
    // When a map entrance's challenge of this location may be entered: 1 only in the
    // first half of the map's day, 2 only in the second, anything else always.
    int32_t TimeOfDay;
};

class TowerScreen
{
public:
    static constexpr const char* kSceneName = "TowerScreen";

    static ScriptRuntime::Ref<TowerLocation> EntryLocation();
    static void SetEntryLocation(ScriptRuntime::Ref<TowerLocation> location);
    static bool EntryFlag();
    static void SetEntryFlag(bool flag);
    // Whether the battle running was started from the tower screen, which a loss returns
    // to; ResetBattleState forgets it.
    static bool IsTowerBattle();
    static void SetTowerBattle(bool running);
    static void ResetBattleState() { SetTowerBattle(false); }
    // The tower the next start of the tower screen lays out; none at first. The openers
    // set it and the screen never clears it.
    static ScriptRuntime::Ref<TowerDefinition> PendingTower();
    static void SetPendingTower(ScriptRuntime::Ref<TowerDefinition> tower);
    // When set, finishing the tower reports no mission progress and records no
    // completion; the openers set it and the screen clears it whenever it leaves.
    static bool SkipCompletionRecord();
    static void SetSkipCompletionRecord(bool skip);
    static void ResetStatics();
};
} // namespace Game::Tower
