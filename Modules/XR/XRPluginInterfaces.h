#pragma once
// Helpers the XR kinds share to publish their plug-in interface tables and to read
// their descriptor lists.

#include "Modules/XR/XRPluginTypes.h"

// Publishes a table under the identifier unless one is published there already (the
// registry keeps the first); the table must live as long as the process.
void PublishXRInterface(const XRInterfaceGUID& guid, void* table);
// The first entry of every kind's table: binds a plug-in's lifecycle provider to the
// descriptor of its plug-in name and id (see XRSubsystemManager).
int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
