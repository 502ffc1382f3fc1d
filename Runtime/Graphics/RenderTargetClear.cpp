/*
 * Clears the current target by one of three routes and also builds the quad used for texture
 * blits. ClearRenderTarget compares the viewport with the target, then issues a plain device
 * clear, a clear bounded by a temporary scissor, or a quad drawn with the installed clear shader.
 * Device and context state changed on the way is put back for the caller. Blits work in two steps
 * through the device's dynamic buffer: fill a chunk, then draw it.
 */
#include "Runtime/Graphics/RenderTargetClear.h"

#include <algorithm>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Only the pointer is kept, so whoever installs the object must keep it alive until it is replaced
// or set to null.
ClearShaderAccess* s_ClearShader = nullptr;

constexpr float kClearQuadNear = -1.0f;
constexpr float kClearQuadFar = 100.0f;
constexpr float kClearQuadDepth = -100.0f;
constexpr float kBlitQuadDepth = 0.1f;
constexpr int kAllEyes = 3;

// Field order and size must agree with the offsets in BlitQuadChannels and with the stride passed
// to GetChunk.
struct BlitQuadVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(BlitQuadVertex) == kBlitQuadVertexStride, "the blit quad vertex is 20 bytes");
}

ClearShaderAccess* GetClearShaderAccess() { return s_ClearShader; }
void SetClearShaderAccess(ClearShaderAccess* access) { s_ClearShader = access; }

bool IsViewportCoveringTarget(GfxDevice& device)
{
    const RectInt viewport = device.GetViewport();
    const int mip = device.GetCurrentTargetMip();
    // Each mip level halves the size, and the floor of 1 covers small targets: 256 at mip 2 gives
    // 64, while 4 at mip 3 would shift down to 0.
    const int width = std::max(1, device.GetCurrentTargetWidth() >> mip);
    const int height = std::max(1, device.GetCurrentTargetHeight() >> mip);
    return viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
}

void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool full = IsViewportCoveringTarget(device);
    const bool stereoEyeSubset = device.GetSinglePassStereo() != 0 && device.GetStereoActiveEye() != kAllEyes;
    // The device clear is ruled out when a partial viewport can't be enforced by the scissor, when
    // single-pass stereo has only some eyes active, or when the device needs clears drawn.
    if ((!full && !caps.clearHonoursScissor) || stereoEyeSubset || caps.clearNeedsQuad)
    {
        ClearWithQuad(clearFlags, color, context);
        return;
    }
    if (full)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    // Read before the override below, since setting a rectangle also turns the scissor on; a
    // scissor that was off must therefore be disabled again, not just given its old rectangle.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt previousScissor = device.GetScissorRect();
    device.SetScissorRect(device.GetViewport());
    device.Clear(clearFlags, color, depth, stencil);
    if (scissorWasOn)
        device.SetScissorRect(previousScissor);
    else
        device.DisableScissor();
}

void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context)
{
    ClearShaderAccess* shader = s_ClearShader;
    // The flags serve directly as the pass index, so any count but eight would make that index
    // unreliable; nothing is cleared then.
    if (shader == nullptr || shader->GetPassCount() != kClearShaderPassCount)
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDeviceMatricesScope matrices(device);
    GfxDeviceStereoMatricesScope stereoMatrices(device);
    if (device.GetSinglePassStereo() != 0)
        LoadOrthoMatricesStereo(device, kClearQuadNear, kClearQuadFar);
    LoadOrthoMatrices(device, kClearQuadNear, kClearQuadFar);
    if (device.GetSinglePassStereo() != 0)
        for (int eye = 0; eye < 2; ++eye)
            device.SetStereoMatrix(eye, kStereoMatrixWorldToCamera, Matrix4x4f::identity);

    const uint8_t stencilEnabled = context.stencilEnabled;
    // The pass must see stencil enabled whatever the caller had set. The context belongs to the
    // caller, so the saved value goes back at the end.
    context.stencilEnabled = 1;
    // Masking keeps the index within 0 to 7; depth with stencil, 2 | 4, picks pass 6.
    const uint32_t channels = shader->ApplyPass(int(clearFlags & kClearAll), context);
    const bool wireframe = device.GetWireframe();
    // In wireframe the quad would touch only its edges and leave the interior uncleared.
    device.SetWireframe(false);
    device.ImmediateBegin(kPrimitiveQuads, int(channels));
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, kClearQuadDepth);
    device.ImmediateVertex(0.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 0.0f, kClearQuadDepth);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
    context.stencilEnabled = stencilEnabled;
}

namespace
{
// A device gets its dynamic vertex buffer from the installed factory; a device that has
// none and no factory to make one (a real device before its buffer exists) has no chunks.
bool CanHaveDynamicVBO(GfxDevice& device) { return device.HasDynamicVBO() || GetDynamicVBOFactory() != nullptr; }

// The quad's vertices: position (3 floats), then the texture coordinate (2 floats).
const VertexChannelsInfo& BlitQuadChannels()
{
    static const VertexChannelsInfo channels = [] {
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        // The offset of 12 skips three 4-byte position floats; two more floats bring the vertex to
        // 20 bytes.
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kVertexFormatFloat, 2};
        return layout;
    }();
    return channels;
}
}

bool FillBlitQuad(GfxDevice& device, bool flipVertically, float x, float y, float width, float height)
{
    if (!CanHaveDynamicVBO(device))
        return false;
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!buffer.GetChunk(kBlitQuadVertexStride, 4, 0, kPrimitiveQuads, &vertexMemory, &indexMemory) || vertexMemory == nullptr)
        return false;
    // With y = 0.5 and height = 0.25 the range runs from 0.5 to 0.75, and flipped from 0.75 to
    // 0.5. Positions stay the same either way.
    float vStart = y, vEnd = y + height;
    if (flipVertically)
        std::swap(vStart, vEnd);
    BlitQuadVertex* v = static_cast<BlitQuadVertex*>(vertexMemory);
    v[0] = {0.0f, 0.0f, kBlitQuadDepth, x, vStart};
    v[1] = {0.0f, 1.0f, kBlitQuadDepth, x, vEnd};
    v[2] = {1.0f, 1.0f, kBlitQuadDepth, x + width, vEnd};
    v[3] = {1.0f, 0.0f, kBlitQuadDepth, x + width, vStart};
    // Four vertices and no indices were written, matching the request; the chunk has to be
    // released before DrawBlitQuad draws it.
    buffer.ReleaseChunk(4, 0);
    return true;
}

void DrawBlitQuad(GfxDevice& device)
{
    // No chunk is passed in, so this must follow a successful FillBlitQuad before anything else
    // takes a chunk from the same buffer.
    if (CanHaveDynamicVBO(device))
        device.GetDynamicVBO().DrawChunkWithDeclaration(device.GetVertexDeclaration(BlitQuadChannels()));
}
