/*
 * Connects a plug-in's input provider to the engine's device objects. The plug-in calls in through
 * a published function table, registering its callbacks and announcing devices by id;
 * announcements are queued, and the next dynamic update carries them out. Update then has the
 * provider refresh the state of the connected devices. The subsystem owns its devices and lends
 * them to the registry, so a device is removed there before it is deleted. Initialize should
 * precede the first connection, because the registry slot it obtains becomes part of the device
 * handles.
 */
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include <typeinfo>

#include "Modules/XR/XRPluginInterfaces.h"
#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// These stand in for a provider's callbacks, so that m_Provider can be called without null checks.
// The ones that return a status report failure.
void NoTick(XRSubsystem*, void*) {}
int32_t NoDefinition(XRSubsystem*, void*, uint32_t, INuvroXRInputDeviceDefinition*) { return kXRStatusFailure; }
int32_t NoState(XRSubsystem*, void*, uint32_t, int32_t, XRInputDeviceState*) { return kXRStatusFailure; }
int32_t NoCommand(XRSubsystem*, void*, uint32_t, uint64_t, void*, uint32_t) { return kXRStatusFailure; }

constexpr XRInputProvider kDefaultProvider = {nullptr, &NoTick, &NoDefinition, &NoState, &NoCommand};

// The entries are positional and must keep the order of XRInputInterface's members. The table is
// static because its address is published and plug-ins may call through it later.
XRInputInterface s_InputInterface = {
    &XRRegisterLifecycleProvider,
    &XRInputSubsystem::RegisterInputProvider,
    &XRInputSubsystem::DeviceConnected,
    &XRInputSubsystem::DeviceDisconnected,
    &XRInputSubsystem::GetNativeDevicePointer,
    &XRInputEntries::SetName,
    &XRInputEntries::SetRole,
    &XRInputEntries::SetManufacturer,
    &XRInputEntries::SetSerialNumber,
    &XRInputEntries::AddFeature,
    &XRInputEntries::AddCustomFeature,
    &XRInputEntries::AddFeatureAndUsage,
    &XRInputEntries::AddFeatureUsage,
    &XRInputEntries::SetFeatureBytes,
    &XRInputEntries::SetBinary,
    &XRInputEntries::SetDiscreteState,
    &XRInputEntries::SetAxis,
    &XRInputEntries::SetAxis2D,
    &XRInputEntries::SetAxis3D,
    &XRInputEntries::SetRotation,
};

// Nodes are freed one by one with the label they were allocated under, and then the emptied queue
// itself is destroyed.
void FreeQueue(AtomicQueue* queue)
{
    while (AtomicNode* node = queue->Dequeue())
        AtomicQueue::FreeNode(node, kMemVR);
    AtomicQueue::Destroy(queue, kMemVR);
}
} // namespace

const XRInputInterface& GetXRInputInterface()
{
    return s_InputInterface;
}

XRSubsystem* XRInputSubsystemDescriptor::CreateSubsystem()
{
    return new XRInputSubsystem();
}

XRJsonObject* XRInputSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRInputSubsystemDescriptor>(text, GetListKey());
}

void XRInputSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRInputInterfaceGUID, &s_InputInterface);
}

XRInputSubsystem::XRInputSubsystem()
    : XRInputSubsystem(GetXRInputSubsystemRegistry())
{
}

// Starting from the default provider lets Update run before a plug-in has registered one.
XRInputSubsystem::XRInputSubsystem(XRInputSubsystemRegistry& registry)
    : m_Registry(registry)
    , m_Provider(kDefaultProvider)
    , m_Devices(kMemVR)
    , m_PendingEvents(AtomicQueue::Create(kMemVR))
    , m_SpentEvents(AtomicQueue::Create(kMemVR))
{
}

// After Shutdown the device list is empty and the slot is -1, which leaves just the two queues to
// release.
XRInputSubsystem::~XRInputSubsystem()
{
    FreeQueue(m_PendingEvents);
    FreeQueue(m_SpentEvents);
    for (XRInputDevice* device : m_Devices)
        NuvroDelete(device, kMemVR);
    m_Devices.clear();
    if (m_RegistrySlot >= 0)
        m_Registry.RemoveSubsystem(static_cast<uint32_t>(m_RegistrySlot));
}

// A missing descriptor, or one of another type, counts as not disabling legacy input.
bool XRInputSubsystem::DisablesLegacyInput() const
{
    const auto* descriptor = dynamic_cast<const XRInputSubsystemDescriptor*>(GetDescriptor());
    return descriptor != nullptr && descriptor->disablesLegacyInput;
}

