// The timed and the periodic damage on the status family's battle scene: how each shares its
// budget, when pulses and the expiry fall on 0.25 s frames, the rolls of a pulse hit and the
// draws they take, effects side by side, a side without a figure, an unusable interval, and
// the kinds abilities create them by.

#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"
#include "Game/AbilityEffects/DamageStatuses/TimedDamageStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusTwoDeviceTestSupport.h"
#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::DamageOverTimeStatus;
using Game::AbilityEffects::PulsedDamageStatus;
using Game::AbilityEffects::TimedDamageStatus;
using ScriptRuntime::Ref;
using Entries = std::vector<std::string>;

// Adds helpers that count random draws by comparing what the generator yields next with a known
// sequence.
class PulsedDamageStatusTest : public DamageStatusTest
{
protected:
    // The next draws of the generator, to tell how many a pulse took from a known seed.
    static std::vector<int32_t> NextRolls(int count)
    {
        std::vector<int32_t> rolls;
        for (int i = 0; i < count; ++i)
            rolls.push_back(NuvroEngine::Random::Range(1, 100));
        return rolls;
    }
    // The rolls that follow a given number of draws from the seed.
    static std::vector<int32_t> RollsAfter(int32_t seed, int skipped, int count)
    {
        // This reseeds the shared generator, so a test must take its own rolls before calling it.
        NuvroEngine::Random::InitState(seed);
        NextRolls(skipped);
        return NextRolls(count);
    }
};

TEST_F(PulsedDamageStatusTest, EachClassSharesItsBudgetOverTheWholeIntervals)
{
    // Both classes truncate the division, but the periodic share is at least 1: a budget of 3 over
    // 5 pulses gives 0 for the timed status and 1 for the periodic. With no time at all the timed
    // share is 0 and the periodic share is the whole budget.
    struct Case
    {
        float duration;
        float interval;
        int32_t budget;
        int32_t timedShare;
        int32_t periodicShare;
    } cases[] = {
        {5.0f, 1.0f, 12, 2, 2},  // 12 / 5 truncated
        {2.5f, 1.0f, 12, 6, 6},  // two whole intervals
        {0.5f, 1.0f, 12, 0, 1},  // no whole interval
        {5.0f, 1.0f, 3, 0, 1},   // a budget below the pulse count
        {0.0f, 1.0f, 12, 0, 12}, // no time: the periodic deals the budget each pulse
        {-1.0f, 1.0f, 12, 0, 12},
    };
    for (const Case& c : cases)
    {
        // Both effects can sit on the side together because the status stacks. No frame has to
        // run, since PulseDamage is set as the effect starts.
        Ref<TimedDamageStatus> timed = Start<TimedDamageStatus>(c.duration, c.budget, c.interval);
        Ref<DamageOverTimeStatus> periodic = Start<DamageOverTimeStatus>(c.duration, c.budget, c.interval);
        EXPECT_EQ(c.timedShare, timed->PulseDamage) << c.duration << " s, budget " << c.budget;
        EXPECT_EQ(c.periodicShare, periodic->PulseDamage) << c.duration << " s, budget " << c.budget;
        // Ending both leaves the side empty for the next case.
        timed->End();
        periodic->End();
    }
}

TEST_F(PulsedDamageStatusTest, TimedDamagePulsesOnTheIntervalAndThePulseOfTheLastFrameComesBeforeTheExpiry)
{
    // An entry is the clock time followed by the hit's base and bonuses. A budget of 4 over two
    // whole seconds gives two hits of 2. The frame counts run past each end (12 frames are 3 s),
    // so a pulse landing after the expiry would show up. A budget of 1 over two pulses shares out
    // as 0, yet both hits still land.
    struct Case
    {
        float duration;
        int32_t budget;
        int frames;
        Entries entries;
    } cases[] = {
        {2.0f, 4, 12, {"1.00 hit 2+0+0", "2.00 hit 2+0+0", "2.00 ended"}},
        {5.0f, 12, 24, {"1.00 hit 2+0+0", "2.00 hit 2+0+0", "3.00 hit 2+0+0", "4.00 hit 2+0+0", "5.00 hit 2+0+0", "5.00 ended"}},
        {0.5f, 12, 8, {"0.50 ended"}},
        {2.0f, 1, 12, {"1.00 hit 0+0+0", "2.00 hit 0+0+0", "2.00 ended"}},
        // No time: it neither pulses nor expires.
        {0.0f, 12, 40, {}},
    };
    for (const Case& c : cases)
    {
        *m_Clock = 0.0f;
        m_Log->entries.clear();
        Ref<TimedDamageStatus> effect = Start<TimedDamageStatus>(c.duration, c.budget, 1.0f);
        Run(c.frames);
        EXPECT_EQ(c.entries, m_Log->entries) << c.duration << " s";
        // Every list that has entries finishes with the expiry, so an empty list stands for an
        // effect that must still be running.
        EXPECT_EQ(!c.entries.empty(), effect->IsEnded) << c.duration << " s";
        // This matters for the case of no time, which would otherwise stay on the side.
        effect->End();
    }
}

