// The shared countdowns played on the two devices of an online battle, each with its own
// status effect manager, generator and connection manager, the two players in one room of
// a loopback room server: the master alone asks for each expiry or interval action, the
// other device holds its effect at or below zero until the request arrives and then runs it
// on the request's seed, the master runs it once the answer comes back, and both devices'
// generators are where they were. A refusal puts the master's time back and it asks again;
// a request from the side that is not master is refused and runs nothing.
// The clients' clocks move 250 ms a frame.

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "Game/Abilities/Status/StatusTestSupport.h"
#include "Game/Abilities/Status/StatusTwoDeviceTestSupport.h"

namespace
{
using Game::Abilities::IntervalTestStatusEffect;
using Game::Abilities::StatusEffectManager;
using Game::Abilities::TestStatusBattleContext;
using Game::Abilities::TestStatusHolder;
using Game::Abilities::TimedTestStatusEffect;
using Game::Online::EffectSyncRequest;
using Game::Online::TestRoomConnectionManager;
using ScriptRuntime::Ref;

constexpr uint32_t kFrameMilliseconds = 250;

class StatusTwoDeviceTest : public StatusManagerTest
{
protected:
    void SetUp() override
    {
        StatusManagerTest::SetUp();
        m_Battle.online = true;
        m_Battle.host = m_Manager;
        m_Rig = std::make_unique<Game::Abilities::StatusTwoDeviceRig>(m_Manager, 11, 22);
        ASSERT_TRUE(m_Rig->masterConnection->IsMasterClient());
        m_Master = m_Rig->masterConnection;
        m_Peer = m_Rig->peerConnection;
        m_PeerHolder = ScriptRuntime::New<TestStatusHolder>();
    }
    void TearDown() override
    {
        m_Battle.host = nullptr;
        m_PeerHolder = nullptr;
        m_Rig.reset();
        StatusManagerTest::TearDown();
    }

    template<typename Effect> std::pair<Ref<Effect>, Ref<Effect>> OnBoth(const std::function<Ref<Effect>()>& make)
    {
        Ref<Effect> master = make();
        m_Manager->ApplyToStats(m_Holder, master);
        Ref<Effect> peer = m_Rig->AsPeer([&] {
            Ref<Effect> effect = make();
            m_Rig->peer->ApplyToStats(m_PeerHolder, effect);
            return effect;
        });
        EXPECT_EQ(master->Id, peer->Id) << "both devices number their effects alike";
        return {master, peer};
    }
    // Both devices' frames: the master's on the loop, the other's by hand.
    void Step()
    {
        m_Rig->Advance(kFrameMilliseconds);
        m_Loop.Frame(0.25);
        m_Rig->PeerFrame();
    }
    void Deliver() { m_Rig->Deliver(); }
    void Frame()
    {
        Step();
        Deliver();
    }
    void ExpectGeneratorsKept()
    {
        EXPECT_TRUE(m_Rig->MasterGeneratorKept());
        EXPECT_TRUE(m_Rig->PeerGeneratorKept());
    }
    static float FirstDrawOf(int32_t seed) { return Game::Abilities::StatusTwoDeviceRig::FirstDrawOf(seed); }

