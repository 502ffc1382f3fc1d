/*
 * Forwards an instance's lifecycle to the functions bound on its descriptor and guards them with
 * the running flag. The manager sets the descriptor before Initialize, as every operation reads
 * its binding there. Start and Stop change the flag and send an analytics event, while Shutdown
 * stops a running instance first.
 */
#include "Modules/XR/XRSubsystem.h"

#include <algorithm>
#include <cstring>

#include "Modules/XR/XRAnalyticsRecord.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Copies at most capacity - 1 bytes and always terminates.
void CopyTruncated(char* destination, size_t capacity, const core::string& text)
{
    // Capacity must be at least 1. With capacity 128, a 200-byte text gives 127 bytes and a zero
    // at index 127.
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = 0;
}
} // namespace

// The bound Shutdown is not called here; the manager calls it before deleting, so owned blocks are
// still valid while the plug-in shuts down.
XRSubsystem::~XRSubsystem()
{
    for (void* block : m_OwnedAllocations)
        FreeLabeled(block, kMemVR);
    m_OwnedAllocations.clear();
    ScriptObjectHandle::Release(m_ScriptObject);
}

void* XRSubsystem::AllocateOwned(size_t size, size_t alignment)
{
    void* block = AllocateLabeled(size, kMemVR, alignment, __FILE__, __LINE__);
    m_OwnedAllocations.push_back(block);
    return block;
}

// The record lives in the caller's frame and is valid only until the bound function returns. One
// managed provider may be bound to several descriptors with the same user data; the id and
// manifest path tell them apart.
void* XRSubsystem::LifecycleArgument(XRManagedProviderArgs& args) const
{
    const XRLifecycleBinding& binding = m_Descriptor->lifecycle;
    if (m_Descriptor->supportName.empty())
        return binding.userData;
    // Clears the bytes behind both strings too, and leaves the path empty when there is no
    // library.
    std::memset(&args, 0, sizeof(args));
    args.userData = binding.userData;
    if (m_Descriptor->library != nullptr)
        CopyTruncated(args.manifestPath, sizeof(args.manifestPath), m_Descriptor->library->manifestPath);
    CopyTruncated(args.id, sizeof(args.id), m_Descriptor->id);
    return &args;
}

int32_t XRSubsystem::InitializeBase()
{
    // The binding stays null until a plug-in registers its provider, so creating an instance
    // before that fails here.
    if (m_Descriptor == nullptr || m_Descriptor->lifecycle.Initialize == nullptr)
        return kXRStatusFailure;
    XRManagedProviderArgs args;
    return m_Descriptor->lifecycle.Initialize(this, LifecycleArgument(args));
}

int32_t XRSubsystem::StartBase()
{
    if (m_Running)
        return kXRStatusSuccess;
    int32_t status = kXRStatusFailure;
    if (m_Descriptor != nullptr && m_Descriptor->lifecycle.Start != nullptr)
    {
        XRManagedProviderArgs args;
        status = m_Descriptor->lifecycle.Start(this, LifecycleArgument(args));
    }
    // A failed start leaves the flag false, so a later StopBase does nothing.
    m_Running = status == kXRStatusSuccess;
    SendLifecycleEvent("xrSubsystemStart");
    return status;
}

void XRSubsystem::StopBase()
{
    if (!m_Running)
        return;
    if (m_Descriptor != nullptr && m_Descriptor->lifecycle.Stop != nullptr)
    {
        XRManagedProviderArgs args;
        m_Descriptor->lifecycle.Stop(this, LifecycleArgument(args));
    }
    m_Running = false;
    SendLifecycleEvent("xrSubsystemStop");
}

void XRSubsystem::ShutdownBase()
{
    // The virtual Stop rather than StopBase, so that a kind's own stopping work runs too.
    if (m_Running)
        Stop();
    if (m_Descriptor != nullptr && m_Descriptor->lifecycle.Shutdown != nullptr)
    {
        XRManagedProviderArgs args;
        m_Descriptor->lifecycle.Shutdown(this, LifecycleArgument(args));
    }
}

void XRSubsystem::SendLifecycleEvent(const char* name) const
{
    XRAnalyticsRecord record;
    record.values.emplace_back("subsystem", m_Descriptor != nullptr ? std::string(m_Descriptor->id.c_str()) : std::string());
    // Without a registered analytics interface the forward sends nothing.
    AnalyticsForward(name, &record);
}
