/*
 * Runs the input devices against a real input module and a scripted UIKit, GameController and
 * CoreMotion, then checks the exact bytes of the events left in the module's buffer. Most checks
 * follow one path: a test registers the devices, feeds touches, keys, controller elements or
 * motion samples, and parses the buffer again. Events accumulate there through a test, so expected
 * counts are running totals. Device ids come from the module in registration order, so the
 * expected ids depend on which devices the scripted hardware offers. The fixture replaces
 * process-wide clocks, screen, view and device profile, and has to put them back after each test.
 */
#include "PlatformDependent/iPhonePlayer/NewInputDevices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "Modules/Input/InputModule.h"
#include "Modules/Input/InputModuleTestSupport.h"
#include "Modules/Input/InputRegistration.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/GameController/GCController.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
// The input clock reads 50 s while the device has been up for 100 s.
constexpr double kInputNow = 50.0;

// Replaces the engine's elapsed-time call, so events stamped with the current time carry exactly
// 50 and can be compared without a tolerance.
double FixedNewInputClock()
{
    return kInputNow;
}
// Only the difference from the boot time below matters: 1700000100 - 1700000000 gives an uptime of
// 100 s.
int WallClockAtUptime100(timeval* now)
{
    now->tv_sec = 1700000100;
    now->tv_usec = 0;
    return 0;
}
bool BootAtUptime0(timeval* boot)
{
    boot->tv_sec = 1700000000;
    boot->tv_usec = 0;
    return true;
}
// Together with the fixed input clock this sets the conversion of UIKit timestamps: a touch
// stamped 99.5 lies 0.5 s before the uptime of 100, so its event time is 50 - 0.5 = 49.5.
const PlatformClockSources kUptime100 = {&WallClockAtUptime100, &BootAtUptime0};

// A 320 x 568 point main view on a 640 x 1136 pixel screen; the input module running
// without a script side, so the events stay in its buffer.
class NewInputDevicesTest : public ::testing::Test
{
protected:
    // Builds the same starting point for each test. The system calls are saved before the clock is
    // replaced, because TearDown writes the saved copy back.
    void SetUp() override
    {
        Thread::SetCurrentThreadAsMainThread();
        m_SavedCalls = GetSystemInformationCalls();
        GetSystemInformationCalls().getElapsedSeconds = &FixedNewInputClock;
        SetPlatformClockSources(&kUptime100);
        SetScreenManager(&m_Screen);
        SetTouchMainView(&m_View);
        UseDevice("iPhone10,3");
        // Module state from an earlier test is dropped before the start, so that device ids count
        // from 1 again and the event buffer is empty; the tests compare literal ids and totals.
        DestroyInputModuleState();
        InitializeInputModule();
    }
    // Undoes SetUp and whatever the test left running. The platform stop comes first, while the
    // input module it reports to is still up; the module is cleaned up only after the device feeds
    // are reset.
    void TearDown() override
    {
        // Also covers a test that an ASSERT ended before it reached its own stop.
        StopNewInputPlatform();
        // Records made by a test without a shutdown leave no observer behind.
        NSNotificationCenter::defaultCenter().ResetForTests();
        GameControllerFeed::Reset();
        MotionFeed::Reset();
        CleanupInputModule();
        DestroyInputModuleState();
        SetTouchMainView(nullptr);
        SetScreenManager(nullptr);
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        ResetTouchPressureCapabilitiesForTests();
        SetPlatformClockSources(nullptr);
        GetSystemInformationCalls() = m_SavedCalls;
    }
    // Switches the scripted device. It can be called again within a test, but the pen is decided
    // at registration, so the switch has to come before InitializeNewInputDevices.
    static void UseDevice(const char* model, bool forceTouch = false)
    {
        DeviceProfile profile;
        profile.model = model;
        profile.forceTouch = forceTouch;
        SetDeviceProfile(profile);
        // Answers derived from the previous model are dropped here; otherwise a test that goes
        // from the phone to a tablet could still see the phone's capabilities.
        NuvroResetDeviceInfoCaches();
        ResetTouchPressureCapabilitiesForTests();
    }
    // Parses the whole buffer from its start on each call and does not consume it, so a later call
    // returns the earlier events again, followed by the new ones.
    static std::vector<InputModuleTesting::SeenEvent> Events()
    {
        const InputEventBufferView view = GetInputEventBufferView();
        return InputModuleTesting::ParseEvents(view.data, view.eventCount);
    }
    template<typename T>
    static T Read(const InputModuleTesting::SeenEvent& event, int offset)
    {
        // The offset counts from the start of the event, header included. The buffer address is
        // fetched anew for each read, so events parsed earlier stay readable after more have been
        // queued. The copy avoids any demand on the alignment of the field.
        T value;
        std::memcpy(&value, GetInputEventBufferView().data + event.offset + offset, sizeof(value));
        return value;
    }
    static UITouchSet One(const UITouchRef& touch) { return UITouchSet{touch}; }

