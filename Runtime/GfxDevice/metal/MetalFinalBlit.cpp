/*
 * Draws one texture over a target as a textured quad, in a render encoder of its own. Prepare
 * comes first: it builds the shader functions and quad buffers once, remembers the target and
 * keeps a single pipeline for the target's pixel format. Draw then uses that target and pipeline,
 * and refuses if either is absent. It closes an encoder that is open and leaves none open, so the
 * caller has to begin a new one afterwards.
 */
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"

#include <algorithm>

#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The vertex carries its clip-space position in xy and its texture coordinate in zw.
const char kFinalBlitSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct AppData { float4 in_pos [[attribute(0)]]; };\n"
    "struct VProgOutput { float4 pos [[position]]; float2 texcoord; };\n"
    "struct FShaderOutput { half4 frag_data [[color(0)]]; };\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "vertex VProgOutput vprog(AppData input [[stage_in]])\n"
    "{\n"
    "    VProgOutput out = { float4(input.in_pos.xy, 0.0, 1.0), input.in_pos.zw };\n"
    "    return out;\n"
    "}\n"
    "fragment FShaderOutput fshader(VProgOutput input [[stage_in]], texture2d<half> tex [[texture(0)]])\n"
    "{\n"
    "    FShaderOutput out = { tex.sample(blit_tex_sampler, input.texcoord) };\n"
    "    return out;\n"
    "}\n";

// Corners run top left, bottom left, bottom right, top right. Clip space has y up while texture
// rows start at the top, so y = 1 goes with v = 0.
const float kQuadVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
}

// Kind 1 gets no initial contents even when bytes are given. Kind 2 uses write-combined memory,
// which the CPU should fill but not read back, as such reads are slow.
MTLBufferRef CreateMetalBuffer(MTLDevice& device, const void* bytes, uint64_t length, int kind)
{
    const MTLResourceOptions options = kind == 2 ? MTLResourceCPUCacheModeWriteCombined : MTLResourceOptions(0);
    if (bytes != nullptr && kind != 1)
        return device.newBufferWithBytes(bytes, length, options);
    return device.newBufferWithLength(length, options);
}

MetalFinalBlit::MetalFinalBlit(MTLDevice& device, bool textureViews) : m_Device(device), m_TextureViews(textureViews) {}

