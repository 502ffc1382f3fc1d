/*
 * Fills one player record with a little of almost everything it can hold, then stores encoded
 * streams under four seed names. The same record goes out twice: bare, and as Base64 text inside a
 * save under the player record's key. A new save and a new player record follow, so the reader
 * also gets input with nothing filled in. The encoder needs a live script domain, so one is
 * started when the caller has none and shut down again at the end.
 */
#include "Game/Figures/SaveSystemFuzzSeeds.h"

#include <cstdint>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
using ScriptRuntime::Ref;

Ref<Game::Figures::PlayerSaveRecord> SeedPlayerRecord()
{
    using namespace Game::Figures;
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    record->Name = System::String::New("Seed");
    // Above both serials the loop gives out, 0 and 1, so the next serial belongs to no figure in
    // the record.
    record->NextFigureSerial = 3;
    for (int32_t serial = 0; serial < 2; ++serial)
    {
        Ref<FigureSaveData> figure = ScriptRuntime::New<FigureSaveData>();
        figure->Uid = serial;
        // The two figures get definitions 80 and 81; only 80 is also listed as discovered below.
        figure->DefinitionId = 80 + serial;
        figure->Level = 3;
        figure->AbilityIds->Add(7);
        record->Figures->Add(figure);
        record->TeamSerials->Add(serial);
    }
    // Serial 1 is the second figure made by the loop, so the battle team refers to a figure the
    // record holds.
    record->BattleTeamSerials->Add(1);
    record->DiscoveredFigureIds->Add(80);
    record->UnlockedKeys->Add(System::String::New("FullTeam"));
    record->EquippedItemIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    record->EquippedItemIds->Add(4);
    record->Stats->Add(ScriptRuntime::New<StatPair>(7, 2));
    record->Inventory->Add(ScriptRuntime::New<ItemRecord>(4, 2));
    Ref<ShopRecord> shop = ScriptRuntime::New<ShopRecord>();
    shop->Values->Add(System::String::New("box"));
    record->ShopRecords->Add(shop);
    Ref<Game::Missions::MissionEntry> mission = ScriptRuntime::New<Game::Missions::MissionEntry>(12);
    mission->TypeFourProgress = ScriptRuntime::NewArray<int32_t>(2);
    record->ActiveMissions->Add(mission);
    record->CurrentDailyMission = ScriptRuntime::New<Game::Missions::DailyMission>();
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    // A reward inside a reward, so the stream has a class whose member is an array of that same
    // class.
    reward->Children = ScriptRuntime::NewArray<Ref<PendingReward>>(1);
    (*reward->Children)[0] = ScriptRuntime::New<PendingReward>();
    record->RewardQueue->Add(reward);
    record->ItemCredits->Add(ScriptRuntime::New<ItemCredit>(4, 1));
    record->Coins = 1000;
    record->Session->FriendCode = System::String::New("ABCDEFGH");
    return record;
}
} // namespace

void WriteSaveSystemFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Game/Figures", "SaveFileReadFuzz");
    // The flag is read before the domain starts and decides the shutdown too, so a domain the
    // caller already runs is left running.
    const bool ownDomain = !ScriptRuntime::IsInitialized();
    if (ownDomain)
        ScriptRuntime::InitializeDomain("Save seeds");
    {
        // The inner block ends before Shutdown, so the references it holds are released while the
        // domain still exists.
        Ref<Game::Figures::PlayerSaveRecord> record = SeedPlayerRecord();
        // A player record as a stored object alone.
        seeds.Add("player-record", Game::Figures::EncodeSaveObject(record.Get(), nullptr));
        // A main file holding it under its key, beside an int.
        Ref<Game::Core::SaveData> save = ScriptRuntime::New<Game::Core::SaveData>();
        // The record is encoded on its own, turned into Base64 and stored as a string object, so a
        // reader has to decode two nested streams to reach it.
        save->SetObject(System::String::New(Game::Figures::SaveSystem::kPlayerRecordKey),
                        Ref<ScriptRuntime::Object>(System::String::New(ScriptRuntime::EncodeBase64(Game::Figures::EncodeSaveObject(record.Get(), nullptr))).Get()));
        save->SetInt(System::String::New("LaunchCount"), 2);
        seeds.Add("save-with-player-record", Game::Figures::EncodeSaveObject(save.Get(), nullptr));
        // A new save and a new player record.
        seeds.Add("new-save", Game::Figures::EncodeSaveObject(ScriptRuntime::New<Game::Core::SaveData>().Get(), nullptr));
        seeds.Add("new-player-record", Game::Figures::EncodeSaveObject(ScriptRuntime::New<Game::Figures::PlayerSaveRecord>().Get(), nullptr));
    }
    if (ownDomain)
        ScriptRuntime::Shutdown();
}