TEST_F(PulsedDamageStatusTest, PeriodicDamageOfNoEndDealsItsBudgetEachPulseAndOfNoTimeDoesNothing)
{
    // A negative duration has no pulse count to divide by, so each pulse carries all 7.
    Ref<DamageOverTimeStatus> endless = Start<DamageOverTimeStatus>(-1.0f, 7, 1.0f);
    Run(12);
    EXPECT_EQ((Entries{"1.00 hit 7+0+0", "2.00 hit 7+0+0", "3.00 hit 7+0+0"}), m_Log->entries);
    EXPECT_FALSE(endless->IsEnded);
    endless->End();

    m_Log->entries.clear();
    // A duration of exactly 0 differs from a negative one: the share is still the whole budget,
    // but no pulse ever comes due.
    Ref<DamageOverTimeStatus> timeless = Start<DamageOverTimeStatus>(0.0f, 7, 1.0f);
    Run(12);
    EXPECT_EQ((Entries{}), m_Log->entries);
    EXPECT_FALSE(timeless->IsEnded);
    timeless->End();

    // The clock returns to 0 in this part because the expected entry carries the time of the end.
    m_Log->entries.clear();
    *m_Clock = 0.0f;
    Ref<DamageOverTimeStatus> shortOne = Start<DamageOverTimeStatus>(0.5f, 7, 1.0f);
    Run(4);
    EXPECT_EQ((Entries{"0.50 ended"}), m_Log->entries) << "a pulse of 1 was due only after the end";
}

TEST_F(PulsedDamageStatusTest, PeriodicPulsesOnFramesThatDoNotDivideTheIntervalKeepTheOvershoot)
{
    // With frames of 0.3 s the first pulse comes at 1.2 s, 0.2 s late. Carrying that over puts the
    // next at 2.1 s, frame 7; a timer restarted from the full interval would wait until 2.4 s,
    // frame 8.
    Ref<DamageOverTimeStatus> effect = Start<DamageOverTimeStatus>(-1.0f, 2, 1.0f);
    std::vector<int> hitFrames;
    for (int frame = 1; frame <= 11; ++frame)
    {
        const size_t before = m_Log->entries.size();
        // The loop is stepped directly, since Run moves in frames of 0.25 s, which divide the
        // interval evenly.
        m_Loop.Frame(0.3);
        if (m_Log->entries.size() > before)
            hitFrames.push_back(frame);
    }
    // At 1.2 s and 2.1 s; the third lands at 3.0 s, or a frame later by float rounding.
    ASSERT_EQ(3u, hitFrames.size());
    EXPECT_EQ(4, hitFrames[0]);
    EXPECT_EQ(7, hitFrames[1]);
    EXPECT_TRUE(hitFrames[2] == 10 || hitFrames[2] == 11) << hitFrames[2];
    effect->End();
}