// The result tells whether the vertex function exists, not whether a pipeline does; Draw tests the
// pipeline itself. A null target still builds the shaders and makes Draw refuse.
bool MetalFinalBlit::Prepare(const MTLTextureRef& target)
{
    if (!m_Built)
    {
        // Set before compiling, so a failed compile is not repeated on each call.
        m_Built = true;
        // The length leaves out the string's terminating zero.
        if (MTLLibraryRef library = CompileMetalLibrary(m_Device, kFinalBlitSource, sizeof(kFinalBlitSource) - 1, 0x0123456701234567ull))
        {
            m_VertexFunction = GetShaderEntryPoint(*library, "vprog");
            m_FragmentFunction = GetShaderEntryPoint(*library, "fshader");
        }
        m_Vertices = CreateMetalBuffer(m_Device, kQuadVertices, sizeof(kQuadVertices), 0);
        m_Indices = CreateMetalBuffer(m_Device, kQuadIndices, sizeof(kQuadIndices), 0);
    }
    // Stored ahead of the early returns, so a new target of the same format takes effect although
    // the pipeline is kept.
    m_Target = target;
    if (target == nullptr || m_VertexFunction == nullptr)
        return m_VertexFunction != nullptr;
    // Targets that alternate between two formats rebuild the pipeline each time. After a failed
    // build the pipeline is null, so the next call tries again.
    if (m_Pipeline != nullptr && m_PipelineFormat == target->pixelFormat())
        return true;
    MTLRenderPipelineDescriptor descriptor;
    descriptor.colorPixelFormats[0] = target->pixelFormat();
    descriptor.colorAttachments[0].blendingEnabled = false;
    descriptor.vertexFunction = m_VertexFunction;
    descriptor.fragmentFunction = m_FragmentFunction;
    MTLVertexAttributeDescriptor& position = descriptor.vertexDescriptor.attributes[0];
    position.set = true;
    position.format = MTLVertexFormatFloat4;
    MTLVertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[0];
    layout.set = true;
    // Four floats per vertex, matching kQuadVertices; Draw binds them at buffer index 0, the one
    // this layout describes.
    layout.stride = 16;
    descriptor.label = "Final Blit";
    NSErrorRef error;
    m_Pipeline = m_Device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    m_PipelineFormat = target->pixelFormat();
    if (m_Pipeline == nullptr && error != nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
    return true;
}

bool MetalFinalBlit::Draw(MetalCommandState& commands, const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t targetSlice,
    uint32_t targetLevel, bool keepAspect)
{
    if (source == nullptr || m_Target == nullptr || m_Pipeline == nullptr)
        return false;
    MTLTextureRef texture = source;
    // The shader samples the base level of a plain 2D texture, so another slice, level or type
    // needs a view whose base is the wanted image. Level 0 of an ordinary 2D texture works without
    // view support.
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != MTLTextureType2D)
    {
        const MTLTextureType type = source->textureType();
        const bool viewable = type == MTLTextureType2D || type == MTLTextureType2DArray || type == MTLTextureTypeCube;
        if (!viewable || !m_TextureViews || sourceLevel >= source->mipmapLevelCount() || sourceSlice >= source->SliceCount())
            return false;
        texture = source->newTextureViewWithPixelFormat(source->pixelFormat(), MTLTextureType2D, MTLRange{sourceLevel, 1}, MTLRange{sourceSlice, 1});
        if (texture == nullptr)
            return false;
    }
    // Also keeps the shifts below in range, since the level is now under the mip count.
    if (targetLevel >= m_Target->mipmapLevelCount() || targetSlice >= m_Target->SliceCount())
        return false;
    // A command buffer can have only one encoder open at a time. A refusal after this point leaves
    // the caller's encoder closed.
    if (commands.IsRenderEncoderOpen())
        commands.EndRenderEncoder();

    // Each level halves the size, but never below 1: a width of 1920 gives 480 at level 2, and a
    // width of 4 gives 1 at level 3.
    const int targetWidth = int(std::max(1u, m_Target->width() >> targetLevel));
    const int targetHeight = int(std::max(1u, m_Target->height() >> targetLevel));
    RectInt fitted{0, 0, targetWidth, targetHeight};
    // Measures the view if there is one, not the source.
    if (keepAspect)
        fitted = FitRectPreservingAspect(int(texture->width()), int(texture->height()), targetWidth, targetHeight);
    if (fitted.width <= 0 || fitted.height <= 0)
        return false;
    const bool coversTarget = fitted.x <= 0 && fitted.y <= 0 && fitted.width >= targetWidth && fitted.height >= targetHeight;

    MTLRenderPassDescriptor pass;
    MTLRenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[0];
    attachment.texture = m_Target;
    attachment.level = targetLevel;
    attachment.slice = targetSlice;
    // Old contents need no loading when every pixel is overwritten. Otherwise the clear paints the
    // uncovered borders opaque black; it acts on the whole level, whatever the viewport.
    attachment.loadAction = coversTarget ? MTLLoadActionDontCare : MTLLoadActionClear;
    attachment.clearColor = MTLClearColor{0, 0, 0, 1};
    attachment.storeAction = MTLStoreActionStore;
    commands.BeginRenderEncoder(pass, false);
    const std::shared_ptr<MTLRenderCommandEncoder>& encoder = commands.GetRenderEncoder();
    if (encoder == nullptr)
        return false;
    // The quad fills clip space, so the viewport alone places it. Without one, the encoder's
    // default already spans the target.
    if (!coversTarget)
        encoder->setViewport(MTLViewport{double(fitted.x), double(fitted.y), double(fitted.width), double(fitted.height), 0.0, 1.0});
    encoder->setRenderPipelineState(m_Pipeline);
    encoder->setCullMode(MTLCullModeNone);
    encoder->setVertexBuffer(m_Vertices, 0, 0);
    encoder->setFragmentTexture(texture, 0);
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, m_Indices, 0);
    commands.EndRenderEncoder();
    return true;
}
