#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <algorithm>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
void UpdateDynamic(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->Update(kXRInputUpdateDynamic);
}

void UpdateBeforeRender(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->Update(kXRInputUpdateBeforeRender);
}

void Reset(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->ResetListeners();
}

template<typename T>
void EraseKeepingOrder(dynamic_array<T>& list, const T& value)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == value)
        {
            list.erase(list.begin() + i);
            return;
        }
    }
}

template<typename T>
bool Contains(const dynamic_array<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
}

IXRInputSubsystemListener::IXRInputSubsystemListener(XRInputSubsystemRegistry& registry)
    : m_Registry(registry)
{
    m_Registry.AddListener(this);
}

IXRInputSubsystemListener::IXRInputSubsystemListener()
    : IXRInputSubsystemListener(GetXRInputSubsystemRegistry())
{
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    m_Registry.RemoveListener(this);
}

XRInputSubsystemRegistry::XRInputSubsystemRegistry()
    : m_Subsystems(kMemVR), m_Devices(kMemVR), m_Listeners(kMemVR)
{
    XRFrameCallbacks& frame = GetXRFrameCallbacks();
    frame.update.Register(UpdateDynamic, this);
    frame.frameStarted.Register(UpdateBeforeRender, this);
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.moduleEvent39.Register(Reset, this);
    global.moduleEvent42.Register(Reset, this);
}

XRInputSubsystemRegistry::~XRInputSubsystemRegistry()
{
    XRFrameCallbacks& frame = GetXRFrameCallbacks();
    frame.update.Unregister(UpdateDynamic, this);
    frame.frameStarted.Unregister(UpdateBeforeRender, this);
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.moduleEvent39.Unregister(Reset, this);
    global.moduleEvent42.Unregister(Reset, this);
}

uint32_t XRInputSubsystemRegistry::AddSubsystem(IXRInputSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return kXRInputInvalidSlot;
    for (size_t slot = 0; slot < m_Subsystems.size(); ++slot)
    {
        if (m_Subsystems[slot] == nullptr)
        {
            m_Subsystems[slot] = subsystem;
            return static_cast<uint32_t>(slot);
        }
    }
    m_Subsystems.push_back(subsystem);
    return static_cast<uint32_t>(m_Subsystems.size() - 1);
}

void XRInputSubsystemRegistry::RemoveSubsystem(uint32_t slot)
{
    if (slot < m_Subsystems.size())
        m_Subsystems[slot] = nullptr;
}

IXRInputSubsystem* XRInputSubsystemRegistry::GetSubsystem(uint32_t slot) const
{
    return slot < m_Subsystems.size() ? m_Subsystems[slot] : nullptr;
}

void XRInputSubsystemRegistry::AddDevice(XRInputDevice& device)
{
    const uint64_t handle = device.definition.deviceHandle;
    if (Contains(m_Devices, handle))
        return;
    m_Devices.push_back(handle);
    // A listener may leave while it is being told, so the list is walked by index.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceConnected(device);
}

void XRInputSubsystemRegistry::RemoveDevice(XRInputDevice& device)
{
    const uint64_t handle = device.definition.deviceHandle;
    if (!Contains(m_Devices, handle))
        return;
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceDisconnected(device);
    EraseKeepingOrder(m_Devices, handle);
}

XRInputDevice* XRInputSubsystemRegistry::GetDevice(uint64_t handle) const
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputDeviceHandleSlot(handle));
    return subsystem == nullptr ? nullptr : subsystem->GetDeviceById(XRInputDeviceHandleId(handle));
}

bool XRInputSubsystemRegistry::SendDeviceCommand(uint32_t commandCode, uint64_t handle, void* buffer, uint32_t size) const
{
    IXRInputSubsystem* subsystem = GetSubsystem(XRInputDeviceHandleSlot(handle));
    return subsystem != nullptr && subsystem->SendDeviceCommand(commandCode, handle, buffer, size);
}

void XRInputSubsystemRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (listener != nullptr && !Contains(m_Listeners, listener))
        m_Listeners.push_back(listener);
}

void XRInputSubsystemRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    EraseKeepingOrder(m_Listeners, listener);
}

void XRInputSubsystemRegistry::Update(int32_t updateType)
{
    // A subsystem may shut down during another's update, so slots are read afresh.
    for (size_t slot = 0; slot < m_Subsystems.size(); ++slot)
    {
        if (m_Subsystems[slot] != nullptr)
            m_Subsystems[slot]->Update(updateType);
    }
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnUpdate(updateType);
}

void XRInputSubsystemRegistry::ResetListeners()
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnReset();
}

XRInputSubsystemRegistry& GetXRInputSubsystemRegistry()
{
    static XRInputSubsystemRegistry* registry = new XRInputSubsystemRegistry();
    return *registry;
}
