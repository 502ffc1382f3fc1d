/*
 * Publishes a headset, tracked nodes and controllers as input devices in the XR input registry.
 * SetConfiguration takes a registry slot and creates the headset; from then on a node pass writes
 * poses and a controller pass writes axes and buttons, both creating devices at first sight. The
 * controller pass also deletes devices that neither pass marked, provided a node pass came before
 * it. Update follows the registry's legacy switch, which decides whether devices are registered or
 * merely kept here. Commands go to the haptics object or to the configuration's event callback.
 * Without a configuration both passes do nothing.
 */
#include "Modules/XR/VR/VRInputSubsystem.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/StaticInit.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRHaptics.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
// The first character lands in the top byte, so "XHC0" becomes 0x58484330.
constexpr uint32_t kCapabilitiesCommand = MakeVRInputCommandCode("XHC0");
constexpr uint32_t kImpulseCommand = MakeVRInputCommandCode("XHI0");
constexpr uint32_t kChannelStateCommand = MakeVRInputCommandCode("XHS0");
constexpr uint32_t kStopCommand = MakeVRInputCommandCode("XHST");
constexpr uint32_t kBufferCommand = MakeVRInputCommandCode("XHU0");
constexpr uint32_t kRecenterCommand = MakeVRInputCommandCode("XRC0");
// Channel and length take four bytes each, then comes the full sample area: 8 + 1024 = 1032. The
// command has this size even when fewer samples are meant.
constexpr uint32_t kBufferCommandBytes = 8 + kVRInputHapticBufferBytes;
constexpr int32_t kRecenterEvent = 15;
constexpr int32_t kGenericDeviceRole = 1;
constexpr int32_t kControllerAxisCount = 28;
constexpr int32_t kControllerButtonCount = 20;
constexpr float kAbsentAxis = 255.0f;
constexpr uint8_t kAbsentButton = 255;

// Availability bits of a node record, in the order of a pose set's features.
constexpr uint32_t kPoseFieldBits[kVRInputPoseFeatureCount] = {1, 2, 4, 8, 16, 32};
// The index is the pose field throughout: bits, names, types, the vectors in WritePoseSet and
// poseFeatures must keep one order. The names also form the usages that VRInputDevice looks up.
constexpr const char* kPoseFieldNames[kVRInputPoseFeatureCount] = {"Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration"};
constexpr int32_t kPoseFieldTypes[kVRInputPoseFeatureCount] = {
    kNuvroXRInputFeatureTypeAxis3D, kNuvroXRInputFeatureTypeRotation, kNuvroXRInputFeatureTypeAxis3D,
    kNuvroXRInputFeatureTypeAxis3D, kNuvroXRInputFeatureTypeAxis3D, kNuvroXRInputFeatureTypeAxis3D,
};
// Usage prefixes and feature-name prefixes of the four pose sets.
constexpr const char* kPoseSetUsagePrefixes[kVRInputPoseSetCount] = {"Device", "LeftEye", "RightEye", "CenterEye"};

// Turns the invalid index into -1, so that the writers can detect a missing feature by its sign.
int32_t FeatureIndexOfUsage(const XRInputDeviceState& state, const char* usage)
{
    const uint32_t index = state.FindFeatureByUsage(XRInputUsageId(usage, std::strlen(usage)));
    return index == kXRInputInvalidFeatureIndex ? -1 : int32_t(index);
}

// A feature with one usage; the usage is given only when the feature was added.
void AddFeatureWithUsage(NuvroXRInputDeviceDefinition& definition, const char* name, int32_t type, const char* usage)
{
    const uint32_t index = definition.AddFeature(name, type);
    if (index != kXRInputInvalidFeatureIndex)
        definition.AddFeatureUsage(index, usage);
}

// The VRInputDevice constructor looks up these two usages; a definition without them simply gets
// no tracked flag and no availability mask from UpdateNodeDevices.
void AddTrackingFeatures(NuvroXRInputDeviceDefinition& definition)
{
    AddFeatureWithUsage(definition, "TrackingState", kNuvroXRInputFeatureTypeDiscreteStates, "TrackingState");
    AddFeatureWithUsage(definition, "IsTracked", kNuvroXRInputFeatureTypeBinary, "IsTracked");
}

