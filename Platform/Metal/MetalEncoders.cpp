/*
 * Records what encoders are told to do and queues the memory work that follows from it on the
 * owning command buffer. The render setters build up one current state, and an accepted draw
 * stores a snapshot of it, so later changes leave earlier draws alone; dispatches snapshot their
 * bindings in the same way. Draws and dispatches are recorded but move no memory, whereas clears,
 * resolves and buffer or texture copies become closures given to AddGpuWork, which run later.
 * Ending an encoder queues the store actions of its pass before the command buffer is told that
 * the encoder is closed.
 */
#include "Platform/Metal/MetalEncoders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Base/Half.h"
#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalRuntime.h"

namespace
{
// Gives the log text for a call with two numbers, such as "setFragmentBuffers:offsets:withRange: 2
// 3" for a range of three buffers from index 2.
std::string Join(const char* call, uint64_t a, uint64_t b)
{
    return std::string(call) + " " + std::to_string(a) + " " + std::to_string(b);
}

// Clamps first, then rounds to the nearest step: 0.5 gives 127.5 and is stored as 128. Without the
// clamp 1.2 would give 306, which wraps to 50 in a byte.
uint8_t UnormByte(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    return uint8_t(std::lround(value * 255.0));
}

// Applies the sRGB curve before rounding: linear 0.5 becomes about 0.735 and is stored as 188,
// where UnormByte would store 128.
uint8_t SRGBByte(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    // Values up to 0.0031308 take the straight part of the curve, so 0.002 becomes 0.02584 and
    // byte 7; brighter ones take the power part.
    double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(encoded * 255.0));
}

// Scales to the largest number the field can hold: 5 bits have a top of 31, so 0.5 gives 15.5 and
// rounds to 16. The shift needs bits below 32; the callers here pass 1 to 16.
uint32_t UnormBits(double value, uint32_t bits)
{
    const double top = double((1u << bits) - 1);
    return uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * top));
}

// The three store helpers copy bytes instead of writing through a cast pointer, so p needs no
// alignment. The bytes land in the host's own order.
void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void StoreFloat(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Repeats one encoded texel over a whole depth plane of a level and slice, with no regard to a
// scissor or viewport. The texel size must be that of the texture's format and must not be 0, or
// the loop would not advance.
void FillImage(MTLTexture& texture, uint32_t level, uint32_t slice, uint32_t depthPlane, const uint8_t* texel, uint32_t texelBytes)
{
    uint8_t* image = texture.LevelBytes(level, slice);
    if (image == nullptr)
        return;  // memoryless: nothing to keep
    const size_t imageBytes = size_t(texture.LevelRowBytes(level)) * texture.LevelRows(level);
    // The plane is clamped to the last one of the level: plane 5 of a level 4 deep fills plane 3
    // instead of writing past the image.
    uint8_t* plane = image + imageBytes * std::min(depthPlane, texture.LevelSize(level).depth - 1);
    // The condition asks for room for a whole texel, so a remainder shorter than one is left alone
    // and the copy stays inside the plane.
    for (size_t offset = 0; offset + texelBytes <= imageBytes; offset += texelBytes)
        std::memcpy(plane + offset, texel, texelBytes);
}

// Copies a box of texel blocks between two textures of one layout.
void CopyTextureBox(MTLTexture& source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin, MTLSize size,
    MTLTexture& destination, uint32_t destinationSlice, uint32_t destinationLevel, MTLOrigin destinationOrigin)
{
    // The addresses are looked up when the work runs. A texture without memory on either side
    // makes the copy do nothing, with no report.
    const uint8_t* from = source.LevelBytes(sourceLevel, sourceSlice);
    uint8_t* to = destination.LevelBytes(destinationLevel, destinationSlice);
    if (from == nullptr || to == nullptr)
        return;
    // The source's layout serves both sides, so callers must have matched them: a resolve demands
    // equal pixel formats, and copyFromTexture equal block sizes and bytes.
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(source.pixelFormat());
    // Sizes round up to whole blocks: 10 texels in blocks 4 wide give (10 + 3) / 4 = 3 columns.
    // Rounding down would lose the partly used block at the edge of a small level.
    const uint32_t columns = (size.width + layout.blockWidth - 1) / layout.blockWidth;
    const uint32_t rows = (size.height + layout.blockHeight - 1) / layout.blockHeight;
    // Each side steps by its own pitches, since the two levels may differ in size even when the
    // box is the same.
    const size_t fromRow = source.LevelRowBytes(sourceLevel), toRow = destination.LevelRowBytes(destinationLevel);
    const size_t fromImage = fromRow * source.LevelRows(sourceLevel), toImage = toRow * destination.LevelRows(destinationLevel);
    for (uint32_t z = 0; z < size.depth; ++z)
    {
        for (uint32_t row = 0; row < rows; ++row)
        {
            // Origins are in texels for x and y and are divided down to blocks, while z counts
            // whole images. With 4x4 blocks of 8 bytes, an origin of (8, 4, 0) starts one block
            // row down and 16 bytes in.
            const uint8_t* a = from + (sourceOrigin.z + z) * fromImage + (sourceOrigin.y / layout.blockHeight + row) * fromRow + size_t(sourceOrigin.x / layout.blockWidth) * layout.blockBytes;
            uint8_t* b = to + (destinationOrigin.z + z) * toImage + (destinationOrigin.y / layout.blockHeight + row) * toRow + size_t(destinationOrigin.x / layout.blockWidth) * layout.blockBytes;
            // memmove allows the two ranges of a row to overlap, which can happen when source and
            // destination are the same texture.
            std::memmove(b, a, size_t(columns) * layout.blockBytes);
        }
    }
}

// Subtracts instead of adding offset and size, whose sum could wrap to a small number and pass.
// With a length of 100, offset 60 leaves room for 40; offset 100 is still inside for a size of 0.
bool RangeInside(uint64_t offset, uint64_t size, uint64_t length)
{
    return offset <= length && size <= length - offset;
}
}

