// Key bindings and their text forms.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/MeshBuilding/Helpers/Shortcut.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using ScriptRuntime::Ref;

// Runs each test in its own script domain with a fake log call, so warnings land in m_Log where a
// test can count and read them.
class MeshBuildingShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes up before the fakes are installed, and TearDown undoes the two in
        // reverse order.
        ScriptRuntime::InitializeDomain("Shortcut Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
    }
    void TearDown() override
    {
        // Released here, while m_Log still exists, because the fake log call was given that
        // vector's address.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    static Ref<Shortcut> Parse(const char* text) { return ScriptRuntime::New<Shortcut>(System::String::New(text)); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
};

TEST_F(MeshBuildingShortcutTest, OneBindingFromItsText)
{
    // The rows cover a complete binding, a key that is no number, a key with a leading blank
    // beside modifiers that are no number, and a text with two parts. Only the last warns, since
    // the others have all four parts.
    const struct
    {
        const char* text;
        const char* action;
        const char* description;
        int32_t key, modifiers;
        bool warns;
    } cases[] = {
        {"a-b-120-2", "a", "b", 120, 2, false},
        {"a-b-x-2", "a", "b", 0, 2, false},
        {"a-b- 7-y", "a", "b", 7, 0, false},
        {"a-b", "a", "b", 0, 0, true},
    };
    for (const auto& c : cases)
    {
        // Emptied for each row, so that the count below belongs to this text alone.
        m_Log.clear();
        Ref<Shortcut> made = Parse(c.text);
        EXPECT_EQ(c.action, System::String::Utf8Of(made->action)) << c.text;
        EXPECT_EQ(c.description, System::String::Utf8Of(made->description)) << c.text;
        EXPECT_EQ(c.key, made->key) << c.text;
        EXPECT_EQ(c.modifiers, made->eventModifiers) << c.text;
        // An assertion rather than an expectation, because the next check reads m_Log[0] and must
        // not run on an empty log.
        ASSERT_EQ(c.warns ? 1u : 0u, m_Log.size()) << c.text;
        if (c.warns)
        {
            EXPECT_NE(std::string::npos, m_Log[0].find(c.text)) << "the warning quotes the text: " << m_Log[0];
        }
    }
}

TEST_F(MeshBuildingShortcutTest, ListsDefaultsAndLookups)
{
    // Key and modifiers of each default in list order. The order is part of what is checked,
    // because lookups return the first match.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{27, 0}, {103, 0}, {104, 0}, {116, 0}, {111, 0}, {99, 0}, {109, 0},
                                                               {98, 0}, {112, 0}, {106, 8}, {8, 64}, {104, 0}, {106, 0}, {107, 0}};
    // A null text and a two-character one both fall below the three-character limit and must yield
    // the same defaults.
    for (const char* text : {static_cast<const char*>(nullptr), "ab"})
    {
        ArrayRef<Ref<Shortcut>> defaults = Shortcut::ParseShortcuts(text != nullptr ? System::String::New(text) : nullptr);
        ASSERT_EQ(14, defaults->Length());
        for (int32_t i = 0; i < 14; ++i)
        {
            EXPECT_EQ(expected[static_cast<size_t>(i)].first, (*defaults.Get())[i]->key) << i;
            EXPECT_EQ(expected[static_cast<size_t>(i)].second, (*defaults.Get())[i]->eventModifiers) << i;
        }
        // Key 104 without modifiers stands at indexes 2 and 11, and the lower one must win.
        EXPECT_EQ(2, Shortcut::IndexOf(defaults, 104, 0)) << "the first of two equal bindings";
        // Modifiers are compared exactly, so adding Shift (1) to a bound key finds nothing.
        EXPECT_EQ(-1, Shortcut::IndexOf(defaults, 104, 1));
    }

    // Written and read back; a "*" in an action is dropped, so the list still splits right.
    ArrayRef<Ref<Shortcut>> bindings = ScriptRuntime::NewArray<Ref<Shortcut>>(2);
    (*bindings.Get())[0] = ScriptRuntime::New<Shortcut>(System::String::New("gr*ow"), System::String::New("make-bigger"), 61, 1);
    (*bindings.Get())[1] = ScriptRuntime::New<Shortcut>(System::String::New("shrink"), System::String::New("smaller"), 45, 0);
    const std::string text = Shortcut::ShortcutsToString(bindings)->ToUtf8();
    // The star in "gr*ow" is gone and the dash in "make-bigger" has become "_", which leaves three
    // dashes in each binding and one star between the two.
    EXPECT_EQ("grow-make_bigger-61-1*shrink-smaller-45-0", text);
    ArrayRef<Ref<Shortcut>> read = Shortcut::ParseShortcuts(System::String::New(text));
    ASSERT_EQ(2, read->Length());
    EXPECT_EQ("make_bigger", (*read.Get())[0]->description->ToUtf8());
    EXPECT_TRUE((*read.Get())[0]->Matches(61, 1));
    EXPECT_EQ(45, (*read.Get())[1]->key);
    // No bindings give an empty text, without a stray separator.
    EXPECT_EQ("", Shortcut::ShortcutsToString(ScriptRuntime::NewArray<Ref<Shortcut>>(0))->ToUtf8());
    // Key 61 is shown by its KeyCode name, and the modifiers both by name and by number.
    EXPECT_EQ("grow: Equals, Shift (1)", (*read.Get())[0]->ToString()->ToUtf8());
}
} // namespace