// "Device - Position" ... with the usages "DevicePosition" ...
void AddPoseSet(NuvroXRInputDeviceDefinition& definition, int32_t set)
{
    for (int32_t field = 0; field < kVRInputPoseFeatureCount; ++field)
    {
        // The longest result, "CenterEye - AngularAcceleration", has 31 characters, so neither
        // buffer truncates.
        char name[128];
        char usage[128];
        std::snprintf(name, sizeof(name), "%s - %s", kPoseSetUsagePrefixes[set], kPoseFieldNames[field]);
        std::snprintf(usage, sizeof(usage), "%s%s", kPoseSetUsagePrefixes[set], kPoseFieldNames[field]);
        AddFeatureWithUsage(definition, name, kPoseFieldTypes[field], usage);
    }
}

// The test is "less than", so values above 255 and NaN count as absent too, while negative values
// are present.
bool AxisPresent(float value)
{
    return value < kAbsentAxis;
}

// Axis 2 is written first (into feature 0), then the others in ascending order; the
// default description lists its axis features in the same order so that each "Axis%d"
// receives its own axis.
int32_t ControllerAxisOrder(int32_t position)
{
    // Positions 0, 1, 2, 3 give axes 2, 0, 1, 3; from 3 on the position is the axis, so each of
    // the 28 axes comes up exactly once.
    return position == 0 ? 2 : position <= 2 ? position - 1 : position;
}

// Builds the default description from the axes and buttons present in the record that created the
// device. WriteController matches values to features by order and type, not by name, so axes,
// buttons and poses must stay in this sequence.
void DescribeController(NuvroXRInputDeviceDefinition& definition, const VRControllerState& controller)
{
    for (int32_t position = 0; position < kControllerAxisCount; ++position)
    {
        const int32_t axis = ControllerAxisOrder(position);
        // An absent axis takes no feature index: with axes 0, 2 and 5 present, features 0, 1 and 2
        // are Axis2, Axis0 and Axis5.
        if (!AxisPresent(controller.axes[axis]))
            continue;
        char name[128];
        std::snprintf(name, sizeof(name), "Axis%d", axis);
        definition.AddFeature(name, kNuvroXRInputFeatureTypeAxis1D);
    }
    for (int32_t button = 0; button < kControllerButtonCount; ++button)
    {
        if (controller.buttons[button] == kAbsentButton)
            continue;
        char name[128];
        std::snprintf(name, sizeof(name), "Button%d", button);
        definition.AddFeature(name, kNuvroXRInputFeatureTypeBinary);
    }
    for (int32_t field = 0; field < kVRInputPoseFeatureCount; ++field)
    {
        char usage[128];
        // Unlike in AddPoseSet the feature name has no "Device - " in front, but the usage is the
        // same. A node record that finds this device by id can therefore write its pose.
        std::snprintf(usage, sizeof(usage), "Device%s", kPoseFieldNames[field]);
        AddFeatureWithUsage(definition, kPoseFieldNames[field], kPoseFieldTypes[field], usage);
    }
    AddTrackingFeatures(definition);
}

// Copies one node pose into the features of the given set. Fields that are unavailable, or that
// the definition lacks, are skipped and keep the value they had.
void WritePoseSet(VRInputDevice& device, int32_t set, const VRNodeState& node)
{
    XRInputDeviceState* state = &device.device.state;
    // Rotation has four components and its own branch below, so its slot here is never read.
    const float* vectors[kVRInputPoseFeatureCount] = {node.position, nullptr, node.velocity, node.angularVelocity, node.acceleration, node.angularAcceleration};
    for (int32_t field = 0; field < kVRInputPoseFeatureCount; ++field)
    {
        const int32_t feature = device.poseFeatures[set][field];
        // A mask of 3 (1 | 2) lets position and rotation through and skips the other four fields.
        if (feature < 0 || (node.availableFields & kPoseFieldBits[field]) == 0)
            continue;
        if (field == 1)
            XRInputEntries::SetRotation(state, uint32_t(feature), node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]);
        else
            XRInputEntries::SetAxis3D(state, uint32_t(feature), vectors[field][0], vectors[field][1], vectors[field][2]);
    }
}

// Axes of a controller record; those past the record (consumed by a 2D or 3D feature at
// the end) read as 0.
float AxisValue(const VRControllerState& controller, int32_t position)
{
    // A 2D feature that starts at position 27 asks for position 28 as its second component and
    // gets 0.
    return position < kControllerAxisCount ? controller.axes[ControllerAxisOrder(position)] : 0.0f;
}