    TestScreenManager m_Screen{640, 1136};
    UIView m_View{CGRect{0, 0, 320, 568}};
    // Holds on to the view, so it has to be declared after m_View: members are constructed in the
    // order of their declaration.
    ScriptedTouches m_Touches{m_View};
    NewInputPlatformState m_State;
    SystemInformationCalls m_SavedCalls{};
};

// Without controllers or sensors the keyboard gets id 1 and the touchscreen id 2. The second
// record is initialised against the same module, so its ids continue: keyboard 3, touchscreen 4,
// pen 5.
TEST_F(NewInputDevicesTest, TheKeyboardAndTouchscreenAreRegisteredAndThePenOnlyWherePressureIsSupported)
{
    LogCapture log;
    EXPECT_TRUE(InitializeNewInputDevices(m_State));
    EXPECT_EQ("New input system (experimental) initialized\n", log.ConsoleText());
    EXPECT_EQ(2, m_State.touchscreenDeviceId);
    EXPECT_EQ(0, m_State.penDeviceId) << "no pen on a phone";
    NativeInputEvent keyboard;
    // The prepared event already carries its header after registration, before any key is pressed;
    // it is copied out to be read as a header.
    std::memcpy(&keyboard, m_State.keyboardEvent, sizeof(keyboard));
    EXPECT_EQ(1, keyboard.deviceId);
    EXPECT_EQ(40, keyboard.sizeInBytes);
    EXPECT_EQ(kInputEventState, keyboard.type);

    UseDevice("iPad6,7");
    NewInputPlatformState tablet;
    InitializeNewInputDevices(tablet);
    EXPECT_EQ(5, tablet.penDeviceId);
    EXPECT_EQ(60, reinterpret_cast<const NativeInputEvent*>(tablet.penEvent)->sizeInBytes);
}

