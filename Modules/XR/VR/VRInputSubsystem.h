#pragma once
// The VR device's tracking seen through the XR input registry: the head-mounted display
// as one input device with typed features (tracking state, positions, rotations,
// velocities and accelerations of the device and of each eye), one device more for every
// tracked node and controller the VR plug-in reports, their values written every frame,
// devices that stopped reporting removed, and the haptic and recentre commands scripts
// send to them.
//
// Device commands (big-endian four-character codes):
//   "XHC0" 20 bytes: haptic capabilities out.      "XHI0" 12: channel, amplitude, duration.
//   "XHS0" 12: channel in; read position, length.  "XHST": stop the device's haptics.
//   "XHU0" 1032: channel, length (at most 1024), 1024 sample bytes.
//   "XRC0": recentre (device event 15 with the handle).

#include <cstdint>
#include <memory>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

struct VRDeviceConfiguration;
struct VRNodeState;
struct VRControllerState;
class VRHaptics;

inline constexpr uint32_t MakeVRInputCommandCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
inline constexpr uint32_t kVRInputHapticBufferBytes = 1024;

// Which pose a set of six features describes.
enum VRInputPoseSet : int32_t
{
    kVRInputPoseDevice = 0,
    kVRInputPoseLeftEye = 1,
    kVRInputPoseRightEye = 2,
    kVRInputPoseCenterEye = 3,
    kVRInputPoseSetCount = 4,
};
inline constexpr int32_t kVRInputPoseFeatureCount = 6;

struct VRInputDevice
{
    VRInputDevice(uint32_t id, const NuvroXRInputDeviceDefinition& definition);
    VRInputDevice(const VRInputDevice&) = delete;
    VRInputDevice& operator=(const VRInputDevice&) = delete;

    uint32_t deviceId;
    XRInputDevice device;
    bool updated = false;
    // Feature indices by usage, -1 when the definition has none: position, rotation,
    // velocity, angular velocity, acceleration, angular acceleration of each pose set.
    int32_t poseFeatures[kVRInputPoseSetCount][kVRInputPoseFeatureCount];
    int32_t trackingStateFeature = -1;
    int32_t isTrackedFeature = -1;
};

class VRInputSubsystem final : public IXRInputSubsystem
{
public:
    explicit VRInputSubsystem(XRInputSubsystemRegistry& registry);
    ~VRInputSubsystem();
    VRInputSubsystem(const VRInputSubsystem&) = delete;
    VRInputSubsystem& operator=(const VRInputSubsystem&) = delete;

    // From the device's input state: the configuration and haptics outlive the call to
    // ClearConfiguration with the same configuration.
    void SetConfiguration(const VRDeviceConfiguration& configuration, VRHaptics* haptics);
    // Only the configuration that is current is cleared.
    void ClearConfiguration(const VRDeviceConfiguration& configuration);
    void UpdateNodeDevices(const VRNodeState* records, int32_t count);
    void UpdateControllerDevices(const VRControllerState* records, int32_t count);

    void Update(int32_t updateType) override;
    bool SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size) override;
    XRInputDevice* GetDevice(uint64_t deviceHandle) override;
    XRInputDevice* GetDeviceById(uint32_t deviceId) override;

    int32_t GetRegistrySlot() const { return m_RegistrySlot; }
    size_t GetDeviceCount() const { return m_Devices.size(); }
    const VRInputDevice& GetDeviceAt(size_t index) const { return *m_Devices[index]; }
    bool IsRegistrationEnabled() const { return m_RegistrationEnabled; }

private:
    enum DescriptionKind
    {
        kDescribeHeadset,
        kDescribeNode,
        kDescribeController,
    };
    VRInputDevice& CreateDevice(uint32_t deviceId, DescriptionKind kind, const char* name, const VRControllerState* controller);
    void RemoveAllDevices();
    uint64_t HandleOf(uint32_t deviceId) const;
    VRInputDevice* FindDevice(uint32_t deviceId) const;

    XRInputSubsystemRegistry& m_Registry;
    bool m_RegistrationEnabled = true;
    int32_t m_RegistrySlot = -1;
    bool m_DevicesUpdated = false;
    dynamic_array<VRInputDevice*> m_Devices{kMemVR};
    VRHaptics* m_Haptics = nullptr;
    const VRDeviceConfiguration* m_Configuration = nullptr;
};

// The process's instance over the process's input registry, made on first use.
VRInputSubsystem& GetVRInputSubsystem();
// Destroys it (static clean-up, tests); the next use makes a new one.
void DestroyVRInputSubsystem();
