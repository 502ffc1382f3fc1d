// A mission definition's defaults, its satisfaction test, the figure criteria and the
// requirement's item rule, and the copies of the small records.

#include "Game/Missions/Model/MissionDefinition.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"

namespace
{
using Game::Missions::FigureCriteria;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using Game::Missions::MissionRequirement;
using ScriptRuntime::Ref;

class MissionDefinitionTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    // Makes a collection mission with one requirement per count, in the same order: {2, 1} needs 2
    // for requirement 0 and 1 for requirement 1. An empty vector gives an array of length 0, not a
    // null one.
    static Ref<MissionDefinition> CollectionNeeding(int32_t id, const std::vector<int32_t>& counts)
    {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        mission->kind = Game::Missions::MissionKind::kCollectRequirements;
        mission->requirements = ScriptRuntime::NewArray<Ref<MissionRequirement>>(static_cast<int32_t>(counts.size()));
        for (size_t i = 0; i < counts.size(); ++i)
        {
            (*mission->requirements)[static_cast<int32_t>(i)] = ScriptRuntime::New<MissionRequirement>();
            (*mission->requirements)[static_cast<int32_t>(i)]->requiredCount = counts[i];
        }
        return mission;
    }
    // The counterpart of CollectionNeeding: counter i is measured against requirement i. The array
    // takes its length from the counts alone, so a test can make it shorter than the mission's
    // requirements.
    static Ref<MissionEntry> EntryWith(int32_t id, const std::vector<int32_t>& counts)
    {
        Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>(id);
        entry->TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(counts.size()));
        for (size_t i = 0; i < counts.size(); ++i)
            (*entry->TypeZeroProgress)[static_cast<int32_t>(i)] = counts[i];
        return entry;
    }
};

// These values matter to code that fills only some fields. AddDailyMission, for instance, never
// writes nextMissionId or groupNumber, so a daily mission keeps -1 and 54.
TEST_F(MissionDefinitionTest, ANewDefinitionHasNoIdAndTheSharedDefaults)
{
    const Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
    EXPECT_EQ(-1, mission->id);
    EXPECT_EQ(54, mission->groupNumber);
    EXPECT_EQ(3, mission->district) << "3 is every district";
    EXPECT_EQ(6, mission->spareCount);
    EXPECT_EQ(-1, mission->nextMissionId);
    EXPECT_EQ(-1, mission->rewardItemId);
    EXPECT_EQ(-1, mission->pickupGroup);
    EXPECT_EQ(-1, mission->mapNodeId);
    EXPECT_EQ(1.0f, mission->iconScale.y);
    // Asserted rather than expected because the next line dereferences the list.
    ASSERT_NE(nullptr, mission->idList.Get());
    EXPECT_EQ(0, mission->idList->Count());
    EXPECT_EQ(nullptr, mission->progressKey.Get()) << "the progress key is none, not empty, until it is authored";
    EXPECT_EQ(0, mission->title->Length());
}

