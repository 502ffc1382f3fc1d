#pragma once
// The engine's reflection probe capture: a probe's faces are rendered by the hidden
// capture camera, placed at the probe and set up from its settings, through the camera's
// cubemap rendering (a flat probe's one orthographic view into its 2D texture); the sky
// alone is captured from the origin; the blur and the copy are the cube filters'
// convolution and blend.

#include <cstdint>

#include "Runtime/Camera/ReflectionProbeUpdates.h"

class EngineReflectionProbeCapture : public ReflectionProbeCapture
{
public:
    void RenderFaces(ReflectionProbe& probe, Camera& captureCamera, RenderTexture& target, uint32_t faceMask, bool occlusionCulling) override;
    void Convolve(RenderTexture& cube, RenderTexture& scratch, uint32_t firstMip, uint32_t lastMip, bool glossyChain) override;
    void CopyCube(RenderTexture& source, RenderTexture& destination) override;
    // The skybox without a probe: the faces of the mask seen from the origin, clearing to
    // the sky and culling nothing.
    void RenderSkyboxFaces(Camera& captureCamera, RenderTexture& target, uint32_t faceMask);

private:
    void ApplyProbeSettings(ReflectionProbe& probe, Camera& captureCamera);
    void RenderFlat(ReflectionProbe& probe, Camera& captureCamera, RenderTexture& target, bool occlusionCulling);
};
EngineReflectionProbeCapture& GetEngineReflectionProbeCapture();

// Above 0 while a probe's faces are being rendered (the sky gives the sun no colour then).
int32_t GetReflectionCubemapRenderDepth();
