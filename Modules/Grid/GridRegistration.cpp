// The "Grid" module: the abstract lattice behaviour and the grid, and the module's
// descriptor with its initialised flag.

#include "Modules/Grid/Grid.h"
#include "Modules/Grid/GridLayout.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_GridModule = {"Grid", false};

void RegisterGrid(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_GridModule);
    RegisterGridLayoutClass();
    RegisterGridClass();
}

ModuleDeclaration s_GridDeclaration("Grid", &RegisterGrid);
} // namespace
