// What this folder adds to the engine: the light class, whose class initialisation
// creates the light manager and binds the light's animated properties.

#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterLightModule(ModuleCallbackRegistry&)
{
    RegisterLightClass();
}

ModuleDeclaration s_LightModule("Light", &RegisterLightModule);
} // namespace
