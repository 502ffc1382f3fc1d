/*
 * Keeps the process's XR script subsystem manager in two places: an installed one that is not
 * owned and wins while it is set, and a null one that is owned here and made when first asked for.
 */
#include "Modules/XR/VR/XRSubsystemManager.h"

#include <cstring>
#include <memory>

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
std::unique_ptr<NullXRSubsystemManager> s_MadeXRSubsystemManager;
XRScriptSubsystemManager* s_InstalledXRSubsystemManager = nullptr;
} // namespace

void NullXRSubsystemManager::ReportSingleSubsystemAnalytics(const char* id)
{
    XRAnalyticsRecord record;
    // A null id becomes an empty text, because a std::string must not be built from null.
    record.values.emplace_back("id", id != nullptr ? id : "");
    // Without a registered analytics interface the forward sends nothing.
    AnalyticsForward("xrSubsystemInfo", &record);
}

XRScriptSubsystemManager& GetXRScriptSubsystemManager()
{
    if (s_InstalledXRSubsystemManager != nullptr)
        return *s_InstalledXRSubsystemManager;
    if (s_MadeXRSubsystemManager == nullptr)
        s_MadeXRSubsystemManager = std::make_unique<NullXRSubsystemManager>();
    return *s_MadeXRSubsystemManager;
}

void SetXRScriptSubsystemManager(XRScriptSubsystemManager* manager)
{
    s_InstalledXRSubsystemManager = manager;
}

void ResetXRScriptSubsystemManager()
{
    // Destroys the made manager, so references handed out earlier end here. The installed one is
    // only forgotten, as its owner keeps it.
    s_MadeXRSubsystemManager.reset();
    s_InstalledXRSubsystemManager = nullptr;
}
