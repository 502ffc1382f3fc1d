// What this folder adds to the engine: the light class, whose class initialisation
// creates the light manager and binds the light's animated properties, and the finding
// of particle lights' template lights, switched on or off.

#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/Light/LightParticleTemplates.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterLightModule(ModuleCallbackRegistry&)
{
    RegisterLightClass();
    InstallParticleLightTemplates();
}

ModuleDeclaration s_LightModule("Light", &RegisterLightModule);
} // namespace