// Follows two overlapping touches from begin to end. One point is two pixels here (640 / 320) and
// y is flipped: (10, 10) becomes x = 20 and y = 1136 - 20 = 1116.
TEST_F(NewInputDevicesTest, TouchPhasesBecomeStateEventsWithStableIds)
{
    InitializeNewInputDevices(m_State);
    std::shared_ptr<UITouch> moved = std::make_shared<UITouch>(&m_View, CGPoint{0, 0}, 99.5);
    moved->Update(UITouchPhaseMoved, CGPoint{0, 0}, 99.5);
    ProcessNewInputTouches(m_State, One(moved));
    // A stationary touch that already has an id is reported as phase 2, the same as a moved one.
    moved->Update(UITouchPhaseStationary, CGPoint{160, 284}, 99.75);
    ProcessNewInputTouches(m_State, One(moved));
    std::shared_ptr<UITouch> second = std::make_shared<UITouch>(&m_View, CGPoint{10, 10}, 99.75);
    ProcessNewInputTouches(m_State, One(second));
    moved->Update(UITouchPhaseEnded, CGPoint{160, 284}, 99.9);
    second->Update(UITouchPhaseCancelled, CGPoint{10, 10}, 99.9);
    // Both touches finish in one call, with different phases; their events follow the order of the
    // set.
    ProcessNewInputTouches(m_State, UITouchSet{moved, second});

    struct Expected
    {
        int32_t touchId;
        uint8_t phase;
        float x;
        float y;
        double time;
    };
    const Expected expected[] = {
        {1, 1, 0.0f, 1136.0f, 49.5},  // a moved touch never seen begins; the top-left point is y = H
        {1, 2, 320.0f, 568.0f, 49.75},
        {2, 1, 20.0f, 1116.0f, 49.75},
        {1, 3, 320.0f, 568.0f, 49.9},
        {2, 4, 20.0f, 1116.0f, 49.9},
    };
    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    // Ends the test on a wrong count, since the loop below indexes one expected row per event.
    ASSERT_EQ(5u, events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(kInputEventState, events[i].type) << i;
        EXPECT_EQ(60, events[i].size) << i;
        EXPECT_EQ(2, events[i].deviceId) << i;
        // Times come from subtracting values such as 99.9 that have no exact binary form, hence
        // the tolerance; the positions are whole pixels and compare exactly.
        EXPECT_NEAR(expected[i].time, events[i].time, 1e-9) << i;
        EXPECT_EQ(kTouchscreenStateFormat, Read<uint32_t>(events[i], 20)) << i;
        EXPECT_EQ(expected[i].touchId, Read<int32_t>(events[i], 24)) << i;
        EXPECT_EQ(expected[i].x, Read<float>(events[i], 28)) << i;
        EXPECT_EQ(expected[i].y, Read<float>(events[i], 32)) << i;
        EXPECT_EQ(1.0f, Read<float>(events[i], 44)) << "without force touch the pressure is 1";
        EXPECT_EQ(20.0f, Read<float>(events[i], 48)) << i;
        EXPECT_EQ(20.0f, Read<float>(events[i], 52)) << i;
        EXPECT_EQ(expected[i].phase, Read<uint8_t>(events[i], 56)) << i;
        EXPECT_EQ(0, Read<uint8_t>(events[i], 59)) << i;
    }
    // Ended and cancelled touches both give up their entry. The map is keyed by address, so an
    // entry left behind could be taken for a later touch object at the same address.
    EXPECT_TRUE(m_State.touchIds.empty());
}

// Three inputs that must be refused with an error and no event: a second begin, an end without a
// begin, and a phase outside the known ones.
TEST_F(NewInputDevicesTest, ATouchAllocatedTwiceOrReleasedWithoutAnIdLogsAndQueuesNothing)
{
    InitializeNewInputDevices(m_State);
    std::shared_ptr<UITouch> touch = std::make_shared<UITouch>(&m_View, CGPoint{5, 5}, 99.0);
    LogCapture log;
    ProcessNewInputTouches(m_State, One(touch));
    ProcessNewInputTouches(m_State, One(touch));
    EXPECT_EQ(1, log.Count("Touch was already allocated"));
    EXPECT_EQ(1u, Events().size());
    // The refused begin does not use up an id.
    EXPECT_EQ(1, m_State.lastTouchId);

    // The first touch is still held here, so this one has a different address and cannot match its
    // entry in the id map.
    std::shared_ptr<UITouch> stranger = std::make_shared<UITouch>(&m_View, CGPoint{5, 5}, 99.0);
    stranger->Update(UITouchPhaseEnded, CGPoint{5, 5}, 99.0);
    ProcessNewInputTouches(m_State, One(stranger));
    EXPECT_EQ(1, log.Count("Touch was already deallocated"));
    stranger->Update(static_cast<UITouchPhase>(9), CGPoint{5, 5}, 99.0);
    ProcessNewInputTouches(m_State, One(stranger));
    EXPECT_EQ(1, log.Count("Unknown touch event: 9"));
    // Still the single event of the first begin, after three refused calls.
    EXPECT_EQ(1u, Events().size());
    EXPECT_EQ(3, log.CountOfType(kLogTypeError));
}

