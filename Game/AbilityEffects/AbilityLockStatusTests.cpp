// The online end of a slot lock: agreed by the host, and when no agreement can be asked any
// more (the connection or its shared state gone), ended by the host by itself while the
// other side keeps waiting.

#include "Game/AbilityEffects/AbilityLockStatus.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::AbilityEffects::AbilityLockStatus;
using ScriptRuntime::Ref;

// Online as a match, the server clock 250 ms a frame.
class AbilityLockStatusTest : public StatusFamilyTest
{
protected:
    // The setup with mode 2 makes the battle count as online. Without it ExpireWithoutAgreement
    // would return false in each case.
    void SetUp() override
    {
        StatusFamilyTest::SetUp();
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(3);
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
    }
    // The connection goes before the base fixture is torn down, and the static current setup is
    // cleared so that later tests do not start online.
    void TearDown() override
    {
        m_Connection.reset();
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        StatusFamilyTest::TearDown();
    }
    void Connect(bool host)
    {
        m_Connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
        m_Connection->isMaster = host;
        m_Connection->StepReference = 1000;
        m_Connection->serverTime = 1250;
        m_Connection->answerAfterFrames = 1;
    }
    // Steps the battle first and the connection after it, so an answer reaches the lock in a later
    // frame than its request. The null test lets a run go on after a test has dropped the
    // connection.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frames(1);
            if (m_Connection != nullptr)
                m_Connection->Tick();
        }
    }

    std::unique_ptr<Game::Online::TestOnlineConnectionManager> m_Connection;
};

// Plays one lock of 1 second through each loss, on the host and on the other side. Only the rows
// with host set expect an end, and only the one that keeps its shared state expects a request.
TEST_F(AbilityLockStatusTest, OnlyTheHostEndsALockAlsoWhenNoAgreementCanBeAsked)
{
    enum class Loss
    {
        kNone,
        kSharedState,
        kConnection,
    };
    struct Case
    {
        const char* name;
        bool host;
        Loss loss;
        bool ended;
        size_t requests;
    } cases[] = {
        {"the host agrees the end", true, Loss::kNone, true, 1},
        {"the host without its shared state", true, Loss::kSharedState, true, 0},
        {"the host without its connection", true, Loss::kConnection, true, 0},
        {"the other side waits for the host", false, Loss::kNone, false, 0},
        {"the other side without its connection", false, Loss::kConnection, false, 0},
    };
    for (const Case& c : cases)
    {
        Connect(c.host);
        Ref<AbilityLockStatus> lock = OnSide(ScriptRuntime::New<AbilityLockStatus>(m_Side, 1, nullptr, 1.0f));
        // Two frames leave the lock still running, so the loss happens between its start and its
        // end and StartedOnHost already holds the role it started with.
        Run(2);
        size_t sent = 0;
        // Clearing isMaster keeps the connection but makes HostsSharedState false. Resetting the
        // pointer below takes the whole connection away.
        if (c.loss == Loss::kSharedState)
            m_Connection->isMaster = false;
        if (c.loss == Loss::kConnection)
            m_Connection.reset();
        Run(10);
        // Without a connection there is no list of sent requests to read, so the count stays at 0,
        // as those rows expect.
        if (m_Connection != nullptr)
            sent = m_Connection->sent.size();
        EXPECT_EQ(c.ended, lock->IsEnded) << c.name;
        EXPECT_EQ(c.requests, sent) << c.name;
        // The time has run out in each row, so a lock that has not ended is waiting for the host
        // and not for its duration.
        EXPECT_FALSE(lock->TimeLeft > 0.0f) << c.name;
        // A lock left waiting would otherwise stay on the side while the next row applies its own.
        if (!lock->IsEnded)
            lock->End();
    }
}

TEST_F(AbilityLockStatusTest, ALockWithoutADurationOutlivesTheConnection)
{
    Connect(true);
    // With a duration of 0 the time left is never above 0 either, so only the duration test in
    // ExpireWithoutAgreement keeps this host's lock from ending when the connection goes.
    Ref<AbilityLockStatus> lock = OnSide(ScriptRuntime::New<AbilityLockStatus>(m_Side, 1, nullptr, 0.0f));
    Run(1);
    m_Connection.reset();
    Run(8);
    EXPECT_FALSE(lock->IsEnded);
    lock->End();
}
} // namespace
