#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

namespace
{
using InputJournal = std::vector<std::string>;

// A plug-in with two features per device: a binary button then a 3D position.
struct InputPlugin
{
    InputJournal journal;
    int32_t commandStatus = 0;
};

void Tick(XRSubsystem*, void* userData)
{
    static_cast<InputPlugin*>(userData)->journal.push_back("tick");
}

int32_t Fill(XRSubsystem*, void* userData, uint32_t deviceId, INuvroXRInputDeviceDefinition* definition)
{
    static_cast<InputPlugin*>(userData)->journal.push_back("fill " + std::to_string(deviceId));
    const XRInputInterface& entries = GetXRInputInterface();
    entries.SetName(definition, ("device " + std::to_string(deviceId)).c_str());
    entries.SetRole(definition, 2);
    entries.AddFeatureAndUsage(definition, "button", kNuvroXRInputFeatureTypeBinary, "PrimaryButton");
    entries.AddFeatureAndUsage(definition, "position", kNuvroXRInputFeatureTypeAxis3D, "DevicePosition");
    return 0;
}

int32_t WriteState(XRSubsystem*, void* userData, uint32_t deviceId, int32_t updateType, XRInputDeviceState* state)
{
    static_cast<InputPlugin*>(userData)->journal.push_back("state " + std::to_string(deviceId) + " " + std::to_string(updateType));
    const XRInputInterface& entries = GetXRInputInterface();
    entries.SetBinary(state, 0, true);
    entries.SetAxis3D(state, 1, 1.0f, 2.0f, static_cast<float>(deviceId));
    return 0;
}

int32_t Command(XRSubsystem*, void* userData, uint32_t commandCode, uint64_t deviceHandle, void*, uint32_t size)
{
    auto* plugin = static_cast<InputPlugin*>(userData);
    plugin->journal.push_back("command " + std::to_string(commandCode) + " " + std::to_string(deviceHandle) + " " + std::to_string(size));
    return plugin->commandStatus;
}

class ListenerJournal final : public IXRInputSubsystemListener
{
public:
    ListenerJournal(XRInputSubsystemRegistry& registry, InputJournal& journal) : IXRInputSubsystemListener(registry), m_Journal(journal) {}
    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice& device) override { m_Journal.push_back(std::string("connected ") + device.definition.name.c_str()); }
    void OnDeviceDisconnected(XRInputDevice& device) override { m_Journal.push_back(std::string("disconnected ") + device.definition.name.c_str()); }
    void OnUpdate(int32_t) override {}

private:
    InputJournal& m_Journal;
};

int32_t LifecycleOk(XRSubsystem*, void*) { return 0; }
void LifecycleNothing(XRSubsystem*, void*) {}

void BindLifecycle(XRInputSubsystemDescriptor& descriptor)
{
    descriptor.lifecycle.Initialize = &LifecycleOk;
    descriptor.lifecycle.Start = &LifecycleOk;
    descriptor.lifecycle.Stop = &LifecycleNothing;
    descriptor.lifecycle.Shutdown = &LifecycleNothing;
}

class XRInputSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BindLifecycle(descriptor);
        subsystem.SetDescriptor(&descriptor);
        const XRInputProvider provider = {&plugin, &Tick, &Fill, &WriteState, &Command};
        ASSERT_EQ(GetXRInputInterface().RegisterInputProvider(&subsystem, &provider), 0);
        ASSERT_EQ(subsystem.Initialize(), 0);
    }
    void TearDown() override { subsystem.Shutdown(); }

    uint32_t Slot() const { return static_cast<uint32_t>(subsystem.GetRegistrySlot()); }

    XRInputSubsystemRegistry registry;
    InputJournal heard;
    ListenerJournal listener{registry, heard};
    InputPlugin plugin;
    XRInputSubsystemDescriptor descriptor;
    XRInputSubsystem subsystem{registry};
};
}

