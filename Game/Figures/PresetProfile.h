#pragma once
// A prepared player profile: the data the player data starts from when the settings ask
// for it (a name, balances, items, figures with their team serials, discoveries, keys,
// missions, loadout, tallies, the versus session, a save record and the next serial).
// A new profile has a fixed default name and 500 coins, everything else empty or 0.

#include <cstdint>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/FigureSaveData.h"
#include "Game/Figures/MatchSessionRecord.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class PresetProfile : public NuvroEngine::ScriptableObject
{
public:
    template<typename T>
    using List = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

    static constexpr const char* kDefaultName = "Preset Player";
    static constexpr int32_t kDefaultCoins = 500;

    void ctor();
    // The next serial, which then grows by 1 in memory (a second use in a run starts one
    // serial higher).
    int32_t TakeNextFigureSerial() { return NextFigureSerial++; }
    // The first figure record of the serial, or none.
    ScriptRuntime::Ref<FigureSaveData> FindFigure(int32_t serial) const;

    ScriptRuntime::Ref<System::String> Name;
    int32_t Coins;
    int32_t SecondCurrency;
    List<ScriptRuntime::Ref<ItemRecord>> Items;
    List<ScriptRuntime::Ref<FigureSaveData>> Figures;
    List<int32_t> TeamSerials;
    List<int32_t> BattleTeamSerials;
    List<int32_t> DiscoveredFigureIds;
    List<ScriptRuntime::Ref<System::String>> TutorialKeys;
    List<int32_t> IdListB;
    List<ScriptRuntime::Ref<Game::Missions::MissionEntry>> ActiveMissions;
    List<ScriptRuntime::Ref<Game::Missions::CompletedMission>> CompletedMissions;
    List<ScriptRuntime::Ref<System::String>> UnlockedKeys;
    List<int32_t> LoadoutItemIds;
    List<int32_t> EquippedItemIds;
    ScriptRuntime::Ref<PlayerTallies> Tallies;
    ScriptRuntime::Ref<MatchSessionRecord> Session;
    ScriptRuntime::Ref<Game::Core::SaveData> SaveData;
    int32_t NextFigureSerial;
};
} // namespace Game::Figures
