/*
 * Judges figures, opponents and mission entries against authored mission data, and registers the
 * data classes with the script runtime. A figure reaches one shared test from an instance or from
 * a catalogue id, and the criteria kind picks what is compared. An opponent is tested by text, and
 * an entry by setting its counters against the requirements at the same indexes. Judging writes
 * nothing to the definition or the entry. Clone works member by member, so copies lack a new field
 * until it gets a line there.
 */
#include "Game/Missions/Model/MissionDefinition.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/Model/Comparison.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

namespace
{
// Compares the text, not the object references, so two separate strings with equal content match.
// Two nulls match, but null against an empty string does not.
bool SameText(const System::String* left, const System::String* right)
{
    if (left == nullptr || right == nullptr)
        return left == right;
    return left->ToUtf8() == right->ToUtf8();
}

Ref<System::String> EmptyText()
{
    return System::String::New("");
}
} // namespace

// The copy gets its own arrays, so replacing a value or tag in it leaves the source alone. An
// array that is null in the source is skipped, not turned into an empty one.
Ref<FigureCriteria> FigureCriteria::Clone() const
{
    Ref<FigureCriteria> copy = ScriptRuntime::New<FigureCriteria>();
    copy->criteriaKind = criteriaKind;
    if (values.Get() != nullptr)
    {
        copy->values = ScriptRuntime::NewArray<int32_t>(values->Length());
        for (int32_t i = 0; i < values->Length(); ++i)
            (*copy->values)[i] = (*values)[i];
    }
    if (tags.Get() != nullptr)
    {
        copy->tags = ScriptRuntime::NewArray<Ref<System::String>>(tags->Length());
        // Only the reference is copied: both arrays point to the same string objects.
        for (int32_t i = 0; i < tags->Length(); ++i)
            (*copy->tags)[i] = (*tags)[i];
    }
    copy->comparedValue = comparedValue;
    copy->comparison = comparison;
    return copy;
}

// The one test behind Matches and MatchesId. The figure id is its own argument, so the id and
// instance value kinds work with a null definition, while the other kinds then fail. With kind 0,
// values {5, 12} and figure id 12 the answer is true with or without a definition.
bool FigureCriteria::MatchesDefinition(const Game::Figures::FigureDefinition* definition, int32_t figureId, int32_t instanceValue) const
{
    // A null or empty array matches nothing, so criteria that compare against values refuse every
    // figure when there are none.
    auto inValues = [this](int32_t value) {
        for (int32_t i = 0; values.Get() != nullptr && i < values->Length(); ++i)
            if ((*values)[i] == value)
                return true;
        return false;
    };
    switch (criteriaKind)
    {
    case kFigureId: return inValues(figureId);
    case kDefinitionValueA: return definition != nullptr && inValues(definition->Series);
    case kDefinitionValueB: return definition != nullptr && inValues(definition->ExtraId);
    case kHasTag:
        // A definition's tags are the name keys of its abilities.
        if (definition == nullptr || definition->Abilities.Get() == nullptr || tags.Get() == nullptr)
            return false;
        for (int32_t a = 0; a < definition->Abilities->Count(); ++a)
        {
            const auto& entry = (*definition->Abilities)[a];
            if (entry.Get() == nullptr)
                continue;
            // A null result skips the tag loop, and the search goes on with the next entry.
            const Ref<Game::Abilities::AbilityDefinition> ability = Game::Figures::PlayerDataSources::Current().GetAbility(entry->AbilityId);
            for (int32_t t = 0; ability.Get() != nullptr && t < tags->Length(); ++t)
                if (SameText(ability->NameKey().Get(), (*tags)[t].Get()))
                    return true;
        }
        return false;
    // The figure's value is the left operand: with code 3 and comparedValue 10, a value of 10
    // passes and 9 fails.
    case kInstanceValueCompare: return Comparison::Compare(instanceValue, comparison, comparedValue);
    default: return false;
    }
}

