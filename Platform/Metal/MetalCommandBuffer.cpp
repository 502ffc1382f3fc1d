/*
 * Plays the part of the GPU for command buffers. A buffer goes from not enqueued through enqueued,
 * committed and scheduled to completed; its recorded work runs as plain function calls on the way
 * to completed. The timeline keeps pending buffers in the order they were enqueued, schedules the
 * first of each queue once it is committed, and completes them either by hand through CompleteNext
 * or on its own thread. Handlers run outside the timeline's mutex, since they may commit or wait
 * for other buffers. Wrong use is reported as a validation error.
 */
#include "Platform/Metal/MetalCommandBuffer.h"

#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalEncoders.h"
#include "Platform/Metal/MetalRuntime.h"

// The thread has to be joined before its members go, as destroying a joinable std::thread ends the
// program.
MTLGpuTimeline::~MTLGpuTimeline()
{
    StopCompletionThread();
}

// The place in the list fixes the order within a queue, so it is the order of enqueuing that
// counts and not that of committing.
void MTLGpuTimeline::Enqueue(const MTLCommandBufferRef& buffer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.push_back(buffer);
}

// Expects m_Mutex to be held and only collects; the caller changes the status after releasing it.
// If a1 is enqueued, and a2 on the same queue and b1 on another are committed, only b1 is
// collected, because a1 is still ahead of a2.
void MTLGpuTimeline::MarkScheduledLocked(std::vector<MTLCommandBufferRef>& newlyScheduled)
{
    // The first pending buffer of each queue runs next once it is committed.
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        MTLCommandBuffer* buffer = m_Pending[i].get();
        if (buffer->status() != MTLCommandBufferStatusCommitted)
            continue;
        bool first = true;
        for (size_t j = 0; j < i && first; ++j)
            first = m_Pending[j]->m_Queue.lock() != buffer->m_Queue.lock();
        if (first)
            newlyScheduled.push_back(m_Pending[i]);
    }
}

// Looks through the whole list and does not use its argument, so Complete can call it with null to
// let a successor move up.
void MTLGpuTimeline::Committed(MTLCommandBuffer*)
{
    std::vector<MTLCommandBufferRef> scheduled;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        MarkScheduledLocked(scheduled);
    }
    // The mutex is free here because a scheduled handler may commit another buffer, which locks it
    // again in Enqueue. Two threads may collect the same buffer; SetScheduled gives the handlers
    // to just one of them.
    for (const MTLCommandBufferRef& buffer : scheduled)
    {
        std::vector<MTLCommandBufferHandler> handlers;
        buffer->SetScheduled(handlers);
        buffer->RunHandlers(handlers);
    }
    m_Changed.notify_all();
}

// Removes the buffer while the lock is held, so no two callers get the same one. It no longer
// counts as pending while its work runs.
MTLCommandBufferRef MTLGpuTimeline::TakeRunnable()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i]->status() != MTLCommandBufferStatusScheduled)
            continue;
        MTLCommandBufferRef buffer = m_Pending[i];
        m_Pending.erase(m_Pending.begin() + std::ptrdiff_t(i));
        return buffer;
    }
    return nullptr;
}

void MTLGpuTimeline::Complete(const MTLCommandBufferRef& buffer, double gpuSeconds)
{
    double start;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Reserves a stretch of the clock that all queues share: at 2.0 with 0.5 seconds the
        // buffer runs from 2.0 to 2.5, and the next one starts at 2.5.
        start = m_Clock;
        m_Clock += gpuSeconds;
    }
    buffer->RunGpuWork(start, start + gpuSeconds);
    // The buffer's successor on its queue may run now.
    Committed(nullptr);
}

bool MTLGpuTimeline::CompleteNext(double gpuSeconds)
{
    // Lets one thread at a time complete buffers. It is recursive because a completed handler may
    // wait for another buffer and so come back here on the same thread.
    std::lock_guard<std::recursive_mutex> completing(m_CompleteMutex);
    MTLCommandBufferRef buffer = TakeRunnable();
    if (buffer == nullptr)
        return false;
    Complete(buffer, gpuSeconds);
    return true;
}

