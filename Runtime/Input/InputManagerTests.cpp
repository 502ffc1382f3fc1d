/*
 * Checks the input manager by feeding it keys, sticks and touches and reading the results at
 * chosen points of a frame. State carries over from step to step within a test, so the order of
 * the calls and of the table rows is part of what is checked. Mouse and key tests also pop the GUI
 * event queue, and the last test drives the same work through the player loop callbacks.
 */
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputTestFixture.h"
#include "Runtime/Input/Touch.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
// Adds a frame helper and a queue reader to the shared fixture. Reads inside Frame come after
// Update, when axis values are current, and before InputEndFrame, which would erase presses and
// releases.
class InputManagerFrameTest : public InputManagerTest
{
protected:
    // One frame: the axes, the scripts' reads, then the end of the frame.
    template<typename Read>
    void Frame(float deltaTime, Read&& read)
    {
        m_Input->Update(deltaTime);
        read();
        m_Input->InputEndFrame();
    }
    std::vector<int64_t> QueuedTypes()
    {
        // Empties the queue as it reads, so a later check sees only events queued after this call.
        std::vector<int64_t> types;
        InputEvent event(0);
        while (GetGUIEventManager().PopEvent(event))
            types.push_back(event.type);
        return types;
    }
};

// The defaults describe a direct single tap; value initialisation zeroes the fields not set here.
Touch MakeTouch(int fingerId, float x, float y, int32_t phase, int32_t type = kTouchDirect, int32_t tapCount = 1)
{
    Touch touch{};
    touch.fingerId = fingerId;
    touch.position = Vector2f(x, y);
    touch.phase = phase;
    touch.type = type;
    touch.tapCount = tapCount;
    touch.pressure = touch.maximumPossiblePressure = 1.0f;
    return touch;
}

TEST_F(InputManagerFrameTest, APressAndReleaseBetweenFramesReadsForOneFrame)
{
    struct Case { int code; bool upSeen; };
    // One code from each kind of source: keyboard, first mouse button, last mouse button and a
    // button of a particular joystick.
    const Case cases[] = {{'a', true}, {kKeyMouse0, true}, {kKeyMouse0 + 6, true}, {GetJoystickButtonKeyCode(3, 7), true}};
    for (const Case& c : cases)
    {
        m_Input->SetKeyState(c.code, true);
        // No frame ends between press and release. The key is no longer held, yet GetKey stays
        // true through the pressed set until InputEndFrame clears it.
        m_Input->SetKeyState(c.code, false);
        EXPECT_TRUE(m_Input->GetKey(c.code)) << c.code;
        EXPECT_TRUE(m_Input->GetKeyDown(c.code));
        EXPECT_EQ(m_Input->GetKeyUp(c.code), c.upSeen);
        m_Input->InputEndFrame();
        EXPECT_FALSE(m_Input->GetKey(c.code));
        EXPECT_FALSE(m_Input->GetKeyDown(c.code));
        EXPECT_FALSE(m_Input->GetKeyUp(c.code));
    }
}

TEST_F(InputManagerFrameTest, AHeldKeyIsPressedOnceAndReleasedOnce)
{
    m_Input->SetKeyState(kKeySpace, true);
    m_Input->InputEndFrame();
    // The key is still held from the frame before, so this down is a repeat: GetKey stays true and
    // GetKeyDown stays false.
    m_Input->SetKeyState(kKeySpace, true);
    EXPECT_TRUE(m_Input->GetKey(kKeySpace));
    EXPECT_FALSE(m_Input->GetKeyDown(kKeySpace));
    m_Input->SetKeyState(kKeySpace, false);
    // Clears the genuine release, so that the check below can only see one caused by the second
    // up.
    m_Input->InputEndFrame();
    // An up without a down changes nothing.
    m_Input->SetKeyState(kKeySpace, false);
    EXPECT_FALSE(m_Input->GetKeyUp(kKeySpace));
}

