// What this folder adds to the engine: the light probe group class.

#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterGIModule(ModuleCallbackRegistry&)
{
    RegisterLightProbeGroupClass();
}

ModuleDeclaration s_GIModule("GI", &RegisterGIModule);
} // namespace
