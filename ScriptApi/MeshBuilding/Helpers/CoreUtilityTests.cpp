// The package's generic array, list and search helpers on script arrays and lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace
{
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::CoreUtility;
using Nuvro::MeshBuilding::ListRef;
using Nuvro::MeshBuilding::SearchRange;
using ScriptRuntime::Ref;

// Every test body runs between InitializeDomain and Shutdown, so the script objects it makes stay
// local to it. The static helpers turn plain vectors into script arrays or lists and back, which
// lets expectations compare ordinary std values; being static, they can also be called from
// lambdas that capture nothing.
class MeshBuildingCoreUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Core Utility Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }

    static ArrayRef<int32_t> Ints(const std::vector<int32_t>& values)
    {
        ArrayRef<int32_t> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = values[i];
        return array;
    }
    static std::vector<int32_t> Values(const ArrayRef<int32_t>& array) { return std::vector<int32_t>(array->begin(), array->end()); }
    static ArrayRef<Ref<System::String>> Words(const std::vector<std::string>& words)
    {
        ArrayRef<Ref<System::String>> array = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(words.size()));
        for (size_t i = 0; i < words.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = System::String::New(words[i]);
        return array;
    }
    // The separator goes in only once some text exists, so {"A", "C"} gives "A C" with no blank at
    // either end. Each element is dereferenced, so an array with a missing element must not come
    // here.
    static std::string Joined(const ArrayRef<Ref<System::String>>& array)
    {
        std::string text;
        for (const Ref<System::String>& word : *array.Get())
            text += (text.empty() ? "" : " ") + word->ToUtf8();
        return text;
    }
    static ListRef<int32_t> IntList(const std::vector<int32_t>& values)
    {
        ListRef<int32_t> list = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        for (int32_t value : values)
            list->Add(value);
        return list;
    }
};

TEST_F(MeshBuildingCoreUtilityTest, AppendAndConcatenateMakeNewArrays)
{
    ArrayRef<int32_t> empty = Ints({});
    // Appending to an empty array gives a new array of one, and the source still has length 0
    // afterwards.
    EXPECT_EQ(std::vector<int32_t>{7}, Values(CoreUtility::Add(empty, 7)));
    EXPECT_EQ(0, empty->Length());
    EXPECT_EQ(std::vector<int32_t>{}, Values(CoreUtility::Concat(empty, Ints({}))));
    ArrayRef<int32_t> first = Ints({1, 2});
    ArrayRef<int32_t> joined = CoreUtility::AddRange(first, Ints({3}));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Values(joined));
    // Compares addresses, not contents: the result must be another array object than the first
    // argument.
    EXPECT_NE(first.Get(), joined.Get());
}

