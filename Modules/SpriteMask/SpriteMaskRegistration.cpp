// What this module adds to the engine: the sprite mask class, whose class set-up registers
// renderer type 9 with the renderer update and the render-node preparation and makes the
// two stencil states and the default mask material once the graphics start.

#include "Modules/SpriteMask/SpriteMask.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteMaskModule(ModuleCallbackRegistry&) { RegisterSpriteMaskClass(); }

ModuleDeclaration s_SpriteMaskModule("SpriteMask", &RegisterSpriteMaskModule);
} // namespace
