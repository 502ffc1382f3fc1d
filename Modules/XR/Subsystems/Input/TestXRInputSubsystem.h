#pragma once
// An input subsystem for tests of the registry's listeners: it owns devices made from
// definitions the test builds, publishes and withdraws them in the registry it joined, and
// keeps the device commands it is sent.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

class TestXRInputSubsystem final : public IXRInputSubsystem
{
public:
    explicit TestXRInputSubsystem(XRInputSubsystemRegistry& registry) : m_Registry(registry), m_Slot(registry.AddSubsystem(this)) {}
    ~TestXRInputSubsystem()
    {
        for (auto& device : m_Devices)
            if (device != nullptr)
                m_Registry.RemoveDevice(*device);
        m_Registry.RemoveSubsystem(m_Slot);
    }
    TestXRInputSubsystem(const TestXRInputSubsystem&) = delete;
    TestXRInputSubsystem& operator=(const TestXRInputSubsystem&) = delete;

    // A definition of the name and role with the handle of this subsystem's next device.
    NuvroXRInputDeviceDefinition Definition(const char* name, int32_t role) const
    {
        NuvroXRInputDeviceDefinition definition;
        definition.SetName(name);
        definition.SetRole(role);
        definition.deviceHandle = MakeXRInputDeviceHandle(m_Slot, uint32_t(m_Devices.size() + 1));
        return definition;
    }
    // Makes the device and, unless asked not to, connects it.
    XRInputDevice& Add(const NuvroXRInputDeviceDefinition& definition, bool connect = true)
    {
        m_Devices.push_back(std::make_unique<XRInputDevice>(definition));
        XRInputDevice& device = *m_Devices.back();
        if (connect)
            m_Registry.AddDevice(device);
        return device;
    }
    void Connect(XRInputDevice& device) { m_Registry.AddDevice(device); }
    void Disconnect(XRInputDevice& device) { m_Registry.RemoveDevice(device); }

    void Update(int32_t) override {}
    bool SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void*, uint32_t size) override
    {
        commands.push_back({commandCode, deviceHandle, size});
        return acceptCommands;
    }
    XRInputDevice* GetDevice(uint64_t deviceHandle) override
    {
        return XRInputDeviceHandleSlot(deviceHandle) == m_Slot ? GetDeviceById(XRInputDeviceHandleId(deviceHandle)) : nullptr;
    }
    XRInputDevice* GetDeviceById(uint32_t deviceId) override
    {
        return deviceId >= 1 && deviceId <= m_Devices.size() ? m_Devices[deviceId - 1].get() : nullptr;
    }

    struct Command
    {
        uint32_t code;
        uint64_t deviceHandle;
        uint32_t size;
    };
    std::vector<Command> commands;
    bool acceptCommands = true;

private:
    XRInputSubsystemRegistry& m_Registry;
    uint32_t m_Slot;
    std::vector<std::unique_ptr<XRInputDevice>> m_Devices;
};
