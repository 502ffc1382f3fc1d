// The room countdown on the loopback room server's clock: a start in the past, Expired
// once and then stopped until the start changes, Stop, other keys, and a countdown across
// the wrap of the server's clock.

#include "Game/Online/RoomCountdown.h"

#include <gtest/gtest.h>

#include "Game/Online/OnlineProperties.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::RoomCountdown;

// File-wide because the handlers are plain functions with no fixture to write to; they outlast
// each test, so SetUp zeroes them.
int s_CountdownExpired = 0;
int s_CountdownStopped = 0;

void OnCountdownExpired()
{
    ++s_CountdownExpired;
}
void OnCountdownStopped()
{
    ++s_CountdownStopped;
}

class RoomCountdownTest : public ScriptLoopTest
{
protected:
    // The room must be open before the countdown is built on its second client. Start writes
    // through the first client, so each start reaches the countdown by way of the room.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        s_CountdownExpired = s_CountdownStopped = 0;
        RoomCountdown::Expired.Add(&OnCountdownExpired);
        RoomCountdown::Stopped.Add(&OnCountdownStopped);
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        m_Countdown = std::make_unique<RoomCountdown>(*m_Room->second.client);
        m_Countdown->Awake();
    }
    void TearDown() override
    {
        // The countdown goes before the room, because its destructor removes it as a listener from
        // a client that the room owns.
        m_Countdown.reset();
        m_Room.reset();
        // The events are static and would otherwise keep these handlers for the next test, which
        // adds them again and would count twice.
        RoomCountdown::Expired.Remove(&OnCountdownExpired);
        RoomCountdown::Stopped.Remove(&OnCountdownStopped);
        Game::Online::OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // The master sets the start, in server seconds.
    void Start(float seconds, const char* key = Game::Online::RoomProperties::kCountdownStartTime)
    {
        Realtime::PropertyTable start;
        start.Set(key, seconds);
        m_Room->first.client->SetRoomProperties(start);
        // Lets the change reach the second client, so a test can check the countdown straight
        // after Start.
        m_Room->net.Settle();
    }

    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    std::unique_ptr<RoomCountdown> m_Countdown;
};

TEST_F(RoomCountdownTest, AStartLongerAgoThanTheDurationExpiresOnTheFirstUpdateOnce)
{
    EXPECT_EQ(m_Countdown.get(), RoomCountdown::get_Instance());
    EXPECT_EQ(30.0f, m_Countdown->Duration);
    // The clock reads 100 s and the start is 69 s, so 31 s have gone by and 30 - 31 leaves -1.
    m_Room->net.SetServerClock(100000);
    Start(69.0f);
    EXPECT_TRUE(m_Countdown->get_IsRunning());
    m_Countdown->Update();
    EXPECT_FALSE(m_Countdown->get_IsRunning());
    EXPECT_FLOAT_EQ(-1.0f, m_Countdown->get_SecondsLeft());
    EXPECT_EQ(1, s_CountdownExpired);
    // Update returns at its running check, so Expired is not raised again.
    m_Countdown->Update();
    EXPECT_EQ(1, s_CountdownExpired);

    // A new start runs it again.
    Start(95.0f);
    m_Countdown->Update();
    EXPECT_TRUE(m_Countdown->get_IsRunning());
    EXPECT_FLOAT_EQ(25.0f, m_Countdown->get_SecondsLeft());
    // Five seconds had gone by, and 25 more make exactly 30. Zero seconds left already counts as
    // expired.
    m_Room->net.localMilliseconds += 25000;
    m_Countdown->Update();
    EXPECT_EQ(2, s_CountdownExpired);
}

TEST_F(RoomCountdownTest, StopRaisesOnlyForARunningCountdownAndOtherKeysStartNothing)
{
    m_Countdown->Stop();
    Start(1.0f, Game::Online::RoomProperties::kBattleStartTime);
    EXPECT_FALSE(m_Countdown->get_IsRunning());
    EXPECT_EQ(0, s_CountdownStopped);
    // Zero is an ordinary start time, not a mark for "none", so the countdown runs and the first
    // Stop raises its event.
    Start(0.0f);
    m_Countdown->Stop();
    m_Countdown->Stop();
    EXPECT_EQ(1, s_CountdownStopped);
    m_Countdown->Update();
    EXPECT_EQ(0, s_CountdownExpired);
    // NaN is a float but not finite, so it is turned away before Update would have to convert it
    // to a whole number of milliseconds, which has no defined result.
    Start(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(m_Countdown->get_IsRunning());
}

TEST_F(RoomCountdownTest, ACountdownAcrossTheServerClocksWrapStillRunsAndExpires)
{
    // 4294960 s is a float exactly; the clock wraps 7.296 s later.
    m_Room->net.SetServerClock(4294960000u);
    Start(4294960.0f);
    // The clock passes 4294967296 and reads 2704 ms. The unsigned difference from 4294960000 is
    // still 10000 ms, leaving 20 s; 21 s more bring it to -1 and it expires.
    m_Room->net.localMilliseconds += 10000;
    m_Countdown->Update();
    EXPECT_TRUE(m_Countdown->get_IsRunning());
    EXPECT_NEAR(20.0f, m_Countdown->get_SecondsLeft(), 0.001f);
    m_Room->net.localMilliseconds += 21000;
    m_Countdown->Update();
    EXPECT_EQ(1, s_CountdownExpired);
}
} // namespace
