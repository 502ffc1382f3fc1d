/*
 * Mirrors connected XR devices into the new input system. XRInputToISX listens to the registry: a
 * connect makes and registers an XRToISXDevice, an update lets it compare the device's state with
 * the copy inside its event, and a disconnect removes and deletes it. That event is a single byte
 * buffer, header first and state behind it, reused for each send, so the copy doubles as the
 * record of the last state taken over. Register has to run before the first send, because it
 * writes the device id into the header. Commands come back the other way through DeviceCommand,
 * which answers two itself and forwards the rest to the registry.
 */
#include "Modules/XR/Subsystems/Input/XRInputToISX.h"

#include <algorithm>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
using XRInputJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length goes along with the pointer, so a zero byte inside the value does not cut the text
// short; rapidjson does the escaping.
void WriteJsonString(XRInputJsonWriter& writer, const char* key, const core::string& value)
{
    writer.Key(key);
    writer.String(value.c_str(), rapidjson::SizeType(value.size()));
}

// Missing settings count as switched off.
bool NewInputBackendsEnabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_EnableNativePlatformBackendsForNewInputSystem;
}

LazyStaticObject<XRInputToISX> s_XRInputToISX(kMemVR, "XR", "XRInputToISX");
} // namespace

core::string MakeXRInputCapabilitiesJson(const NuvroXRInputDeviceDefinition& definition)
{
    rapidjson::StringBuffer text;
    XRInputJsonWriter writer(text);
    writer.StartObject();
    WriteJsonString(writer, "deviceName", definition.name);
    WriteJsonString(writer, "manufacturer", definition.manufacturer);
    WriteJsonString(writer, "serialNumber", definition.serialNumber);
    writer.Key("deviceRole");
    writer.Int(definition.role);
    writer.Key("deviceId");
    // Written unsigned and 64 bits wide, so a handle with its top bit set does not turn negative.
    writer.Uint64(definition.deviceHandle);
    writer.Key("inputFeatures");
    writer.StartArray();
    for (const XRInputFeature& feature : definition.features)
    {
        writer.StartObject();
        WriteJsonString(writer, "name", feature.name);
        // A feature without usages still gets the key, with an empty array.
        writer.Key("usageHints");
        writer.StartArray();
        for (const XRInputFeatureUsage& usage : feature.usages)
        {
            writer.StartObject();
            WriteJsonString(writer, "content", usage.name);
            writer.Key("id");
            writer.Uint(usage.id);
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("featureType");
        writer.Int(feature.type);
        writer.Key("customSize");
        // Unsigned as well: a customSize with all bits set reads 4294967295 in the text, not -1.
        writer.Uint(feature.customSize);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return core::string(text.GetString(), text.GetSize());
}

InputDeviceDescriptor MakeXRInputDeviceDescriptor(const NuvroXRInputDeviceDefinition& definition)
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "XRInputV1";
    descriptor.product = definition.name;
    descriptor.manufacturer = definition.manufacturer;
    descriptor.serial = definition.serialNumber;
    descriptor.capabilities = MakeXRInputCapabilitiesJson(definition);
    return descriptor;
}

// Keeps a reference to the device, which therefore has to outlive this object, but its own copy of
// the handle and serial number for later matching. The event is laid out once: a state of 8 bytes
// gives 8 + 24 = 32 bytes. Zero filling covers the fields not written here, so the id stays 0
// until Register and the time until the first send.
XRToISXDevice::XRToISXDevice(XRInputSubsystemRegistry& registry, XRInputDevice& device)
    : m_Registry(registry), m_DeviceHandle(device.definition.deviceHandle), m_Device(device), m_SerialNumber(device.definition.serialNumber)
{
    const uint32_t stateSize = device.state.GetBufferSize();
    m_StateEvent.resize_initialized(stateSize + kXRInputStateEventHeaderSize, 0);
    uint8_t* bytes = m_StateEvent.data();
    const uint32_t type = kInputEventState;
    const uint16_t size = uint16_t(m_StateEvent.size());
    const uint32_t format = kXRInputStateFormat;
    std::memcpy(bytes, &type, 4);
    std::memcpy(bytes + 4, &size, 2);
    std::memcpy(bytes + 20, &format, 4);
}

// Hands itself over as the callback object, so it must stay alive until the device is removed
// again. The header has two bytes for the id; the full value stays in m_DeviceId for the removal.
void XRToISXDevice::Register(IInput& input)
{
    m_DeviceId = input.RegisterDeviceWithCapabilities(MakeXRInputDeviceDescriptor(m_Device.definition), this);
    const uint16_t id = uint16_t(m_DeviceId);
    std::memcpy(m_StateEvent.data() + 6, &id, 2);
}

void XRToISXDevice::StampAndSend()
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    const double now = input->GetCurrentTime();
    // Offset 12 is not a multiple of 8, so the double is copied bytewise instead of being stored
    // through a cast pointer.
    std::memcpy(m_StateEvent.data() + 12, &now, sizeof(now));
    input->QueueEvent(reinterpret_cast<NativeInputEvent*>(m_StateEvent.data()));
}

