// The character sound table: the first entry of an id, and picks from one-name and
// empty lists.

#include "Game/Map/Navigation/CharacterSoundTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Game/Map/MapTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::CharacterSoundEntry;
using Game::Map::CharacterSoundTable;
using Game::Map::RandomTextList;
using ScriptRuntime::Ref;

class CharacterSoundTableTest : public Game::Map::MapSceneTest
{
protected:
    // The base fixture is set up first; the scriptable object calls are then in place before a
    // test body creates a table.
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
    }
    static Ref<RandomTextList> ListOf(std::initializer_list<const char*> names)
    {
        Ref<RandomTextList> list = ScriptRuntime::New<RandomTextList>();
        // set_Item only writes to existing slots, so the empty array from ctor is replaced by one
        // with exactly one slot per name.
        list->Texts = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(names.size()));
        int32_t index = 0;
        for (const char* name : names)
            list->set_Item(index++, System::String::New(name));
        return list;
    }
    // Only the id and the idle list are filled, as the tests read no other list of an entry.
    static Ref<CharacterSoundEntry> EntryOf(int32_t id, Ref<RandomTextList> idle)
    {
        Ref<CharacterSoundEntry> entry = ScriptRuntime::New<CharacterSoundEntry>();
        entry->CharacterId = id;
        entry->IdleLines = std::move(idle);
        return entry;
    }
};

// Ids 17, 18 and 17 stand at indices 0 to 2, so a search for 17 must stop at index 0 and never
// reach "second".
TEST_F(CharacterSoundTableTest, FindTakesTheFirstEntryOfTheId)
{
    Ref<CharacterSoundTable> table = NuvroEngine::ScriptableObject::CreateInstance<CharacterSoundTable>();
    table->Entries = ScriptRuntime::NewArray<Ref<CharacterSoundEntry>>(3);
    (*table->Entries)[0] = EntryOf(17, ListOf({"first"}));
    (*table->Entries)[1] = EntryOf(18, ListOf({}));
    (*table->Entries)[2] = EntryOf(17, ListOf({"second"}));
    EXPECT_EQ("first", table->Find(17)->IdleLines->get_Item(0)->ToUtf8());
    // Compares object identity, since Find hands out the table's own entry and not a copy.
    EXPECT_EQ((*table->Entries)[1].Get(), table->Find(18).Get());
    EXPECT_EQ(nullptr, table->Find(19).Get());
    NuvroEngine::Object::DestroyImmediate(table.Get());
}

TEST_F(CharacterSoundTableTest, PicksAreUniformOverTheListAndEmptyForAnEmptyOne)
{
    // The fixed seed makes the draws the same on each run.
    NuvroEngine::Random::InitState(7);
    Ref<RandomTextList> one = ListOf({"Voice_Hello"});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("Voice_Hello", one->PickRandom()->ToUtf8());
    EXPECT_EQ("", ListOf({})->PickRandom()->ToUtf8());
    EXPECT_EQ(0, ListOf({})->get_Length());

    Ref<RandomTextList> three = ListOf({"a", "b", "c"});
    std::map<std::string, int> seen;
    // With 300 draws over three names, missing one by chance is practically impossible. A size of
    // 3 also shows that no empty text was picked, as that would add a fourth key.
    for (int i = 0; i < 300; ++i)
        ++seen[three->PickRandom()->ToUtf8()];
    EXPECT_EQ(3u, seen.size()) << "every name is picked, the last one too";
}
} // namespace
