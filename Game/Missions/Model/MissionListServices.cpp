/*
 * Turns mission definitions into the plain shapes and id vectors that the player data reads. The
 * queries fetch the list through the virtual List() on each call and keep it in a local reference
 * while they work, so a derived class can supply another list at any time. With no list they
 * answer false or an empty vector.
 */
#include "Game/Missions/Model/MissionListServices.h"

#include "Game/Figures/PlayerData.h"
#include "Game/Missions/Model/StoryPathResumer.h"

namespace Game::Missions
{
MissionShape MissionListServices::ShapeOf(const MissionDefinition& definition)
{
    MissionShape shape;
    shape.type = definition.kind;
    // The two counts size a started entry's progress arrays: a collection with two requirements
    // gets two type-zero counters.
    shape.typeZeroRequirements = definition.RequirementCount();
    shape.typeFourRequirements = definition.TaskCount();
    for (int32_t i = 0; definition.idList.Get() != nullptr && i < definition.idList->Count(); ++i)
        shape.prerequisiteIds.push_back((*definition.idList)[i]);
    shape.kind = definition.category;
    shape.nextMissionId = definition.nextMissionId;
    shape.requiredCount = definition.targetCount;
    // A destroyed engine object can still be referenced, so a null test is not enough. op_Implicit
    // is false for it, and the name then stays empty.
    if (ScriptRuntime::Ref<NuvroEngine::Object> conversation = NuvroEngine::AsCast<NuvroEngine::Object>(definition.linkedAsset.Get());
        NuvroEngine::Object::op_Implicit(conversation.Get()))
        shape.conversationName = System::String::Utf8Of(conversation->name());
    return shape;
}

void MissionListServices::EnsureNextStoryMission()
{
    // The local references keep both objects alive while the resumer works with the bare pointers.
    const ScriptRuntime::Ref<MissionList> list = List();
    const ScriptRuntime::Ref<StoryMissionPaths> paths = Paths();
    StoryPathResumer(list.Get(), paths.Get()).Resume(*Game::Figures::PlayerData::Instance().Get());
}

bool MissionListServices::FindMission(int32_t missionId, MissionShape& shape) const
{
    const ScriptRuntime::Ref<MissionList> list = List();
    if (list.Get() == nullptr)
        return false;
    const ScriptRuntime::Ref<MissionDefinition> definition = list->GetMission(missionId);
    if (definition.Get() == nullptr)
        return false;
    // The shape is written only on success, and as a whole, so prerequisites from an earlier call
    // do not pile up in a reused one.
    shape = ShapeOf(*definition.Get());
    return true;
}

std::vector<int32_t> MissionListServices::KindOneMissionIds() const
{
    std::vector<int32_t> ids;
    const ScriptRuntime::Ref<MissionList> list = List();
    if (list.Get() == nullptr)
        return ids;
    // Passing false leaves daily missions out, although they belong to the same category.
    const ScriptRuntime::Ref<MissionList::MissionDefinitionList> side = list->GetSideMissions(false);
    for (int32_t i = 0; i < side->Count(); ++i)
        ids.push_back((*side)[i]->id);
    return ids;
}

std::vector<int32_t> MissionListServices::MissionIds() const
{
    std::vector<int32_t> ids;
    const ScriptRuntime::Ref<MissionList> list = List();
    if (list.Get() == nullptr || list->Missions().Get() == nullptr)
        return ids;
    // Missions of every category are listed, in authored order. This reads the raw list, so null
    // slots are skipped here.
    for (const ScriptRuntime::Ref<MissionDefinition>& definition : *list->Missions().Get())
        if (definition.Get() != nullptr)
            ids.push_back(definition->id);
    return ids;
}

std::vector<ScriptRuntime::Ref<TimedEventDefinition>> MissionListServices::TimedEvents() const
{
    std::vector<ScriptRuntime::Ref<TimedEventDefinition>> events;
    const ScriptRuntime::Ref<MissionList> list = List();
    // Null slots are passed on, so the result is as long as the list.
    for (int32_t i = 0; list.Get() != nullptr && list->TimedEvents.Get() != nullptr && i < list->TimedEvents->Count(); ++i)
        events.push_back((*list->TimedEvents)[i]);
    return events;
}
} // namespace Game::Missions
