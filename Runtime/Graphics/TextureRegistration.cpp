// The texture classes of this folder join the engine with the core module.

#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Modules/ModuleRegistration.h"

void InstallTextureQualityFunctions();

namespace
{
void RegisterGraphicsTextureClasses(ModuleCallbackRegistry&)
{
    RegisterTextureClass();
    RegisterSparseTextureClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTextureArrayClasses();
    RegisterRenderTextureClass();
    RegisterLowerResBlitTextureClass();
    InstallTextureQualityFunctions();
}

ModuleDeclaration s_GraphicsTextureModule("GraphicsTextures", &RegisterGraphicsTextureClasses);
}