// Also takes in buffers that handlers commit on the way, and stops at the first moment nothing is
// scheduled, which can leave uncommitted buffers pending.
size_t MTLGpuTimeline::CompleteAll()
{
    size_t count = 0;
    while (CompleteNext())
        ++count;
    return count;
}

size_t MTLGpuTimeline::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.size();
}

double MTLGpuTimeline::GpuClock() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Clock;
}

bool MTLGpuTimeline::WaitUntilCompleted(MTLCommandBuffer* buffer)
{
    if (HasCompletionThread())
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [buffer] { return buffer->status() == MTLCommandBufferStatusCompleted; });
        return true;
    }
    // By hand: the GPU runs what it may until the buffer is done.
    while (buffer->status() != MTLCommandBufferStatusCompleted)
    {
        // Nothing can run although the buffer is not done, so one ahead of it has not been
        // committed. The caller reports this.
        if (!CompleteNext())
            return false;
    }
    return true;
}

void MTLGpuTimeline::StartCompletionThread()
{
    if (m_Thread.joinable())
        return;
    // Cleared before the thread exists; after an earlier stop the new thread would otherwise
    // return at once.
    m_Stop = false;
    m_Thread = std::thread([this] { ThreadMain(); });
}

void MTLGpuTimeline::StopCompletionThread()
{
    if (!m_Thread.joinable())
        return;
    {
        // Set under the mutex so the thread cannot miss the change between testing its condition
        // and going to sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    // A buffer being completed is finished first. Those still pending stay in the list and can be
    // completed by hand afterwards.
    m_Thread.join();
}

void MTLGpuTimeline::ThreadMain()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] {
                if (m_Stop)
                    return true;
                // The same test as in TakeRunnable, so the thread sleeps while buffers are merely
                // enqueued or committed.
                for (const MTLCommandBufferRef& buffer : m_Pending)
                {
                    if (buffer->status() == MTLCommandBufferStatusScheduled)
                        return true;
                }
                return false;
            });
            if (m_Stop)
                return;
        }
        // Called with the mutex released, because CompleteNext locks it itself. If another thread
        // has taken the buffer meanwhile, nothing happens and the loop waits again.
        CompleteNext();
        m_Changed.notify_all();
    }
}

MTLCommandBufferRef MTLCommandQueue::commandBuffer()
{
    MTLCommandBufferRef buffer = std::make_shared<MTLCommandBuffer>();
    // A weak reference, so a buffer does not keep its queue alive. Once the queue is gone
    // Timeline() returns null.
    buffer->m_Queue = weak_from_this();
    m_Buffers.push_back(buffer);
    return buffer;
}

MTLCommandBuffer::~MTLCommandBuffer() = default;

std::shared_ptr<MTLGpuTimeline> MTLCommandBuffer::Timeline() const
{
    std::shared_ptr<MTLCommandQueue> queue = m_Queue.lock();
    return queue != nullptr ? queue->Timeline() : nullptr;
}

void MTLCommandBuffer::presentDrawable(const CAMetalDrawableRef& drawable)
{
    if (isCommitted())
    {
        MetalReportValidationError("presentDrawable: on a committed command buffer");
        return;
    }
    // Only recorded here; commit marks the drawables as presented, before the GPU work has run.
    m_Drawables.push_back(drawable);
}

// Reserves a place on the queue ahead of the commit. Buffers enqueued later on that queue wait for
// this one even if they are committed first. A second call changes nothing.
void MTLCommandBuffer::enqueue()
{
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return;
    m_Status.store(MTLCommandBufferStatusEnqueued, std::memory_order_release);
    if (std::shared_ptr<MTLGpuTimeline> timeline = Timeline())
        timeline->Enqueue(shared_from_this());
}

