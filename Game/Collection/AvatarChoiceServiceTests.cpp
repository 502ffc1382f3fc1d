// The running game's avatar choice service: a choice is saved by its name and handed to
// the map as the flag value it keeps (raising its change event once per new value); a
// name of no kind is saved but leaves the map alone; an empty save reads, and saves, the
// default avatar.

#include <gtest/gtest.h>

#include "Game/Core/Services/AvatarChoice.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/MapAvatar.h"

namespace AvatarChoiceServiceTests
{
int s_Changes = 0;
void CountChange()
{
    ++s_Changes;
}
} // namespace AvatarChoiceServiceTests

namespace
{
using Game::Map::MapAvatar;

class AvatarChoiceServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MapAvatar::ResetStatics();
        AvatarChoiceServiceTests::s_Changes = 0;
        MapAvatar::add_Changed(MapAvatar::ChangedHandler(&AvatarChoiceServiceTests::CountChange));
    }
    void TearDown() override { MapAvatar::ResetStatics(); }

    std::string Saved(const std::string& key) const
    {
        for (const auto& [savedKey, value] : m_Save.strings)
            if (savedKey == key)
                return value;
        return "(none)";
    }

    Game::Figures::TestSaveSystem m_Save;
};

TEST_F(AvatarChoiceServiceTest, AChoiceIsSavedByNameAndTheMapTakesItsFlagValue)
{
    Game::Core::IAvatarChoice& service = Game::Core::IAvatarChoice::Instance();
    service.SetChoice("DEX");
    EXPECT_EQ("DEX", service.GetChoice());
    EXPECT_EQ(8, MapAvatar::Current());
    EXPECT_EQ(8, MapAvatar::ReadSaved()) << "the map reads its own key back";
    EXPECT_EQ(1, AvatarChoiceServiceTests::s_Changes);
    service.SetChoice("DEX");
    EXPECT_EQ(1, AvatarChoiceServiceTests::s_Changes) << "the same avatar again changes nothing";

    service.SetChoice("NOBODY");
    EXPECT_EQ("NOBODY", service.GetChoice());
    EXPECT_EQ(8, MapAvatar::Current()) << "a name of no kind leaves the map's avatar";
}

TEST_F(AvatarChoiceServiceTest, AnEmptySaveReadsAndSavesTheDefaultAvatar)
{
    const std::string choice = Game::Core::IAvatarChoice::Instance().GetChoice();
    EXPECT_EQ("ARLO", choice);
    EXPECT_EQ("ARLO", Saved("AvatarChoice"));
    EXPECT_EQ(0, AvatarChoiceServiceTests::s_Changes) << "reading tells nobody";
}
} // namespace
