#pragma once
// What scripts may ask of the graphics device: thin reads of the capability record and the
// format tables. Nothing is cached and nothing changes.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

namespace SystemInfo
{
// Megabytes of video memory, truncated toward zero.
int GetGraphicsMemorySize();
core::string GetGraphicsDeviceName();
int GetGraphicsShaderLevel();
bool SupportsImageEffects();
int GetMaxTextureSize();
// Whether the render-texture format's graphics format renders, exactly.
bool HasRenderTextureNative(RenderTextureFormat format);
// Whether the texture format's graphics format can be sampled, through a fallback unless
// the format is compressed or floating point.
bool SupportsTextureFormatNative(TextureFormat format);
// Whether the graphics format supports the usage; the render and sample usages also need
// the format to stand for a legacy render-texture or texture format.
bool IsFormatSupported(GraphicsFormat format, int usage);
}

namespace GraphicsFormatUtility
{
// The texture format's graphics format: the sRGB one when asked for and one exists.
GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB);
// The descriptor's sRGB flag and render-texture format; numbers without a descriptor
// answer false and 0.
bool IsSRGBFormat(GraphicsFormat format);
RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
// True for the block-compressed texture formats, false for every other number.
bool IsCompressedTextureFormat(TextureFormat format);
}

// Registers the internal calls of the queries above now; the registrar does it when the
// script runtime starts.
void RegisterGraphicsCapsInternalCalls();
void AddGraphicsCapsBindingsRegistrar();
