/*
 * Searches the mission and record lists by linear scan, filters missions into new lists, and turns
 * daily mission records into definitions that are read like authored ones. The scans treat a null
 * list as empty and skip null slots, so callers get a null reference or an empty list instead of a
 * failure. Run-time missions enter through a removal of the same id followed by an add, which
 * keeps that id from piling up, while the authored list is only read after construction. The
 * registrations at the end give the script runtime the names by which it reaches the fields and
 * methods.
 */
#include "Game/Missions/Model/MissionList.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

namespace
{
// Works for a record type whose key field is spelled id. The list is tested for null in the loop
// condition, before Count is called, and the first match ends the scan, so a later duplicate is
// never returned.
template<typename Record>
Ref<Record> FirstWithId(System::Collections::Generic::List<Ref<Record>>* list, int32_t id)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
        if ((*list)[i].Get() != nullptr && (*list)[i]->id == id)
            return (*list)[i];
    return nullptr;
}

// Adds to the end of the target without clearing it, so calls can be chained and their order sets
// the order of the result. The references are copied, not the missions: a change made through a
// result list changes the mission in the source list too. The predicate takes a C++ reference
// because null slots are dropped before it runs.
void AppendWhere(MissionList::MissionDefinitionList& into, MissionList::MissionDefinitionList* from, auto&& accepts)
{
    for (int32_t i = 0; from != nullptr && i < from->Count(); ++i)
        if ((*from)[i].Get() != nullptr && accepts(*(*from)[i].Get()))
            into.Add((*from)[i]);
}
} // namespace

void MissionList::ctor()
{
    runtimeMissions = ScriptRuntime::New<MissionDefinitionList>();
    missions = ScriptRuntime::New<MissionDefinitionList>();
    districts = ScriptRuntime::New<DistrictList>();
    unlockItems = ScriptRuntime::New<UnlockItemList>();
    letters = ScriptRuntime::New<LetterList>();
    // The serials start one below the first value wanted because NextSerialA and its siblings
    // increment before they return: -1 becomes 0.
    serialA = -1;
    serialB = -1;
    serialC = -1;
    TimedEvents = ScriptRuntime::New<TimedEventList>();
}

Ref<MissionDefinition> MissionList::GetMission(int32_t id) const
{
    Ref<MissionDefinition> found = FirstWithId(missions.Get(), id);
    // The run-time list is scanned only when the authored one has no match. An id found in neither
    // gives a null reference, which Contains reports as false.
    return found.Get() != nullptr ? found : FirstWithId(runtimeMissions.Get(), id);
}

void MissionList::AddRuntimeMission(const Ref<MissionDefinition>& definition)
{
    if (definition.Get() == nullptr)
        return;
    if (runtimeMissions.Get() == nullptr)
        runtimeMissions = ScriptRuntime::New<MissionDefinitionList>();
    // Removing first keeps a second mission of this id out of the list. The replacement goes to
    // the end instead of taking the old position, and the list stores the caller's object itself,
    // so later changes to it show in look-ups.
    RemoveRuntimeMission(definition->id);
    runtimeMissions->Add(definition);
}

void MissionList::RemoveRuntimeMission(int32_t id)
{
    for (int32_t i = 0; runtimeMissions.Get() != nullptr && i < runtimeMissions->Count(); ++i)
        if ((*runtimeMissions)[i].Get() != nullptr && (*runtimeMissions)[i]->id == id)
        {
            // Returning at once matters: RemoveAt moves the later items down, so going on with ++i
            // would step over one. One call therefore removes at most one mission, and an unknown
            // id changes nothing.
            runtimeMissions->RemoveAt(i);
            return;
        }
}

