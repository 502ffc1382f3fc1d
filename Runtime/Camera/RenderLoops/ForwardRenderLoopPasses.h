#pragma once
// The render loop's passes as the engine draws them: the forward loop for the forward
// path and for what the deferred paths leave over, the depth and depth-normals passes of
// a list and the camera's motion vectors, and the deferred shading and legacy light
// pre-pass paths. Halos go to the halo manager the halo module installs (none: no halos);
// image effects run the camera's chains.

#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"

class ForwardRenderLoopPasses : public RenderLoopPasses
{
public:
    void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags) override;
    void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override;
    void DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override;
    void RenderDepthPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) override;
    void RenderDepthNormalsPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) override;
    void RenderCameraMotionVectors(RenderLoopContext& context, CullResults& results) override;
    void RenderHalos(Camera& camera) override;
    void RenderImageEffects(Camera& camera, bool opaqueOnly) override;
};

ForwardRenderLoopPasses& GetForwardRenderLoopPasses();
