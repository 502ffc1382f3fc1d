#pragma once
// What the render loops ask of shadow rendering: the casters of a light for a set of
// receivers, the light's shadow map rendered from them, the screen-space shadow texture
// of a cascaded directional light, its cascade constants, and the return of temporary
// textures. The shadow
// system installs the real one; without it no light gets casters, so nothing is rendered
// and objects draw unshadowed. TestShadowRendering.h holds a test implementation.

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;
struct ActiveLight;
struct CachedShadowMap;
struct ShaderPassContext;
struct ShadowCullData;

// The casters of one light for one set of receivers; counted, shared by the loop's
// entries and released through the shadow rendering. The count is atomic because the
// shadow system's jobs drop their references on workers.
struct ShadowCasterData
{
    std::atomic<int32_t> refCount{1};
    int32_t casterCount = 0;
};

class ShadowRendering
{
public:
    virtual ~ShadowRendering() = default;
    // The casters of the light whose shadows fall on the receivers (min and max corner), or
    // null when it casts none.
    virtual ShadowCasterData* CullShadowCasters(const ActiveLight& light, const ShadowCullData* cullData, const Vector3f& receiverMin,
                                                const Vector3f& receiverMax) = 0;
    // Renders the light's shadow map from its casters into `out` (texture, matrices,
    // cascades); false when nothing could be rendered.
    virtual bool RenderShadowMap(const ActiveLight& light, ShadowCasterData& casters, CachedShadowMap& out) = 0;
    // The screen-space shadows of a cascaded directional light from its shadow map; a
    // temporary texture the caller gives back with ReleaseTemporaryTexture. The collection
    // reads the camera's textures (its depth) and the light's constants from the caller's
    // pass context, and leaves there the shadow keywords of the pass that samples it.
    virtual Texture* CollectScreenSpaceShadows(const ActiveLight& light, const CachedShadowMap& record, int shadowType, int shadowProjection,
                                               ShaderPassContext& passContext) = 0;
    // The cascade constants of a directional light's map (its further matrices, split
    // spheres and distances, "SHADOWS_SINGLE_CASCADE"), for a pass that samples the map.
    virtual void SetupCascadeConstants(const CachedShadowMap& record, ShaderPassContext& passContext) = 0;
    virtual void ReleaseTemporaryTexture(Texture* texture) = 0;
    virtual void ReleaseShadowCasterData(ShadowCasterData* casters) = 0;
};

inline ShadowRendering*& ShadowRenderingSlot()
{
    static ShadowRendering* s_Rendering = nullptr;
    return s_Rendering;
}
// Null while no shadow system is installed.
inline ShadowRendering* GetShadowRendering() { return ShadowRenderingSlot(); }
inline void SetShadowRendering(ShadowRendering* rendering) { ShadowRenderingSlot() = rendering; }
