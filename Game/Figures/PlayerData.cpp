/*
 * Holds the running player's state and moves it between memory, the stored save record and a
 * prepared profile. Instance makes the one kept object, installs its online session and calls
 * Initialise, which fills it from the profile, from the record, or leaves the starting values.
 * Save goes the other way through MakeSaveRecord, unless a profile is loaded, saving is off or a
 * load is under way. The session belongs to the player data and saves through it. Tickets stand
 * apart: they have their own key and are written at once.
 */
#include "Game/Figures/PlayerData.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Game/Core/Helpers/TypedLists/SavedCopies.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerDataLists.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Online/FriendCode.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// The one kept instance. Change it together with InstallSession, or the installed session may
// belong to player data that is gone.
ScriptRuntime::RunObject<PlayerData> s_PlayerDataInstance;

void LogPlayerData(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New("PlayerData: " + text));
}

template<typename T>
Ref<System::Collections::Generic::List<T>> NewList()
{
    return ScriptRuntime::New<System::Collections::Generic::List<T>>();
}

// A missing source list adds nothing, which is how lists an older save lacks come in as empty.
// Entries are added as they are, null ones included, and object entries are shared, not copied.
template<typename T>
void AppendAll(System::Collections::Generic::List<T>& into, const Ref<System::Collections::Generic::List<T>>& from)
{
    if (from.Get() != nullptr)
        for (const T& each : *from.Get())
            into.Add(each);
}

// A copy of the ids, each once, first occurrence first.
Ref<PlayerData::IntList> WithoutDuplicates(const Ref<PlayerData::IntList>& ids)
{
    Ref<PlayerData::IntList> result = NewList<int32_t>();
    if (ids.Get() != nullptr)
        for (int32_t id : *ids.Get())
            if (!result->Contains(id))
                result->Add(id);
    return result;
}

// The entries that are present and whose id is 0 or more.
template<typename T>
void AppendPresentWithId(System::Collections::Generic::List<Ref<T>>& into, const Ref<System::Collections::Generic::List<Ref<T>>>& from)
{
    if (from.Get() != nullptr)
        for (const Ref<T>& each : *from.Get())
            if (each.Get() != nullptr && each->Id >= 0)
                into.Add(each);
}

// Drops null entries without looking at an id. MakeSaveRecord reads the stat pairs without a null
// check, so null ones have to be stopped here.
template<typename T>
void AppendPresent(System::Collections::Generic::List<Ref<T>>& into, const Ref<System::Collections::Generic::List<Ref<T>>>& from)
{
    if (from.Get() != nullptr)
        for (const Ref<T>& each : *from.Get())
            if (each.Get() != nullptr)
                into.Add(each);
}

// Used for id lists in which a negative number cannot name anything; such ids disappear from the
// save at the next store.
void AppendNonNegative(PlayerData::IntList& into, const Ref<PlayerData::IntList>& from)
{
    if (from.Get() != nullptr)
        for (int32_t id : *from.Get())
            if (id >= 0)
                into.Add(id);
}

void AppendNonEmpty(PlayerData::StringList& into, const Ref<PlayerData::StringList>& from)
{
    if (from.Get() != nullptr)
        for (const Ref<System::String>& key : *from.Get())
            if (key.Get() != nullptr && key->Length() > 0)
                into.Add(key);
}

int64_t NowTicks()
{
    return System::DateTime::UtcNow().Ticks();
}
} // namespace

// A null record gives a stack with no item and a count of 1. The item is looked up in the catalog
// by id, so the stack holds the definition and not the record.
void ItemStack::ctor(Ref<ItemRecord> record)
{
    Item = record.Get() != nullptr ? PlayerDataSources::Current().GetItem(record->Id) : nullptr;
    Count = record.Get() != nullptr ? record->Count : 1;
}

Ref<ItemRecord> ItemStack::ToRecord() const
{
    // A stack without an item is written with id -1 and keeps its count; the id it was once loaded
    // with is not remembered.
    return ScriptRuntime::New<ItemRecord>(Item.Get() != nullptr ? Item->Id : -1, Count);
}

// The record must not be null, since its Uid is read at once; callers check first. Null comes back
// when the figure refuses the record, and the caller decides whether that record is kept.
Ref<FigureInstance> FigureFromRecord(const Ref<FigureSaveData>& record)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(record->Uid);
    return figure->LoadFrom(record) ? figure : nullptr;
}

Ref<FigureSaveData> RecordOfFigure(const FigureInstance& figure)
{
    return figure.ToSaveData();
}

namespace
{
// The player's session as the player data owns it: a change the session saves saves the
// player data, and the rating a left or lost host battle costs is the versus settings'
// leave penalty.
class PlayerMatchSession final : public Online::MatchSession
{
public:
    explicit PlayerMatchSession(PlayerData& owner)
        : m_Owner(owner)
    {
    }
    // Read from the current settings at each call, so settings replaced later count at once.
    // Without versus settings a loss costs nothing.
    int32_t LossPenalty() const override
    {
        Ref<VersusSettings> versus = PlayerDataSources::Current().Versus();
        return versus.Get() != nullptr ? versus->LeavePenalty : 0;
    }

protected:
    // Goes through the ordinary Save, so a session change made during a load or with a prepared
    // profile is not stored.
    void SaveProfile() override { m_Owner.Save(); }

private:
    // A plain reference is enough: the owner holds this session in its m_Session and destroys it
    // along with itself.
    PlayerData& m_Owner;
};
} // namespace