int32_t XRInputSubsystem::Initialize()
{
    const int32_t status = InitializeBase();
    // The slot is taken once: a repeated Initialize keeps it, so handles already given out stay
    // valid.
    if (status == kXRStatusSuccess && m_RegistrySlot < 0)
        m_RegistrySlot = static_cast<int32_t>(m_Registry.AddSubsystem(this));
    return status;
}

int32_t XRInputSubsystem::Start()
{
    const int32_t status = StartBase();
    // Legacy input is switched off after the base has started successfully, so a failed start
    // leaves it as it was.
    if (status == kXRStatusSuccess && DisablesLegacyInput())
        m_Registry.SetLegacyVRInputEnabled(false);
    return status;
}

void XRInputSubsystem::Stop()
{
    if (DisablesLegacyInput())
        m_Registry.SetLegacyVRInputEnabled(true);
    StopBase();
}

void XRInputSubsystem::Shutdown()
{
    for (XRInputDevice* device : m_Devices)
    {
        // RemoveDevice works on the live object, so it has to come before the delete.
        m_Registry.RemoveDevice(*device);
        NuvroDelete(device, kMemVR);
    }
    m_Devices.clear();
    if (m_RegistrySlot >= 0)
        m_Registry.RemoveSubsystem(static_cast<uint32_t>(m_RegistrySlot));
    // With -1 the destructor will not remove the slot a second time, and a later Initialize can
    // take a new one.
    m_RegistrySlot = -1;
    ShutdownBase();
}

// Recording the event instead of acting on it keeps m_Devices unchanged while Update walks it,
// even if a provider callback announces a device in the middle. Spent nodes are reused, and a new
// one is allocated when none is left.
void XRInputSubsystem::QueueEvent(uint32_t deviceId, EventKind kind)
{
    AtomicNode* record = m_SpentEvents->Dequeue();
    if (record == nullptr)
        record = AtomicQueue::AllocateNode(kMemVR);
    // The node's two pointer-sized fields carry plain integers, the id and the kind; neither may
    // be dereferenced.
    record->SetData(0, reinterpret_cast<void*>(static_cast<uintptr_t>(deviceId)));
    record->SetData(1, reinterpret_cast<void*>(static_cast<uintptr_t>(kind)));
    m_PendingEvents->Enqueue(record);
}

void XRInputSubsystem::Update(int32_t updateType)
{
    if (updateType == kXRInputUpdateDynamic)
    {
        // Tick comes before the drain, so devices the provider announces inside it are handled in
        // this same update.
        m_Provider.Tick(this, m_Provider.userData);
        while (AtomicNode* record = m_PendingEvents->Dequeue())
        {
            const uint32_t deviceId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->GetData(0)));
            const uintptr_t kind = reinterpret_cast<uintptr_t>(record->GetData(1));
            // Both fields are read before the node is handed back, because QueueEvent may take it
            // from the spent queue and overwrite it.
            m_SpentEvents->Enqueue(record);
            if (kind == kEventConnect)
                ConnectDevice(deviceId);
            else
                DisconnectDevice(deviceId);
        }
    }
    // This runs for any update type, and after the events, so a device connected just above gets
    // its first state at once and a removed one is no longer asked for.
    for (XRInputDevice* device : m_Devices)
        m_Provider.UpdateDeviceState(this, m_Provider.userData, XRInputDeviceHandleId(device->definition.deviceHandle), updateType, &device->state);
}

void XRInputSubsystem::ConnectDevice(uint32_t deviceId)
{
    // A second connect for a known id does nothing. The definition is read again only after a
    // disconnect.
    if (GetDeviceById(deviceId) != nullptr)
        return;
    NuvroXRInputDeviceDefinition definition;
    // A subsystem not in the registry has no slot; its handles carry the invalid one.
    const uint32_t slot = m_RegistrySlot >= 0 ? static_cast<uint32_t>(m_RegistrySlot) : kXRInputInvalidSlot;
    definition.deviceHandle = MakeXRInputDeviceHandle(slot, deviceId);
    m_Provider.FillDeviceDefinition(this, m_Provider.userData, deviceId, &definition);
    XRInputDevice* device = NuvroNew<XRInputDevice>(kMemVR, definition);
    // The device is listed before the registry hears of it, so a lookup by id made during
    // AddDevice already finds it.
    m_Devices.push_back(device);
    m_Registry.AddDevice(*device);
}

