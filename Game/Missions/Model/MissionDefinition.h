#pragma once
// A mission as the designers describe it, with the small records it holds: what a
// collection mission asks for (requirements with their figure criteria), the sub-tasks of
// a task-list mission, the pack reward and the gate panel of a mission a map piece offers.
// The player's progress lives in the entries the player data keeps (MissionEntry); a
// definition only judges it. The entry's counters by kind: requirementCounts is
// TypeZeroProgress, taskCounts TypeFourProgress, countedIds CreditedIds, collectedKeys
// VisitedKeys, count Progress; active is IsStarted, completed IsMet, claimed IsCompleted.

#include <cstdint>

#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Missions
{
// How a mission's progress is counted (the definition's kind).
namespace MissionKind
{
constexpr int32_t kCollectRequirements = 0;
constexpr int32_t kObtainFigures = 1;
constexpr int32_t kCountedEvent = 2;
constexpr int32_t kCollectPickups = 3;
constexpr int32_t kTaskList = 4;
constexpr int32_t kKind5 = 5;
constexpr int32_t kKind6 = 6;
constexpr int32_t kKind7 = 7;
constexpr int32_t kKeyedTarget = 8;
constexpr int32_t kKind11 = 11;
constexpr int32_t kTalkToCharacters = 10;
constexpr int32_t kDistinctFigures = 12;
constexpr int32_t kCompleteMissions = 13;
constexpr int32_t kEventCount = 14;
} // namespace MissionKind

namespace MissionCategory
{
constexpr int32_t kMain = 0;
constexpr int32_t kSide = 1;
} // namespace MissionCategory

// Which figures a requirement counts: by kind, the definition's id, its group value, its
// second value (each in values), one of its tags, or the instance's level compared with
// comparedValue.
class FigureCriteria : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kFigureId = 0;
    static constexpr int32_t kDefinitionValueA = 1;
    static constexpr int32_t kHasTag = 2;
    static constexpr int32_t kInstanceValueCompare = 3;
    static constexpr int32_t kDefinitionValueB = 4;

    void ctor() {}
    // A copy whose value and tag arrays are copied element by element.
    ScriptRuntime::Ref<FigureCriteria> Clone() const;

    bool Matches(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure) const;
    // The same test for the catalogue's figure of the id, with the value standing for the
    // instance's level.
    bool MatchesId(int32_t figureId, int32_t value) const;
    // The first value of optional criteria, or -1 when there is none.
    static int32_t FirstValueOf(const ScriptRuntime::Ref<FigureCriteria>& criteria)
    {
        return criteria.Get() != nullptr && criteria->values.Get() != nullptr && criteria->values->Length() > 0 ? (*criteria->values)[0] : -1;
    }

    int32_t criteriaKind;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> values;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> tags;
    int32_t comparedValue;
    int32_t comparison;

private:
    bool MatchesDefinition(const Game::Figures::FigureDefinition* definition, int32_t figureId, int32_t instanceValue) const;
};

// One thing a collection mission asks for: figures the criteria match (kind 0) or items
// (kind 1; any item unless specificItem names one).
class MissionRequirement : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kFigure = 0;
    static constexpr int32_t kItem = 1;

    void ctor();
    ScriptRuntime::Ref<MissionRequirement> Clone() const;
    // Whether an obtained item of the id counts for this requirement.
    bool CountsItem(int32_t obtainedItemId) const { return requirementKind == kItem && (!specificItem || obtainedItemId == itemId); }

    int32_t requirementKind;
    int32_t requiredCount;
    bool shopFlag;
    ScriptRuntime::Ref<FigureCriteria> figureCriteria;
    int32_t itemId;
    bool specificItem;
};

// One sub-task of a task-list mission.
class MissionTask : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kDefeatOpponent = 0;
    static constexpr int32_t kDefeatTagged = 1;
    static constexpr int32_t kAbilityEffect = 2;
    static constexpr int32_t kTurnAction = 3;
    static constexpr int32_t kObjectConsumed = 4;
    static constexpr int32_t kWinBattle = 5;
    static constexpr int32_t kWinBattleOfType = 6;

    void ctor();
    ScriptRuntime::Ref<MissionTask> Clone() const;
    // Kind 0: the opponent's key is opponentKey; kind 1: its tags hold opponentTag.
    bool MatchesOpponent(const System::String* key, System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>* opponentTags) const;

    int32_t taskKind;
    int32_t requiredCount;
    ScriptRuntime::Ref<System::String> opponentKey;
    ScriptRuntime::Ref<System::String> opponentTag;
};

class PackReward : public ScriptRuntime::Object
{
public:
    void ctor() {}