void XRToISXDevice::SendStateIfChanged()
{
    const XRInputDeviceState& state = m_Device.state;
    const uint32_t size = state.GetBufferSize();
    // The event is never resized after construction; a state that has since changed size would not
    // match the room behind the header.
    if (size + kXRInputStateEventHeaderSize != m_StateEvent.size())
        return;
    uint8_t* copy = m_StateEvent.data() + kXRInputStateEventHeaderSize;
    // Compares bytes, not values: 0.0 and -0.0 count as different. The copy starts as zeros, so a
    // device whose state is still all zero sends nothing at first.
    if (size == 0 || std::memcmp(copy, state.GetBuffer(), size) == 0)
        return;
    std::memcpy(copy, state.GetBuffer(), size);
    StampAndSend();
}

// Answers 1 for a command that was handled and -1 for one that was refused.
int64_t XRToISXDevice::DeviceCommand(uint32_t code, void* buffer, int32_t size)
{
    if (code == kXRInputCommandQueryRunInBackground)
    {
        // The answer is a single byte, so any other buffer size is refused before the write.
        if (size != 1 || buffer == nullptr)
            return -1;
        *static_cast<uint8_t*>(buffer) = 1;
        return 1;
    }
    if (code == kXRInputCommandSync)
    {
        // Sends the copy taken at the last change with a new time; it does not read the device's
        // buffer again.
        StampAndSend();
        return 1;
    }
    return m_Registry.SendDeviceCommand(code, m_DeviceHandle, buffer, uint32_t(size)) ? 1 : -1;
}

XRInputToISX::XRInputToISX(XRInputSubsystemRegistry& registry)
    : IXRInputSubsystemListener(registry), m_Registry(registry)
{
    // Devices connected before this listener existed are taken through the same path as later
    // ones.
    for (uint64_t handle : registry.GetDeviceHandles())
        if (XRInputDevice* device = registry.GetDevice(handle))
            OnDeviceConnected(*device);
}

XRInputToISX::XRInputToISX()
    : XRInputToISX(GetXRInputSubsystemRegistry())
{
}

XRInputToISX::~XRInputToISX()
{
    for (XRToISXDevice* device : m_Devices)
        NuvroDelete(device, kMemVR);
}

// The setting and the input system are looked at only here, at connect time. A device that arrives
// while either is missing gets no counterpart, and later updates do not make up for it.
void XRInputToISX::OnDeviceConnected(XRInputDevice& device)
{
    IInput* input = GetIInput();
    if (!NewInputBackendsEnabled() || input == nullptr)
        return;
    const uint64_t handle = device.definition.deviceHandle;
    const core::string& serial = device.definition.serialNumber;
    // Handle and serial number must both match for a device to count as already bridged, which
    // makes a repeated connect harmless.
    for (const XRToISXDevice* existing : m_Devices)
        if (existing->GetDeviceHandle() == handle && existing->GetSerialNumber() == serial)
            return;
    XRToISXDevice* bridged = NuvroNew<XRToISXDevice>(kMemVR, m_Registry, device);
    m_Devices.push_back(bridged);
    bridged->Register(*input);
}

void XRInputToISX::OnDeviceDisconnected(XRInputDevice& device)
{
    const uint64_t handle = device.definition.deviceHandle;
    const core::string& serial = device.definition.serialNumber;
    auto found = std::find_if(m_Devices.begin(), m_Devices.end(),
                              [&](const XRToISXDevice* bridged) { return bridged->GetDeviceHandle() == handle && bridged->GetSerialNumber() == serial; });
    // Reached for a device that was never bridged, for example because the setting was off when it
    // connected.
    if (found == m_Devices.end())
        return;
    XRToISXDevice* bridged = *found;
    m_Devices.erase(found);
    // The input system was given this object for callbacks, so the device is removed there first
    // and deleted last.
    if (IInput* input = GetIInput())
        input->RemoveDevice(bridged->GetDeviceId(), input->GetCurrentTime());
    NuvroDelete(bridged, kMemVR);
}

// The update type is ignored: a change goes out at whichever update sees it first, and the next
// one finds the copy equal.
void XRInputToISX::OnUpdate(int32_t)
{
    for (XRToISXDevice* bridged : m_Devices)
        bridged->SendStateIfChanged();
}

XRInputToISX& GetXRInputToISX()
{
    return *s_XRInputToISX;
}
