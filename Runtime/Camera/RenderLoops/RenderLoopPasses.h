#pragma once
// The passes the render loop calls: the three rendering paths (forward, deferred shading
// and legacy deferred lighting), depth and depth-normals passes over a list, motion
// vectors, halos and the image-effect chains. Each belongs to the module that draws it
// and is installed from there; an empty slot draws nothing. RecordingRenderLoopPasses.h
// holds the test implementation that records every call.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CullResults;
struct RenderLoopContext;
struct RenderObjectData;

enum ForwardLoopMode : int
{
    kForwardLoopOpaque = 0,
    kForwardLoopTransparent = 1,
};

inline constexpr uint32_t kForwardLoopAfterDeferred = 128;

class RenderLoopPasses
{
public:
    virtual ~RenderLoopPasses() = default;
    virtual void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags) = 0;
    // The deferred paths may hand back objects they cannot draw (leftovers).
    virtual void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) = 0;
    virtual void DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) = 0;
    virtual void RenderDepthPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) = 0;
    virtual void RenderDepthNormalsPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) = 0;
    virtual void RenderCameraMotionVectors(RenderLoopContext& context, CullResults& results) = 0;
    virtual void RenderHalos(Camera& camera) = 0;
    virtual void RenderImageEffects(Camera& camera, bool opaqueOnly) = 0;
};

inline RenderLoopPasses*& RenderLoopPassesSlot()
{
    static RenderLoopPasses* s_Passes = nullptr;
    return s_Passes;
}
inline RenderLoopPasses* GetRenderLoopPasses() { return RenderLoopPassesSlot(); }
inline void SetRenderLoopPasses(RenderLoopPasses* passes) { RenderLoopPassesSlot() = passes; }
