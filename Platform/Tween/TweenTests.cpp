/*
 * Checks curves, single tweens, sequences, shakes and punches by stepping a manager by hand and
 * comparing the values it writes. Time enters only through the two deltas given to Update and
 * LateUpdate, the scaled one first and the unscaled one second, so a result depends on the frames
 * a test chooses and not on a clock. A tween reads and writes its value through a getter and a
 * setter, here lambdas over locals, so those locals have to stay alive while the manager steps.
 * Many tests pick the linear curve, because the value is then the start plus the elapsed fraction
 * of the way and can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Tween/Tween.h"

namespace
{
// One row ties a stored number to its name and to the curve's value halfway, so a reordered enum,
// a misspelt name or a swapped formula fails on its own row.
struct EaseCase
{
    int number;
    const char* name;
    float atHalf;
};

// Values at 0.5 worked out by hand from the textbook easing equations.
const EaseCase kEaseCases[] = {
    {1, "Linear", 0.5f},
    {2, "InSine", 0.29289322f}, {3, "OutSine", 0.70710678f}, {4, "InOutSine", 0.5f},
    {5, "InQuad", 0.25f}, {6, "OutQuad", 0.75f}, {7, "InOutQuad", 0.5f},
    {8, "InCubic", 0.125f}, {9, "OutCubic", 0.875f}, {10, "InOutCubic", 0.5f},
    {11, "InQuart", 0.0625f}, {12, "OutQuart", 0.9375f}, {13, "InOutQuart", 0.5f},
    {14, "InQuint", 0.03125f}, {15, "OutQuint", 0.96875f}, {16, "InOutQuint", 0.5f},
    {17, "InExpo", 0.03125f}, {18, "OutExpo", 0.96875f}, {19, "InOutExpo", 0.5f},
    {20, "InCirc", 0.1339746f}, {21, "OutCirc", 0.8660254f}, {22, "InOutCirc", 0.5f},
    {23, "InElastic", -0.015625f}, {24, "OutElastic", 1.015625f}, {25, "InOutElastic", 0.5f},
    {26, "InBack", -0.0876975f}, {27, "OutBack", 1.0876975f}, {28, "InOutBack", 0.5f},
    {29, "InBounce", 0.234375f}, {30, "OutBounce", 0.765625f}, {31, "InOutBounce", 0.5f},
};

// Takes the number to the curve, the curve to its name and the name back to the curve, so the
// three lookups have to agree with each other as well as with the table.
TEST(TweenEase, EachCurveAtStartMiddleAndEnd)
{
    for (const EaseCase& c : kEaseCases)
    {
        Tween::Ease ease = Tween::EaseFromNumber(c.number);
        EXPECT_EQ(Tween::EaseName(ease), c.name) << c.number;
        // Starts as false so that the check below proves a known name sets the flag to true, not
        // merely that it leaves it alone.
        bool known = false;
        EXPECT_EQ(Tween::EaseFromName(c.name, &known), ease) << c.name;
        EXPECT_TRUE(known);
        // The ends matter even for curves that overshoot in between, such as OutBack with 1.0877
        // at half: a tween must still begin at its start and finish at its end.
        EXPECT_NEAR(Tween::Evaluate(ease, 0.0f), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(Tween::Evaluate(ease, 0.5f), c.atHalf, 1e-5f) << c.name;
        EXPECT_NEAR(Tween::Evaluate(ease, 1.0f), 1.0f, 1e-5f) << c.name;
    }
}

TEST(TweenEase, UnknownNumbersAndNamesGiveTheDefault)
{
    // 0 is the number of kUnset, -1 and 32 lie just outside 1..31, and 1000 is far beyond.
    for (int number : {0, -1, 32, 1000})
        EXPECT_EQ(Tween::EaseFromNumber(number), Tween::kDefaultEase) << number;
    // Starts as true, the opposite of the expected result, so the lookup itself has to clear it.
    bool known = true;
    EXPECT_EQ(Tween::EaseFromName("Wobble", &known), Tween::kDefaultEase);
    EXPECT_FALSE(known);
    // A tolerance of 0 asks for the very same float: the unset curve has to be evaluated as the
    // default one, not as something close to it.
    EXPECT_NEAR(Tween::Evaluate(Tween::Ease::kUnset, 0.5f), Tween::Evaluate(Tween::kDefaultEase, 0.5f), 0);
}

// A float value the tweens move, with the frames stepped by hand.
struct FloatFixture
{
    // The lambdas made in To hold the address of this fixture, so it must not be copied or moved
    // while its manager still has tweens.
    Tween::Manager manager;
    float value = 0;
    std::shared_ptr<Tween::Tweener<float>> To(float end, float duration)
    {
        return manager.To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    // Passes the same delta as scaled and unscaled time, so tests that need the two to differ call
    // the manager directly.
    void Step(float delta, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            manager.Update(delta, delta);
    }
};

TEST(Tween, LinearMoveIsHalfwayAtHalfTimeAndEndsExactly)
{
    FloatFixture f;
    int completions = 0;
    auto tween = f.To(10.0f, 1.0f);
    tween->SetEase(Tween::Ease::kLinear).OnComplete([&] { ++completions; });
    // Two frames of 0.25 s make 0.5 s of a 1 s tween, so a linear move from 0 to 10 stands at 5.
    f.Step(0.25f, 2);
    EXPECT_NEAR(f.value, 5.0f, 1e-5f);
    EXPECT_NEAR(tween->ElapsedPercentage(), 0.5f, 1e-6f);
    // Takes the time to 1.25 s, past the end. The value is compared exactly, because the last step
    // has to land on the end value and not run beyond it to 12.5.
    f.Step(0.75f);
    EXPECT_EQ(f.value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween->IsActive());
    // A further frame shows that a finished tween has left the manager and does not report its
    // completion again.
    f.Step(0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.manager.ActiveCount(), 0);
}

TEST(Tween, UnscaledTweensRunWhenTimeIsStopped)
{
    FloatFixture f;
    auto scaled = f.To(1.0f, 1.0f);
    scaled->SetEase(1);
    float other = 0;
    auto unscaled = f.manager.To<float>([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    unscaled->SetEase(1).SetUnscaled(true);
    // Scaled time stands still while 0.5 s of unscaled time passes, so only the second tween may
    // move.
    f.manager.Update(0.0f, 0.5f);
    EXPECT_EQ(f.value, 0.0f);
    EXPECT_NEAR(other, 0.5f, 1e-6f);
}

TEST(Tween, LateTweensStepOnlyInTheLateUpdateEachOnItsOwnDelta)
{
    FloatFixture f;
    auto normal = f.To(1.0f, 1.0f);
    normal->SetEase(1);
    float late = 0, lateUnscaled = 0;
    auto lateTween = f.manager.To<float>([&] { return late; }, [&](float v) { late = v; }, 1.0f, 1.0f);
    lateTween->SetEase(1).SetLateUpdate(true);
    auto lateFree = f.manager.To<float>([&] { return lateUnscaled; }, [&](float v) { lateUnscaled = v; }, 1.0f, 1.0f);
    lateFree->SetEase(1).SetUnscaled(true).SetLateUpdate(true);

    // The two deltas differ so that the value shows which one a tween used: 0.25 for scaled time
    // and 0.5 for unscaled time over a distance of 1.
    f.manager.Update(0.25f, 0.5f);
    EXPECT_NEAR(f.value, 0.25f, 1e-6f);
    EXPECT_EQ(late, 0.0f);
    EXPECT_EQ(lateUnscaled, 0.0f);
    f.manager.LateUpdate(0.25f, 0.5f);
    EXPECT_NEAR(f.value, 0.25f, 1e-6f) << "the update's tween waits for the next update";
    EXPECT_NEAR(late, 0.25f, 1e-6f);
    EXPECT_NEAR(lateUnscaled, 0.5f, 1e-6f);

    // A late tween killed elsewhere is swept by the late update, not the update.
    lateTween->Kill();
    f.manager.Update(0.0f, 0.0f);
    // The unscaled late tween goes from 0.5 to its end at 1.0 and finishes, while the killed one
    // is removed. Only the normal tween is left to count, still at 0.25 because both scaled deltas
    // were 0.
    f.manager.LateUpdate(0.0f, 0.5f);
    EXPECT_EQ(lateUnscaled, 1.0f);
    EXPECT_FALSE(lateFree->IsActive());
    EXPECT_EQ(f.manager.ActiveCount(), 1);
    EXPECT_NEAR(f.value, 0.25f, 1e-6f);
}

TEST(Tween, FromStartsAtTheGivenValueAndRunsToTheCurrentOne)
{
    FloatFixture f;
    f.value = 3;
    // The end of 0 given here does not survive the call to From: the value held at that moment, 3,
    // becomes the end.
    auto tween = f.To(0.0f, 1.0f);
    tween->SetEase(1);
    tween->From(7.0f);
    // The start value is written at once, before any update, so nothing is shown at the old value
    // for a frame.
    EXPECT_EQ(f.value, 7.0f);
    f.Step(0.5f);
    // Halfway from 7 to 3 is 5.
    EXPECT_NEAR(f.value, 5.0f, 1e-5f);
    f.Step(0.5f);
    EXPECT_EQ(f.value, 3.0f);
}

TEST(Tween, RelativeDelayAndSpeedBased)
{
    FloatFixture f;
    f.value = 2;
    auto relative = f.To(4.0f, 1.0f);
    // A relative end is added to the start value: 2 + 4 gives an end of 6.
    relative->SetRelative().SetEase(1);
    relative->SetDelay(0.5f);
    // The first half second is used up by the delay, so the value stays at 2. The next one brings
    // the 1 s move halfway, to 4, and the third to 6.
    f.Step(0.5f);
    EXPECT_EQ(f.value, 2.0f);
    f.Step(0.5f);
    EXPECT_NEAR(f.value, 4.0f, 1e-5f);
    f.Step(0.5f);
    EXPECT_EQ(f.value, 6.0f);

    FloatFixture g;
    auto speed = g.To(6.0f, 2.0f); // 2 units a second over 6 units: 3 s
    speed->SetSpeedBased().SetEase(1);
    g.Step(1.5f);
    EXPECT_NEAR(g.value, 3.0f, 1e-5f);
    // Duration reports the time worked out from distance and speed, not the 2 that was passed in.
    EXPECT_NEAR(speed->Duration(), 3.0f, 1e-6f);
}

TEST(Tween, LoopsRestartOrYoyo)
{
    struct Case
    {
        // The expected end depends on the parity of the loops for a yoyo: two loops come back to
        // 0, three finish at 1. A restart finishes at 1.
        Tween::LoopType type;
        int loops;
        float end;
        int steps;
    };
    for (Case c : {Case{Tween::LoopType::kYoyo, 2, 0.0f, 2}, Case{Tween::LoopType::kRestart, 2, 1.0f, 2},
                   Case{Tween::LoopType::kYoyo, 3, 1.0f, 3}})
    {
        FloatFixture f;
        int steps = 0;
        auto tween = f.To(1.0f, 1.0f);
        tween->SetEase(1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        // 1.5 s is the middle of the second loop, where a restarted run and a reversed one both
        // stand at 0.5.
        f.Step(0.5f, 3);
        // The fraction covers the whole run and not the current loop: 1.5 s is 0.75 of two loops
        // and 0.5 of three.
        EXPECT_NEAR(tween->ElapsedPercentage(), 1.5f / static_cast<float>(c.loops), 1e-6f);
        EXPECT_NEAR(f.value, c.type == Tween::LoopType::kYoyo ? 0.5f : 0.5f, 1e-5f);
        // Adds the length of the whole run once more, so the tween is well past its end. The step
        // count then shows that the last loop reports its step too and that nothing is reported
        // after it.
        f.Step(0.5f, 2 * c.loops);
        EXPECT_EQ(f.value, c.end) << c.loops;
        EXPECT_EQ(steps, c.steps) << c.loops;
    }
}

TEST(Tween, ZeroOrNegativeDurationCompletesOnTheNextUpdateAndNaNIsRefused)
{
    for (float duration : {0.0f, -1.0f})
    {
        FloatFixture f;
        int completions = 0;
        f.To(5.0f, duration)->OnComplete([&] { ++completions; });
        // Creating the tween writes nothing, even when it has no time to run. The change waits for
        // the next update.
        EXPECT_EQ(f.value, 0.0f);
        // An update with a delta of 0 is enough, since there is no duration left to wait for.
        f.Step(0.0f);
        EXPECT_EQ(f.value, 5.0f) << duration;
        EXPECT_EQ(completions, 1);
    }
    FloatFixture f;
    // The result has to be checked for null before use when the duration may be NaN. Nothing is
    // registered in that case, as the count shows.
    EXPECT_EQ(f.To(5.0f, std::nanf("")), nullptr);
    EXPECT_EQ(f.manager.ActiveCount(), 0);
}

TEST(Tween, KillWithAndWithoutCompletionReturnsTheCount)
{
    FloatFixture f;
    int target = 0;
    int completions = 0;
    // Three tweens share one target, whose address serves as the key. The fourth has only an id,
    // so killing by target must leave it running.
    for (int i = 0; i < 3; ++i)
        f.To(10.0f, 1.0f)->SetTarget(&target).OnComplete([&] { ++completions; });
    f.To(10.0f, 1.0f)->SetId(7).OnComplete([&] { ++completions; });
    f.Step(0.25f);
    EXPECT_EQ(f.manager.Kill(&target, false), 3);
    EXPECT_EQ(completions, 0);
    // Killing is effective at once: a second call finds nothing for the target, even though no
    // update ran in between, and so has nothing to complete.
    EXPECT_EQ(f.manager.Kill(&target, true), 0);
    // Killing with completion first moves the value to its end and calls the completion, which is
    // why the value jumps from partway to exactly 10.
    EXPECT_EQ(f.manager.KillById(7, true), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.value, 10.0f);
    EXPECT_EQ(f.manager.ActiveCount(), 0);
}

TEST(Tween, KillingInsideACallbackIsSafe)
{
    FloatFixture f;
    int target = 0;
    std::shared_ptr<Tween::Tweener<float>> other;
    int updates = 0;
    auto tween = f.To(1.0f, 1.0f);
    tween->SetTarget(&target).OnUpdate([&] {
        ++updates;
        // The count includes the tween whose callback is running. Both are completed and killed
        // here, while the manager is in the middle of its step.
        EXPECT_EQ(f.manager.Kill(&target, true), 2);
    });
    other = f.To(2.0f, 1.0f);
    other->SetTarget(&target).OnUpdate([&] { ++updates; });
    f.Step(0.1f, 3);
    // The second tween, killed before its turn, gets no update callback, and neither does
    // completing the two of them call one. The later frames find nothing to step.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(f.manager.ActiveCount(), 0);
}

TEST(Tween, ADestroyedTargetEndsItsTweenWithoutCallingIntoIt)
{
    FloatFixture f;
    bool alive = true;
    int calls = 0;
    auto tween = f.To(1.0f, 1.0f);
    tween->SetTargetAlive([&] { return alive; }).OnComplete([&] { ++calls; });
    f.Step(0.25f);
    float seen = f.value;
    // From here the next step must neither write the value nor report completion: the tween ends
    // where the last step left it.
    alive = false;
    f.Step(0.25f);
    EXPECT_EQ(f.value, seen);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(calls, 0);
}

TEST(Tween, AlphaTweensLeaveTheOtherChannelsToOthers)
{
    Tween::Manager manager;
    Tween::Color colour{1, 0, 0, 0};
    manager.Alpha([&] { return colour; }, [&](Tween::Color c) { colour = c; }, 1.0f, 1.0f)->SetEase(1);
    manager.Update(0.5f, 0.5f);
    // Another writer changes green between two steps. An alpha step therefore has to start from
    // the colour as it is now; writing back a colour remembered from the start would put green
    // back to 0.
    colour.g = 0.75f;
    manager.Update(0.25f, 0.25f);
    EXPECT_NEAR(colour.a, 0.75f, 1e-6f);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.75f);
}

TEST(Tween, PausePlayCompleteAndGoto)
{
    FloatFixture f;
    auto tween = f.To(8.0f, 2.0f);
    tween->SetEase(1).SetId(3);
    // The calls by id return how many tweens they reached.
    EXPECT_EQ(f.manager.PauseById(3), 1);
    f.Step(0.5f);
    EXPECT_EQ(f.value, 0.0f);
    EXPECT_FALSE(tween->IsPlaying());
    // Jumps to 1 s of 2 s, so the value is 4 without an update. The second argument sets the
    // paused tween playing again.
    tween->Goto(1.0f, true);
    EXPECT_NEAR(f.value, 4.0f, 1e-5f);
    EXPECT_TRUE(tween->IsPlaying());
    EXPECT_EQ(tween->Duration(), 2.0f);
    EXPECT_EQ(f.manager.CompleteById(3), 1);
    EXPECT_EQ(f.value, 8.0f);
    EXPECT_TRUE(tween->IsComplete());
}

TEST(TweenSequence, JoinInsertIntervalAndCallbacks)
{
    Tween::Manager manager;
    float a = 0, b = 0, c = 0;
    std::vector<float> calls;
    auto sequence = manager.NewSequence();
    auto first = manager.To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    auto joined = manager.To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    auto inserted = manager.To<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f);
    first->SetEase(1);
    joined->SetEase(1);
    inserted->SetEase(1);
    float time = 0;
    // The first move takes 0 to 1 s and the joined one starts along with it. The interval runs to
    // 1.5 s, and the callback sits at that time.
    sequence->Append(first).Join(joined).AppendInterval(0.5f).AppendCallback([&] { calls.push_back(time); });
    // Runs from 0.25 s to 1.25 s, inside the 1.5 s already there, so the sequence does not get
    // longer.
    sequence->Insert(0.25f, inserted);
    EXPECT_EQ(sequence->Duration(), 1.5f);
    // Tweens put into a sequence are no longer counted by the manager on their own: three moves
    // and one sequence make one active entry.
    EXPECT_EQ(manager.ActiveCount(), 1);

    time = 0.5f;
    manager.Update(0.5f, 0.5f);
    EXPECT_NEAR(a, 0.5f, 1e-6f);
    EXPECT_NEAR(b, 0.5f, 1e-6f);
    // The inserted move has had only 0.5 - 0.25 = 0.25 s.
    EXPECT_NEAR(c, 0.25f, 1e-6f);
    // One frame far past the callback's time still calls it once.
    time = 5.0f;
    manager.Update(4.5f, 4.5f);
    manager.Update(1.0f, 1.0f);
    // The recorded value is the test's own clock at the moment of the call, so this checks both
    // that there was one call and that it came in the long frame.
    EXPECT_EQ(calls, std::vector<float>{5.0f});
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(sequence->IsActive());
}

TEST(TweenSequence, LoopsRunTheCallbacksEachLoopAndYoyoEndsAtTheStart)
{
    Tween::Manager manager;
    float a = 0;
    int calls = 0;
    auto sequence = manager.NewSequence();
    auto move = manager.To<float>([&] { return a; }, [&](float v) { a = v; }, 2.0f, 1.0f);
    move->SetEase(1);
    // The callback sits at time 0, the turning edge of a yoyo, and must still count once for the
    // forward loop and once for the backward one.
    sequence->InsertCallback(0.0f, [&] { ++calls; }).Append(move).SetLoops(2, Tween::LoopType::kYoyo);
    for (int i = 0; i < 8; ++i)
        manager.Update(0.25f, 0.25f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(sequence->IsActive());

    Tween::Manager restart;
    float b = 0;
    int restartCalls = 0;
    auto looped = restart.NewSequence();
    // The callback falls exactly on the end of each 1 s loop, where the sequence wraps to its
    // start. Seven half-second frames pass all three ends.
    looped->Append(restart.To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f))
        .AppendCallback([&] { ++restartCalls; })
        .SetLoops(3);
    for (int i = 0; i < 7; ++i)
        restart.Update(0.5f, 0.5f);
    EXPECT_EQ(restartCalls, 3);
}

TEST(TweenShake, OneSeedGivesOneShakeEndingAtTheStart)
{
    // Each run has its own manager and position, so two runs can share nothing but the seed.
    auto run = [](uint32_t seed) {
        Tween::Manager manager;
        Tween::Vector3 position{1, 2, 3};
        std::vector<float> path;
        manager.Shake([&] { return position; }, [&](Tween::Vector3 v) { position = v; }, 1.0f, {1, 1, 1}, 10, 90,
                      seed);
        for (int i = 0; i < 10; ++i)
        {
            manager.Update(0.1f, 0.1f);
            path.push_back(position.x);
            path.push_back(position.y);
        }
        EXPECT_NEAR(position.x, 1.0f, 1e-6f);
        EXPECT_NEAR(position.y, 2.0f, 1e-6f);
        EXPECT_NEAR(position.z, 3.0f, 1e-6f);
        return path;
    };
    std::vector<float> first = run(42);
    // Compared exactly: the same seed has to give the same floats at each sampled frame, while
    // another seed must give a different path.
    EXPECT_EQ(first, run(42));
    EXPECT_NE(first, run(43));
    // Looks for a value other than the starting x of 1 and y of 2, so that a path resting at the
    // start cannot pass.
    bool moved = false;
    for (float v : first)
        moved |= v != 1.0f && v != 2.0f;
    EXPECT_TRUE(moved);

    // Without a seed the manager's own generator gives one: the same manager seed, the same shakes.
    auto fromManager = [] {
        // The number given here seeds the manager's generator, and the shake below is made without
        // a seed of its own.
        Tween::Manager manager(9);
        Tween::Vector3 position{};
        manager.Shake([&] { return position; }, [&](Tween::Vector3 v) { position = v; }, 1.0f, {1, 1, 0});
        manager.Update(0.35f, 0.35f);
        return std::vector<float>{position.x, position.y};
    };
    EXPECT_EQ(fromManager(), fromManager());
}

TEST(TweenShake, WithoutFadeOutEveryShakeKeepsItsFullStrengthAndTheLastReturns)
{
    // Ten shakes over a second, sampled at each shake's peak.
    auto distances = [](bool fadeOut) {
        Tween::Manager manager;
        Tween::Vector3 position{};
        auto shake = manager.Shake([&] { return position; }, [&](Tween::Vector3 v) { position = v; }, 1.0f, {1, 1, 1}, 10, 90, 7);
        shake->SetFadeOut(fadeOut);
        std::vector<float> lengths;
        for (int i = 0; i < 10; ++i)
        {
            // Ten shakes in one second last 0.1 s each, so a frame of that length lands on one
            // peak after another.
            manager.Update(0.1f, 0.1f);
            lengths.push_back(std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z));
        }
        return lengths;
    };
    // Stops before the last sample, since the last shake leads back to the start and has a length
    // of 0 even without fading.
    const std::vector<float> full = distances(false);
    const std::vector<float> fading = distances(true);
    for (size_t i = 0; i + 1 < full.size(); ++i)
        EXPECT_NEAR(1.0f, full[i], 2e-3f) << i;
    EXPECT_NEAR(0.0f, full.back(), 1e-6f);
    // Losing a tenth of the strength with each shake leaves 1 - 8 * 0.1 = 0.2 at index 8.
    EXPECT_NEAR(0.2f, fading[8], 2e-3f) << "the ninth shake of a fading one is at a fifth";
}
}

namespace
{
TEST(Tween, RotationsTakeTheShortWayOrRunBeyond360AsGiven)
{
    // The short way adds the remainder of the difference by 360 to the start: from 350 to 10 the
    // difference is -340, the remainder 20 and the end 370, not 10. Angles may thus end outside
    // 0..360. A difference of exactly 180 stays 180, as std::remainder rounds the tie to the even
    // quotient 0.
    const struct
    {
        float from, to;
        bool shortest;
        float atHalf, atEnd;
    } cases[] = {
        {350, 10, true, 360, 370},    // across 0 the short way
        {10, 350, true, 0, -10},
        {0, 720, true, 0, 0},         // two whole turns are no turn the short way
        {0, 720, false, 360, 720},    // and two whole turns as given
        {90, -270, false, -90, -270},
        {0, 180, true, 90, 180},
    };
    for (const auto& c : cases)
    {
        Tween::Manager manager;
        Tween::Vector3 angles{0, 0, c.from};
        auto tween = manager.To<Tween::Vector3>([&] { return angles; }, [&](Tween::Vector3 v) { angles = v; },
                                                {0, 0, c.to}, 1.0f);
        tween->SetShortestAngles(c.shortest).SetEase(Tween::Ease::kLinear);
        manager.Update(0.5f, 0.5f);
        EXPECT_NEAR(angles.z, c.atHalf, 1e-3f) << c.from << " to " << c.to;
        manager.Update(0.5f, 0.5f);
        EXPECT_NEAR(angles.z, c.atEnd, 1e-3f) << c.from << " to " << c.to;
    }
}

TEST(Tween, APunchSwingsSmallerEachTimeAndEndsWhereItStarted)
{
    // Two swings over 1.5 s from a scale of 1: forth by the whole punch at 0.5 s, back past
    // the start by a quarter of it at 1 s (the second swing is half the size, elasticity
    // halves it again), home at 1.5 s.
    const struct
    {
        // The samples between the turning points lie on straight lines: 1.75 is midway between 3
        // and 0.5, and 0.75 midway between 0.5 and 1.
        float time, x;
    } samples[] = {{0.25f, 2}, {0.5f, 3}, {0.75f, 1.75f}, {1.0f, 0.5f}, {1.25f, 0.75f}, {1.5f, 1}};
    Tween::Manager manager;
    Tween::Vector3 scale{1, 1, 1};
    auto punch = manager.Punch([&] { return scale; }, [&](Tween::Vector3 v) { scale = v; }, {2, 0, 0}, 1.5f, 2, 0.5f);
    punch->SetEase(Tween::Ease::kLinear);
    float now = 0;
    for (const auto& s : samples)
    {
        // The table holds times since the start while the manager takes deltas, so the previous
        // time is subtracted.
        manager.Update(s.time - now, s.time - now);
        now = s.time;
        EXPECT_NEAR(scale.x, s.x, 1e-4f) << s.time;
        // The punch has no y part, so that axis must stay exactly at 1.
        EXPECT_EQ(scale.y, 1) << s.time;
    }
    EXPECT_TRUE(punch->IsComplete());
    EXPECT_EQ(manager.Punch([] { return Tween::Vector3{}; }, [](Tween::Vector3) {}, {1, 1, 1}, NAN), nullptr);
}
}

namespace
{
TEST(Tween, StepsAfterAGotoFollowTheLoopItWentTo)
{
    // Two yoyo loops of 1 s: the second runs backwards. Each step's value after a jump
    // must come from the loop jumped to, not the one stepped in before.
    FloatFixture f;
    const struct
    {
        // Positions count over all loops: 1.5 is the middle of the second loop, where a step of
        // 0.25 leads to 1.75 and, running backwards, to 0.25. After the jump to 0.5 the same step
        // leads forwards to 0.75.
        float gotoPosition; // < 0: no jump
        float step;
        float value;
    } steps[] = {{-1, 0.25f, 0.25f}, {1.5f, 0.25f, 0.25f}, {-1, 0.125f, 0.125f}, {0.5f, 0.25f, 0.75f}, {-1, 0.5f, 0.75f}};
    std::shared_ptr<Tween::Tweener<float>> tween = f.To(1.0f, 1.0f);
    tween->SetEase(Tween::Ease::kLinear).SetLoops(2, Tween::LoopType::kYoyo);
    for (const auto& s : steps)
    {
        if (s.gotoPosition >= 0)
            tween->Goto(s.gotoPosition);
        f.Step(s.step);
        EXPECT_NEAR(f.value, s.value, 1e-5f) << s.gotoPosition << " " << s.step;
    }
}
// An update callback takes a float tween off the manager's quick path; both paths must give
// the same values bit for bit, across loop ends, completion and unscaled time.
TEST(Tween, AFloatTweenStepsAlikeWhetherOrNotItHasAnUpdateCallback)
{
    struct Case
    {
        Tween::Ease ease;
        float duration;
        int loops;
        bool unscaled;
        float delta, unscaledDelta;
        int frames;
    };
    // The rows cover endless looping, a fixed number of loops that runs out, unscaled time with
    // scaled time at 0, and a single run that finishes before the frames do.
    const Case cases[] = {
        {Tween::Ease::kOutElastic, 0.5f, -1, false, 1.0f / 60.0f, 0.0f, 100},
        {Tween::Ease::kInOutBounce, 0.3f, 3, false, 0.07f, 0.0f, 20},
        {Tween::Ease::kOutQuad, 0.25f, -1, true, 0.0f, 0.03f, 40},
        {Tween::Ease::kInBack, 1.0f, 1, false, 0.1f, 0.1f, 15},
    };
    for (const Case& c : cases)
    {
        Tween::Manager manager;
        float plain = 0, watched = 0;
        int updates = 0;
        auto a = manager.To<float>([&] { return plain; }, [&](float v) { plain = v; }, 10.0f, c.duration);
        auto b = manager.To<float>([&] { return watched; }, [&](float v) { watched = v; }, 10.0f, c.duration);
        a->SetEase(c.ease).SetLoops(c.loops).SetUnscaled(c.unscaled);
        // The callback is the only difference between the two tweens.
        b->SetEase(c.ease).SetLoops(c.loops).SetUnscaled(c.unscaled).OnUpdate([&] { ++updates; });
        int running = 0;
        for (int frame = 0; frame < c.frames; ++frame)
        {
            // Counted before the update, because the frame in which the tween finishes still makes
            // an update call.
            running += b->IsActive() ? 1 : 0;
            manager.Update(c.delta, c.unscaledDelta);
            // Compared exactly and as a fatal check: once the paths part, the later frames would
            // only repeat the failure.
            ASSERT_EQ(plain, watched) << "ease " << int(c.ease) << " frame " << frame;
            ASSERT_EQ(a->IsActive(), b->IsActive()) << "ease " << int(c.ease) << " frame " << frame;
        }
        EXPECT_EQ(updates, running) << "ease " << int(c.ease);
    }
}

// What a running float tween's setter does to its own tween counts within the same step.
TEST(Tween, ASetterThatKillsPausesOrGivesACallbackToItsTweenActsAtOnce)
{
    enum class Action { kKill, kPause, kAddUpdate };
    for (Action action : {Action::kKill, Action::kPause, Action::kAddUpdate})
    {
        Tween::Manager manager;
        float value = 0;
        bool act = false;
        int updates = 0;
        // Declared before it is assigned, since the setter captures it by reference and acts on
        // the tween that calls it.
        std::shared_ptr<Tween::Tweener<float>> tween;
        tween = manager.To<float>([&] { return value; },
                                  [&](float v) {
                                      value = v;
                                      if (!act)
                                          return;
                                      // Cleared first so that the action happens in a single step,
                                      // even if the setter is called again.
                                      act = false;
                                      if (action == Action::kKill)
                                          tween->Kill();
                                      else if (action == Action::kPause)
                                          tween->Pause();
                                      else
                                          tween->OnUpdate([&] { ++updates; });
                                  },
                                  10.0f, 1.0f);
        tween->SetEase(Tween::Ease::kLinear).SetLoops(-1);
        manager.Update(0.1f, 0.1f);
        // Armed only after one ordinary frame, so the action meets a tween that is already
        // running.
        act = true;
        manager.Update(0.1f, 0.1f);
        // The setter stores the value before it acts, so the second frame's 2.0 is in place for
        // all three actions.
        EXPECT_NEAR(value, 2.0f, 1e-5f);
        switch (action)
        {
        case Action::kKill:
            EXPECT_FALSE(tween->IsActive());
            EXPECT_EQ(manager.ActiveCount(), 0);
            break;
        case Action::kPause:
            manager.Update(0.1f, 0.1f);
            EXPECT_NEAR(value, 2.0f, 1e-5f);
            break;
        case Action::kAddUpdate:
            // The callback was added by the setter during this step and is already called at the
            // end of the same step.
            EXPECT_EQ(updates, 1);
            manager.Update(0.1f, 0.1f);
            EXPECT_EQ(updates, 2);
            break;
        }
    }
}
// Tweens on either side of one whose own code throws, each in its way: the thrower is
// reported once and dropped, the others move on in that update and the next.
TEST(Tween, ATweenThatThrowsIsDroppedAndReportedWhileTheOthersGoOn)
{
    enum class Thrower { kGetter, kSetter, kUpdate, kStepComplete, kComplete, kSequenceCallback, kSequenceItem };
    const struct
    {
        const char* name;
        Thrower thrower;
    } cases[] = {
        {"the getter at the start", Thrower::kGetter},
        {"the setter of a float value", Thrower::kSetter},
        {"the update callback", Thrower::kUpdate},
        {"a loop's step completion", Thrower::kStepComplete},
        {"the completion", Thrower::kComplete},
        {"a sequence's callback", Thrower::kSequenceCallback},
        {"an item of a sequence", Thrower::kSequenceItem},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool handled : {true, false})
        {
            SCOPED_TRACE(handled ? "with a handler" : "without a handler");
            Tween::Manager manager;
            std::vector<std::string> failures;
            if (handled)
                manager.SetFailureHandler([&](std::exception_ptr failure) {
                    // An exception_ptr can only be read by throwing it again. Only runtime_error
                    // is caught, so a failure of another type would not be recorded here.
                    try
                    {
                        std::rethrow_exception(failure);
                    }
                    catch (const std::runtime_error& error)
                    {
                        failures.push_back(error.what());
                    }
                });
            float before = 0, broken = 0, after = 0;
            int throws = 0;
            auto raise = [&] {
                ++throws;
                throw std::runtime_error("broken tween");
            };
            auto mover = [&](float& value) {
                // Captures the caller's float through the reference, not the parameter itself, so
                // the lambdas stay valid after this call returns.
                return manager.To<float>([&value] { return value; }, [&value](float v) { value = v; }, 10.0f, 1.0f);
            };
            // Created before the thrower, and its counterpart after it, so that one tween stands
            // on either side in the order of creation.
            mover(before)->SetEase(Tween::Ease::kLinear);
            std::shared_ptr<Tween::Tween> thrower;
            switch (c.thrower)
            {
            case Thrower::kGetter:
                // The getter must first be read in the update. If creating the tween read it, the
                // exception would leave here and end the test.
                thrower = manager.To<float>([&]() -> float { raise(); return 0; }, [&](float v) { broken = v; }, 10.0f, 1.0f);
                break;
            case Thrower::kSetter:
                // Throws only for values above 0, so writing the start value would not set it off.
                thrower = manager.To<float>([&] { return broken; }, [&](float v) { if (v > 0) raise(); broken = v; }, 10.0f, 1.0f);
                break;
            case Thrower::kUpdate:
                thrower = mover(broken);
                thrower->OnUpdate(raise);
                break;
            case Thrower::kStepComplete:
                // At 0.05 s a loop, the 0.1 s update reaches two loop ends. The single throw
                // expected below shows that the first one stops the tween.
                thrower = manager.To<float>([&] { return broken; }, [&](float v) { broken = v; }, 10.0f, 0.05f);
                thrower->SetLoops(-1).OnStepComplete(raise);
                break;
            case Thrower::kComplete:
                thrower = manager.To<float>([&] { return broken; }, [&](float v) { broken = v; }, 10.0f, 0.05f);
                thrower->OnComplete(raise);
                break;
            case Thrower::kSequenceCallback:
            {
                auto sequence = manager.NewSequence();
                // The trailing interval keeps the sequence unfinished after the callback at 0.05
                // s, so being inactive afterwards can only come from the throw.
                sequence->AppendInterval(0.05f).AppendCallback(raise).AppendInterval(1.0f);
                thrower = sequence;
                break;
            }
            case Thrower::kSequenceItem:
            {
                auto sequence = manager.NewSequence();
                // The item belongs to the sequence, so its exception has to end the whole
                // sequence.
                auto item = manager.To<float>([&] { return broken; }, [&](float v) { if (v > 0) raise(); broken = v; }, 10.0f, 1.0f);
                sequence->Append(item);
                thrower = sequence;
                break;
            }
            }
            mover(after)->SetEase(Tween::Ease::kLinear);

            if (handled)
            {
                manager.Update(0.1f, 0.1f);
            }
            else
            {
                // With no handler the exception comes out of Update, but only after the remaining
                // tweens have stepped, as the checks below show.
                EXPECT_THROW(manager.Update(0.1f, 0.1f), std::runtime_error);
            }
            EXPECT_NEAR(before, 1.0f, 1e-5f);
            EXPECT_NEAR(after, 1.0f, 1e-5f) << "a later tween steps in the update that threw";
            EXPECT_EQ(throws, 1);
            EXPECT_FALSE(thrower->IsActive());
            EXPECT_EQ(failures.size(), handled ? 1u : 0u);

            manager.Update(0.1f, 0.1f);
            EXPECT_NEAR(before, 2.0f, 1e-5f);
            EXPECT_NEAR(after, 2.0f, 1e-5f);
            EXPECT_EQ(throws, 1) << "a dropped tween is not called again";
            // Only the two movers remain.
            EXPECT_EQ(manager.ActiveCount(), 2);
        }
    }
}
}
