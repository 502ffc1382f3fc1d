#include "Game/Missions/Model/MissionList.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

namespace
{
Ref<MissionDefinition> FirstWithId(MissionList::MissionDefinitionList* list, int32_t id)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
        if ((*list)[i].Get() != nullptr && (*list)[i]->id == id)
            return (*list)[i];
    return nullptr;
}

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
    districts = ScriptRuntime::New<ObjectList>();
    unlockItems = ScriptRuntime::New<ObjectList>();
    serialA = -1;
    serialB = -1;
    serialC = -1;
    TimedEvents = ScriptRuntime::New<TimedEventList>();
}

Ref<MissionDefinition> MissionList::GetMission(int32_t id) const
{
    Ref<MissionDefinition> found = FirstWithId(missions.Get(), id);
    return found.Get() != nullptr ? found : FirstWithId(runtimeMissions.Get(), id);
}

void MissionList::AddRuntimeMission(const Ref<MissionDefinition>& definition)
{
    if (definition.Get() == nullptr)
        return;
    if (runtimeMissions.Get() == nullptr)
        runtimeMissions = ScriptRuntime::New<MissionDefinitionList>();
    RemoveRuntimeMission(definition->id);
    runtimeMissions->Add(definition);
}

void MissionList::RemoveRuntimeMission(int32_t id)
{
    for (int32_t i = 0; runtimeMissions.Get() != nullptr && i < runtimeMissions->Count(); ++i)
        if ((*runtimeMissions)[i].Get() != nullptr && (*runtimeMissions)[i]->id == id)
        {
            runtimeMissions->RemoveAt(i);
            return;
        }
}

Ref<MissionList::MissionDefinitionList> MissionList::GetByCategory(int32_t category) const
{
    Ref<MissionDefinitionList> found = ScriptRuntime::New<MissionDefinitionList>();
    auto ofCategory = [category](const MissionDefinition& mission) { return mission.category == category; };
    AppendWhere(*found.Get(), missions.Get(), ofCategory);
    AppendWhere(*found.Get(), runtimeMissions.Get(), ofCategory);
    return found;
}

Ref<MissionList::MissionDefinitionList> MissionList::GetSideMissions(bool includeRuntime) const
{
    Ref<MissionDefinitionList> found = ScriptRuntime::New<MissionDefinitionList>();
    auto side = [](const MissionDefinition& mission) { return mission.category == MissionCategory::kSide; };
    AppendWhere(*found.Get(), missions.Get(), side);
    if (includeRuntime)
        AppendWhere(*found.Get(), runtimeMissions.Get(), side);
    return found;
}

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

Ref<TimedEventDefinition> MissionList::FindTimedEvent(int32_t id) const
{
    for (int32_t i = 0; TimedEvents.Get() != nullptr && i < TimedEvents->Count(); ++i)
        if ((*TimedEvents)[i].Get() != nullptr && (*TimedEvents)[i]->Id == id)
            return (*TimedEvents)[i];
    return nullptr;
}
} // namespace Game::Missions

// Registered under the name the asset registry has always loaded it by.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MissionList")
{
    using Game::Missions::MissionList;
    c.Field("runtimeMissions", &MissionList::runtimeMissions, ScriptRuntime::kFieldNotSerialized);
    c.Field("missions", &MissionList::missions);
    c.Field("districts", &MissionList::districts);
    c.Field("unlockItems", &MissionList::unlockItems);
    c.Field("serialA", &MissionList::serialA);
    c.Field("serialB", &MissionList::serialB);
    c.Field("serialC", &MissionList::serialC);
    c.Field("TimedEvents", &MissionList::TimedEvents);
    c.Method("ctor", &MissionList::ctor);
    c.Method("GetMission", &MissionList::GetMission);
    c.Method("Contains", &MissionList::Contains);
    c.Method("RemoveRuntimeMission", &MissionList::RemoveRuntimeMission);
    c.Method("NextSerialA", &MissionList::NextSerialA);
    c.Method("NextSerialB", &MissionList::NextSerialB);
    c.Method("NextSerialC", &MissionList::NextSerialC);
}
