/*
 * Turns the features of connected XR devices into joystick axes and button keys. OnDeviceConnected
 * does the lookup work once, matching usages against the generic numbered names and the hand table
 * and storing the hits as mappings in a device record. OnUpdate then replays those mappings on
 * dynamic updates, reading device state and writing to the input manager. It also merges the
 * devices' buttons into a two-column byte table, whose columns swap roles after an update so that
 * joystick 0 receives changes rather than levels. Records borrow their device pointers, so a
 * disconnect has to be reported before the device is destroyed.
 */
#include "Modules/XR/Subsystems/Input/XRInputManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
constexpr int32_t kXRInputJoystickAxisCount = 28;
constexpr int32_t kLeftHandRole = 2;
constexpr int32_t kRightHandRole = 3;

// One row of the hand table. The targets are axis numbers for the axis types and button numbers
// for binary ones, so the 12 of IndexTouch and the 12 of PrimaryTouch do not collide. A second
// target of -1 means there is no y to write, and invert negates y alone.
struct HandTarget
{
    const char* usage;
    int32_t type;
    int32_t left[2];
    int32_t right[2];
    bool invert;
};

// The hand controllers' usages and where each lands for the left and the right hand.
const HandTarget kHandTargets[] = {
    {"Primary2DAxis", kNuvroXRInputFeatureTypeAxis2D, {0, 1}, {3, 4}, true},
    {"DPad", kNuvroXRInputFeatureTypeAxis2D, {5, 6}, {5, 6}, false},
    {"Trigger", kNuvroXRInputFeatureTypeAxis1D, {8, -1}, {9, -1}, false},
    {"Grip", kNuvroXRInputFeatureTypeAxis1D, {10, -1}, {11, -1}, false},
    {"IndexTouch", kNuvroXRInputFeatureTypeAxis1D, {12, -1}, {13, -1}, false},
    {"ThumbTouch", kNuvroXRInputFeatureTypeAxis1D, {14, -1}, {15, -1}, false},
    {"Secondary2DAxis", kNuvroXRInputFeatureTypeAxis2D, {16, 17}, {18, 19}, true},
    {"IndexFinger", kNuvroXRInputFeatureTypeAxis1D, {20, -1}, {21, -1}, false},
    {"MiddleFinger", kNuvroXRInputFeatureTypeAxis1D, {22, -1}, {23, -1}, false},
    {"RingFinger", kNuvroXRInputFeatureTypeAxis1D, {24, -1}, {25, -1}, false},
    {"PinkyFinger", kNuvroXRInputFeatureTypeAxis1D, {26, -1}, {27, -1}, false},
    {"CombinedTrigger", kNuvroXRInputFeatureTypeAxis1D, {2, -1}, {2, -1}, false},
    {"PrimaryButton", kNuvroXRInputFeatureTypeBinary, {2, -1}, {0, -1}, false},
    {"PrimaryTouch", kNuvroXRInputFeatureTypeBinary, {12, -1}, {10, -1}, false},
    {"SecondaryButton", kNuvroXRInputFeatureTypeBinary, {3, -1}, {1, -1}, false},
    {"SecondaryTouch", kNuvroXRInputFeatureTypeBinary, {13, -1}, {11, -1}, false},
    {"GripButton", kNuvroXRInputFeatureTypeBinary, {4, -1}, {5, -1}, false},
    {"TriggerButton", kNuvroXRInputFeatureTypeBinary, {14, -1}, {15, -1}, false},
    {"MenuButton", kNuvroXRInputFeatureTypeBinary, {6, -1}, {7, -1}, false},
    {"2DAxisClick", kNuvroXRInputFeatureTypeBinary, {8, -1}, {9, -1}, false},
    {"2DAxisTouch", kNuvroXRInputFeatureTypeBinary, {16, -1}, {17, -1}, false},
    {"Thumbrest", kNuvroXRInputFeatureTypeBinary, {18, -1}, {19, -1}, false},
};

