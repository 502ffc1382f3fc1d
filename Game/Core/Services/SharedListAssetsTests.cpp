// The shared list assets: titles by threshold (the lowest below all), the counter, the
// range table's look-up and upper bound, and the named text pairs with their default.

#include "Game/Core/Services/SharedListAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Services/ScriptAssetTestFixture.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using namespace Game::Core;
using ScriptRuntime::Ref;

// Adds the random calls to the base fixture's setup and offers builders for the list elements the
// cases need.
class SharedListAssetsTest : public ScriptAssetTest
{
protected:
    void SetUp() override
    {
        ScriptAssetTest::SetUp();
        // PickRandom ends in Random::Range, so its internal calls have to be registered before a
        // case runs.
        RegisterRandomInternalCalls();
    }
    // Extra stays unset, as none of the queries under test reads it.
    static Ref<ChoiceEntry> Choice(const char* text, int32_t value)
    {
        Ref<ChoiceEntry> entry = ScriptRuntime::New<ChoiceEntry>();
        entry->Text = System::String::New(text);
        entry->Value = value;
        return entry;
    }
    static Ref<NamedTextPairEntry> Named(const char* name, const char* firstKey, const char* firstText)
    {
        Ref<NamedTextPairEntry> entry = ScriptRuntime::New<NamedTextPairEntry>();
        entry->Name = System::String::New(name);
        entry->First = ScriptRuntime::New<TextKeyPair>();
        entry->First->Key = System::String::New(firstKey);
        entry->First->Text = System::String::New(firstText);
        // The second pair exists but has neither key nor text, so the cases check only First on
        // entries made here.
        entry->Second = ScriptRuntime::New<TextKeyPair>();
        return entry;
    }
};

// The thresholds are added as 50, 10, 200, so the expected titles come out only if TitleFor orders
// them itself.
TEST_F(SharedListAssetsTest, TitlesGoByTheHighestThresholdReachedAndTheLowestBelowAll)
{
    Ref<RandomChoiceAsset> asset = Make<RandomChoiceAsset>();
    EXPECT_EQ(5000, asset->BaseAmount);
    asset->Titles = ScriptRuntime::New<System::Collections::Generic::List<Ref<ChoiceEntry>>>();
    // The list is present but empty here; a null list would raise instead.
    EXPECT_EQ("", asset->TitleFor(10)->ToUtf8());
    for (auto [text, value] : {std::pair{"Silver", 50}, std::pair{"Bronze", 10}, std::pair{"Gold", 200}})
        asset->Titles->Add(Choice(text, value));
    // The values sit on and around the thresholds: 10 and 50 meet one exactly, 49 and 199 stay
    // just under the next, 5 lies below all and 1000 above all.
    const std::pair<int32_t, const char*> cases[] = {{5, "Bronze"}, {10, "Bronze"}, {49, "Bronze"}, {50, "Silver"}, {199, "Silver"}, {1000, "Gold"}};
    for (const auto& [value, title] : cases)
        EXPECT_EQ(title, asset->TitleFor(value)->ToUtf8()) << value;
    EXPECT_EQ("Silver", (*asset->Titles.Get())[0]->Text->ToUtf8()) << "the asset's list keeps its order";

    // The counter starts at -1 and is raised before it is returned, which makes the first result
    // 0.
    EXPECT_EQ(0, asset->NextCounter());
    EXPECT_EQ(1, asset->NextCounter());

    asset->EntriesById = ScriptRuntime::New<System::Collections::Generic::List<Ref<ChoiceEntry>>>();
    // Two entries share the id 7 to pin down that the one listed first is found.
    asset->EntriesById->Add(Choice("first seven", 7));
    asset->EntriesById->Add(Choice("second seven", 7));
    EXPECT_EQ("first seven", asset->EntryById(7)->Text->ToUtf8());
    EXPECT_EQ(nullptr, asset->EntryById(8).Get());
}

