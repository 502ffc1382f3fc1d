/*
 * Drives one frame command buffer, one compute command buffer and the encoders open on them.
 * BeginRenderEncoder works out whether the pass targets the back buffer, EnsureCommandBuffer picks
 * the queue from that, and EndRenderEncoder settles store actions, performs a postponed split and
 * calls the hook. SetPassStoreActions has to come before BeginRenderEncoder, which reads its
 * colour count. A null frame command buffer means there is nothing to commit; Commit returns to
 * that state, and the next EnsureCommandBuffer opens a new buffer.
 */
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"
#include "Runtime/GfxDevice/metal/MetalStoreActions.h"

// The constant buffer manager is not owned and may be null; if given, it must stay alive for as
// long as Commit can be called.
MetalCommandState::MetalCommandState(MetalCommandEnvironment environment, MetalConstantBufferManager* constantBuffers)
    : m_Environment(std::move(environment)), m_ConstantBuffers(constantBuffers)
{
}

MetalCommandState::~MetalCommandState() = default;

// Called while a buffer is new, because Metal accepts completion handlers only before commit.
// Whether timing is on is decided here, so switching it later affects only buffers made
// afterwards.
void MetalCommandState::AddGpuTimeHandler(MTLCommandBuffer& buffer)
{
    if (!m_Environment.frameTimingEnabled || !m_Environment.frameTimingEnabled() || !m_Environment.addGpuTime)
        return;
    // The handler holds its own copy of the function instead of this, as it can run on another
    // thread after the state is gone.
    std::function<void(double)> addGpuTime = m_Environment.addGpuTime;
    buffer.addCompletedHandler([addGpuTime](MTLCommandBuffer& done) {
        const bool timed = MetalProtocolHasMethod("MTLCommandBuffer", "GPUStartTime") && MetalProtocolHasMethod("MTLCommandBuffer", "GPUEndTime");
        addGpuTime(timed ? done.GPUEndTime() - done.GPUStartTime() : 0.0);
    });
}

void MetalCommandState::EnsureCommandBuffer()
{
    const MetalCommandQueues& queues = m_Environment.queues;
    MTLCommandQueueRef chosen;
    // m_BackBufferPass is rewritten only by BeginRenderEncoder, so work requested after a
    // back-buffer pass ends still follows that pass's queue choice until another pass begins.
    if (m_BackBufferPass && queues.vrWantsSecondQueue && queues.vrWantsSecondQueue() && queues.secondQueue)
        chosen = queues.secondQueue();
    else if (queues.mainQueue)
        chosen = queues.mainQueue();
    // A command buffer belongs to the queue that made it, so an open one is committed before the
    // switch. With no open frame buffer the queue changes without invalidating device state.
    if (m_Queue != nullptr && m_FrameCommandBuffer != nullptr && chosen != m_Queue)
    {
        if (m_Environment.invalidateDeviceState)
            m_Environment.invalidateDeviceState();
        Commit(kMetalWaitNone);
    }
    m_Queue = chosen;
    if (m_FrameCommandBuffer == nullptr)
        NewCommandBuffer();
}

// Overwrites the held frame buffer without committing it, so it should be called only when none is
// open, as EnsureCommandBuffer does. Without a queue the result is null.
void MetalCommandState::NewCommandBuffer()
{
    m_FrameCommandBuffer = m_Queue != nullptr ? m_Queue->commandBuffer() : nullptr;
    if (m_FrameCommandBuffer != nullptr)
        AddGpuTimeHandler(*m_FrameCommandBuffer);
}

void MetalCommandState::Commit(MetalWaitMode wait)
{
    // Open compute work is left untouched here and waits for a Commit that has a frame buffer.
    if (m_FrameCommandBuffer == nullptr)
        return;
    // Metal requires encoding to have ended before a buffer is committed, and this encoder may sit
    // on either buffer.
    EndComputeEncoder();
    if (m_ConstantBuffers != nullptr)
        m_ConstantBuffers->CommandBufferEnded();
    auto commitAndWait = [wait](MTLCommandBuffer& buffer) {
        buffer.commit();
        if (wait == kMetalWaitScheduled)
            buffer.waitUntilScheduled();
        else if (wait == kMetalWaitCompleted)
            buffer.waitUntilCompleted();
    };
    if (m_ComputeCommandBuffer != nullptr)
        commitAndWait(*m_ComputeCommandBuffer);
    // Takes its place in the queue only now, behind the compute buffer, which was enqueued at
    // creation.
    m_FrameCommandBuffer->enqueue();
    commitAndWait(*m_FrameCommandBuffer);
    m_ComputeCommandBuffer.reset();
    m_FrameCommandBuffer.reset();
}