// The id is built from the characters without the terminator. A usage the device lacks comes back
// as kXRInputInvalidFeatureIndex, which callers must test before asking for the feature's type.
uint32_t FindJoystickFeature(const XRInputDevice& device, const char* usage)
{
    return device.state.FindFeatureByUsage(XRInputUsageId(usage, std::strlen(usage)));
}

LazyStaticObject<XRInputManager> s_XRInputManager(kMemVR, "XR", "XRInputManager");
} // namespace

// The base class joins the registry first, then the button table is reset, and then devices
// already present are passed through the same path as later arrivals. A handle that no longer
// resolves to a device is skipped.
XRInputManager::XRInputManager(XRInputSubsystemRegistry& registry)
    : IXRInputSubsystemListener(registry)
{
    OnReset();
    for (uint64_t handle : registry.GetDeviceHandles())
        if (XRInputDevice* device = registry.GetDevice(handle))
            OnDeviceConnected(*device);
}

XRInputManager::XRInputManager()
    : XRInputManager(GetXRInputSubsystemRegistry())
{
}

void XRInputManager::OnReset()
{
    // Both columns become 255, so the first comparison sees a change for any button a device
    // reports, even one that is up.
    std::memset(m_ButtonStates, kXRInputButtonUnreported, sizeof(m_ButtonStates));
    m_CurrentState = 0;
}

void XRInputManager::OnDeviceConnected(XRInputDevice& device)
{
    // Mappings are collected locally first, so that a device with nothing usable never gets a
    // record.
    dynamic_array<XRJoystickMapping> mappings(kMemVR);
    char usage[16];
    for (int32_t button = 0; button < kXRInputJoystickButtonCount; ++button)
    {
        // The longest text, "ButtonId19", takes 11 bytes with its terminator, so 16 are enough.
        std::snprintf(usage, sizeof(usage), "ButtonId%d", button);
        const uint32_t feature = FindJoystickFeature(device, usage);
        if (feature != kXRInputInvalidFeatureIndex && device.state.GetFeatureType(feature) == uint32_t(kNuvroXRInputFeatureTypeBinary))
            mappings.push_back({int32_t(feature), kNuvroXRInputFeatureTypeBinary, button, -1, false});
    }
    for (int32_t axis = 0; axis < kXRInputJoystickAxisCount; ++axis)
    {
        // Usage names count from 1 and axes from 0: "AxisId5" becomes axis 4, and if it is a 2D
        // feature its y goes to axis 5.
        std::snprintf(usage, sizeof(usage), "AxisId%d", axis + 1);
        const uint32_t feature = FindJoystickFeature(device, usage);
        if (feature == kXRInputInvalidFeatureIndex)
            continue;
        const int32_t type = int32_t(device.state.GetFeatureType(feature));
        if (type != kNuvroXRInputFeatureTypeAxis1D && type != kNuvroXRInputFeatureTypeAxis2D)
            continue;
        // The last axis has no neighbour for a 2D axis's y.
        const int32_t second = type == kNuvroXRInputFeatureTypeAxis2D && axis + 1 < kXRInputJoystickAxisCount ? axis + 1 : -1;
        mappings.push_back({int32_t(feature), type, axis, second, false});
    }
    const int32_t role = device.definition.role;
    if (role == kLeftHandRole || role == kRightHandRole)
    {
        for (const HandTarget& target : kHandTargets)
        {
            const uint32_t feature = FindJoystickFeature(device, target.usage);
            // A usage found with another type is ignored, since the row's targets make sense for
            // its own type alone. A Trigger declared as binary, for example, must not be read as a
            // float.
            if (feature == kXRInputInvalidFeatureIndex || device.state.GetFeatureType(feature) != uint32_t(target.type))
                continue;
            const int32_t* targets = role == kLeftHandRole ? target.left : target.right;
            // Hand mappings follow the generic ones in the list, so where both name the same axis
            // the hand value is written last.
            mappings.push_back({int32_t(feature), target.type, targets[0], targets[1], target.invert});
        }
    }
    if (mappings.empty())
        return;
    DeviceRecord& record = m_Devices.emplace_back();
    record.deviceHandle = device.definition.deviceHandle;
    record.device = &device;
    record.mappings.swap(mappings);
}