TEST_F(InputManagerFrameTest, ScriptArgumentChecks)
{
    struct Case { int value; const char* keyError; const char* mouseError; };
    // The values sit on both sides of each limit: -1 and 0, 6 and 7 for mouse buttons, 669 and 670
    // for key codes.
    const Case cases[] = {
        {-1, "Invalid KeyCode enum.", "Invalid mouse button index."}, {0, nullptr, nullptr}, {6, nullptr, nullptr},
        {7, nullptr, "Invalid mouse button index."}, {669, nullptr, "Invalid mouse button index."}, {670, "Invalid KeyCode enum.", "Invalid mouse button index."},
    };
    for (const Case& c : cases)
    {
        const char* keyError = CheckKeyCodeArgument(c.value);
        const char* mouseError = CheckMouseButtonArgument(c.value);
        EXPECT_STREQ(keyError != nullptr ? keyError : "", c.keyError != nullptr ? c.keyError : "") << c.value;
        EXPECT_STREQ(mouseError != nullptr ? mouseError : "", c.mouseError != nullptr ? c.mouseError : "") << c.value;
    }
    // Codes outside the table, and 0 (no key), read as not pressed and change nothing:
    // every axis without a button names code 0.
    m_Input->SetKeyState(670, true);
    m_Input->SetKeyState(-1, true);
    // Code 0 is valid as a query argument but is never stored. If it were, each axis slot without
    // a button would look pressed, and the checks on Fire1 and Horizontal below would fail.
    m_Input->ProcessKeyEvent(0, true);
    m_Input->Update(0.1f);
    EXPECT_FALSE(m_Input->GetButton("Fire1"));
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(m_Input->GetKey(670));
    EXPECT_FALSE(m_Input->GetKey(-1));
    EXPECT_FALSE(m_Input->GetKey(0));
}

// The script queries read the keys through their own per-key copy of the sets: through
// presses, repeats, releases, frame ends and a reset it answers as GetKey and GetKeyDown.
TEST_F(InputManagerFrameTest, TheScriptKeyReadsFollowEveryChangeOfTheKeySets)
{
    // The two flags are the answers expected after the change has been applied, not before it.
    struct Step { const char* what; int code; int change; bool held; bool down; };
    enum { kPress, kRelease, kEndFrame, kReset };
    // The rows form one sequence on the same manager. The first release follows a frame end and
    // reads as not held at once; the second falls in the same frame as its press, so the key still
    // reads as held until the next frame end.
    const Step steps[] = {
        {"press", 'a', kPress, true, true},
        {"repeat", 'a', kPress, true, true},
        {"frame end", 'a', kEndFrame, true, false},
        {"release", 'a', kRelease, false, false},
        {"press again", 'a', kPress, true, true},
        {"release in the frame", 'a', kRelease, true, true},
        {"frame end after", 'a', kEndFrame, false, false},
        {"mouse 6", kKeyMouse0 + 6, kPress, true, true},
        {"reset", kKeyMouse0 + 6, kReset, false, false},
        {"last code", 669, kPress, true, true},
        {"code 0 never set", 0, kPress, false, false},
    };
    for (const Step& step : steps)
    {
        switch (step.change)
        {
        case kPress: m_Input->SetKeyState(step.code, true); break;
        case kRelease: m_Input->SetKeyState(step.code, false); break;
        case kEndFrame: m_Input->InputEndFrame(); break;
        case kReset: m_Input->ResetInputAxes(); break;
        }
        // Both ways of reading are compared with the same expected value, since the flag bytes and
        // the key sets are stored separately and must be changed together.
        EXPECT_EQ(m_Input->GetKeyOfCheckedCode(step.code), step.held) << step.what;
        EXPECT_EQ(m_Input->GetKeyDownOfCheckedCode(step.code), step.down) << step.what;
        EXPECT_EQ(m_Input->GetKey(step.code), step.held) << step.what;
        EXPECT_EQ(m_Input->GetKeyDown(step.code), step.down) << step.what;
    }
}