// Writes one texel in the memory layout of the format and returns true, or returns false and
// leaves t alone for a format not listed, which turns a queued clear into nothing. The largest
// case, RGBA32Float, writes 16 bytes, so t must have that much room. Channels the format lacks are
// dropped.
bool MTLEncodeClearColor(MTLPixelFormat format, const MTLClearColor& c, uint8_t* t)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm: t[0] = UnormByte(c.alpha); return true;
    case MTLPixelFormatR8Unorm: t[0] = UnormByte(c.red); return true;
    case MTLPixelFormatR8Unorm_sRGB: t[0] = SRGBByte(c.red); return true;
    case MTLPixelFormatRG8Unorm: t[0] = UnormByte(c.red), t[1] = UnormByte(c.green); return true;
    case MTLPixelFormatRG8Unorm_sRGB: t[0] = SRGBByte(c.red), t[1] = SRGBByte(c.green); return true;
    case MTLPixelFormatRGBA8Unorm: t[0] = UnormByte(c.red), t[1] = UnormByte(c.green), t[2] = UnormByte(c.blue), t[3] = UnormByte(c.alpha); return true;
    // The sRGB curve applies to the colour channels; alpha stays linear, so alpha 0.5 is stored as
    // 128 while red 0.5 is stored as 188.
    case MTLPixelFormatRGBA8Unorm_sRGB: t[0] = SRGBByte(c.red), t[1] = SRGBByte(c.green), t[2] = SRGBByte(c.blue), t[3] = UnormByte(c.alpha); return true;
    // Blue takes byte 0 and red byte 2: opaque red is stored as 0, 0, 255, 255.
    case MTLPixelFormatBGRA8Unorm: t[0] = UnormByte(c.blue), t[1] = UnormByte(c.green), t[2] = UnormByte(c.red), t[3] = UnormByte(c.alpha); return true;
    case MTLPixelFormatBGRA8Unorm_sRGB: t[0] = SRGBByte(c.blue), t[1] = SRGBByte(c.green), t[2] = SRGBByte(c.red), t[3] = UnormByte(c.alpha); return true;
    case MTLPixelFormatR16Unorm: Store16(t, uint16_t(UnormBits(c.red, 16))); return true;
    case MTLPixelFormatRG16Unorm: Store16(t, uint16_t(UnormBits(c.red, 16))), Store16(t + 2, uint16_t(UnormBits(c.green, 16))); return true;
    case MTLPixelFormatRGBA16Unorm:
        Store16(t, uint16_t(UnormBits(c.red, 16))), Store16(t + 2, uint16_t(UnormBits(c.green, 16)));
        Store16(t + 4, uint16_t(UnormBits(c.blue, 16))), Store16(t + 6, uint16_t(UnormBits(c.alpha, 16)));
        return true;
    // Blue sits in bits 0 to 4, green in 5 to 10 and red in 11 to 15, so full red alone gives
    // 0xF800.
    case MTLPixelFormatB5G6R5Unorm: Store16(t, uint16_t(UnormBits(c.blue, 5) | UnormBits(c.green, 6) << 5 | UnormBits(c.red, 5) << 11)); return true;
    // Alpha takes the lowest four bits and red the highest, so opaque red gives 0xF00F.
    case MTLPixelFormatABGR4Unorm: Store16(t, uint16_t(UnormBits(c.alpha, 4) | UnormBits(c.blue, 4) << 4 | UnormBits(c.green, 4) << 8 | UnormBits(c.red, 4) << 12)); return true;
    // The single alpha bit is the lowest one and rounds like the other fields: alpha 0.5 sets it,
    // 0.4 does not. Opaque red gives 0xF801.
    case MTLPixelFormatA1BGR5Unorm: Store16(t, uint16_t(UnormBits(c.alpha, 1) | UnormBits(c.blue, 5) << 1 | UnormBits(c.green, 5) << 6 | UnormBits(c.red, 5) << 11)); return true;
    // Here red is lowest and the two alpha bits are on top, so opaque red gives 0xC00003FF.
    case MTLPixelFormatRGB10A2Unorm: Store32(t, UnormBits(c.red, 10) | UnormBits(c.green, 10) << 10 | UnormBits(c.blue, 10) << 20 | UnormBits(c.alpha, 2) << 30); return true;
    // The float formats take the colour without a clamp, so a clear to 4.0 keeps its value, where
    // the unorm formats store it as 1.0.
    case MTLPixelFormatR16Float: Store16(t, FloatToHalf(float(c.red))); return true;
    case MTLPixelFormatRG16Float: Store16(t, FloatToHalf(float(c.red))), Store16(t + 2, FloatToHalf(float(c.green))); return true;
    case MTLPixelFormatRGBA16Float:
        Store16(t, FloatToHalf(float(c.red))), Store16(t + 2, FloatToHalf(float(c.green)));
        Store16(t + 4, FloatToHalf(float(c.blue))), Store16(t + 6, FloatToHalf(float(c.alpha)));
        return true;
    case MTLPixelFormatR32Float: StoreFloat(t, float(c.red)); return true;
    case MTLPixelFormatRG32Float: StoreFloat(t, float(c.red)), StoreFloat(t + 4, float(c.green)); return true;
    case MTLPixelFormatRGBA32Float: StoreFloat(t, float(c.red)), StoreFloat(t + 4, float(c.green)), StoreFloat(t + 8, float(c.blue)), StoreFloat(t + 12, float(c.alpha)); return true;
    default: return false;
    }
}

// A second call is reported by Usable and goes no further, so the store actions of a pass are not
// queued twice.
void MTLCommandEncoder::endEncoding()
{
    if (!Usable("endEncoding"))
        return;
    Log("endEncoding");
    // OnEnd runs while the encoder still counts as open on its buffer, so the work it queues goes
    // in before another encoder can take its place. Setting m_Ended afterwards makes later calls
    // fail in Usable.
    OnEnd();
    m_Ended = true;
    if (MTLCommandBuffer* owner = Owner())
        owner->EndEncoder(this);
}

// Tells whether the encoder can still take a call and reports under the caller's name when it
// cannot. The blit methods use Owner() without a null test of their own and depend on a true
// answer from here.
bool MTLCommandEncoder::Usable(const char* call)
{
    if (m_Ended)
    {
        MetalReportValidationError(std::string(call) + ": the encoder has ended");
        return false;
    }
    if (Owner() == nullptr)
    {
        MetalReportValidationError(std::string(call) + ": the command buffer is gone");
        return false;
    }
    return true;
}

// Compares just the start of the logged text, so choose the prefix with care: "drawPrimitives:"
// also counts indirect draws, and "drawPrimitives: 3" also counts a draw of 36 vertices.
size_t MTLCommandEncoder::CountCalls(const std::string& prefix) const
{
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(), [&prefix](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; }));
}

// Tests whether the attachments can be rendered to together and gives the first problem found;
// reason may be null. Colour slots go first, then depth, then stencil, and the first one with a
// texture sets the size and sample count that the others must match.
bool MTLRenderCommandEncoder::CheckPass(const MTLRenderPassDescriptor& pass, std::string* reason)
{
    auto fail = [reason](const char* text) {
        if (reason != nullptr)
            *reason = text;
        return false;
    };
    uint32_t width = 0, height = 0, samples = 0;
    auto check = [&](const MTLRenderPassAttachmentDescriptor& a, bool color) -> const char* {
        // An empty slot is no problem in itself. A pass made up of empty slots is caught at the
        // end, because width is then still 0.
        if (a.texture == nullptr)
            return nullptr;
        const MTLTexture& t = *a.texture;
        if ((t.usage() & MTLTextureUsageRenderTarget) == 0)
            return "an attachment texture without render-target usage";
        // The two flags have to differ: a colour slot needs a format that is neither depth nor
        // stencil, and the other slots need one that is. Equal flags therefore mean the wrong
        // kind.
        if (color == MTLIsDepthOrStencilFormat(t.pixelFormat()))
            return "an attachment of the wrong kind of pixel format";
        if (a.level >= t.mipmapLevelCount() || a.slice >= t.SliceCount())
            return "an attachment level or slice out of range";
        // The size compared is that of the attached level: level 1 of a 512x512 texture goes
        // together with level 0 of a 256x256 one.
        const MTLSize size = t.LevelSize(a.level);
        if (width == 0)
            width = size.width, height = size.height, samples = t.sampleCount();
        else if (width != size.width || height != size.height || samples != t.sampleCount())
            return "attachments of different sizes or sample counts";
        // Memoryless storage keeps nothing outside the pass, so there is nothing to load and
        // nowhere to store. A plain multisample resolve passes this test, as it does not ask to
        // keep the attachment itself.
        if (t.storageMode() == MTLStorageModeMemoryless && (a.loadAction == MTLLoadActionLoad || a.storeAction == MTLStoreActionStore || a.storeAction == MTLStoreActionStoreAndMultisampleResolve))
            return "a memoryless attachment is loaded or stored";
        // Applies whenever a resolve texture is given, even if the store action does not resolve.
        if (a.resolveTexture != nullptr && a.resolveTexture->sampleCount() != 1)
            return "a resolve texture with several samples";
        const bool resolving = a.storeAction == MTLStoreActionMultisampleResolve || a.storeAction == MTLStoreActionStoreAndMultisampleResolve;
        if (resolving && (a.resolveTexture == nullptr || t.sampleCount() == 1))
            return "a resolve store action without a multisample texture and a resolve texture";
        return nullptr;
    };
    for (const MTLRenderPassColorAttachmentDescriptor& color : pass.colorAttachments)
    {
        if (const char* problem = check(color, true))
            return fail(problem);
    }
    if (const char* problem = check(pass.depthAttachment, false))
        return fail(problem);
    if (const char* problem = check(pass.stencilAttachment, false))
        return fail(problem);
    if (width == 0)
        return fail("a pass without attachments");
    return true;
}