// Deals the record's axes and then its buttons out to the features in definition order. Two
// cursors run side by side, one over the record and one over the features; a feature's type
// decides how many axes it takes.
void WriteController(VRInputDevice& device, const VRControllerState& controller)
{
    XRInputDeviceState* state = &device.device.state;
    const NuvroXRInputDeviceDefinition& definition = device.device.definition;
    const uint32_t featureCount = uint32_t(definition.features.size());
    uint32_t feature = 0;
    // Without axis 2, feature 0 stays free and goes to the first other axis that is present.
    if (AxisPresent(controller.axes[2]))
    {
        if (featureCount > 0)
            XRInputEntries::SetAxis(state, 0, controller.axes[2]);
        // Set even for a definition without features; both loops below then end at once, since 1
        // is not below 0.
        feature = 1;
    }
    // Positions 1.. walk the axes 0, 1, 3, 4, ... 27.
    int32_t position = 1;
    while (position < kControllerAxisCount && feature < featureCount)
    {
        const float value = AxisValue(controller, position);
        // Only the first component of a feature is tested. An absent axis here is passed over
        // without using up the feature.
        if (!AxisPresent(value))
        {
            ++position;
            continue;
        }
        switch (definition.features[feature].type)
        {
            case kNuvroXRInputFeatureTypeCustom:
                // The position stays, so the same axis is offered to the next feature.
                ++feature;
                break;
            case kNuvroXRInputFeatureTypeAxis1D:
                XRInputEntries::SetAxis(state, feature++, value);
                position += 1;
                break;
            case kNuvroXRInputFeatureTypeAxis2D:
                // The second component is taken as it is: an absent axis inside a 2D or 3D feature
                // is written as 255.
                XRInputEntries::SetAxis2D(state, feature++, value, AxisValue(controller, position + 1));
                position += 2;
                break;
            case kNuvroXRInputFeatureTypeAxis3D:
                XRInputEntries::SetAxis3D(state, feature++, value, AxisValue(controller, position + 1), AxisValue(controller, position + 2));
                position += 3;
                break;
            default:  // binary, discrete states and rotation take no axis
                // The axis is dropped but the feature stays. Once a binary feature is reached, the
                // remaining axes run out here and the button loop starts at that feature.
                position += 1;
                break;
        }
    }
    // Carries on from the feature the axes stopped at, so buttons follow the axes without a fixed
    // offset.
    int32_t button = 0;
    while (button < kControllerButtonCount && feature < featureCount)
    {
        if (controller.buttons[button] == kAbsentButton)
        {
            ++button;
            continue;
        }
        if (definition.features[feature].type == kNuvroXRInputFeatureTypeCustom)
        {
            ++feature;
            continue;
        }
        // Any value but 0 and the absent mark 255 counts as pressed, so 7 reads as true.
        XRInputEntries::SetBinary(state, feature++, controller.buttons[button] != 0);
        ++button;
    }
    // Keeps the device through the next sweep, even if no value was written.
    device.updated = true;
}

VRInputSubsystem* s_Instance = nullptr;
void DestroyAtCleanup(void*) { DestroyVRInputSubsystem(); }
// The instance is made on first use, so the registration needs a start function that does nothing.
void NothingAtStart(void*) {}
StaticInitRegistration s_InstanceCleanup(&NothingAtStart, &DestroyAtCleanup, 20);
} // namespace

// Resolves the usages once, so that the writers work with plain indices. The indices belong to
// this definition, which is why they are looked up in the state built from it.
VRInputDevice::VRInputDevice(uint32_t id, const NuvroXRInputDeviceDefinition& definition)
    : deviceId(id)
    , device(definition)
{
    for (int32_t set = 0; set < kVRInputPoseSetCount; ++set)
        for (int32_t field = 0; field < kVRInputPoseFeatureCount; ++field)
        {
            char usage[128];
            std::snprintf(usage, sizeof(usage), "%s%s", kPoseSetUsagePrefixes[set], kPoseFieldNames[field]);
            poseFeatures[set][field] = FeatureIndexOfUsage(device.state, usage);
        }
    trackingStateFeature = FeatureIndexOfUsage(device.state, "TrackingState");
    isTrackedFeature = FeatureIndexOfUsage(device.state, "IsTracked");
}