TEST_F(InputManagerFrameTest, KeyEventsFeedTheTextAndTheGuiQueue)
{
    struct Case { int code; bool down; int16_t character; };
    // Releases carry a character as well. Shift and the joystick button have codes above 127, so
    // their events carry 0 and they add nothing to the text.
    const Case cases[] = {
        {'a', true, 'a'}, {'a', false, 'a'}, {'b', true, 'b'}, {kKeyReturn, true, 13}, {kKeySpace, true, 32}, {kKeyBackspace, true, 8},
        {kKeyLeftShift, true, 0}, {GetJoystickButtonKeyCode(1, 14), true, 0},
    };
    for (const Case& c : cases)
        m_Input->ProcessKeyEvent(c.code, c.down);
    // Five presses leave text, in order: a, b, return, space and backspace. The release of a adds
    // nothing, and backspace is stored as a character rather than removing one.
    EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), std::string("ab\r \b"));
    InputEvent event(0);
    for (const Case& c : cases)
    {
        // Stops the test when an event is missing; going on would check the values left from the
        // event before.
        ASSERT_TRUE(GetGUIEventManager().PopEvent(event));
        EXPECT_EQ(event.type, c.down ? 4 : 5) << c.code;
        EXPECT_EQ(event.keyCode, c.code);
        EXPECT_EQ(event.character, c.character) << c.code;
        EXPECT_EQ(event.displayIndex, 0);
    }
    m_Input->InputEndFrame();
    EXPECT_TRUE(m_Input->GetInputString().empty());
}

TEST_F(InputManagerFrameTest, QuitSetsBothFlagsAndTheExitCode)
{
    EXPECT_FALSE(m_Input->IsQuitRequested());
    m_Input->QuitApplication(3);
    EXPECT_TRUE(m_Input->IsQuitRequested());
    EXPECT_TRUE(m_Input->IsShutdownRequested());
    EXPECT_EQ(m_Input->GetExitCode(), 3);
    // A cancelled quit has to clear both flags, as the request sets both.
    m_Input->CancelQuit();
    EXPECT_FALSE(m_Input->IsQuitRequested() || m_Input->IsShutdownRequested());
}

TEST_F(InputManagerFrameTest, TouchesHoldMouseButtonsAndPlaceTheMouseAtTheirMean)
{
    const Touch one[] = {MakeTouch(0, 100, 200, kTouchBegan)};
    // One active touch holds button 0 alone and puts the mouse exactly on the touch.
    m_Input->SimulateMouseWithTouches(one, 1);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0));
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0 + 1));
    EXPECT_EQ(m_Input->GetMousePosition().x, 100.0f);
    m_Input->InputEndFrame();

    // The mean of (100, 200) and (300, 400) is (200, 300). Measured from the earlier (100, 200), x
    // has moved by 100, although neither finger moved that far.
    const Touch two[] = {MakeTouch(0, 100, 200, kTouchStationary), MakeTouch(1, 300, 400, kTouchBegan)};
    m_Input->SimulateMouseWithTouches(two, 2);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0));
    // Button 1 is new with the second touch, so it reads as pressed this frame, while button 0 is
    // merely still held.
    EXPECT_TRUE(m_Input->GetKeyDown(kKeyMouse0 + 1));
    EXPECT_EQ(m_Input->GetMousePosition().x, 200.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 300.0f);
    EXPECT_EQ(m_Input->GetMouseDelta().x, 100.0f);
    m_Input->InputEndFrame();

    // Ended touches are not active, so the count falls from 2 to 0 and buttons 0 and 1 are
    // released. Button 2 was never held by a touch.
    const Touch lifted[] = {MakeTouch(0, 100, 200, kTouchEnded), MakeTouch(1, 300, 400, kTouchEnded)};
    m_Input->SimulateMouseWithTouches(lifted, 2);
    EXPECT_TRUE(m_Input->GetKeyUp(kKeyMouse0));
    EXPECT_TRUE(m_Input->GetKeyUp(kKeyMouse0 + 1));
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0 + 2));
}