    ScriptRuntime::Ref<ScriptRuntime::Object> spare;
    int32_t packType;
    int32_t packCount;
};

// A cost of a gate panel: kind 0 an amount of a currency (0 main, 1 second), kind 1 a
// number of pieces of an item.
class GateCost : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t kind;
    int32_t currency;
    int32_t itemId;
    int32_t amount;
};

class GateText : public ScriptRuntime::Object
{
public:
    void ctor() {}

    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<System::String> key;
};

class MissionGatePanel : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t panelMode;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<GateCost>>> entryCosts;
    ScriptRuntime::Ref<GateText> firstText;
    ScriptRuntime::Ref<GateText> secondText;
};

// The map object a keyed-target mission is reported under carries its key.
class ProgressTarget : public NuvroEngine::ScriptableObject
{
public:
    void ctor() {}

    ScriptRuntime::Ref<System::String> key;
};

class MissionDefinition : public NuvroEngine::ScriptableObject
{
public:
    using StringRef = ScriptRuntime::Ref<System::String>;
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using IntList = System::Collections::Generic::List<int32_t>;
    using FigureRewardList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::PendingReward>>;
    using RequirementArray = ScriptRuntime::Array<ScriptRuntime::Ref<MissionRequirement>>;
    using TaskArray = ScriptRuntime::Array<ScriptRuntime::Ref<MissionTask>>;
    using RuleArray = ScriptRuntime::Array<ScriptRuntime::Ref<Game::Battle::TeamRequirement>>;
    using ObjectList = System::Collections::Generic::List<ObjectRef>;

    // Id -1, group 54, district 3 (every district), spare count 6, no pickup group, no
    // reward items, no follow-up, no map node, white-less colour, unit icon scale.
    void ctor();

    // Whether a collection mission's entry meets every requirement. False for another
    // mission's entry, another kind, or an entry holding fewer counters than requirements.
    bool IsSatisfiedBy(const ScriptRuntime::Ref<MissionEntry>& entry) const;
    // The title shown: the localized title key, or the title when the key is empty.
    StringRef ShownTitle() const;
    // The key progress reports advance this mission under: the progress target's key for
    // a keyed-target mission that has one, else the progress key.
    StringRef ReportedKey() const;
    int32_t RequirementCount() const { return requirements.Get() != nullptr ? requirements->Length() : 0; }
    int32_t TaskCount() const { return tasks.Get() != nullptr ? tasks->Length() : 0; }

    int32_t id;
    StringRef title;
    StringRef titleKey;
    int32_t category;
    ObjectRef linkedAsset;
    StringRef progressKey;
    int32_t kind;
    StringRef objective;
    StringRef objectiveKey;
    bool textOnly;
    bool quietPopup;
    StringRef spareText;
    StringRef iconCaptionKey;
    StringRef iconSprite;
    ObjectRef iconCollection;
    int32_t spareNumber;
    NuvroEngine::Vector3 iconScale;
    int32_t pickupGroup;
    StringRef dialogueOptionText;
    ObjectRef dialogueOptionIcon;
    NuvroEngine::Color dialogueOptionColour;
    ScriptRuntime::Ref<ScriptRuntime::Array<StringRef>> dialoguePaths;
    int32_t targetCount;
    int32_t coinReward;
    int32_t secondCurrencyReward;
    int32_t rewardItemId;
    int32_t itemRewardA;
    int32_t itemRewardB;
    ScriptRuntime::Ref<Game::Figures::PendingReward> bundleReward;
    ScriptRuntime::Ref<PackReward> packReward;
    int32_t nextMissionId;
    ObjectRef mapObject;
    StringRef finishedEvent;
    ScriptRuntime::Ref<FigureRewardList> figureRewards;
    ScriptRuntime::Ref<IntList> idList;
    int32_t groupNumber;
    ScriptRuntime::Ref<ProgressTarget> progressTarget;
    int32_t mapTargetKind;
    StringRef mapObjectName;
    StringRef mapPointName;
    int32_t mapNodeId;
    ObjectRef mapTargetObject;
    ObjectRef mapEventArgument;
    bool announceCompletion;
    bool revealMapObject;
    int32_t spareCount;
    StringRef spareTextA;
    StringRef spareTextB;
    int32_t district;
    ScriptRuntime::Ref<RequirementArray> requirements;
    StringRef locationKey;
    ScriptRuntime::Ref<TaskArray> tasks;
    ScriptRuntime::Ref<RuleArray> battleRules;
    ObjectRef rulesFailedConversation;
    bool useOpponentTeam;
    ScriptRuntime::Ref<ObjectList> opponentTeam;
    ScriptRuntime::Ref<MissionGatePanel> gatePanel;
    bool daily;
};
} // namespace Game::Missions
