#pragma once
// Render, compute and blit encoders. Encoders keep the state the engine sets and write
// every call into a call log; draws and dispatches are recorded with a snapshot of that
// state, checked against Metal's rules (one encoder at a time, the pipeline against the
// attachments' formats and sample count, buffer indices up to 30). Work on memory really
// happens when the GPU timeline runs the command buffer: clears by load action, resolves
// by store action, and every blit copy and fill.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MetalCommandBuffer.h"
#include "Platform/Metal/MetalResources.h"

inline constexpr uint32_t kMTLMaxBufferIndex = 30;
inline constexpr uint32_t kMTLMaxTextureIndex = 127;
inline constexpr uint32_t kMTLMaxSamplerIndex = 15;

struct MTLRenderPassAttachmentDescriptor
{
    MTLTextureRef texture;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    MTLTextureRef resolveTexture;
    uint32_t resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
};

struct MTLRenderPassColorAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    MTLClearColor clearColor;
};

struct MTLRenderPassDepthAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    double clearDepth = 1.0;
};

struct MTLRenderPassStencilAttachmentDescriptor : MTLRenderPassAttachmentDescriptor
{
    uint32_t clearStencil = 0;
};

struct MTLRenderPassDescriptor
{
    MTLRenderPassColorAttachmentDescriptor colorAttachments[8];
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;
};

// Writes a clear colour into a texel of the format; false for formats the stand-in
// cannot encode (their clears are recorded but leave the bytes alone).
bool MTLEncodeClearColor(MTLPixelFormat format, const MTLClearColor& color, uint8_t* texel);

class MTLCommandEncoder
{
public:
    virtual ~MTLCommandEncoder() = default;
    void endEncoding();
    bool IsEnded() const { return m_Ended; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    // Every call made on the encoder, e.g. "setFragmentTextures:withRange: 3 5" (tests).
    const std::vector<std::string>& Calls() const { return m_Calls; }
    size_t CountCalls(const std::string& prefix) const;

protected:
    explicit MTLCommandEncoder(MTLCommandBuffer& owner) : m_Owner(owner.weak_from_this()), m_OwnerRaw(&owner) {}
    // False (and a record) once the encoder has ended.
    bool Usable(const char* call);
    void Log(std::string call) { m_Calls.push_back(std::move(call)); }
    virtual void OnEnd() {}
    MTLCommandBuffer* Owner() const { return m_Owner.expired() ? nullptr : m_OwnerRaw; }

private:
    std::weak_ptr<MTLCommandBuffer> m_Owner;
    MTLCommandBuffer* m_OwnerRaw;
    std::vector<std::string> m_Calls;
    std::string m_Label;
    bool m_Ended = false;
};

struct MTLBoundBuffer
{
    MTLBufferRef buffer;
    uint32_t offset = 0;
};

// The state of one stage: buffers, textures and samplers by index.
struct MTLStageBindings
{
    MTLBoundBuffer buffers[kMTLMaxBufferIndex + 1];
    std::vector<MTLTextureRef> textures = std::vector<MTLTextureRef>(kMTLMaxTextureIndex + 1);
    MTLSamplerStateRef samplers[kMTLMaxSamplerIndex + 1];
};

struct MTLDrawRecord
{
    MTLPrimitiveType primitive = MTLPrimitiveTypeTriangle;
    bool indexed = false;
    uint32_t vertexStart = 0, count = 0, instanceCount = 1, baseInstance = 0;
    int32_t baseVertex = 0;
    MTLBufferRef indexBuffer;
    uint32_t indexBufferOffset = 0;
    MTLIndexType indexType = MTLIndexTypeUInt16;
    // Indirect draws read their arguments from this buffer when the GPU runs them.
    MTLBufferRef indirectBuffer;
    uint32_t indirectBufferOffset = 0;
    MTLRenderPipelineStateRef pipeline;
    MTLDepthStencilStateRef depthStencil;
    uint32_t stencilReference = 0;
    MTLCullMode cullMode = MTLCullModeNone;
    MTLWinding frontFacingWinding = MTLWindingClockwise;
    float depthBias = 0.0f, depthSlopeScale = 0.0f, depthBiasClamp = 0.0f;
    MTLDepthClipMode depthClipMode = MTLDepthClipModeClip;
    MTLTriangleFillMode triangleFillMode = MTLTriangleFillModeFill;
    MTLStageBindings vertex, fragment;
    MTLViewport viewport;
    MTLScissorRect scissor;
    // Patch draws: control points per patch, the patches, and the factor buffer they read.
    bool patches = false;
    uint32_t controlPointCount = 0, patchStart = 0;
    MTLBufferRef tessellationFactorBuffer;
    uint32_t tessellationFactorOffset = 0, tessellationFactorInstanceStride = 0;
    float tessellationFactorScale = 1.0f;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass);
    const MTLRenderPassDescriptor& Pass() const { return m_Pass; }