TEST_F(InputManagerFrameTest, CancelledAndIndirectTouchesKeepTheMouseFinite)
{
    const Touch first[] = {MakeTouch(0, 10, 20, kTouchBegan)};
    // Gives the mouse a known place, (10, 20), which the first case below must leave unchanged.
    m_Input->SimulateMouseWithTouches(first, 1);
    m_Input->InputEndFrame();
    struct Case { Touch touches[2]; int count; Vector2f expected; };
    // In the first case nothing can be summed, so the mouse stays. In the other two a single touch
    // counts, and the mouse lands on it instead of between the two.
    const Case cases[] = {
        {{MakeTouch(0, 50, 60, kTouchCanceled)}, 1, {10, 20}},
        {{MakeTouch(0, 50, 60, kTouchCanceled), MakeTouch(1, 30, 40, kTouchMoved)}, 2, {30, 40}},
        {{MakeTouch(0, 500, 600, kTouchMoved, kTouchIndirect), MakeTouch(1, 70, 80, kTouchMoved)}, 2, {70, 80}},
    };
    for (const Case& c : cases)
    {
        m_Input->SimulateMouseWithTouches(c.touches, c.count);
        // The mouse axes take their values in Update, so a bad movement would show up in them only
        // after this call.
        m_Input->Update(0.02f);
        EXPECT_EQ(m_Input->GetMousePosition().x, c.expected.x);
        EXPECT_EQ(m_Input->GetMousePosition().y, c.expected.y);
        EXPECT_TRUE(std::isfinite(m_Input->GetAxis("Mouse X")));
        EXPECT_TRUE(std::isfinite(m_Input->GetAxis("Mouse Y")));
        m_Input->InputEndFrame();
    }
    // An indirect touch holds no button.
    const Touch indirect[] = {MakeTouch(0, 1, 1, kTouchMoved, kTouchIndirect)};
    // The last case above left button 0 held by its direct touch. Here no touch is active, so this
    // call releases it, and the press was already dropped at the frame end.
    m_Input->SimulateMouseWithTouches(indirect, 1);
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
}

TEST_F(InputManagerFrameTest, MouseEventsForTheGui)
{
    // Two taps and a first position away from the origin, so one call yields both a movement and a
    // press.
    const Touch down[] = {MakeTouch(0, 10, 20, kTouchBegan, kTouchDirect, 2)};
    m_Input->SimulateMouseWithTouches(down, 1);
    // The first position is a movement from (0, 0), then the press.
    EXPECT_EQ(QueuedTypes(), (std::vector<int64_t>{2, 0}));
    // The touch goes on from the previous call, so button 0 was already down and the movement is
    // reported as type 3, a drag. Its x delta is 15 - 10 = 5.
    const Touch moved[] = {MakeTouch(0, 15, 20, kTouchMoved)};
    m_Input->SimulateMouseWithTouches(moved, 1);
    InputEvent event(0);
    ASSERT_TRUE(GetGUIEventManager().PopEvent(event));
    EXPECT_EQ(event.type, 3);
    EXPECT_EQ(event.delta.x, 5.0f);
    EXPECT_EQ(event.pressure, 1.0f);
    EXPECT_EQ(event.clickCount, 1);
    // Ends at the place of the last call. The movement is then zero and no move event comes before
    // the release.
    const Touch still[] = {MakeTouch(0, 15, 20, kTouchEnded)};
    m_Input->SimulateMouseWithTouches(still, 1);
    // No movement; the release, then the pointer leaving far away.
    ASSERT_TRUE(GetGUIEventManager().PopEvent(event));
    EXPECT_EQ(event.type, 1);
    ASSERT_TRUE(GetGUIEventManager().PopEvent(event));
    EXPECT_EQ(event.type, 1);
    EXPECT_EQ(event.mousePosition.x, FLT_MAX);
    // Proves that a release queues exactly two events.
    EXPECT_FALSE(GetGUIEventManager().PopEvent(event));
}