Ref<PlayerData> PlayerData::Instance()
{
    if (PlayerData* kept = s_PlayerDataInstance.Get(); kept != nullptr)
        return Ref<PlayerData>(kept);
    // Kept before it initialises, so that code the initialising reaches finds this one.
    s_PlayerDataInstance.Set(ScriptRuntime::New<PlayerData>());
    Ref<PlayerData> made(s_PlayerDataInstance.Get());
    // Installed before Initialise, so that code reached while loading already finds this player's
    // session as the current one.
    InstallSession(nullptr, made.Get());
    made->Initialise();
    return made;
}

// False means a stored record exists but could not be read; the other outcomes, a first start and
// a prepared profile among them, return true.
bool PlayerData::Reload()
{
    return Instance()->Initialise();
}

bool PlayerData::HasInstance()
{
    return s_PlayerDataInstance.Get() != nullptr;
}

void PlayerData::SetInstance(Ref<PlayerData> data)
{
    // The session is switched before the instance is replaced, because replacing it may release
    // the old player data, whose session pointer is compared here. It also has to come before data
    // is moved from.
    InstallSession(s_PlayerDataInstance.Get(), data.Get());
    s_PlayerDataInstance.Set(std::move(data));
}

void PlayerData::ResetStatics()
{
    InstallSession(s_PlayerDataInstance.Get(), nullptr);
    s_PlayerDataInstance.Clear();
}

// Puts next's session in place of previous's. For example, with session A installed and A
// belonging to previous, next's session B takes over, or none if next is null. If nothing is
// installed, next's session goes in whatever previous is.
void PlayerData::InstallSession(const PlayerData* previous, PlayerData* next)
{
    // A session installed by other code stays in place.
    Online::MatchSession* current = Online::MatchSession::Current();
    if (current != nullptr && (previous == nullptr || current != previous->get_Session()))
        return;
    Online::MatchSession::Install(next != nullptr ? next->get_Session() : nullptr);
}

PlayerData::~PlayerData()
{
    // Without this the installed pointer would outlive the session, which is freed with this
    // object. A session of other player data is left alone.
    if (Online::MatchSession::Current() == m_Session.get())
        Online::MatchSession::Install(nullptr);
}

// Sets starting values and makes each list, so that the loading and saving code can use the lists
// without null checks. Nothing is read from the save here; Initialise does that afterwards.
void PlayerData::ctor()
{
    const PlayerDataSources& sources = PlayerDataSources::Current();
    SaveEnabled = true;
    Loading = false;
    Name = System::String::New(kDefaultName);
    NextFigureSerial = 0;
    Figures = NewList<Ref<FigureInstance>>();
    UnbuiltFigureRecords = NewList<Ref<FigureSaveData>>();
    Team = NewList<Ref<FigureInstance>>();
    BattleTeam = NewList<Ref<FigureInstance>>();
    LoadoutItemIds = NewList<int32_t>();
    EquippedItemIds = NewList<int32_t>();
    DiscoveredFigureIds = NewList<int32_t>();
    DiscoveredPaintIds = NewList<int32_t>();
    MarkedKeys = NewList<StringRef>();
    m_UnlockedKeys = NewList<StringRef>();
    AcquiredItemIds = NewList<int32_t>();
    RewardQueue = NewList<Ref<PendingReward>>();
    ItemCredits = NewList<Ref<ItemCredit>>();
    Coins = sources.StartingCoins();
    SecondCurrency = sources.StartingSecondCurrency();
    Inventory = NewList<Ref<ItemStack>>();
    DistrictEntries = NewList<Ref<DistrictEntry>>();
    ActiveMissions = NewList<Ref<Game::Missions::MissionEntry>>();
    TimedEvents = NewList<Ref<Game::Missions::TimedEventRecord>>();
    CompletedMissions = NewList<Ref<Game::Missions::CompletedMission>>();
    DatedKeys = NewList<Ref<DatedKey>>();
    IdListA = NewList<int32_t>();
    TutorialKeys = NewList<StringRef>();
    IdListB = NewList<int32_t>();
    ShopRecords = NewList<Ref<ShopRecord>>();
    Tallies = ScriptRuntime::New<PlayerTallies>();
    Stats = NewList<Ref<StatPair>>();
    // The session keeps a reference to this object. Its own values are filled later, by applying a
    // session record to it.
    m_Session = std::make_unique<PlayerMatchSession>(*this);
    m_Entries = NewList<Ref<ScriptRuntime::Object>>();
}

// Clears the lists in place, so code holding one of them sees it emptied. The flag spares the
// stats, loadout and equipped items, which the prepared profile path keeps.
void PlayerData::EmptyLists(bool withStatsAndLoadout)
{
    Figures->Clear();
    UnbuiltFigureRecords->Clear();
    Team->Clear();
    BattleTeam->Clear();
    DiscoveredFigureIds->Clear();
    DiscoveredPaintIds->Clear();
    MarkedKeys->Clear();
    m_UnlockedKeys->Clear();
    AcquiredItemIds->Clear();
    ItemCredits->Clear();
    RewardQueue->Clear();
    Inventory->Clear();
    ActiveMissions->Clear();
    DistrictEntries->Clear();
    TimedEvents->Clear();
    CompletedMissions->Clear();
    DatedKeys->Clear();
    IdListA->Clear();
    TutorialKeys->Clear();
    IdListB->Clear();
    ShopRecords->Clear();
    if (withStatsAndLoadout)
    {
        Stats->Clear();
        LoadoutItemIds->Clear();
        EquippedItemIds->Clear();
    }
}

