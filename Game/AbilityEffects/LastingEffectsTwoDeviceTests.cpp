// The lasting effects played on the two devices of an online battle, the two players in one
// loopback room: the master's effect sits on its second side, the other device's on its
// first (the master's second-side figure is the other device's first-side one, and the
// master's figure its second). The master alone asks for each tick and each end; the other
// device runs the tick or the end on the request's seed as the request arrives, the master
// once the answer is back. Both devices roll the same critical and evasion results per
// tick, both generators stay where they were, a refused tick sets the master's interval and
// time back, a regeneration heals alike on both, and the seals of one seeded choice take the
// same bar and end together.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/StatusTwoDeviceTestSupport.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "Game/Core/Services/ObjectPool.h"

namespace
{
using Game::Abilities::StatusTwoDeviceRig;
using Game::AbilityEffects::AbilitySealEffect;
using Game::AbilityEffects::DamageOverTimeEffect;
using Game::AbilityEffects::RegenerationEffect;
using Game::Online::EffectSyncRequest;

constexpr uint32_t kFrameMilliseconds = 250;

class LastingEffectsTwoDeviceTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Rig = std::make_unique<StatusTwoDeviceRig>(m_Statuses, 11, 22);
        ASSERT_TRUE(m_Rig->masterConnection->IsMasterClient());
    }
    void TearDown() override
    {
        m_Rig.reset();
        LastingEffectsTest::TearDown();
    }

    // Both devices' frames, then the calls between them. The records logged while the calls
    // pass are the other device's, the others the master's.
    void Frame()
    {
        m_Rig->Advance(kFrameMilliseconds);
        size_t logged = m_Records->m_Log.size();
        Step(kFrame);
        m_Rig->PeerFrame();
        m_MasterLog.insert(m_MasterLog.end(), m_Records->m_Log.begin() + static_cast<std::ptrdiff_t>(logged), m_Records->m_Log.end());
        logged = m_Records->m_Log.size();
        m_Rig->Deliver();
        m_PeerLog.insert(m_PeerLog.end(), m_Records->m_Log.begin() + static_cast<std::ptrdiff_t>(logged), m_Records->m_Log.end());
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    std::vector<Game::Online::RoomCalls::EffectRequest> MasterRequests(int32_t kind) const
    {
        std::vector<Game::Online::RoomCalls::EffectRequest> requests;
        for (const Game::Online::RoomCalls::EffectRequest& request : m_Rig->masterConnection->sentRequests)
            if (request.kind == kind)
                requests.push_back(request);
        return requests;
    }

    std::unique_ptr<StatusTwoDeviceRig> m_Rig;
    std::vector<std::string> m_MasterLog;
    std::vector<std::string> m_PeerLog;
};

class DamageOverTimeTwoDeviceTest : public LastingEffectsTwoDeviceTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTwoDeviceTest::SetUp();
        // Both figures alike, so that each device's roll of one seed means the same.
        for (const Ref<Stats>& record : {First(), Second()})
        {
            (*record->Stats.Get())[3] = 50;
            SetDodge(record, 50);
        }
    }
    // The master's damage over time on its second side by its first-side figure, and the
    // other device's on its first side by its second-side figure.
    void OnBoth(int32_t total, float duration, float interval)
    {
        m_Master = ScriptRuntime::New<DamageOverTimeEffect>();
        m_Master->ctor(nullptr, m_SecondActions, First(), total, nullptr, duration, interval);
        m_Statuses->ApplyToBattler(m_SecondActions, m_Master);
        m_Peer = m_Rig->AsPeer([&] {
            Ref<DamageOverTimeEffect> effect = ScriptRuntime::New<DamageOverTimeEffect>();
            effect->ctor(nullptr, m_FirstActions, Second(), total, nullptr, duration, interval);
            m_Rig->peer->ApplyToBattler(m_FirstActions, effect);
            return effect;
        });
        ASSERT_EQ(m_Master->Id, m_Peer->Id);
    }
    void TearDown() override
    {
        for (const Ref<DamageOverTimeEffect>& effect : {m_Master, m_Peer})
            if (effect != nullptr && !effect->IsEnded)
                effect->End();
        m_Master = nullptr;
        m_Peer = nullptr;
        LastingEffectsTwoDeviceTest::TearDown();
    }

    Ref<DamageOverTimeEffect> m_Master;
    Ref<DamageOverTimeEffect> m_Peer;
};