TEST_F(MeshBuildingCoreUtilityTest, MissingArraysRaiseTheirErrors)
{
    // One call and the full type name of the error it must raise; an empty name means the call
    // must raise nothing.
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // Positions just past the end and below zero are both outside: 2 for a length of 2, and -1
    // even when it follows the valid 0. A missing argument gives different errors by helper:
    // AddRange names an argument error, Concat raises the null-reference one.
    const Case cases[] = {
        {"AddRange first missing", [] { CoreUtility::AddRange(ArrayRef<int32_t>(), ArrayRef<int32_t>()); }, "System.ArgumentNullException"},
        {"AddRange second missing", [] { CoreUtility::AddRange(Ints({1}), ArrayRef<int32_t>()); }, "System.ArgumentNullException"},
        {"Concat missing", [] { CoreUtility::Concat(Ints({1}), ArrayRef<int32_t>()); }, "System.NullReferenceException"},
        {"RemoveAt outside", [] { CoreUtility::RemoveAt(Ints({1, 2}), 2); }, "System.IndexOutOfRangeException"},
        {"RemoveAt empty", [] { CoreUtility::RemoveAt(Ints({}), 0); }, "System.IndexOutOfRangeException"},
        {"RemoveAt several outside", [] { CoreUtility::RemoveAt(Ints({1, 2}), std::vector<int32_t>{0, -1}); }, "System.IndexOutOfRangeException"},
        {"select outside", [] { CoreUtility::ValuesWithIndexes(Ints({1, 2}), Ints({0, 2})); }, "System.IndexOutOfRangeException"},
        {"select from list outside", [] { CoreUtility::ValuesWithIndexes(IntList({1}), std::vector<int32_t>{1}); }, "System.IndexOutOfRangeException"},
        {"all indexes of a missing value", [] { CoreUtility::AllIndexesOf(Words({"a"}), Ref<System::String>()); }, ""},
        {"all indexes over a missing element", [] {
             // The hole sits before the match, so the search meets it first. Looking for a missing
             // value is no error, but a missing element is, which is how ElementEquals behaves
             // when the array's element is its first argument.
             ArrayRef<Ref<System::String>> holed = Words({"a", "b"});
             (*holed.Get())[0] = nullptr;
             CoreUtility::AllIndexesOf(holed, System::String::New("b"));
         }, "System.NullReferenceException"},
        {"fill negative", [] { CoreUtility::Fill(0, -1); }, "System.OverflowException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, ScriptRuntime::ScriptExceptionRaisedBy(c.call)) << c.name;

    // The table checks only the type of the error, so these two calls also check which parameter
    // it names. The cast to ArgumentException is unchecked and relies on the type the table rows
    // above expect.
    try
    {
        CoreUtility::AddRange(Ints({1}), ArrayRef<int32_t>());
        FAIL();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        EXPECT_EQ("range", static_cast<System::ArgumentException*>(exception.GetException())->m_ParamName->ToUtf8());
    }
    // The second array is present here, so the error can only be about the first.
    try
    {
        CoreUtility::AddRange(ArrayRef<int32_t>(), Ints({1}));
        FAIL();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        EXPECT_EQ("array", static_cast<System::ArgumentException*>(exception.GetException())->m_ParamName->ToUtf8());
    }
}

TEST_F(MeshBuildingCoreUtilityTest, RemoveAndSelectByPositions)
{
    ArrayRef<Ref<System::String>> letters = Words({"A", "B", "C", "D"});
    // Positions may come in any order and refer to the array as it was passed: 3 and 1 take out D
    // and B.
    EXPECT_EQ("A C", Joined(CoreUtility::RemoveAt(letters, std::vector<int32_t>{3, 1})));
    // A repeated position counts once. Removing one after the other would take B and then C,
    // leaving "A D".
    EXPECT_EQ("A C D", Joined(CoreUtility::RemoveAt(letters, std::vector<int32_t>{1, 1})));
    EXPECT_EQ("A B D", Joined(CoreUtility::RemoveAt(letters, 2)));
    // The three removals above all started from the same array, which must still hold its four
    // letters.
    EXPECT_EQ("A B C D", Joined(letters));
    // Selection follows the order of the indexes and keeps repeats, unlike removal: 2, 0, 2 gives
    // C, A, C.
    EXPECT_EQ("C A C", Joined(CoreUtility::ValuesWithIndexes(Words({"A", "B", "C"}), Ints({2, 0, 2}))));

    ListRef<int32_t> selected = CoreUtility::ValuesWithIndexes(IntList({10, 20, 30}), std::vector<int32_t>{2, 2, 0});
    EXPECT_EQ((std::vector<int32_t>{30, 30, 10}), std::vector<int32_t>(selected->begin(), selected->end()));

    ArrayRef<int32_t> fives = Ints({5, 7, 5});
    // Only the first match goes: of 5, 7, 5 the last 5 stays.
    EXPECT_EQ((std::vector<int32_t>{7, 5}), Values(CoreUtility::Remove(fives, 5)));
    // Without a match the result has equal contents but is still a new array, so writing to it
    // cannot change the source.
    ArrayRef<int32_t> unchanged = CoreUtility::Remove(fives, 9);
    EXPECT_EQ((std::vector<int32_t>{5, 7, 5}), Values(unchanged));
    EXPECT_NE(fives.Get(), unchanged.Get());

    EXPECT_EQ((std::vector<int32_t>{0, 2}), Values(CoreUtility::AllIndexesOf(fives, 5)));
    // No match gives an array of length 0, not a missing one.
    EXPECT_EQ(0, CoreUtility::AllIndexesOf(fives, 6)->Length());
    // Strings compare by their text, not by identity.
    EXPECT_EQ((std::vector<int32_t>{1}), Values(CoreUtility::AllIndexesOf(letters, System::String::New("B"))));
}

TEST_F(MeshBuildingCoreUtilityTest, FillCallsTheFunctionInOrder)
{
    // Records each index passed to the function, so the test sees the order and number of calls as
    // well as the results.
    std::vector<int32_t> calls;
    ArrayRef<int32_t> squares = CoreUtility::Fill<int32_t>(4, [&](int32_t i) {
        calls.push_back(i);
        return i * i;
    });
    EXPECT_EQ((std::vector<int32_t>{0, 1, 4, 9}), Values(squares));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), calls);
    // FillList takes the function first and the count second, the reverse of the Fill call above.
    // The capacity must equal the count, with no spare room left by growth.
    ListRef<int32_t> list = CoreUtility::FillList<int32_t>([](int32_t i) { return i + 1; }, 3);
    EXPECT_EQ(3, list->Capacity());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), std::vector<int32_t>(list->begin(), list->end()));
    Ref<System::String> shared = System::String::New("x");
    // The form that repeats a value takes the value first, then the count. Both slots refer to the
    // one string; it is not copied.
    ArrayRef<Ref<System::String>> same = CoreUtility::Fill(shared, 2);
    EXPECT_EQ(shared.Get(), (*same.Get())[0].Get());
    EXPECT_EQ(shared.Get(), (*same.Get())[1].Get());
}

