#pragma once
// What the deferred shading path decides before it draws its G-buffer: the order of the
// opaque objects, which of them are drawn forward instead (no deferred pass, or lighting
// the G-buffer cannot carry) and handed back to the render loop, the bounds of the shadow
// receivers among them, the stencil bits of the layers some light leaves out, the stencil
// reference each G-buffer object writes, and the targets the pass creates.
//
// Stencil byte during the deferred path: bit 7 a G-buffer pixel, bit 6 neither
// lightmapped nor lit by probes, bit 4 the light volumes' scratch bit, bits 0-3 the
// layers some light leaves out. The G-buffer pass writes with mask 0xCF.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class LightProbeContext;
class Shader;
struct RenderNode;
struct RenderObjectData;

inline constexpr uint32_t kGBufferStencilWriteMask = 0xCF;
inline constexpr uint32_t kGBufferStencilPixel = 128;
inline constexpr uint32_t kGBufferStencilUnlitByBake = 64;

enum DeferredShadowmaskMode : int32_t
{
    kDeferredShadowmaskNone = 0,
    kDeferredShadowmaskInGBuffer = 1, // written to G-buffer 4
    kDeferredShadowmaskForward = 2,   // wanted, but the device has fewer than 5 targets
};

// Up to four of the layers in a mask get stencil bits 3, 2, 1, 0, lowest layer first.
struct LayerStencilMap
{
    uint32_t layerMask = 0;
    int32_t bits[32];
    int32_t count = 0;

    void Build(uint32_t mask);
    // The bits of the mapped layers a light's culling mask leaves out (0 for all layers).
    uint32_t GetExcludedBits(uint32_t cullingMask) const;
    // The stencil bit value of a layer, 0 when it has none.
    uint32_t GetLayerBit(uint32_t layer) const;
};

// The layers at least one visible light leaves out: the complement of the AND of the
// lights' culling masks (masks of 0 are skipped).
uint32_t LayersExcludedByLights(const uint32_t* cullingMasks, size_t count);

// Shadowmask lighting needs a fifth target; without it the shadowmasked objects go forward.
DeferredShadowmaskMode ChooseDeferredShadowmaskMode(bool shadowmaskLights, int maxRenderTargets);

// The reference a G-buffer object writes: its layer's bit, with 192 for an object that is
// neither baked-lightmapped nor probe-lit beyond the ambient (probe mode below 2), else 128.
uint32_t GBufferStencilReference(const LayerStencilMap& map, uint32_t layer, uint32_t probeMode, uint16_t lightmapIndex);

// The temporary G-buffer targets of one render: formats per target (render-texture format
// codes; -1 for a target not created), with G-buffer 3 being the camera target itself in
// HDR and G-buffer 4 made only for shadowmask mode 1; boundCount targets take part in the
// geometry pass.
struct GBufferLayout
{
    int32_t formats[5] = {-1, -1, -1, -1, -1};
    bool linear[5] = {false, false, false, false, false};
    bool cameraTargetIsGBuffer3 = false;
    int boundCount = 0;
};
GBufferLayout ChooseGBufferLayout(bool hdr, DeferredShadowmaskMode shadowmask);

// The deferred opaque order: sorting key, render queue, (with distance sorting) the top
// byte of the distance key, statically batched first, then the lightmap pair, batch key,
// instancing key (descending) and distance (nearer first); statically batched objects by
// batch key, batch value and first sub-mesh; the object index settles every tie. The
// light pre-pass's order (nodeTieBreak) lets the nodes' tie-break word (descending)
// decide between objects not statically batched at equal distance, before the index.
void SortDeferredObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes, bool sortByDistance, dynamic_array<uint32_t>& order,
                         bool nodeTieBreak = false);

// The split of the sorted objects between the G-buffer and the forward leftovers.
struct GBufferSplitSettings
{
    // Whether the object's shader has a subshader with a deferred pass (objects whose
    // subshader index is -1 consult it).
    bool (*hasDeferredSubShader)(const Shader* shader) = nullptr;
    bool mainLightSubtractive = false;
    // The scene's probes the objects' probe modes are read against (null: none).
    const LightProbeContext* probes = nullptr;
    DeferredShadowmaskMode shadowmask = kDeferredShadowmaskNone;
    uint32_t excludedLayers = 0;
    float shadowDistance = 0.0f;
    Vector3f viewDepthAxis = Vector3f(0, 0, 1); // the camera's forward in world space
    // Receivers grow the receiver bounds by their nodes' custom bounds where those carry
    // them: every receiver, or (the light pre-pass) only those handed back.
    bool customBoundsOnlyForLeftovers = false;
};
struct GBufferSplit
{
    dynamic_array<uint8_t> forward;          // per position of the order: 1 drawn forward
    dynamic_array<RenderObjectData>* leftovers = nullptr;
    Vector3f receiverMin, receiverMax;       // +inf / -inf while no receiver is in range
    bool leftoverReceivesShadows = false;
    LayerStencilMap layers;
};
void PrepareGBufferObjects(const dynamic_array<RenderObjectData>& objects, const dynamic_array<uint32_t>& order, const RenderNode* nodes,
                           const GBufferSplitSettings& settings, GBufferSplit& split);
// Whether the receiver bounds hold anything; when they do, grown by 0.01 on every side.
bool InflateReceiverBounds(GBufferSplit& split);