// The returned mission is the very object placed in the run-time list, so a caller can go on
// adjusting it. A null record returns before anything is logged or removed.
Ref<MissionDefinition> MissionList::AddDailyMission(const Ref<DailyMission>& daily, Ref<System::String> objective)
{
    if (daily.Get() == nullptr)
        return nullptr;
    NuvroEngine::Debug::Log(System::String::New(kAddDailyText + std::to_string(daily->Id)));
    // The old mission goes before the new one is built, so until the Add at the end the run-time
    // list has no mission put there for this record.
    RemoveRuntimeMission(daily->Id);
    // Plain numbers are read from the record itself, but nested objects (task, rule, requirement,
    // rewards, opponents) are taken from this copy, so the mission does not share them with the
    // record.
    const Ref<DailyMission> content = daily->Copy();
    Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
    mission->id = daily->Id;
    mission->category = MissionCategory::kSide;
    mission->daily = true;
    mission->announceCompletion = false;
    mission->title = System::String::New(kDailyTitle);
    // A null objective becomes an empty string, so readers of the field find a string object
    // either way.
    mission->objective = objective.Get() != nullptr ? objective : System::String::Empty();
    mission->textOnly = true;
    // A new definition's key is null; a daily mission gets an empty string instead.
    mission->progressKey = System::String::Empty();
    mission->coinReward = daily->CoinReward;
    mission->secondCurrencyReward = daily->SecondCurrencyReward;
    mission->rewardItemId = daily->RewardItemId;
    mission->figureRewards = ScriptRuntime::New<MissionDefinition::FigureRewardList>();
    // Rewards are held as plain objects, so each is cast, and a null or an object of another type
    // is left out. The list made above stays empty when the record has no rewards.
    if (content->FigureRewards.Get() != nullptr)
        for (const Ref<ScriptRuntime::Object>& reward : *content->FigureRewards.Get())
            if (auto* figureReward = dynamic_cast<Game::Figures::PendingReward*>(reward.Get()))
                mission->figureRewards->Add(Ref<Game::Figures::PendingReward>(figureReward));
    mission->mapTargetKind = 0;
    // Kinds 0 and 1 are built alike as a task list; kind 0 alone goes on to take an opponent team
    // further down.
    if (daily->Kind == 0 || daily->Kind == 1)
    {
        mission->kind = MissionKind::kTaskList;
        // The empty array is replaced only if the record's task really is a MissionTask. A missing
        // or differently typed one leaves a task list of length 0, never an array with a null
        // slot.
        mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(0);
        if (auto* task = dynamic_cast<MissionTask*>(content->Task.Get()))
        {
            mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(1);
            (*mission->tasks)[0] = Ref<MissionTask>(task);
        }
        // The cast gives null for a missing rule as well as for one of another type, and the array
        // length follows from it: 1 with a rule, 0 without.
        auto* rule = dynamic_cast<Game::Battle::TeamRequirement*>(content->BattleRule.Get());
        mission->battleRules = ScriptRuntime::NewArray<Ref<Game::Battle::TeamRequirement>>(rule != nullptr ? 1 : 0);
        if (rule != nullptr)
            (*mission->battleRules)[0] = Ref<Game::Battle::TeamRequirement>(rule);
        mission->requirements = ScriptRuntime::NewArray<Ref<MissionRequirement>>(0);
        if (daily->Kind == 0)
        {
            mission->useOpponentTeam = true;
            // Opponents keep their order, and null slots are carried over too, so positions match
            // those in the record. Without a team the list is empty rather than null.
            mission->opponentTeam = ScriptRuntime::New<MissionDefinition::ObjectList>();
            if (content->OpponentTeam.Get() != nullptr)
                for (int32_t i = 0; i < content->OpponentTeam->Length(); ++i)
                    mission->opponentTeam->Add((*content->OpponentTeam)[i]);
        }
    }
    else if (daily->Kind == 2)
    {
        mission->kind = MissionKind::kCollectRequirements;
        auto* requirement = dynamic_cast<MissionRequirement*>(content->Requirement.Get());
        mission->requirements = ScriptRuntime::NewArray<Ref<MissionRequirement>>(requirement != nullptr ? 1 : 0);
        if (requirement != nullptr)
            (*mission->requirements)[0] = Ref<MissionRequirement>(requirement);
        // The collections this kind does not use are still set to empty arrays, as requirements
        // are in the task branch.
        mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(0);
        mission->battleRules = ScriptRuntime::NewArray<Ref<Game::Battle::TeamRequirement>>(0);
    }
    // Every non-null record gets here. A Kind outside 0 to 2 has skipped both branches, so its
    // mission keeps the constructor's kind, tasks and requirements.
    if (runtimeMissions.Get() == nullptr)
        runtimeMissions = ScriptRuntime::New<MissionDefinitionList>();
    runtimeMissions->Add(mission);
    return mission;
}

Ref<MissionList::MissionDefinitionList> MissionList::GetByCategory(int32_t category) const
{
    Ref<MissionDefinitionList> found = ScriptRuntime::New<MissionDefinitionList>();
    auto ofCategory = [category](const MissionDefinition& mission) { return mission.category == category; };
    AppendWhere(*found.Get(), missions.Get(), ofCategory);
    AppendWhere(*found.Get(), runtimeMissions.Get(), ofCategory);
    return found;
}