TEST_F(MeshBuildingCoreUtilityTest, TextOfAnArray)
{
    // The third argument breaks the line after that many elements and the fourth limits how many
    // are shown, with -1 for no limit. The separator stays in front of the line break, so a full
    // line ends in ", ".
    EXPECT_EQ("1, 2, \n3, 4, \n5", CoreUtility::ToString(Ints({1, 2, 3, 4, 5}), ", ", 2, -1)->ToUtf8());
    // A line length of 0 means no breaks, and the limit of 2 leaves no separator after the last
    // element shown.
    EXPECT_EQ("1, 2", CoreUtility::ToString(Ints({1, 2, 3}), ", ", 0, 2)->ToUtf8());
    EXPECT_EQ("1;2;3", CoreUtility::ToString(Ints({1, 2, 3}), ";")->ToUtf8());
    ArrayRef<Ref<System::String>> holed = Words({"A", "x"});
    (*holed.Get())[1] = nullptr;
    EXPECT_EQ("A, null", CoreUtility::ToString(holed, ", ")->ToUtf8());
    // Pins only that the text of an empty array does not depend on the separator, not what that
    // text is.
    EXPECT_EQ(CoreUtility::ToString(Ints({}), ", ")->ToUtf8(), CoreUtility::ToString(Ints({}), ";")->ToUtf8());
}

TEST_F(MeshBuildingCoreUtilityTest, DistinctByKeepsItsKeysAcrossEnumerations)
{
    // The key is the first letter, so "three" is dropped because "two" already used 't'.
    Ref<Nuvro::MeshBuilding::ScriptSequence> distinct = CoreUtility::DistinctBy<Ref<System::String>, char16_t>(
        Words({"one", "two", "three"}), [](const Ref<System::String>& word) { return word->Chars()[0]; });
    // Each call asks the same sequence for an enumerator, so whatever the sequence itself
    // remembers carries over from one call to the next.
    auto enumerate = [&] {
        std::string text;
        ScriptRuntime::IEnumerator enumerator = distinct->GetEnumerator();
        while (enumerator->MoveNext())
            text += (text.empty() ? "" : " ") + static_cast<System::String*>(enumerator->get_Current().Get())->ToUtf8();
        return text;
    };
    EXPECT_EQ("one two", enumerate());
    // The keys 'o' and 't' are still known from the first pass, so every word now counts as a
    // duplicate and nothing comes out.
    EXPECT_EQ("", enumerate());
}

TEST_F(MeshBuildingCoreUtilityTest, DistinctByIsLazy)
{
    int32_t keys = 0;
    Ref<Nuvro::MeshBuilding::ScriptSequence> distinct = CoreUtility::DistinctBy<int32_t, int32_t>(Ints({1, 2, 3}), [&](const int32_t& value) {
        ++keys;
        return value;
    });
    // Building the sequence must not call the key function; the first MoveNext then calls it for
    // one element only.
    EXPECT_EQ(0, keys);
    ScriptRuntime::IEnumerator enumerator = distinct->GetEnumerator();
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(1, keys);
    EXPECT_EQ(1, *static_cast<int32_t*>(ScriptRuntime::Unbox(enumerator->get_Current().Get())));
}