VRInputSubsystem::VRInputSubsystem(XRInputSubsystemRegistry& registry)
    : m_Registry(registry)
{
}

// Withdraws the devices from the registry and frees the slot, so the registry has to outlive this
// object whenever a configuration is still set.
VRInputSubsystem::~VRInputSubsystem()
{
    if (m_Configuration != nullptr)
        ClearConfiguration(*m_Configuration);
}

// Needs the slot, so devices can be created only after SetConfiguration has registered the
// subsystem.
uint64_t VRInputSubsystem::HandleOf(uint32_t deviceId) const
{
    return MakeXRInputDeviceHandle(uint32_t(m_RegistrySlot), deviceId);
}

// Returns the first match. Controllers may share an id under different names, and then the one
// created earlier is found.
VRInputDevice* VRInputSubsystem::FindDevice(uint32_t deviceId) const
{
    for (VRInputDevice* device : m_Devices)
        if (device->deviceId == deviceId)
            return device;
    return nullptr;
}

// Describes, stores and, while registration is on, registers a new device. The caller must have a
// configuration set; name may be null only for the headset, and controller is read only for the
// default controller description.
VRInputDevice& VRInputSubsystem::CreateDevice(uint32_t deviceId, DescriptionKind kind, const char* name, const VRControllerState* controller)
{
    NuvroXRInputDeviceDefinition definition;
    definition.deviceHandle = HandleOf(deviceId);
    if (m_Configuration->describeInputDevice != nullptr)
    {
        // Set before the callback, which can thus see or replace it. The headset has no name to
        // offer here.
        if (kind != kDescribeHeadset)
            definition.SetName(name);
        m_Configuration->describeInputDevice(int32_t(deviceId), static_cast<INuvroXRInputDeviceDefinition*>(&definition));
    }
    else if (kind == kDescribeHeadset)
    {
        definition.SetName("HMD");
        definition.SetRole(kGenericDeviceRole);
        AddTrackingFeatures(definition);
        for (int32_t set = 0; set < kVRInputPoseSetCount; ++set)
            AddPoseSet(definition, set);
    }
    else if (kind == kDescribeNode)
    {
        definition.SetName(name);
        AddTrackingFeatures(definition);
        AddPoseSet(definition, kVRInputPoseDevice);
    }
    else
    {
        definition.SetName(name);
        DescribeController(definition, *controller);
    }
    // Asked once, at creation; the commands below read the capabilities back through
    // GetHapticCapabilities.
    if (kind != kDescribeHeadset && m_Haptics != nullptr)
        m_Haptics->QueryHapticCapabilities(int32_t(deviceId));
    VRInputDevice* device = new VRInputDevice(deviceId, definition);
    m_Devices.push_back(device);
    // With registration off the device still lives in the list, and Update adds it when the switch
    // comes back on.
    if (m_RegistrationEnabled)
        m_Registry.AddDevice(device->device);
    return *device;
}

// Replaces any configuration already set, including a second call with the same one, which starts
// again with fresh devices.
void VRInputSubsystem::SetConfiguration(const VRDeviceConfiguration& configuration, VRHaptics* haptics)
{
    if (m_Configuration != nullptr)
        ClearConfiguration(*m_Configuration);
    m_Configuration = &configuration;
    m_Haptics = haptics;
    // The slot comes first because the headset's handle is built from it.
    const uint32_t slot = m_Registry.AddSubsystem(this);
    m_RegistrySlot = slot == kXRInputInvalidSlot ? -1 : int32_t(slot);
    // Brings m_RegistrationEnabled in line with the registry before the headset is created;
    // otherwise the headset could be registered while the switch is off.
    Update(kXRInputUpdateDynamic);
    CreateDevice(uint32_t(configuration.headsetInputDeviceId), kDescribeHeadset, nullptr, nullptr);
}

void VRInputSubsystem::RemoveAllDevices()
{
    for (VRInputDevice* device : m_Devices)
    {
        // The registry lets go of the device before it is deleted. While registration is off it
        // was already withdrawn or never added.
        if (m_RegistrationEnabled)
            m_Registry.RemoveDevice(device->device);
        delete device;
    }
    m_Devices.clear();
}