TEST_F(DamageOverTimeTwoDeviceTest, EveryTickRollsAlikeOnBothDevicesFromOneSeedAndBothGeneratorsStay)
{
    OnBoth(100, 10.0f, 1.0f);
    for (int frame = 0; frame < 46 && !(m_Master->IsEnded && m_Peer->IsEnded); ++frame)
        Frame();
    ASSERT_TRUE(m_Master->IsEnded);
    ASSERT_TRUE(m_Peer->IsEnded);

    const std::vector<Game::Online::RoomCalls::EffectRequest> ticks = MasterRequests(EffectSyncRequest::kIntervalKind);
    ASSERT_EQ(10u, ticks.size()) << "one request, with its own seed, per tick";
    EXPECT_EQ(1u, MasterRequests(EffectSyncRequest::kExpiryKind).size());
    EXPECT_TRUE(m_Rig->peerConnection->sentRequests.empty()) << "one device asks for each tick and the end";
    ASSERT_EQ(10u, m_MasterLog.size());
    EXPECT_EQ(m_MasterLog, m_PeerLog) << "the same critical and evasion results per tick";
    EXPECT_EQ(First()->CurrentHealth, Second()->CurrentHealth);
    EXPECT_TRUE(m_Rig->MasterGeneratorKept());
    EXPECT_TRUE(m_Rig->PeerGeneratorKept());
}

TEST_F(DamageOverTimeTwoDeviceTest, ARefusedTickSetsBackTheMastersTimersAndNeitherDeviceHits)
{
    m_Rig->peerConnection->scriptedAnswers = {false};
    OnBoth(100, 10.0f, 1.0f);
    Frames(3);
    const float intervalBefore = m_Master->IntervalLeft;
    const float timeBefore = m_Master->TimeLeft;
    Frame();
    ASSERT_EQ(1u, m_Rig->masterConnection->sentRequests.size()) << "the tick was asked for";
    Frame();
    EXPECT_FLOAT_EQ(intervalBefore, m_Master->IntervalLeft);
    EXPECT_FLOAT_EQ(timeBefore, m_Master->TimeLeft);
    EXPECT_TRUE(m_MasterLog.empty());
    EXPECT_TRUE(m_PeerLog.empty()) << "the refusing device ran nothing";
    EXPECT_EQ(kHealth, First()->CurrentHealth);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);

    // Asked again and agreed: both devices deal the same first tick.
    Frames(2);
    ASSERT_EQ(2u, m_Rig->masterConnection->sentRequests.size());
    ASSERT_EQ(1u, m_MasterLog.size());
    EXPECT_EQ(m_MasterLog, m_PeerLog);
    EXPECT_TRUE(m_Rig->MasterGeneratorKept());
    EXPECT_TRUE(m_Rig->PeerGeneratorKept());
}

// A regeneration of 10 every 2 s for 7 s on the master's second-side figure and on the other
// device's first-side one: both heal at 2, 4 and 6 s on the master's requests and end at 7 s.
TEST_F(LastingEffectsTwoDeviceTest, ARegenerationHealsOnBothDevicesOnEachAgreedTickAndEndsOnBoth)
{
    for (const Ref<Stats>& record : {First(), Second()})
        record->CurrentHealth = kHealth - 100;
    Ref<RegenerationEffect> master = ScriptRuntime::New<RegenerationEffect>();
    master->ctor(Second(), m_SecondActions, 10, nullptr, 2.0f, 7.0f);
    m_Statuses->ApplyToStats(Second(), master);
    Ref<RegenerationEffect> peer = m_Rig->AsPeer([&] {
        Ref<RegenerationEffect> effect = ScriptRuntime::New<RegenerationEffect>();
        effect->ctor(First(), m_FirstActions, 10, nullptr, 2.0f, 7.0f);
        m_Rig->peer->ApplyToStats(First(), effect);
        return effect;
    });
    for (int frame = 0; frame < 36 && !(master->IsEnded && peer->IsEnded); ++frame)
        Frame();
    EXPECT_TRUE(master->IsEnded);
    EXPECT_TRUE(peer->IsEnded);
    EXPECT_EQ(3u, MasterRequests(EffectSyncRequest::kIntervalKind).size());
    EXPECT_EQ(1u, MasterRequests(EffectSyncRequest::kExpiryKind).size());
    EXPECT_TRUE(m_Rig->peerConnection->sentRequests.empty());
    EXPECT_EQ((std::vector<std::string>{"heal 10", "heal 10", "heal 10"}), m_MasterLog);
    EXPECT_EQ(m_MasterLog, m_PeerLog);
    EXPECT_EQ(kHealth - 70, First()->CurrentHealth);
    EXPECT_EQ(kHealth - 70, Second()->CurrentHealth);
}