// The cases cross both edges of the counter: INT32_MAX + 1 is 0x80000000, read back as INT32_MIN;
// -1 is 0xFFFFFFFF, whose successor 0 is skipped, giving 1. Zero has to stay free because it is
// the answer for a refused allocation or release.
TEST_F(NewInputDevicesTest, TouchIdsWrapAsUnsignedAndNeverGiveZero)
{
    struct Case
    {
        int32_t last;
        int32_t next;
    };
    const Case cases[] = {{0, 1}, {41, 42}, {INT32_MAX, INT32_MIN}, {-2, -1}, {-1, 1}};
    for (const Case& c : cases)
    {
        // A fresh record for each case: the touch below may land on the same stack address every
        // time round, and an old entry would make the allocation return 0.
        NewInputPlatformState state;
        state.lastTouchId = c.last;
        UITouch touch(&m_View, CGPoint{0, 0}, 0.0);
        EXPECT_EQ(c.next, AllocateNewInputTouchId(state, touch)) << c.last;
        EXPECT_EQ(0, AllocateNewInputTouchId(state, touch)) << "a touch keeps its one id";
        EXPECT_EQ(c.next, ReleaseNewInputTouchId(state, touch));
        EXPECT_EQ(0, ReleaseNewInputTouchId(state, touch));
    }
}

// Key n is bit n mod 8 of byte n div 8, so key 57 is bit 1 of byte 7. The steps build on each
// other: up arrow leaves 0x80 there, and left command adds 0x02 to make 0x82.
TEST_F(NewInputDevicesTest, KeysSetAndClearTheirBitsInTheKeyboardState)
{
    InitializeNewInputDevices(m_State);
    struct Step
    {
        int32_t code;
        bool pressed;
        bool queued;
        int byte;  // the byte of the key bits that changes, and its value after the step
        uint8_t value;
    };
    const Step steps[] = {
        {'a', true, true, 1, 0x80},   // key 15: bit 7 of byte 1
        {'a', false, true, 1, 0x00},
        {46, true, true, 0, 0x01},    // the period maps to no key, which is bit 0
        {311, true, false, 0, 0x01},  // outside the table: ignored
        {-1, true, false, 0, 0x01},
        {273, true, true, 7, 0x80},   // up arrow: key 63
        {310, true, true, 7, 0x82},   // left command: key 57
    };
    size_t queued = 0;
    for (const Step& step : steps)
    {
        SetNewInputKey(m_State, step.code, step.pressed);
        // Ignored codes leave the running total as it is, so the check below also proves that they
        // queue nothing.
        queued += step.queued ? 1 : 0;
        ASSERT_EQ(queued, Events().size()) << step.code;
        EXPECT_EQ(step.value, m_State.keyboardEvent[24 + step.byte]) << step.code;
    }
    // The state's own buffer has moved on by now, but the queued events are copies: the first
    // still shows the key down and the second shows it up. Offset 25 is byte 1 of the key bits,
    // which start at 24.
    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    EXPECT_EQ(40, events[0].size);
    EXPECT_EQ(1, events[0].deviceId);
    EXPECT_EQ(kInputNow, events[0].time);
    EXPECT_EQ(kKeyboardStateFormat, Read<uint32_t>(events[0], 20));
    EXPECT_EQ(0x80, Read<uint8_t>(events[0], 25)) << "each event carries the key bits of its moment";
    EXPECT_EQ(0x00, Read<uint8_t>(events[1], 25));
}

// The text is sent under the keyboard's device id, stamped with the current input time. Each event
// is 24 bytes: 20 of header and one 32-bit value holding the unit, 97 for a and 98 for b.
TEST_F(NewInputDevicesTest, AKeyCommandQueuesOneTextEventPerUnit)
{
    InitializeNewInputDevices(m_State);
    const UIKeyCommand command(u"ab", 0);
    QueueNewInputKeyCommandText(m_State, command);
    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    ASSERT_EQ(2u, events.size());
    const uint32_t units[] = {97, 98};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kInputEventText, events[i].type);
        EXPECT_EQ(24, events[i].size);
        EXPECT_EQ(1, events[i].deviceId);
        EXPECT_EQ(kInputNow, events[i].time);
        EXPECT_EQ(units[i], Read<uint32_t>(events[i], 20));
    }
}