void VRInputSubsystem::ClearConfiguration(const VRDeviceConfiguration& configuration)
{
    // Compared by address, so an equal copy does not count as the current configuration.
    if (m_Configuration != &configuration)
        return;
    m_Configuration = nullptr;
    RemoveAllDevices();
    if (m_RegistrySlot >= 0)
        m_Registry.RemoveSubsystem(uint32_t(m_RegistrySlot));
    m_RegistrySlot = -1;
    m_Haptics = nullptr;
    m_DevicesUpdated = false;
}

// Writes node poses into their devices and creates those not seen before. One device can take
// several records: a headset's eyes and its own pose share an id.
void VRInputSubsystem::UpdateNodeDevices(const VRNodeState* records, int32_t count)
{
    if (m_Configuration == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const VRNodeState& node = records[i];
        if (node.nodeKind == kVRNodeKindUnused)
            continue;
        VRInputDevice* device = FindDevice(uint32_t(node.uniqueId));
        if (device == nullptr)
        {
            // One byte longer than the field and zeroed, so a name that fills the field is still
            // terminated.
            char name[sizeof(node.name) + 1] = {};
            std::memcpy(name, node.name, sizeof(node.name));
            device = &CreateDevice(uint32_t(node.uniqueId), kDescribeNode, name, nullptr);
        }
        // Kinds 0, 1 and 2 map to sets 1, 2 and 3: left, right and centre eye.
        if (node.nodeKind >= 0 && node.nodeKind <= 2)
            WritePoseSet(*device, kVRInputPoseLeftEye + node.nodeKind, node);
        else if (node.nodeKind >= 3 && node.nodeKind <= 8)
        {
            WritePoseSet(*device, kVRInputPoseDevice, node);
            XRInputDeviceState* state = &device->device.state;
            if (device->isTrackedFeature >= 0)
                XRInputEntries::SetBinary(state, uint32_t(device->isTrackedFeature), node.tracked != 0);
            // The availability mask is stored whole as the tracking state, so position and
            // rotation together read as 3.
            if (device->trackingStateFeature >= 0)
                XRInputEntries::SetDiscreteState(state, uint32_t(device->trackingStateFeature), node.availableFields);
        }
        else
            continue;
        // Reached only by kinds 0 to 8; a record of another kind does not keep its device through
        // the sweep.
        device->updated = true;
    }
    // Set even when there were no records, so the next controller pass then removes whatever it
    // does not report itself.
    m_DevicesUpdated = true;
}

// Has to run after UpdateNodeDevices in a frame: it ends with the sweep, which judges both passes
// together.
void VRInputSubsystem::UpdateControllerDevices(const VRControllerState* records, int32_t count)
{
    if (m_Configuration == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const VRControllerState& controller = records[i];
        // The plug-in's name is read within its field only.
        char name[sizeof(controller.name) + 1] = {};
        std::memcpy(name, controller.name, sizeof(controller.name));
        if (name[0] == 0)
            continue;
        VRInputDevice* device = nullptr;
        // Id and name must both match, because two controllers can report one id.
        for (VRInputDevice* candidate : m_Devices)
            if (candidate->deviceId == uint32_t(controller.uniqueId) && candidate->device.definition.name == name)
            {
                device = candidate;
                break;
            }
        if (device == nullptr)
            device = &CreateDevice(uint32_t(controller.uniqueId), kDescribeController, name, &controller);
        WriteController(*device, controller);
    }
    // Without fresh node states, node devices would look silent and be deleted, so the sweep
    // waits.
    if (!m_DevicesUpdated)
        return;
    // Compacts the list in place, keeping its order. The headset has no exemption: it stays only
    // if a record marked it.
    size_t kept = 0;
    for (size_t i = 0; i < m_Devices.size(); ++i)
    {
        VRInputDevice* device = m_Devices[i];
        if (!device->updated)
        {
            if (m_RegistrationEnabled)
                m_Registry.RemoveDevice(device->device);
            delete device;
            continue;
        }
        // Cleared for the next round, in which the device has to be reported again.
        device->updated = false;
        m_Devices[kept++] = device;
    }
    // What lies past kept is pointers to deleted devices or duplicates of moved ones.
    m_Devices.resize_uninitialized(kept);
    m_DevicesUpdated = false;
}

