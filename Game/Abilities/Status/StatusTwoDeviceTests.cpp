// The shared countdowns played on the two devices of an online battle, each with its own
// status effect manager, generator and connection manager, the two players in one room of
// a loopback room server: the master alone asks for each expiry or interval action, the
// other device holds its effect at or below zero until the request arrives and then runs it
// on the request's seed, the master runs it once the answer comes back, and both devices'
// generators are where they were. A refusal puts the master's time back and it asks again;
// a request from the side that is not master is refused and runs nothing.
//
// The master's manager runs on the player loop; the other device's is kept off it and
// stepped by hand, as that device (its manager live, its connection installed, its
// generator in place), in the same frame. The clients' clocks move 250 ms a frame.

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "Game/Abilities/Status/StatusTestSupport.h"
#include "Game/Online/TestOnlineRoom.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Abilities::IntervalTestStatusEffect;
using Game::Abilities::StatusEffectManager;
using Game::Abilities::TestStatusBattleContext;
using Game::Abilities::TestStatusHolder;
using Game::Abilities::TimedTestStatusEffect;
using Game::Online::EffectSyncRequest;
using Game::Online::OnlineConnectionManager;
using Game::Online::TestRoomConnectionManager;
using ScriptRuntime::Ref;

constexpr uint32_t kFrameMilliseconds = 250;

bool SameState(const NuvroEngine::Random::State& a, const NuvroEngine::Random::State& b)
{
    return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
}

float FirstDrawOf(int32_t seed)
{
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    NuvroEngine::Random::InitState(seed);
    const float value = NuvroEngine::Random::value();
    NuvroEngine::Random::set_state(saved);
    return value;
}

class StatusTwoDeviceTest : public StatusManagerTest
{
protected:
    // One device's part: its manager, the figure its effects sit on, its generator while
    // the other device runs.
    struct Device
    {
        Ref<StatusEffectManager> manager;
        Ref<TestStatusHolder> holder;
        NuvroEngine::Random::State generator{};
        TestRoomConnectionManager* connection = nullptr;
    };

    void SetUp() override
    {
        StatusManagerTest::SetUp();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        ASSERT_TRUE(m_Room->first.manager.IsMasterClient());

        m_Master.manager = m_Manager;
        m_Master.holder = m_Holder;
        m_Master.connection = &m_Room->first.manager;
        // The other device's manager: made live for a moment, then kept off the loop.
        StatusEffectManager::ResetStatics();
        m_Peer.manager = StatusEffectManager::Instance();
        m_Peer.manager->gameObject()->SetActive(false);
        m_Peer.holder = ScriptRuntime::New<TestStatusHolder>();
        m_Peer.connection = &m_Room->second.manager;
        StatusEffectManager::ResetStatics();
        m_Master.manager->Awake();

        m_Battle.online = true;
        m_Battle.host = m_Manager;
        OnlineConnectionManager::Install(m_Master.connection);
        NuvroEngine::Random::InitState(11);
        m_MasterStart = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(22);
        m_PeerStart = NuvroEngine::Random::state();
        m_Peer.generator = m_PeerStart;
        NuvroEngine::Random::set_state(m_MasterStart);

        // Each device takes the other's calls as the battle does.
        m_Peer.connection->onRequest = [this](int32_t kind, int32_t id, int32_t seed, bool fromMaster) {
            return AsPeer([&] { return StatusEffectManager::HandlePeerRequest(kind, id, seed, fromMaster); });
        };
        m_Master.connection->onRequest = [](int32_t kind, int32_t id, int32_t seed, bool fromMaster) {
            return StatusEffectManager::HandlePeerRequest(kind, id, seed, fromMaster);
        };
        m_Master.connection->onAnswer = [](int32_t kind, int32_t id, bool accepted) { StatusEffectManager::HandlePeerAnswer(kind, id, accepted); };
        m_Peer.connection->onAnswer = [this](int32_t kind, int32_t id, bool accepted) {
            AsPeer([&] { return StatusEffectManager::HandlePeerAnswer(kind, id, accepted); });
        };
        Deliver();
    }
    void TearDown() override
    {
        OnlineConnectionManager::Install(nullptr);
        m_Battle.host = nullptr;
        if (m_Peer.manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Peer.manager->gameObject().Get());
        m_Peer = Device{};
        m_Master = Device{};
        m_Room.reset();
        StatusManagerTest::TearDown();
    }