// Unpacks an instance for the shared test. Without a definition the id goes in as -1, but the
// instance's own value is still passed, so a level comparison can succeed.
bool FigureCriteria::Matches(const Ref<Game::Figures::FigureInstance>& figure) const
{
    if (figure.Get() == nullptr)
        return false;
    const Game::Figures::FigureDefinition* definition = figure->Definition.Get();
    return MatchesDefinition(definition, definition != nullptr ? definition->Id : -1, figure->ValueA());
}

// Passes on the id it was given, not the definition's, so an id criterion is decided even when the
// lookup gives null. Only kind 3 reads the value.
bool FigureCriteria::MatchesId(int32_t figureId, int32_t value) const
{
    const Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(figureId);
    return MatchesDefinition(definition.Get(), figureId, value);
}

void MissionRequirement::ctor()
{
    shopFlag = true;
}

Ref<MissionRequirement> MissionRequirement::Clone() const
{
    Ref<MissionRequirement> copy = ScriptRuntime::New<MissionRequirement>();
    copy->requirementKind = requirementKind;
    copy->requiredCount = requiredCount;
    copy->shopFlag = shopFlag;
    // The criteria are cloned too, so the copy's arrays can change without touching the source;
    // absent criteria stay null.
    copy->figureCriteria = figureCriteria.Get() != nullptr ? figureCriteria->Clone() : nullptr;
    copy->itemId = itemId;
    copy->specificItem = specificItem;
    return copy;
}

void MissionTask::ctor() {}

Ref<MissionTask> MissionTask::Clone() const
{
    Ref<MissionTask> copy = ScriptRuntime::New<MissionTask>();
    copy->taskKind = taskKind;
    copy->requiredCount = requiredCount;
    copy->opponentKey = opponentKey;
    copy->opponentTag = opponentTag;
    return copy;
}

// Answers for the two opponent kinds alone; a task of any other kind gives false whatever is
// passed.
bool MissionTask::MatchesOpponent(const System::String* key, System::Collections::Generic::List<Ref<System::String>>* opponentTags) const
{
    // Nulls are turned away before SameText, which calls two nulls equal: without these tests an
    // opponent with no key would meet a task with no key set.
    if (taskKind == kDefeatOpponent)
        return key != nullptr && opponentKey.Get() != nullptr && SameText(key, opponentKey.Get());
    if (taskKind == kDefeatTagged)
    {
        // A null tag list or a null opponentTag ends the loop before its first pass, so a task
        // without a tag matches no opponent.
        for (int32_t i = 0; opponentTags != nullptr && opponentTag.Get() != nullptr && i < opponentTags->Count(); ++i)
            if (SameText((*opponentTags)[i].Get(), opponentTag.Get()))
                return true;
    }
    return false;
}

void MissionDefinition::ctor()
{
    id = -1;
    title = EmptyText();
    titleKey = EmptyText();
    objective = EmptyText();
    objectiveKey = EmptyText();
    spareText = EmptyText();
    iconCaptionKey = EmptyText();
    iconSprite = EmptyText();
    iconScale = NuvroEngine::Vector3{1.0f, 1.0f, 1.0f};
    pickupGroup = -1;
    rewardItemId = -1;
    itemRewardA = -1;
    itemRewardB = -1;
    nextMissionId = -1;
    // These two lists start as empty objects, while requirements and tasks are not set here;
    // RequirementCount and TaskCount read a null array as zero.
    figureRewards = ScriptRuntime::New<FigureRewardList>();
    idList = ScriptRuntime::New<IntList>();
    groupNumber = 54;
    mapPointName = EmptyText();
    mapNodeId = -1;
    spareCount = 6;
    spareTextA = EmptyText();
    spareTextB = EmptyText();
    district = 3;
}

// Counter i belongs to requirement i, and all must be reached. With required counts 3 and 2,
// counters {3, 1} fail at index 1 while {4, 2} pass. A collection mission without requirements is
// satisfied by any entry carrying its id, even one with null counters.
bool MissionDefinition::IsSatisfiedBy(const Ref<MissionEntry>& entry) const
{
    if (entry.Get() == nullptr || entry->Id != id || kind != MissionKind::kCollectRequirements)
        return false;
    const int32_t needed = RequirementCount();
    const MissionEntry::IntArray* counts = entry->TypeZeroProgress.Get();
    // An entry holding fewer counters than requirements cannot have met the ones it lacks.
    if (needed > 0 && (counts == nullptr || counts->Length() < needed))
        return false;
    for (int32_t i = 0; i < needed; ++i)
    {
        // A null requirement asks for nothing but still takes up its index, so the later counters
        // keep their places.
        const MissionRequirement* requirement = (*requirements)[i].Get();
        if (requirement != nullptr && (*counts)[i] < requirement->requiredCount)
            return false;
    }
    return true;
}

