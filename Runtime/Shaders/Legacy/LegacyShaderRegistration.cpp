// The legacy program class joins the engine with the core module. Modules of one rank
// register in name order, so "Scripting" has registered the text asset it derives from.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Legacy/CGProgram.h"

namespace
{
void RegisterLegacyShaderClasses(ModuleCallbackRegistry&)
{
    RegisterCGProgramClass();
}

ModuleDeclaration s_LegacyShaderModule("ShaderLegacy", &RegisterLegacyShaderClasses);
}
