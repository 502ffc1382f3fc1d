// The texture classes of this folder join the engine with the core module.

#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterGraphicsTextureClasses(ModuleCallbackRegistry&)
{
    RegisterTextureClass();
    RegisterSparseTextureClass();
}

ModuleDeclaration s_GraphicsTextureModule("GraphicsTextures", &RegisterGraphicsTextureClasses);
}