// Each value in the table of cases equals one threshold, so it selects exactly that title and the
// tag then depends on the markers alone.
TEST_F(SharedListAssetsTest, TitleTagsGoByTheFirstMarkerTheTitleHolds)
{
    Ref<RandomChoiceAsset> asset = Make<RandomChoiceAsset>();
    asset->Titles = ScriptRuntime::New<System::Collections::Generic::List<Ref<ChoiceEntry>>>();
    // Markers and tags are still null at this point; the empty title keeps them from being read.
    EXPECT_EQ("", asset->TitleTagFor(10)->ToUtf8()) << "no titles and no fallback";
    auto texts = [](std::initializer_list<const char*> items) {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        for (const char* item : items)
            list->Add(System::String::New(item));
        return list;
    };
    // The last marker has no tag beside it.
    asset->TitleMarkers = texts({"Gold", "Silver", "Bronze", "Cup"});
    // Three tags face four markers, so "Bronze Cup" gets its tag through "Bronze", while "World
    // Cup" holds only the unpaired "Cup" and falls back.
    asset->TitleTags = texts({"tag_gold", "tag_silver", "tag_bronze"});
    asset->FallbackTitleTag = System::String::New("tag_plain");
    EXPECT_EQ("tag_plain", asset->TitleTagFor(10)->ToUtf8()) << "no titles";
    for (auto [text, value] : {std::pair{"", 0}, std::pair{"Bronze Cup", 10}, std::pair{"Silver Gold", 50}, std::pair{"Champion", 200}, std::pair{"gold", 300},
                               std::pair{"World Cup", 400}})
        asset->Titles->Add(Choice(text, value));
    const std::pair<int32_t, const char*> cases[] = {
        {0, "tag_plain"}, // an empty title
        {10, "tag_bronze"},
        {50, "tag_gold"},  // the markers are tried in their order, not the title's
        {200, "tag_plain"}, // no marker
        {300, "tag_plain"}, // markers compare by case
        {400, "tag_plain"}, // a marker without a tag
    };
    for (const auto& [value, tag] : cases)
        EXPECT_EQ(tag, asset->TitleTagFor(value)->ToUtf8()) << value;
}

TEST_F(SharedListAssetsTest, RangesAreFoundInOrderAndTheUpperBoundIsAtLeastOne)
{
    Ref<RangeTable> table = Make<RangeTable>();
    EXPECT_EQ(1, table->MaxUpper());
    EXPECT_EQ(nullptr, table->Find(0).Get());
    // One set of ranges covers several rules: the last two overlap from 5 to 10, and -1 lies in
    // the gap between the first two.
    for (auto [low, high] : {std::pair{-9, -2}, std::pair{0, 10}, std::pair{5, 40}})
    {
        Ref<RangeEntry> entry = ScriptRuntime::New<RangeEntry>();
        entry->Min = low;
        entry->Max = high;
        table->Entries->Add(entry);
    }
    EXPECT_EQ(40, table->MaxUpper());
    EXPECT_EQ(0, table->Find(7)->Min) << "the first range holding the value";
    // 40 is the upper end of the last range, so this checks that the end itself counts as inside.
    EXPECT_EQ(5, table->Find(40)->Min);
    EXPECT_EQ(nullptr, table->Find(41).Get());
    EXPECT_EQ(nullptr, table->Find(-1).Get());

    Ref<RangeTable> negative = Make<RangeTable>();
    Ref<RangeEntry> below = ScriptRuntime::New<RangeEntry>();
    below->Min = -5;
    below->Max = -1;
    negative->Entries->Add(below);
    // The only range ends at -1, so the 1 comes from the floor and not from the data.
    EXPECT_EQ(1, negative->MaxUpper());
}

TEST_F(SharedListAssetsTest, NamedPairsGiveTheFirstOfANameOrTheDefault)
{
    Ref<NamedTextPairTable> table = Make<NamedTextPairTable>();
    // The constructor makes an empty list, not a null one, so the pick fails on the index and not
    // on a null reference.
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { table->PickRandom(); }));
    table->Entries->Add(Named("win", "win_key", "Win!"));
    // A second entry named "win" with another key shows which of the two a look-up takes.
    table->Entries->Add(Named("win", "other_key", "Other"));
    table->Entries->Add(Named("plain", "", "Plain text"));

    EXPECT_EQ("win_key", table->Find("win")->First->Key->ToUtf8());
    // Compares addresses: a miss must give the one shared default object, not an equal copy.
    EXPECT_EQ(NamedTextPairEntry::Default().Get(), table->Find("lose").Get());
    EXPECT_TRUE(table->Contains("plain"));
    EXPECT_FALSE(table->Contains("lose"));
    EXPECT_EQ("win_key", table->ResolveKey("win", false)->ToUtf8());
    EXPECT_EQ("Plain text", table->ResolveKey("plain", false)->ToUtf8()) << "an empty key resolves to the text";
    // Asks for the second pair, so that both halves of the default entry are known to be filled.
    EXPECT_EQ(NamedTextPairEntry::kDefaultName, table->ResolveKey("lose", true)->ToUtf8());
}
} // namespace
