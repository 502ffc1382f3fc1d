#pragma once
// The drawing of custom render textures: the manager's renderer over the device, the
// materials and the blits. Initialisation draws the initialisation material, else the
// initialisation texture tinted with the initialisation colour through the manager's own
// blit material ("Hidden/BlitCopy", hide flags 61), else clears to that colour. An update
// draws the texture's material over its zones, one procedural draw of six vertices per
// zone for each update command, with the zone arrays, the texture's size and the face or
// slice as material values and depth writes off. Main thread only.

#include <cstdint>

#include "Runtime/Graphics/CustomRenderTextureManager.h"

class Material;
struct DeviceDepthState;

class EngineCustomRenderTextureRenderer : public CustomRenderTextureRenderer
{
public:
    void* GetActiveTarget() override;
    void RestoreTarget(void* target) override;
    void BindTarget(CustomRenderTextureTarget& texture, bool secondBuffer, int cubeFace, int depthSlice) override;
    void Initialize(CustomRenderTextureTarget& texture, int index) override;
    void CopySecondBuffer(CustomRenderTextureTarget& texture) override;
    void RenderUpdate(CustomRenderTextureTarget& texture, int index) override;
    bool IsMaterialUsable(CustomRenderTextureTarget& texture) override;
    void PrepareMaterial(CustomRenderTextureTarget& texture) override;
    void CreateResources() override;

    Material* GetBlitMaterial() const;

private:
    int32_t m_BlitMaterial = 0;
    const DeviceDepthState* m_DepthState = nullptr;
};

// Installs the material side the custom render texture class asks for.
void InstallCustomRenderTextureMaterialFunctions();
// The process's manager over the engine renderer, made on first call.
CustomRenderTextureManager& GetEngineCustomRenderTextureManager();
// The player loop's step: the per-frame pass while the device can render.
void UpdateCustomRenderTextures();
