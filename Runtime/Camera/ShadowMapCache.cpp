/*
 * Holds rendered shadow maps in an ordered map keyed by light instance ID and returns their
 * textures through one process-wide callback, which ReleaseAll reads at the time of the call; two
 * stateless helpers choose lightmapped casters and grow bounds.
 */
#include "Runtime/Camera/ShadowMapCache.h"

#include <algorithm>

#include "Runtime/Camera/LightCulling.h"

namespace
{
ShadowMapCache::ReleaseTextureFunction g_ReleaseShadowTexture = nullptr;
}

void ShadowMapCache::SetReleaseTextureFunction(ReleaseTextureFunction function)
{
    g_ReleaseShadowTexture = function;
}

const CachedShadowMap* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    // The pointer leads into a map node, so later inserts leave it valid; ReleaseAll ends its
    // life.
    auto it = m_Records.find(lightInstanceID);
    return it != m_Records.end() ? &it->second : nullptr;
}

void ShadowMapCache::Insert(const CachedShadowMap& record, int32_t lightInstanceID)
{
    m_Records.emplace(lightInstanceID, record);
}

void ShadowMapCache::ReleaseAll()
{
    for (auto& entry : m_Records)
        if (entry.second.shadowMap != nullptr && g_ReleaseShadowTexture != nullptr)
            g_ReleaseShadowTexture(entry.second.shadowMap);
    m_Records.clear();
}

bool ShouldSkipLightmappedShadowCasters(const SharedLightData& light, bool defaultSkip)
{
    if (GetLightRuntimeBakeState(light) != kLightRealtime)
        return true;
    // Channel -1 is tested before the caster mode, so it overrides both mode 1 and the default.
    if (light.bakingOutput.occlusionMaskChannel == -1)
        return false;
    if (light.shadowCasterMode == 1)
        return true;
    if (light.shadowCasterMode != 0)
        return false;
    return defaultSkip;
}

void ExtendMinMaxBounds(const float* boxes, int count, float* target)
{
    if (target == nullptr)
        return;
    // The target is grown, not reset, so the caller seeds it; a count of 0 leaves it unchanged.
    for (int i = 0; i < count; ++i)
    {
        const float* box = boxes + i * 6;
        for (int axis = 0; axis < 3; ++axis)
        {
            target[axis] = std::min(target[axis], box[axis]);
            target[axis + 3] = std::max(target[axis + 3], box[axis + 3]);
        }
    }
}