// Queues a fill for attachments with a clear load action; any other load action queues nothing and
// leaves the memory as it was. The closures hold copies of the attachment, texture reference
// included, so the descriptor may go away before the work runs.
void MTLRenderCommandEncoder::QueueLoadActions(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass)
{
    for (const MTLRenderPassColorAttachmentDescriptor& a : pass.colorAttachments)
    {
        if (a.texture == nullptr || a.loadAction != MTLLoadActionClear)
            continue;
        owner.AddGpuWork([a] {
            // Room for the largest texel MTLEncodeClearColor writes. It returns false for an
            // unlisted format, and the image is then left untouched.
            uint8_t texel[16];
            if (MTLEncodeClearColor(a.texture->pixelFormat(), a.clearColor, texel))
                FillImage(*a.texture, a.level, a.slice, a.depthPlane, texel, MTLGetPixelFormatLayout(a.texture->pixelFormat()).blockBytes);
        });
    }
    const MTLRenderPassDepthAttachmentDescriptor& depth = pass.depthAttachment;
    if (depth.texture != nullptr && depth.loadAction == MTLLoadActionClear)
    {
        owner.AddGpuWork([depth] {
            uint8_t texel[8] = {};
            StoreFloat(texel, float(depth.clearDepth));
            // The stencil half of a combined format is the stencil attachment's.
            FillImage(*depth.texture, depth.level, depth.slice, depth.depthPlane, texel, MTLGetPixelFormatLayout(depth.texture->pixelFormat()).blockBytes);
        });
    }
    const MTLRenderPassStencilAttachmentDescriptor& stencil = pass.stencilAttachment;
    // Keeps this fill to pure Stencil8 textures, whose texels are one byte. Filling a combined
    // format byte by byte would overwrite its depth as well.
    if (stencil.texture != nullptr && stencil.loadAction == MTLLoadActionClear && stencil.texture->pixelFormat() == MTLPixelFormatStencil8)
    {
        owner.AddGpuWork([stencil] {
            // The low 8 bits of the clear value are kept: 255 stays 255 and 256 becomes 0.
            uint8_t texel = uint8_t(stencil.clearStencil);
            FillImage(*stencil.texture, stencil.level, stencil.slice, stencil.depthPlane, &texel, 1);
        });
    }
}

// Runs when a render or parallel encoder ends, on the pass as it stands then, so store actions
// changed during encoding count. Plain store and don't-care queue nothing, since the attachment's
// memory already holds what it holds; the resolving actions queue a copy.
void MTLRenderCommandEncoder::QueueStoreActions(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass)
{
    auto resolve = [&owner](const MTLRenderPassAttachmentDescriptor& a, const char* which) {
        if (a.texture == nullptr)
            return;
        // An unknown action may stand while encoding but has to be replaced by one of the store
        // action setters before the end. One left over is reported and skipped, and the remaining
        // attachments are still handled.
        if (a.storeAction == MTLStoreActionUnknown)
        {
            MetalReportValidationError(std::string("endEncoding: the ") + which + " store action is still unknown");
            return;
        }
        const bool resolving = a.storeAction == MTLStoreActionMultisampleResolve || a.storeAction == MTLStoreActionStoreAndMultisampleResolve;
        if (!resolving || a.resolveTexture == nullptr)
            return;
        // Every sample of a pixel holds the same value, so resolving copies the pixels.
        owner.AddGpuWork([a] {
            const MTLSize size = a.texture->LevelSize(a.level);
            // Covers the full width and height of the level but one plane in depth; the origins
            // below pick the plane on each side.
            MTLSize box{size.width, size.height, 1};
            // CopyTextureBox moves raw blocks without converting them, so the copy needs equal
            // formats.
            if (a.resolveTexture->pixelFormat() == a.texture->pixelFormat())
                CopyTextureBox(*a.texture, a.slice, a.level, MTLOrigin{0, 0, a.depthPlane}, box, *a.resolveTexture, a.resolveSlice, a.resolveLevel, MTLOrigin{0, 0, a.resolveDepthPlane});
        });
    };
    for (uint32_t i = 0; i < 8; ++i)
        resolve(pass.colorAttachments[i], "colour");
    resolve(pass.depthAttachment, "depth");
    resolve(pass.stencilAttachment, "stencil");
}

MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass) : MTLCommandEncoder(owner), m_Pass(pass)
{
}

// An encoder handed out by a parallel encoder does not own the actions of its pass. The parallel
// encoder queues them once when it ends; without this test each of its encoders would queue the
// same resolves again.
void MTLRenderCommandEncoder::OnEnd()
{
    if (!m_OwnsActions)
        return;
    if (MTLCommandBuffer* owner = Owner())
        QueueStoreActions(*owner, m_Pass);
}

// Like the setters after it, this changes the current state and affects draws made from now on. A
// null pipeline is accepted here and refused by the next draw.
void MTLRenderCommandEncoder::setRenderPipelineState(const MTLRenderPipelineStateRef& pipeline)
{
    if (!Usable("setRenderPipelineState:"))
        return;
    Log("setRenderPipelineState:");
    m_State.pipeline = pipeline;
}

void MTLRenderCommandEncoder::setDepthStencilState(const MTLDepthStencilStateRef& state)
{
    if (!Usable("setDepthStencilState:"))
        return;
    Log("setDepthStencilState:");
    m_State.depthStencil = state;
}

// The value becomes part of the logged text, so CountCalls can look for a reference value as well
// as for the call.
void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (!Usable("setStencilReferenceValue:"))
        return;
    Log("setStencilReferenceValue: " + std::to_string(value));
    m_State.stencilReference = value;
}

// The log gets the name of the call without its numbers; the viewport itself shows in the records
// of later draws.
void MTLRenderCommandEncoder::setViewport(const MTLViewport& viewport)
{
    if (!Usable("setViewport:"))
        return;
    Log("setViewport:");
    m_State.viewport = viewport;
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    if (!Usable("setCullMode:"))
        return;
    Log("setCullMode: " + std::to_string(mode));
    m_State.cullMode = mode;
}

void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    if (!Usable("setFrontFacingWinding:"))
        return;
    Log("setFrontFacingWinding: " + std::to_string(winding));
    m_State.frontFacingWinding = winding;
}

void MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    if (!Usable("setDepthBias:slopeScale:clamp:"))
        return;
    Log("setDepthBias:slopeScale:clamp:");
    m_State.depthBias = depthBias;
    m_State.depthSlopeScale = slopeScale;
    m_State.depthBiasClamp = clamp;
}

void MTLRenderCommandEncoder::setDepthClipMode(MTLDepthClipMode mode)
{
    // Whether the system has the method at all is tested before the state of the encoder, so where
    // it is missing the report says so even for an encoder that has ended. The state then keeps
    // its previous clip mode.
    if (!MetalProtocolHasMethod("MTLRenderCommandEncoder", "setDepthClipMode:"))
    {
        MetalReportValidationError("setDepthClipMode: is not available on this system");
        return;
    }
    if (!Usable("setDepthClipMode:"))
        return;
    Log("setDepthClipMode: " + std::to_string(mode));
    m_State.depthClipMode = mode;
}

