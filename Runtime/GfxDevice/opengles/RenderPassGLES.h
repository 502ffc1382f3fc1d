#pragma once
// What the GLES render pass code uses beside the framebuffer map: the engine's load and
// store actions, the capability switches that decide how don't-care loads and discarding
// stores reach the driver, and the hooks the GLES device fills in (its clear and its list
// of surfaces that need work once a pass has rendered into them).

#include <cstdint>

class ApiLayerGLES;
struct RenderSurfaceGLES;

// Load actions: 0 keep the contents, 1 clear, 2 don't care.
inline constexpr uint8_t kGLESLoadActionLoad = 0;
inline constexpr uint8_t kGLESLoadActionClear = 1;
inline constexpr uint8_t kGLESLoadActionDontCare = 2;
// Store actions: 0 store, 1 resolve, 2 store and resolve, 3 discard.
inline constexpr uint8_t kGLESStoreActionStore = 0;
inline constexpr uint8_t kGLESStoreActionDiscard = 3;

// Clear flags of the device clear.
inline constexpr uint32_t kGLESClearColor = 1;
inline constexpr uint32_t kGLESClearDepth = 2;
inline constexpr uint32_t kGLESClearStencil = 4;

// The capability switches of the pass code, read from the GLES capability record.
struct RenderPassCapsGLES
{
    bool invalidate = false;           // glInvalidateFramebuffer or glDiscardFramebufferEXT
    bool invalidateOnLoad = false;     // don't-care loads become invalidations
    bool clearOnLoad = false;          // else don't-care loads become a full clear
    bool stencilSeparately = false;    // stencil is invalidated by a call of its own
    bool multisampledRenderToTexture = false;
};
RenderPassCapsGLES GetRenderPassCapsGLES();

// The GLES device's side of a pass. The defaults clear through the layer and keep no
// list of surfaces awaiting an update.
class RenderPassDeviceGLES
{
public:
    virtual ~RenderPassDeviceGLES() = default;
    // Clears the bound targets: flags as kGLESClear*, the first colourCount colours.
    virtual void ClearTargets(ApiLayerGLES& api, uint32_t clearFlags, const float color[4], int stencil, float depth, int colorCount);
    // A pass starts: surfaces rendered by the previous passes get their updates now.
    virtual void ProcessSurfacesAwaitingUpdate() {}
    virtual void AddSurfaceAwaitingUpdate(RenderSurfaceGLES*) {}
    virtual void RemoveSurfaceAwaitingUpdate(RenderSurfaceGLES*) {}
};