// Tries the sources in a fixed order: prepared profile, no record, unreadable record, readable
// record. The profile comes first, so while it is in use the stored record is not even looked at.
bool PlayerData::Initialise()
{
    // The ticket counter lives under its own key; a stored value below 0 reads as 0.
    m_Currency = std::max(SaveSystem::GetIntOrDefault(kCurrencyKey, 0), 0);
    const PlayerDataSources& sources = PlayerDataSources::Current();
    if (sources.UsePresetProfile())
    {
        LoadFromPreset(sources.Preset());
        return true;
    }
    if (!SaveSystem::HasPlayerRecord())
    {
        LogPlayerData("no stored player record: a first start");
        // The values set by ctor stay as the starting state, and Save stores them so that the next
        // start can find a record.
        Game::Missions::MissionServices::Current().InitialiseDaily();
        Save();
        return true;
    }
    Ref<PlayerSaveRecord> record = SaveSystem::LoadPlayerRecord();
    if (record.Get() == nullptr)
    {
        // Nothing the player had is destroyed: the record's text is kept beside the save
        // before a later save writes over its key.
        LogPlayerData("the stored player record could not be read; the data is left as it is");
        SaveSystem::KeepUnreadablePlayerRecord();
        return false;
    }
    // While this is set, Save returns without storing. Otherwise a save triggered halfway through
    // would replace the full stored record with the part loaded so far.
    Loading = true;
    LoadFromRecord(record);
    Loading = false;
    return true;
}

// Fills the data from the profile, which must not be null. Missions and tallies are copied, so
// that play changes the copies and the profile can be used again in the same run.
void PlayerData::LoadFromPreset(const Ref<PresetProfile>& preset)
{
    Name = preset->Name;
    Coins = preset->Coins;
    SecondCurrency = preset->SecondCurrency;
    NextFigureSerial = preset->TakeNextFigureSerial();
    EmptyLists(false);
    if (preset->Figures.Get() != nullptr)
        for (const Ref<FigureSaveData>& record : *preset->Figures.Get())
            if (record.Get() != nullptr)
                if (Ref<FigureInstance> figure = FigureFromRecord(record); figure.Get() != nullptr)
                    Figures->Add(figure);
    // Turns saved serials into figures, in the saved order. It needs Figures filled already; a
    // serial that finds no figure is passed over and takes no place against the limit.
    auto appendSerials = [this](FigureList& into, const Ref<IntList>& serials, int32_t limit) {
        if (serials.Get() != nullptr)
            for (int32_t serial : *serials.Get())
                if (Ref<FigureInstance> figure = FindFigureBySerial(serial); figure.Get() != nullptr && into.Count() < limit)
                    into.Add(figure);
    };
    appendSerials(*Team.Get(), preset->TeamSerials, kTeamLimit);
    appendSerials(*BattleTeam.Get(), preset->BattleTeamSerials, kBattleTeamLimit);
    AppendAll(*DiscoveredFigureIds.Get(), preset->DiscoveredFigureIds);
    if (preset->Items.Get() != nullptr)
        for (const Ref<ItemRecord>& item : *preset->Items.Get())
            if (item.Get() != nullptr)
                Inventory->Add(ScriptRuntime::New<ItemStack>(item));
    AppendAll(*TutorialKeys.Get(), preset->TutorialKeys);
    AppendAll(*IdListB.Get(), preset->IdListB);
    AppendAll(*m_UnlockedKeys.Get(), preset->UnlockedKeys);
    if (preset->ActiveMissions.Get() != nullptr)
        for (const Ref<Game::Missions::MissionEntry>& entry : *preset->ActiveMissions.Get())
            if (entry.Get() != nullptr)
                ActiveMissions->Add(entry->Copy());
    if (preset->CompletedMissions.Get() != nullptr)
        for (const Ref<Game::Missions::CompletedMission>& entry : *preset->CompletedMissions.Get())
            if (entry.Get() != nullptr)
                CompletedMissions->Add(entry->Copy());
    // The lists are not emptied on this path; only ids not yet listed are added, so that a
    // second use of the profile in a run does not list them twice.
    auto appendNew = [](IntList& into, const Ref<IntList>& from) {
        if (from.Get() != nullptr)
            for (int32_t id : *from.Get())
                if (!into.Contains(id))
                    into.Add(id);
    };
    appendNew(*LoadoutItemIds.Get(), preset->LoadoutItemIds);
    appendNew(*EquippedItemIds.Get(), preset->EquippedItemIds);
    // A daily mission belongs to the day it was given, so none is carried in from the profile.
    CurrentDailyMission = nullptr;
    LastDailyMission = nullptr;
    Tallies = preset->Tallies.Get() != nullptr ? preset->Tallies->Copy() : ScriptRuntime::New<PlayerTallies>();
    (preset->Session.Get() != nullptr ? preset->Session : ScriptRuntime::New<MatchSessionRecord>())->ApplyTo(*m_Session);
    // Has to follow ApplyTo, because it checks the friend code and the battle mark that ApplyTo
    // has just written.
    RepairSession();
    SaveSystem::ReplaceData(preset->SaveData.Get());
    // From here on Save returns early, which keeps the profile's data from replacing the player's
    // own stored record.
    PresetLoaded = true;
    LogPlayerData("filled from the prepared profile of " + (System::String::Utf8Of(Name)));
}

