#pragma once
// The XR subsystem family's instances: one per descriptor, created and owned by the
// manager, driven by the plug-in's lifecycle provider. The base operations here run the
// bound lifecycle functions, keep the running flag and report starts and stops to
// analytics; each kind builds its Initialize, Start, Stop and Shutdown on them and adds
// its per-frame registrations.

#include <cstdint>
#include <vector>

#include "Modules/XR/XRPluginTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"

class XRSubsystemDescriptor;

class XRSubsystem
{
public:
    XRSubsystem() = default;
    XRSubsystem(const XRSubsystem&) = delete;
    XRSubsystem& operator=(const XRSubsystem&) = delete;
    // Frees the owned allocations and releases the script object.
    virtual ~XRSubsystem();

    virtual int32_t Initialize() { return InitializeBase(); }
    virtual int32_t Start() { return StartBase(); }
    virtual void Stop() { StopBase(); }
    virtual void Shutdown() { ShutdownBase(); }
    virtual const char* GetManagedClass() const = 0;

    bool IsRunning() const { return m_Running; }
    XRSubsystemDescriptor* GetDescriptor() const { return m_Descriptor; }
    void SetDescriptor(XRSubsystemDescriptor* descriptor) { m_Descriptor = descriptor; }
    ScriptObjectHandle& GetScriptObject() { return m_ScriptObject; }

    // A block the instance hands to a plug-in for its whole life (freed with the instance).
    void* AllocateOwned(size_t size, size_t alignment);

protected:
    // The bound Initialize; 1 when none is bound.
    int32_t InitializeBase();
    // 0 at once when running; else the bound Start (1 when none), running exactly on 0,
    // "xrSubsystemStart" sent whatever the status.
    int32_t StartBase();
    // Only while running: the bound Stop, not running, "xrSubsystemStop" sent.
    void StopBase();
    // The instance's own Stop when running, then the bound Shutdown.
    void ShutdownBase();

private:
    // The plug-in's argument: its user data, or for managed providers the record below.
    void* LifecycleArgument(XRManagedProviderArgs& args) const;
    void SendLifecycleEvent(const char* name) const;

    ScriptObjectHandle m_ScriptObject;
    std::vector<void*> m_OwnedAllocations;
    bool m_Running = false;
    XRSubsystemDescriptor* m_Descriptor = nullptr;
};

