#pragma once
// The Metal backend's format tables: engine texture and render-texture formats to Metal
// pixel formats and back, and the size questions asked about pixel formats.

#include <cstdint>

#include "Platform/Metal/MetalTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// 0 (invalid) for formats Metal cannot sample; uploadFormat receives the format the data
// must be converted to first (the input when no conversion is needed).
MTLPixelFormat GetMetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB, TextureFormat* uploadFormat);
// Render texture formats 0 to 28; 0 for the depth-only ones and out-of-range values.
MTLPixelFormat GetMetalPixelFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB);
RenderTextureFormat GetRenderTextureFormatForMetalPixelFormat(MTLPixelFormat format);
TextureFormat GetReadbackTextureFormatForMetalPixelFormat(MTLPixelFormat format);
// 0 for block-compressed and unknown formats.
uint32_t GetMetalPixelFormatBytesPerPixel(MTLPixelFormat format);
// Texels per block side; 1 for uncompressed formats.
uint32_t GetMetalPixelFormatBlockSize(MTLPixelFormat format);
bool IsMetalRenderColorFormat(MTLPixelFormat format);
bool IsMetalBlendableColorFormat(MTLPixelFormat format);
MTLPixelFormat GetMetalDepthPixelFormat(bool hasDepth);
// Stencil8 for depth format 2 (depth with stencil), else invalid.
MTLPixelFormat GetMetalStencilPixelFormat(DepthBufferFormat depthFormat);
// 2 (depth with stencil) for Depth32Float_Stencil8, else 1.
DepthBufferFormat GetDepthFormatForMetalPixelFormat(MTLPixelFormat format);
