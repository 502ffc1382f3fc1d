// The list operations (pops at both ends, the empty pop that only logs, random picks and
// a seeded shuffle) and the two-level dictionary's inner dictionaries made once.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Helpers/ListExtensions.h"
#include "Game/Core/Helpers/NestedDictionary.h"
#include "Game/Core/Helpers/TypedLists/SavedCopies.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::ListExtensions;
using ScriptRuntime::Ref;
using TextList = System::Collections::Generic::List<Ref<System::String>>;
using NumberList = System::Collections::Generic::List<int32_t>;

// Registers the random internal calls on top of the script loop, because RandomElement draws from
// the engine's Random. Texts and Contents convert between script lists and std::string vectors, so
// that expectations compare text and not references.
class GenericHelpersTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
    }
    static Ref<TextList> Texts(const std::vector<std::string>& texts)
    {
        Ref<TextList> list = ScriptRuntime::New<TextList>();
        for (const std::string& text : texts)
            list->Add(System::String::New(text));
        return list;
    }
    // Reads every element through its reference, so it is meant for lists without null strings.
    static std::vector<std::string> Contents(const Ref<TextList>& list)
    {
        std::vector<std::string> texts;
        for (Ref<System::String>& text : *list.Get())
            texts.push_back(text->ToUtf8());
        return texts;
    }
};

TEST_F(GenericHelpersTest, PopsTakeTheirEndAndLeaveTheRest)
{
    Ref<TextList> list = Texts({"a", "b", "c"});
    EXPECT_EQ("c", ListExtensions::PopLast(list)->ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Contents(list));
    // PopLast has taken "c" from the first list, so PopFirst gets a full one.
    list = Texts({"a", "b", "c"});
    EXPECT_EQ("a", ListExtensions::PopFirst(list)->ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), Contents(list));
    // These two only read, so both see the "b", "c" that PopFirst left.
    EXPECT_EQ("b", ListExtensions::FirstOrDefault(list)->ToUtf8());
    EXPECT_EQ("c", ListExtensions::LastOrDefault(list)->ToUtf8());

    Ref<NumberList> numbers = ScriptRuntime::New<NumberList>();
    EXPECT_EQ(0, ListExtensions::PopLast(numbers)) << "a value type's default";
    numbers->Add(7);
    EXPECT_EQ(7, ListExtensions::PopLast(numbers));
    // A 0 from PopLast can mean an empty list as well as a stored 0, so the count is what shows
    // that the 7 was removed.
    EXPECT_EQ(0, numbers->Count());
}

TEST_F(GenericHelpersTest, EmptyListsGiveTheDefaultAndOnlyPopFirstLogs)
{
    Ref<TextList> empty = Texts({});
    // The capture starts before the calls it has to count. The silent operations run first and are
    // checked against an empty log, so that the single record found later can only come from
    // PopFirst.
    LogCapture log;
    EXPECT_EQ(nullptr, ListExtensions::FirstOrDefault(empty).Get());
    EXPECT_EQ(nullptr, ListExtensions::LastOrDefault(empty).Get());
    EXPECT_EQ(nullptr, ListExtensions::PopLast(empty).Get());
    EXPECT_EQ(nullptr, ListExtensions::RandomElement(empty).Get());
    EXPECT_TRUE(log.Records().empty());
    // An empty name means that nothing was raised. The lambda checks the returned default as well,
    // so one call covers the result, the missing throw and the one log record.
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { EXPECT_EQ(nullptr, ListExtensions::PopFirst(empty).Get()); })) << "nothing is thrown";
    EXPECT_EQ(1u, log.Records().size()) << "the exception is logged";

    // Both calls meet the null test in Checked; Shuffle reaches it in its loop's initialiser,
    // before any index is drawn.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { ListExtensions::PopLast(Ref<TextList>()); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { ListExtensions::Shuffle(Ref<TextList>()); }));
}

// A replayed run's shuffles: each new run of the script runtime seeds the generator from
// the run seed, so that every run shuffles alike.
TEST_F(GenericHelpersTest, WithARunSeedEachRunShufflesAlike)
{
    // This only stores the seed. The generator takes it up at the first shuffle after the runtime
    // generation has changed.
    ListExtensions::SetRunSeed(23);
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run)
    {
        // A new generation makes the generator's stamp stale, so the next shuffle seeds it with 23
        // again. Without this step the second shuffle would continue the first one's number
        // sequence and give another order.
        ScriptRuntime::g_RuntimeGeneration.fetch_add(1);
        Ref<TextList> shuffled = Texts({"a", "b", "c", "d", "e", "f", "g", "h"});
        ListExtensions::Shuffle(shuffled);
        runs.push_back(Contents(shuffled));
    }
    // The run seed is static and outlives the test; left set, it would seed the generators of
    // later generations too.
    ListExtensions::ClearRunSeed();
    EXPECT_EQ(runs[0], runs[1]);
    // Seeding directly with the same number has to give the order of runs[0], which shows that the
    // run seed reaches the generator unchanged.
    ListExtensions::ResetShuffleGenerator(23);
    Ref<TextList> seeded = Texts({"a", "b", "c", "d", "e", "f", "g", "h"});
    ListExtensions::Shuffle(seeded);
    EXPECT_EQ(runs[0], Contents(seeded)) << "the run seed is the generator's seed";
}