// With a key, each call looks the text up again and makes a new string; otherwise the caller gets
// the title's own reference.
Ref<System::String> MissionDefinition::ShownTitle() const
{
    if (titleKey.Get() == nullptr || titleKey->Length() == 0)
        return title;
    return System::String::New(Game::Core::LocalizationService::GetText(titleKey->ToUtf8()));
}

// The choice hangs on the target being present, not on its key: a keyed-target mission whose
// target has an empty key returns that empty key, not progressKey.
Ref<System::String> MissionDefinition::ReportedKey() const
{
    if (kind == MissionKind::kKeyedTarget && progressTarget.Get() != nullptr)
        return progressTarget->key;
    return progressKey;
}
} // namespace Game::Missions

using namespace Game::Missions;

// Ties each member to the name the runtime registers it under; renaming the C++ member alone
// leaves that name as it was. MatchesDefinition and FirstValueOf are not registered.
NUVRO_SCRIPT_CLASS(Game::Missions::FigureCriteria, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "FigureCriteria")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("criteriaKind", &FigureCriteria::criteriaKind);
    c.Field("values", &FigureCriteria::values);
    c.Field("tags", &FigureCriteria::tags);
    c.Field("comparedValue", &FigureCriteria::comparedValue);
    c.Field("comparison", &FigureCriteria::comparison);
    c.Method("ctor", &FigureCriteria::ctor);
    c.Method("Clone", &FigureCriteria::Clone);
    c.Method("Matches", &FigureCriteria::Matches);
    c.Method("MatchesId", &FigureCriteria::MatchesId);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionRequirement, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "MissionRequirement")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("requirementKind", &MissionRequirement::requirementKind);
    c.Field("requiredCount", &MissionRequirement::requiredCount);
    c.Field("shopFlag", &MissionRequirement::shopFlag);
    c.Field("figureCriteria", &MissionRequirement::figureCriteria);
    c.Field("itemId", &MissionRequirement::itemId);
    c.Field("specificItem", &MissionRequirement::specificItem);
    c.Method("ctor", &MissionRequirement::ctor);
    c.Method("Clone", &MissionRequirement::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionTask, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "MissionTask")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("taskKind", &MissionTask::taskKind);
    c.Field("requiredCount", &MissionTask::requiredCount);
    c.Field("opponentKey", &MissionTask::opponentKey);
    c.Field("opponentTag", &MissionTask::opponentTag);
    c.Method("ctor", &MissionTask::ctor);
    c.Method("Clone", &MissionTask::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Missions::PackReward, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "PackReward")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("spare", &PackReward::spare);
    c.Field("packType", &PackReward::packType);
    c.Field("packCount", &PackReward::packCount);
}

NUVRO_SCRIPT_CLASS(Game::Missions::GateCost, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "GateCost")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The kind decides which member names the cost: currency for 0, itemId for 1; amount serves
    // both.
    c.Field("kind", &GateCost::kind);
    c.Field("currency", &GateCost::currency);
    c.Field("itemId", &GateCost::itemId);
    c.Field("amount", &GateCost::amount);
}

NUVRO_SCRIPT_CLASS(Game::Missions::GateText, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "GateText")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("text", &GateText::text);
    c.Field("key", &GateText::key);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MissionGatePanel, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "MissionGatePanel")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("panelMode", &MissionGatePanel::panelMode);
    c.Field("entryCosts", &MissionGatePanel::entryCosts);
    c.Field("firstText", &MissionGatePanel::firstText);
    c.Field("secondText", &MissionGatePanel::secondText);
}

