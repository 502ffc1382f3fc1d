#pragma once
// The asset holding every mission: the authored missions, the daily missions built at run
// time (kept apart so a reload of the asset never saves them), the map's district records,
// the unlockable item records, the timed events, three serial counters and the district
// map's letters (assets of the map's own class). Look-ups by
// id search the authored missions first, so an authored mission wins over a run-time one
// of the same id.

#include <cstdint>

#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Missions/TimedEventDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Missions
{
// A district of the district map, as the map configuration lists it.
class DistrictRecord : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t id;
};

// An item the player can unlock, as the player data's configuration lists it: the map
// hub's item reveal writes its name and description (localised by their keys, else the
// fallback texts) and, for an item that has a linked record, names that record too.
class UnlockItemRecord : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        nameKey = System::String::Empty();
        name = System::String::Empty();
        descriptionKey = System::String::Empty();
        description = System::String::Empty();
    }

    int32_t id;
    ScriptRuntime::Ref<System::String> nameKey;
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> descriptionKey;
    ScriptRuntime::Ref<System::String> description;
    bool hasLinkedRecord;
    int32_t linkId;
};

class MissionList : public NuvroEngine::ScriptableObject
{
public:
    using MissionDefinitionList = System::Collections::Generic::List<ScriptRuntime::Ref<MissionDefinition>>;
    using DistrictList = System::Collections::Generic::List<ScriptRuntime::Ref<DistrictRecord>>;
    using UnlockItemList = System::Collections::Generic::List<ScriptRuntime::Ref<UnlockItemRecord>>;
    using TimedEventList = System::Collections::Generic::List<ScriptRuntime::Ref<TimedEventDefinition>>;
    using LetterList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::ScriptableObject>>;

    static constexpr const char* kAddDailyText = "MissionList: daily mission ";
    static constexpr const char* kDailyTitle = "Daily mission";

    // Empty lists and the three serials at -1.
    void ctor();

    ScriptRuntime::Ref<MissionDefinition> GetMission(int32_t id) const;
    bool Contains(int32_t id) const { return GetMission(id).Get() != nullptr; }
    // Replaces the run-time mission of the definition's id with the definition.
    void AddRuntimeMission(const ScriptRuntime::Ref<MissionDefinition>& definition);
    void RemoveRuntimeMission(int32_t id);
    // Builds the side mission a daily mission stands for, with the objective text given,
    // and puts it in place of the run-time mission of its id: battles and tagged
    // opponents as a one-task list (a battle with its rule and opponent team), a delivery
    // as a one-requirement collection. The record's content is cloned.
    ScriptRuntime::Ref<MissionDefinition> AddDailyMission(const ScriptRuntime::Ref<DailyMission>& daily, ScriptRuntime::Ref<System::String> objective);
    // New lists: the missions of the category (authored first); the authored side
    // missions, then the run-time ones when asked; the authored missions of a group.
    ScriptRuntime::Ref<MissionDefinitionList> GetByCategory(int32_t category) const;
    ScriptRuntime::Ref<MissionDefinitionList> GetSideMissions(bool includeRuntime) const;
    ScriptRuntime::Ref<MissionDefinitionList> GetByGroup(int32_t group) const;
    int32_t CountByGroup(int32_t group) const;
    const ScriptRuntime::Ref<MissionDefinitionList>& Missions() const { return missions; }
    const ScriptRuntime::Ref<DistrictList>& Districts() const { return districts; }
    const ScriptRuntime::Ref<UnlockItemList>& UnlockItems() const { return unlockItems; }
    const ScriptRuntime::Ref<LetterList>& Letters() const { return letters; }
    // The first record of the id, or none.
    ScriptRuntime::Ref<DistrictRecord> FindDistrict(int32_t id) const;
    ScriptRuntime::Ref<UnlockItemRecord> FindUnlockItem(int32_t id) const;
    // Each moves its counter on and returns the new value; the first call returns 0.
    int32_t NextSerialA() { return ++serialA; }
    int32_t NextSerialB() { return ++serialB; }
    int32_t NextSerialC() { return ++serialC; }
    // The first timed event of the id, or none.
    ScriptRuntime::Ref<TimedEventDefinition> FindTimedEvent(int32_t id) const;

    ScriptRuntime::Ref<MissionDefinitionList> runtimeMissions;
    ScriptRuntime::Ref<MissionDefinitionList> missions;
    ScriptRuntime::Ref<DistrictList> districts;
    ScriptRuntime::Ref<UnlockItemList> unlockItems;
    int32_t serialA;
    int32_t serialB;
    int32_t serialC;
    ScriptRuntime::Ref<TimedEventList> TimedEvents;
    ScriptRuntime::Ref<LetterList> letters;
};
} // namespace Game::Missions