void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    if (!Usable("setTriangleFillMode:"))
        return;
    Log("setTriangleFillMode: " + std::to_string(mode));
    m_State.triangleFillMode = mode;
}

void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& rect)
{
    if (!Usable("setScissorRect:"))
        return;
    Log("setScissorRect:");
    m_State.scissor = rect;
}

// The common path of the single-buffer, offset and bytes setters of both stages; call is the name
// used in reports and in the log. A refused call changes no binding. A null buffer is accepted,
// and its offset is then not checked.
bool MTLRenderCommandEncoder::SetBuffer(MTLStageBindings& stage, const MTLBufferRef& buffer, uint32_t offset, uint32_t index, const char* call)
{
    if (!Usable(call))
        return false;
    if (index > kMTLMaxBufferIndex)
    {
        MetalReportValidationError(std::string(call) + ": buffer index above 30");
        return false;
    }
    // An offset equal to the length is accepted: for a buffer of 256 bytes, 256 passes and 257 is
    // refused.
    if (buffer != nullptr && offset > buffer->length())
    {
        MetalReportValidationError(std::string(call) + ": offset past the end of the buffer");
        return false;
    }
    Log(Join(call, offset, index));
    // The new binding is built whole before the slot is written. That matters to the offset
    // setters, whose buffer argument refers to this very slot.
    stage.buffers[index] = MTLBoundBuffer{buffer, offset};
    return true;
}

void MTLRenderCommandEncoder::setVertexBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index) { SetBuffer(m_State.vertex, buffer, offset, index, "setVertexBuffer:offset:atIndex:"); }
void MTLRenderCommandEncoder::setFragmentBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index) { SetBuffer(m_State.fragment, buffer, offset, index, "setFragmentBuffer:offset:atIndex:"); }

// Binds the buffer already in the slot again with the new offset, so the offset is checked against
// that buffer's length.
void MTLRenderCommandEncoder::setVertexBufferOffset(uint32_t offset, uint32_t index)
{
    // The index is tested before the table is read with it. A bad one goes on with a null buffer,
    // so that SetBuffer makes the report.
    if (index <= kMTLMaxBufferIndex)
        SetBuffer(m_State.vertex, m_State.vertex.buffers[index].buffer, offset, index, "setVertexBufferOffset:atIndex:");
    else
        SetBuffer(m_State.vertex, nullptr, offset, index, "setVertexBufferOffset:atIndex:");
}

void MTLRenderCommandEncoder::setFragmentBufferOffset(uint32_t offset, uint32_t index)
{
    if (index <= kMTLMaxBufferIndex)
        SetBuffer(m_State.fragment, m_State.fragment.buffers[index].buffer, offset, index, "setFragmentBufferOffset:atIndex:");
    else
        SetBuffer(m_State.fragment, nullptr, offset, index, "setFragmentBufferOffset:atIndex:");
}

// Neither tests Usable nor logs; both callers do that, and they log after a success. The two
// arrays must hold range.length entries each, and a length of 0 succeeds without binding anything.
bool MTLRenderCommandEncoder::SetBuffers(MTLStageBindings& stage, const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range, const char* call)
{
    // Checked whole first: a refused range binds nothing.
    for (uint32_t i = 0; i < range.length; ++i)
    {
        // With location 29 and length 3 the third entry would be index 31, so the call is refused
        // before slots 29 and 30 have changed.
        if (range.location + i > kMTLMaxBufferIndex)
        {
            MetalReportValidationError(std::string(call) + ": buffer index above 30");
            return false;
        }
        if (buffers[i] != nullptr && offsets[i] > buffers[i]->length())
        {
            MetalReportValidationError(std::string(call) + ": offset past the end of the buffer");
            return false;
        }
    }
    for (uint32_t i = 0; i < range.length; ++i)
        stage.buffers[range.location + i] = MTLBoundBuffer{buffers[i], offsets[i]};
    return true;
}

void MTLRenderCommandEncoder::setVertexBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range)
{
    if (!Usable("setVertexBuffers:offsets:withRange:"))
        return;
    if (SetBuffers(m_State.vertex, buffers, offsets, range, "setVertexBuffers:offsets:withRange:"))
        Log(Join("setVertexBuffers:offsets:withRange:", range.location, range.length));
}

void MTLRenderCommandEncoder::setFragmentBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range)
{
    if (!Usable("setFragmentBuffers:offsets:withRange:"))
        return;
    if (SetBuffers(m_State.fragment, buffers, offsets, range, "setFragmentBuffers:offsets:withRange:"))
        Log(Join("setFragmentBuffers:offsets:withRange:", range.location, range.length));
}

// Copies the bytes at once into a buffer of its own, so the caller may reuse its memory after the
// call and draws recorded earlier keep the bytes they were given. The buffer is then bound like
// any other, at offset 0, and SetBuffer does the checks.
void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, uint32_t length, uint32_t index)
{
    MTLBufferRef copy = std::make_shared<MTLBuffer>(length, 0);
    if (bytes != nullptr && length != 0)
        std::memcpy(copy->contents(), bytes, length);
    SetBuffer(m_State.vertex, copy, 0, index, "setVertexBytes:length:atIndex:");
}

void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, uint32_t length, uint32_t index)
{
    // Made directly and not through the device, so these small buffers do not show in
    // MTLDevice::BuffersMade.
    MTLBufferRef copy = std::make_shared<MTLBuffer>(length, 0);
    if (bytes != nullptr && length != 0)
        std::memcpy(copy->contents(), bytes, length);
    SetBuffer(m_State.fragment, copy, 0, index, "setFragmentBytes:length:atIndex:");
}

// Checks the index and fills the slot; testing Usable and logging are left to the callers. A null
// texture is accepted and empties the slot.
bool MTLRenderCommandEncoder::SetTexture(MTLStageBindings& stage, const MTLTextureRef& texture, uint32_t index, const char* call)
{
    if (index > kMTLMaxTextureIndex)
    {
        MetalReportValidationError(std::string(call) + ": texture index out of range");
        return false;
    }
    stage.textures[index] = texture;
    return true;
}

bool MTLRenderCommandEncoder::SetSampler(MTLStageBindings& stage, const MTLSamplerStateRef& sampler, uint32_t index, const char* call)
{
    if (index > kMTLMaxSamplerIndex)
    {
        MetalReportValidationError(std::string(call) + ": sampler index above 15");
        return false;
    }
    stage.samplers[index] = sampler;
    return true;
}

void MTLRenderCommandEncoder::setVertexTexture(const MTLTextureRef& texture, uint32_t index)
{
    // The order of the tests matters: an ended encoder gives one report and its bindings stay as
    // they are, and the call is logged once the slot has been set.
    if (Usable("setVertexTexture:atIndex:") && SetTexture(m_State.vertex, texture, index, "setVertexTexture:atIndex:"))
        Log("setVertexTexture:atIndex: " + std::to_string(index));
}

void MTLRenderCommandEncoder::setFragmentTexture(const MTLTextureRef& texture, uint32_t index)
{
    if (Usable("setFragmentTexture:atIndex:") && SetTexture(m_State.fragment, texture, index, "setFragmentTexture:atIndex:"))
        Log("setFragmentTexture:atIndex: " + std::to_string(index));
}