// Run after a session record has been applied. It makes sure of a usable friend code and settles a
// battle that was still marked as under way when the data was stored.
void PlayerData::RepairSession()
{
    // A code of another form, such as the eight characters earlier saves gave, is replaced:
    // the online layer knows players only by codes of its own form.
    if (!Online::FriendCode::IsValid(m_Session->OwnId.Get()))
        m_Session->OwnId = Online::FriendCode::Generate();
    if (m_Session->OnlineBattleInProgress)
    {
        // Such a battle counts as lost. With a leave penalty of 25 the rating changes by -25, the
        // win streak goes to 0 and the loss is marked. Other kinds of battle cost nothing.
        if (m_Session->InProgressBattleKind == kLeftBattleKind)
        {
            Ref<VersusSettings> versus = PlayerDataSources::Current().Versus();
            AdjustRating(versus.Get() != nullptr ? -versus->LeavePenalty : 0, true);
            m_Session->WinStreak = 0;
            m_Session->LastBattleLost = true;
        }
        // Cleared for each kind of battle. The mark and the rating are stored in the same record,
        // so the next save writes both and a later load does not charge the penalty again.
        m_Session->OnlineBattleInProgress = false;
    }
}

// Rebuilds the live data from the record. The order matters: figures come before the team, the
// team before the battle team, the stale daily mission goes before the mission lists are read, and
// completed missions come before prerequisites are credited. The record is changed on the way, so
// it should not be stored again as if untouched.
void PlayerData::LoadFromRecord(const Ref<PlayerSaveRecord>& record)
{
    Name = record->Name;
    NextFigureSerial = record->NextFigureSerial;
    Coins = record->Coins;
    SecondCurrency = record->SecondCurrency;
    // Emptied first, so that a reload replaces what is held instead of adding to it.
    EmptyLists(true);
    DayIndex = record->DayIndex;
    TimeOfDay = record->TimeOfDay;
    AppendPresent(*Stats.Get(), record->Stats);
    // A record with a negative uid is dropped altogether; it is not kept among the unbuilt ones
    // either.
    if (record->Figures.Get() != nullptr)
        for (const Ref<FigureSaveData>& figure : *record->Figures.Get())
            if (figure.Get() != nullptr && figure->Uid >= 0)
            {
                // A figure that cannot be rebuilt keeps its record, which the next save
                // writes back as it was.
                if (Ref<FigureInstance> built = FigureFromRecord(figure); built.Get() != nullptr)
                    Figures->Add(built);
                else
                    UnbuiltFigureRecords->Add(figure);
            }
    if (record->TeamSerials.Get() != nullptr)
    {
        // Serials that find no figure are removed from the record's list, and the index moves on
        // only when nothing was removed. With serials 4, 9, 4 and no figure 9, the first 4 joins,
        // 9 is removed, and the second 4 is skipped as already present, leaving a team of one.
        IntList& serials = *record->TeamSerials.Get();
        for (int32_t i = 0; i < serials.Count();)
        {
            Ref<FigureInstance> figure = FindFigureBySerial(serials[i]);
            if (figure.Get() == nullptr)
            {
                serials.RemoveAt(i);
                continue;
            }
            if (Team->Count() < kTeamLimit && !Team->Contains(figure))
                Team->Add(figure);
            ++i;
        }
    }
    // The battle team comes back like the team: owned team members, at most three.
    if (record->BattleTeamSerials.Get() != nullptr)
        for (int32_t serial : *record->BattleTeamSerials.Get())
            for (const Ref<FigureInstance>& member : *Team.Get())
                if (member->Uid == serial && !BattleTeam->Contains(member) && BattleTeam->Count() < kBattleTeamLimit)
                    BattleTeam->Add(member);
    AppendNonNegative(*DiscoveredFigureIds.Get(), record->DiscoveredFigureIds);
    AppendAll(*DiscoveredPaintIds.Get(), record->DiscoveredPaintIds);
    AppendNonEmpty(*MarkedKeys.Get(), record->MarkedKeys);
    AppendAll(*m_UnlockedKeys.Get(), record->UnlockedKeys);
    // A save that lists figure 80 or 81 as discovered but lacks its key gets the key here. The
    // text check keeps a key that is already there from being added again at each load.
    if (DiscoveredFigureIds->Contains(80) && !PlayerDataLists::HoldsText(*m_UnlockedKeys.Get(), kFigure80Key))
        m_UnlockedKeys->Add(System::String::New(kFigure80Key));
    if (DiscoveredFigureIds->Contains(81) && !PlayerDataLists::HoldsText(*m_UnlockedKeys.Get(), kFigure81Key))
        m_UnlockedKeys->Add(System::String::New(kFigure81Key));
    AppendAll(*AcquiredItemIds.Get(), record->AcquiredItemIds);
    AppendAll(*ItemCredits.Get(), record->ItemCredits);
    // Copies are queued, so later changes to a queued reward do not reach into the record.
    if (record->RewardQueue.Get() != nullptr)
        for (const Ref<PendingReward>& reward : *record->RewardQueue.Get())
            if (reward.Get() != nullptr)
                RewardQueue->Add(reward->Copy());
    if (record->Inventory.Get() != nullptr)
        for (const Ref<ItemRecord>& item : *record->Inventory.Get())
            if (item.Get() != nullptr)
                Inventory->Add(ScriptRuntime::New<ItemStack>(item));
    CurrentDailyMission = record->CurrentDailyMission;
    LastDailyMission = record->LastDailyMission;
    if (CurrentDailyMission.Get() != nullptr)
    {
        // The time is read once, so that the checks below agree even if the second turns between
        // them.
        const int64_t now = NowTicks();
        const int32_t dailyId = CurrentDailyMission->Id;
        // A mission claimed today is kept through its last second (it counts as expired
        // then): dropping it takes its finished record, and the same day's draw would give
        // the same id again, claimable a second time. It is replaced after midnight.
        bool claimedToday = CurrentDailyMission->TicksRemaining(now) > 0 && record->CompletedMissions.Get() != nullptr;
        if (claimedToday)
        {
            claimedToday = false;
            for (const Ref<Game::Missions::CompletedMission>& done : *record->CompletedMissions.Get())
                claimedToday = claimedToday || (done.Get() != nullptr && done->Id == dailyId);
        }
        // Dropped when it has expired unclaimed, or when it was assigned later than now, which
        // happens if the clock was set back. In that second case a claim does not save it.
        if ((CurrentDailyMission->IsExpired(now) && !claimedToday) || CurrentDailyMission->IsAssignedAfter(now))
        {
            // Works on the record's lists, because the live ones are filled from them further
            // down. It takes out the first entry with the daily's id and stops; the parameter is
            // generic because the two lists hold different types.
            auto removeFirst = [dailyId](auto& list) {
                if (list.Get() == nullptr)
                    return;
                for (int32_t i = 0; i < list->Count(); ++i)
                    if ((*list.Get())[i].Get() != nullptr && (*list.Get())[i]->Id == dailyId)
                    {
                        list->RemoveAt(i);
                        return;
                    }
            };
            removeFirst(record->ActiveMissions);
            removeFirst(record->CompletedMissions);
            CurrentDailyMission = nullptr;
        }
    }
    Game::Missions::MissionServices& missions = Game::Missions::MissionServices::Current();
    // Called once the stored daily has been either kept or dropped, so that it starts from the
    // settled CurrentDailyMission.
    missions.InitialiseDaily();
    if (record->ActiveMissions.Get() != nullptr)
        for (const Ref<Game::Missions::MissionEntry>& entry : *record->ActiveMissions.Get())
        {
            // An entry the mission catalog does not know is dropped, unless it is a daily one.
            // Such a daily entry is kept, but its progress array is not fitted below when no shape
            // is found.
            if (entry.Get() == nullptr || entry->Id < 0 || (!missions.IsMissionKnown(entry->Id) && !entry->IsDaily))
                continue;
            ActiveMissions->Add(entry);
            Game::Missions::MissionShape shape;
            if (!missions.FindMission(entry->Id, shape))
                continue;
            // Keeps the saved progress if its length matches the mission's present number of
            // requirements. If a mission saved with 2 now has 3, a new array of 3 replaces it and
            // the old progress is lost. A negative count is taken as 0, giving an empty array.
            auto fit = [](Ref<Game::Missions::MissionEntry::IntArray>& progress, int32_t count) {
                if (progress.Get() == nullptr || progress->Length() != count)
                    progress = ScriptRuntime::NewArray<int32_t>(std::max(count, 0));
            };
            if (shape.type == 4)
                fit(entry->TypeFourProgress, shape.typeFourRequirements);
            else if (shape.type == 0)
                fit(entry->TypeZeroProgress, shape.typeZeroRequirements);
        }
    AppendPresentWithId(*DistrictEntries.Get(), record->DistrictEntries);
    AppendPresentWithId(*TimedEvents.Get(), record->TimedEvents);
    AppendPresentWithId(*CompletedMissions.Get(), record->CompletedMissions);
    AppendPresent(*DatedKeys.Get(), record->DatedKeys);
    AppendNonNegative(*IdListA.Get(), record->IdListA);
    AppendNonEmpty(*TutorialKeys.Get(), record->TutorialKeys);
    AppendAll(*IdListB.Get(), record->IdListB);
    AppendPresent(*ShopRecords.Get(), record->ShopRecords);
    // These two become new list objects, so a reference taken to the old list before the load no
    // longer follows the player. Ids 7, 3, 7 come back as 7, 3.
    LoadoutItemIds = WithoutDuplicates(record->LoadoutItemIds);
    EquippedItemIds = WithoutDuplicates(record->EquippedItemIds);
    // Brings missions of type 13 up to date with prerequisites that were completed without being
    // credited. With prerequisites 5, 6 and 7, 5 already credited and 5 and 7 completed, 7 is
    // credited and Progress rises by one.
    for (const Ref<Game::Missions::MissionEntry>& entry : *ActiveMissions.Get())
    {
        Game::Missions::MissionShape shape;
        if (!missions.FindMission(entry->Id, shape) || shape.type != 13)
            continue;
        for (int32_t prerequisite : shape.prerequisiteIds)
        {
            if (entry->CreditedIds.Get() == nullptr)
                entry->CreditedIds = NewList<int32_t>();
            // The credited ids are saved with the entry, so this check keeps a prerequisite from
            // raising Progress again at the next load.
            if (entry->CreditedIds->Contains(prerequisite))
                continue;
            // The completed missions can be read without a null check, since null ones were
            // filtered out when the list was filled above.
            for (const Ref<Game::Missions::CompletedMission>& done : *CompletedMissions.Get())
                if (done->Id == prerequisite)
                {
                    entry->CreditedIds->Add(prerequisite);
                    ++entry->Progress;
                    break;
                }
        }
    }
    Tallies = record->Tallies.Get() != nullptr ? record->Tallies->Copy() : ScriptRuntime::New<PlayerTallies>();
    // A save without a session gets a new friend code and an empty name, with the record's other
    // starting values.
    if (record->Session.Get() == nullptr)
        record->Session = ScriptRuntime::New<MatchSessionRecord>(Online::FriendCode::Generate(), System::String::Empty());
    record->Session->ApplyTo(*m_Session);
    RepairSession();
    LogPlayerData("loaded the player of friend code " + (System::String::Utf8Of(m_Session->OwnId)));
    // Carries the tutorial forward: a player whose stage 20 key is 1 gets the stage 21 key set as
    // well. Any other value changes nothing.
    if (SaveSystem::GetInt(kTutorialStage20Key) == 1)
        SaveSystem::SetInt(kTutorialStage21Key, 1);
    // Comes last, when the active and completed missions are both in place.
    missions.EnsureNextStoryMission();
}