    TestStatusBattleContext m_Battle;
    std::unique_ptr<Game::Abilities::StatusTwoDeviceRig> m_Rig;
    TestRoomConnectionManager* m_Master = nullptr;
    TestRoomConnectionManager* m_Peer = nullptr;
    Ref<TestStatusHolder> m_PeerHolder;
};

TEST_F(StatusTwoDeviceTest, TheMasterAloneAsksForAnExpiryAndBothDevicesExpireOnItsSeed)
{
    auto [master, peer] = OnBoth<TimedTestStatusEffect>([] { return ScriptRuntime::New<TimedTestStatusEffect>(0.5f); });
    Frame();
    Step();
    // Both have run out in this frame; neither expires before the request has travelled.
    EXPECT_FALSE(master->IsEnded);
    EXPECT_FALSE(peer->IsEnded);
    EXPECT_FALSE(peer->Remaining > 0.0f);
    ASSERT_EQ(1u, m_Master->sentRequests.size());
    EXPECT_EQ(EffectSyncRequest::kExpiryKind, m_Master->sentRequests[0].kind);
    EXPECT_EQ(master->Id, m_Master->sentRequests[0].id);
    Deliver();
    // The other device ran the request as it came; the master runs it on its next frame.
    EXPECT_TRUE(peer->IsEnded);
    EXPECT_FALSE(master->IsEnded);
    Frame();
    EXPECT_TRUE(master->IsEnded);

    const float seeded = FirstDrawOf(m_Master->sentRequests[0].seed);
    EXPECT_EQ(std::vector<float>{seeded}, master->m_Draws);
    EXPECT_EQ(std::vector<float>{seeded}, peer->m_Draws);
    EXPECT_TRUE(m_Peer->sentRequests.empty()) << "one device asks for each expiry";
    EXPECT_EQ(0, m_Master->droppedCalls + m_Peer->droppedCalls);
    EXPECT_EQ(0u, m_Master->PendingRequestCount());
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, ARefusedExpiryPutsTheMastersTimeBackAndTheNextAgreedOneEndsBoth)
{
    m_Peer->scriptedAnswers = {false};
    auto [master, peer] = OnBoth<TimedTestStatusEffect>([] { return ScriptRuntime::New<TimedTestStatusEffect>(0.4f); });
    Frame();
    EXPECT_FLOAT_EQ(0.15f, master->Remaining);
    Frame();
    ASSERT_EQ(1u, m_Master->sentRequests.size());
    EXPECT_FALSE(peer->IsEnded) << "a refused request runs nothing on the refusing device";
    EXPECT_TRUE(peer->m_Draws.empty());
    Step();
    EXPECT_FLOAT_EQ(0.15f, master->Remaining) << "the time before the frame that crossed zero";
    EXPECT_FALSE(master->IsEnded);
    EXPECT_FALSE(peer->Remaining > 0.0f) << "the other device still holds at zero";
    Deliver();
    for (int frame = 0; frame < 4 && !master->IsEnded; ++frame)
        Frame();
    ASSERT_TRUE(master->IsEnded);
    ASSERT_TRUE(peer->IsEnded);
    ASSERT_EQ(2u, m_Master->sentRequests.size()) << "asked again";
    const float seeded = FirstDrawOf(m_Master->sentRequests[1].seed);
    EXPECT_EQ(std::vector<float>{seeded}, master->m_Draws);
    EXPECT_EQ(std::vector<float>{seeded}, peer->m_Draws);
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, EachIntervalActionRunsOnBothDevicesOnTheMastersSeed)
{
    auto [master, peer] = OnBoth<IntervalTestStatusEffect>([] { return ScriptRuntime::New<IntervalTestStatusEffect>(0.5f); });
    for (int frame = 0; frame < 9; ++frame)
        Frame();
    ASSERT_GE(m_Master->sentRequests.size(), 3u);
    std::vector<float> expected;
    for (const Game::Online::RoomCalls::EffectRequest& request : m_Master->sentRequests)
    {
        EXPECT_EQ(EffectSyncRequest::kIntervalKind, request.kind);
        expected.push_back(FirstDrawOf(request.seed));
    }
    // The master's last action may still wait for its answer's frame.
    EXPECT_EQ(expected, peer->m_Draws);
    ASSERT_LE(master->m_Draws.size(), expected.size());
    EXPECT_GE(master->m_Draws.size() + 1, expected.size());
    EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(master->m_Draws.size())), master->m_Draws);
    EXPECT_TRUE(m_Peer->sentRequests.empty());
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, ARequestFromTheSideThatIsNotMasterIsRefusedAndRunsNothing)
{
    auto [master, peer] = OnBoth<TimedTestStatusEffect>([] { return ScriptRuntime::New<TimedTestStatusEffect>(5.0f); });
    const int32_t id = peer->Id;
    Ref<EffectSyncRequest> request = m_Rig->AsPeer([&] { return m_Peer->RequestSyncedExpiry(id, 7); });
    ASSERT_NE(nullptr, request);
    Deliver();
    EXPECT_FALSE(request->Pending);
    EXPECT_FALSE(request->Confirmed);
    EXPECT_FALSE(master->IsEnded);
    EXPECT_TRUE(master->m_Draws.empty());
    ExpectGeneratorsKept();
}
} // namespace
