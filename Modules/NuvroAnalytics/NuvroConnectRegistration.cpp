// The "NuvroConnect" module: the connected services' settings class and the module's
// descriptor with its initialised flag.

#include "Modules/NuvroAnalytics/NuvroConnectRegistration.h"

#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_NuvroConnectModule = {"NuvroConnect", false};

ModuleDeclaration s_NuvroConnectDeclaration("NuvroConnect", &RegisterNuvroConnectModule);
} // namespace

void RegisterNuvroConnectModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_NuvroConnectModule);
    RegisterNuvroConnectClasses();
}
