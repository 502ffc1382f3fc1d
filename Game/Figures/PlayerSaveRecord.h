#pragma once
// The snapshot of the player data that PlayerData.Save stores: 37 members in declaration
// order (the order the stream carries them in), the discovered paints last, so that a save
// written before they were kept reads with none discovered. A new record has every list created
// empty except EquippedItemIds, new tallies and a new session, no name and no daily
// missions, and every integer 0. The record writes itself as name/value pairs under its
// field names and reads back into a new record, so that members an older save lacks keep
// those values while members present overwrite them.

#include <cstdint>

#include "Game/Figures/FigureSaveData.h"
#include "Game/Figures/MatchSessionRecord.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptSerializationInfo.h"

namespace Game::Figures
{
class PlayerSaveRecord : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;
    using StringRef = ScriptRuntime::Ref<System::String>;

    static constexpr int32_t kMemberCount = 37;

    void ctor();
    static ScriptRuntime::Ref<PlayerSaveRecord> FromSerialized(ScriptRuntime::SerializationInfo& info);
    void WriteSerialized(ScriptRuntime::SerializationInfo& info) const;

    // Calls visit(name, member) for each member in declaration order; the members are
    // int32_t or references.
    template<typename Visitor>
    void VisitMembers(Visitor&& visit);

    StringRef Name;
    int32_t NextFigureSerial;
    List<ScriptRuntime::Ref<FigureSaveData>> Figures;
    List<int32_t> TeamSerials;
    List<int32_t> BattleTeamSerials;
    List<int32_t> DiscoveredFigureIds;
    List<StringRef> MarkedKeys;
    List<StringRef> UnlockedKeys;
    List<int32_t> LoadoutItemIds;
    List<int32_t> AcquiredItemIds;
    List<int32_t> EquippedItemIds;
    int32_t DayIndex;
    int32_t TimeOfDay;
    List<ScriptRuntime::Ref<StatPair>> Stats;
    List<ScriptRuntime::Ref<ItemRecord>> Inventory;
    List<ScriptRuntime::Ref<DistrictEntry>> DistrictEntries;
    List<ScriptRuntime::Ref<Game::Missions::MissionEntry>> ActiveMissions;
    List<ScriptRuntime::Ref<Game::Missions::TimedEventRecord>> TimedEvents;
    List<ScriptRuntime::Ref<Game::Missions::CompletedMission>> CompletedMissions;
    List<ScriptRuntime::Ref<DatedKey>> DatedKeys;
    List<int32_t> IdListA;
    List<StringRef> TutorialKeys;
    List<int32_t> IdListB;
    List<ScriptRuntime::Ref<ShopRecord>> ShopRecords;
    ScriptRuntime::Ref<Game::Missions::DailyMission> CurrentDailyMission;
    ScriptRuntime::Ref<Game::Missions::DailyMission> LastDailyMission;
    List<int32_t> ExtraListA;
    List<int32_t> ExtraListB;
    List<int32_t> ExtraListC;
    int32_t ExtraInt;
    List<ScriptRuntime::Ref<PendingReward>> RewardQueue;
    List<ScriptRuntime::Ref<ItemCredit>> ItemCredits;
    ScriptRuntime::Ref<PlayerTallies> Tallies;
    int32_t Coins;
    int32_t SecondCurrency;
    ScriptRuntime::Ref<MatchSessionRecord> Session;
    List<int32_t> DiscoveredPaintIds;
};

template<typename Visitor>
void PlayerSaveRecord::VisitMembers(Visitor&& visit)
{
    visit("Name", Name);
    visit("NextFigureSerial", NextFigureSerial);
    visit("Figures", Figures);
    visit("TeamSerials", TeamSerials);
    visit("BattleTeamSerials", BattleTeamSerials);
    visit("DiscoveredFigureIds", DiscoveredFigureIds);
    visit("MarkedKeys", MarkedKeys);
    visit("UnlockedKeys", UnlockedKeys);
    visit("LoadoutItemIds", LoadoutItemIds);
    visit("AcquiredItemIds", AcquiredItemIds);
    visit("EquippedItemIds", EquippedItemIds);
    visit("DayIndex", DayIndex);
    visit("TimeOfDay", TimeOfDay);
    visit("Stats", Stats);
    visit("Inventory", Inventory);
    visit("DistrictEntries", DistrictEntries);
    visit("ActiveMissions", ActiveMissions);
    visit("TimedEvents", TimedEvents);
    visit("CompletedMissions", CompletedMissions);
    visit("DatedKeys", DatedKeys);
    visit("IdListA", IdListA);
    visit("TutorialKeys", TutorialKeys);
    visit("IdListB", IdListB);
    visit("ShopRecords", ShopRecords);
    visit("CurrentDailyMission", CurrentDailyMission);
    visit("LastDailyMission", LastDailyMission);
    visit("ExtraListA", ExtraListA);
    visit("ExtraListB", ExtraListB);
    visit("ExtraListC", ExtraListC);
    visit("ExtraInt", ExtraInt);
    visit("RewardQueue", RewardQueue);
    visit("ItemCredits", ItemCredits);
    visit("Tallies", Tallies);
    visit("Coins", Coins);
    visit("SecondCurrency", SecondCurrency);
    visit("Session", Session);
    visit("DiscoveredPaintIds", DiscoveredPaintIds);
}
} // namespace Game::Figures
