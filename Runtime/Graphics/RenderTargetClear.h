#pragma once
// Clearing the current render target and the blit quad. A clear uses the device's clear
// command, limited to the viewport by a scissor rectangle when the viewport does not
// cover the target, or, where that cannot work, draws a quad with pass (flags & 7) of the
// built-in clear shader. The blit quad is the unit quad with a source texture rectangle
// that texture blits draw their material pass with.
//
// Blit quad vertex (20 bytes): position x, y, z, texture coordinate u, v. Vertices in
// order: (0, 0, 0.1) (x, vs); (0, 1, 0.1) (x, ve); (1, 1, 0.1) (x + w, ve);
// (1, 0, 0.1) (x + w, vs), with vs = y, ve = y + h exchanged for a vertical flip.

#include <cstdint>

class GfxDevice;
struct ColorRGBAf;
struct ShaderPassContext;

enum ClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7,
};

// The built-in clear shader ("Internal-Clear.shader") as the clear reaches it: the shader
// module installs it. A usable clear shader's active subshader has one pass per flag
// combination, eight in all.
class ClearShaderAccess
{
public:
    virtual ~ClearShaderAccess() = default;
    // Passes of the clear shader's active subshader; -1 without a clear shader.
    virtual int GetPassCount() = 0;
    // Applies the pass with the context; the vertex channel mask it needs.
    virtual uint32_t ApplyPass(int pass, const ShaderPassContext& context) = 0;
};
ClearShaderAccess* GetClearShaderAccess();
void SetClearShaderAccess(ClearShaderAccess* access);

inline constexpr int kClearShaderPassCount = 8;
inline constexpr uint32_t kBlitQuadVertexStride = 20;

// Clears the current target of the main-thread device.
void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context);
// The drawn form; depth and stencil keep their values.
void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context);
// Whether the viewport covers the current target at its current mip level.
bool IsViewportCoveringTarget(GfxDevice& device);
// Writes the quad into a dynamic-buffer chunk; false when none could be had (also on a
// device without a dynamic vertex buffer).
bool FillBlitQuad(GfxDevice& device, bool flipVertically, float x, float y, float width, float height);
// Draws the chunk FillBlitQuad filled; nothing on a device without a dynamic vertex buffer.
void DrawBlitQuad(GfxDevice& device);
