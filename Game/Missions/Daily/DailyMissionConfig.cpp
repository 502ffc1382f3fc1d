/*
 * Holds the daily missions' settings and answers the lookups made on them. Character keys are read
 * through GetPool, which turns a bad index or a missing pool into an empty list, and
 * AllCharacterKeys joins the pools on top of it. Templates are found in two ways: PickTemplate
 * draws among those of a kind and so advances the engine's shared generator, while FindTemplate
 * searches by kind and difficulty without a draw. The registration at the end ties the fields and
 * methods to their script names.
 */
#include "Game/Missions/Daily/DailyMissionConfig.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Missions::Daily
{
using ScriptRuntime::Ref;

// excludedFigureIds and spareObject are not made here, so code that reads the excluded ids has to
// accept null.
void DailyMissionConfig::ctor()
{
    characterPool0 = ScriptRuntime::New<StringList>();
    characterPool1 = ScriptRuntime::New<StringList>();
    characterPool2 = ScriptRuntime::New<StringList>();
    figureTags = ScriptRuntime::New<StringList>();
    opponentTags = ScriptRuntime::New<StringList>();
    spareKeys = ScriptRuntime::New<StringList>();
    templates = ScriptRuntime::New<TemplateList>();
}

// For a valid index the stored list itself is returned, so changing the result changes the
// configuration; the fallback list belongs to the caller.
Ref<DailyMissionConfig::StringList> DailyMissionConfig::GetPool(int32_t index) const
{
    const Ref<StringList>* pools[] = {&characterPool0, &characterPool1, &characterPool2};
    // The index is tested before it is used on the array; the order of the conditions matters.
    if (index < 0 || index > 2 || pools[index]->Get() == nullptr)
        return ScriptRuntime::New<StringList>();
    return *pools[index];
}

// Keys are neither checked nor made unique: one that stands in two pools appears twice and is
// twice as likely in an even draw. The list is the caller's own and may be emptied without
// touching the pools.
Ref<DailyMissionConfig::StringList> DailyMissionConfig::AllCharacterKeys() const
{
    Ref<StringList> keys = ScriptRuntime::New<StringList>();
    for (int32_t pool = 0; pool < 3; ++pool)
        for (const Ref<System::String>& key : *GetPool(pool).Get())
            keys->Add(key);
    return keys;
}

Ref<DailyMissionTemplate> DailyMissionConfig::PickTemplate(int32_t kind) const
{
    // Candidates keep the order of the template list, so with a fixed seed the result also depends
    // on that order.
    std::vector<Ref<DailyMissionTemplate>> matching;
    if (templates.Get() != nullptr)
        for (const Ref<DailyMissionTemplate>& candidate : *templates.Get())
            if (candidate.Get() != nullptr && candidate->kind == kind)
                matching.push_back(candidate);
    if (matching.empty())
        return nullptr;
    // Range leaves out its upper bound: three matches give index 0, 1 or 2. A single match still
    // costs a draw.
    return matching[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(matching.size())))];
}

Ref<DailyMissionTemplate> DailyMissionConfig::FindTemplate(int32_t kind, int32_t difficulty) const
{
    std::string line = kFindTemplateText;
    // Each marker is three characters long. Both must stay in the text, since replace throws when
    // find returns npos.
    line.replace(line.find("{0}"), 3, std::to_string(kind));
    line.replace(line.find("{1}"), 3, std::to_string(difficulty));
    NuvroEngine::Debug::Log(System::String::New(line));
    // Capped after logging, so a figure delivery asked for at difficulty 5 is logged with 5 and
    // searched with 2.
    if (kind == DailyMissionKind::kFigureDelivery && difficulty > 2)
        difficulty = 2;
    if (templates.Get() != nullptr)
        for (const Ref<DailyMissionTemplate>& candidate : *templates.Get())
            if (candidate.Get() != nullptr && candidate->kind == kind && candidate->difficulty == difficulty)
                return candidate;
    return nullptr;
}
} // namespace Game::Missions::Daily

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyMissionConfig, NuvroEngine::ScriptableObject, "Game.Missions.dll", "Game.Missions", "DailyMissionConfig")
{
    using Game::Missions::Daily::DailyMissionConfig;
    c.Field("randomSeed", &DailyMissionConfig::randomSeed);
    c.Field("dayOffset", &DailyMissionConfig::dayOffset);
    c.Field("characterPool0", &DailyMissionConfig::characterPool0);
    c.Field("characterPool1", &DailyMissionConfig::characterPool1);
    c.Field("characterPool2", &DailyMissionConfig::characterPool2);
    c.Field("figureTags", &DailyMissionConfig::figureTags);
    c.Field("opponentTags", &DailyMissionConfig::opponentTags);
    c.Field("spareKeys", &DailyMissionConfig::spareKeys);
    c.Field("excludedFigureIds", &DailyMissionConfig::excludedFigureIds);
    c.Field("spareObject", &DailyMissionConfig::spareObject);
    c.Field("templates", &DailyMissionConfig::templates);
    c.Method("get_randomSeed", &DailyMissionConfig::get_randomSeed);
    c.Method("get_dayOffset", &DailyMissionConfig::get_dayOffset);
    c.Method("get_figureTags", &DailyMissionConfig::get_figureTags);
    c.Method("get_opponentTags", &DailyMissionConfig::get_opponentTags);
    c.Method("get_excludedFigureIds", &DailyMissionConfig::get_excludedFigureIds);
    c.Method("GetPool", &DailyMissionConfig::GetPool);
    c.Method("AllCharacterKeys", &DailyMissionConfig::AllCharacterKeys);
    c.Method("PickTemplate", &DailyMissionConfig::PickTemplate);
    c.Method("FindTemplate", &DailyMissionConfig::FindTemplate);
}
