/*
 * Steps gesture recognisers through scripted pointer frames and compares the events and state
 * changes they raise with expected lists. Time passes only in the deltas given to the frames, so
 * limits are crossed at chosen moments and nothing waits on a real clock. Each test builds its
 * gestures on the fixture's manager, adds listeners that count or append to a vector, and then
 * feeds frames. Listeners have to be added before the frames they are to hear, because the
 * expected lists begin with the first state change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Gestures/Recognizers.h"

namespace
{
using namespace Gestures;

using Phase = PointerPhase;

// One manager stepped frame by frame with scripted pointers.
struct GestureFixture : ::testing::Test
{
    GestureManager manager;
    void Frame(float delta, std::vector<PointerInput> pointers = {}) { manager.Update(delta, pointers); }
    // Takes two frames. The delta of the lifting frame is the time the pointer was down, so held
    // alone decides whether a time limit is passed; the 0.02 of the pressing frame belongs to the
    // pause before the tap.
    void Tap(int id, Vector2 at, float held = 0.05f)
    {
        Frame(0.02f, {{id, at, Phase::kBegan}});
        Frame(held, {{id, at, Phase::kEnded}});
    }
};

TEST_F(GestureFixture, ADoubleTapNeedsTwoTapsWithinTheInterval)
{
    const struct
    {
        const char* name;
        // One entry fewer than there are taps: {0.5, 0.1} makes three taps, where the first
        // expires and the other two form the pair.
        std::vector<float> pauses; // before each tap after the first
        int tapped;
    } cases[] = {
        {"quick pair", {0.1f}, 1},
        {"slow pair", {0.5f}, 0},
        {"slow then quick", {0.5f, 0.1f}, 1},
        {"three quick", {0.1f, 0.1f}, 1}, // the third starts a new pair
        {"four quick", {0.1f, 0.1f, 0.1f}, 2},
    };
    for (const auto& c : cases)
    {
        TapGesture tap(manager);
        tap.SetRequiredTaps(2);
        tap.SetTapInterval(0.3f);
        int tapped = 0;
        tap.OnTapped.Add([&](TapGesture& sender) {
            EXPECT_EQ(&sender, &tap);
            ++tapped;
        });
        Tap(1, {10, 10});
        for (float pause : c.pauses)
        {
            // The press adds 0.02, so a pause of 0.1 puts the next press 0.12 seconds after the
            // release, within the interval of 0.3. A pause of 0.5 uses up the interval in this
            // frame, and the next tap counts as a first one.
            Frame(pause);
            Tap(1, {12, 10});
        }
        // Lets an unfinished pair run out, so the count is checked with no tap still pending.
        Frame(1.0f);
        EXPECT_EQ(tapped, c.tapped) << c.name;
    }
}

TEST_F(GestureFixture, ATapFailsWhenHeldTooLongOrMovedTooFarAndGivesWhatItHit)
{
    TapGesture tap(manager);
    tap.SetTimeLimit(0.5f);
    tap.SetDistanceLimit(10);
    std::vector<GestureState> states;
    tap.OnStateChanged.Add([&](Gesture&, GestureState state) { states.push_back(state); });
    int tapped = 0;
    tap.OnTapped.Add([&](TapGesture&) { ++tapped; });

    // Down for 0.8 seconds against a limit of 0.5. The gesture looks at the time when the pointer
    // lifts, so it fails there and not in the middle of the hold.
    Tap(1, {0, 0}, 0.8f);
    Frame(0.02f, {{2, {0, 0}, Phase::kBegan}});
    // 30 pixels is beyond the limit of 10, so the gesture fails on this move. It lets go of the
    // pointer then, and the lift in the next frame adds no further state.
    Frame(0.02f, {{2, {30, 0}, Phase::kMoved}});
    Frame(0.02f, {{2, {30, 0}, Phase::kEnded}});
    EXPECT_EQ(tapped, 0);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::kPossible, GestureState::kFailed, GestureState::kIdle,
                                                 GestureState::kPossible, GestureState::kFailed, GestureState::kIdle}));

    // The tester fills in a point even when it returns false, so HasHit has to follow the return
    // value and not the point.
    manager.SetHitTester([](Vector2 screen, Vector3& point, Vector3& normal) {
        point = {screen.x, screen.y, 5};
        normal = {0, 0, -1};
        return screen.x < 100;
    });
    Tap(3, {40, 20});
    EXPECT_EQ(tapped, 1);
    EXPECT_TRUE(tap.HasHit());
    EXPECT_EQ(tap.HitPoint().z, 5);
    EXPECT_EQ(tap.HitNormal().z, -1);
    EXPECT_EQ(tap.ScreenPosition().x, 40);
    // At x = 400 the tester reports nothing. The tap still counts, and the hit flag left by the
    // tap before must be gone.
    Tap(4, {400, 20});
    EXPECT_EQ(tapped, 2);
    EXPECT_FALSE(tap.HasHit());
}

TEST_F(GestureFixture, ALongPressIsRecognisedAfterItsTimeAndEndsFailsOrIsCancelled)
{
    using S = GestureState;
    const struct
    {
        const char* name;
        // The delta of a frame is counted before its pointer is handled. In the last case 1.2
        // seconds pass in the frame that also moves 40 pixels, and the press is recognised first
        // and cancelled afterwards; the other way round it would fail.
        std::vector<std::pair<float, PointerInput>> frames;
        std::vector<S> states;
    } cases[] = {
        {"held and lifted",
         {{0.0f, {1, {50, 50}, Phase::kBegan}}, {0.6f, {1, {52, 50}, Phase::kMoved}},
          {0.6f, {1, {52, 50}, Phase::kStationary}}, {0.1f, {1, {52, 50}, Phase::kEnded}}},
         {S::kPossible, S::kRecognized, S::kEnded, S::kIdle}},
        {"lifted early", {{0.0f, {1, {50, 50}, Phase::kBegan}}, {0.5f, {1, {50, 50}, Phase::kEnded}}},
         {S::kPossible, S::kFailed, S::kIdle}},
        {"moved before its time",
         {{0.0f, {1, {50, 50}, Phase::kBegan}}, {0.5f, {1, {90, 50}, Phase::kMoved}},
          {0.9f, {1, {90, 50}, Phase::kEnded}}},
         {S::kPossible, S::kFailed, S::kIdle}},
        {"moved after it", {{0.0f, {1, {50, 50}, Phase::kBegan}}, {1.2f, {1, {90, 50}, Phase::kMoved}}},
         {S::kPossible, S::kRecognized, S::kCancelled, S::kIdle}},
    };
    for (const auto& c : cases)
    {
        LongPressGesture press(manager);
        press.SetTimeToPress(1);
        press.SetDistanceLimit(10);
        std::vector<S> states;
        press.OnStateChanged.Add([&](Gesture& sender, S state) {
            EXPECT_EQ(&sender, &press);
            states.push_back(state);
        });
        for (const auto& [delta, input] : c.frames)
            Frame(delta, {input});
        // Lifts the pointer that the last case leaves down. The press has finished by then in each
        // case, so this frame must not add a state.
        Frame(0.02f, {{1, {0, 0}, Phase::kEnded}});
        EXPECT_EQ(states, c.states) << c.name;
    }
}

TEST_F(GestureFixture, TheTwoPointerTransformGivesItsPointersAndDeltas)
{
    TransformGesture transform(manager);
    transform.SetThreshold(2);
    std::vector<std::string> events;
    transform.OnStarted.Add([&](TransformGesture&) { events.push_back("started"); });
    transform.OnChanged.Add([&](TransformGesture&) { events.push_back("changed"); });
    transform.OnEnded.Add([&](TransformGesture&) { events.push_back("ended"); });

    Frame(0.02f, {{1, {100, 100}, Phase::kBegan}});
    Frame(0.02f, {{1, {110, 100}, Phase::kMoved}}); // one pointer: nothing
    // The pair starts 100 apart, from x = 110 to x = 210, with its centre at 160. The next frame
    // is measured against these positions.
    Frame(0.02f, {{2, {210, 100}, Phase::kBegan}, {1, {110, 100}, Phase::kStationary}});
    EXPECT_EQ(transform.State(), GestureState::kPossible);
    EXPECT_TRUE(events.empty());

    // Apart to twice the distance around the same centre.
    Frame(0.02f, {{1, {60, 100}, Phase::kMoved}, {2, {260, 100}, Phase::kMoved}});
    // The frame that passes the threshold raises started alone, not changed as well, and it
    // already carries its deltas: 200 / 100 gives the scale of 2.
    EXPECT_EQ(events, (std::vector<std::string>{"started"}));
    EXPECT_NEAR(transform.DeltaScale(), 2, 1e-5f);
    EXPECT_NEAR(transform.DeltaPosition().x, 0, 1e-4f);
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(transform.ActivePointers().size(), 2u);
    EXPECT_EQ(transform.ActivePointers()[0].position.x, 60);
    EXPECT_EQ(transform.ActivePointers()[0].previousPosition.x, 110);

    // A quarter turn counter-clockwise about the centre, moved up by 10.
    Frame(0.02f, {{1, {160, 10}, Phase::kMoved}, {2, {160, 210}, Phase::kMoved}});
    EXPECT_NEAR(transform.DeltaRotation(), 90, 1e-3f);
    EXPECT_NEAR(transform.DeltaScale(), 1, 1e-5f);
    EXPECT_NEAR(transform.DeltaPosition().y, 10, 1e-4f);

    // Past the negative x axis the turn is the short way.
    Frame(0.02f, {{1, {260, 100}, Phase::kMoved}, {2, {60, 110}, Phase::kMoved}});
    // The direction goes from about 177.1 to about -171.5 degrees. The plain difference is -348.6,
    // and adding 360 gives the expected turn of about 11.4.
    Frame(0.02f, {{1, {260, 120}, Phase::kMoved}, {2, {60, 90}, Phase::kMoved}});
    EXPECT_GT(transform.DeltaRotation(), 0);
    EXPECT_LT(transform.DeltaRotation(), 20);

    // One pointer remains, fewer than the minimum of two, so the gesture ends although pointer 1
    // is still down.
    Frame(0.02f, {{2, {60, 90}, Phase::kEnded}, {1, {260, 120}, Phase::kStationary}});
    EXPECT_EQ(events, (std::vector<std::string>{"started", "changed", "changed", "changed", "ended"}));
    EXPECT_EQ(transform.State(), GestureState::kIdle);
}

TEST_F(GestureFixture, TheScreenTransformPansWithOnePointer)
{
    TransformGesture pan(manager, 1);
    int changes = 0;
    pan.OnChanged.Add([&](TransformGesture&) { ++changes; });
    Frame(0.02f, {{1, {0, 0}, Phase::kBegan}});
    // The threshold is 0 by default, so this first move starts the gesture and does not count as a
    // change; the next one does.
    Frame(0.02f, {{1, {5, 0}, Phase::kMoved}});
    Frame(0.02f, {{1, {5, 7}, Phase::kMoved}});
    EXPECT_EQ(pan.State(), GestureState::kChanged);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(pan.DeltaPosition().y, 7, 1e-6f);
    // A single pointer has no distance to compare, so the scale stays exactly 1 and the tolerance
    // can be 0.
    EXPECT_NEAR(pan.DeltaScale(), 1, 0);
}

TEST_F(GestureFixture, PressReleaseTheTouchListAndDisabling)
{
    PressGesture press(manager);
    ReleaseGesture release(manager);
    LongPressGesture longPress(manager);
    // Pointer 1 at x = 10 falls into this area and pointer 2 at x = 500 into that of the long
    // press. The release gesture has no area set and follows both.
    press.SetArea({0, 0, 100, 100});
    longPress.SetArea({400, 0, 200, 100});
    std::vector<std::string> events;
    press.OnPressed.Add([&](PressGesture&) { events.push_back("pressed"); });
    release.OnReleased.Add([&](ReleaseGesture&) { events.push_back("released"); });
    manager.OnPointersPressed.Add([&](GestureManager& sender, const std::vector<Pointer>& pointers) {
        EXPECT_EQ(&sender, &manager);
        events.push_back("touches pressed " + std::to_string(pointers.size()));
    });
    manager.OnPointersReleased.Add([&](GestureManager&, const std::vector<Pointer>& pointers) {
        events.push_back("touches released " + std::to_string(pointers.size()));
    });
    std::vector<GestureState> longStates;
    longPress.OnStateChanged.Add([&](Gesture&, GestureState state) { longStates.push_back(state); });

    Frame(0.02f, {{1, {10, 10}, Phase::kBegan}, {2, {500, 10}, Phase::kBegan}});
    Frame(0.02f, {{1, {10, 10}, Phase::kEnded}});
    // Disabling in the middle of a press cancels it. Pointer 3 later lands in the same area and
    // must leave no state.
    longPress.SetEnabled(false);
    Frame(0.02f, {{2, {500, 10}, Phase::kEnded}});
    Frame(0.02f, {{3, {500, 10}, Phase::kBegan}});
    Frame(0.02f, {{3, {500, 10}, Phase::kCancelled}});
    // The gestures hear of a pointer before the manager's own lists are raised. Released waits for
    // the second lift, as pointer 2 was still down at the first. The cancelled pointer 3 raises no
    // released but still appears among the touches released.
    EXPECT_EQ(events, (std::vector<std::string>{"pressed", "touches pressed 2", "touches released 1", "released",
                                                "touches released 1", "touches pressed 1", "touches released 1"}));
    EXPECT_EQ(longStates, (std::vector<GestureState>{GestureState::kPossible, GestureState::kCancelled}));
    EXPECT_TRUE(manager.Pointers().empty());
}
}
