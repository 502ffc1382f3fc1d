/*
 * Keeps one raycast provider per subsystem and hands plug-ins the entries that size a hit array.
 * The descriptor publishes the static interface table, through which a plug-in registers its
 * function and later makes room for its hits.
 */
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"

#include "Modules/XR/XRPluginInterfaces.h"

namespace
{
// Stands in until a provider is registered, so the stored function is never null and a call simply
// fails.
int32_t NoRaycast(XRSubsystem*, void*, const void*, XRRaycastHits*) { return 1; }

XRRaycastInterface s_RaycastInterface = {&XRRegisterLifecycleProvider, &XRRaycastSubsystem::RegisterRaycastProvider, &XRRaycastSubsystem::SetHitCount,
                                         &XRRaycastSubsystem::AddHits};
} // namespace

XRSubsystem* XRRaycastSubsystemDescriptor::CreateSubsystem()
{
    return new XRRaycastSubsystem();
}

XRJsonObject* XRRaycastSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRRaycastSubsystemDescriptor>(text, GetListKey());
}

void XRRaycastSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRRaycastInterfaceGUID, &s_RaycastInterface);
}

XRRaycastSubsystem::XRRaycastSubsystem()
    : m_Provider{nullptr, &NoRaycast}
{
}

int32_t XRRaycastSubsystem::RegisterRaycastProvider(XRSubsystem* subsystem, const XRRaycastProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRRaycastSubsystem& self = static_cast<XRRaycastSubsystem&>(*subsystem);
    if (provider->raycast == nullptr)
    {
        // A provider without a function also displaces the one registered before; a null argument
        // leaves that one in place.
        self.m_Provider = {nullptr, &NoRaycast};
        return kXRStatusInvalidArgument;
    }
    self.m_Provider = *provider;
    return kXRStatusSuccess;
}

XRRaycastHitRecord* XRRaycastSubsystem::SetHitCount(XRRaycastHits* hits, uint64_t count)
{
    if (hits == nullptr)
        return nullptr;
    // Only records beyond the old size are zeroed; a smaller count cuts the tail.
    hits->resize(size_t(count), XRRaycastHitRecord{});
    return hits->data();
}

XRRaycastHitRecord* XRRaycastSubsystem::AddHits(XRRaycastHits* hits, uint64_t count)
{
    if (hits == nullptr)
        return nullptr;
    // Taken before the resize, which may move the storage: with 2 hits and a count of 3, the
    // result points at index 2.
    const size_t first = hits->size();
    hits->resize(first + size_t(count), XRRaycastHitRecord{});
    return hits->data() + first;
}
