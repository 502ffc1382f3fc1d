#pragma once
// Per camera, the shadow maps already rendered this frame, by light instance ID, so that
// passes needing the same light's shadows render them once. The cache owns the textures
// of its records until ReleaseAll hands them back.

#include <cstdint>
#include <map>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;
struct SharedLightData;

struct CachedShadowMap
{
    Texture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    uint8_t cascadeSplits[16] = {};
    uint32_t shadowValue = 0;
    Vector4f splitSpheres[4] = {};
    // Cascade boundaries along the view direction (a directional light's cascades).
    float splitDistances[5] = {};
    int32_t cascadeCount = 0;
};

class ShadowMapCache
{
public:
    // Gives a temporary shadow texture back to whoever lent it.
    typedef void (*ReleaseTextureFunction)(Texture* texture);
    static void SetReleaseTextureFunction(ReleaseTextureFunction function);

    const CachedShadowMap* Find(int32_t lightInstanceID) const;
    // A light already cached keeps its first record; the second is dropped.
    void Insert(const CachedShadowMap& record, int32_t lightInstanceID);
    // Releases every held texture in key order and empties the cache.
    void ReleaseAll();
    bool IsEmpty() const { return m_Records.empty(); }
    size_t GetSize() const { return m_Records.size(); }

private:
    std::map<int32_t, CachedShadowMap> m_Records;
};

// Whether renderers with a baked lightmap are left out of this light's shadow casters.
bool ShouldSkipLightmappedShadowCasters(const SharedLightData& light, bool defaultSkip);
// boxes: count × (min x, min y, min z, max x, max y, max z); target in the same layout.
void ExtendMinMaxBounds(const float* boxes, int count, float* target);