// Returns the encoder already open, even one that BeginComputeOnFrameBuffer opened. It does not
// choose a queue, so the result is null until EnsureCommandBuffer has set one. The reference is to
// the member and turns null once EndComputeEncoder runs.
const std::shared_ptr<MTLComputeCommandEncoder>& MetalCommandState::GetComputeEncoder()
{
    if (m_ComputeEncoder == nullptr)
    {
        if (m_ComputeCommandBuffer == nullptr && m_Queue != nullptr)
        {
            m_ComputeCommandBuffer = m_Queue->commandBuffer();
            m_ComputeCommandBuffer->enqueue();
            AddGpuTimeHandler(*m_ComputeCommandBuffer);
        }
        if (m_ComputeCommandBuffer != nullptr)
            m_ComputeEncoder = m_ComputeCommandBuffer->computeCommandEncoder();
    }
    return m_ComputeEncoder;
}

// Keeps the dispatches in order with the frame's render and blit work. Metal allows one open
// encoder per command buffer, so a render or blit encoder must have ended first.
void MetalCommandState::BeginComputeOnFrameBuffer()
{
    if (m_ComputeEncoder == nullptr && m_FrameCommandBuffer != nullptr)
        m_ComputeEncoder = m_FrameCommandBuffer->computeCommandEncoder();
}

void MetalCommandState::EndComputeEncoder()
{
    if (m_ComputeEncoder == nullptr)
        return;
    m_ComputeEncoder->endEncoding();
    m_ComputeEncoder.reset();
}

std::shared_ptr<MTLBlitCommandEncoder> MetalCommandState::GetBlitEncoder()
{
    EnsureCommandBuffer();
    return m_FrameCommandBuffer != nullptr ? m_FrameCommandBuffer->blitCommandEncoder() : nullptr;
}

// All eight entries of both arrays are read whatever colorCount says. The count is clamped to 0 to
// 8, so 12 becomes 8 and -1 becomes 0.
void MetalCommandState::SetPassStoreActions(const uint8_t colorStoreActions[8], uint8_t depthStoreAction, const uint32_t colorSurfaceFlags[8], int colorCount)
{
    for (int i = 0; i < 8; ++i)
    {
        m_ColorStoreActions[i] = colorStoreActions[i];
        m_ColorSurfaceFlags[i] = colorSurfaceFlags[i];
    }
    m_DepthStoreAction = depthStoreAction;
    m_ColorCount = colorCount < 0 ? 0 : (colorCount > 8 ? 8 : colorCount);
}

void MetalCommandState::BeginRenderEncoder(const MTLRenderPassDescriptor& pass, bool parallel)
{
    m_Pass = pass;
    m_HasPass = true;
    const MTLTextureRef backBuffer = m_Environment.backBufferTexture ? m_Environment.backBufferTexture() : nullptr;
    // Must be known before EnsureCommandBuffer chooses a queue. The null test stops a pass without
    // a first colour texture from matching an absent back buffer.
    m_BackBufferPass = pass.colorAttachments[0].texture != nullptr && pass.colorAttachments[0].texture == backBuffer;
    // Rewrites all eight flags, so a SetResolvePending call counts only if made after this point.
    for (int i = 0; i < 8; ++i)
        m_ResolvePending[i] = i < m_ColorCount && pass.colorAttachments[i].resolveTexture != nullptr;
    EnsureCommandBuffer();
    if (m_FrameCommandBuffer == nullptr)
        return;
    if (parallel)
        m_ParallelEncoder = m_FrameCommandBuffer->parallelRenderCommandEncoderWithDescriptor(pass);
    else
        m_RenderEncoder = m_FrameCommandBuffer->renderCommandEncoderWithDescriptor(pass);
    m_InPass = true;
}

