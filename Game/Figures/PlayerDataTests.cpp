// The player data's unlocked keys over the in-memory save store: a second unlock of a
// key logs and keeps one copy, and every unlock saves and notifies; without a store the
// save accessors give their defaults and drop writes.

#include "Game/Figures/PlayerData.h"

#include <gtest/gtest.h>

#include "Game/Figures/TestSaveSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Figures::SaveSystem;
using Game::Figures::TestSaveSystem;
using ScriptRuntime::Ref;

int s_PlayerDataChanges = 0;
void CountPlayerDataChange()
{
    ++s_PlayerDataChanges;
}

class PlayerDataTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        PlayerData::ResetStatics();
        s_PlayerDataChanges = 0;
    }
    void TearDown() override
    {
        PlayerData::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(PlayerDataTest, AnUnlockIsKeptOnceAndEveryUnlockSavesAndNotifies)
{
    TestSaveSystem store;
    Ref<PlayerData> data = PlayerData::Instance();
    EXPECT_EQ(data.Get(), PlayerData::Instance().Get()) << "made once";
    data->add_Changed(PlayerData::ChangeHandler(&CountPlayerDataChange));

    LogCapture log;
    data->AddUnlock("Claim81");
    EXPECT_TRUE(data->IsUnlocked("Claim81"));
    EXPECT_FALSE(data->IsUnlocked("Claim80"));
    EXPECT_EQ(0, log.Count(PlayerData::kAlreadyUnlockedText));

    data->AddUnlock("Claim81");
    EXPECT_EQ(1, log.Count(std::string(PlayerData::kAlreadyUnlockedText) + "Claim81"));
    EXPECT_EQ(1u, data->UnlockedKeys().size());
    EXPECT_EQ(2, store.saveCount);
    EXPECT_EQ(2, s_PlayerDataChanges);
}

TEST_F(PlayerDataTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDropped)
{
    ASSERT_EQ(nullptr, SaveSystem::Installed());
    SaveSystem::SetInt("Level", 4);
    SaveSystem::SetString("Skin", "Night", true);
    SaveSystem::Save();
    EXPECT_EQ(7, SaveSystem::GetIntOrDefault("Level", 7));
    EXPECT_EQ("Day", SaveSystem::GetString("Skin", "Day"));
    EXPECT_FALSE(SaveSystem::HasKey("Level"));

    TestSaveSystem store;
    SaveSystem::SetInt("Level", 4);
    SaveSystem::SetInt("Level", 5);
    EXPECT_EQ(5, SaveSystem::GetIntOrDefault("Level", 7));
    EXPECT_TRUE(SaveSystem::HasKey("Level"));
    EXPECT_EQ("Day", SaveSystem::GetString("Level", "Day")) << "an int key is no string";
}
} // namespace