// Unlike the buffer ranges, this range is not checked as a whole. Each texture is checked and
// bound by itself, so those with a valid index are bound even when later ones are reported.
void MTLRenderCommandEncoder::setVertexTextures(const MTLTextureRef* textures, MTLRange range)
{
    if (!Usable("setVertexTextures:withRange:"))
        return;
    Log(Join("setVertexTextures:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        SetTexture(m_State.vertex, textures[i], range.location + i, "setVertexTextures:withRange:");
}

void MTLRenderCommandEncoder::setFragmentTextures(const MTLTextureRef* textures, MTLRange range)
{
    if (!Usable("setFragmentTextures:withRange:"))
        return;
    Log(Join("setFragmentTextures:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        SetTexture(m_State.fragment, textures[i], range.location + i, "setFragmentTextures:withRange:");
}

void MTLRenderCommandEncoder::setVertexSamplerState(const MTLSamplerStateRef& sampler, uint32_t index)
{
    if (Usable("setVertexSamplerState:atIndex:") && SetSampler(m_State.vertex, sampler, index, "setVertexSamplerState:atIndex:"))
        Log("setVertexSamplerState:atIndex: " + std::to_string(index));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(const MTLSamplerStateRef& sampler, uint32_t index)
{
    if (Usable("setFragmentSamplerState:atIndex:") && SetSampler(m_State.fragment, sampler, index, "setFragmentSamplerState:atIndex:"))
        Log("setFragmentSamplerState:atIndex: " + std::to_string(index));
}

// Handles samplers one at a time as well: with location 14 and length 3, slots 14 and 15 are bound
// and index 16 is reported. The call is logged before the loop, whatever the loop finds.
void MTLRenderCommandEncoder::setVertexSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range)
{
    if (!Usable("setVertexSamplerStates:withRange:"))
        return;
    Log(Join("setVertexSamplerStates:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        SetSampler(m_State.vertex, samplers[i], range.location + i, "setVertexSamplerStates:withRange:");
}

void MTLRenderCommandEncoder::setFragmentSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range)
{
    if (!Usable("setFragmentSamplerStates:withRange:"))
        return;
    Log(Join("setFragmentSamplerStates:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        SetSampler(m_State.fragment, samplers[i], range.location + i, "setFragmentSamplerStates:withRange:");
}

// The last step of all the draw methods: compares the snapshot with the pass, then logs and keeps
// it. The first rule broken is reported and ends the call, so a refused draw leaves neither a log
// entry nor a record.
void MTLRenderCommandEncoder::Draw(MTLDrawRecord record, const char* call)
{
    if (!Usable(call))
        return;
    auto fail = [call](const std::string& text) { MetalReportValidationError(std::string(call) + ": " + text); };
    if (record.pipeline == nullptr)
        return fail("no render pipeline state is set");
    const MTLRenderPipelineDescriptor& p = record.pipeline->descriptor();
    uint32_t samples = 0;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const MTLTextureRef& texture = m_Pass.colorAttachments[i].texture;
        // An empty slot counts as the invalid format. All eight slots are compared, so a pipeline
        // that names a format for a slot the pass leaves empty is refused, and so is the reverse.
        const MTLPixelFormat attached = texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
        if (attached != p.colorPixelFormats[i])
            return fail("the pipeline's colour format " + std::to_string(i) + " differs from the attachment's");
        // The last colour texture found decides, which is enough for a pass that CheckPass
        // accepted, as its attachments share one sample count.
        if (texture != nullptr)
            samples = texture->sampleCount();
    }
    const MTLTextureRef& depth = m_Pass.depthAttachment.texture;
    if ((depth != nullptr ? depth->pixelFormat() : MTLPixelFormatInvalid) != p.depthAttachmentPixelFormat)
        return fail("the pipeline's depth format differs from the attachment's");
    const MTLTextureRef& stencil = m_Pass.stencilAttachment.texture;
    if ((stencil != nullptr ? stencil->pixelFormat() : MTLPixelFormatInvalid) != p.stencilAttachmentPixelFormat)
        return fail("the pipeline's stencil format differs from the attachment's");
    // A pass without colour takes its count from the depth texture. A count still at 0 means there
    // was neither, and the comparison is skipped.
    if (samples == 0 && depth != nullptr)
        samples = depth->sampleCount();
    if (samples != 0 && samples != p.sampleCount)
        return fail("the pipeline's sample count differs from the attachments'");
    if (record.indexed)
    {
        const uint32_t indexBytes = record.indexType == MTLIndexTypeUInt16 ? 2 : 4;
        // The offset is in bytes and must be a multiple of the index size. For example, 36 indices
        // of 2 bytes at offset 128 take bytes 128 to 199, so the buffer must be at least 200 long.
        // The product is made in 64 bits so that a large count cannot wrap.
        if (record.indexBuffer == nullptr || record.indexBufferOffset % indexBytes != 0 || !RangeInside(record.indexBufferOffset, uint64_t(record.count) * indexBytes, record.indexBuffer->length()))
            return fail("the indices lie outside the index buffer or are misaligned");
    }
    // Logs the count and the instance count, as in "drawIndexedPrimitives: 36 1". This has to come
    // before the record is moved into the list below.
    Log(std::string(call) + " " + std::to_string(record.count) + " " + std::to_string(record.instanceCount));
    m_Draws.push_back(std::move(record));
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType primitive, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount, uint32_t baseInstance)
{
    // Works on a copy of the current state, so the numbers of this draw do not carry over into the
    // next one.
    MTLDrawRecord record = m_State;
    record.primitive = primitive, record.indexed = false;
    record.vertexStart = vertexStart, record.count = vertexCount, record.instanceCount = instanceCount, record.baseInstance = baseInstance;
    Draw(std::move(record), "drawPrimitives:");
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType primitive, uint32_t indexCount, MTLIndexType indexType, const MTLBufferRef& indexBuffer, uint32_t indexBufferOffset,
    uint32_t instanceCount, int32_t baseVertex, uint32_t baseInstance)
{
    // The index count goes into the same field as a vertex count; Draw multiplies it by the index
    // size to check the range in the index buffer.
    MTLDrawRecord record = m_State;
    record.primitive = primitive, record.indexed = true, record.count = indexCount, record.indexType = indexType;
    record.indexBuffer = indexBuffer, record.indexBufferOffset = indexBufferOffset;
    record.instanceCount = instanceCount, record.baseVertex = baseVertex, record.baseInstance = baseInstance;
    Draw(std::move(record), "drawIndexedPrimitives:");
}

// Keeps the buffer for the patch draws that follow. Null is accepted here; drawPatches refuses to
// go on without a buffer once a pipeline is set.
void MTLRenderCommandEncoder::setTessellationFactorBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t instanceStride)
{
    if (!Usable("setTessellationFactorBuffer:offset:instanceStride:"))
        return;
    Log(Join("setTessellationFactorBuffer:offset:instanceStride:", offset, instanceStride));
    m_State.tessellationFactorBuffer = buffer;
    m_State.tessellationFactorOffset = offset;
    m_State.tessellationFactorInstanceStride = instanceStride;
}

void MTLRenderCommandEncoder::setTessellationFactorScale(float scale)
{
    if (!Usable("setTessellationFactorScale:"))
        return;
    Log("setTessellationFactorScale:");
    m_State.tessellationFactorScale = scale;
}

void MTLRenderCommandEncoder::drawPatches(uint32_t controlPoints, uint32_t patchStart, uint32_t patchCount, const MTLBufferRef& patchIndexBuffer,
    uint32_t patchIndexBufferOffset, uint32_t instanceCount, uint32_t baseInstance)
{
    const char* call = "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";
    if (!Usable(call))
        return;
    // A missing pipeline is left for Draw to report. The two tests below therefore pass over it,
    // which keeps it to a single report.
    const MTLFunctionRef vertex = m_State.pipeline != nullptr ? m_State.pipeline->descriptor().vertexFunction : nullptr;
    if (m_State.pipeline != nullptr && (vertex == nullptr || vertex->patchType() == MTLPatchTypeNone))
        return MetalReportValidationError(std::string(call) + ": the pipeline's vertex function takes no patches");
    if (m_State.pipeline != nullptr && m_State.tessellationFactorBuffer == nullptr)
        return MetalReportValidationError(std::string(call) + ": no tessellation factor buffer is set");
    // The patch indices use the same record fields as the vertex indices of an indexed draw; the
    // patches flag tells the two apart.
    MTLDrawRecord record = m_State;
    record.patches = true;
    record.controlPointCount = controlPoints, record.patchStart = patchStart, record.count = patchCount;
    record.indexBuffer = patchIndexBuffer, record.indexBufferOffset = patchIndexBufferOffset;
    record.instanceCount = instanceCount, record.baseInstance = baseInstance;
    // Logged under a shorter name than the one used in the reports above, so a search in the log
    // has to start with "drawPatches:".
    Draw(std::move(record), "drawPatches:");
}

namespace
{
// Checks that the arguments, counted in 32-bit words, lie in the buffer at a multiple of 4 bytes.
// Five words at offset 16 need a buffer of at least 36 bytes. The sum is made in 64 bits, so a
// large offset cannot wrap, and a misaligned offset gets the same report as one out of range.
bool IndirectArgumentsFit(const MTLBufferRef& buffer, uint32_t offset, uint32_t words, const char* call)
{
    if (buffer != nullptr && offset % 4 == 0 && uint64_t(offset) + words * 4u <= buffer->length())
        return true;
    MetalReportValidationError(std::string(call) + (buffer == nullptr ? ": no indirect buffer" : ": the indirect arguments lie outside the buffer"));
    return false;
}
}

void MTLRenderCommandEncoder::drawPrimitivesIndirect(MTLPrimitiveType primitive, const MTLBufferRef& indirectBuffer, uint32_t indirectBufferOffset)
{
    const char* call = "drawPrimitives:indirectBuffer:indirectBufferOffset:";
    // Metal's arguments for a plain indirect draw are four words: vertex count, instance count,
    // first vertex and base instance. They are not read here; the record keeps the buffer and the
    // offset.
    if (!IndirectArgumentsFit(indirectBuffer, indirectBufferOffset, 4, call))
        return;
    MTLDrawRecord record = m_State;
    record.primitive = primitive, record.indexed = false;
    record.indirectBuffer = indirectBuffer, record.indirectBufferOffset = indirectBufferOffset;
    Draw(std::move(record), call);
}

void MTLRenderCommandEncoder::drawIndexedPrimitivesIndirect(MTLPrimitiveType primitive, MTLIndexType indexType, const MTLBufferRef& indexBuffer, uint32_t indexBufferOffset,
    const MTLBufferRef& indirectBuffer, uint32_t indirectBufferOffset)
{
    const char* call = "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";
    // An indexed indirect draw has five words, because a base vertex is added. This test comes
    // before the one for an ended encoder, which Draw makes.
    if (!IndirectArgumentsFit(indirectBuffer, indirectBufferOffset, 5, call))
        return;
    MTLDrawRecord record = m_State;
    record.primitive = primitive, record.indexed = true, record.indexType = indexType;
    record.indexBuffer = indexBuffer, record.indexBufferOffset = indexBufferOffset;
    record.indirectBuffer = indirectBuffer, record.indirectBufferOffset = indirectBufferOffset;
    Draw(std::move(record), call);
}

// Changes the encoder's own copy of the pass, which QueueStoreActions reads at the end. An index
// of 8 or more is ignored without a report. On an encoder made by a parallel encoder the change
// has no effect on the resolves, as it does not own the actions.
void MTLRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, uint32_t index)
{
    if (!Usable("setColorStoreAction:atIndex:") || index >= 8)
        return;
    Log("setColorStoreAction:atIndex: " + std::to_string(action) + " " + std::to_string(index));
    m_Pass.colorAttachments[index].storeAction = action;
}

void MTLRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (!Usable("setDepthStoreAction:"))
        return;
    Log("setDepthStoreAction: " + std::to_string(action));
    m_Pass.depthAttachment.storeAction = action;
}

void MTLRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (!Usable("setStencilStoreAction:"))
        return;
    Log("setStencilStoreAction: " + std::to_string(action));
    m_Pass.stencilAttachment.storeAction = action;
}

MTLParallelRenderCommandEncoder::MTLParallelRenderCommandEncoder(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass) : MTLCommandEncoder(owner), m_Pass(pass)
{
}

// Makes an encoder for a part of the pass. It gets a copy of the pass as it is now, so its draws
// are checked against the same attachments.
MTLRenderCommandEncoderRef MTLParallelRenderCommandEncoder::renderCommandEncoder()
{
    if (!Usable("renderCommandEncoder"))
        return nullptr;
    Log("renderCommandEncoder");
    MTLRenderCommandEncoderRef encoder = std::make_shared<MTLRenderCommandEncoder>(*Owner(), m_Pass);
    // Set before the encoder is handed out, so that its end leaves the store actions to this
    // parallel encoder.
    encoder->m_OwnsActions = false;
    // Kept so that OnEnd can tell whether all of them have ended.
    m_Subencoders.push_back(encoder);
    return encoder;
}

// Here the action counts for the whole pass, whichever encoder drew into it. Unlike the method of
// the render encoder, this one leaves no log entry.
void MTLParallelRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, uint32_t index)
{
    if (Usable("setColorStoreAction:atIndex:") && index < 8)
        m_Pass.colorAttachments[index].storeAction = action;
}

void MTLParallelRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (Usable("setDepthStoreAction:"))
        m_Pass.depthAttachment.storeAction = action;
}

void MTLParallelRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (Usable("setStencilStoreAction:"))
        m_Pass.stencilAttachment.storeAction = action;
}

// The render encoders must be ended before the parallel one. Each one still open gives a report,
// but the store actions are queued all the same.
void MTLParallelRenderCommandEncoder::OnEnd()
{
    for (const MTLRenderCommandEncoderRef& encoder : m_Subencoders)
    {
        if (!encoder->IsEnded())
            MetalReportValidationError("endEncoding: a render encoder of the parallel encoder is still open");
    }
    if (MTLCommandBuffer* owner = Owner())
        MTLRenderCommandEncoder::QueueStoreActions(*owner, m_Pass);
}

void MTLComputeCommandEncoder::setComputePipelineState(const MTLComputePipelineStateRef& pipeline)
{
    if (!Usable("setComputePipelineState:"))
        return;
    Log("setComputePipelineState:");
    m_Pipeline = pipeline;
}

// setBufferOffset and setBytes come through here as well, so they appear in the log as
// "setBuffer:offset:atIndex:" and share its index check.
void MTLComputeCommandEncoder::setBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index)
{
    if (!Usable("setBuffer:offset:atIndex:"))
        return;
    if (index > kMTLMaxBufferIndex)
    {
        MetalReportValidationError("setBuffer:offset:atIndex:: buffer index above 30");
        return;
    }
    Log(Join("setBuffer:offset:atIndex:", offset, index));
    m_Bindings.buffers[index] = MTLBoundBuffer{buffer, offset};
}

void MTLComputeCommandEncoder::setBufferOffset(uint32_t offset, uint32_t index)
{
    // The table is read only for an index inside it; a larger one is passed on with null, and
    // setBuffer reports it.
    setBuffer(index <= kMTLMaxBufferIndex ? m_Bindings.buffers[index].buffer : nullptr, offset, index);
}