TEST_F(GenericHelpersTest, ASeededShuffleRepeatsAndKeepsEveryElement)
{
    // The reset also stamps the current generation, so the shuffle that follows uses this seed and
    // does not seed afresh.
    ListExtensions::ResetShuffleGenerator(17);
    Ref<TextList> first = Texts({"a", "b", "c", "d", "e", "f"});
    ListExtensions::Shuffle(first);
    ListExtensions::ResetShuffleGenerator(17);
    Ref<TextList> second = Texts({"a", "b", "c", "d", "e", "f"});
    ListExtensions::Shuffle(second);
    EXPECT_EQ(Contents(first), Contents(second));
    // Sorting removes the order, so equality with the input shows that no element was lost or
    // doubled.
    std::vector<std::string> sorted = Contents(first);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), sorted);

    // One element or none does not enter the shuffle's loop, which needs n of at least 2, so no
    // number is drawn.
    Ref<TextList> one = Texts({"only"});
    ListExtensions::Shuffle(one);
    EXPECT_EQ((std::vector<std::string>{"only"}), Contents(one));
    ListExtensions::Shuffle(Texts({}));

    // RandomElement uses the engine's generator, not the shuffle's, so it is seeded separately.
    // With 40 even draws from three elements the chance of missing one is about 3 in 10 million,
    // and the fixed seed makes the outcome repeatable.
    NuvroEngine::Random::InitState(5);
    std::set<std::string> picked;
    Ref<TextList> three = Texts({"x", "y", "z"});
    for (int i = 0; i < 40; ++i)
        picked.insert(ListExtensions::RandomElement(three)->ToUtf8());
    EXPECT_EQ((std::set<std::string>{"x", "y", "z"}), picked);
}

TEST_F(GenericHelpersTest, ASavedArrayOrListCopiesIntoOneOfItsOwnAndNullStaysNull)
{
    Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(3);
    (*array.Get())[1] = 7;
    Ref<ScriptRuntime::Array<int32_t>> arrayCopy = Game::Core::CopyOfSaved(array);
    ASSERT_NE(array.Get(), arrayCopy.Get());
    ASSERT_EQ(3, arrayCopy->Length());
    (*array.Get())[1] = 8;
    EXPECT_EQ(7, (*arrayCopy.Get())[1]) << "the copy keeps what it was given";

    Ref<TextList> texts = Texts({"a", "b"});
    Ref<TextList> textsCopy = Game::Core::CopyOfSaved(texts);
    // Only the source grows to three elements; the copy has a list of its own and stays at two.
    texts->Add(System::String::New("c"));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Contents(textsCopy));
    EXPECT_EQ((*texts.Get())[0].Get(), (*textsCopy.Get())[0].Get()) << "elements are shared, not copied";

    // The null references are typed so that the array form and the list form are each exercised.
    EXPECT_EQ(nullptr, Game::Core::CopyOfSaved(Ref<ScriptRuntime::Array<int32_t>>()).Get());
    EXPECT_EQ(nullptr, Game::Core::CopyOfSaved(Ref<NumberList>()).Get());
}

TEST_F(GenericHelpersTest, GetOrCreateMakesOneInnerDictionaryPerKey)
{
    Game::Core::NestedDictionary<int32_t, int32_t, int32_t> nested;
    EXPECT_FALSE(nested.ContainsKey(1, 2));
    auto inner = nested.GetOrCreate(1);
    ASSERT_NE(nullptr, inner.Get());
    EXPECT_EQ(0, inner->Count());
    EXPECT_EQ(inner.Get(), nested.GetOrCreate(1).Get());
    EXPECT_EQ(1, nested.Dictionary().Count());
    // Added through the returned reference and then found through the outer dictionary:
    // GetOrCreate hands out the stored inner dictionary itself.
    inner->Add(2, 20);
    EXPECT_TRUE(nested.ContainsKey(1, 2));
    // First a missing inner key under a known outer key, then an outer key that was never made.
    EXPECT_FALSE(nested.ContainsKey(1, 3));
    EXPECT_FALSE(nested.ContainsKey(2, 2));
}
} // namespace