void XRInputManager::OnDeviceDisconnected(XRInputDevice& device)
{
    // The record is matched by handle. A device that mapped nothing has no record, and its
    // joystick name is left untouched.
    const uint64_t handle = device.definition.deviceHandle;
    auto found = std::find_if(m_Devices.begin(), m_Devices.end(), [handle](const DeviceRecord& record) { return record.deviceHandle == handle; });
    if (found == m_Devices.end())
        return;
    SetJoystickConnected(device.definition.name.c_str(), false);
    m_Devices.erase(found);
}

void XRInputManager::OnUpdate(int32_t updateType)
{
    // Returning here also leaves m_CurrentState alone, so other update types do not disturb the
    // comparison between two dynamic updates.
    if (updateType != kXRInputUpdateDynamic || m_Devices.empty())
        return;
    InputManager* input = GetInputManagerPtr();
    uint8_t (&states)[kXRInputJoystickButtonCount][2] = m_ButtonStates;
    const int32_t current = m_CurrentState;
    if (input != nullptr)
    {
        // This column still holds the update before last and must be cleared before merging. A
        // button nobody reports stays at 255, which differs from an earlier 1 and is passed to
        // joystick 0 as up.
        for (auto& button : states)
            button[current] = kXRInputButtonUnreported;
        for (const DeviceRecord& record : m_Devices)
        {
            const char* name = record.device->definition.name.c_str();
            // Device joysticks are numbered from 1 because 0 is taken by the shared one.
            const int32_t joystick = GetJoystickIndex(name) + 1;
            SetJoystickConnected(name, true);
            const XRInputDeviceState& state = record.device->state;
            for (const XRJoystickMapping& mapping : record.mappings)
            {
                const uint32_t feature = uint32_t(mapping.featureIndex);
                if (mapping.featureType == kNuvroXRInputFeatureTypeAxis2D)
                {
                    Vector2f value;
                    // A failed read skips the write, so the axis keeps the value it was last
                    // given.
                    if (!state.TryGetVector2(feature, value))
                        continue;
                    input->SetJoystickAxis(joystick, mapping.firstTarget, value.x);
                    if (mapping.secondTarget >= 0)
                        input->SetJoystickAxis(joystick, mapping.secondTarget, mapping.invertSecondAxis ? -value.y : value.y);
                }
                else if (mapping.featureType == kNuvroXRInputFeatureTypeAxis1D)
                {
                    float value = 0.0f;
                    if (state.TryGetFloat(feature, value))
                        input->SetJoystickAxis(joystick, mapping.firstTarget, value);
                }
                else if (mapping.featureType == kNuvroXRInputFeatureTypeBinary)
                {
                    bool value = false;
                    if (!state.TryGetBool(feature, value))
                        continue;
                    // A code of 0 means this joystick has no key for the button. The value is
                    // still merged below, so joystick 0 can follow it all the same.
                    if (const int code = GetJoystickButtonKeyCode(joystick, mapping.firstTarget); code != 0)
                        input->SetKeyState(code, value);
                    // The first report replaces 255 and later ones are ORed in: up on one hand and
                    // down on the other goes 255, 0, 1. ORing straight into 255 would leave 255,
                    // which does not count as down.
                    uint8_t& byte = states[mapping.firstTarget][current];
                    byte = byte == kXRInputButtonUnreported ? uint8_t(value) : uint8_t(byte | uint8_t(value));
                }
            }
        }
        // Joystick 0 stands for any joystick: it follows each button's change once.
        for (int32_t button = 0; button < kXRInputJoystickButtonCount; ++button)
            if (states[button][current] != states[button][1 - current])
                input->SetKeyState(GetJoystickButtonKeyCode(0, button), states[button][current] == 1);
    }
    // The column just written becomes the previous one for the next dynamic update.
    m_CurrentState = 1 - current;
}

XRInputManager& GetXRInputManager()
{
    return *s_XRInputManager;
}