TEST_F(PulsedDamageStatusTest, ACriticalLandsWhenTheChanceReachesTheRollAndAnElementBonusNeedsNoDraw)
{
    Ref<TimedDamageStatus> effect = Start<TimedDamageStatus>(5.0f, 12, 1.0f);
    NuvroEngine::Random::InitState(41);
    // The seed's first draw is read ahead of time, so the chance can be set exactly at the roll
    // and one below it.
    const int32_t roll = NextRolls(1)[0];
    struct Case
    {
        int32_t chance;
        int32_t criticalBonus;
    } cases[] = {{roll, 3}, {roll - 1, 0}}; // ceiling of 1.5 x 2
    for (const Case& c : cases)
    {
        // Rating 3 is the one read as the critical chance. The generator is reseeded for each case
        // so that both chances meet the same roll.
        SetRating(m_Attacker, 3, c.chance);
        NuvroEngine::Random::InitState(41);
        EXPECT_EQ(c.criticalBonus, effect->BuildHit()->criticalBonus) << "chance " << c.chance << " against " << roll;
    }

    // Element 0 beats 1: an advantage bonus of at least 1, also on a pulse of base 0.
    SetElement(m_Attacker, 0);
    SetElement(Target(), 1);
    // The critical roll is left to chance from here on, so only fields that do not depend on it
    // are checked.
    Ref<Game::Battle::HitResult> hit = effect->BuildHit();
    EXPECT_EQ(1, hit->typeBonus);
    EXPECT_EQ(0, hit->attackerType);
    EXPECT_FALSE(hit->directHit);
    EXPECT_EQ(m_Attacker.Get(), hit->attacker.Get());
    EXPECT_EQ(Target().Get(), hit->target.Get());
    effect->End();
    // A budget of 3 over five pulses truncates to a base of 0, which shows that the advantage
    // bonus has a floor of 1 and is not a plain share of the base.
    Ref<TimedDamageStatus> small = Start<TimedDamageStatus>(5.0f, 3, 1.0f);
    EXPECT_EQ(0, small->BuildHit()->amount);
    EXPECT_EQ(1, small->BuildHit()->typeBonus);
    SetElement(Target(), 0);
    EXPECT_EQ(0, small->BuildHit()->typeBonus) << "the same element";
    small->End();
}