// The stylus at (80, 142) points gives x = 160 and y = 1136 - 284 = 852, and a force of 2 out of 4
// gives a pressure of 0.5. Position and pressure are sent with the tip up as well.
TEST_F(NewInputDevicesTest, AStylusDrivesThePenStateAndItsTip)
{
    UseDevice("iPad6,7");
    InitializeNewInputDevices(m_State);
    ASSERT_EQ(3, m_State.penDeviceId);
    std::shared_ptr<UITouch> pencil = std::make_shared<UITouch>(&m_View, CGPoint{80, 142}, 99.0);
    pencil->SetType(UITouchTypePencil);
    pencil->SetForce(2.0f, 4.0f);
    ProcessNewInputTouches(m_State, One(pencil));
    pencil->Update(UITouchPhaseEnded, CGPoint{80, 142}, 99.25);
    ProcessNewInputTouches(m_State, One(pencil));
    LogCapture log;
    // Unlike a finger touch in an unknown phase, which queues nothing, the pen logs the error and
    // still sends its state, with the tip bit as the end left it.
    pencil->Update(static_cast<UITouchPhase>(7), CGPoint{80, 142}, 99.5);
    ProcessNewInputTouches(m_State, One(pencil));
    EXPECT_EQ(1, log.Count("Unknown stylus event: 7"));

    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    ASSERT_EQ(3u, events.size()) << "the unknown phase still queues the pen state";
    const uint32_t buttons[] = {1, 0, 0};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(3, events[i].deviceId);
        EXPECT_EQ(60, events[i].size);
        EXPECT_EQ(kPenStateFormat, Read<uint32_t>(events[i], 20));
        EXPECT_EQ(160.0f, Read<float>(events[i], 24));
        EXPECT_EQ(852.0f, Read<float>(events[i], 28));
        EXPECT_EQ(0.5f, Read<float>(events[i], 48));
        EXPECT_EQ(buttons[i], Read<uint32_t>(events[i], 56)) << i;
    }
    // Tilt is the pen's direction projected onto the screen: cos(altitude) is the length of the
    // projection, and the azimuth splits it into x and y.
    const float altitude = pencil->altitudeAngle();
    const float azimuth = pencil->azimuthAngleInView(&m_View);
    EXPECT_EQ(std::cos(altitude) * std::cos(azimuth), Read<float>(events[0], 40));
    EXPECT_EQ(std::cos(altitude) * std::sin(azimuth), Read<float>(events[0], 44));
    EXPECT_NEAR(49.0, events[0].time, 1e-9);
    EXPECT_TRUE(m_State.touchIds.empty()) << "a stylus takes no touch id";
}

// Goes through the general touch entry point and the platform layer's own record, not m_State, so
// it covers the routing that the start installs and the stop removes.
TEST_F(NewInputDevicesTest, ThePlatformStartRoutesTheMainViewsTouchesUntilItStops)
{
    StartTouchInput(true);
    StartNewInputPlatform();
    ASSERT_NE(nullptr, GetNewInputPlatformState());
    UITouchEvent began = m_Touches.Begin(0, {0, 0}, 99.0);
    ProcessTouches(began.touches, began.allTouches);
    EXPECT_EQ(1u, Events().size());

    StopNewInputPlatform();
    EXPECT_EQ(nullptr, GetNewInputPlatformState());
    EXPECT_EQ(1, GetInputStoppedWord()) << "the stop shuts the module's platform use down";
    UITouchEvent ended = m_Touches.End(0, 99.1);
    ProcessTouches(ended.touches, ended.allTouches);
    // The end of the touch arrives after the stop and no longer reaches the module; the count
    // stays at the one event of the begin.
    EXPECT_EQ(1u, Events().size());
    StopTouchInput();
}
} // namespace