// Builds a new record from the live data. Many entries, such as missions and queued rewards, are
// shared with the live lists and not copied, so the record should be stored before play goes on
// changing them.
Ref<PlayerSaveRecord> PlayerData::MakeSaveRecord()
{
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    record->Name = Name;
    record->NextFigureSerial = NextFigureSerial;
    for (const Ref<FigureInstance>& figure : *Figures.Get())
        record->Figures->Add(RecordOfFigure(*figure.Get()));
    // The records that could not be rebuilt go in after the built figures, so saving does not lose
    // them.
    for (const Ref<FigureSaveData>& unbuilt : *UnbuiltFigureRecords.Get())
        record->Figures->Add(unbuilt);
    // Teams are saved as serials alone; loading finds the figures again among those owned.
    for (const Ref<FigureInstance>& figure : *Team.Get())
        record->TeamSerials->Add(figure->Uid);
    for (const Ref<FigureInstance>& figure : *BattleTeam.Get())
        record->BattleTeamSerials->Add(figure->Uid);
    AppendAll(*record->DiscoveredFigureIds.Get(), DiscoveredFigureIds);
    AppendAll(*record->DiscoveredPaintIds.Get(), DiscoveredPaintIds);
    AppendAll(*record->MarkedKeys.Get(), MarkedKeys);
    AppendAll(*record->UnlockedKeys.Get(), m_UnlockedKeys);
    AppendAll(*record->LoadoutItemIds.Get(), LoadoutItemIds);
    AppendAll(*record->AcquiredItemIds.Get(), AcquiredItemIds);
    record->EquippedItemIds = Game::Core::CopyOfSaved(EquippedItemIds);
    record->DayIndex = DayIndex;
    record->TimeOfDay = TimeOfDay;
    for (const Ref<StatPair>& pair : *Stats.Get())
        record->Stats->Add(ScriptRuntime::New<StatPair>(pair->Key, pair->Value));
    for (const Ref<ItemStack>& stack : *Inventory.Get())
        record->Inventory->Add(stack->ToRecord());
    AppendAll(*record->DistrictEntries.Get(), DistrictEntries);
    AppendAll(*record->ActiveMissions.Get(), ActiveMissions);
    AppendAll(*record->TimedEvents.Get(), TimedEvents);
    AppendAll(*record->CompletedMissions.Get(), CompletedMissions);
    AppendAll(*record->DatedKeys.Get(), DatedKeys);
    AppendAll(*record->IdListA.Get(), IdListA);
    AppendAll(*record->TutorialKeys.Get(), TutorialKeys);
    AppendAll(*record->IdListB.Get(), IdListB);
    AppendAll(*record->ShopRecords.Get(), ShopRecords);
    record->CurrentDailyMission = CurrentDailyMission.Get() != nullptr ? CurrentDailyMission->Copy() : nullptr;
    record->LastDailyMission = LastDailyMission.Get() != nullptr ? LastDailyMission->Copy() : nullptr;
    AppendAll(*record->RewardQueue.Get(), RewardQueue);
    AppendAll(*record->ItemCredits.Get(), ItemCredits);
    record->Tallies = Tallies->Copy();
    record->Coins = Coins;
    record->SecondCurrency = SecondCurrency;
    // A replacement code is put into the live session, not just into the record, so that the
    // running game and the save name the same player.
    if (!Online::FriendCode::IsValid(m_Session->OwnId.Get()))
        m_Session->OwnId = Online::FriendCode::Generate();
    record->Session = MatchSessionRecord::Of(*m_Session);
    return record;
}

