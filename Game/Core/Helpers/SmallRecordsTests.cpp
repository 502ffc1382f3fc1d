// The random sound set: one name always, an empty set without drawing a number, and the
// line to play by the set's chance.

#include "Game/Core/Helpers/RandomSoundSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::RandomSoundSet;
using ScriptRuntime::Ref;

class SmallRecordsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
    }
    // Builds a set holding the given names in order. The script constructor is called by hand
    // before the first name is added, and the chance is left at what that constructor gives.
    static Ref<RandomSoundSet> Set(std::initializer_list<const char*> names)
    {
        Ref<RandomSoundSet> set = ScriptRuntime::New<RandomSoundSet>();
        set->ctor();
        for (const char* name : names)
            set->m_SoundNames->Add(System::String::New(name));
        return set;
    }
};

TEST_F(SmallRecordsTest, ASoundSetPicksEachNameAndAnEmptyOneDrawsNothing)
{
    EXPECT_FLOAT_EQ(1.0f, Set({})->Chance());
    // Seeding with 9 and reading one value gives the reference. After the same seed again, the
    // pick from the empty set must leave the generator alone, so the next value read equals the
    // reference; a single hidden draw would shift the sequence.
    NuvroEngine::Random::InitState(9);
    const float expected = NuvroEngine::Random::value();
    NuvroEngine::Random::InitState(9);
    EXPECT_EQ("", Set({})->PickRandom()->ToUtf8());
    EXPECT_FLOAT_EQ(expected, NuvroEngine::Random::value()) << "the generator was not touched";

    Ref<RandomSoundSet> one = Set({"roar"});
    // With one name, whatever number may be drawn has to map to index 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("roar", one->PickRandom()->ToUtf8());
    Ref<RandomSoundSet> three = Set({"a", "b", "c"});
    std::set<std::string> picked;
    // Forty picks make a missed name very unlikely: with even odds, one given name stays out with
    // probability (2/3)^40, about 1 in 10 million.
    for (int i = 0; i < 40; ++i)
        picked.insert(three->PickRandom()->ToUtf8());
    EXPECT_EQ(3u, picked.size());
}

TEST_F(SmallRecordsTest, ASoundSetPlaysNeverAtChanceZeroAlwaysAtOneAndNeverWhenEmpty)
{
    const struct
    {
        float chance;
        bool withLines;
        // The expected result is true only for chance 1 with lines present. The last two rows show
        // that an empty set stays silent whatever its chance is.
        bool plays;
    } cases[] = {{0.0f, true, false}, {1.0f, true, true}, {1.0f, false, false}, {0.0f, false, false}};
    // Chances 0 and 1 must not depend on the number drawn, so each row runs with three seeds.
    for (const auto& c : cases)
        for (int32_t seed : {1, 7, 123})
        {
            Ref<RandomSoundSet> set = c.withLines ? Set({"cheer"}) : Set({});
            set->m_Chance = c.chance;
            NuvroEngine::Random::InitState(seed);
            EXPECT_EQ(c.plays ? "cheer" : "", set->PickToPlay()->ToUtf8()) << c.chance << " " << c.withLines << " " << seed;
        }
    // Same reseeding check as for PickRandom, here for PickToPlay, which could otherwise use up a
    // number on the chance before it finds the set empty.
    NuvroEngine::Random::InitState(9);
    const float expected = NuvroEngine::Random::value();
    NuvroEngine::Random::InitState(9);
    Ref<RandomSoundSet> empty = Set({});
    empty->PickToPlay();
    EXPECT_FLOAT_EQ(expected, NuvroEngine::Random::value()) << "an empty set draws no chance";
}
} // namespace
