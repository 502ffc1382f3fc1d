#pragma once
// The render loop's passes as the engine draws them: the forward loop for the forward
// path and for what the deferred paths leave over, and the depth and depth-normals passes
// of a list. The deferred paths and motion vectors are not drawn yet (an empty slot each;
// the deferred paths hand every object to the forward leftovers). Halos go to the halo
// manager the halo module installs (none: no halos); image effects run the camera's chains.

#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"

class ForwardRenderLoopPasses : public RenderLoopPasses
{
public:
    void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags) override;
    void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override;
    void DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override;
    void RenderDepthPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) override;
    void RenderDepthNormalsPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects) override;
    void RenderCameraMotionVectors(RenderLoopContext&, CullResults&) override {}
    void RenderHalos(Camera& camera) override;
    void RenderImageEffects(Camera& camera, bool opaqueOnly) override;
};

ForwardRenderLoopPasses& GetForwardRenderLoopPasses();