    // Runs the call as the other device, then gives the master its state back.
    template<typename Call> auto AsPeer(Call&& call) -> decltype(call())
    {
        const NuvroEngine::Random::State master = NuvroEngine::Random::state();
        NuvroEngine::Random::set_state(m_Peer.generator);
        OnlineConnectionManager::Install(m_Peer.connection);
        StatusEffectManager::ResetStatics();
        m_Peer.manager->Awake();
        struct Back
        {
            StatusTwoDeviceTest& test;
            NuvroEngine::Random::State master;
            ~Back()
            {
                test.m_Peer.generator = NuvroEngine::Random::state();
                NuvroEngine::Random::set_state(master);
                OnlineConnectionManager::Install(test.m_Master.connection);
                StatusEffectManager::ResetStatics();
                test.m_Master.manager->Awake();
            }
        } back{*this, master};
        return call();
    }
    template<typename Effect> std::pair<Ref<Effect>, Ref<Effect>> OnBoth(const std::function<Ref<Effect>()>& make)
    {
        Ref<Effect> master = make();
        m_Master.manager->ApplyToStats(m_Master.holder, master);
        Ref<Effect> peer = AsPeer([&] {
            Ref<Effect> effect = make();
            m_Peer.manager->ApplyToStats(m_Peer.holder, effect);
            return effect;
        });
        EXPECT_EQ(master->Id, peer->Id) << "both devices number their effects alike";
        return {master, peer};
    }
    // Both devices' frames: the master's on the loop, the other's by hand.
    void Step()
    {
        m_Room->net.localMilliseconds += kFrameMilliseconds;
        m_Loop.Frame(0.25);
        AsPeer([&] { m_Peer.manager->Update(); });
    }
    // The end of the frame: both clocks kept, then the calls between the devices.
    void Deliver()
    {
        m_Room->first.manager.LateUpdate();
        m_Room->second.manager.LateUpdate();
        m_Room->net.Settle();
    }
    void Frame()
    {
        Step();
        Deliver();
    }
    void ExpectGeneratorsKept()
    {
        EXPECT_TRUE(SameState(m_MasterStart, NuvroEngine::Random::state())) << "the master's generator";
        EXPECT_TRUE(SameState(m_PeerStart, m_Peer.generator)) << "the other device's generator";
    }

    TestStatusBattleContext m_Battle;
    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    Device m_Master;
    Device m_Peer;
    NuvroEngine::Random::State m_MasterStart{};
    NuvroEngine::Random::State m_PeerStart{};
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
    ASSERT_EQ(1u, m_Master.connection->sentRequests.size());
    EXPECT_EQ(EffectSyncRequest::kExpiryKind, m_Master.connection->sentRequests[0].kind);
    EXPECT_EQ(master->Id, m_Master.connection->sentRequests[0].id);
    Deliver();
    // The other device ran the request as it came; the master runs it on its next frame.
    EXPECT_TRUE(peer->IsEnded);
    EXPECT_FALSE(master->IsEnded);
    Frame();
    EXPECT_TRUE(master->IsEnded);

    const float seeded = FirstDrawOf(m_Master.connection->sentRequests[0].seed);
    EXPECT_EQ(std::vector<float>{seeded}, master->m_Draws);
    EXPECT_EQ(std::vector<float>{seeded}, peer->m_Draws);
    EXPECT_TRUE(m_Peer.connection->sentRequests.empty()) << "one device asks for each expiry";
    EXPECT_EQ(0, m_Master.connection->droppedCalls + m_Peer.connection->droppedCalls);
    EXPECT_EQ(0u, m_Master.connection->PendingRequestCount());
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, ARefusedExpiryPutsTheMastersTimeBackAndTheNextAgreedOneEndsBoth)
{
    m_Peer.connection->scriptedAnswers = {false};
    auto [master, peer] = OnBoth<TimedTestStatusEffect>([] { return ScriptRuntime::New<TimedTestStatusEffect>(0.4f); });
    Frame();
    EXPECT_FLOAT_EQ(0.15f, master->Remaining);
    Frame();
    ASSERT_EQ(1u, m_Master.connection->sentRequests.size());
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
    ASSERT_EQ(2u, m_Master.connection->sentRequests.size()) << "asked again";
    const float seeded = FirstDrawOf(m_Master.connection->sentRequests[1].seed);
    EXPECT_EQ(std::vector<float>{seeded}, master->m_Draws);
    EXPECT_EQ(std::vector<float>{seeded}, peer->m_Draws);
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, EachIntervalActionRunsOnBothDevicesOnTheMastersSeed)
{
    auto [master, peer] = OnBoth<IntervalTestStatusEffect>([] { return ScriptRuntime::New<IntervalTestStatusEffect>(0.5f); });
    for (int frame = 0; frame < 9; ++frame)
        Frame();
    ASSERT_GE(m_Master.connection->sentRequests.size(), 3u);
    std::vector<float> expected;
    for (const Game::Online::RoomCalls::EffectRequest& request : m_Master.connection->sentRequests)
    {
        EXPECT_EQ(EffectSyncRequest::kIntervalKind, request.kind);
        expected.push_back(FirstDrawOf(request.seed));
    }
    // The master's last action may still wait for its answer's frame.
    EXPECT_EQ(expected, peer->m_Draws);
    ASSERT_LE(master->m_Draws.size(), expected.size());
    EXPECT_GE(master->m_Draws.size() + 1, expected.size());
    EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(master->m_Draws.size())), master->m_Draws);
    EXPECT_TRUE(m_Peer.connection->sentRequests.empty());
    ExpectGeneratorsKept();
}

TEST_F(StatusTwoDeviceTest, ARequestFromTheSideThatIsNotMasterIsRefusedAndRunsNothing)
{
    auto [master, peer] = OnBoth<TimedTestStatusEffect>([] { return ScriptRuntime::New<TimedTestStatusEffect>(5.0f); });
    Ref<EffectSyncRequest> request = AsPeer([&] { return m_Peer.connection->RequestSyncedExpiry(peer->Id, 7); });
    ASSERT_NE(nullptr, request);
    Deliver();
    EXPECT_FALSE(request->Pending);
    EXPECT_FALSE(request->Confirmed);
    EXPECT_FALSE(master->IsEnded);
    EXPECT_TRUE(master->m_Draws.empty());
    ExpectGeneratorsKept();
}
} // namespace