TEST_F(PulsedDamageStatusTest, APulseDrawsForTheCriticalWithAnAttackerAndForEvasionOnALivingTarget)
{
    // An attacker costs one draw and a living target another, so a hit takes two, one or none. A
    // change in these counts would shift every later roll on the agreed seed. The timed status is
    // listed only with an attacker.
    struct Case
    {
        bool periodic;
        bool withAttacker;
        bool alive;
        int draws;
    } cases[] = {
        {false, true, true, 2},
        {false, true, false, 1},
        {true, true, true, 2},
        {true, true, false, 1},
        {true, false, true, 1},
        {true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        Ref<PulsedDamageStatus> effect;
        if (c.periodic)
            effect = Start<DamageOverTimeStatus>(5.0f, 12, 1.0f, c.withAttacker);
        else
            effect = Start<TimedDamageStatus>(5.0f, 12, 1.0f, c.withAttacker);
        // Health is written directly, so the target counts as dead without a hit being dealt and
        // without any draw.
        Target()->CurrentHealth = c.alive ? kFullHealth : 0;
        NuvroEngine::Random::InitState(9);
        effect->BuildHit();
        // The four rolls after the hit must equal those found by skipping the expected number of
        // draws from the same seed; one draw too many or too few shifts the whole sequence.
        const std::vector<int32_t> after = NextRolls(4);
        EXPECT_EQ(RollsAfter(9, c.draws, 4), after) << (c.periodic ? "periodic" : "timed") << ", attacker " << c.withAttacker << ", alive " << c.alive;
        effect->End();
    }
    // The last case leaves the target at 0 health.
    Target()->CurrentHealth = kFullHealth;
}

TEST_F(PulsedDamageStatusTest, ATargetEvadesWhenItsChanceReachesTheRoll)
{
    // Without an attacker there is no critical draw, so the evasion roll is the first one from the
    // seed and can be predicted.
    Ref<DamageOverTimeStatus> effect = Start<DamageOverTimeStatus>(5.0f, 12, 1.0f, false);
    NuvroEngine::Random::InitState(23);
    const int32_t roll = NextRolls(1)[0];
    for (int32_t chance : {roll, roll - 1})
    {
        // Rating 4 is the one read as the evasion chance. A chance equal to the roll evades, one
        // below it does not.
        SetRating(Target(), 4, chance);
        NuvroEngine::Random::InitState(23);
        EXPECT_EQ(chance == roll, effect->BuildHit()->dodged) << "chance " << chance << " against " << roll;
    }
    effect->End();
}

TEST_F(PulsedDamageStatusTest, APulseRenewsItsLastHitOnlyOnceNothingElseHoldsIt)
{
    // A certain evasion, then none: a record kept from the first pulse keeps what it read,
    // and a renewed record starts from the defaults, not from the last pulse's rolls.
    Ref<DamageOverTimeStatus> effect = Start<DamageOverTimeStatus>(5.0f, 12, 1.0f);
    // A chance of 100 reaches any roll and a chance of 0 reaches none, so the outcome needs no
    // seed.
    SetRating(Target(), 4, 100);
    SetRating(m_Attacker, 3, 100);
    // Taking a Ref raises the count above the effect's own hold, which forces the next BuildHit to
    // make a new record.
    Ref<Game::Battle::HitResult> kept = effect->BuildHit();
    ASSERT_TRUE(kept->dodged);
    ASSERT_GT(kept->criticalBonus, 0);
    SetRating(Target(), 4, 0);
    SetRating(m_Attacker, 3, 0);
    Ref<Game::Battle::HitResult> next = effect->BuildHit();
    EXPECT_NE(kept.Get(), next.Get()) << "a record someone holds is not reused";
    EXPECT_TRUE(kept->dodged);
    EXPECT_GT(kept->criticalBonus, 0);
    EXPECT_FALSE(next->dodged);
    EXPECT_EQ(0, next->criticalBonus);
    kept = nullptr;
    // A plain pointer remembers the address without holding the record, as a Ref here would
    // prevent the reuse being tested.
    const Game::Battle::HitResult* last = next.Get();
    // These fields are changed from their defaults so that a renewal that failed to reset them
    // would show.
    next->count = 7;
    next->isReaction = true;
    // With this Ref gone the effect's SpareHit is the only holder left, and the count is 1.
    next = nullptr;
    Ref<Game::Battle::HitResult> renewed = effect->BuildHit();
    EXPECT_EQ(last, renewed.Get()) << "the last record, no longer held, is renewed";
    EXPECT_EQ(1, renewed->count);
    EXPECT_FALSE(renewed->isReaction);
    EXPECT_FALSE(renewed->directHit);
    EXPECT_EQ(1, renewed->sourceKind);
    EXPECT_EQ(m_Attacker.Get(), renewed->attacker.Get());
    EXPECT_EQ(Target().Get(), renewed->target.Get());
    effect->End();
}

TEST_F(PulsedDamageStatusTest, TwoOnOneSideRunSideBySide)
{
    // The first deals 4 over two pulses, 2 each, and the second 6 over two, 3 each. The second
    // starts two frames, or 0.5 s, later, so its pulses fall at 1.5 s and 2.5 s, between and after
    // those of the first, with neither delaying or replacing the other.
    Ref<TimedDamageStatus> first = Start<TimedDamageStatus>(2.0f, 4, 1.0f);
    Run(2);
    Ref<TimedDamageStatus> second = Start<TimedDamageStatus>(2.0f, 6, 1.0f);
    EXPECT_EQ(2, m_Side->StatusEffects()->Count());
    Run(10);
    EXPECT_EQ((Entries{"1.00 hit 2+0+0", "1.50 hit 3+0+0", "2.00 hit 2+0+0", "2.00 ended", "2.50 hit 3+0+0", "2.50 ended"}), m_Log->entries);
}

TEST_F(PulsedDamageStatusTest, ASideWithoutAFigureHoldsThePulsesAndTheCountdownAndANewFigureTakesTheHits)
{
    Ref<TimedDamageStatus> effect = Start<TimedDamageStatus>(2.0f, 4, 1.0f);
    // Half a second passes with a figure, which leaves 1.5 s of the duration and 0.5 s to the
    // first pulse.
    Run(2);
    m_Side->SetFigure(nullptr);
    EXPECT_EQ(nullptr, effect->TargetStats);
    // Two seconds without a figure would be enough to end the effect if the timers ran on.
    Run(8);
    EXPECT_EQ(1.5f, effect->Remaining);
    EXPECT_EQ(0.5f, effect->NextPulse);
    EXPECT_EQ((Entries{}), m_Log->entries);

    // The other figure takes the rest.
    Ref<Game::AbilityEffects::DamageStatusLog> other = Listen(m_FigureB->Stats());
    // The clock stands at 2.5 s here. The held 0.5 s puts the first pulse at 3 s, the second
    // follows at 4 s, and the expiry falls in that same frame.
    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(m_FigureB->Stats().Get(), effect->TargetStats.Get());
    Run(6);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ((Entries{"3.00 hit 2+0+0", "4.00 hit 2+0+0"}), other->entries);
    // The end belongs to the effect and not to a figure, so it goes to the scene's log, while the
    // hits go to the log of the figure that took them.
    EXPECT_EQ((Entries{"4.00 ended"}), m_Log->entries);
}

TEST_F(PulsedDamageStatusTest, AnIntervalOfZeroOrBelowIsRefusedAndTheDurationStillCounts)
{
    for (float interval : {0.0f, -1.0f})
    {
        *m_Clock = 0.0f;
        m_Log->entries.clear();
        // A new capture for each interval keeps the count at the two errors logged by the two
        // constructors in this pass.
        LogCapture log;
        Ref<TimedDamageStatus> timed = Start<TimedDamageStatus>(1.0f, 12, interval);
        Ref<DamageOverTimeStatus> periodic = Start<DamageOverTimeStatus>(1.0f, 12, interval);
        EXPECT_EQ(2, log.CountOfType(kLogTypeError)) << interval;
        // Without a usable interval PulseCount is 0, so there is nothing to share the budget over.
        EXPECT_EQ(0, timed->PulseDamage);
        Run(4);
        EXPECT_EQ((Entries{"1.00 ended", "1.00 ended"}), m_Log->entries) << interval;
    }
}

// Online, on the master: the battle set up as a match, the server clock 250 ms a frame.
class OnlineDamageStatusTest : public PulsedDamageStatusTest
{
protected:
    void SetUp() override
    {
        PulsedDamageStatusTest::SetUp();
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(3);
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Connection.isMaster = true;
        m_Connection.StepReference = 1000;
        m_Connection.serverTime = 1250;
    }
    void OnlineRun(int frames)
    {
        // The clock moves before the frame runs, so entries logged in that frame carry the time at
        // its end.
        for (int i = 0; i < frames; ++i)
        {
            *m_Clock += 0.25f;
            Frames(1);
            m_Connection.Tick();
        }
    }
    std::vector<int32_t> SentKinds() const
    {
        std::vector<int32_t> kinds;
        for (const Ref<Game::Online::EffectSyncRequest>& request : m_Connection.sent)
            kinds.push_back(request->Kind);
        return kinds;
    }

    Game::Online::TestOnlineConnectionManager m_Connection;
};

TEST_F(OnlineDamageStatusTest, ARefusedPulsePutsBackBothTimersSoTheEffectNeitherHitsNorExpires)
{
    m_Connection.answerAfterFrames = 1;
    // Each answer comes back as a refusal, one frame after its request.
    m_Connection.confirmAnswers = false;
    Ref<TimedDamageStatus> effect = Start<TimedDamageStatus>(2.0f, 4, 1.0f);
    // Sixteen frames are 4 s, twice the duration, so an effect whose Remaining was not put back
    // would have ended by now.
    OnlineRun(16);
    EXPECT_EQ((Entries{}), m_Log->entries);
    EXPECT_FALSE(effect->IsEnded);
    EXPECT_GT(effect->Remaining, 0.0f);
    ASSERT_FALSE(m_Connection.sent.empty());
    // The pulse falls due before the expiry, and while it is refused the timers go back with it,
    // so an expiry is never even asked for.
    for (int32_t kind : SentKinds())
        EXPECT_EQ(Game::Online::EffectSyncRequest::kIntervalKind, kind);
    effect->End();
}

TEST_F(OnlineDamageStatusTest, AConfirmedPulseHitsWithTheAgreedSeedAndTheExpiryWaitsForItsAnswer)
{
    m_Connection.answerAfterFrames = 1;
    Ref<TimedDamageStatus> effect = Start<TimedDamageStatus>(2.0f, 4, 1.0f);
    // Four frames are 1 s, just enough for the first pulse to fall due and send its request.
    OnlineRun(4);
    ASSERT_EQ((std::vector<int32_t>{Game::Online::EffectSyncRequest::kIntervalKind}), SentKinds());
    // The critical roll the agreed seed draws first lands.
    NuvroEngine::Random::InitState(m_Connection.sent[0]->Seed);
    // The pulse rolls only once its answer is in, so the rating can still be set here. A chance
    // equal to the first draw of the request's seed makes the hit critical: the ceiling of 1.5 x 2
    // is 3. A roll from any other seed need not match.
    SetRating(m_Attacker, 3, NextRolls(1)[0]);
    OnlineRun(12);
    ASSERT_GE(m_Log->entries.size(), 3u);
    // Dropping the first five characters removes the time, which depends on how long the answer
    // took.
    EXPECT_EQ("hit 2+3+0", m_Log->entries[0].substr(5));
    EXPECT_EQ("ended", m_Log->entries.back().substr(5));
    EXPECT_TRUE(effect->IsEnded);
    // The expiry has to be agreed too, so it is the last request sent.
    EXPECT_EQ(Game::Online::EffectSyncRequest::kExpiryKind, SentKinds().back());
}

// Both classes on the two devices of one loopback room: each device holds its own copy of
// the effect (the same side, attacker and target), the master alone asks for every pulse and
// the expiry, the other device runs each on the request's seed as it arrives and the master
// once the answer is back, so both deal the same pulses with the same critical and evasion
// results, and both generators stay where they were.
class TwoDeviceDamageStatusTest : public PulsedDamageStatusTest
{
protected:
    void SetUp() override
    {
        PulsedDamageStatusTest::SetUp();
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(3);
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Rig = std::make_unique<Game::Abilities::StatusTwoDeviceRig>(m_Statuses, 11, 22);
        // Chances of 50 let the critical and evasion rolls go either way, so equal results on both
        // devices depend on the shared seed and not on certain outcomes.
        SetRating(m_Attacker, 3, 50);
        SetRating(Target(), 4, 50);
    }
    void TearDown() override
    {
        // The rig was built on the scene's m_Statuses, so it goes before the base class takes the
        // scene down.
        m_Rig.reset();
        PulsedDamageStatusTest::TearDown();
    }
    template<typename Effect> std::pair<Ref<Effect>, Ref<Effect>> OnBoth(float duration, int32_t budget, float interval)
    {
        Ref<Effect> master = Start<Effect>(duration, budget, interval);
        // The second copy is made and applied as the other device, with the same side, attacker
        // and numbers. It reports its end to the same log as the first, which is why Frame has to
        // tell the entries apart.
        Ref<Effect> peer = m_Rig->AsPeer([&] {
            Ref<Effect> effect = ScriptRuntime::New<Effect>();
            effect->ctor(nullptr, m_Side, m_Attacker, duration, budget, nullptr, interval);
            effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(m_Log.Get(), &Game::AbilityEffects::DamageStatusLog::OnEnded));
            m_Rig->peer->ApplyToBattler(m_Side, effect);
            return effect;
        });
        // The devices create their copies separately, so nothing but equal numbering gives both
        // the same id.
        EXPECT_EQ(master->Id, peer->Id);
        return {master, peer};
    }
    // A frame of both devices; the entries logged while the calls pass are the other
    // device's, without their times (the master's come a frame later).
    void Frame()
    {
        // The rig's time in milliseconds and the log's clock in seconds have to move by the same
        // step.
        m_Rig->Advance(250);
        *m_Clock += 0.25f;
        // One log serves both devices, so entries are told apart by when they appear: those added
        // during the frames go to m_Master, those added while Deliver passes the calls on go to
        // m_Peer.
        size_t logged = m_Log->entries.size();
        Frames(1);
        m_Rig->PeerFrame();
        for (size_t i = logged; i < m_Log->entries.size(); ++i)
            m_Master.push_back(m_Log->entries[i].substr(5));
        logged = m_Log->entries.size();
        m_Rig->Deliver();
        for (size_t i = logged; i < m_Log->entries.size(); ++i)
            m_Peer.push_back(m_Log->entries[i].substr(5));
    }

    std::unique_ptr<Game::Abilities::StatusTwoDeviceRig> m_Rig;
    Entries m_Master;
    Entries m_Peer;
};