// The three checks come before the record is built, so a refused save has no effect beyond its log
// line. Callers are not told that nothing was stored.
void PlayerData::Save()
{
    if (PresetLoaded)
    {
        LogPlayerData("filled from the prepared profile: nothing is saved");
        return;
    }
    if (!SaveEnabled)
    {
        LogPlayerData("saving is switched off");
        return;
    }
    if (Loading)
    {
        LogPlayerData(kSaveWhileLoadingText);
        return;
    }
    Ref<PlayerSaveRecord> record = MakeSaveRecord();
    SaveSystem::StorePlayerRecord(record.Get(), true);
}

// Puts the player back to a first start, in memory and then on disk, keeping the chosen language.
// The order of the steps below decides what survives.
void PlayerData::ResetToDefaults()
{
    const PlayerDataSources& sources = PlayerDataSources::Current();
    Name = System::String::New(kDefaultName);
    NextFigureSerial = 0;
    // Also drops the kept records of figures that could not be rebuilt; after a reset they are not
    // written back.
    EmptyLists(true);
    CurrentDailyMission = nullptr;
    LastDailyMission = nullptr;
    Game::Missions::MissionServices::Current().ResetDaily();
    Tallies = ScriptRuntime::New<PlayerTallies>();
    DayIndex = 0;
    TimeOfDay = 0;
    Coins = sources.StartingCoins();
    SecondCurrency = sources.StartingSecondCurrency();
    for (int32_t id : sources.StarterFigureIds())
    {
        // The team takes the last entry of Figures, so this depends on AddFigure putting the new
        // figure at the end. Starters beyond the team limit are owned but do not join the team.
        AddFigure(sources.GetFigure(id));
        if (!DiscoveredFigureIds->Contains(id))
            DiscoveredFigureIds->Add(id);
        if (Team->Count() <= kTeamLimit - 1)
            Team->Add((*Figures.Get())[Figures->Count() - 1]);
    }
    // A new player: nobody on the session's lists (their subscribers told), then a new
    // friend code and a fresh profile.
    m_Session->RemoveAllFriends();
    m_Session->RemoveAllFriendRequests();
    // Removed explicitly, because applying a session record leaves the invites as they are.
    m_Session->RemoveAllInvites();
    ScriptRuntime::New<MatchSessionRecord>(Online::FriendCode::Generate(), System::String::Empty())->ApplyTo(*m_Session);
    // The language is read before the save's reset deletes the preferences, and the reset
    // player record is stored after it, so that what is on disk is the reset state.
    const Ref<System::String> languageKey = System::String::New(Game::Core::LocalizationService::kLanguagePreferenceKey);
    Ref<System::String> language;
    bool hadLanguage = false;
    try
    {
        hadLanguage = NuvroEngine::PlayerPrefs::HasKey(languageKey);
        language = NuvroEngine::PlayerPrefs::GetString(languageKey, System::String::Empty());
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        LogPlayerData("the player preferences could not be read");
    }
    SaveSystem::ResetAll();
    Save();
    try
    {
        // Deletes all preferences and then puts back the language, but only if one was stored; a
        // player who never chose one is left without the key.
        NuvroEngine::PlayerPrefs::DeleteAll();
        if (hadLanguage)
            NuvroEngine::PlayerPrefs::SetString(languageKey, language);
        NuvroEngine::PlayerPrefs::Save();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        LogPlayerData("the player preferences could not be written");
    }
    // Raised after memory and stored state have both been handled, so that listeners read the
    // reset data.
    m_DataReset.Invoke();
    LogPlayerData("reset to the starting data");
}