TEST_F(XRInputSubsystemTest, AConnectAndADisconnectQueuedBeforeOneUpdateAreBothHeardInOrder)
{
    const XRInputInterface& entries = GetXRInputInterface();
    EXPECT_EQ(entries.DeviceConnected(&subsystem, 7), 0);
    EXPECT_EQ(entries.DeviceConnected(&subsystem, 8), 0);
    EXPECT_EQ(entries.DeviceDisconnected(&subsystem, 7), 0);
    EXPECT_TRUE(subsystem.GetDevices().empty());
    subsystem.Update(kXRInputUpdateDynamic);

    EXPECT_EQ(heard, (InputJournal{"connected device 7", "connected device 8", "disconnected device 7"}));
    EXPECT_EQ(plugin.journal, (InputJournal{"tick", "fill 7", "fill 8", "state 8 0"}));
    ASSERT_EQ(subsystem.GetDevices().size(), 1u);
    XRInputDevice& device = *subsystem.GetDevices()[0];
    EXPECT_EQ(device.definition.deviceHandle, MakeXRInputDeviceHandle(Slot(), 8));
    EXPECT_EQ(device.definition.role, 2);
    EXPECT_EQ(device.state.GetBufferSize(), 16u);
    EXPECT_EQ(device.state.GetFeatureBytes(0)[0], 1);
    EXPECT_EQ(std::vector<uint64_t>(registry.GetDeviceHandles().begin(), registry.GetDeviceHandles().end()), (std::vector<uint64_t>{MakeXRInputDeviceHandle(Slot(), 8)}));
}

TEST_F(XRInputSubsystemTest, RepeatedConnectsAndUnknownDisconnectsAreIgnored)
{
    const XRInputInterface& entries = GetXRInputInterface();
    entries.DeviceConnected(&subsystem, 3);
    subsystem.Update(kXRInputUpdateDynamic);
    entries.DeviceConnected(&subsystem, 3);
    entries.DeviceDisconnected(&subsystem, 4);
    subsystem.Update(kXRInputUpdateDynamic);
    EXPECT_EQ(plugin.journal, (InputJournal{"tick", "fill 3", "state 3 0", "tick", "state 3 0"}));
    EXPECT_EQ(heard, (InputJournal{"connected device 3"}));
    EXPECT_EQ(subsystem.GetDevices().size(), 1u);
}

TEST_F(XRInputSubsystemTest, TheUpdateBeforeRenderingOnlyWritesStates)
{
    const XRInputInterface& entries = GetXRInputInterface();
    entries.DeviceConnected(&subsystem, 1);
    subsystem.Update(kXRInputUpdateDynamic);
    plugin.journal.clear();
    entries.DeviceConnected(&subsystem, 2);
    subsystem.Update(kXRInputUpdateBeforeRender);
    EXPECT_EQ(plugin.journal, (InputJournal{"state 1 1"}));
    subsystem.Update(kXRInputUpdateDynamic);
    EXPECT_EQ(plugin.journal, (InputJournal{"state 1 1", "tick", "fill 2", "state 1 0", "state 2 0"}));
}

TEST_F(XRInputSubsystemTest, DevicesAreFoundByHandleOnlyUnderTheSubsystemsSlot)
{
    GetXRInputInterface().DeviceConnected(&subsystem, 5);
    subsystem.Update(kXRInputUpdateDynamic);
    XRInputDevice* device = subsystem.GetDeviceById(5);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(subsystem.GetDevice(MakeXRInputDeviceHandle(Slot(), 5)), device);
    EXPECT_EQ(subsystem.GetDevice(MakeXRInputDeviceHandle(Slot() + 1, 5)), nullptr);
    EXPECT_EQ(subsystem.GetDeviceById(6), nullptr);
    EXPECT_EQ(registry.GetDevice(MakeXRInputDeviceHandle(Slot(), 5)), device);

    EXPECT_TRUE(registry.SendDeviceCommand(4, MakeXRInputDeviceHandle(Slot(), 5), nullptr, 12));
    plugin.commandStatus = 1;
    EXPECT_FALSE(subsystem.SendDeviceCommand(4, MakeXRInputDeviceHandle(Slot(), 5), nullptr, 12));
    const std::string handle = std::to_string(MakeXRInputDeviceHandle(Slot(), 5));
    EXPECT_EQ(plugin.journal.back(), "command 4 " + handle + " 12");
}

