#pragma once
// The deferred shading path of one camera render. The opaque objects that have a deferred
// pass write their surfaces into the G-buffer targets (by render jobs over ranges of the
// sorted order) and mark their pixels in the stencil; the objects it cannot take go back
// to the render loop to be drawn forward. Then the reflections (when the deferred
// reflections shader is set) and every visible light are drawn in screen space from the
// G-buffer, and, for an LDR camera, a final pass turns the light buffer into the target.
//
// Camera events: 4/5 around the G-buffer, 21/22 around the reflections, 6/7 around the
// lights, 8/9 around the final pass.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredGBufferSetup.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class GfxDevice;
class Object;
struct RenderSurfaceBase;
class RenderTexture;
class Shader;
class SharedMaterialData;
struct DeviceStencilState;
struct LightProbeData;
struct SharedLightData;
struct ShaderPassContext;

inline constexpr int kLightModePrePassBase = 6;
inline constexpr int kLightModePrePassFinal = 7;
inline constexpr int kLightModeDeferred = 10;
inline constexpr int kDeferredShadingMinimumPasses = 2;
inline constexpr int kDeferredReflectionsMinimumPasses = 1;

// A built-in shader's hidden material as the deferred path draws with it: the material
// object, its shared data (a counted reference) and its shader's active subshader.
struct DeferredMaterial
{
    Object* object = nullptr;
    SharedMaterialData* data = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int passCount = 0;

    // The material of the graphics settings' built-in shader of that kind (made once and
    // kept in `cached`); false, with nothing held, when the setting names no shader or its
    // shader has fewer passes than asked.
    bool Prepare(int builtinKind, int minimumPasses, int32_t& cached);
    // A material object made elsewhere (the stencil-write material).
    bool Take(Object* material);
    void Release();
    // The channels the pass reads, or kPassNotApplied.
    uint32_t Apply(int pass, ShaderPassContext& passContext) const;
    // Set on the material itself (when it is one) and on the pass context, which the
    // shader reads where the material leaves the property unset.
    void SetFloat(int32_t name, float value, ShaderPassContext& passContext);
    void SetTexture(int32_t name, int32_t textureInstanceID, uint32_t textureID, int dimension, ShaderPassContext& passContext);

private:
    void RefreshData();
};

// Where the camera renders: its colour and depth surfaces (the script's buffers, the
// current target texture's, or the back buffer's).
struct DeferredTargetSurfaces
{
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};
DeferredTargetSurfaces GetDeferredTargetSurfaces(Camera& camera);
// Binds the colours with the depth (binding flags of the render texture setup).
void BindDeferredTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture, uint32_t flags);
// "_CameraDepthTexture" and "_LastCameraDepthTexture" for the lights: the depth texture
// when there is one (a copy, or the camera's), else the target's own depth surface on a
// device that samples its depth in place; nothing for the back buffer's depth.
void BindDeferredDepthTexture(Texture* depthTexture, const RenderSurfaceBase* targetDepth, ShaderPassContext& passContext);

// One run of the path, shared by the G-buffer jobs, the lights and the reflections.
struct DeferredRenderLoop
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<uint32_t> order{kMemTempJobAlloc};
    GBufferSplit split;
    DeferredShadowmaskMode shadowmask = kDeferredShadowmaskNone;
    bool mainLightSubtractive = false;
    bool reflectionsActive = false;
    bool dynamicBatching = false;
    bool hdr = false;
    DeviceStencilState* gbufferStencil = nullptr;
    DeferredTargetSurfaces target;
    RenderSurfaceBase* depth = nullptr; // the script's depth buffer or the target's
    RenderTexture* gbuffers[5] = {};
    int gbufferCount = 0;
    Vector4f fade = Vector4f(0, 0, 0, 0);
    // What the G-buffer objects are lit with besides the lights: the scene's probes (null
    // without probe data) and the ambient probe's seven SH vectors.
    const LightProbeData* probeData = nullptr;
    Vector4f ambientSH[7] = {};
    DeferredMaterial shading;
    DeferredMaterial reflections;
    // Temporaries taken from the pool because no camera stack renders; handed back at the end.
    dynamic_array<RenderTexture*> pooled{kMemTempJobAlloc};

    // A temporary of the camera's size from the rendering camera stack's built-in slot of
    // that type, else from the pool; without a depth buffer unless one is asked for.
    RenderTexture* GetTemporary(int builtinType, RenderTextureFormat format, int readWrite, uint32_t requestFlags, int width = -1, int height = -1,
                                DepthBufferFormat depthFormat = 0);
    void ReleaseTemporaries();

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

// The deferred paths keep the instance IDs of the built-in materials they make (shading,
// reflections, the light pre-pass's lighting); these forget them, so that a later engine
// run, whose objects may take the same IDs, makes its own.
void ForgetDeferredMaterials();
void ForgetLegacyDeferredMaterial();

// The entry point of the render loop for rendering path 3.
void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers);

// The lights of the camera, drawn into the light target (G-buffer 3, or the camera
// target for HDR) with the shading material's pass 0; every other light first, then the
// main light.
void RenderDeferredLighting(DeferredRenderLoop& loop, RenderSurfaceBase* lightTarget, RenderTexture* lightTexture);
// The legacy light pre-pass's light buffer: every light drawn with the legacy material
// (pass 1 for HDR, 0 for LDR) into a buffer the first drawn light makes, or the 16 x 16
// neutral stand-in when none is drawn. The loop's gbuffers[2] is the normals buffer.
RenderTexture* RenderLegacyLightBuffer(DeferredRenderLoop& loop, DeferredMaterial& legacyMaterial);
// The entry point of the render loop for rendering path 2.
void DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers);

// The reflections buffer: the default reflection over every G-buffer pixel, then the
// visible probes' boxes blended over it; composited into the light target when the
// reflections shader has a second pass. The buffer is a built-in temporary of the camera.
void RenderDeferredReflections(DeferredRenderLoop& loop, RenderSurfaceBase* lightTarget, RenderTexture* lightTexture);

// "_LightTexture0" on the material: the light's cookie, or the scene's default spot cookie.
void SetLightCookieTexture(const SharedLightData& light, DeferredMaterial& material, ShaderPassContext& passContext);

// The stencil mark pass of a light volume (stencil-write material pass 0, no colour on
// target 0, both faces, bit 4 inverted where the scene lies behind a face); the channels
// of its pass, or kPassNotApplied when there is no stencil-write material. RestoreColorWrites
// binds the default blend state again.
uint32_t SetStencilVolumeMarkStates(GfxDevice& device, ShaderPassContext& passContext, uint32_t excludedBits, uint32_t reference);
void RestoreColorWrites(GfxDevice& device);
