#pragma once
// The designers' configuration of the daily missions: whether every draw is seeded by the
// tick count instead of the date, a shift of the date seed in days, three pools of
// character keys, the tags a figure or an opponent can carry, the figures never named in a
// rule or a team, and the templates, several per kind.

#include <cstdint>

#include "Game/Missions/DailyMissionTemplate.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Missions::Daily
{
class DailyMissionConfig : public NuvroEngine::ScriptableObject
{
public:
    using StringList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;
    using IntList = System::Collections::Generic::List<int32_t>;
    using TemplateList = System::Collections::Generic::List<ScriptRuntime::Ref<DailyMissionTemplate>>;

    static constexpr const char* kFindTemplateText = "DailyMissionConfig: template of kind {0} at difficulty {1}";

    // Empty pools, tag lists and templates; no excluded figures.
    void ctor();

    bool get_randomSeed() const { return randomSeed; }
    int32_t get_dayOffset() const { return dayOffset; }
    const ScriptRuntime::Ref<StringList>& get_figureTags() const { return figureTags; }
    const ScriptRuntime::Ref<StringList>& get_opponentTags() const { return opponentTags; }
    const ScriptRuntime::Ref<IntList>& get_excludedFigureIds() const { return excludedFigureIds; }

    // Pool 0, 1 or 2; any other index a new empty list.
    ScriptRuntime::Ref<StringList> GetPool(int32_t index) const;
    // A new list of the three pools' keys in order.
    ScriptRuntime::Ref<StringList> AllCharacterKeys() const;
    // One of the kind's templates drawn with the engine's generator; none without a draw
    // when the kind has none.
    ScriptRuntime::Ref<DailyMissionTemplate> PickTemplate(int32_t kind) const;
    // The first template of the kind and difficulty (kind 2 at most difficulty 2), or none.
    ScriptRuntime::Ref<DailyMissionTemplate> FindTemplate(int32_t kind, int32_t difficulty) const;

    bool randomSeed;
    int32_t dayOffset;
    ScriptRuntime::Ref<StringList> characterPool0;
    ScriptRuntime::Ref<StringList> characterPool1;
    ScriptRuntime::Ref<StringList> characterPool2;
    ScriptRuntime::Ref<StringList> figureTags;
    ScriptRuntime::Ref<StringList> opponentTags;
    ScriptRuntime::Ref<StringList> spareKeys;
    ScriptRuntime::Ref<IntList> excludedFigureIds;
    ScriptRuntime::Ref<ScriptRuntime::Object> spareObject;
    ScriptRuntime::Ref<TemplateList> templates;
};
} // namespace Game::Missions::Daily
