// The texture side of applying a quality level: anisotropic filtering and the master
// texture limit reach every texture through the texture base, the streaming settings the
// mip streaming manager.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/QualitySettings.h"

void InstallTextureQualityFunctions()
{
    QualityApplyFunctions functions = GetQualityApplyFunctions();
    functions.setAnisotropicFilteringMode = [](int mode) { Texture::SetAnisoFilteringMode(mode); };
    functions.setMasterTextureLimit = [](int limit, bool reloadTextures) { Texture::SetMasterTextureLimit(limit, reloadTextures); };
    functions.setStreamingSettings = [](bool active, uint64_t memoryBudgetBytes, int renderersPerFrame) {
        TextureStreamingManager* streaming = GetTextureStreamingManager();
        if (streaming == nullptr)
            return;
        streaming->SetActive(active);
        streaming->SetMemoryBudget(memoryBudgetBytes);
        if (renderersPerFrame != -1)
            streaming->SetRenderersPerFrame(renderersPerFrame);
    };
    functions.getStreamingRenderersPerFrame = []() {
        const TextureStreamingManager* streaming = GetTextureStreamingManager();
        return streaming != nullptr ? streaming->GetRenderersPerFrame() : -1;
    };
    SetQualityApplyFunctions(functions);
}