TEST_F(TwoDeviceDamageStatusTest, BothDevicesDealTheSamePulsesOnTheMastersSeedsAndKeepTheirGenerators)
{
    for (bool timed : {true, false})
    {
        m_Master.clear();
        m_Peer.clear();
        // The rig stays in place for both passes, so the requests of this pass are counted from
        // here.
        const size_t asked = m_Rig->masterConnection->sentRequests.size();
        Ref<PulsedDamageStatus> master, peer;
        if (timed)
        {
            // A budget of 8 over four pulses gives 2 each for either class, so one set of
            // expectations serves both.
            auto [first, second] = OnBoth<TimedDamageStatus>(4.0f, 8, 1.0f);
            master = first, peer = second;
        }
        else
        {
            auto [first, second] = OnBoth<DamageOverTimeStatus>(4.0f, 8, 1.0f);
            master = first, peer = second;
        }
        // The bound of 24 frames is 6 s, which leaves the 4 s effect room to wait for its answers
        // but still stops the loop if one copy never ends.
        for (int frame = 0; frame < 24 && !(master->IsEnded && peer->IsEnded); ++frame)
            Frame();
        EXPECT_TRUE(master->IsEnded) << timed;
        EXPECT_TRUE(peer->IsEnded) << timed;
        // Four pulses of 2 each and the end, on both.
        ASSERT_EQ(5u, m_Master.size()) << timed;
        // The entries hold the bonuses as well as the base, so this also compares the critical
        // results of each pulse.
        EXPECT_EQ(m_Master, m_Peer) << timed;
        EXPECT_EQ(asked + 5, m_Rig->masterConnection->sentRequests.size()) << timed << ": four pulses and the expiry";
        // Only the master asks; a request from the other device would mean that a pulse was
        // claimed twice.
        EXPECT_TRUE(m_Rig->peerConnection->sentRequests.empty()) << timed;
        EXPECT_TRUE(m_Rig->MasterGeneratorKept()) << timed;
        EXPECT_TRUE(m_Rig->PeerGeneratorKept()) << timed;
    }
}

