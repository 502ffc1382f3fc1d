// What this folder adds to the engine: the LightProbeProxyVolume class, whose class
// initialisation installs the proxy volume manager the render nodes ask.

#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterProxyVolumeModule(ModuleCallbackRegistry&) { RegisterLightProbeProxyVolumeClass(); }

ModuleDeclaration s_ProxyVolumeModule("LightProbeProxyVolume", &RegisterProxyVolumeModule);
} // namespace
