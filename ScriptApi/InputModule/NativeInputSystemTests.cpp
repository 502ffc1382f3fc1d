// The native input hook: notifications reach the subscribers, and an update nobody
// takes empties the buffer record.

#include "ScriptApi/InputModule/NativeInputSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using namespace NuvroEngineInternal::Input;

// One log, in call order, for the recorder and all handlers. Tests compare it as a whole, so an
// extra or misplaced call fails as well as a missing one.
std::vector<std::string> s_Calls;

void RecordDiscoveryFlag(bool value)
{
    s_Calls.push_back(std::string("flag ") + (value ? "on" : "off"));
}
void OnUpdate(NativeInputUpdateType type, NativeInputEventBuffer* buffer)
{
    s_Calls.push_back("update " + std::to_string(static_cast<int32_t>(type)) + " " + std::to_string(buffer->eventCount));
    // Changed after logging, so that a second handler of the same update logs 1 and thereby shows
    // that both work on one record.
    buffer->eventCount = 1;
}
void OnBeforeUpdate(NativeInputUpdateType type)
{
    s_Calls.push_back("before " + std::to_string(static_cast<int32_t>(type)));
}
void OnDiscovered(int32_t id, ScriptRuntime::Ref<System::String> descriptor)
{
    s_Calls.push_back("discovered " + std::to_string(id) + " " + descriptor->ToUtf8());
}

class NativeInputSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Native input tests");
        // Has to be in place before the first notification, since that one initialises the class
        // and so makes this call.
        ScriptRuntime::AddInternalCall("NuvroEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback", &RecordDiscoveryFlag);
        s_Calls.clear();
    }
    void TearDown() override
    {
        // The events are static and outlive the fixture: handlers left in them would also run in
        // the next test. They are removed while the runtime is still up.
        NativeInputSystem::onUpdate().Clear();
        NativeInputSystem::onBeforeUpdate().Clear();
        NativeInputSystem::onDeviceDiscovered().Clear();
        ScriptRuntime::Shutdown();
    }
};
} // namespace

TEST_F(NativeInputSystemTest, AnUpdateNobodyTakesEmptiesTheRecord)
{
    // Five events in 120 bytes, with a capacity of 4096. The address is a marker that is compared
    // but not read through.
    NativeInputEventBuffer buffer{reinterpret_cast<void*>(0x1000), 5, 120, 4096};
    NativeInputSystem::NotifyUpdate(NativeInputUpdateType{2}, reinterpret_cast<intptr_t>(&buffer));
    EXPECT_EQ(buffer.eventCount, 0);
    EXPECT_EQ(buffer.sizeInBytes, 0);
    EXPECT_EQ(buffer.eventBuffer, reinterpret_cast<void*>(0x1000));
    EXPECT_EQ(buffer.capacityInBytes, 4096) << "the native side's own fields stay";
    EXPECT_EQ(s_Calls, std::vector<std::string>{"flag off"}) << "the class's initialisation, and no handler";
}

TEST_F(NativeInputSystemTest, NotificationsReachEverySubscriberInOrder)
{
    // The same handler is added twice on purpose: the event keeps both entries, so one update runs
    // it twice.
    NativeInputSystem::onUpdate().Add(NativeUpdateCallback(&OnUpdate));
    NativeInputSystem::onUpdate().Add(NativeUpdateCallback(&OnUpdate));
    NativeInputSystem::onBeforeUpdate().Add(ScriptRuntime::Delegate<void(NativeInputUpdateType)>(&OnBeforeUpdate));
    NativeInputSystem::onDeviceDiscovered().Add(ScriptRuntime::Delegate<void(int32_t, ScriptRuntime::Ref<System::String>)>(&OnDiscovered));
    NativeInputEventBuffer buffer{nullptr, 3, 60, 100};
    NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType{1});
    NativeInputSystem::NotifyUpdate(NativeInputUpdateType{1}, reinterpret_cast<intptr_t>(&buffer));
    NativeInputSystem::NotifyDeviceDiscovered(7, System::String::New("{\"type\":\"Gamepad\"}"));
    // The flag entry comes from the first notification alone. The first update handler sees the
    // count 3 and sets it to 1, which the second one then logs.
    const std::vector<std::string> expected = {"flag off", "before 1", "update 1 3", "update 1 1", "discovered 7 {\"type\":\"Gamepad\"}"};
    EXPECT_EQ(s_Calls, expected);
    // With a subscriber present NotifyUpdate returns before the part that zeroes the record, so
    // the size is still 60.
    EXPECT_EQ(buffer.sizeInBytes, 60) << "a subscriber owns the record";
}

TEST_F(NativeInputSystemTest, TheClassInitialisesOncePerRuntimeStart)
{
    // The second call finds the current start number already stored and skips the initialisation.
    NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType{0});
    NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType{0});
    EXPECT_EQ(s_Calls, std::vector<std::string>{"flag off"});
    // A new start changes the runtime's generation, so the next notification initialises the class
    // again. The internal call is added again for the new domain, and the log is not cleared, so
    // it ends with one entry from each start.
    ScriptRuntime::Shutdown();
    ScriptRuntime::InitializeDomain("Native input tests again");
    ScriptRuntime::AddInternalCall("NuvroEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback", &RecordDiscoveryFlag);
    NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType{0});
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"flag off", "flag off"}));
}