void MTLCommandBuffer::commit()
{
    if (isCommitted())
    {
        MetalReportValidationError("commit: the command buffer was committed already");
        return;
    }
    // Reported, but the commit goes on.
    if (m_OpenEncoder != nullptr)
        MetalReportValidationError("commit: an encoder is still open");
    // Does nothing if the buffer already has its place; otherwise it gets one now, at the end.
    enqueue();
    for (const CAMetalDrawableRef& drawable : m_Drawables)
        drawable->MarkPresented();
    // Has to be stored before the timeline is told, since it passes over buffers that are not yet
    // committed.
    m_Status.store(MTLCommandBufferStatusCommitted, std::memory_order_release);
    if (std::shared_ptr<MTLGpuTimeline> timeline = Timeline())
    {
        timeline->Committed(this);
        return;
    }
    // Without a timeline the buffer goes through scheduled and completed inside this call, with
    // GPU times of 0.
    std::vector<MTLCommandBufferHandler> scheduled;
    SetScheduled(scheduled);
    RunHandlers(scheduled);
    RunGpuWork(0.0, 0.0);
}

void MTLCommandBuffer::addScheduledHandler(MTLCommandBufferHandler handler)
{
    if (isCommitted())
    {
        MetalReportValidationError("addScheduledHandler: on a committed command buffer");
        return;
    }
    std::lock_guard<std::mutex> lock(m_HandlerMutex);
    m_ScheduledHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::addCompletedHandler(MTLCommandBufferHandler handler)
{
    if (isCommitted())
    {
        MetalReportValidationError("addCompletedHandler: on a committed command buffer");
        return;
    }
    std::lock_guard<std::mutex> lock(m_HandlerMutex);
    m_CompletedHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::waitUntilScheduled()
{
    if (!isCommitted())
    {
        MetalReportValidationError("waitUntilScheduled: on a command buffer that is not committed");
        return;
    }
    std::shared_ptr<MTLGpuTimeline> timeline = Timeline();
    // Relies on the order of the status values: completed counts as scheduled too.
    if (timeline == nullptr || status() >= MTLCommandBufferStatusScheduled)
        return;
    if (timeline->HasCompletionThread())
    {
        // Scheduling follows the completion of what is ahead on the queue.
        timeline->WaitUntilCompleted(this);
        return;
    }
    // Completes whatever can run, buffers of other queues included, until those ahead of this one
    // are done.
    while (status() < MTLCommandBufferStatusScheduled)
    {
        if (!timeline->CompleteNext())
        {
            MetalReportValidationError("waitUntilScheduled: a command buffer ahead on the queue is never committed");
            return;
        }
    }
}

void MTLCommandBuffer::waitUntilCompleted()
{
    if (!isCommitted())
    {
        MetalReportValidationError("waitUntilCompleted: on a command buffer that is not committed");
        return;
    }
    std::shared_ptr<MTLGpuTimeline> timeline = Timeline();
    if (timeline == nullptr || status() == MTLCommandBufferStatusCompleted)
        return;
    if (!timeline->WaitUntilCompleted(this))
        MetalReportValidationError("waitUntilCompleted: a command buffer ahead on the queue is never committed");
}

// The status check and the swap happen under one lock, so the handlers are given out once. A
// caller that comes too late gets an empty list.
void MTLCommandBuffer::SetScheduled(std::vector<MTLCommandBufferHandler>& handlersOut)
{
    std::lock_guard<std::mutex> lock(m_HandlerMutex);
    if (status() != MTLCommandBufferStatusCommitted)
        return;
    m_Status.store(MTLCommandBufferStatusScheduled, std::memory_order_release);
    handlersOut.swap(m_ScheduledHandlers);
}

void MTLCommandBuffer::RunHandlers(std::vector<MTLCommandBufferHandler>& handlers)
{
    for (MTLCommandBufferHandler& handler : handlers)
        handler(*this);
    handlers.clear();
}

// Runs the work in the order it was recorded, then drops it along with what the functions
// captured.
void MTLCommandBuffer::RunGpuWork(double start, double end)
{
    for (std::function<void()>& work : m_GpuWork)
        work();
    m_GpuWork.clear();
    m_GpuStart = start;
    m_GpuEnd = end;
    std::vector<MTLCommandBufferHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_HandlerMutex);
        handlers.swap(m_CompletedHandlers);
        // Stored after the GPU times, and before the handlers run, so a handler sees the buffer as
        // completed. A waiting thread may return while the handlers are still running.
        m_Status.store(MTLCommandBufferStatusCompleted, std::memory_order_release);
    }
    RunHandlers(handlers);
}