// Acts only when the legacy switch has changed. Devices are withdrawn or added again, not
// destroyed, so their values and addresses survive.
void VRInputSubsystem::Update(int32_t updateType)
{
    (void)updateType;
    const bool enabled = m_Registry.GetLegacyVRInputEnabled();
    if (enabled == m_RegistrationEnabled)
        return;
    for (VRInputDevice* device : m_Devices)
    {
        if (enabled)
            m_Registry.AddDevice(device->device);
        else
            m_Registry.RemoveDevice(device->device);
    }
    m_RegistrationEnabled = enabled;
}

// Returns whether the command was accepted. Only the device id of the handle is used, except for
// recentring, which passes the whole handle on.
bool VRInputSubsystem::SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size)
{
    const int32_t deviceId = int32_t(XRInputDeviceHandleId(deviceHandle));
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Copied bytewise because the buffer need not be aligned for 32-bit access.
    const auto readWord = [bytes](size_t offset) {
        uint32_t value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    const auto readFloat = [bytes](size_t offset) {
        float value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    VRHapticCapabilities capabilities{};
    switch (commandCode)
    {
        case kCapabilitiesCommand:
            if (size != sizeof(VRHapticCapabilities) || bytes == nullptr || m_Haptics == nullptr || !m_Haptics->GetHapticCapabilities(deviceId, capabilities))
                return false;
            std::memcpy(bytes, &capabilities, sizeof(capabilities));
            return true;
        case kImpulseCommand:
            if (size != 12 || bytes == nullptr || m_Haptics == nullptr)
                return false;
            // A device without impulse support is no error: the command still answers true, and
            // nothing is played.
            if (m_Haptics->GetHapticCapabilities(deviceId, capabilities) && capabilities.supportsImpulse != 0)
                m_Haptics->SendHapticImpulse(deviceId, int32_t(readWord(0)), readFloat(4), readFloat(8));
            return true;
        case kChannelStateCommand:
        {
            uint32_t readPosition = 0;
            uint32_t length = 0;
            if (size != 12 || bytes == nullptr || m_Haptics == nullptr || !m_Haptics->GetHapticChannelPosition(deviceId, int32_t(readWord(0)), readPosition, length))
                return false;
            // The channel in the first word stays as sent; the answers fill the second and third.
            std::memcpy(bytes + 4, &readPosition, sizeof(readPosition));
            std::memcpy(bytes + 8, &length, sizeof(length));
            return true;
        }
        case kStopCommand:
            if (m_Haptics == nullptr)
                return false;
            m_Haptics->StopHaptics(deviceId);
            return true;
        case kBufferCommand:
        {
            if (size != kBufferCommandBytes || bytes == nullptr || m_Haptics == nullptr || !m_Haptics->GetHapticCapabilities(deviceId, capabilities) ||
                capabilities.supportsBuffer == 0)
                return false;
            // The length is the sender's: never more than the payload's sample bytes.
            const uint32_t length = readWord(4);
            if (length == 0 || length > kVRInputHapticBufferBytes)
                return false;
            m_Haptics->SendHapticBuffer(deviceId, int32_t(readWord(0)), bytes + 8, length);
            return true;
        }
        case kRecenterCommand:
            if (m_Configuration != nullptr && m_Configuration->deviceEvent != nullptr)
                m_Configuration->deviceEvent(kRecenterEvent, intptr_t(deviceHandle));
            return true;
        default:
            return false;
    }
}

// The slot part of the handle is ignored, so a handle with another slot but the same id finds the
// device too.
XRInputDevice* VRInputSubsystem::GetDevice(uint64_t deviceHandle)
{
    return GetDeviceById(XRInputDeviceHandleId(deviceHandle));
}

XRInputDevice* VRInputSubsystem::GetDeviceById(uint32_t deviceId)
{
    VRInputDevice* device = FindDevice(deviceId);
    return device != nullptr ? &device->device : nullptr;
}

VRInputSubsystem& GetVRInputSubsystem()
{
    if (s_Instance == nullptr)
        s_Instance = new VRInputSubsystem(GetXRInputSubsystemRegistry());
    return *s_Instance;
}

void DestroyVRInputSubsystem()
{
    // The destructor clears a configuration that is still set, which takes the devices out of the
    // registry.
    delete s_Instance;
    s_Instance = nullptr;
}