void MTLComputeCommandEncoder::setBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range)
{
    if (!Usable("setBuffers:offsets:withRange:"))
        return;
    // The range is refused as a whole before anything is bound: location 29 with length 2 ends at
    // 31 and fits, while length 3 ends at 32 and does not.
    if (range.location + range.length > kMTLMaxBufferIndex + 1)
    {
        MetalReportValidationError("setBuffers:offsets:withRange:: buffer index above 30");
        return;
    }
    Log(Join("setBuffers:offsets:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        m_Bindings.buffers[range.location + i] = MTLBoundBuffer{buffers[i], offsets[i]};
}

// Takes its own copy of the bytes, so the caller's memory is free again on return and an earlier
// dispatch keeps the bytes it was recorded with.
void MTLComputeCommandEncoder::setBytes(const void* bytes, uint32_t length, uint32_t index)
{
    MTLBufferRef copy = std::make_shared<MTLBuffer>(length, 0);
    if (bytes != nullptr && length != 0)
        std::memcpy(copy->contents(), bytes, length);
    setBuffer(copy, 0, index);
}

void MTLComputeCommandEncoder::setTexture(const MTLTextureRef& texture, uint32_t index)
{
    if (!Usable("setTexture:atIndex:"))
        return;
    if (index > kMTLMaxTextureIndex)
    {
        MetalReportValidationError("setTexture:atIndex:: texture index out of range");
        return;
    }
    Log("setTexture:atIndex: " + std::to_string(index));
    m_Bindings.textures[index] = texture;
}

void MTLComputeCommandEncoder::setTextures(const MTLTextureRef* textures, MTLRange range)
{
    if (!Usable("setTextures:withRange:"))
        return;
    // A range that does not fit binds nothing, where the render encoder's texture ranges bind the
    // entries that do. The sum is made in 64 bits so that a large location cannot wrap round to a
    // valid one.
    if (uint64_t(range.location) + range.length > kMTLMaxTextureIndex + 1)
    {
        MetalReportValidationError("setTextures:withRange:: texture index out of range");
        return;
    }
    Log(Join("setTextures:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        m_Bindings.textures[range.location + i] = textures[i];
}

void MTLComputeCommandEncoder::setSamplerState(const MTLSamplerStateRef& sampler, uint32_t index)
{
    if (!Usable("setSamplerState:atIndex:"))
        return;
    if (index > kMTLMaxSamplerIndex)
    {
        MetalReportValidationError("setSamplerState:atIndex:: sampler index above 15");
        return;
    }
    Log("setSamplerState:atIndex: " + std::to_string(index));
    m_Bindings.samplers[index] = sampler;
}

void MTLComputeCommandEncoder::setSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range)
{
    if (!Usable("setSamplerStates:withRange:"))
        return;
    // Location 14 with length 2 ends at 16, the size of the table, and passes; length 3 is refused
    // and leaves slots 14 and 15 as they were.
    if (uint64_t(range.location) + range.length > kMTLMaxSamplerIndex + 1)
    {
        MetalReportValidationError("setSamplerStates:withRange:: sampler index above 15");
        return;
    }
    Log(Join("setSamplerStates:withRange:", range.location, range.length));
    for (uint32_t i = 0; i < range.length; ++i)
        m_Bindings.samplers[range.location + i] = samplers[i];
}

// Completes the record with the pipeline and the bindings of this moment, so changes made
// afterwards affect later dispatches alone. False means it was reported and not recorded.
bool MTLComputeCommandEncoder::Dispatch(MTLDispatchRecord record, const char* call)
{
    if (!Usable(call))
        return false;
    if (m_Pipeline == nullptr)
    {
        MetalReportValidationError(std::string(call) + ": no compute pipeline state is set");
        return false;
    }
    const MTLSize& threads = record.threadsPerThreadgroup;
    // The first factor is widened so that the product cannot wrap at 32 bits: 65536 x 65536 x 1
    // would otherwise come out as 0. With a limit of 512, 8x8x8 just passes and 16x8x8 is refused.
    // Zero sizes need their own tests, since their product of 0 is below the limit.
    if (uint64_t(threads.width) * threads.height * threads.depth > m_Pipeline->maxTotalThreadsPerThreadgroup() || threads.width == 0 || threads.height == 0 || threads.depth == 0)
    {
        MetalReportValidationError(std::string(call) + ": threads per threadgroup out of range");
        return false;
    }
    record.pipeline = m_Pipeline;
    record.bindings = m_Bindings;
    Log(call);
    m_Dispatches.push_back(std::move(record));
    return true;
}

// The region stays in force until it is set again; dispatchThreadgroups copies it into its record.
void MTLComputeCommandEncoder::setStageInRegion(const MTLRegion& region)
{
    if (!Usable("setStageInRegion:"))
        return;
    Log("setStageInRegion:");
    m_StageInRegion = region;
}

void MTLComputeCommandEncoder::dispatchThreadgroups(MTLSize threadgroups, MTLSize threadsPerThreadgroup)
{
    MTLDispatchRecord record;
    record.stageInRegion = m_StageInRegion;
    record.threadgroups = threadgroups, record.threadsPerThreadgroup = threadsPerThreadgroup;
    Dispatch(std::move(record), "dispatchThreadgroups:threadsPerThreadgroup:");
}

void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(const MTLBufferRef& buffer, uint32_t offset, MTLSize threadsPerThreadgroup)
{
    // The arguments are three 32-bit threadgroup counts, hence 12 bytes at a multiple of 4: offset
    // 16 needs a buffer of at least 28 bytes. The counts themselves are not read here.
    if (buffer == nullptr || offset % 4 != 0 || !RangeInside(offset, 12, buffer->length()))
    {
        MetalReportValidationError("dispatchThreadgroupsWithIndirectBuffer: the arguments lie outside the buffer or are misaligned");
        return;
    }
    MTLDispatchRecord record;
    record.indirectBuffer = buffer, record.indirectOffset = offset, record.threadsPerThreadgroup = threadsPerThreadgroup;
    Dispatch(std::move(record), "dispatchThreadgroupsWithIndirectBuffer:");
}

// The ranges are checked now, but the bytes move when the queued work runs, so the copy takes what
// the source holds at that time.
void MTLBlitCommandEncoder::copyFromBuffer(const MTLBufferRef& source, uint64_t sourceOffset, const MTLBufferRef& destination, uint64_t destinationOffset, uint64_t size)
{
    if (!Usable("copyFromBuffer:toBuffer:"))
        return;
    if (source == nullptr || destination == nullptr || !RangeInside(sourceOffset, size, source->length()) || !RangeInside(destinationOffset, size, destination->length()))
    {
        MetalReportValidationError("copyFromBuffer:toBuffer:: a range lies outside its buffer");
        return;
    }
    Log(Join("copyFromBuffer:toBuffer:", sourceOffset, size));
    // Capturing by value copies the buffer references too, though they came in as reference
    // parameters, and that keeps both buffers alive until the work runs. memmove allows a copy
    // between overlapping ranges of one buffer.
    Owner()->AddGpuWork([=] { std::memmove(destination->GpuBytes() + destinationOffset, source->GpuBytes() + sourceOffset, size_t(size)); });
}

void MTLBlitCommandEncoder::copyFromTexture(const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
    const MTLTextureRef& destination, uint32_t destinationSlice, uint32_t destinationLevel, MTLOrigin destinationOrigin)
{
    const char* call = "copyFromTexture:toTexture:";
    if (!Usable(call))
        return;
    if (source == nullptr || destination == nullptr)
    {
        MetalReportValidationError("copyFromTexture:toTexture:: no texture");
        return;
    }
    const MTLPixelFormatLayout a = MTLGetPixelFormatLayout(source->pixelFormat()), b = MTLGetPixelFormatLayout(destination->pixelFormat());
    // The copy converts nothing, so the formats may differ as long as their blocks match:
    // RGBA8Unorm to BGRA8Unorm is accepted and moves the four bytes of a texel unchanged.
    if (a.blockBytes != b.blockBytes || a.blockWidth != b.blockWidth || a.blockHeight != b.blockHeight || source->sampleCount() != destination->sampleCount())
    {
        MetalReportValidationError("copyFromTexture:toTexture:: textures of different layouts or sample counts");
        return;
    }
    // The source size serves for both regions, as a copy does not scale. A source region that
    // fails ends the call before the destination is looked at.
    if (!source->CheckRegion(MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice, call) ||
        !destination->CheckRegion(MTLRegion{destinationOrigin, sourceSize}, destinationLevel, destinationSlice, call))
        return;
    Log(Join(call, sourceLevel, destinationLevel));
    Owner()->AddGpuWork([=] { CopyTextureBox(*source, sourceSlice, sourceLevel, sourceOrigin, sourceSize, *destination, destinationSlice, destinationLevel, destinationOrigin); });
}

void MTLBlitCommandEncoder::copyFromBufferToTexture(const MTLBufferRef& source, uint64_t sourceOffset, uint32_t sourceBytesPerRow, uint32_t sourceBytesPerImage, MTLSize sourceSize,
    const MTLTextureRef& destination, uint32_t destinationSlice, uint32_t destinationLevel, MTLOrigin destinationOrigin)
{
    const char* call = "copyFromBuffer:toTexture:";
    if (!Usable(call))
        return;
    if (source == nullptr || destination == nullptr || !destination->CheckRegion(MTLRegion{destinationOrigin, sourceSize}, destinationLevel, destinationSlice, call))
        return MetalReportValidationError("copyFromBuffer:toTexture:: no buffer or texture, or a region outside the texture");
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(destination->pixelFormat());
    // The order of the operations counts: round up to whole blocks, then multiply by their bytes.
    // A width of 10 in 4x4 blocks of 8 bytes gives 3 blocks and 24 bytes; a height of 6 gives 2
    // rows.
    const uint32_t rowBytes = (sourceSize.width + layout.blockWidth - 1) / layout.blockWidth * layout.blockBytes;
    const uint32_t rows = (sourceSize.height + layout.blockHeight - 1) / layout.blockHeight;
    // For a single image the caller's bytes per image are ignored and worked out from the row
    // pitch, so 0 may be passed for them. They matter from a depth of 2 on.
    const uint64_t imageBytes = sourceSize.depth > 1 ? sourceBytesPerImage : uint64_t(sourceBytesPerRow) * rows;
    // A row pitch may be larger than the packed row but not smaller. The range test counts full
    // pitches, the last row included: 64 rows of 256 bytes need 16384 bytes after the offset, even
    // where the end of the last row is padding.
    if (sourceBytesPerRow < rowBytes || imageBytes < uint64_t(sourceBytesPerRow) * rows || !RangeInside(sourceOffset, imageBytes * sourceSize.depth, source->length()))
        return MetalReportValidationError("copyFromBuffer:toTexture:: the source lies outside the buffer or its pitches are too small");
    Log(Join(call, sourceOffset, destinationLevel));
    Owner()->AddGpuWork([=] {
        uint8_t* image = destination->LevelBytes(destinationLevel, destinationSlice);
        if (image == nullptr)
            return;
        const size_t levelRow = destination->LevelRowBytes(destinationLevel), levelImage = levelRow * destination->LevelRows(destinationLevel);
        // The texture side steps by the pitches of the level and the buffer side by those of the
        // caller. Just the packed bytes of a row are copied, so padding in the buffer does not
        // reach the texture.
        for (uint32_t z = 0; z < sourceSize.depth; ++z)
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(image + (destinationOrigin.z + z) * levelImage + (destinationOrigin.y / layout.blockHeight + row) * levelRow + size_t(destinationOrigin.x / layout.blockWidth) * layout.blockBytes,
                    source->GpuBytes() + sourceOffset + z * imageBytes + size_t(row) * sourceBytesPerRow, rowBytes);
    });
}

// The reverse of copyFromBufferToTexture, with the same rules for pitches and ranges now applied
// to the destination buffer.
void MTLBlitCommandEncoder::copyFromTextureToBuffer(const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
    const MTLBufferRef& destination, uint64_t destinationOffset, uint32_t destinationBytesPerRow, uint32_t destinationBytesPerImage)
{
    const char* call = "copyFromTexture:toBuffer:";
    if (!Usable(call))
        return;
    if (source == nullptr || destination == nullptr || !source->CheckRegion(MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice, call))
        return MetalReportValidationError("copyFromTexture:toBuffer:: no buffer or texture, or a region outside the texture");
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(source->pixelFormat());
    const uint32_t rowBytes = (sourceSize.width + layout.blockWidth - 1) / layout.blockWidth * layout.blockBytes;
    const uint32_t rows = (sourceSize.height + layout.blockHeight - 1) / layout.blockHeight;
    // As in the other direction, the caller's bytes per image count only for a depth above 1.
    const uint64_t imageBytes = sourceSize.depth > 1 ? destinationBytesPerImage : uint64_t(destinationBytesPerRow) * rows;
    if (destinationBytesPerRow < rowBytes || imageBytes < uint64_t(destinationBytesPerRow) * rows || !RangeInside(destinationOffset, imageBytes * sourceSize.depth, destination->length()))
        return MetalReportValidationError("copyFromTexture:toBuffer:: the destination lies outside the buffer or its pitches are too small");
    Log(Join(call, sourceLevel, destinationOffset));
    Owner()->AddGpuWork([=] {
        const uint8_t* image = source->LevelBytes(sourceLevel, sourceSlice);
        if (image == nullptr)
            return;
        const size_t levelRow = source->LevelRowBytes(sourceLevel), levelImage = levelRow * source->LevelRows(sourceLevel);
        // Writes the packed bytes of each row and no more, so bytes in the padding between rows of
        // the destination keep their old values.
        for (uint32_t z = 0; z < sourceSize.depth; ++z)
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(destination->GpuBytes() + destinationOffset + z * imageBytes + size_t(row) * destinationBytesPerRow,
                    image + (sourceOrigin.z + z) * levelImage + (sourceOrigin.y / layout.blockHeight + row) * levelRow + size_t(sourceOrigin.x / layout.blockWidth) * layout.blockBytes, rowBytes);
    });
}

void MTLBlitCommandEncoder::fillBuffer(const MTLBufferRef& buffer, MTLRange range, uint8_t value)
{
    if (!Usable("fillBuffer:range:value:"))
        return;
    // A range of length 0 is accepted up to and including the end of the buffer and fills nothing.
    if (buffer == nullptr || !RangeInside(range.location, range.length, buffer->length()))
        return MetalReportValidationError("fillBuffer:range:value:: the range lies outside the buffer");
    Log(Join("fillBuffer:range:value:", range.location, range.length));
    // The value is a byte repeated over the range, so filling 8 bytes with 1 makes two 32-bit
    // words of 0x01010101.
    Owner()->AddGpuWork([=] { std::memset(buffer->GpuBytes() + range.location, value, range.length); });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(const MTLTextureRef& texture)
{
    if (!Usable("generateMipmapsForTexture:"))
        return;
    if (texture == nullptr)
        return MetalReportValidationError("generateMipmapsForTexture:: no texture");
    Log("generateMipmapsForTexture:");
}