TEST_F(MeshBuildingCoreUtilityTest, ArrayMatching)
{
    // The expected indexes apply to misses too: indexA then ends at the length of a, and indexB at
    // -1.
    struct Case
    {
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool found;
        int32_t indexA;
        int32_t indexB;
    };
    // The order of a decides which common element is first: with {4, 7, 9} and {9, 4} it is 4, at
    // 0 and 1, although b starts with 9.
    const Case cases[] = {
        {{4, 7, 9}, {9, 4}, true, 0, 1},
        {{}, {1}, false, 0, -1},
        {{1, 2}, {}, false, 2, -1},
        {{3, 7}, {1, 7}, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        // 99 is no expected result, so an output left unwritten on a miss would show up.
        int32_t indexA = 99;
        int32_t indexB = 99;
        EXPECT_EQ(c.found, CoreUtility::FirstCommonElement(Ints(c.a), Ints(c.b), &indexA, &indexB));
        EXPECT_EQ(c.indexA, indexA);
        EXPECT_EQ(c.indexB, indexB);
        EXPECT_EQ(c.found, CoreUtility::ContainsAny(Ints(c.a), Ints(c.b)));
    }

    // A missing array differs from an empty one, yet two missing arrays are equal.
    EXPECT_FALSE(CoreUtility::ArraysEqual(ArrayRef<Ref<System::String>>(), Words({})));
    EXPECT_TRUE(CoreUtility::ArraysEqual(ArrayRef<Ref<System::String>>(), ArrayRef<Ref<System::String>>()));
    EXPECT_TRUE(CoreUtility::ArraysEqual(Words({}), Words({})));
    EXPECT_TRUE(CoreUtility::ArraysEqual(Words({"a", "b"}), Words({"a", "b"})));
    EXPECT_FALSE(CoreUtility::ArraysEqual(Words({"a", "b"}), Words({"a", "c"})));
    EXPECT_FALSE(CoreUtility::ArraysEqual(Words({"a"}), Words({"a", "b"})));
    ArrayRef<Ref<System::String>> holed = Words({"a"});
    (*holed.Get())[0] = nullptr;
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { CoreUtility::ArraysEqual(holed, Words({"a"})); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { CoreUtility::ContainsAny(ArrayRef<int32_t>(), Ints({1})); }));
}

TEST_F(MeshBuildingCoreUtilityTest, NearestIndexPriorToValue)
{
    struct Case
    {
        std::vector<int32_t> list;
        int32_t value;
        int32_t expected;
    };
    // An empty list, or a value below the first element, gives -1, and a value above the last
    // gives the last index. An exact match may give its own index or the one before: in {1, 5, 9}
    // the value 5 gives 1 and so does 9, and 4 in {1, 2, 3, 4, 10} gives 2. A change to the search
    // has to keep these exact results.
    const Case cases[] = {
        {{}, 3, -1},
        {{1, 5, 9}, 0, -1},
        {{1, 5, 9}, 1, 0},
        {{1, 5, 9}, 3, 0},
        {{1, 5, 9}, 5, 1},
        {{1, 5, 9}, 7, 1},
        {{1, 5, 9}, 9, 1},
        {{1, 5, 9}, 10, 2},
        {{1, 2, 3, 4, 10}, 4, 2},
        {{4}, 4, 0},
        {{4}, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CoreUtility::NearestIndexPriorToValue(*IntList(c.list).Get(), c.value)) << "value " << c.value;
}

TEST_F(MeshBuildingCoreUtilityTest, IndexOfList)
{
    ListRef<ListRef<int32_t>> lists = ScriptRuntime::New<System::Collections::Generic::List<ListRef<int32_t>>>();
    lists->Add(IntList({1, 2}));
    lists->Add(IntList({3}));
    lists->Add(IntList({3, 4}));
    // The value 3 is in the lists at 1 and 2; the first of them wins.
    EXPECT_EQ(1, CoreUtility::IndexOfList(lists, 3));
    EXPECT_EQ(-1, CoreUtility::IndexOfList(lists, 5));
    // The missing list is last, so the search has to be for an absent value, here 5, to get as far
    // as reaching it.
    lists->Add(ListRef<int32_t>());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { CoreUtility::IndexOfList(lists, 5); }));
}

TEST_F(MeshBuildingCoreUtilityTest, SearchRangeAndActionResults)
{
    // Ends that are one apart leave nothing between them, so the range is no longer valid; 3 to 5
    // still has 4 in the middle.
    EXPECT_FALSE(SearchRange::New(3, 4).Valid());
    EXPECT_TRUE(SearchRange::New(3, 5).Valid());
    EXPECT_EQ(4, SearchRange::New(3, 5).Center());
    // Half of -3 is rounded toward zero, giving -1 and not -2.
    EXPECT_EQ(-1, SearchRange::New(0, -3).Center());
    EXPECT_TRUE(Nuvro::MeshBuilding::ActionResult::Success()->IsSuccess());
    EXPECT_EQ("", Nuvro::MeshBuilding::ActionResult::Success()->notification->ToUtf8());
    EXPECT_FALSE(Nuvro::MeshBuilding::ActionResult::NoSelection()->IsSuccess());
    EXPECT_FALSE(Nuvro::MeshBuilding::ActionResult::UserCanceled()->IsSuccess());
    // Each call makes a new result object, so results must be told apart by IsSuccess and not by
    // address.
    EXPECT_NE(Nuvro::MeshBuilding::ActionResult::Success().Get(), Nuvro::MeshBuilding::ActionResult::Success().Get());
}
} // namespace
