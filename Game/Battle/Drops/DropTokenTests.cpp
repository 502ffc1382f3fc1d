// The drop token on the code-built battle: spawned by the token spawner at the overlay's
// depth for its side (the player's seen-key first), with its drift, tint, input and the
// computer's delay; its blink before it expires and its expiry; the heal item button that
// holds the battle swallows a collection; a collected token flies on past its life and
// becomes a capsule beside the player's figure, one capsule at a time; the computer's
// token collects itself and applies a drop to the computer's figure, never online.

#include "Game/Battle/Drops/DropToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropsTestSupport.h"
#include "Game/Figures/PlayerData.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

namespace
{
using Game::Battle::DropToken;
using Game::Battle::TokenSpawner;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class DropTokenTest : public DropsTest
{
protected:
    void SetUp() override
    {
        DropsTest::SetUp();
        AddWeight(0, 10);
        AddWeight(2, 10);
        AddPooled<DropToken>("DropToken", 3, [this](const Ref<DropToken>& token) {
            token->tokenRenderer = Made("tokenBody", token->gameObject())->AddComponent<NuvroEngine::MeshRenderer>();
            token->touchBehaviour = token->gameObject()->AddComponent<Game::Core::TapInput>();
        });
        // Each pooled copy's body gets a material of the fakes to tint.
        Ref<NuvroEngine::Transform> pool = Game::Core::ObjectPool::Instance()->transform();
        for (int32_t i = 0; i < pool->childCount(); ++i)
            if (Ref<DropToken> copy = pool->GetChild(i)->GetComponent<DropToken>(); copy != nullptr && copy->tokenRenderer != nullptr)
                m_Graphics->Renderer(copy->tokenRenderer.Get()).material = m_Graphics->NewMaterial(nullptr, nullptr);
        AddPooled<Game::Battle::DropCapsule>("DropCapsule", 2);
        m_FirstRoster->transform()->set_position(Vector3{-300.0f, -200.0f, 0.0f});
        m_SecondRoster->transform()->set_position(Vector3{300.0f, -200.0f, 0.0f});
    }
    void TearDown() override
    {
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        DropsTest::TearDown();
    }
    Ref<DropToken> SpawnToken(bool firstSide, float x = 10.0f, float y = 20.0f)
    {
        Ref<NuvroEngine::GameObject> spawned = TokenSpawner::Instance()->SpawnDropToken(firstSide, firstSide ? -1 : 1, x, y);
        EXPECT_NE(nullptr, spawned.Get());
        return spawned != nullptr ? spawned->GetComponent<DropToken>() : nullptr;
    }
    // The flight to the roster, the punch and the shrink take just under a second.
    void Arrive() { StepFor(1.1); }
};

TEST_F(DropTokenTest, TheSpawnerSetsATokenOutForItsSideAtTheOverlaysDepth)
{
    const struct
    {
        bool firstSide;
        float driftX;
        float alpha;
        bool touch;
    } cases[] = {
        {true, -250.0f, 1.0f, true},
        {false, 250.0f, 0.35f, false},
    };
    for (const auto& c : cases)
    {
        Ref<DropToken> token = SpawnToken(c.firstSide);
        ASSERT_NE(nullptr, token.Get());
        EXPECT_TRUE(token->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(-175.0f, token->transform()->position().z);
        EXPECT_EQ(c.firstSide, token->IsPlayerSide());
        EXPECT_FLOAT_EQ(c.driftX, token->drift.x);
        EXPECT_GE(token->drift.y, -0.3f * 150.0f);
        EXPECT_LT(token->drift.y, 150.0f);
        EXPECT_FLOAT_EQ(c.alpha, token->tokenRenderer->material()->color().a);
        EXPECT_EQ(c.touch, token->touchBehaviour->enabled());
        if (!c.firstSide)
        {
            EXPECT_GE(token->computerDelay, 1.0f);
            EXPECT_LT(token->computerDelay, 5.0f);
        }
        EXPECT_EQ(token->gameObject().Get(), TokenSpawner::Instance()->m_Spawned.back().Get());
    }
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(TokenSpawner::kDropSeenKey));
}

TEST_F(DropTokenTest, AnUncollectedTokenBlinksAfterFiveSecondsAndExpiresAtSix)
{
    Ref<DropToken> token = SpawnToken(true);
    StepFor(4.9);
    EXPECT_FALSE(token->blinkActive);
    bool hidden = false;
    for (int i = 0; i < 60; ++i)
    {
        Step(1.0 / 60.0);
        hidden = hidden || !token->tokenRenderer->enabled();
    }
    EXPECT_TRUE(hidden) << "the token blinks";
    StepFor(0.2);
    EXPECT_FALSE(token->gameObject()->activeSelf()) << "expired";
    EXPECT_TRUE(TokenSpawner::Instance()->m_Spawned.empty());
}

// A hit's bonus thrown as a token keeps the battle's drops from counting as clear until
// the token goes.
TEST_F(DropTokenTest, ABonusTokenStillOutKeepsTheDropsFromCountingAsClear)
{
    Ref<Game::Battle::DropSpawner> drops = Game::Battle::DropSpawner::Instance();
    EXPECT_TRUE(drops->AllClear()) << "nothing out";
    Ref<DropToken> token = SpawnToken(true);
    drops->Register(token->gameObject());
    EXPECT_FALSE(drops->AllClear()) << "the token is out";
    StepFor(6.2);
    EXPECT_FALSE(token->gameObject()->activeSelf()) << "expired";
    EXPECT_TRUE(drops->AllClear()) << "the expired token left the list";
    m_Made.push_back(drops->gameObject());
    Game::Battle::DropSpawner::ResetStatics();
}

TEST_F(DropTokenTest, ACollectionWhileTheHealButtonHoldsTheBattleIsLost)
{
    Ref<DropToken> token = SpawnToken(true);
    m_HealItemButton->set_IsArmed(true);
    m_HealItemButton->m_PausesBattle = true;
    token->touchBehaviour->RaiseTapped();
    EXPECT_FALSE(token->IsCollected());
    m_HealItemButton->set_IsArmed(false);
    token->touchBehaviour->RaiseTapped();
    EXPECT_TRUE(token->IsCollected());
}

TEST_F(DropTokenTest, ATokenCollectedLateStillFliesAndBecomesTheOnlyCapsule)
{
    Ref<DropToken> first = SpawnToken(true);
    StepFor(5.5);
    first->Collect();
    StepFor(0.7);
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "a collected token no longer expires";
    Arrive();
    EXPECT_FALSE(first->gameObject()->activeSelf());
    std::vector<Ref<Game::Battle::DropCapsule>> capsules = Live<Game::Battle::DropCapsule>();
    ASSERT_EQ(1u, capsules.size());
    const Ref<Game::Battle::DropCapsule> old = capsules[0];
    EXPECT_TRUE(old->IsRolling());
    EXPECT_EQ(m_Battle->m_FirstFigure->Stats().Get(), old->record.Get());

    Ref<DropToken> second = SpawnToken(true);
    second->Collect();
    Arrive();
    capsules = Live<Game::Battle::DropCapsule>();
    ASSERT_EQ(1u, capsules.size()) << "a newer drop replaces the capsule still out";
    EXPECT_NE(old.Get(), capsules[0].Get());
    EXPECT_EQ(capsules[0]->gameObject().Get(), TokenSpawner::Instance()->FindFirst(NuvroEngine::TypeObjectOf<Game::Battle::DropCapsule>()).Get());
}

TEST_F(DropTokenTest, TheCapsuleWaitsWhileTheBattleIsPausedOrThePlayersFigureActs)
{
    Ref<DropToken> token = SpawnToken(true);
    m_FirstActions->set_IsActing(true);
    token->Collect();
    Arrive();
    EXPECT_TRUE(Live<Game::Battle::DropCapsule>().empty());
    m_FirstActions->set_IsActing(false);
    m_Battle->m_IsPaused = true;
    StepFor(0.1);
    EXPECT_TRUE(Live<Game::Battle::DropCapsule>().empty());
    m_Battle->m_IsPaused = false;
    StepFor(0.1);
    EXPECT_EQ(1u, Live<Game::Battle::DropCapsule>().size());
}

TEST_F(DropTokenTest, TheComputersTokenCollectsItselfAndDropsOnTheComputersFigureButNeverOnline)
{
    Ref<DropToken> token = SpawnToken(false);
    StepFor(token->computerDelay + 0.05);
    EXPECT_TRUE(token->IsCollected());
    bool rewarded = false;
    for (int i = 0; i < 240 && !rewarded; ++i)
    {
        Step(1.0 / 60.0);
        for (const Ref<Game::Battle::DropReward>& reward : Live<Game::Battle::DropReward>())
        {
            rewarded = true;
            EXPECT_EQ(m_Battle->m_SecondFigure.Get(), reward->figure.Get());
        }
    }
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(Live<Game::Battle::DropCapsule>().empty()) << "the computer gets no capsule";

    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    Ref<DropToken> online = SpawnToken(false);
    StepFor(5.0);
    EXPECT_FALSE(online->IsCollected());
}

// The blink: the renderer hidden for t_off, then shown for t_on and one frame more, both
// from 0.1 s and 0.015 s shorter after each wait; waits of 0 or less (from the eighth
// cycle) last a frame, and the tenth cycle ends it with the token shown, before it expires.
TEST_F(DropTokenTest, EachBlinkCycleWaitsLessAndTheTenthEndsItShown)
{
    constexpr double kFrame = 0.002;
    constexpr double kTolerance = 2.5 * kFrame;
    Ref<DropToken> token = SpawnToken(true);
    StepFor(4.99, 0.01);
    ASSERT_FALSE(token->blinkActive);
    // The lengths of the hidden and shown phases in turn, from the first hide on.
    std::vector<double> phases;
    double clock = 0.0;
    double phaseStart = -1.0;
    bool shown = true;
    for (int frame = 0; frame < 1000 && (phaseStart < 0.0 || token->blinkActive); ++frame)
    {
        Step(kFrame);
        clock += kFrame;
        const bool now = token->tokenRenderer->enabled();
        if (now == shown)
            continue;
        if (phaseStart >= 0.0)
            phases.push_back(clock - phaseStart);
        phaseStart = clock;
        shown = now;
    }
    EXPECT_FALSE(token->blinkActive);
    EXPECT_TRUE(token->tokenRenderer->enabled()) << "shown after the tenth cycle";
    EXPECT_TRUE(token->gameObject()->activeSelf()) << "the blink ends before the token's life";
    ASSERT_EQ(19u, phases.size()) << "ten hidden phases with nine shown ones between them";
    for (int32_t cycle = 0; cycle < DropToken::kBlinkCycles; ++cycle)
    {
        const double wait = DropToken::kBlinkStart - DropToken::kBlinkStep * cycle;
        const double waited = wait > 0.0 ? wait : kFrame;
        EXPECT_NEAR(waited, phases[2 * cycle], kTolerance) << "hidden, cycle " << cycle + 1;
        if (cycle + 1 < DropToken::kBlinkCycles)
        {
            EXPECT_NEAR(waited + kFrame, phases[2 * cycle + 1], kTolerance) << "shown, cycle " << cycle + 1;
        }
    }
}
} // namespace

