#pragma once
// The process-wide registry of input subsystems (the XR ones and the VR device's): it
// hands out registry slots, keeps the connected devices' handles in connection order,
// updates every subsystem twice per frame and tells its listeners of connections,
// disconnections, updates and resets.
//
// Device handle: (registry slot of the owning subsystem << 32) | the plug-in's device id.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct XRInputDevice;

inline constexpr uint32_t kXRInputInvalidSlot = 0xFFFFFFFFu;
inline constexpr int32_t kXRInputUpdateDynamic = 0;
inline constexpr int32_t kXRInputUpdateBeforeRender = 1;

inline uint64_t MakeXRInputDeviceHandle(uint32_t slot, uint32_t deviceId)
{
    return (static_cast<uint64_t>(slot) << 32) | deviceId;
}
inline uint32_t XRInputDeviceHandleSlot(uint64_t handle) { return static_cast<uint32_t>(handle >> 32); }
inline uint32_t XRInputDeviceHandleId(uint64_t handle) { return static_cast<uint32_t>(handle); }

class IXRInputSubsystem
{
public:
    virtual void Update(int32_t updateType) = 0;
    virtual bool SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size) = 0;
    // Null unless the handle's high word is this subsystem's registry slot.
    virtual XRInputDevice* GetDevice(uint64_t deviceHandle) = 0;
    virtual XRInputDevice* GetDeviceById(uint32_t deviceId) = 0;

protected:
    ~IXRInputSubsystem() = default;
};

class XRInputSubsystemRegistry;

// A listener joins the registry it is given when constructed and leaves it when destroyed.
class IXRInputSubsystemListener
{
public:
    explicit IXRInputSubsystemListener(XRInputSubsystemRegistry& registry);
    IXRInputSubsystemListener();
    virtual ~IXRInputSubsystemListener();
    IXRInputSubsystemListener(const IXRInputSubsystemListener&) = delete;
    IXRInputSubsystemListener& operator=(const IXRInputSubsystemListener&) = delete;

    virtual void OnReset() = 0;
    virtual void OnDeviceConnected(XRInputDevice& device) = 0;
    virtual void OnDeviceDisconnected(XRInputDevice& device) = 0;
    virtual void OnUpdate(int32_t updateType) = 0;

private:
    XRInputSubsystemRegistry& m_Registry;
};

class XRInputSubsystemRegistry
{
public:
    // Hooks the two updates into the XR frame lists (dynamic on update, before-render on
    // frameStarted) and the listeners' reset into engine events 39 and 42.
    XRInputSubsystemRegistry();
    ~XRInputSubsystemRegistry();
    XRInputSubsystemRegistry(const XRInputSubsystemRegistry&) = delete;
    XRInputSubsystemRegistry& operator=(const XRInputSubsystemRegistry&) = delete;

    // The first free slot, or a new one at the end; kXRInputInvalidSlot for null.
    uint32_t AddSubsystem(IXRInputSubsystem* subsystem);
    void RemoveSubsystem(uint32_t slot);
    IXRInputSubsystem* GetSubsystem(uint32_t slot) const;
    size_t GetSlotCount() const { return m_Subsystems.size(); }

    void AddDevice(XRInputDevice& device);
    void RemoveDevice(XRInputDevice& device);
    const dynamic_array<uint64_t>& GetDeviceHandles() const { return m_Devices; }
    XRInputDevice* GetDevice(uint64_t handle) const;
    bool SendDeviceCommand(uint32_t commandCode, uint64_t handle, void* buffer, uint32_t size) const;

    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);
    size_t GetListenerCount() const { return m_Listeners.size(); }

    void Update(int32_t updateType);
    void ResetListeners();

    bool GetLegacyVRInputEnabled() const { return m_LegacyVRInputEnabled; }
    void SetLegacyVRInputEnabled(bool enabled) { m_LegacyVRInputEnabled = enabled; }

private:
    dynamic_array<IXRInputSubsystem*> m_Subsystems;
    dynamic_array<uint64_t> m_Devices;
    dynamic_array<IXRInputSubsystemListener*> m_Listeners;
    bool m_LegacyVRInputEnabled = true;
};

// The process's registry, made on first use.
XRInputSubsystemRegistry& GetXRInputSubsystemRegistry();
