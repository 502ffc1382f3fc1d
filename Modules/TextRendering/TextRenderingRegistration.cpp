// The "TextRendering" module: the font and text mesh classes, and the module object with
// its hooks, started and stopped with the module.

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace TextRendering
{
namespace
{
ModuleDescriptor s_TextRenderingModuleDescriptor = {"TextRendering", false};

void RegisterTextRenderingModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_TextRenderingModuleDescriptor);
    registry.moduleInitialize.Register(&StartTextRenderingModule);
    registry.moduleCleanup.Register(&StopTextRenderingModule);
    RegisterFontClass();
    RegisterTextMeshClass();
}

ModuleDeclaration s_TextRenderingDeclaration("TextRendering", &RegisterTextRenderingModule);
} // namespace
} // namespace TextRendering
