// What this folder adds to the engine: the lightmap settings class, whose initialisation
// makes its managers the settings that scene loading merges and splits.

#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterLightmapSettingsModule(ModuleCallbackRegistry&) { RegisterLightmapSettingsClass(); }

ModuleDeclaration s_LightmapSettingsModule("LightmapSettings", &RegisterLightmapSettingsModule);
} // namespace
