/*
 * Checks target setups and passes before the device sees them. StartRenderPass, AdvanceSubPass and
 * FinishRenderPass run in that order and share the pass state and current subpass index held by
 * the device.
 */
#pragma once
// Validating entries to render targets and render passes.

#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

void ApplyRenderTargets(GfxDevice& device, const RenderTargetSetup& setup);
bool ValidateRenderPass(const RenderPassSetup& pass);
void StartRenderPass(GfxDevice& device, const RenderPassSetup& pass);
void AdvanceSubPass(GfxDevice& device);
void FinishRenderPass(GfxDevice& device);
RenderSurfaceHandle DuplicateRenderSurface(GfxDevice& device, TextureID newTexture, RenderSurfaceBase* surface);
RectInt FitRectPreservingAspect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
RectInt FlipRectToTopLeft(const RenderSurfaceBase* surface, const RectInt& rect);
