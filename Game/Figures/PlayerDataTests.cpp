// The player data's unlocked keys and currency counter over the in-memory save store: a
// second unlock of a key logs and keeps one copy, every unlock and currency change saves
// and notifies, the counter stays within 0 and the largest int and a new instance reads
// it back; an installed store takes the keys, ints and strings apart.

#include "Game/Figures/PlayerData.h"

#include <gtest/gtest.h>

#include <cstdint>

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

TEST_F(PlayerDataTest, TheCurrencyIsStoredOnEveryChangeAndReadBackByTheNextInstance)
{
    TestSaveSystem store;
    SaveSystem::SetInt(PlayerData::kCurrencyKey, 41);
    Ref<PlayerData> data = PlayerData::Instance();
    EXPECT_EQ(41, data->get_Currency()) << "read when made";
    EXPECT_EQ(0, store.saveCount) << "reading saves nothing";
    data->add_Changed(PlayerData::ChangeHandler(&CountPlayerDataChange));

    data->AddCurrency(1);
    EXPECT_EQ(42, data->get_Currency());
    EXPECT_EQ(42, SaveSystem::GetIntOrDefault(PlayerData::kCurrencyKey, 0));
    data->SpendCurrency(2);
    EXPECT_EQ(40, SaveSystem::GetIntOrDefault(PlayerData::kCurrencyKey, 0));
    EXPECT_EQ(2, store.saveCount);
    EXPECT_EQ(2, s_PlayerDataChanges);

    PlayerData::ResetStatics();
    EXPECT_EQ(40, PlayerData::Instance()->get_Currency());
}

TEST_F(PlayerDataTest, TheCurrencyStaysBetweenZeroAndTheLargestInt)
{
    struct Case
    {
        int32_t stored;
        bool spend;
        int32_t amount;
        int32_t expected;
    } cases[] = {
        {5, false, 3, 8},
        {5, false, -3, 2},
        {5, false, -8, 0},
        {5, true, 3, 2},
        {5, true, 9, 0},
        {5, true, -2, 7},
        {INT32_MAX - 1, false, 5, INT32_MAX},
        {5, true, INT32_MIN, INT32_MAX},
        {0, false, INT32_MIN, 0},
        {-3, false, 0, 0}, // a stored value below 0 reads as 0
    };
    for (const Case& c : cases)
    {
        TestSaveSystem store;
        SaveSystem::SetInt(PlayerData::kCurrencyKey, c.stored);
        PlayerData::ResetStatics();
        Ref<PlayerData> data = PlayerData::Instance();
        if (c.spend)
            data->SpendCurrency(c.amount);
        else
            data->AddCurrency(c.amount);
        EXPECT_EQ(c.expected, data->get_Currency()) << c.stored << (c.spend ? " spend " : " add ") << c.amount;
        EXPECT_EQ(c.expected, SaveSystem::GetIntOrDefault(PlayerData::kCurrencyKey, -1)) << c.stored << " " << c.amount;
    }
}

TEST_F(PlayerDataTest, TheInstalledStoreTakesTheKeysInTwoSpaces)
{
    TestSaveSystem store;
    SaveSystem::SetInt("Level", 4);
    SaveSystem::SetInt("Level", 5);
    EXPECT_EQ(5, SaveSystem::GetIntOrDefault("Level", 7));
    EXPECT_TRUE(SaveSystem::HasKey("Level"));
    EXPECT_EQ("Day", SaveSystem::GetString("Level", "Day")) << "an int key is no string";
}
} // namespace
