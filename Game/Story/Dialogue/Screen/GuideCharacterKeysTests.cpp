// The guide's character keys as the dialogue screen's library answers them: an entry's key
// is its character definition's id text; an entry without a definition, or no catalogue,
// has none.

#include <gtest/gtest.h>

#include "Game/Story/Dialogue/TestCharacterCatalog.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Story::ConversationManager;

class GuideCharacterKeysTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
    }
};

TEST_F(GuideCharacterKeysTest, AnEntrysKeyIsItsCharacterDefinitionsIdText)
{
    ASSERT_NE(nullptr, ConversationManager::InstalledCharacterKeySource()) << "installed when the library loads";
    EXPECT_EQ("", ConversationManager::CharacterKey(17)) << "no catalogue";
    {
        Game::Story::TestCharacterCatalog characters;
        characters.Add(17, "");
        characters.Add(0, "")->idText = System::String::New("captain_key");
        EXPECT_EQ("Character17", ConversationManager::CharacterKey(17));
        EXPECT_EQ("captain_key", ConversationManager::CharacterKey(0));
        EXPECT_EQ("", ConversationManager::CharacterKey(5));
    }
}
} // namespace