// Derives from ScriptableObject and sets no serializable flag, unlike the records above. Missions
// hold it by reference, so several can share one target.
NUVRO_SCRIPT_CLASS(Game::Missions::ProgressTarget, NuvroEngine::ScriptableObject, "Game.Missions.dll", "Game.Missions", "ProgressTarget")
{
    c.Field("key", &ProgressTarget::key);
}

// Of the methods, only ctor and IsSatisfiedBy are registered; ShownTitle and ReportedKey stay C++
// calls.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionDefinition, NuvroEngine::ScriptableObject, "Game.Missions.dll", "Game.Missions", "MissionDefinition")
{
    using D = MissionDefinition;
    c.Field("id", &D::id);
    c.Field("title", &D::title);
    c.Field("titleKey", &D::titleKey);
    c.Field("category", &D::category);
    c.Field("linkedAsset", &D::linkedAsset);
    c.Field("progressKey", &D::progressKey);
    c.Field("kind", &D::kind);
    c.Field("objective", &D::objective);
    c.Field("objectiveKey", &D::objectiveKey);
    c.Field("textOnly", &D::textOnly);
    c.Field("quietPopup", &D::quietPopup);
    c.Field("spareText", &D::spareText);
    c.Field("iconCaptionKey", &D::iconCaptionKey);
    c.Field("iconSprite", &D::iconSprite);
    c.Field("iconCollection", &D::iconCollection);
    c.Field("spareNumber", &D::spareNumber);
    c.Field("iconScale", &D::iconScale);
    c.Field("pickupGroup", &D::pickupGroup);
    c.Field("dialogueOptionText", &D::dialogueOptionText);
    c.Field("dialogueOptionIcon", &D::dialogueOptionIcon);
    c.Field("dialogueOptionColour", &D::dialogueOptionColour);
    c.Field("dialoguePaths", &D::dialoguePaths);
    c.Field("targetCount", &D::targetCount);
    c.Field("coinReward", &D::coinReward);
    c.Field("secondCurrencyReward", &D::secondCurrencyReward);
    c.Field("rewardItemId", &D::rewardItemId);
    c.Field("itemRewardA", &D::itemRewardA);
    c.Field("itemRewardB", &D::itemRewardB);
    c.Field("bundleReward", &D::bundleReward);
    c.Field("packReward", &D::packReward);
    c.Field("nextMissionId", &D::nextMissionId);
    c.Field("mapObject", &D::mapObject);
    c.Field("finishedEvent", &D::finishedEvent);
    c.Field("figureRewards", &D::figureRewards);
    c.Field("idList", &D::idList);
    c.Field("groupNumber", &D::groupNumber);
    c.Field("progressTarget", &D::progressTarget);
    c.Field("mapTargetKind", &D::mapTargetKind);
    c.Field("mapObjectName", &D::mapObjectName);
    c.Field("mapPointName", &D::mapPointName);
    c.Field("mapNodeId", &D::mapNodeId);
    c.Field("mapTargetObject", &D::mapTargetObject);
    c.Field("mapEventArgument", &D::mapEventArgument);
    c.Field("announceCompletion", &D::announceCompletion);
    c.Field("revealMapObject", &D::revealMapObject);
    c.Field("spareCount", &D::spareCount);
    c.Field("spareTextA", &D::spareTextA);
    c.Field("spareTextB", &D::spareTextB);
    c.Field("district", &D::district);
    // Order matters here: an entry's counters are matched by index, so reordering or inserting
    // requirements changes which counter each one is judged by.
    c.Field("requirements", &D::requirements);
    c.Field("locationKey", &D::locationKey);
    c.Field("tasks", &D::tasks);
    c.Field("battleRules", &D::battleRules);
    c.Field("rulesFailedConversation", &D::rulesFailedConversation);
    c.Field("useOpponentTeam", &D::useOpponentTeam);
    c.Field("opponentTeam", &D::opponentTeam);
    c.Field("gatePanel", &D::gatePanel);
    c.Field("daily", &D::daily);
    c.Method("ctor", &D::ctor);
    c.Method("IsSatisfiedBy", &D::IsSatisfiedBy);
}