// The result is never null and holds no null slots, even when the mission lists are missing;
// MissionListServices::KindOneMissionIds reads it without checks on that account.
Ref<MissionList::MissionDefinitionList> MissionList::GetSideMissions(bool includeRuntime) const
{
    Ref<MissionDefinitionList> found = ScriptRuntime::New<MissionDefinitionList>();
    auto side = [](const MissionDefinition& mission) { return mission.category == MissionCategory::kSide; };
    AppendWhere(*found.Get(), missions.Get(), side);
    if (includeRuntime)
        AppendWhere(*found.Get(), runtimeMissions.Get(), side);
    return found;
}

// Run-time missions are left out on purpose of the count: a daily mission is given no group and
// keeps the default 54, so it would otherwise swell that group.
Ref<MissionList::MissionDefinitionList> MissionList::GetByGroup(int32_t group) const
{
    Ref<MissionDefinitionList> found = ScriptRuntime::New<MissionDefinitionList>();
    AppendWhere(*found.Get(), missions.Get(), [group](const MissionDefinition& mission) { return mission.groupNumber == group; });
    return found;
}

int32_t MissionList::CountByGroup(int32_t group) const
{
    return GetByGroup(group)->Count();
}

Ref<DistrictRecord> MissionList::FindDistrict(int32_t id) const
{
    return FirstWithId(districts.Get(), id);
}

Ref<UnlockItemRecord> MissionList::FindUnlockItem(int32_t id) const
{
    return FirstWithId(unlockItems.Get(), id);
}

Ref<TimedEventDefinition> MissionList::FindTimedEvent(int32_t id) const
{
    // This repeats the scan of FirstWithId because TimedEventDefinition spells its key Id, which
    // the template cannot read.
    for (int32_t i = 0; TimedEvents.Get() != nullptr && i < TimedEvents->Count(); ++i)
        if ((*TimedEvents)[i].Get() != nullptr && (*TimedEvents)[i]->Id == id)
            return (*TimedEvents)[i];
    return nullptr;
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::DistrictRecord, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DistrictRecord")
{
    using Game::Missions::DistrictRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &DistrictRecord::id);
    c.Method("ctor", &DistrictRecord::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::UnlockItemRecord, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "UnlockItemRecord")
{
    using Game::Missions::UnlockItemRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &UnlockItemRecord::id);
    c.Field("nameKey", &UnlockItemRecord::nameKey);
    c.Field("name", &UnlockItemRecord::name);
    c.Field("descriptionKey", &UnlockItemRecord::descriptionKey);
    c.Field("description", &UnlockItemRecord::description);
    c.Field("hasLinkedRecord", &UnlockItemRecord::hasLinkedRecord);
    c.Field("linkId", &UnlockItemRecord::linkId);
    c.Method("ctor", &UnlockItemRecord::ctor);
}

// Registered under the name the asset registry has always loaded it by.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MissionList")
{
    using Game::Missions::MissionList;
    // The flag keeps run-time missions out of the asset's serialized data; the authored list below
    // is registered without it.
    c.Field("runtimeMissions", &MissionList::runtimeMissions, ScriptRuntime::kFieldNotSerialized);
    c.Field("missions", &MissionList::missions);
    c.Field("districts", &MissionList::districts);
    c.Field("unlockItems", &MissionList::unlockItems);
    c.Field("serialA", &MissionList::serialA);
    c.Field("serialB", &MissionList::serialB);
    c.Field("serialC", &MissionList::serialC);
    c.Field("TimedEvents", &MissionList::TimedEvents);
    c.Field("letters", &MissionList::letters);
    c.Method("ctor", &MissionList::ctor);
    // Only some methods are registered by name. AddRuntimeMission, the filters that return lists,
    // CountByGroup and FindTimedEvent are reached from C++ alone as far as this registration goes.
    c.Method("GetMission", &MissionList::GetMission);
    c.Method("Contains", &MissionList::Contains);
    c.Method("RemoveRuntimeMission", &MissionList::RemoveRuntimeMission);
    c.Method("AddDailyMission", &MissionList::AddDailyMission);
    c.Method("NextSerialA", &MissionList::NextSerialA);
    c.Method("NextSerialB", &MissionList::NextSerialB);
    c.Method("NextSerialC", &MissionList::NextSerialC);
    c.Method("FindDistrict", &MissionList::FindDistrict);
    c.Method("FindUnlockItem", &MissionList::FindUnlockItem);
}