// The 18 default axes over a few frames of held keys.
TEST_F(InputManagerFrameTest, DefaultKeyAxesRiseFallAndSnap)
{
    const float dt = 0.1f;
    m_Input->SetKeyState(kKeyRightArrow, true);
    float expected = 0.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(dt, [] {});
        // Mirrors the expected rise: 3 per second for 0.1 seconds adds 0.3 a frame, giving 0.3,
        // 0.6, 0.9, then 1 as the limit.
        expected = std::min(expected + dt * 3.0f, 1.0f);
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), expected, 1e-6f) << frame;
        // The raw value is at 1 from the first frame on, without the gradual rise.
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
    }
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f);

    // Both held: the value stays, the raw value is 0.
    m_Input->SetKeyState(kKeyLeftArrow, true);
    Frame(dt, [&] {
        EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f);
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);
    });

    // Only left: snap sets 0 first, then the value falls.
    m_Input->SetKeyState(kKeyRightArrow, false);
    // The value was 1 with the opposite key now alone. Snap spends this frame on going to 0, and
    // the fall to -0.3 comes in the next.
    Frame(dt, [&] { EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f); });
    Frame(dt, [&] { EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -0.3f, 1e-6f); });

    // Released: gravity brings it back to 0 and no further.
    m_Input->SetKeyState(kKeyLeftArrow, false);
    // One frame of gravity makes up the whole 0.3, hence the tolerance for rounding; the frame
    // after must be exactly 0, which shows there is no overshoot.
    Frame(dt, [&] { EXPECT_NEAR(m_Input->GetAxis("Horizontal"), 0.0f, 1e-6f); });
    Frame(dt, [&] { EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f); });
}

TEST_F(InputManagerFrameTest, DefaultJoystickAxes)
{
    struct Case { const char* name; int column; float stick; float expected; };
    // Below the dead zone of 0.19 the stick reads 0. Beyond it the rest is stretched over the full
    // range: 0.5 gives 0.31 / 0.81, about 0.383. A stick of 2 is limited to 1, and the vertical
    // axis is inverted, so 0.5 turns negative.
    const Case cases[] = {
        {"Horizontal", 0, 0.15f, 0.0f},
        {"Horizontal", 0, 0.5f, (0.5f - 0.19f) / 0.81f},
        {"Horizontal", 0, -0.5f, -(0.5f - 0.19f) / 0.81f},
        {"Horizontal", 0, 2.0f, 1.0f},
        {"Vertical", 1, 0.5f, -0.38271605f},
        {"Vertical", 1, -0.15f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Joystick 2 feeds row 0 ("any joystick"), which the default axes read.
        m_Input->SetJoystickAxis(2, c.column, c.stick);
        Frame(0.02f, [&] { EXPECT_NEAR(m_Input->GetAxis(c.name), c.expected, 1e-5f) << c.name << " " << c.stick; });
        // Puts the stick back to 0, so that it cannot add to the next case when that one uses
        // another column.
        m_Input->SetJoystickAxis(2, c.column, 0.0f);
    }
    // Row 0 holds the strongest value over the joysticks; ties keep the earlier one.
    m_Input->SetJoystickAxis(1, 0, 0.4f);
    m_Input->SetJoystickAxis(5, 0, -0.6f);
    m_Input->SetJoystickAxis(9, 0, 0.6f);
    // Row 0 is computed in Update, so the values set above are not visible there before this call.
    m_Input->Update(0.02f);
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 0), -0.6f);
    // Outside the table: ignored, read as 0.
    m_Input->SetJoystickAxis(17, 0, 1.0f);
    // The first column past the end, as 17 is the first row past the end.
    m_Input->SetJoystickAxis(1, kJoystickAxisColumns, 1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(17, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, kJoystickAxisColumns), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(-1, 0), 0.0f);
}

