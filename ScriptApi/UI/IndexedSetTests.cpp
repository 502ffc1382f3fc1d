// The UI package's indexed set: order after removals, refusals and sorting.

#include "ScriptApi/UI/IndexedSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using NuvroEngine::UI::IndexedSet;
using ScriptRuntime::ScriptExceptionRaisedBy;

// The set raises its refusals through the script runtime and one test creates System::String
// objects, so every test runs between InitializeDomain and Shutdown and leaves no domain behind
// for the next.
class UIIndexedSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("UI indexed set tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

// Fills the set through Add, which raises on a member it already has, so the items passed in must
// be distinct.
IndexedSet<std::string> SetOf(const std::vector<std::string>& items)
{
    IndexedSet<std::string> set;
    for (const std::string& item : items)
        set.Add(item);
    return set;
}

// The members in order, each checked against its mapped index.
std::vector<std::string> Members(const IndexedSet<std::string>& set)
{
    std::vector<std::string> members;
    for (int32_t i = 0; i < set.Count(); ++i)
    {
        members.push_back(set[i]);
        // Reading by index uses the list and IndexOf uses the map, so a removal or sort that
        // updated just one of the two fails here, even when the order looks right.
        EXPECT_EQ(i, set.IndexOf(set[i])) << set[i];
    }
    return members;
}

TEST_F(UIIndexedSetTest, RemovingMovesTheLastMemberIntoTheHole)
{
    IndexedSet<std::string> set = SetOf({"a", "b", "c", "d"});
    EXPECT_TRUE(set.Remove("b"));
    // "b" leaves slot 1 and "d" moves there from slot 3, so "c" keeps index 2 while "d" changes
    // from 3 to 1.
    EXPECT_EQ((std::vector<std::string>{"a", "d", "c"}), Members(set));
    EXPECT_EQ(1, set.IndexOf("d"));
    // "c" now sits in the last slot, the case where RemoveAt moves nothing and just pops the end.
    EXPECT_TRUE(set.Remove("c"));
    EXPECT_EQ((std::vector<std::string>{"a", "d"}), Members(set));
    EXPECT_FALSE(set.Remove("b"));
    EXPECT_FALSE(set.Contains("b"));
    EXPECT_EQ(-1, set.IndexOf("b"));
    // Two members are left, so 2 is the first index past the end: the upper bound is exclusive.
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptExceptionRaisedBy([&] { set.RemoveAt(2); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptExceptionRaisedBy([&] { (void)set[-1]; }));
}

TEST_F(UIIndexedSetTest, RemoveAllTestsAFilledSlotAgain)
{
    // Every case starts from a, b, c, d. For "the last two", removing "c" at slot 2 brings "d"
    // into slot 2; a loop that stepped on after a removal would skip "d" and leave it in the set.
    // For "a", "d" fills slot 0, is tested there and stays, which gives d, b, c.
    const struct
    {
        const char* what;
        bool (*accepts)(const std::string&);
        std::vector<std::string> left;
    } cases[] = {
        {"every one", [](const std::string&) { return true; }, {}},
        {"the last two", [](const std::string& s) { return s == "c" || s == "d"; }, {"a", "b"}},
        {"b or d", [](const std::string& s) { return s == "b" || s == "d"; }, {"a", "c"}},
        {"a", [](const std::string& s) { return s == "a"; }, {"d", "b", "c"}},
        {"none", [](const std::string&) { return false; }, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases)
    {
        IndexedSet<std::string> set = SetOf({"a", "b", "c", "d"});
        set.RemoveAll(c.accepts);
        EXPECT_EQ(c.left, Members(set)) << c.what;
    }
}

TEST_F(UIIndexedSetTest, ItemSetAddUniqueAndRefusalsThatChangeNothing)
{
    IndexedSet<std::string> set = SetOf({"a", "b", "c"});
    // Replacing the element at slot 1 must also drop "b" from the map, or Contains would still
    // find a member the list no longer has.
    set.Set(1, "x");
    EXPECT_EQ((std::vector<std::string>{"a", "x", "c"}), Members(set));
    EXPECT_FALSE(set.Contains("b"));
    EXPECT_EQ(1, set.IndexOf("x"));

    EXPECT_FALSE(set.AddUnique("a"));
    EXPECT_TRUE(set.AddUnique("d"));
    // Add checks the map before it touches the list, so the refused "c" leaves no second entry;
    // the Members call below confirms it.
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { set.Add("c"); }));
    EXPECT_EQ("System.NotSupportedException", ScriptExceptionRaisedBy([&] { set.Insert(0, "e"); }));
    EXPECT_EQ("System.NotImplementedException", ScriptExceptionRaisedBy([&] { set.GetEnumerator(); }));
    EXPECT_EQ((std::vector<std::string>{"a", "x", "c", "d"}), Members(set));

    // Four members copied from index 1 fill slots 1 to 4 of the six. From index 3 just three slots
    // remain, so that copy is refused.
    std::string copied[6];
    set.CopyTo(copied, 6, 1);
    EXPECT_EQ("a", copied[1]);
    EXPECT_EQ("d", copied[4]);
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { set.CopyTo(copied, 6, 3); }));
    set.Clear();
    EXPECT_EQ(0, set.Count());
    EXPECT_FALSE(set.Contains("a"));
}

