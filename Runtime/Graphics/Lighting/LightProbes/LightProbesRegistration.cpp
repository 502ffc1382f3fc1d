// What this folder adds to the engine: the light probes asset class.

#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterLightProbesModule(ModuleCallbackRegistry&) { RegisterLightProbesClass(); }

ModuleDeclaration s_LightProbesModule("LightProbes", &RegisterLightProbesModule);
} // namespace