    void setRenderPipelineState(const MTLRenderPipelineStateRef& pipeline);
    void setDepthStencilState(const MTLDepthStencilStateRef& state);
    void setStencilReferenceValue(uint32_t value);
    void setViewport(const MTLViewport& viewport);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    // Optional ("setDepthClipMode:").
    void setDepthClipMode(MTLDepthClipMode mode);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setScissorRect(const MTLScissorRect& rect);
    void setVertexBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index);
    void setVertexBufferOffset(uint32_t offset, uint32_t index);
    void setFragmentBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index);
    void setFragmentBufferOffset(uint32_t offset, uint32_t index);
    void setVertexBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range);
    void setFragmentBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range);
    void setVertexBytes(const void* bytes, uint32_t length, uint32_t index);
    void setFragmentBytes(const void* bytes, uint32_t length, uint32_t index);
    void setVertexTexture(const MTLTextureRef& texture, uint32_t index);
    void setFragmentTexture(const MTLTextureRef& texture, uint32_t index);
    void setVertexTextures(const MTLTextureRef* textures, MTLRange range);
    void setFragmentTextures(const MTLTextureRef* textures, MTLRange range);
    void setVertexSamplerState(const MTLSamplerStateRef& sampler, uint32_t index);
    void setFragmentSamplerState(const MTLSamplerStateRef& sampler, uint32_t index);
    void setVertexSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range);
    void setFragmentSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range);
    void drawPrimitives(MTLPrimitiveType primitive, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount = 1, uint32_t baseInstance = 0);
    void drawIndexedPrimitives(MTLPrimitiveType primitive, uint32_t indexCount, MTLIndexType indexType, const MTLBufferRef& indexBuffer, uint32_t indexBufferOffset,
        uint32_t instanceCount = 1, int32_t baseVertex = 0, uint32_t baseInstance = 0);
    // Arguments from the buffer at the offset (4-byte aligned, inside the buffer): four
    // 32-bit words for a plain draw, five for an indexed one.
    void drawPrimitivesIndirect(MTLPrimitiveType primitive, const MTLBufferRef& indirectBuffer, uint32_t indirectBufferOffset);
    void drawIndexedPrimitivesIndirect(MTLPrimitiveType primitive, MTLIndexType indexType, const MTLBufferRef& indexBuffer, uint32_t indexBufferOffset,
        const MTLBufferRef& indirectBuffer, uint32_t indirectBufferOffset);
    // Tessellated draws: a pipeline whose vertex function takes patches and a factor buffer
    // are required; `count` of the record is the patch count.
    void setTessellationFactorBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t instanceStride);
    void setTessellationFactorScale(float scale);
    void drawPatches(uint32_t controlPoints, uint32_t patchStart, uint32_t patchCount, const MTLBufferRef& patchIndexBuffer, uint32_t patchIndexBufferOffset,
        uint32_t instanceCount, uint32_t baseInstance);
    // Deferred store actions: an attachment left at MTLStoreActionUnknown must get one
    // before the encoder ends.
    void setColorStoreAction(MTLStoreAction action, uint32_t index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);

    const std::vector<MTLDrawRecord>& Draws() const { return m_Draws; }
    // The state the next draw takes.
    const MTLDrawRecord& State() const { return m_State; }
    const MTLStageBindings& VertexBindings() const { return m_State.vertex; }
    const MTLStageBindings& FragmentBindings() const { return m_State.fragment; }

    // Checks a pass before an encoder is made on it; the reason when it breaks a rule.
    static bool CheckPass(const MTLRenderPassDescriptor& pass, std::string* reason);
    // Queues the clears of the pass's load actions (also used by parallel encoders).
    static void QueueLoadActions(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass);
    static void QueueStoreActions(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass);

