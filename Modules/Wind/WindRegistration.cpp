// The "Wind" module: the wind zone class and the module's descriptor with its
// initialised flag. The wind manager itself comes from the static initialisers
// (WindManager.cpp).

#include "Modules/Wind/WindZone.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_WindModule = {"Wind", false};

void RegisterWind(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_WindModule);
    RegisterWindZoneClass();
}

ModuleDeclaration s_WindDeclaration("Wind", &RegisterWind);
} // namespace
