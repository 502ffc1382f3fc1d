// The shared configuration list: its entries found first in list order, its running
// numbers, and a new entry's defaults in the field order the assets are read in.

#include "Game/App/SharedConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/EntryData.h"
#include "Game/Core/Services/ScriptAssetTestFixture.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"

namespace
{
using namespace Game::Core;
using ScriptRuntime::Ref;

// Adds nothing to the asset fixture; it gives these tests their own suite name and the fixture's
// Make.
class SharedConfigTest : public ScriptAssetTest
{
};

// Covers the lookups, with two entries that share a number and a key, so that list order alone
// decides which one is found.
TEST_F(SharedConfigTest, SharedConfigEntriesAreFoundFirstInListOrderAndNumbersRun)
{
    Ref<SharedConfig> config = Make<SharedConfig>();
    EXPECT_EQ(0, config->NextNumber());
    EXPECT_EQ(1, config->NextNumber());
    // The list is still null here, since the config's constructor sets just the running number.
    // The lookup must raise the script exception rather than return null.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { config->GetEntry(1); })) << "no list";

    config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<SharedConfigEntry>>>();
    // Appends an entry with the four searched values and returns it, so that the checks can
    // compare object identity instead of contents.
    auto add = [&](int32_t number, int32_t altNumber, const char* key, const char* name) {
        Ref<SharedConfigEntry> entry = Make<SharedConfigEntry>();
        entry->number = number;
        entry->altNumber = altNumber;
        entry->key = System::String::New(key);
        entry->name = System::String::New(name);
        config->entries->Add(entry);
        return entry;
    };
    // Both entries have number 4 and key "intro", but their second numbers and names differ.
    // GetEntry(4) and FindByKey must give the first, while 11 and "Beta" reach the second.
    Ref<SharedConfigEntry> first = add(4, 10, "intro", "Alpha");
    Ref<SharedConfigEntry> second = add(4, 11, "intro", "Beta");
    EXPECT_EQ(first.Get(), config->GetEntry(4).Get());
    EXPECT_EQ(second.Get(), config->FindByAltNumber(11).Get());
    EXPECT_EQ(first.Get(), config->FindByKey("intro").Get());
    EXPECT_EQ(second.Get(), config->FindByName("Beta").Get());
    // No match gives null and raises nothing, unlike a missing list. The key "Intro" fails against
    // "intro", so the comparison minds case.
    EXPECT_EQ(nullptr, config->GetEntry(5).Get());
    EXPECT_EQ(nullptr, config->FindByKey("Intro").Get());
    EXPECT_EQ(nullptr, config->FindByName("Gamma").Get());

    EXPECT_EQ(-1, first->valueA);
    EXPECT_EQ(-1, first->valueB);
    EXPECT_FLOAT_EQ(0.12f, first->offsetA.y);
    EXPECT_FLOAT_EQ(1.0f, first->textColor.r);
    EXPECT_FLOAT_EQ(0.0f, first->outlineColor.r);
    // The counter starts at -1 and is raised before it is returned, hence 0.
    EXPECT_EQ(0, first->NextCounter());
}

// Covers the constructor and the registration together: what a new entry owns, and the order of
// its registered fields.
TEST_F(SharedConfigTest, ANewConfigEntryHasItsOwnEmptyListsAndSettingsInTheFieldOrderTheAssetsAreReadIn)
{
    Ref<SharedConfigEntry> entry = Make<SharedConfigEntry>();
    // A second entry shows that lists and settings are made per object; a shared instance would
    // pass the null checks but fail the identity ones.
    Ref<SharedConfigEntry> other = Make<SharedConfigEntry>();
    for (const Ref<System::String>& text : {entry->primaryText, entry->secondaryText, entry->textC, entry->textD, entry->textE})
    {
        ASSERT_NE(nullptr, text.Get());
        EXPECT_EQ("", text->ToUtf8());
    }
    EXPECT_EQ(SharedConfigEntry::kInitialLabel, entry->labelText->ToUtf8());
    EXPECT_EQ(-1, entry->numberA);
    EXPECT_EQ(-1, entry->numberB);
    EXPECT_EQ(-1, entry->numberC);
    ASSERT_NE(nullptr, entry->listA.Get());
    ASSERT_NE(nullptr, entry->listD.Get());
    EXPECT_NE(entry->listA.Get(), entry->listD.Get());
    EXPECT_NE(entry->listA.Get(), other->listA.Get()) << "every entry makes its own lists";
    // The sum is zero only if the four counts are, as a count cannot be negative.
    EXPECT_EQ(0, entry->listA->Count() + entry->listB->Count() + entry->listC->Count() + entry->listD->Count());
    ASSERT_NE(nullptr, entry->settings.Get());
    EXPECT_NE(entry->settings.Get(), other->settings.Get());
    EXPECT_EQ(nullptr, entry->refA.Get());
    EXPECT_EQ("", System::String::Utf8Of(entry->prefabPath));
    ASSERT_NE(nullptr, entry->locationPresets.Get());
    EXPECT_NE(entry->locationPresets.Get(), other->locationPresets.Get());
    EXPECT_EQ(0, entry->locationPresets->Count());

    // The names are collected as the runtime holds them, so the check sees the registration and
    // not the C++ layout.
    std::vector<std::string> order;
    for (const ScriptRuntime::Field* field : ScriptRuntime::ClassOf<SharedConfigEntry>()->fields)
        order.push_back(field->name);
    // A field added to, moved in or removed from the registration must be changed here too; the
    // vectors are compared as a whole, order included.
    const std::vector<std::string> expected = {"number", "primaryText", "secondaryText", "textC", "textD", "textE", "numberA", "numberB", "labelText",
                                               "valueC", "offsetA", "offsetB", "listA", "objectA", "listB", "listC", "valueD", "textColor",
                                               "outlineColor", "settings", "numberC", "altNumber", "key", "name", "displayNameKey", "valueA",
                                               "valueB", "counter", "refA", "refB", "listD", "refC", "prefabPath", "locationPresets"};
    EXPECT_EQ(expected, order);

    // A related record with different defaults: its number starts at 1, not -1, its text is empty,
    // and its state object is already made.
    Ref<Game::Core::EntryData> record = ScriptRuntime::New<Game::Core::EntryData>();
    EXPECT_EQ(1, record->Number);
    EXPECT_EQ("", record->Text->ToUtf8());
    EXPECT_NE(nullptr, record->State.Get());
}
} // namespace