void PlayerData::OnConversationSeen(Ref<NuvroEngine::Object> object)
{
    m_ConversationSeen.Invoke(std::move(object));
}

// Compares catalog ids, so a figure counts as owned whichever copy of its definition it holds.
// Both the owned figures and the team are searched, and a figure without a definition is skipped.
bool PlayerData::OwnsFigure(const Ref<FigureDefinition>& definition) const
{
    // A null definition is a caller's error and throws; it does not read as "not owned".
    if (definition.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (const Ref<FigureList>& list : {Figures, Team})
        for (const Ref<FigureInstance>& figure : *list.Get())
            if (figure != nullptr && figure->Definition.Get() != nullptr && figure->Definition->Id == definition->Id)
                return true;
    return false;
}

// Keeps the count between 0 and the largest 32-bit value, writes it under its own key at once and
// then tells the listeners. It does not pass through Save, so the checks there do not hold it
// back.
void PlayerData::StoreTickets(int64_t value)
{
    m_Currency = static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
    SaveSystem::SetInt(kCurrencyKey, m_Currency);
    SaveSystem::Save();
    RaiseChanged();
}

void PlayerData::AddTickets(int32_t amount)
{
    // Widened before adding, so the sum cannot overflow: 2147483647 plus 1 arrives as 2147483648
    // and is clamped back to 2147483647.
    StoreTickets(static_cast<int64_t>(m_Currency) + amount);
}

// Does not refuse a spend that is too large: 5 held and 8 spent gives -3, which is stored as 0. A
// caller that needs the full price must compare first.
void PlayerData::SpendTickets(int32_t amount)
{
    StoreTickets(static_cast<int64_t>(m_Currency) - amount);
}
} // namespace Game::Figures