namespace
{
// Reuses the clocks, the module and the buffer helpers of the touch tests for devices whose input
// comes from the scripted controller and motion feeds.
class NewInputControllersTest : public NewInputDevicesTest
{
protected:
    // Sets only the extended profile, which is what makes the description report controllerType 1.
    static GCControllerRef ExtendedPad(const char* vendor)
    {
        GCControllerRef pad = std::make_shared<GCController>();
        pad->vendorName = vendor;
        pad->extendedGamepad = std::make_unique<GCExtendedGamepad>();
        return pad;
    }
    // Reads consecutive values at a fixed step of 4 bytes, so T has to be a four-byte type.
    template<typename T>
    static std::vector<T> Floats(const InputModuleTesting::SeenEvent& event, int offset, int count)
    {
        std::vector<T> values;
        for (int i = 0; i < count; ++i)
            values.push_back(Read<T>(event, offset + 4 * i));
        return values;
    }
};

// The pad is connected before registration and takes id 1, which moves the keyboard to 2 and the
// touchscreen to 3. After its removal the same pad object comes back as device 4, the next id the
// module has not given out.
TEST_F(NewInputControllersTest, ControllersTakeTheFirstIdsAndAReconnectedOneGetsANewIdAfterItsRemoval)
{
    GameControllerFeed::SetFrameworkInstalled(true);
    GCControllerRef pad = ExtendedPad("Pad");
    GameControllerFeed::Connect(pad);
    InitializeNewInputDevices(m_State);
    ASSERT_EQ(1u, m_State.gameControllers.size());
    EXPECT_EQ(1, m_State.gameControllers.begin()->first);
    EXPECT_EQ(3, m_State.touchscreenDeviceId) << "the keyboard and touchscreen follow the controllers";

    GameControllerFeed::Disconnect(pad);
    EXPECT_TRUE(m_State.gameControllers.empty());
    std::vector<InputModuleTesting::SeenEvent> events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventDeviceRemoved, events[0].type);
    EXPECT_EQ(1, events[0].deviceId);
    EXPECT_EQ(kInputNow, events[0].time);

    GameControllerFeed::Connect(pad);
    ASSERT_EQ(1u, m_State.gameControllers.size());
    EXPECT_EQ(4, m_State.gameControllers.begin()->first) << "ids are never reused";

    // The shutdown stops the observing but does not remove controllers, so the reconnected pad is
    // still the one entry when another connects.
    ShutdownNewInputDevices(m_State);
    GameControllerFeed::Connect(ExtendedPad("Other"));
    EXPECT_EQ(1u, m_State.gameControllers.size()) << "after the shutdown no connection is observed";
}

// Describes controllers directly, without registering them. The basic one has no vendor name,
// which gives the product Unknown, and no extended profile, which gives controllerType 0.
TEST_F(NewInputControllersTest, AControllerIsDescribedByItsVendorAndProfile)
{
    GCController basic;
    basic.gamepad = std::make_unique<GCGamepad>();
    struct Case
    {
        const GCController* controller;
        const char* product;
        const char* capabilities;
    };
    GCControllerRef extended = ExtendedPad("Pad Co");
    const Case cases[] = {{extended.get(), "Pad Co", "{\"controllerType\":1}"}, {&basic, "Unknown", "{\"controllerType\":0}"}};
    for (const Case& c : cases)
    {
        const InputDeviceDescriptor descriptor = DescribeGameController(*c.controller);
        EXPECT_EQ(core::string("iOS"), descriptor.interfaceName);
        EXPECT_EQ(core::string("iOSGameController"), descriptor.type);
        EXPECT_EQ(core::string(c.product), descriptor.product);
        EXPECT_EQ(core::string(c.capabilities), descriptor.capabilities);
    }
}

