// What this folder adds to the engine: the Halo and HaloLayer classes; the Halo class's
// initialisation creates the halo manager, which installs itself as the lights' halo
// manager and as the render loops' halo pass.

#include "Runtime/Graphics/Lighting/Halo/Halo.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterHaloModule(ModuleCallbackRegistry&) { RegisterHaloClasses(); }

ModuleDeclaration s_HaloModule("Halo", &RegisterHaloModule);
} // namespace