TEST_F(PulsedDamageStatusTest, AbilitiesCreateThePeriodicDamageAsKindThree)
{
    // Clearing the registry first means that the creator found below can only come from Register.
    Game::AbilityEffects::StatusCreation::ResetStatics();
    Game::AbilityEffects::DamageStatusKinds::Register();
    Game::AbilityEffects::StatusEffectValues values;
    values.side = m_Side;
    values.userStats = m_Attacker;
    values.duration = 4.0f;
    values.amount = 9;
    // For this kind the strength becomes the interval in seconds and the amount becomes the whole
    // budget.
    values.strength = 0.5f;
    values.kind = 3;
    const Game::AbilityEffects::StatusCreation::Creator creator = Game::AbilityEffects::StatusCreation::Find(3);
    ASSERT_NE(nullptr, creator);
    // The new Ref takes its hold while the one returned by the creator is still alive, which lasts
    // to the end of this statement, so the effect is not freed in between.
    Ref<PulsedDamageStatus> effect(dynamic_cast<PulsedDamageStatus*>(creator(values).Get()));
    ASSERT_NE(nullptr, effect);
    // The shared base class alone would not tell the two statuses apart, so the timed one is ruled
    // out here.
    EXPECT_EQ(nullptr, dynamic_cast<TimedDamageStatus*>(effect.Get()));
    EXPECT_EQ(m_Side.Get(), effect->Battler.Get());
    EXPECT_EQ(m_Attacker.Get(), effect->Attacker.Get());
    EXPECT_EQ(4.0f, effect->Duration);
    EXPECT_EQ(9, effect->DamageBudget);
    EXPECT_EQ(0.5f, effect->Interval);
    EXPECT_EQ(nullptr, effect->Owner);
}
} // namespace