// Each device's bars: four on each side, the same four abilities on both, so that the
// other device's first side mirrors the master's second.
class SealTwoDeviceTest : public LastingEffectsTwoDeviceTest
{
protected:
    using SealBar = Ref<Game::Abilities::RecordingAbilityBar>;

    void SetUp() override
    {
        LastingEffectsTwoDeviceTest::SetUp();
        GameObjectRef seal = Made("AbilitySeal");
        seal->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(seal, 4);
        for (int i = 0; i < 4; ++i)
        {
            Ref<AbilityDefinition> ability = Ability(0);
            ability->SetId(70 + i);
            m_SecondBars.push_back(Bar(m_SecondActions, Second(), ability, "second"));
            m_FirstBars.push_back(Bar(m_FirstActions, First(), ability, "first"));
        }
    }
    void TearDown() override
    {
        AbilitySealEffect::ResetStatics();
        m_SecondBars.clear();
        m_FirstBars.clear();
        LastingEffectsTwoDeviceTest::TearDown();
    }
    SealBar Bar(const Ref<Game::Battle::ActionManager>& side, const Ref<Stats>& record, const Ref<AbilityDefinition>& ability, const std::string& name)
    {
        SealBar bar = Made((name + "Bar" + std::to_string(ability->Id())).c_str())->AddComponent<Game::Abilities::RecordingAbilityBar>();
        bar->Setup(record, ability);
        bar->SetUsable(true);
        side->m_Markers->Add(bar);
        return bar;
    }
    static int BarIndex(const std::vector<SealBar>& bars, const Ref<AbilitySealEffect>& seal)
    {
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i].Get() == seal->Bar.Get())
                return static_cast<int>(i);
        return -1;
    }

    std::vector<SealBar> m_SecondBars;
    std::vector<SealBar> m_FirstBars;
};

TEST_F(SealTwoDeviceTest, OneSeededChoiceSealsTheSameBarOnBothDevicesAndTheMastersEndEndsBoth)
{
    for (int32_t seed : {3, 29})
    {
        // The seal comes with an ability use, whose window both devices draw from one seed.
        NuvroEngine::Random::InitState(seed);
        Ref<AbilitySealEffect> master = ScriptRuntime::New<AbilitySealEffect>();
        master->ctor(m_SecondActions, 2, nullptr, 1.0f);
        m_Statuses->ApplyToBattler(m_SecondActions, master);
        Ref<AbilitySealEffect> peer = m_Rig->AsPeer([&] {
            NuvroEngine::Random::InitState(seed);
            Ref<AbilitySealEffect> effect = ScriptRuntime::New<AbilitySealEffect>();
            effect->ctor(m_FirstActions, 2, nullptr, 1.0f);
            m_Rig->peer->ApplyToBattler(m_FirstActions, effect);
            return effect;
        });
        const int taken = BarIndex(m_SecondBars, master);
        ASSERT_GE(taken, 0) << seed;
        EXPECT_EQ(taken, BarIndex(m_FirstBars, peer)) << seed;
        const size_t asked = m_Rig->masterConnection->sentRequests.size();

        Frames(4);
        EXPECT_FALSE(master->IsEnded) << seed << ": the master waits for the answer's frame";
        EXPECT_TRUE(peer->IsEnded) << seed << ": the other device ends its seal as the request comes";
        Frame();
        EXPECT_TRUE(master->IsEnded) << seed;
        EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_SecondBars[static_cast<size_t>(taken)])) << seed;
        EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_FirstBars[static_cast<size_t>(taken)])) << seed;
        EXPECT_EQ(asked + 1, m_Rig->masterConnection->sentRequests.size()) << seed;
        EXPECT_TRUE(m_Rig->peerConnection->sentRequests.empty()) << seed;
    }
}
} // namespace