// Admits one open encoder at a time. The list of encoders keeps it alive, as m_OpenEncoder is a
// plain pointer. A refused encoder is not stored, and the caller returns null.
bool MTLCommandBuffer::BeginEncoder(const std::shared_ptr<MTLCommandEncoder>& encoder, const char* kind)
{
    if (isCommitted())
    {
        MetalReportValidationError(std::string(kind) + ": on a committed command buffer");
        return false;
    }
    if (m_OpenEncoder != nullptr)
    {
        MetalReportValidationError(std::string(kind) + ": another encoder is still open");
        return false;
    }
    m_OpenEncoder = encoder.get();
    m_Encoders.push_back(encoder);
    return true;
}

void MTLCommandBuffer::EndEncoder(MTLCommandEncoder* encoder)
{
    // An encoder other than the open one leaves it open.
    if (m_OpenEncoder == encoder)
        m_OpenEncoder = nullptr;
}

// Nothing runs at recording time; the work waits for RunGpuWork, so it sees memory as it is at
// completion.
void MTLCommandBuffer::AddGpuWork(std::function<void()> work)
{
    m_GpuWork.push_back(std::move(work));
}

std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass)
{
    std::string reason;
    // Checked before an encoder is made, so a bad pass leaves the buffer without an open encoder.
    if (!MTLRenderCommandEncoder::CheckPass(pass, &reason))
    {
        MetalReportValidationError("renderCommandEncoderWithDescriptor: " + reason);
        return nullptr;
    }
    std::shared_ptr<MTLRenderCommandEncoder> encoder = std::make_shared<MTLRenderCommandEncoder>(*this, pass);
    if (!BeginEncoder(encoder, "renderCommandEncoderWithDescriptor:"))
        return nullptr;
    // Queued once the encoder is accepted and before the caller can record with it, so the load
    // actions run ahead of the pass's own work.
    MTLRenderCommandEncoder::QueueLoadActions(*this, pass);
    return encoder;
}

std::shared_ptr<MTLParallelRenderCommandEncoder> MTLCommandBuffer::parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass)
{
    std::string reason;
    if (!MTLRenderCommandEncoder::CheckPass(pass, &reason))
    {
        MetalReportValidationError("parallelRenderCommandEncoderWithDescriptor: " + reason);
        return nullptr;
    }
    std::shared_ptr<MTLParallelRenderCommandEncoder> encoder = std::make_shared<MTLParallelRenderCommandEncoder>(*this, pass);
    if (!BeginEncoder(encoder, "parallelRenderCommandEncoderWithDescriptor:"))
        return nullptr;
    // Queued here for the pass as a whole, ahead of work recorded after this call.
    MTLRenderCommandEncoder::QueueLoadActions(*this, pass);
    return encoder;
}

std::shared_ptr<MTLComputeCommandEncoder> MTLCommandBuffer::computeCommandEncoder()
{
    std::shared_ptr<MTLComputeCommandEncoder> encoder = std::make_shared<MTLComputeCommandEncoder>(*this);
    return BeginEncoder(encoder, "computeCommandEncoder") ? encoder : nullptr;
}

std::shared_ptr<MTLBlitCommandEncoder> MTLCommandBuffer::blitCommandEncoder()
{
    std::shared_ptr<MTLBlitCommandEncoder> encoder = std::make_shared<MTLBlitCommandEncoder>(*this);
    return BeginEncoder(encoder, "blitCommandEncoder") ? encoder : nullptr;
}
