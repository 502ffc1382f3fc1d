// The figure's events: the order in which health, damage and heals raise them, on the
// figure and on the damage source or healer, a handler subscribed twice, a raise that
// keeps the list it started with, and subscribers on several threads at once.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Figures/RecordingFigureEvents.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures;
using Game::Abilities::TestStatusEffect;
using Game::AbilityEffects::HealInfo;
using Game::Battle::DamageInfo;
using ScriptRuntime::Ref;
using Events = std::vector<std::string>;

// Adds one more Changed listener to the figure while a raise runs, once.
class SubscribingListener : public ScriptRuntime::Object
{
public:
    // Subscribes from inside the raise that is calling it, which is the case where a list changed
    // in place would disturb the running loop.
    void OnChanged()
    {
        ++calls;
        // Without this guard each raise would add another late handler, and the late count would
        // no longer tell one raise from the next.
        if (!added)
        {
            added = true;
            figure->add_Changed(FigureInstance::ChangedHandler(Ref<SubscribingListener>(this), &SubscribingListener::OnLateChanged));
        }
    }
    void OnLateChanged() { ++lateCalls; }

    Ref<FigureInstance> figure;
    int calls = 0;
    int lateCalls = 0;
    bool added = false;
};
} // namespace

// The registration stands at global scope, so the unnamed namespace is closed before it and opened
// again afterwards.
NUVRO_SCRIPT_CLASS(SubscribingListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Figures.Tests", "SubscribingListener")
{
    c.Field("figure", &SubscribingListener::figure);
}

namespace
{
class FigureEventsTest : public ScriptLoopTest
{
protected:
    // The figures are cleared while the base fixture is still up, since its own teardown comes
    // last.
    void TearDown() override
    {
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    TestPlayerDataSources m_Sources;
    TestFigures m_Figures;
};

// The loss gives three events, each effect adds three and the defeat gives four: 3 + 4 = 7 without
// effects and 3 + 2 * 3 + 4 = 13 with two.
TEST_F(FigureEventsTest, HealthReachingZeroEndsTheEffectsBetweenTheLossAndTheDefeat)
{
    struct Case
    {
        const char* name;
        int effects;
        Events expected;
    };
    const Case cases[] = {
        {"no effects", 0, {"Changed", "FigureChanged", "HealthLost", "Changed", "FigureChanged", "Defeated", "FigureDefeated"}},
        {"two effects",
         2,
         {"Changed", "FigureChanged", "HealthLost", "StatusEffectRemoved", "Changed", "FigureChanged", "StatusEffectRemoved", "Changed", "FigureChanged",
          "Changed", "FigureChanged", "Defeated", "FigureDefeated"}},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = TestFigures::Fighter(1, 5, 20, 3);
        std::vector<Ref<TestStatusEffect>> effects;
        for (int i = 0; i < c.effects; ++i)
        {
            effects.push_back(ScriptRuntime::New<TestStatusEffect>());
            figure->AddStatusEffect(effects.back());
        }
        // Listening starts only after the effects are attached, so the events raised by adding
        // them stay out of the log.
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        figure->SetHealth(0);
        EXPECT_EQ(c.expected, events->Events()) << c.name;
        EXPECT_EQ(0, figure->StatusEffects()->Count()) << c.name;
        for (const Ref<TestStatusEffect>& effect : effects)
            EXPECT_TRUE(effect->IsEnded) << c.name;
        EXPECT_EQ(figure.Get(), events->lastFigure.Get()) << c.name;
        events->Unlisten();
    }
}

TEST_F(FigureEventsTest, ADamageSourceHearsOfTheHitFirstAndLast)
{
    Ref<FigureInstance> attacker = TestFigures::Fighter(1, 5);
    Ref<FigureInstance> target = TestFigures::Fighter(2, 5, 20);
    // Both recorders write to one log, each under its own prefix, so the order between the two
    // figures can be checked and not just the order within each.
    auto log = std::make_shared<RecordingFigureEvents::Log>();
    Ref<RecordingFigureEvents> attackerEvents = RecordingFigureEvents::Listen(attacker, "attacker", log);
    Ref<RecordingFigureEvents> targetEvents = RecordingFigureEvents::Listen(target, "target", log);
    Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(4, 1, 0, attacker, target);
    hit->criticalBonus = 2;
    target->TakeDamage(hit);
    const Events expected = {"attacker.DamageDealing", "target.DamageIncoming", "target.Changed",    "target.FigureChanged",  "target.HealthLost",
                             "target.Hit",             "target.HitLate",        "target.DamageTaken", "attacker.DamageDealt"};
    EXPECT_EQ(expected, *log);
    // The target starts at 20 and loses 7, which leaves 13.
    EXPECT_EQ(13, target->CurrentHealth) << "the whole total, 4 + 1 + 2, comes off";
    EXPECT_EQ(hit.Get(), attackerEvents->lastDamage.Get());
    ASSERT_NE(nullptr, targetEvents->lastHit.Get());
    EXPECT_TRUE(targetEvents->lastHit->FlagA);
    EXPECT_TRUE(targetEvents->lastHit->FlagB);
}

// The healer's events enclose the target's, as the source's do for damage. The target starts at
// 10, below its maximum of 20, so the heal of 4 fits in full and gives 14.
TEST_F(FigureEventsTest, AHealerHearsOfTheHealFirstAndLast)
{
    Ref<FigureInstance> healer = TestFigures::Fighter(1, 5);
    Ref<FigureInstance> target = TestFigures::Fighter(2, 5, 20, 10);
    auto log = std::make_shared<RecordingFigureEvents::Log>();
    Ref<RecordingFigureEvents> healerEvents = RecordingFigureEvents::Listen(healer, "healer", log);
    Ref<RecordingFigureEvents> targetEvents = RecordingFigureEvents::Listen(target, "target", log);
    target->Heal(ScriptRuntime::New<HealInfo>(healer, target, 4));
    const Events expected = {"healer.HealGiving",   "target.HealIncoming", "target.Changed", "target.FigureChanged",
                             "target.HealthGained", "target.Healed",       "healer.HealGiven"};
    EXPECT_EQ(expected, *log);
    EXPECT_EQ(14, target->CurrentHealth);

    // Emptying the shared log lets the second heal be compared on its own.
    log->clear();
    target->Heal(ScriptRuntime::New<HealInfo>(0));
    EXPECT_EQ((Events{"target.HealIncoming", "target.Healed"}), *log) << "no healer, no change: only the target's heal events";
}

// Listen has already subscribed this method once, so the explicit add makes it two.
TEST_F(FigureEventsTest, AHandlerAddedTwiceRunsTwiceAndOnceAfterOneRemoval)
{
    Ref<FigureInstance> figure = TestFigures::Fighter(1, 5);
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    const FigureInstance::ChangedHandler twice(events, &RecordingFigureEvents::OnTurnStarted);
    figure->add_TurnStarted(twice);
    figure->RaiseTurnStarted();
    EXPECT_EQ((Events{"TurnStarted", "TurnStarted"}), events->Events()) << "the recorder's own and the second subscription";
    events->Clear();
    figure->remove_TurnStarted(twice);
    figure->RaiseTurnStarted();
    EXPECT_EQ((Events{"TurnStarted"}), events->Events());
    events->Clear();
    // The second removal takes off the recorder's own subscription: handlers are equal when object
    // and method are the same, whichever call added them.
    figure->remove_TurnStarted(twice);
    figure->RaiseTurnStarted();
    EXPECT_TRUE(events->Events().empty());
}

// The late handler joins during the first raise and is first called in the second, so its count
// goes from 0 to 1.
TEST_F(FigureEventsTest, ARaiseCallsTheHandlersPresentWhenItStarted)
{
    Ref<FigureInstance> figure = TestFigures::Fighter(1, 5);
    Ref<SubscribingListener> listener = ScriptRuntime::New<SubscribingListener>();
    listener->figure = figure;
    figure->add_Changed(FigureInstance::ChangedHandler(listener, &SubscribingListener::OnChanged));
    figure->NotifyChanged();
    EXPECT_EQ(1, listener->calls);
    EXPECT_EQ(0, listener->lateCalls) << "added during the raise, heard from the next one on";
    figure->NotifyChanged();
    EXPECT_EQ(1, listener->lateCalls);
    // The figure's handler refers to the listener and the listener to the figure; clearing this
    // side breaks the cycle.
    listener->figure = nullptr;
}

// A plain function has no object to keep its count in, so the count is global, and atomic so that
// it can be raised from any thread.
std::atomic<int> s_FigureStressCalls{0};
void FigureStressCount() { ++s_FigureStressCalls; }
void FigureStressOther() {}

// Four threads change two handler lists at once; an update that overwrote another thread's would
// show as a count that is too low or too high.
TEST_F(FigureEventsTest, SubscribersOnSeveralThreadsAtOnceLoseNoHandler)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(1);
    // The threads share a bare pointer, which stays valid because the test's own reference lives
    // until after they are joined.
    FigureInstance* raw = figure.Get();
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([raw, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                raw->add_Changed(&FigureStressCount);
                raw->add_TurnStarted(&FigureStressOther);
                // Threads 0 and 2 remove one handler after each add. The handlers are equal, so a
                // removal may take another thread's entry, but one is always there to take and the
                // total still works out.
                if (t % 2 == 0)
                    raw->remove_TurnStarted(&FigureStressOther);
            }
        });
    // The counts are read only after the joins, when no writer is left running.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(static_cast<size_t>(kThreads * kRounds), figure->m_Changed.Count());
    // 4 * 400 = 1600 adds less 2 * 400 = 800 removals leave 800, the same as two threads that only
    // add.
    EXPECT_EQ(static_cast<size_t>(kThreads / 2 * kRounds), figure->m_TurnStarted.Count());
    s_FigureStressCalls = 0;
    // Raising once shows that the 1600 stored handlers can also be called, each exactly once.
    figure->NotifyChanged();
    EXPECT_EQ(kThreads * kRounds, s_FigureStressCalls.load());
}
} // namespace
