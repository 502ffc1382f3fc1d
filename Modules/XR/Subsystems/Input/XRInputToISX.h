#pragma once
// The bridge from XR input devices to the new input system: one device there per XR
// device, described by an "XRInputV1" JSON text whose capabilities are the XR device's
// definition, fed with the XR device's whole state as a state event whenever it changes.
//
// State event: 0 type "STAT", 4 size (uint16), 6 device id (uint16), 8 zero, 12 time
// (double), 20 format "XRS0", 24 the XR device's state buffer.

#include <cstdint>

#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Runtime/Interfaces/InputModuleInterface.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class NuvroXRInputDeviceDefinition;

inline constexpr uint32_t kXRInputStateFormat = MakeInputFourCC('X', 'R', 'S', '0');
inline constexpr uint32_t kXRInputCommandQueryRunInBackground = MakeInputFourCC('Q', 'R', 'I', 'B');
inline constexpr uint32_t kXRInputCommandSync = MakeInputFourCC('S', 'Y', 'N', 'C');
inline constexpr uint32_t kXRInputStateEventHeaderSize = 24;

// The capabilities text of a definition (names, role, handle and features with usages).
core::string MakeXRInputCapabilitiesJson(const NuvroXRInputDeviceDefinition& definition);
// What the new input system is told of the device: interface "XRInputV1", the device's
// name, manufacturer and serial number, and the capabilities text.
InputDeviceDescriptor MakeXRInputDeviceDescriptor(const NuvroXRInputDeviceDefinition& definition);

class XRToISXDevice final : public InputDeviceCallbacks
{
public:
    XRToISXDevice(XRInputSubsystemRegistry& registry, XRInputDevice& device);
    ~XRToISXDevice() override = default;
    XRToISXDevice(const XRToISXDevice&) = delete;
    XRToISXDevice& operator=(const XRToISXDevice&) = delete;

    int64_t DeviceCommand(uint32_t code, void* buffer, int32_t size) override;
    // Sends the state when it has the size the event was made for and changed.
    void SendStateIfChanged();

    int32_t GetDeviceId() const { return m_DeviceId; }
    uint64_t GetDeviceHandle() const { return m_DeviceHandle; }
    const core::string& GetSerialNumber() const { return m_SerialNumber; }
    const dynamic_array<uint8_t>& GetStateEvent() const { return m_StateEvent; }
    // Registers with the new input system and keeps the id it answers.
    void Register(IInput& input);

private:
    void StampAndSend();

    XRInputSubsystemRegistry& m_Registry;
    int32_t m_DeviceId = 0;
    uint64_t m_DeviceHandle;
    XRInputDevice& m_Device;
    dynamic_array<uint8_t> m_StateEvent{kMemVR};
    core::string m_SerialNumber;
};

class XRInputToISX final : public IXRInputSubsystemListener
{
public:
    explicit XRInputToISX(XRInputSubsystemRegistry& registry);
    XRInputToISX();
    ~XRInputToISX() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return m_Devices; }

private:
    XRInputSubsystemRegistry& m_Registry;
    dynamic_array<XRToISXDevice*> m_Devices{kMemVR};
};

// The process's bridge, made by the static initialisation after the registry.
XRInputToISX& GetXRInputToISX();