TEST_F(InputManagerFrameTest, ButtonsByAxisName)
{
    // Any one of these keys alone must trigger Fire1, so each is pressed and released separately.
    const int fireKeys[] = {kKeyLeftControl, kKeyMouse0, kKeyJoystickButton0};
    for (int key : fireKeys)
    {
        m_Input->SetKeyState(key, true);
        Frame(0.02f, [&] {
            EXPECT_TRUE(m_Input->GetButton("Fire1")) << key;
            EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
            EXPECT_FALSE(m_Input->GetButton("Fire2"));
        });
        // The frame has ended since the press, so no pressed state is left and GetButton turns
        // false as soon as the key is up.
        m_Input->SetKeyState(key, false);
        Frame(0.02f, [&] {
            EXPECT_FALSE(m_Input->GetButton("Fire1"));
            EXPECT_TRUE(m_Input->GetButtonUp("Fire1"));
        });
    }
    // Names are case-sensitive; unknown names answer 0 and false.
    m_Input->SetKeyState(kKeyLeftControl, true);
    // Left control is held here, so Fire1 itself would answer true; the differing case is the sole
    // reason for false.
    EXPECT_FALSE(m_Input->GetButton("fire1"));
    EXPECT_EQ(m_Input->GetAxis("No Such Axis"), 0.0f);
    EXPECT_FALSE(m_Input->GetButtonDown("No Such Axis"));

    // A joystick axis with a button answers GetButton, never GetButtonDown or Up.
    InputAxis stick;
    // The name lookup compares a hash before the name, so the axis has to carry the hash of its
    // name to be found.
    stick.SetName("Stick");
    stick.type = kAxisJoystick;
    stick.positiveButton = kKeySpace;
    m_Input->GetAxes().push_back(stick);
    m_Input->SetKeyState(kKeySpace, true);
    // No Update has run since the axis was added. Button queries read the key sets directly and do
    // not depend on axis values.
    EXPECT_TRUE(m_Input->GetButton("Stick"));
    EXPECT_FALSE(m_Input->GetButtonDown("Stick"));
    m_Input->SetKeyState(kKeySpace, false);
    EXPECT_FALSE(m_Input->GetButtonUp("Stick"));
}

TEST_F(InputManagerFrameTest, ResetInputAxesClearsValuesKeysAndJoysticks)
{
    m_Input->SetKeyState(kKeyUpArrow, true);
    m_Input->SetJoystickAxis(1, 3, 0.7f);
    m_Input->Update(0.1f);
    // Makes sure there is a value to clear; otherwise the zero after the reset would prove
    // nothing.
    ASSERT_GT(m_Input->GetAxis("Vertical"), 0.0f);
    m_Input->ResetInputAxes();
    EXPECT_EQ(m_Input->GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(m_Input->GetKey(kKeyUpArrow));
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 3), 0.0f);
}
} // namespace

namespace
{
TEST_F(InputManagerFrameTest, ItsPlayerLoopSystems)
{
    // Fills the player loop slots; the calls through them below need this first.
    GetTypeRegistry()->CallInitializeCallbacks();
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    const PlayerLoopSystem systems[] = {kPlayerLoopEarlyUpdateUpdateInputManager, kPlayerLoopPreUpdateCheckTexFieldInput,
                                        kPlayerLoopPostLateUpdateResetInputAxis, kPlayerLoopPostLateUpdateInputEndFrame};
    // A missing callback must stop the test here, because the loop below calls the slots without
    // checking them.
    for (PlayerLoopSystem system : systems)
        ASSERT_NE(slots.callbacks[system], nullptr) << system;

    // A text field that takes the keyboard during a frame lets go of the held keys.
    struct Case { bool atFrameStart; bool now; bool reset; };
    // The reset is expected only when the flag goes from false to true during the frame. A field
    // that had the keyboard from the start, or none at all, leaves the key held.
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        m_Input->SetKeyState(kKeyUpArrow, true);
        m_Input->SetTextFieldInput(c.atFrameStart);
        // Takes note of the flag at the start of the frame, so it must run before the flag is
        // changed; the reset callback below depends on that earlier state.
        slots.callbacks[kPlayerLoopPreUpdateCheckTexFieldInput]();
        m_Input->SetTextFieldInput(c.now);
        slots.callbacks[kPlayerLoopPostLateUpdateResetInputAxis]();
        EXPECT_EQ(m_Input->GetKey(kKeyUpArrow), !c.reset);
        // Runs after the check on the held key and drops the press, so GetKeyDown is false whether
        // or not the reset happened.
        slots.callbacks[kPlayerLoopPostLateUpdateInputEndFrame]();
        EXPECT_FALSE(m_Input->GetKeyDown(kKeyUpArrow));
    }
    // The cleanup has to empty every slot filled above, so that no callback of this class stays
    // behind.
    GetTypeRegistry()->CallCleanupCallbacks();
    for (PlayerLoopSystem system : systems)
        EXPECT_EQ(slots.callbacks[system], nullptr) << system;
}
} // namespace