// Two conditions must hold together: the entry's id is the mission's, and each counter is at least
// its requirement's count.
TEST_F(MissionDefinitionTest, ACollectionIsSatisfiedOnlyWhenEveryCountReachesItsRequirement)
{
    const Ref<MissionDefinition> mission = CollectionNeeding(7, {2, 1});
    struct Case
    {
        int32_t entryId;
        std::vector<int32_t> counts;
        bool satisfied;
    };
    // Against the needs {2, 1}, the counts {2, 0} fail on the second (0 < 1), while {3, 5} pass
    // because a surplus is accepted. The entries with id 8 repeat passing counts, so only their id
    // can fail them.
    const Case cases[] = {
        {7, {2, 0}, false}, {7, {2, 1}, true}, {7, {3, 5}, true}, {8, {2, 1}, false}, {8, {3, 5}, false},
        // An entry with fewer counters than requirements has not met the missing ones.
        {7, {5}, false},    {7, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.satisfied, mission->IsSatisfiedBy(EntryWith(c.entryId, c.counts))) << "entry " << c.entryId << " with " << c.counts.size() << " counts";
    // This entry's TypeZeroProgress is left as its constructor made it, unlike the {} case above,
    // which sets an array of length 0.
    Ref<MissionEntry> noCounters = ScriptRuntime::New<MissionEntry>(7);
    EXPECT_FALSE(mission->IsSatisfiedBy(noCounters));
    EXPECT_FALSE(mission->IsSatisfiedBy(nullptr));
}

TEST_F(MissionDefinitionTest, OnlyACollectionIsEverSatisfiedAndAnEmptyOneAlwaysIs)
{
    const Ref<MissionDefinition> empty = CollectionNeeding(3, {});
    EXPECT_TRUE(empty->IsSatisfiedBy(EntryWith(3, {})));
    // A null requirements array must count as an empty one: with nothing to meet, the mission is
    // satisfied.
    empty->requirements = nullptr;
    EXPECT_TRUE(empty->IsSatisfiedBy(EntryWith(3, {})));
    const Ref<MissionDefinition> mission = CollectionNeeding(4, {1});
    // The counter of 9 is far above the need of 1 and the ids agree, so the kind is the only thing
    // that can make the answer false.
    for (int32_t kind = 1; kind <= 14; ++kind)
    {
        mission->kind = kind;
        EXPECT_FALSE(mission->IsSatisfiedBy(EntryWith(4, {9}))) << "kind " << kind;
    }
}

// Comparison code 4 accepts the compared value and anything lower: with 5, the values 5 and 4
// match and 6 does not. The id passed first stays at 1 because this criterion does not depend on
// it.
TEST_F(MissionDefinitionTest, TheLevelCriterionComparesTheInstanceValueAndAnUnknownCodeNeverMatches)
{
    Ref<FigureCriteria> criteria = ScriptRuntime::New<FigureCriteria>();
    criteria->criteriaKind = FigureCriteria::kInstanceValueCompare;
    criteria->comparedValue = 5;
    criteria->comparison = 4;
    EXPECT_TRUE(criteria->MatchesId(1, 5));
    EXPECT_TRUE(criteria->MatchesId(1, 4));
    EXPECT_FALSE(criteria->MatchesId(1, 6));
    // Both values that matched under code 4 are tried again, so an unknown code cannot be falling
    // back to that comparison.
    criteria->comparison = 7;
    EXPECT_FALSE(criteria->MatchesId(1, 5));
    EXPECT_FALSE(criteria->MatchesId(1, 4));
    criteria->criteriaKind = 9;
    // Code 4 is restored, under which the value 5 matched above, so the refusal can come only from
    // the criteria kind.
    criteria->comparison = 4;
    EXPECT_FALSE(criteria->MatchesId(1, 5)) << "an unknown criteria kind matches nothing";
}

TEST_F(MissionDefinitionTest, TheIdCriterionLooksForTheIdInItsValues)
{
    Ref<FigureCriteria> criteria = ScriptRuntime::New<FigureCriteria>();
    criteria->criteriaKind = FigureCriteria::kFigureId;
    criteria->values = ScriptRuntime::NewArray<int32_t>(2);
    (*criteria->values)[0] = 11;
    (*criteria->values)[1] = 12;
    EXPECT_TRUE(criteria->MatchesId(12, 0));
    EXPECT_FALSE(criteria->MatchesId(13, 0));
    // Writing 13 over 12 in the copy shows whether the array itself was cloned. Were it shared,
    // the original would start to accept 13 as well.
    Ref<FigureCriteria> copy = criteria->Clone();
    (*copy->values)[1] = 13;
    EXPECT_TRUE(copy->MatchesId(13, 0));
    EXPECT_FALSE(criteria->MatchesId(13, 0)) << "a clone's values are its own";
    // Clone has to cope with a null array, and must not turn it into an empty one.
    criteria->values = nullptr;
    EXPECT_EQ(nullptr, criteria->Clone()->values.Get()) << "a missing array stays missing";
}

TEST_F(MissionDefinitionTest, AnItemRequirementCountsAnyItemUnlessItNamesOne)
{
    Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
    EXPECT_TRUE(requirement->shopFlag);
    requirement->requirementKind = MissionRequirement::kItem;
    requirement->itemId = 21;
    EXPECT_TRUE(requirement->CountsItem(21));
    EXPECT_TRUE(requirement->CountsItem(40)) << "without specificItem the item id is not read";
    // Only the flag changes here; itemId was 21 all along, so 40 is now refused because the id has
    // begun to be compared.
    requirement->specificItem = true;
    EXPECT_TRUE(requirement->CountsItem(21));
    EXPECT_FALSE(requirement->CountsItem(40));
    // The item id still matches and specificItem is still set, which leaves the requirement kind
    // as the sole reason for the refusal.
    requirement->requirementKind = MissionRequirement::kFigure;
    EXPECT_FALSE(requirement->CountsItem(21));
}
} // namespace
