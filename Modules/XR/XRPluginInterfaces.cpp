/*
 * Small bridges from the XR kinds to the plug-in interface registry and the subsystem manager.
 */
#include "Modules/XR/XRPluginInterfaces.h"

#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/PluginInterface.h"

void PublishXRInterface(const XRInterfaceGUID& guid, void* table)
{
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    // Does nothing, and reports nothing, without a registry or when the identifier is taken; a
    // second table under the same identifier is ignored.
    if (registry == nullptr || registry->FindInterfaceByHalves(guid.first, guid.second) != nullptr)
        return;
    registry->AddInterfaceByHalves(guid.first, guid.second, table);
}

int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider)
{
    return GetXRSubsystemManager().RegisterLifecycleProvider(pluginName, id, provider);
}
