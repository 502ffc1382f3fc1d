// The small records: the rarity weights by index (0 outside 0-4), the story chain's next
// mission, and the pair deactivator that switches both objects off.

#include "Game/AbilityEffects/SmallRecords.h"

#include <gtest/gtest.h>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::AbilityEffects::PairDeactivator;
using Game::AbilityEffects::RarityWeights;
using Game::AbilityEffects::StoryChainConfig;
using ScriptRuntime::Ref;

// Runs on the script loop fixture because these tests create engine objects and a component.
class SmallRecordsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Makes the engine calls behind ScriptableObject available, which the story chain test
        // needs for CreateInstance.
        RegisterScriptableObjectInternalCalls();
    }
};

TEST_F(SmallRecordsTest, RarityWeightsAnswerRaritiesZeroToFourAndZeroOtherwise)
{
    // The five weights all differ, so two cases swapped in the index operator would be noticed.
    const RarityWeights weights(50, 30, 15, 4, 1);
    const struct
    {
        int32_t rarity;
        int32_t weight;
    } cases[] = {{0, 50}, {1, 30}, {2, 15}, {3, 4}, {4, 1}, {5, 0}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.weight, weights[c.rarity]) << c.rarity;
}

TEST_F(SmallRecordsTest, AStoryChainGivesTheMissionAfterTheCurrentOne)
{
    Ref<StoryChainConfig> chains = NuvroEngine::ScriptableObject::CreateInstance<StoryChainConfig>();
    // Only chain A gets an array. Chain B stays null, so the query on it below takes the early
    // return for a missing chain.
    chains->ChainA = ScriptRuntime::NewArray<int32_t>(3);
    (*chains->ChainA)[0] = 10;
    (*chains->ChainA)[1] = 11;
    (*chains->ChainA)[2] = 12;
    EXPECT_EQ(11, chains->NextAfter(10, true));
    EXPECT_EQ(-1, chains->NextAfter(12, true)) << "the last has no follower";
    // An id that is nowhere in the chain gives the same -1 as the last one.
    EXPECT_EQ(-1, chains->NextAfter(7, true));
    EXPECT_EQ(-1, chains->NextAfter(10, false)) << "chain B is empty";
    NuvroEngine::Object::DestroyImmediate(chains.Get(), true);
}

TEST_F(SmallRecordsTest, ThePairDeactivatorSwitchesBothObjectsOff)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("pair"));
    Ref<NuvroEngine::GameObject> first = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("first"));
    Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    Ref<PairDeactivator> pair = host->AddComponent<PairDeactivator>();
    // Any component can stand for its object; the transform is used here, and Deactivate goes from
    // it to the game object.
    pair->First = first->transform();
    pair->Second = second->transform();
    pair->Deactivate();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    // The component sits on a third object, which must stay active because only the two referenced
    // ones are switched off.
    EXPECT_TRUE(host->activeSelf());
    for (auto* object : {host.Get(), first.Get(), second.Get()})
        NuvroEngine::Object::DestroyImmediate(object);
}
} // namespace
