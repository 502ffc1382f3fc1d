#pragma once
// The command buffers and open encoders of the Metal device. All render and blit work of
// a frame goes into one frame command buffer, opened lazily; compute dispatches go into a
// compute command buffer that is enqueued the moment it is made, so it runs ahead of the
// frame command buffer, which is enqueued only when it is committed. Render thread only,
// except the GPU-time handler, which runs on Metal's completion thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Metal/Metal.h"

class MetalConstantBufferManager;

// Where command buffers go: the display's main queue, or its second queue while a
// virtual-reality device renders into the back buffer.
struct MetalCommandQueues
{
    std::function<MTLCommandQueueRef()> mainQueue;
    std::function<MTLCommandQueueRef()> secondQueue;
    std::function<bool()> vrWantsSecondQueue;
};

// What the command state needs of its device.
struct MetalCommandEnvironment
{
    MetalCommandQueues queues;
    // GfxDevice::InvalidateState of the real device; called before a queue change.
    std::function<void()> invalidateDeviceState;
    // Frame timing: whether GPU times are gathered, and where they go (any thread).
    std::function<bool()> frameTimingEnabled;
    std::function<void(double seconds)> addGpuTime;
    // The back-buffer colour texture, compared with a pass's first attachment.
    std::function<MTLTextureRef()> backBufferTexture;
    bool deferredStoreActions = false;
    bool memorylessTargets = false;
};

enum MetalWaitMode
{
    kMetalWaitNone = 0,
    kMetalWaitScheduled = 1,
    kMetalWaitCompleted = 2,
};

class MetalCommandState
{
public:
    typedef void (*EndOfPassHook)(MetalCommandState& state, void* userData);

    MetalCommandState(MetalCommandEnvironment environment, MetalConstantBufferManager* constantBuffers);
    ~MetalCommandState();
    MetalCommandState(const MetalCommandState&) = delete;
    MetalCommandState& operator=(const MetalCommandState&) = delete;

    void EnsureCommandBuffer();
    void NewCommandBuffer();
    // Ends compute, tells the constant buffers, commits compute then frame buffer, waiting
    // as asked, and forgets both. Nothing happens without a frame command buffer.
    void Commit(MetalWaitMode wait);

    const std::shared_ptr<MTLComputeCommandEncoder>& GetComputeEncoder();
    void BeginComputeOnFrameBuffer();
    void EndComputeEncoder();
    // A new blit encoder on the frame command buffer; the caller ends it.
    std::shared_ptr<MTLBlitCommandEncoder> GetBlitEncoder();

    // Engine store actions of the pass (0 store, 1 resolve, 2 store and resolve, 3 discard)
    // and the colour surfaces' flags words, set by the pass setup before the encoder opens.
    void SetPassStoreActions(const uint8_t colorStoreActions[8], uint8_t depthStoreAction, const uint32_t colorSurfaceFlags[8], int colorCount);
    void BeginRenderEncoder(const MTLRenderPassDescriptor& pass, bool parallel);
    // Settles deferred store actions, ends the encoder, commits at a split point and calls
    // the end-of-pass hook.
    void EndRenderEncoder();
    bool IsRenderEncoderOpen() const { return m_RenderEncoder != nullptr || m_ParallelEncoder != nullptr; }

    void SetResolvePending(int attachment, bool pending);
    void SetResolvePending(const MTLTextureRef& colorTexture, bool pending);
    // The resolve texture of the first colour attachment of the open pass that shows the
    // texture; null when none does.
    MTLTextureRef GetResolveTexture(const MTLTextureRef& colorTexture) const;
    void SetEndOfPassHook(EndOfPassHook hook, void* userData) { m_EndOfPassHook = hook, m_EndOfPassUserData = userData; }

    // Command-buffer splitting: commits now outside a pass, at the end of the open one
    // inside it. Does nothing unless splitting is on.
    void SplitCommandBuffer(bool splittingEnabled);

    const MTLCommandBufferRef& GetFrameCommandBuffer() const { return m_FrameCommandBuffer; }
    const MTLCommandBufferRef& GetComputeCommandBuffer() const { return m_ComputeCommandBuffer; }
    const MTLCommandQueueRef& GetCurrentQueue() const { return m_Queue; }
    const std::shared_ptr<MTLRenderCommandEncoder>& GetRenderEncoder() const { return m_RenderEncoder; }
    const std::shared_ptr<MTLParallelRenderCommandEncoder>& GetParallelEncoder() const { return m_ParallelEncoder; }
    bool IsBackBufferPass() const { return m_BackBufferPass; }
    bool IsSplitPending() const { return m_SplitPending; }
    bool IsInPass() const { return m_InPass; }

private:
    void AddGpuTimeHandler(MTLCommandBuffer& buffer);

    MetalCommandEnvironment m_Environment;
    MetalConstantBufferManager* m_ConstantBuffers;
    MTLCommandQueueRef m_Queue;
    MTLCommandBufferRef m_FrameCommandBuffer;
    MTLCommandBufferRef m_ComputeCommandBuffer;
    std::shared_ptr<MTLRenderCommandEncoder> m_RenderEncoder;
    std::shared_ptr<MTLParallelRenderCommandEncoder> m_ParallelEncoder;
    std::shared_ptr<MTLComputeCommandEncoder> m_ComputeEncoder;
    bool m_InPass = false;
    bool m_BackBufferPass = false;
    bool m_SplitPending = false;
    bool m_ResolvePending[8] = {};
    bool m_HasPass = false;
    MTLRenderPassDescriptor m_Pass;
    uint8_t m_ColorStoreActions[8] = {};
    uint8_t m_DepthStoreAction = 0;
    uint32_t m_ColorSurfaceFlags[8] = {};
    int m_ColorCount = 0;
    EndOfPassHook m_EndOfPassHook = nullptr;
    void* m_EndOfPassUserData = nullptr;
};
