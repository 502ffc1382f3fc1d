/*
 * Checks the module from outside, through the published interface and the player-loop slots. Each
 * test initialises the module, drives it with real calls and compares what the recording script
 * handlers saw; the fixture's tear-down withdraws the module before the base fixture frees its
 * state.
 */
#include "Modules/Input/InputModuleInterface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Input/InputModule.h"
#include "Modules/Input/InputModuleTestSupport.h"
#include "Modules/Input/InputRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

using namespace InputModuleTesting;

namespace
{
class InputInterfaceTest : public InputModuleTest
{
protected:
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, so no interface stays published for
        // the next test. After a test that cleaned up itself this is a second clean-up.
        CleanupInputModule();
        InputModuleTest::TearDown();
    }
};

TEST_F(InputInterfaceTest, TheModulePublishesItsInterfaceAndUpdateEntriesWhileInitialised)
{
    EXPECT_EQ(nullptr, GetIInput());
    InitializeInputModule();
    IInput* input = GetIInput();
    ASSERT_NE(nullptr, input);
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    ASSERT_NE(nullptr, slots.callbacks[kPlayerLoopFixedUpdateNewInputFixedUpdate]);
    ASSERT_NE(nullptr, slots.callbacks[kPlayerLoopPreUpdateNewInputUpdate]);
    InitializeInputModule();
    EXPECT_EQ(input, GetIInput()) << "a second initialise does nothing";

    // The pre-update slot runs type 1 and the fixed-update slot type 2, both in the default mask
    // of 3; the frame-started hook adds no calls.
    slots.callbacks[kPlayerLoopPreUpdateNewInputUpdate]();
    slots.callbacks[kPlayerLoopFixedUpdateNewInputFixedUpdate]();
    GetFrameStartedHooks().Invoke();
    EXPECT_EQ((std::vector<std::string>{"before 1", "update 1", "before 2", "update 2"}), Calls())
        << "the before-render entry is installed but its type is not in the mask";

    CleanupInputModule();
    EXPECT_EQ(nullptr, GetIInput());
    EXPECT_EQ(nullptr, slots.callbacks[kPlayerLoopFixedUpdateNewInputFixedUpdate]);
    EXPECT_EQ(nullptr, slots.callbacks[kPlayerLoopPreUpdateNewInputUpdate]);
    // Emptied first, so anything recorded afterwards could only come from an entry that outlived
    // the clean-up.
    Calls().clear();
    GetFrameStartedHooks().Invoke();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InputInterfaceTest, TheInterfaceBracketsThePlatformsUseAndPassesItsCallsOn)
{
    InitializeInputModule();
    IInput& input = *GetIInput();
    LogCapture log;
    input.Initialize();
    EXPECT_EQ("New input system (experimental) initialized\n", log.ConsoleText());
    EXPECT_EQ(0, GetInputStoppedWord());
    // Neither 0 nor 1, which shows that the word is stored as given and not reduced to a flag.
    input.SetStopped(7);
    EXPECT_EQ(7, GetInputStoppedWord());
    EXPECT_EQ(kNow, input.GetCurrentTime());

    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = "Gamepad";
    // Set so that the two registrations differ: only the second one's JSON may contain it.
    descriptor.capabilities = "x";
    EXPECT_EQ(1, input.RegisterDevice(descriptor, nullptr));
    EXPECT_EQ(2, input.RegisterDeviceWithCapabilities(descriptor, nullptr));
    // The negative time here is replaced by the clock's kNow, while the payload event below keeps
    // its -2.0.
    input.QueueConfigurationChanged(1, -1.0);
    EXPECT_TRUE(input.QueueEventWithPayload(kInputEventText, 2, 98, -2.0));
    input.RemoveDevice(2, 5.0);
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 24, 1);
    EXPECT_TRUE(input.QueueEvent(reinterpret_cast<NativeInputEvent*>(event.data())));
    // The configuration, text and removal events took ids 1 to 3.
    EXPECT_EQ(4u, reinterpret_cast<NativeInputEvent*>(event.data())->eventId) << "the queue writes the id into the caller's event";

    // Both devices have been pending since registration. Device 2 is announced too, because
    // removal does not withdraw its discovery.
    SetInputDeviceDiscoveredCallbackFlag(true);
    ProcessInputUpdate(kInputUpdateDynamic);
    ASSERT_EQ(4u, Calls().size());
    EXPECT_EQ("discovered 1 {\"interface\":\"iOS\",\"type\":\"Gamepad\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}", Calls()[0]);
    EXPECT_EQ("discovered 2 {\"interface\":\"iOS\",\"type\":\"Gamepad\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
              "\"capabilities\":\"x\"}",
              Calls()[1]);
    // All four events were queued on the main thread, so they sit in one update in the order of
    // the calls.
    const std::vector<SeenEvent> events = ParseEvents(Updates()[0].bytes.data(), Updates()[0].record.eventCount);
    ASSERT_EQ(4u, events.size());
    const uint32_t types[] = {kInputEventDeviceConfigurationChanged, kInputEventText, kInputEventDeviceRemoved, kInputEventText};
    const double times[] = {kNow, -2.0, 5.0, 1.0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(types[i], events[i].type) << i;
        EXPECT_EQ(times[i], events[i].time) << i;
    }

    input.Shutdown();
    EXPECT_EQ(1, GetInputStoppedWord());
}
} // namespace