void XRInputSubsystem::DisconnectDevice(uint32_t deviceId)
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
    {
        XRInputDevice* device = m_Devices[i];
        if (XRInputDeviceHandleId(device->definition.deviceHandle) != deviceId)
            continue;
        // The order is registry, list, then delete, so neither is left holding a dangling pointer.
        // Ids are unique within the list, so the loop can stop after one match, and an unknown id
        // is ignored.
        m_Registry.RemoveDevice(*device);
        m_Devices.erase(m_Devices.begin() + i);
        NuvroDelete(device, kMemVR);
        return;
    }
}

bool XRInputSubsystem::SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size)
{
    // Any status other than success becomes false, including the default provider's failure.
    return m_Provider.HandleDeviceCommand(this, m_Provider.userData, commandCode, deviceHandle, buffer, size) == kXRStatusSuccess;
}

XRInputDevice* XRInputSubsystem::GetDevice(uint64_t deviceHandle)
{
    // Ids are unique within one subsystem only: id 3 in slot 0 and id 3 in slot 1 are different
    // devices. Without a slot nothing is found, not even by a handle carrying the invalid slot.
    if (m_RegistrySlot < 0 || XRInputDeviceHandleSlot(deviceHandle) != static_cast<uint32_t>(m_RegistrySlot))
        return nullptr;
    return GetDeviceById(XRInputDeviceHandleId(deviceHandle));
}

XRInputDevice* XRInputSubsystem::GetDeviceById(uint32_t deviceId)
{
    for (XRInputDevice* device : m_Devices)
    {
        if (XRInputDeviceHandleId(device->definition.deviceHandle) == deviceId)
            return device;
    }
    return nullptr;
}

namespace
{
// Entries 2 and 3 run for every device event, so the plug-in's subsystem is checked by its
// exact type (the class is final) rather than by a cast that searches the hierarchy.
XRInputSubsystem* AsInputSubsystem(XRSubsystem* subsystem)
{
    // The null test must come first, since typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    return subsystem != nullptr && typeid(*subsystem) == typeid(XRInputSubsystem) ? static_cast<XRInputSubsystem*>(subsystem) : nullptr;
}
} // namespace

// An incomplete provider is refused and also replaces any earlier one with the defaults. An
// accepted one is copied, so the plug-in's struct need not outlive the call, though whatever its
// userData points to must.
int32_t XRInputSubsystem::RegisterInputProvider(XRSubsystem* subsystem, const XRInputProvider* provider)
{
    auto* input = AsInputSubsystem(subsystem);
    if (input == nullptr)
        return kXRStatusInvalidArgument;
    if (provider == nullptr || provider->FillDeviceDefinition == nullptr || provider->UpdateDeviceState == nullptr || provider->HandleDeviceCommand == nullptr)
    {
        input->m_Provider = kDefaultProvider;
        return kXRStatusInvalidArgument;
    }
    input->m_Provider = *provider;
    // Tick is the one optional callback. The no-op keeps Update free of a null check.
    if (input->m_Provider.Tick == nullptr)
        input->m_Provider.Tick = &NoTick;
    return kXRStatusSuccess;
}

// Success means the event was queued; the device itself appears at the next dynamic update.
int32_t XRInputSubsystem::DeviceConnected(XRSubsystem* subsystem, uint32_t deviceId)
{
    auto* input = AsInputSubsystem(subsystem);
    if (input == nullptr || deviceId == kXRInputInvalidDeviceId)
        return kXRStatusInvalidArgument;
    input->QueueEvent(deviceId, kEventConnect);
    return kXRStatusSuccess;
}

int32_t XRInputSubsystem::DeviceDisconnected(XRSubsystem* subsystem, uint32_t deviceId)
{
    auto* input = AsInputSubsystem(subsystem);
    if (input == nullptr || deviceId == kXRInputInvalidDeviceId)
        return kXRStatusInvalidArgument;
    input->QueueEvent(deviceId, kEventDisconnect);
    return kXRStatusSuccess;
}

// Any non-null subsystem is accepted, because the pointer comes from the VR device and not from
// the subsystem. On failure the output is left unwritten.
int32_t XRInputSubsystem::GetNativeDevicePointer(XRSubsystem* subsystem, void** outPointer)
{
    if (subsystem == nullptr || outPointer == nullptr)
        return kXRStatusInvalidArgument;
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return kXRStatusFailure;
    *outPointer = device->GetNativeDevicePointer();
    return kXRStatusSuccess;
}
