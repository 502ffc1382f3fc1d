#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
using Journal = std::vector<std::string>;

class JournalSubsystem final : public IXRInputSubsystem
{
public:
    JournalSubsystem(Journal& journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}

    void Update(int32_t updateType) override { m_Journal.push_back(m_Name + " update " + std::to_string(updateType)); }
    bool SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void*, uint32_t size) override
    {
        m_Journal.push_back(m_Name + " command " + std::to_string(commandCode) + " " + std::to_string(deviceHandle) + " " + std::to_string(size));
        return true;
    }
    XRInputDevice* GetDevice(uint64_t) override { return nullptr; }
    XRInputDevice* GetDeviceById(uint32_t deviceId) override
    {
        m_Journal.push_back(m_Name + " get " + std::to_string(deviceId));
        return device;
    }

    XRInputDevice* device = nullptr;

private:
    Journal& m_Journal;
    std::string m_Name;
};

class JournalListener final : public IXRInputSubsystemListener
{
public:
    JournalListener(XRInputSubsystemRegistry& registry, Journal& journal, std::string name)
        : IXRInputSubsystemListener(registry), m_Journal(journal), m_Name(std::move(name)) {}

    void OnReset() override { m_Journal.push_back(m_Name + " reset"); }
    void OnDeviceConnected(XRInputDevice& device) override { m_Journal.push_back(m_Name + " connected " + device.definition.name.c_str()); }
    void OnDeviceDisconnected(XRInputDevice& device) override { m_Journal.push_back(m_Name + " disconnected " + device.definition.name.c_str()); }
    void OnUpdate(int32_t updateType) override { m_Journal.push_back(m_Name + " on update " + std::to_string(updateType)); }

private:
    Journal& m_Journal;
    std::string m_Name;
};

std::unique_ptr<XRInputDevice> MakeDevice(const char* name, uint32_t slot, uint32_t id)
{
    NuvroXRInputDeviceDefinition definition;
    definition.SetName(name);
    definition.deviceHandle = MakeXRInputDeviceHandle(slot, id);
    return std::make_unique<XRInputDevice>(definition);
}
}

TEST(XRInputSubsystemRegistry, SlotsFreedBySubsystemsAreReusedFirst)
{
    XRInputSubsystemRegistry registry;
    Journal journal;
    JournalSubsystem first(journal, "first"), second(journal, "second"), third(journal, "third"), fourth(journal, "fourth");
    EXPECT_EQ(registry.AddSubsystem(nullptr), kXRInputInvalidSlot);
    EXPECT_EQ(registry.AddSubsystem(&first), 0u);
    EXPECT_EQ(registry.AddSubsystem(&second), 1u);
    registry.RemoveSubsystem(0);
    registry.RemoveSubsystem(7);
    EXPECT_EQ(registry.GetSubsystem(0), nullptr);
    EXPECT_EQ(registry.AddSubsystem(&third), 0u);
    EXPECT_EQ(registry.AddSubsystem(&fourth), 2u);
    EXPECT_EQ(registry.GetSubsystem(1), &second);
    EXPECT_EQ(registry.GetSlotCount(), 3u);
}

TEST(XRInputSubsystemRegistry, DevicesAreListedOnceAndListenersHearOfEachChangeInOrder)
{
    XRInputSubsystemRegistry registry;
    Journal journal;
    JournalListener a(registry, journal, "a");
    JournalListener b(registry, journal, "b");
    registry.AddListener(&a);
    EXPECT_EQ(registry.GetListenerCount(), 2u);

    auto hmd = MakeDevice("hmd", 0, 1);
    auto hand = MakeDevice("hand", 0, 2);
    auto other = MakeDevice("other", 1, 1);
    registry.AddDevice(*hmd);
    registry.AddDevice(*hand);
    registry.AddDevice(*hmd);
    registry.AddDevice(*other);
    registry.RemoveDevice(*hmd);
    registry.RemoveDevice(*hmd);
    EXPECT_EQ(journal, (Journal{"a connected hmd", "b connected hmd", "a connected hand", "b connected hand", "a connected other", "b connected other", "a disconnected hmd", "b disconnected hmd"}));
    EXPECT_EQ(std::vector<uint64_t>(registry.GetDeviceHandles().begin(), registry.GetDeviceHandles().end()), (std::vector<uint64_t>{2, (1ull << 32) | 1}));
}

TEST(XRInputSubsystemRegistry, HandlesAreRoutedByTheirHighWord)
{
    XRInputSubsystemRegistry registry;
    Journal journal;
    JournalSubsystem first(journal, "first"), second(journal, "second");
    registry.AddSubsystem(&first);
    registry.AddSubsystem(&second);
    auto device = MakeDevice("d", 1, 5);
    second.device = device.get();

    EXPECT_EQ(registry.GetDevice(MakeXRInputDeviceHandle(1, 5)), device.get());
    EXPECT_TRUE(registry.SendDeviceCommand(9, MakeXRInputDeviceHandle(1, 5), nullptr, 4));
    registry.RemoveSubsystem(0);
    EXPECT_EQ(registry.GetDevice(MakeXRInputDeviceHandle(0, 5)), nullptr);
    EXPECT_EQ(registry.GetDevice(MakeXRInputDeviceHandle(2, 5)), nullptr);
    EXPECT_FALSE(registry.SendDeviceCommand(9, MakeXRInputDeviceHandle(0, 5), nullptr, 4));
    EXPECT_FALSE(registry.SendDeviceCommand(9, MakeXRInputDeviceHandle(0xFFFFFFFFu, 5), nullptr, 4));
    const std::string handle = std::to_string(MakeXRInputDeviceHandle(1, 5));
    EXPECT_EQ(journal, (Journal{"second get 5", "second command 9 " + handle + " 4"}));
}

TEST(XRInputSubsystemRegistry, FrameListsUpdateSubsystemsThenListenersAndEngineEventsResetListeners)
{
    Journal journal;
    {
        XRInputSubsystemRegistry registry;
        JournalSubsystem first(journal, "first"), second(journal, "second");
        registry.AddSubsystem(&first);
        registry.AddSubsystem(&second);
        registry.AddSubsystem(&first);
        registry.RemoveSubsystem(2);
        JournalListener listener(registry, journal, "l");

        GetXRFrameCallbacks().update.Invoke();
        GetXRFrameCallbacks().frameStarted.Invoke();
        GetGlobalCallbacks().moduleEvent39.Invoke();
        GetGlobalCallbacks().moduleEvent42.Invoke();
        EXPECT_EQ(journal, (Journal{"first update 0", "second update 0", "l on update 0", "first update 1", "second update 1", "l on update 1", "l reset", "l reset"}));
        EXPECT_TRUE(registry.GetLegacyVRInputEnabled());
    }
    // A destroyed registry is off every list.
    journal.clear();
    GetXRFrameCallbacks().update.Invoke();
    GetGlobalCallbacks().moduleEvent39.Invoke();
    EXPECT_TRUE(journal.empty());
}

TEST(XRInputSubsystemRegistry, AListenerLeavesWhenDestroyed)
{
    XRInputSubsystemRegistry registry;
    Journal journal;
    auto first = std::make_unique<JournalListener>(registry, journal, "first");
    JournalListener second(registry, journal, "second");
    first.reset();
    EXPECT_EQ(registry.GetListenerCount(), 1u);
    registry.ResetListeners();
    EXPECT_EQ(journal, (Journal{"second reset"}));
}
