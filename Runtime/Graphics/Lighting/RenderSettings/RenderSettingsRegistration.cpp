// What this folder adds to the engine: the render settings class, whose initialisation
// installs the active scene's ambient, spot cookie and ambient set-up for the render loops
// and applies the new scene's settings when the active scene changes.

#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterRenderSettingsModule(ModuleCallbackRegistry&) { RegisterRenderSettingsClass(); }

ModuleDeclaration s_RenderSettingsModule("RenderSettings", &RegisterRenderSettingsModule);
} // namespace
