// What this folder adds to the engine: the sorting group class, whose class set-up makes
// the manager, its player-loop update and its two hierarchy systems.

#include "Runtime/2D/SortingGroup/SortingGroup.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSortingGroupModule(ModuleCallbackRegistry&) { RegisterSortingGroupClass(); }

ModuleDeclaration s_SortingGroupModule("SortingGroup", &RegisterSortingGroupModule);
} // namespace