// Each reported element change queues the controller's whole state, with earlier values kept. A
// button has a bit and a float at the same index: index 12 is bit 12 and the float at 28 + 4 * 12
// = 76. The stick axes follow at 92, and four floats end the event at 108 bytes.
TEST_F(NewInputControllersTest, ElementChangesAndPausesUpdateTheControllerState)
{
    GameControllerFeed::SetFrameworkInstalled(true);
    GCControllerRef pad = ExtendedPad("Pad");
    GameControllerFeed::Connect(pad);
    InitializeNewInputDevices(m_State);
    GCExtendedGamepad& profile = *pad->extendedGamepad;

    profile.buttonA.Set(0.75f);
    // Setting a value queues nothing by itself; the event comes from reporting the element as
    // changed.
    profile.ElementChanged(&profile.buttonA);
    profile.buttonA.Set(0.0f);
    profile.ElementChanged(&profile.buttonA);
    profile.rightThumbstick.xAxis.value = 0.5f;
    profile.rightThumbstick.yAxis.value = -0.25f;
    profile.ElementChanged(&profile.rightThumbstick);
    profile.dpad.up.Set(1.0f);
    profile.ElementChanged(&profile.dpad);
    profile.ElementChanged(&profile.buttonMenu);  // not one of the bound elements
    // One pause press queues two events, bit 14 set and then cleared. With the four element
    // changes before it and none for the menu button, that makes six. The pad's up direction stays
    // held through both.
    pad->PressPause();

    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    ASSERT_EQ(6u, events.size());
    struct Expected
    {
        uint32_t buttons;
        int valueIndex;
        float value;
    };
    const Expected expected[] = {
        {1u << 12, 12, 0.75f}, {0, 12, 0.0f}, {0, 12, 0.0f}, {1u << 0, 0, 1.0f}, {(1u << 0) | (1u << 14), 14, 1.0f}, {1u << 0, 14, 0.0f},
    };
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(kInputEventState, events[i].type) << i;
        EXPECT_EQ(108, events[i].size) << i;
        EXPECT_EQ(1, events[i].deviceId) << i;
        EXPECT_EQ(kInputNow, events[i].time) << i;
        EXPECT_EQ(kGameControllerStateFormat, Read<uint32_t>(events[i], 20)) << i;
        EXPECT_EQ(expected[i].buttons, Read<uint32_t>(events[i], 24)) << i;
        EXPECT_EQ(expected[i].value, Read<float>(events[i], 28 + 4 * expected[i].valueIndex)) << i;
    }
    // The second event shows the axes before the stick moved, the third after.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}), Floats<float>(events[1], 92, 4));
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.5f, -0.25f}), Floats<float>(events[2], 92, 4)) << "the right stick moves axes 2 and 3 only";
}