// One update of a token set by hand: the computer's delay counts only for a computer's
// token of an offline battle not yet collected (the blink changes nothing), and the
// update's one test of both timers still tells a due delay (a collect) from a life run out
// (an expiry), with a collect winning when both are due.
TEST_F(DropTokenTest, OneUpdateCountsTheComputersDelayOnlyForItsOfflineUncollectedTokenAndTellsTheEndsApart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool playerSide;
        bool online;
        bool collected;
        bool blinking;
        float delay;
        float life;
        bool delayCounts;
        bool collectedAfter;
        bool activeAfter;  // false: expired, back in the pool
    };
    const Case cases[] = {
        {"computer's, running", false, false, false, false, 1.0f, 1.0f, true, false, true},
        {"computer's, blinking", false, false, false, true, 1.0f, 1.0f, true, false, true},
        {"player's", true, false, false, false, 1.0f, 1.0f, false, false, true},
        {"online", false, true, false, false, 1.0f, 1.0f, false, false, true},
        {"collected", false, false, true, false, 1.0f, 1.0f, false, true, true},
        {"computer's, delay due", false, false, false, false, 0.001f, 1.0f, true, true, true},
        {"computer's, life out", false, false, false, true, 1.0f, 0.001f, true, false, false},
        {"computer's, both due", false, false, false, false, 0.001f, 0.001f, true, true, true},
        {"computer's, delay not a number, life out", false, false, false, false, nan, 0.001f, true, false, false},
        {"computer's, delay not a number", false, false, false, false, nan, 1.0f, true, false, true},
        {"player's, life out", true, false, false, false, 0.001f, 0.001f, false, false, false},
        {"online, life out", false, true, false, false, 0.001f, 0.001f, false, false, false},
        {"collected, life out", true, false, true, false, 1.0f, 0.001f, false, true, true},
    };
    for (const Case& c : cases)
    {
        Ref<DropToken> token = SpawnToken(c.playerSide);
        ASSERT_NE(nullptr, token.Get()) << c.what;
        Step(1.0 / 60.0);
        const float step = NuvroEngine::Time::deltaTime();
        ASSERT_GT(step, 0.0f);
        token->onlineVersus = c.online;
        token->collected = c.collected;
        token->blinkActive = c.blinking;
        token->computerDelay = c.delay;
        token->remainingLife = c.life;
        token->Update();
        EXPECT_EQ(c.life - step, token->remainingLife) << c.what;
        if (std::isnan(c.delay))
            EXPECT_TRUE(std::isnan(token->computerDelay)) << c.what;
        else
            EXPECT_EQ(c.delayCounts ? c.delay - step : c.delay, token->computerDelay) << c.what;
        EXPECT_EQ(c.collectedAfter, token->IsCollected()) << c.what;
        const bool expired = TokenSpawner::Instance()->m_Spawned.empty();
        EXPECT_EQ(!c.activeAfter, expired) << c.what;
        if (!expired)
            token->Despawn();
        EXPECT_TRUE(TokenSpawner::Instance()->m_Spawned.empty()) << c.what;
    }
}