namespace
{
// Reports the references that the field list below does not cover: those held by the events and by
// the session, which is a plain C++ object.
void TraversePlayerData(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* data = static_cast<Game::Figures::PlayerData*>(object);
    data->m_Changed.VisitReferences(visitor);
    // The session can be missing if the object is visited before ctor has made it.
    if (Game::Online::MatchSession* session = data->get_Session(); session != nullptr)
        session->VisitReferences(visitor);
// Expands to one visit for each event in the shared list, so an event added there is visited
// without a change here.
#define NUVRO_PLAYER_DATA_EVENT_VISIT(Name, ...) data->m_##Name.VisitReferences(visitor);
    NUVRO_PLAYER_DATA_EVENTS(NUVRO_PLAYER_DATA_EVENT_VISIT)
#undef NUVRO_PLAYER_DATA_EVENT_VISIT
}
} // namespace

// Registers the stack's two fields and ToRecord; the constructor from a record is not reachable by
// name.
NUVRO_SCRIPT_CLASS(Game::Figures::ItemStack, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "ItemStack")
{
    c.Field("Item", &Game::Figures::ItemStack::Item);
    c.Field("Count", &Game::Figures::ItemStack::Count);
    c.Method("ToRecord", &Game::Figures::ItemStack::ToRecord);
}

NUVRO_SCRIPT_CLASS(Game::Figures::PlayerData, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PlayerData")
{
    using Game::Figures::PlayerData;
    // Needed beside the fields: without it, objects held just by an event or by the session would
    // not be visited.
    c.Traverse(&TraversePlayerData);
    c.Field("Name", &PlayerData::Name);
    c.Field("NextFigureSerial", &PlayerData::NextFigureSerial);
    c.Field("Figures", &PlayerData::Figures);
    c.Field("UnbuiltFigureRecords", &PlayerData::UnbuiltFigureRecords);
    c.Field("Team", &PlayerData::Team);
    c.Field("BattleTeam", &PlayerData::BattleTeam);
    c.Field("LoadoutItemIds", &PlayerData::LoadoutItemIds);
    c.Field("EquippedItemIds", &PlayerData::EquippedItemIds);
    c.Field("DiscoveredFigureIds", &PlayerData::DiscoveredFigureIds);
    c.Field("DiscoveredPaintIds", &PlayerData::DiscoveredPaintIds);
    c.Field("MarkedKeys", &PlayerData::MarkedKeys);
    // The registered name leaves out the member's prefix. Lookups by name use this string, so
    // renaming the C++ member does not affect them, but changing the string does.
    c.Field("UnlockedKeys", &PlayerData::m_UnlockedKeys);
    c.Field("AcquiredItemIds", &PlayerData::AcquiredItemIds);
    c.Field("RewardQueue", &PlayerData::RewardQueue);
    c.Field("ItemCredits", &PlayerData::ItemCredits);
    c.Field("Inventory", &PlayerData::Inventory);
    c.Field("DistrictEntries", &PlayerData::DistrictEntries);
    c.Field("ActiveMissions", &PlayerData::ActiveMissions);
    c.Field("TimedEvents", &PlayerData::TimedEvents);
    c.Field("IdListA", &PlayerData::IdListA);
    c.Field("CompletedMissions", &PlayerData::CompletedMissions);
    c.Field("DatedKeys", &PlayerData::DatedKeys);
    c.Field("CurrentDailyMission", &PlayerData::CurrentDailyMission);
    c.Field("CurrentDailyTarget", &PlayerData::CurrentDailyTarget);
    c.Field("LastDailyMission", &PlayerData::LastDailyMission);
    c.Field("TutorialKeys", &PlayerData::TutorialKeys);
    c.Field("IdListB", &PlayerData::IdListB);
    c.Field("ShopRecords", &PlayerData::ShopRecords);
    c.Field("Tallies", &PlayerData::Tallies);
    c.Field("Coins", &PlayerData::Coins);
    c.Field("RunTally", &PlayerData::RunTally);
    c.Field("DayIndex", &PlayerData::DayIndex);
    c.Field("TimeOfDay", &PlayerData::TimeOfDay);
    c.Field("Stats", &PlayerData::Stats);
    c.Field("SecondCurrency", &PlayerData::SecondCurrency);
    c.Field("BattleCounter", &PlayerData::BattleCounter);
    c.Field("PresetLoaded", &PlayerData::PresetLoaded);
    c.Field("SaveEnabled", &PlayerData::SaveEnabled);
    c.Field("entries", &PlayerData::m_Entries);
    c.Field("currency", &PlayerData::m_Currency);
    c.Method("get_Instance", &PlayerData::get_Instance);
    c.Method("Save", &PlayerData::Save);
    c.Method("get_Coins", &PlayerData::get_Coins);
    c.Method("AddCurrency", &PlayerData::AddCurrency);
    c.Method("SpendCoins", &PlayerData::SpendCoins);
    c.Method("SpendCurrency", &PlayerData::SpendCurrency);
    c.Method("get_CollectionB", &PlayerData::CollectionB);
    c.Method("get_Currency", &PlayerData::get_Currency);
    c.Method("OnConversationSeen", &PlayerData::OnConversationSeen).Virtual();
}
