#pragma once
// Test implementation of shadow rendering: every light in `casting` gets caster data, a
// rendered map is the given texture with a translation matrix, the screen-space texture
// is another given texture; every call is counted, released textures are listed, and a
// test may look at the world while a map renders or the screen-space shadows collect.

#include <functional>
#include <set>
#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/ShadowRendering.h"

class TestShadowRendering : public ShadowRendering
{
public:
    ShadowCasterData* CullShadowCasters(const ActiveLight& light, const ShadowCullData*, const Vector3f& receiverMin, const Vector3f& receiverMax) override
    {
        ++cullCount;
        lastReceiverMin = receiverMin;
        lastReceiverMax = receiverMax;
        if (casting.count(light.light) == 0)
            return nullptr;
        ++liveCasterData;
        return new ShadowCasterData();
    }
    bool RenderShadowMap(const ActiveLight&, ShadowCasterData&, CachedShadowMap& out) override
    {
        ++renderCount;
        if (onRender)
            onRender();
        out.shadowMap = shadowMap;
        out.worldToShadow[0].SetTranslate(Vector3f(1, 2, 3));
        out.cascadeCount = cascades;
        return shadowMap != nullptr;
    }
    Texture* CollectScreenSpaceShadows(const ActiveLight&, const CachedShadowMap&, int shadowType, int, ShaderPassContext& passContext) override
    {
        ++collectCount;
        lastCollectShadowType = shadowType;
        if (onCollect)
            onCollect(passContext);
        return screenSpace;
    }
    void SetupCascadeConstants(const CachedShadowMap& record, ShaderPassContext&) override
    {
        ++cascadeSetupCount;
        lastCascadeCount = record.cascadeCount;
    }
    void ReleaseTemporaryTexture(Texture* texture) override { released.push_back(texture); }
    void ReleaseShadowCasterData(ShadowCasterData* casters) override
    {
        if (casters != nullptr && --casters->refCount == 0)
        {
            --liveCasterData;
            delete casters;
        }
    }

    std::set<const SharedLightData*> casting;
    Texture* shadowMap = nullptr;
    Texture* screenSpace = nullptr;
    int cascades = 1;
    int cullCount = 0, renderCount = 0, collectCount = 0, cascadeSetupCount = 0, lastCascadeCount = 0, liveCasterData = 0;
    int lastCollectShadowType = -1;
    std::function<void()> onRender;
    std::function<void(ShaderPassContext&)> onCollect;
    Vector3f lastReceiverMin, lastReceiverMax;
    std::vector<Texture*> released;
};
