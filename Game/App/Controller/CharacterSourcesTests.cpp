// The character catalogue the game's entry library installs: the definitions of the
// configuration's character list by id and by key, read through the catalogue the dialogue
// and the map's characters call; none while the list is missing, and its arrival seen at once.

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Story/Dialogue/CharacterDefinitionList.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Story::CharacterCatalog;
using Game::Story::CharacterDefinition;
using ScriptRuntime::Ref;

// Starts without a character list in the resource table, so a test decides when the list arrives.
// The catalogue itself is not installed here, since that happens when the entry library loads.
class CharacterSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Named before the base SetUp runs, so that the story image is there when the base
        // prepares the runtime.
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
    }
    void TearDown() override
    {
        Game::Core::TestResourceTable::Clear();
        ScriptLoopTest::TearDown();
    }
    // Makes a definition without adding it to a list; idText is the key that FindByKey compares.
    static Ref<CharacterDefinition> Definition(int32_t id, const char* idText)
    {
        Ref<CharacterDefinition> definition = ScriptRuntime::New<CharacterDefinition>();
        definition->id = id;
        definition->idText = System::String::New(idText);
        return definition;
    }
};

// The lookups before and after the list is added go through the same installed catalogue. Nothing
// is reinstalled in between, so an empty result kept from the first calls would make the later
// ones fail.
TEST_F(CharacterSourcesTest, TheInstalledCatalogueAnswersFromTheRegistrysCharacterList)
{
    ASSERT_NE(nullptr, CharacterCatalog::Installed()) << "installed when the entry library loads";
    EXPECT_EQ(nullptr, CharacterCatalog::Find(0).Get()) << "no list yet";
    EXPECT_EQ(nullptr, CharacterCatalog::Installed()->FindByKey("Mayor").Get());

    Ref<Game::Story::CharacterDefinitionList> list =
        Game::Core::TestResourceTable::Add<Game::Story::CharacterDefinitionList>(Game::Story::CharacterDefinitionList::kResourcePath);
    // Id 0 is a real character here, so a lookup must not take 0 to mean none.
    for (const Ref<CharacterDefinition>& definition : {Definition(0, "Captain"), Definition(3, "Mayor"), Definition(7, "Grocer")})
        list->entries->Add(definition);
    const struct
    {
        int32_t id;
        const char* idText;  // null: none
    } cases[] = {{0, "Captain"}, {3, "Mayor"}, {7, "Grocer"}, {1, nullptr}, {54, nullptr}};
    for (const auto& c : cases)
    {
        Ref<CharacterDefinition> found = CharacterCatalog::Find(c.id);
        if (c.idText == nullptr)
        {
            EXPECT_EQ(nullptr, found.Get()) << c.id;
            continue;
        }
        ASSERT_NE(nullptr, found.Get()) << c.id;
        EXPECT_EQ(c.idText, System::String::Utf8Of(found->idText)) << c.id;
        // Compares the objects themselves: both lookups must return the same definition, not
        // merely equal ones.
        EXPECT_EQ(found.Get(), CharacterCatalog::Installed()->FindByKey(c.idText).Get()) << c.idText;
    }
}
} // namespace