TEST_F(XRInputSubsystemTest, ShutdownDisconnectsEveryDeviceAndFreesTheSlotForTheNextSubsystem)
{
    XRInputSubsystem second{registry};
    second.SetDescriptor(&descriptor);
    ASSERT_EQ(second.Initialize(), 0);
    EXPECT_EQ(subsystem.GetRegistrySlot(), 0);
    EXPECT_EQ(second.GetRegistrySlot(), 1);

    GetXRInputInterface().DeviceConnected(&subsystem, 1);
    GetXRInputInterface().DeviceConnected(&subsystem, 2);
    subsystem.Update(kXRInputUpdateDynamic);
    subsystem.Shutdown();
    EXPECT_EQ(subsystem.GetRegistrySlot(), -1);
    EXPECT_TRUE(subsystem.GetDevices().empty());
    EXPECT_TRUE(registry.GetDeviceHandles().empty());
    EXPECT_EQ(heard, (InputJournal{"connected device 1", "connected device 2", "disconnected device 1", "disconnected device 2"}));

    XRInputSubsystem third{registry};
    third.SetDescriptor(&descriptor);
    ASSERT_EQ(third.Initialize(), 0);
    EXPECT_EQ(third.GetRegistrySlot(), 0);
    third.Shutdown();
    second.Shutdown();
}

TEST_F(XRInputSubsystemTest, ADescriptorThatDisablesLegacyInputHoldsItOffWhileRunning)
{
    descriptor.disablesLegacyInput = true;
    ASSERT_EQ(subsystem.Start(), 0);
    EXPECT_FALSE(registry.GetLegacyVRInputEnabled());
    subsystem.Stop();
    EXPECT_TRUE(registry.GetLegacyVRInputEnabled());
}

TEST(XRInputSubsystemEntries, ProvidersLackingARequiredFunctionAreRefusedAndTheDefaultsRestored)
{
    XRInputSubsystemRegistry registry;
    InputPlugin plugin;
    XRInputSubsystem subsystem{registry};
    const XRInputInterface& entries = GetXRInputInterface();
    const XRInputProvider complete = {&plugin, nullptr, &Fill, &WriteState, &Command};
    const XRInputProvider refused[] = {
        {&plugin, &Tick, nullptr, &WriteState, &Command},
        {&plugin, &Tick, &Fill, nullptr, &Command},
        {&plugin, &Tick, &Fill, &WriteState, nullptr},
    };
    for (const XRInputProvider& provider : refused)
    {
        ASSERT_EQ(entries.RegisterInputProvider(&subsystem, &complete), 0);
        EXPECT_NE(subsystem.GetProvider().Tick, nullptr);
        EXPECT_EQ(entries.RegisterInputProvider(&subsystem, &provider), 2);
        EXPECT_EQ(subsystem.GetProvider().userData, nullptr);
    }
    EXPECT_EQ(entries.RegisterInputProvider(&subsystem, nullptr), 2);
    EXPECT_EQ(entries.RegisterInputProvider(nullptr, &complete), 2);

    // With the defaults nothing is filled or written, and commands are not handled.
    entries.DeviceConnected(&subsystem, 1);
    subsystem.Update(kXRInputUpdateDynamic);
    ASSERT_EQ(subsystem.GetDevices().size(), 1u);
    EXPECT_EQ(subsystem.GetDevices()[0]->definition.role, -1);
    EXPECT_TRUE(subsystem.GetDevices()[0]->definition.features.empty());
    EXPECT_FALSE(subsystem.SendDeviceCommand(1, 1, nullptr, 0));
    EXPECT_TRUE(plugin.journal.empty());
}