// Takes the sensors through their whole life: commands, samples while disabled and enabled, and
// removal. With no gyroscope the ids run from the accelerometer at 1, through the three devices
// fed by device motion, to the keyboard and touchscreen.
TEST_F(NewInputControllersTest, SensorsAnswerTheirCommandsAndSendOnlyWhileEnabled)
{
    MotionFeed::SetHardware(true, false, true);
    InitializeNewInputDevices(m_State);
    ASSERT_NE(nullptr, m_State.accelerometer);
    EXPECT_EQ(nullptr, m_State.gyroscope) << "a missing sensor is not registered";
    ASSERT_NE(nullptr, m_State.motion);
    EXPECT_EQ(6, m_State.touchscreenDeviceId) << "accelerometer 1, gravity 2, attitude 3, linear acceleration 4, keyboard 5";

    // This reference is valid only until the shutdown below, which clears the pointer that owns
    // the device.
    InputDeviceCallbacks& accelerometer = *m_State.accelerometer;
    // Starts at neither 0 nor 1, so the query has to write its answer for the check to pass.
    uint8_t enabled = 7;
    EXPECT_EQ(1, accelerometer.DeviceCommand(kSensorCommandQueryEnabled, &enabled, 1));
    EXPECT_EQ(0, enabled) << "before ENBL";
    struct Case
    {
        uint32_t code;
        float rate;
        int32_t size;
        int64_t answer;
    };
    // A command is answered with 1 when carried out and -1 when refused. The buffer size has to
    // match the command: four bytes for a rate, one for the enabled query.
    const Case cases[] = {
        {kSensorCommandSamplingFrequency, 50.0f, 4, 1},
        {kSensorCommandSamplingFrequency, 50.0f, 2, -1},
        {kSensorCommandSamplingFrequency, 0.0f, 4, -1},  // no rate, no interval
        {kSensorCommandQueryEnabled, 0.0f, 2, -1},
        {MakeInputFourCC('X', 'Y', 'Z', 'W'), 0.0f, 4, -1},
    };
    for (const Case& c : cases)
    {
        uint8_t buffer[4];
        std::memcpy(buffer, &c.rate, sizeof(buffer));
        EXPECT_EQ(c.answer, accelerometer.DeviceCommand(c.code, buffer, c.size)) << c.size;
    }
    // 50 samples a second is an interval of 1 / 50 = 0.02 s. The check comes after the refused
    // commands, so it also shows that they left the interval alone.
    EXPECT_DOUBLE_EQ(0.02, m_State.motionManager->accelerometerUpdateInterval);

    CMAccelerometerData sample;
    sample.acceleration = {0.5, -1.0, 0.25};
    sample.timestamp = 99.0;
    MotionFeed::SetAccelerometerSample(sample);
    EXPECT_TRUE(Events().empty()) << "nothing is sent before ENBL";
    EXPECT_EQ(1, accelerometer.DeviceCommand(kSensorCommandEnable, nullptr, 0));
    EXPECT_EQ(1, accelerometer.DeviceCommand(kSensorCommandQueryEnabled, &enabled, 1));
    EXPECT_EQ(1, enabled);
    MotionFeed::SetAccelerometerSample(sample);
    EXPECT_EQ(1, accelerometer.DeviceCommand(kSensorCommandDisable, nullptr, 0));
    // Of the three samples only the one between enable and disable is sent, so the accelerometer
    // adds a single event.
    MotionFeed::SetAccelerometerSample(sample);

    CMDeviceMotion motion;
    motion.gravity = {0.0, -1.0, 0.0};
    motion.userAcceleration = {0.125, 0.0, 0.0};
    motion.attitude = {0.0, 0.0, 0.5, 0.75};
    motion.timestamp = 99.5;
    EXPECT_EQ(1, m_State.motion->DeviceCommand(kSensorCommandEnable, nullptr, 0));
    // One motion sample fans out into three events, one for each device it feeds: linear
    // acceleration, then attitude, then gravity. They share its timestamp: 50 - (100 - 99.5) =
    // 49.5.
    MotionFeed::SetDeviceMotionSample(motion);

    const std::vector<InputModuleTesting::SeenEvent> events = Events();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(1, events[0].deviceId);
    // 24 bytes up to the state, then three floats.
    EXPECT_EQ(36, events[0].size);
    EXPECT_EQ(MakeInputFourCC('A', 'C', 'C', 'L'), Read<uint32_t>(events[0], 20));
    EXPECT_EQ((std::vector<float>{0.5f, -1.0f, 0.25f}), Floats<float>(events[0], 24, 3));
    EXPECT_NEAR(49.0, events[0].time, 1e-9);
    struct Motion
    {
        int32_t deviceId;
        uint32_t format;
        std::vector<float> values;
    };
    const Motion motionEvents[] = {
        {4, MakeInputFourCC('L', 'A', 'C', 'C'), {0.125f, 0.0f, 0.0f}},
        {3, MakeInputFourCC('A', 'T', 'T', 'D'), {0.0f, 0.0f, 0.5f, 0.75f}},
        {2, MakeInputFourCC('G', 'R', 'V', ' '), {0.0f, -1.0f, 0.0f}},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        // Skips the accelerometer's event at index 0.
        const InputModuleTesting::SeenEvent& event = events[i + 1];
        EXPECT_EQ(motionEvents[i].deviceId, event.deviceId) << i;
        EXPECT_EQ(motionEvents[i].format, Read<uint32_t>(event, 20)) << i;
        EXPECT_EQ(motionEvents[i].values, Floats<float>(event, 24, static_cast<int>(motionEvents[i].values.size()))) << i;
        EXPECT_NEAR(49.5, event.time, 1e-9) << i;
    }

    // The shutdown releases the sensors and the manager they share. Four removal events join the
    // four state events already in the buffer, one for each registered sensor device and none for
    // the missing gyroscope.
    ShutdownNewInputDevices(m_State);
    EXPECT_EQ(nullptr, m_State.accelerometer);
    EXPECT_EQ(nullptr, m_State.motionManager);
    const std::vector<InputModuleTesting::SeenEvent> removals = Events();
    ASSERT_EQ(8u, removals.size());
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(kInputEventDeviceRemoved, removals[i].type) << i;
    EXPECT_EQ(1, removals[4].deviceId) << "the accelerometer first, then the three motion devices";
    // The manager is shared, so it goes away only with its last owner; a count of zero shows that
    // nothing still holds it.
    EXPECT_EQ(0, MotionFeed::LiveManagerCount());
}
} // namespace