TEST_F(UIIndexedSetTest, NullElementsAreRefused)
{
    IndexedSet<ScriptRuntime::Ref<System::String>> set;
    ScriptRuntime::Ref<System::String> none;
    ScriptRuntime::Ref<System::String> text = System::String::New("a");
    set.Add(text);
    EXPECT_EQ("System.ArgumentNullException", ScriptExceptionRaisedBy([&] { set.Add(none); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptExceptionRaisedBy([&] { set.AddUnique(none); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptExceptionRaisedBy([&] { set.Remove(none); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptExceptionRaisedBy([&] { set.Contains(none); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptExceptionRaisedBy([&] { set.IndexOf(none); }));
    // The refused calls have neither added nor removed anything: "text" is still the single
    // member.
    EXPECT_EQ(1, set.Count());
    // Members are told apart by identity, not by text.
    EXPECT_TRUE(set.AddUnique(System::String::New("a")));
    // A second string with the same text became a member of its own, and the first is still found
    // at its own index.
    EXPECT_EQ(0, set.IndexOf(text));
}

TEST_F(UIIndexedSetTest, SortingRemapsEveryIndexAndSurvivesAnInconsistentComparison)
{
    IndexedSet<std::string> set = SetOf({"d", "b", "a", "c"});
    // compare answers with a negative, zero or positive number, the form of comparison that Sort
    // expects.
    set.Sort([](const std::string& x, const std::string& y) { return x.compare(y); });
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Members(set));

    // NaN keys make the comparison no order at all; the sort still keeps every member.
    IndexedSet<int32_t> numbers;
    // Keys are looked up by the member's value, not by its place in the list, so they stay valid
    // while the sort moves the members.
    std::vector<float> keys;
    for (int32_t i = 0; i < 200; ++i)
    {
        numbers.Add(i);
        keys.push_back(i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>((i * 37) % 101));
    }
    numbers.Sort([&](int32_t x, int32_t y) {
        const float a = keys[static_cast<size_t>(x)];
        const float b = keys[static_cast<size_t>(y)];
        // Both tests are false for NaN, so a NaN key counts as equal to any other: 5 equals NaN
        // and NaN equals 9, yet 5 is below 9.
        return a < b ? -1 : (a > b ? 1 : 0);
    });
    // Together with the loop below this shows that no member was lost or doubled. A doubled member
    // would be mapped to its later index, so the check at its earlier index would fail.
    ASSERT_EQ(200, numbers.Count());
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(i, numbers.IndexOf(numbers[i]));
}
} // namespace