TEST(XRInputSubsystemEntries, DeviceEventsNeedAnInputSubsystemAndAValidId)
{
    XRInputSubsystemRegistry registry;
    XRInputSubsystem subsystem{registry};
    XRExampleSubsystem other;
    const XRInputInterface& entries = GetXRInputInterface();
    EXPECT_EQ(entries.DeviceConnected(&subsystem, 0xFFFFFFFFu), 2);
    EXPECT_EQ(entries.DeviceDisconnected(&subsystem, 0xFFFFFFFFu), 2);
    EXPECT_EQ(entries.DeviceConnected(nullptr, 1), 2);
    EXPECT_EQ(entries.DeviceConnected(&other, 1), 2);
    EXPECT_EQ(entries.DeviceDisconnected(&other, 1), 2);
    EXPECT_EQ(entries.DeviceConnected(&subsystem, 0xFFFFFFFEu), 0);
    subsystem.Update(kXRInputUpdateDynamic);
    EXPECT_NE(subsystem.GetDeviceById(0xFFFFFFFEu), nullptr);

    void* pointer = &subsystem;
    EXPECT_EQ(entries.GetNativeDevicePointer(&subsystem, nullptr), 2);
    EXPECT_EQ(entries.GetNativeDevicePointer(nullptr, &pointer), 2);
}

TEST(XRInputSubsystemEntries, EventsSentFromAnotherThreadArriveInTheirOrder)
{
    XRInputSubsystemRegistry registry;
    XRInputSubsystem subsystem{registry};
    InputJournal heard;
    ListenerJournal listener(registry, heard);
    std::thread sender([&subsystem] {
        for (uint32_t id = 0; id < 200; ++id)
        {
            GetXRInputInterface().DeviceConnected(&subsystem, id);
            if (id % 2 == 1)
                GetXRInputInterface().DeviceDisconnected(&subsystem, id);
        }
    });
    // The main thread keeps taking events while they arrive; records are reused.
    for (int i = 0; i < 50; ++i)
        subsystem.Update(kXRInputUpdateDynamic);
    sender.join();
    subsystem.Update(kXRInputUpdateDynamic);
    EXPECT_EQ(subsystem.GetDevices().size(), 100u);
    ASSERT_EQ(heard.size(), 300u);
    for (size_t i = 0; i < subsystem.GetDevices().size(); ++i)
        EXPECT_EQ(XRInputDeviceHandleId(subsystem.GetDevices()[i]->definition.deviceHandle), 2 * i);
}

TEST(XRInputSubsystemDescriptor, ManifestsListInputsWithTheirLegacyInputFlag)
{
    XRInputSubsystemDescriptor prototype;
    EXPECT_STREQ(prototype.GetListKey(), "inputs");
    EXPECT_EQ(prototype.GetLegacyVRKind(), 0);
    EXPECT_STREQ(prototype.GetManagedDescriptorClass(), "XRInputSubsystemDescriptor");
    const char* manifest = R"({"inputs": [{"id": "first", "disablesLegacyInput": true}, {"id": "second"}], "depths": [{"id": "other"}]})";
    std::unique_ptr<XRJsonObject> list(prototype.CreateJsonObject(manifest));
    ASSERT_EQ(list->GetCount(), 2u);
    auto* first = dynamic_cast<XRInputSubsystemDescriptor*>(list->GetDescriptor(0));
    auto* second = dynamic_cast<XRInputSubsystemDescriptor*>(list->GetDescriptor(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(first->id.c_str()), "first");
    EXPECT_TRUE(first->disablesLegacyInput);
    EXPECT_FALSE(second->disablesLegacyInput);

    std::unique_ptr<XRSubsystem> instance(prototype.CreateSubsystem());
    EXPECT_STREQ(instance->GetManagedClass(), "XRInputSubsystem");
}