void MetalCommandState::EndRenderEncoder()
{
    if (m_Environment.deferredStoreActions && m_HasPass)
    {
        auto setColor = [this](MTLStoreAction action, uint32_t index) {
            if (m_RenderEncoder != nullptr)
                m_RenderEncoder->setColorStoreAction(action, index);
            else if (m_ParallelEncoder != nullptr)
                m_ParallelEncoder->setColorStoreAction(action, index);
        };
        for (int i = 0; i < m_ColorCount; ++i)
        {
            const MTLRenderPassColorAttachmentDescriptor& attachment = m_Pass.colorAttachments[i];
            // Only actions left as Unknown are open to change; Metal needs them settled before
            // endEncoding.
            if (attachment.storeAction != MTLStoreActionUnknown)
                continue;
            const MTLStorageMode storage = attachment.texture != nullptr ? attachment.texture->storageMode() : MTLStorageModeShared;
            setColor(ChooseStoreAction(m_ColorStoreActions[i], m_ColorSurfaceFlags[i], storage, attachment.resolveTexture != nullptr, m_ResolvePending[i],
                         m_Environment.memorylessTargets),
                uint32_t(i));
        }
        const bool discard = m_DepthStoreAction == 3;
        if (m_Pass.depthAttachment.texture != nullptr && m_Pass.depthAttachment.storeAction == MTLStoreActionUnknown)
        {
            // A depth resolve texture outranks discard; stencil below has only store or discard.
            const MTLStoreAction action = m_Pass.depthAttachment.resolveTexture != nullptr ? MTLStoreActionMultisampleResolve : (discard ? MTLStoreActionDontCare : MTLStoreActionStore);
            if (m_RenderEncoder != nullptr)
                m_RenderEncoder->setDepthStoreAction(action);
            else if (m_ParallelEncoder != nullptr)
                m_ParallelEncoder->setDepthStoreAction(action);
        }
        if (m_Pass.stencilAttachment.texture != nullptr && m_Pass.stencilAttachment.storeAction == MTLStoreActionUnknown)
        {
            const MTLStoreAction action = discard ? MTLStoreActionDontCare : MTLStoreActionStore;
            if (m_RenderEncoder != nullptr)
                m_RenderEncoder->setStencilStoreAction(action);
            else if (m_ParallelEncoder != nullptr)
                m_ParallelEncoder->setStencilStoreAction(action);
        }
    }
    // From here GetResolveTexture finds nothing, and the copied descriptor's texture references
    // are released.
    m_HasPass = false;
    m_Pass = MTLRenderPassDescriptor();
    if (m_RenderEncoder != nullptr)
        m_RenderEncoder->endEncoding();
    if (m_ParallelEncoder != nullptr)
        m_ParallelEncoder->endEncoding();
    m_RenderEncoder.reset();
    m_ParallelEncoder.reset();
    if (m_SplitPending)
    {
        // Comes after endEncoding and the resets, as a buffer with an open encoder cannot be
        // committed. A new buffer is opened at once, unlike a split outside a pass, which leaves
        // none.
        Commit(kMetalWaitNone);
        EnsureCommandBuffer();
        m_SplitPending = false;
    }
    m_InPass = false;
    // Last, so that the hook sees no open render encoder and any split already done.
    if (m_EndOfPassHook != nullptr)
        m_EndOfPassHook(*this, m_EndOfPassUserData);
}

void MetalCommandState::SetResolvePending(int attachment, bool pending)
{
    if (attachment >= 0 && attachment < 8)
        m_ResolvePending[attachment] = pending;
}

void MetalCommandState::SetResolvePending(const MTLTextureRef& colorTexture, bool pending)
{
    for (int i = 0; i < 8; ++i)
    {
        // Every attachment showing the texture is updated. Unused slots hold null, so without the
        // null test a null argument would match them.
        if (colorTexture != nullptr && m_Pass.colorAttachments[i].texture == colorTexture)
            m_ResolvePending[i] = pending;
    }
}

MTLTextureRef MetalCommandState::GetResolveTexture(const MTLTextureRef& colorTexture) const
{
    if (!m_HasPass || colorTexture == nullptr)
        return nullptr;
    for (const MTLRenderPassColorAttachmentDescriptor& attachment : m_Pass.colorAttachments)
    {
        // The first match decides, even when its resolve texture is null.
        if (attachment.texture == colorTexture)
            return attachment.resolveTexture;
    }
    return nullptr;
}

void MetalCommandState::SplitCommandBuffer(bool splittingEnabled)
{
    if (!splittingEnabled)
        return;
    if (!IsRenderEncoderOpen())
        Commit(kMetalWaitNone);
    else
        m_SplitPending = true;
}
