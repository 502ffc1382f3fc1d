// The texture side of applying a quality level: anisotropic filtering and the master
// texture limit reach every texture through the texture base.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"

void InstallTextureQualityFunctions()
{
    QualityApplyFunctions functions = GetQualityApplyFunctions();
    functions.setAnisotropicFilteringMode = [](int mode) { Texture::SetAnisoFilteringMode(mode); };
    functions.setMasterTextureLimit = [](int limit, bool reloadTextures) { Texture::SetMasterTextureLimit(limit, reloadTextures); };
    SetQualityApplyFunctions(functions);
}
