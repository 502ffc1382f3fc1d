#pragma once
// Command queues, command buffers and the GPU timeline that runs them. A buffer moves
// through Metal's statuses (not enqueued, enqueued, committed, scheduled, completed);
// the timeline completes committed buffers in the order they were enqueued on their
// queue, either on a completion thread of its own or when a test says so. Completing a
// buffer carries out the work its encoders recorded (clears, resolves, blits) on the
// resources' CPU memory, stamps its GPU start and end times and runs its completed
// handlers on the completing thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Metal/MetalTypes.h"

class CAMetalDrawable;
class MTLCommandBuffer;
class MTLCommandEncoder;
class MTLCommandQueue;
class MTLRenderCommandEncoder;
class MTLParallelRenderCommandEncoder;
class MTLComputeCommandEncoder;
class MTLBlitCommandEncoder;
struct MTLRenderPassDescriptor;

typedef std::shared_ptr<MTLCommandBuffer> MTLCommandBufferRef;
typedef std::function<void(MTLCommandBuffer&)> MTLCommandBufferHandler;

class MTLGpuTimeline
{
public:
    MTLGpuTimeline() = default;
    ~MTLGpuTimeline();
    MTLGpuTimeline(const MTLGpuTimeline&) = delete;
    MTLGpuTimeline& operator=(const MTLGpuTimeline&) = delete;

    // Completes the oldest buffer that may run (committed, nothing earlier pending on its
    // queue), taking gpuSeconds of GPU time; false when none may run.
    bool CompleteNext(double gpuSeconds = 0.0);
    // Completes buffers until none may run; the number completed.
    size_t CompleteAll();
    // Enqueued buffers not completed yet.
    size_t PendingCount() const;
    // From now on buffers complete on a thread of the timeline as soon as they may run.
    void StartCompletionThread();
    void StopCompletionThread();
    bool HasCompletionThread() const { return m_Thread.joinable(); }
    // The GPU clock, in seconds; every completion advances it by its GPU time.
    double GpuClock() const;

private:
    friend class MTLCommandBuffer;
    void Enqueue(const MTLCommandBufferRef& buffer);
    void Committed(MTLCommandBuffer* buffer);
    // Completes earlier buffers until this one is complete; false when it never can.
    bool WaitUntilCompleted(MTLCommandBuffer* buffer);
    MTLCommandBufferRef TakeRunnable();
    void Complete(const MTLCommandBufferRef& buffer, double gpuSeconds);
    void MarkScheduledLocked(std::vector<MTLCommandBufferRef>& newlyScheduled);
    void ThreadMain();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<MTLCommandBufferRef> m_Pending;
    std::recursive_mutex m_CompleteMutex;
    double m_Clock = 0.0;
    std::thread m_Thread;
    bool m_Stop = false;
};

class MTLCommandQueue : public std::enable_shared_from_this<MTLCommandQueue>
{
public:
    // A queue without a timeline completes its buffers as soon as they are committed.
    explicit MTLCommandQueue(std::shared_ptr<MTLGpuTimeline> timeline = nullptr) : m_Timeline(std::move(timeline)) {}
    MTLCommandBufferRef commandBuffer();
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    // Every buffer made from the queue, oldest first (tests).
    const std::vector<MTLCommandBufferRef>& MadeBuffers() const { return m_Buffers; }
    const std::shared_ptr<MTLGpuTimeline>& Timeline() const { return m_Timeline; }

private:
    std::shared_ptr<MTLGpuTimeline> m_Timeline;
    std::vector<MTLCommandBufferRef> m_Buffers;
    std::string m_Label;
};
typedef std::shared_ptr<MTLCommandQueue> MTLCommandQueueRef;

class MTLCommandBuffer : public std::enable_shared_from_this<MTLCommandBuffer>
{
public:
    // A buffer of no queue (tests) completes at commit.
    MTLCommandBuffer() = default;
    ~MTLCommandBuffer();

    MTLCommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    std::shared_ptr<MTLCommandQueue> commandQueue() const { return m_Queue.lock(); }

    // The drawable is presented when the buffer is committed.
    void presentDrawable(const std::shared_ptr<CAMetalDrawable>& drawable);
    void enqueue();
    void commit();
    // Handlers run on the thread that completes the buffer; they are added before commit.
    void addScheduledHandler(MTLCommandBufferHandler handler);
    void addCompletedHandler(MTLCommandBufferHandler handler);
    // Block until the buffer reached the status. A wait that could never end (the buffer
    // or one before it on its queue is not committed) is recorded and returns at once.
    void waitUntilScheduled();
    void waitUntilCompleted();
    // GPU seconds of the run; 0 before completion.
    double GPUStartTime() const { return m_GpuStart; }
    double GPUEndTime() const { return m_GpuEnd; }

    std::shared_ptr<MTLRenderCommandEncoder> renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    std::shared_ptr<MTLParallelRenderCommandEncoder> parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    std::shared_ptr<MTLComputeCommandEncoder> computeCommandEncoder();
    std::shared_ptr<MTLBlitCommandEncoder> blitCommandEncoder();

    bool isEnqueued() const { return status() >= MTLCommandBufferStatusEnqueued; }
    bool isCommitted() const { return status() >= MTLCommandBufferStatusCommitted; }
    const std::vector<std::shared_ptr<CAMetalDrawable>>& scheduledDrawables() const { return m_Drawables; }
    // The encoders made on the buffer, oldest first (tests).
    const std::vector<std::shared_ptr<MTLCommandEncoder>>& Encoders() const { return m_Encoders; }

    // Encoder side: one encoder is open at a time; each adds the GPU work it recorded.
    bool BeginEncoder(const std::shared_ptr<MTLCommandEncoder>& encoder, const char* kind);
    void EndEncoder(MTLCommandEncoder* encoder);
    void AddGpuWork(std::function<void()> work);
    bool IsEncoderOpen() const { return m_OpenEncoder != nullptr; }

private:
    friend class MTLCommandQueue;
    friend class MTLGpuTimeline;
    void RunGpuWork(double start, double end);
    void RunHandlers(std::vector<MTLCommandBufferHandler>& handlers);
    void SetScheduled(std::vector<MTLCommandBufferHandler>& handlersOut);
    std::shared_ptr<MTLGpuTimeline> Timeline() const;

    std::weak_ptr<MTLCommandQueue> m_Queue;
    std::atomic<MTLCommandBufferStatus> m_Status{MTLCommandBufferStatusNotEnqueued};
    std::mutex m_HandlerMutex;
    std::vector<MTLCommandBufferHandler> m_ScheduledHandlers;
    std::vector<MTLCommandBufferHandler> m_CompletedHandlers;
    std::vector<std::function<void()>> m_GpuWork;
    std::vector<std::shared_ptr<CAMetalDrawable>> m_Drawables;
    std::vector<std::shared_ptr<MTLCommandEncoder>> m_Encoders;
    MTLCommandEncoder* m_OpenEncoder = nullptr;
    std::string m_Label;
    double m_GpuStart = 0.0, m_GpuEnd = 0.0;
};
