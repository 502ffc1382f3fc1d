// The character list's look-ups: an entry in its id's place, the walk for a list whose
// entries are out of place or has gaps, and the key look-up.

#include "Game/Story/Dialogue/CharacterDefinitionList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Story;
using ScriptRuntime::Ref;

// Gives each test a fresh list asset. Fill sets its entries from bare ids, and PlaceOf turns
// GetEntry's answer back into an index that the tables can state.
class CharacterDefinitionListTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base set-up and the call registration come before CreateInstance, which needs both
        // in place.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<CharacterDefinitionList>();
        ASSERT_NE(nullptr, m_List);
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_List.Get(), true);
        // Drops the reference as well, so the member no longer holds the destroyed asset when the
        // base fixture tears down.
        m_List = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Entries of these ids in this order; -1 leaves a gap.
    void Fill(const std::vector<int32_t>& ids)
    {
        // Clearing lets one list serve every row of a table. Fill relies on the entries list made
        // by the asset's ctor.
        m_List->entries->Clear();
        for (int32_t id : ids)
        {
            if (id < 0)
            {
                m_List->entries->Add(nullptr);
                continue;
            }
            Ref<CharacterDefinition> definition = ScriptRuntime::New<CharacterDefinition>();
            definition->id = id;
            // The count is read before Add, so it is the entry's own index: id 7 in third place
            // becomes "Character7#2". Two entries with the same id thus still differ in text.
            definition->idText = System::String::New("Character" + std::to_string(id) + "#" + std::to_string(m_List->entries->Count()));
            m_List->entries->Add(definition);
        }
    }
    // The place in the list of the entry found for the id; -1 for none.
    int32_t PlaceOf(int32_t id)
    {
        Ref<CharacterDefinition> found = m_List->GetEntry(id);
        // Compares objects, not ids, so that with ids 3, 7, 7, 12 the first 7 (index 1) can be
        // told from the second.
        for (int32_t i = 0; found.Get() != nullptr && i < m_List->entries->Count(); ++i)
            if ((*m_List->entries.Get())[i].Get() == found.Get())
                return i;
        return -1;
    }

    Ref<CharacterDefinitionList> m_List;
};

TEST_F(CharacterDefinitionListTest, AnIdFindsTheEntryInItsPlaceElseTheFirstOfTheId)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> ids;
        int32_t id;
        int32_t place;
    } cases[] = {
        {"in its place", {0, 1, 2, 3}, 2, 2},
        {"in its place, a later one of the id passed over", {0, 1, 2, 2}, 2, 2},
        {"out of place: the first of the id", {3, 7, 7, 12}, 7, 1},
        {"its place holds another id", {5, 0, 7}, 2, -1},
        {"a gap before it", {0, -1, 2}, 2, 2},
        {"a gap in its place, the entry further on", {0, -1, 1}, 1, 2},
        {"past the end", {0, 1}, 9, -1},
        {"a negative id", {0, 1}, -1, -1},
        {"an empty list", {}, 0, -1},
    };
    for (const auto& c : cases)
    {
        // Refilling per row keeps the rows independent of each other.
        Fill(c.ids);
        EXPECT_EQ(c.place, PlaceOf(c.id)) << c.what;
    }
}

TEST_F(CharacterDefinitionListTest, AKeyFindsTheFirstEntryOfThatIdText)
{
    // Makes "Character3#0", a gap and "Character7#2". The last is then renamed to the first one's
    // text, so two entries share a key around a gap.
    Fill({3, -1, 7});
    (*m_List->entries.Get())[2]->idText = System::String::New("Character3#0");
    EXPECT_EQ((*m_List->entries.Get())[0].Get(), m_List->FindByKey("Character3#0").Get());
    // The old text of the renamed entry must no longer match.
    EXPECT_EQ(nullptr, m_List->FindByKey("Character7#2").Get());
    EXPECT_EQ(nullptr, m_List->FindByKey("").Get());
    // A null list is a different case from an empty one: both look-ups must test the reference
    // before asking for a count.
    m_List->entries = nullptr;
    EXPECT_EQ(nullptr, m_List->FindByKey("Character3#0").Get());
    EXPECT_EQ(nullptr, m_List->GetEntry(0).Get());
}
} // namespace
