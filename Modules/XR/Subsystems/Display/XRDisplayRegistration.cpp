// What the display kind adds to the engine: its prototype joins the XR subsystem manager's
// kinds at each module initialisation, so that manifests' "displays" lists are read and
// the display interface is published.

#include <memory>

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
bool s_XRDisplayPrototypeAdded = false;

void InitializeXRDisplay()
{
    if (s_XRDisplayPrototypeAdded)
        return;
    s_XRDisplayPrototypeAdded = true;
    GetXRSubsystemManager().AddPrototype(std::make_unique<XRDisplaySubsystemDescriptor>());
}

void CleanupXRDisplay()
{
    s_XRDisplayPrototypeAdded = false;
}

void RegisterXRDisplay(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Register(&InitializeXRDisplay);
    registry.moduleCleanup.Register(&CleanupXRDisplay);
}

ModuleDeclaration s_XRDisplayDeclaration("XRDisplay", &RegisterXRDisplay);
} // namespace
