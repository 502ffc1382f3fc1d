#pragma once
// The shadow system as the render loops ask for it: a light's casters are its shadow map
// header (set up and projected), its map is rendered from the header, a cascaded
// directional light's map is collected into the screen-space mask, and temporary
// textures go back to the pool. The module installs it with SetShadowRendering.

#include "Runtime/Camera/ShadowRendering.h"

struct ShadowMapJobHeader;

class EngineShadowRendering : public ShadowRendering
{
public:
    ~EngineShadowRendering() override;
    ShadowCasterData* CullShadowCasters(const ActiveLight& light, const ShadowCullData* cullData, const Vector3f& receiverMin,
                                        const Vector3f& receiverMax) override;
    bool RenderShadowMap(const ActiveLight& light, ShadowCasterData& casters, CachedShadowMap& out) override;
    Texture* CollectScreenSpaceShadows(const ActiveLight& light, const CachedShadowMap& record, int shadowType, int shadowProjection,
                                       ShaderPassContext& passContext) override;
    void SetupCascadeConstants(const CachedShadowMap& record, ShaderPassContext& passContext) override;
    void ReleaseTemporaryTexture(Texture* texture) override;
    void ReleaseShadowCasterData(ShadowCasterData* casters) override;

private:
    // The header of the map rendered last: the collection reads its camera.
    ShadowMapJobHeader* m_LastRendered = nullptr;
};

EngineShadowRendering& GetEngineShadowRendering();
