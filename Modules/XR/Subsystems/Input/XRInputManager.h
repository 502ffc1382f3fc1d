#pragma once
// The bridge from XR input devices to the legacy input manager's joysticks: each device
// with buttons or axes under the generic usages ("ButtonId0".."ButtonId19",
// "AxisId1".."AxisId28") or, for hand controllers, the hand usages, gets a joystick of
// its name; each dynamic update writes the values into that joystick's axes and button
// keys, and a button any device reports changing also moves joystick 0's (any joystick)
// button once.

#include <cstdint>

#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

struct XRJoystickMapping
{
    int32_t featureIndex;
    int32_t featureType;
    // A button (0-19) or an axis (0-27).
    int32_t firstTarget;
    // The axis of a 2D axis's y; -1 for none.
    int32_t secondTarget;
    bool invertSecondAxis;
};

inline constexpr int32_t kXRInputJoystickButtonCount = 20;
inline constexpr uint8_t kXRInputButtonUnreported = 255;

class XRInputManager final : public IXRInputSubsystemListener
{
public:
    // Joins the registry and takes every device already connected.
    explicit XRInputManager(XRInputSubsystemRegistry& registry);
    XRInputManager();
    ~XRInputManager() override = default;

    void OnReset() override;
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    struct DeviceRecord
    {
        uint64_t deviceHandle = ~uint64_t(0);
        XRInputDevice* device = nullptr;
        dynamic_array<XRJoystickMapping> mappings{kMemVR};
    };
    const dynamic_array<DeviceRecord>& GetDeviceRecords() const { return m_Devices; }

private:
    dynamic_array<DeviceRecord> m_Devices{kMemVR};
    // Per button the current and the previous byte: 255 when no device reports it.
    uint8_t m_ButtonStates[kXRInputJoystickButtonCount][2];
    int32_t m_CurrentState = 0;
};

// The process's bridge, made by the static initialisation after the registry.
XRInputManager& GetXRInputManager();