private:
    void OnEnd() override;
    void Draw(MTLDrawRecord record, const char* call);
    bool SetBuffer(MTLStageBindings& stage, const MTLBufferRef& buffer, uint32_t offset, uint32_t index, const char* call);
    bool SetBuffers(MTLStageBindings& stage, const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range, const char* call);
    bool SetTexture(MTLStageBindings& stage, const MTLTextureRef& texture, uint32_t index, const char* call);
    bool SetSampler(MTLStageBindings& stage, const MTLSamplerStateRef& sampler, uint32_t index, const char* call);

    MTLRenderPassDescriptor m_Pass;
    MTLDrawRecord m_State;
    std::vector<MTLDrawRecord> m_Draws;
    bool m_OwnsActions = true;
    friend class MTLParallelRenderCommandEncoder;
};
typedef std::shared_ptr<MTLRenderCommandEncoder> MTLRenderCommandEncoderRef;

// Render encoders that may be filled on several threads; the pass's load actions happen
// before the first and its store actions after the last.
class MTLParallelRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLParallelRenderCommandEncoder(MTLCommandBuffer& owner, const MTLRenderPassDescriptor& pass);
    MTLRenderCommandEncoderRef renderCommandEncoder();
    const std::vector<MTLRenderCommandEncoderRef>& SubEncoders() const { return m_Subencoders; }
    void setColorStoreAction(MTLStoreAction action, uint32_t index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);

private:
    void OnEnd() override;
    MTLRenderPassDescriptor m_Pass;
    std::vector<MTLRenderCommandEncoderRef> m_Subencoders;
};

struct MTLDispatchRecord
{
    MTLComputePipelineStateRef pipeline;
    MTLSize threadgroups, threadsPerThreadgroup;
    MTLBufferRef indirectBuffer;
    uint32_t indirectOffset = 0;
    MTLStageBindings bindings;
    // The stage-input region set before the dispatch (all zero when none was).
    MTLRegion stageInRegion{};
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLComputeCommandEncoder(MTLCommandBuffer& owner) : MTLCommandEncoder(owner) {}
    void setComputePipelineState(const MTLComputePipelineStateRef& pipeline);
    void setBuffer(const MTLBufferRef& buffer, uint32_t offset, uint32_t index);
    void setBufferOffset(uint32_t offset, uint32_t index);
    void setBuffers(const MTLBufferRef* buffers, const uint32_t* offsets, MTLRange range);
    void setBytes(const void* bytes, uint32_t length, uint32_t index);
    void setTexture(const MTLTextureRef& texture, uint32_t index);
    void setTextures(const MTLTextureRef* textures, MTLRange range);
    void setSamplerState(const MTLSamplerStateRef& sampler, uint32_t index);
    void setSamplerStates(const MTLSamplerStateRef* samplers, MTLRange range);
    void setStageInRegion(const MTLRegion& region);
    void dispatchThreadgroups(MTLSize threadgroups, MTLSize threadsPerThreadgroup);
    void dispatchThreadgroupsWithIndirectBuffer(const MTLBufferRef& buffer, uint32_t offset, MTLSize threadsPerThreadgroup);
    const std::vector<MTLDispatchRecord>& Dispatches() const { return m_Dispatches; }
    const MTLStageBindings& Bindings() const { return m_Bindings; }

private:
    bool Dispatch(MTLDispatchRecord record, const char* call);
    MTLComputePipelineStateRef m_Pipeline;
    MTLStageBindings m_Bindings;
    MTLRegion m_StageInRegion{};
    std::vector<MTLDispatchRecord> m_Dispatches;
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer& owner) : MTLCommandEncoder(owner) {}
    void copyFromBuffer(const MTLBufferRef& source, uint64_t sourceOffset, const MTLBufferRef& destination, uint64_t destinationOffset, uint64_t size);
    void copyFromTexture(const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
        const MTLTextureRef& destination, uint32_t destinationSlice, uint32_t destinationLevel, MTLOrigin destinationOrigin);
    void copyFromBufferToTexture(const MTLBufferRef& source, uint64_t sourceOffset, uint32_t sourceBytesPerRow, uint32_t sourceBytesPerImage, MTLSize sourceSize,
        const MTLTextureRef& destination, uint32_t destinationSlice, uint32_t destinationLevel, MTLOrigin destinationOrigin);
    void copyFromTextureToBuffer(const MTLTextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize,
        const MTLBufferRef& destination, uint64_t destinationOffset, uint32_t destinationBytesPerRow, uint32_t destinationBytesPerImage);
    void fillBuffer(const MTLBufferRef& buffer, MTLRange range, uint8_t value);
    // Recorded only: nothing draws, so lower levels are not filtered.
    void generateMipmapsForTexture(const MTLTextureRef& texture);
};
