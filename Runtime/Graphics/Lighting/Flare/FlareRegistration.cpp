// What this folder adds to the engine: the Flare, LensFlare and FlareLayer classes; the
// Flare class's initialisation creates the flare manager, which installs itself as the
// lights' flare manager and as the cameras' lens-flare hook.

#include "Runtime/Graphics/Lighting/Flare/Flare.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterFlareModule(ModuleCallbackRegistry&) { RegisterFlareClasses(); }

ModuleDeclaration s_FlareModule("Flare", &RegisterFlareModule);
} // namespace
