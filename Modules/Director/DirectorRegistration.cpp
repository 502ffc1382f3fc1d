// The "Director" module: the playable director component, and the module's descriptor
// with its initialised flag.

#include "Modules/Director/PlayableDirector.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_DirectorModule = {"Director", false};

void RegisterDirector(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_DirectorModule);
    RegisterPlayableDirectorClass();
}

ModuleDeclaration s_DirectorDeclaration("Director", &RegisterDirector);
} // namespace
