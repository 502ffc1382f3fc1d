/*
 * Runs real jobs through the geometry-job table and a recording device, and checks both the device
 * calls and the bytes that end up in the buffers. The usual path is to make buffers, schedule jobs
 * that fill mapped or transfer memory with known values, end their fence, then count the unmaps or
 * uploads and compare the contents. The job data lives on the test's stack, so a test has to end
 * its fences before it returns. The table is process-wide and shared by the tests, and several of
 * them use fixed fence numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"

namespace
{
// Keeps what the draws and uploads after the jobs received.
class GeometryJobDevice : public RecordingGfxDevice
{
public:
    // Copies the streams and ranges instead of keeping the pointers, because the caller's arrays
    // need not outlive the call.
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        drawnIndexBuffer = indexBuffer;
        drawnStreams.assign(streams, streams + streamCount);
        drawnRanges.assign(ranges, ranges + rangeCount);
    }
    // Also copies the data into the buffer, so that a test can compare the uploaded bytes. The
    // buffer must be a NullGfxBuffer with room for offset + size bytes.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        RecordingGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        std::memcpy(static_cast<NullGfxBuffer*>(buffer)->Bytes() + offset, data, size);
    }
    uint32_t InsertCPUFence() override
    {
        RecordingGfxDevice::InsertCPUFence();
        // Counts from 1, because the table reads 0 as no CPU fence pending.
        return ++insertedCPUFences;
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        RecordingGfxDevice::WaitOnCPUFence(fence);
        waitedCPUFences.push_back(fence);
    }

    // The caller deletes the buffer. The tests expect bytes that no job writes to read as 0.
    GfxBuffer* MakeBuffer(size_t size, uint32_t target)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        GfxBuffer* buffer = CreateBuffer(desc);
        InitializeBuffer(buffer, nullptr, 0);
        return buffer;
    }
    const std::vector<uint8_t>& Bytes(GfxBuffer* buffer) { return static_cast<NullGfxBuffer*>(buffer)->Contents(); }

    GfxBuffer* drawnIndexBuffer = nullptr;
    std::vector<VertexStreamSource> drawnStreams;
    std::vector<DrawBuffersRange> drawnRanges;
    std::vector<uint32_t> waitedCPUFences;
    uint32_t insertedCPUFences = 0;
};

class GeometryJobsTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        // The job system starts after the base fixture and stops before it, so no worker is left
        // running when the base tears down.
        InitJobSystem();
    }
    void TearDown() override
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        GfxDeviceTest::TearDown();
    }
};

// A job that writes its fill byte into the vertices and indices it was given.
struct FillJob
{
    // Must stay the first member: the device is given the address of this part, and the job casts
    // that same address back to the whole FillJob.
    GeometryJobData mapped;
    uint8_t value = 0;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};
void RunFillJob(void* data)
{
    FillJob& job = *static_cast<FillJob*>(data);
    if (job.mapped.vertices != nullptr)
        std::memset(job.mapped.vertices, job.value, job.vertexBytes);
    // Indices get the value plus one, so that a write to the wrong buffer shows: 0x10 for vertices
    // goes with 0x11 for indices.
    if (job.mapped.indices != nullptr)
        std::memset(job.mapped.indices, job.value + 1, job.indexBytes);
}

TEST_F(GeometryJobsTest, FencesCountFromZeroAndTheFirstAfterAnEndWaitsForItsCPUFence)
{
    GeometryJobDevice device;
    // CreateFence waits on the process's main device, so the recording device has to be installed
    // for its wait to be seen.
    SetGfxDevice(&device);
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    EXPECT_EQ(table.CreateFence(), 0u);
    EXPECT_EQ(table.CreateFence(), 1u);
    EXPECT_TRUE(device.waitedCPUFences.empty());

    // The end of graphics jobs takes the counter and leaves a CPU fence behind.
    FlushGraphicsJobs(device);
    const uint32_t endFence = table.GetEndOfJobsCPUFence();
    ASSERT_NE(endFence, 0u);
    // The flush took the counter back to 0, so numbering starts over, and this first call also
    // takes and waits for the CPU fence.
    EXPECT_EQ(table.CreateFence(), 0u);
    EXPECT_EQ(device.waitedCPUFences, std::vector<uint32_t>{endFence});
    EXPECT_EQ(table.GetEndOfJobsCPUFence(), 0u);
    EXPECT_EQ(table.CreateFence(), 1u);
    EXPECT_EQ(device.waitedCPUFences.size(), 1u) << "the CPU fence is waited for once";
}

TEST_F(GeometryJobsTest, WaitingOnNoFenceOrAnUnscheduledOneDoesNothing)
{
    GeometryJobDevice device;
    GfxGeometryJobs::Get().Reserve(4);
    // Three ways to have nothing to end: the none fence, an entry that was reserved but not
    // scheduled, and fence 5000, which would lie in block 39 while the reservation asks for one
    // block.
    for (GeometryJobFence fence : {kNoGeometryJobFence, GeometryJobFence(2), GeometryJobFence(5000)})
    {
        device.ClearCalls();
        // The wait takes its argument by reference and sets it to the none fence, so a copy keeps
        // the number for the failure message.
        GeometryJobFence waited = fence;
        device.WaitOnGeometryJobFence(waited);
        EXPECT_EQ(waited, kNoGeometryJobFence);
        EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0) << fence;
    }
    device.WaitOnAllGeometryJobFences(10);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0);
}

TEST_F(GeometryJobsTest, JobsWriteIntoTheMappedRangesWhichAreUnmappedWhenTheirFenceEnds)
{
    GeometryJobDevice device;
    GfxBuffer* vertices = device.MakeBuffer(64, kGfxBufferTargetVertex);
    GfxBuffer* indices = device.MakeBuffer(32, kGfxBufferTargetIndex);
    // Two fences, one far enough to make the table grow by more than one block.
    FillJob jobs[2];
    jobs[0].value = 0x10;
    jobs[0].vertexBytes = 16;
    jobs[0].indexBytes = 8;
    jobs[1].value = 0x20;
    jobs[1].vertexBytes = 8;
    GeometryJobInstruction instructions[2];
    // Fence 3 covers vertex bytes 8 to 23 and index bytes 4 to 11. Fence 200 covers vertex bytes
    // 40 to 47 and has no index buffer; it is entry 72 of the second block, as 200 = 128 + 72.
    instructions[0] = {3, &jobs[0].mapped, vertices, 8, 16, indices, 4, 8, JobFence()};
    instructions[1] = {200, &jobs[1].mapped, vertices, 40, 8, nullptr, 0, 0, JobFence()};
    device.ScheduleGeometryJobs(&RunFillJob, instructions, 2);
    EXPECT_GE(GfxGeometryJobs::Get().GetCapacity(), 201u);
    EXPECT_EQ(jobs[1].mapped.indices, nullptr);

    GeometryJobFence fence = 3;
    device.ClearCalls();
    device.WaitOnGeometryJobFence(fence);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 2) << "the vertex and the index buffer";
    // Passes over fence 3, which has already ended, and ends fence 200 with its single buffer, so
    // the count rises from 2 to 3.
    device.WaitOnAllGeometryJobFences(256);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 3);
    device.WaitOnAllGeometryJobFences(256);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 3) << "an ended fence is not ended again";

    const std::vector<uint8_t>& v = device.Bytes(vertices);
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Bytes outside the two ranges must still be 0, which catches a wrong offset or a write
        // that is too long.
        const uint8_t expected = i >= 8 && i < 24 ? 0x10 : (i >= 40 && i < 48 ? 0x20 : 0);
        ASSERT_EQ(v[i], expected) << i;
    }
    const std::vector<uint8_t>& x = device.Bytes(indices);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(x[i], i >= 4 && i < 12 ? 0x11 : 0) << i;
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

// A job that holds on until the test lets it go (or a bounded number of polls passes),
// and a geometry job that notes whether that job had finished when it started.
struct HeldJob
{
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<bool> finished{false};
};
void RunHeldJob(void* data)
{
    HeldJob& job = *static_cast<HeldJob*>(data);
    job.started.store(true, std::memory_order_release);
    // The poll limit lets a broken test fail instead of hanging. The acquire load pairs with the
    // release store made by the test.
    for (uint64_t polls = 0; !job.released.load(std::memory_order_acquire) && polls < (uint64_t(1) << 28); ++polls)
    {
    }
    job.finished.store(true, std::memory_order_release);
}
struct AfterHeldJob
{
    // First member for the same reason as in FillJob: the job gets this address and casts it to
    // AfterHeldJob.
    GeometryJobData mapped;
    HeldJob* held = nullptr;
    bool sawFinished = false;
};
void RunAfterHeldJob(void* data)
{
    AfterHeldJob& job = *static_cast<AfterHeldJob*>(data);
    // Only notes what it saw; the check is left to the test's thread after the fence has ended.
    job.sawFinished = job.held->finished.load(std::memory_order_acquire);
}

TEST_F(GeometryJobsTest, AGeometryJobWithADependencyStartsOnlyOnceItIsDone)
{
    GeometryJobDevice device;
    GfxGeometryJobs::Get().Reserve(1);
    HeldJob held;
    JobFence heldFence;
    ScheduleJob(heldFence, &RunHeldJob, &held);
    // Waits until a worker has taken the held job. Otherwise the loop below could pick it up on
    // this thread, which would then spin to the poll limit because nobody else releases it.
    for (uint64_t polls = 0; !held.started.load(std::memory_order_acquire) && polls < (uint64_t(1) << 28); ++polls)
    {
    }
    AfterHeldJob after;
    after.held = &held;
    GeometryJobInstruction instruction;
    instruction.fence = 0;
    instruction.data = &after.mapped;
    instruction.dependsOn = heldFence;
    device.ScheduleGeometryJobs(&RunAfterHeldJob, &instruction, 1);
    // While the held job runs on a worker, nothing else may be ready: a geometry job that
    // ignored its dependency would run here, on this thread.
    for (int tries = 0; tries < 4 && ExecuteOneQueuedJob(); ++tries)
    {
    }
    // Released only after the attempts above, so a geometry job that started too early would have
    // seen finished still false.
    held.released.store(true, std::memory_order_release);
    GeometryJobFence fence = 0;
    device.WaitOnGeometryJobFence(fence);
    EXPECT_TRUE(after.sawFinished);
    // The held job uses an object on this stack, so it must be done before the test returns.
    heldFence.Sync();
}

// Writes the record index into every byte of its vertices and indices.
void WriteRecord(void* userData, uint32_t index)
{
    // Called once per record, with user data that is the record array itself. Record 0 writes 1
    // and record 2 writes 3 into their vertices, so 0 is left to mean untouched.
    DynamicGeometryJobRecord& record = static_cast<DynamicGeometryJobRecord*>(userData)[index];
    if (record.vertices != nullptr)
        std::memset(record.vertices, int(index + 1), size_t(record.vertexCount) * record.vertexStride);
    if (record.indices != nullptr)
        std::memset(record.indices, int(index + 0x41), size_t(record.indexCount) * record.indexStride);
}
int s_Completions = 0;
void CountCompletion(void*) { ++s_Completions; }
int s_Combines = 0;
// Counts only fences that hold a job, so an empty fence passed to the callback would show as a
// missing count.
void CountCombine(const JobFence& fence, void*) { s_Combines += fence.IsEmpty() ? 0 : 1; }

TEST_F(GeometryJobsTest, DynamicJobsAreLaidOutByStrideAndDrawnAfterTheirFence)
{
    GeometryJobDevice device;
    GfxBuffer* vertexChunk = device.ReserveDynamicBufferSpace(0, 10, 16);
    GfxBuffer* indexChunk = device.ReserveDynamicBufferSpace(1, 16, 2);
    ASSERT_NE(vertexChunk, nullptr);
    ASSERT_NE(indexChunk, nullptr);
    EXPECT_EQ(device.ReserveDynamicBufferSpace(0, 10, 16), vertexChunk) << "a chunk large enough is kept";

    // 3 vertices of 12 bytes end at 36; the third job's 16-byte vertices start at 48.
    // The empty second job takes no space and gets no pointers.
    DynamicGeometryJobRecord records[3] = {{nullptr, nullptr, 3, 3, 12, 2}, {nullptr, nullptr, 0, 0, 16, 2}, {nullptr, nullptr, 2, 3, 16, 2}};
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    // These counters are shared by the whole file and other tests raise them too, so they are set
    // back before use.
    s_Completions = s_Combines = 0;
    // The record array is passed twice: as the user data that WriteRecord casts back, and as the
    // list in which the device stores the pointers.
    device.ScheduleDynamicGeometryJobs(fence, &WriteRecord, &CountCompletion, &CountCombine, records, records, 3, vertexChunk, indexChunk);
    EXPECT_EQ(s_Combines, 1);
    uint8_t* base = device.Bytes(vertexChunk).empty() ? nullptr : static_cast<NullGfxBuffer*>(vertexChunk)->Bytes();
    EXPECT_EQ(records[0].vertices, base);
    EXPECT_EQ(records[1].vertices, nullptr);
    EXPECT_EQ(records[1].indices, nullptr);
    EXPECT_EQ(records[2].vertices, base + 48);
    // The first record's 3 indices of 2 bytes take 6 bytes, and the empty second record adds
    // nothing.
    EXPECT_EQ(static_cast<uint8_t*>(records[2].indices) - static_cast<uint8_t*>(records[0].indices), 6);

    GeometryJobDrawArgs args;
    args.indexBuffer = indexChunk;
    args.vertexBuffer = vertexChunk;
    args.vertexStride = 16;
    args.indexOffset = 2;
    args.vertexOffset = 5;
    DrawBuffersRange range;
    range.firstIndexByte = 4;
    range.indexCount = 6;
    range.vertexCount = 5;
    // Ends the fence before drawing, hence one completion and two unmaps, one for each chunk. The
    // range is given relative to the start of the jobs' writes and is moved by the offsets in
    // args.
    device.DrawBuffersAfterGeometryJobs(fence, args, &range, 1);
    EXPECT_EQ(s_Completions, 1);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 2);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    // The draw began at byte 4, and 2 indices of 2 bytes move it to 4 + 2 * 2 = 8.
    EXPECT_EQ(device.drawnRanges[0].firstIndexByte, 8u) << "moved by two 16-bit indices";
    EXPECT_EQ(device.drawnRanges[0].baseVertex, 5u);
    ASSERT_EQ(device.drawnStreams.size(), 1u);
    EXPECT_EQ(device.drawnStreams[0].buffer, vertexChunk);

    const std::vector<uint8_t>& v = device.Bytes(vertexChunk);
    // The third record ends at 48 + 2 * 16 = 80. Bytes 36 to 47 are the gap left by aligning to
    // its stride and stay 0.
    for (size_t i = 0; i < 80; ++i)
        ASSERT_EQ(v[i], i < 36 ? 1 : (i >= 48 ? 3 : 0)) << i;
    device.ReleaseSharedGeometryResources();
}

TEST_F(GeometryJobsTest, ADefaultChannelStreamReadsTheScratchBuffer)
{
    GeometryJobDevice device;
    GfxBuffer* vertices = device.MakeBuffer(64, kGfxBufferTargetVertex);
    GeometryJobDrawArgs args;
    args.vertexBuffer = vertices;
    args.vertexStride = 16;
    args.defaultChannelStream = 1;
    DrawBuffersRange ranges[2];
    ranges[0].firstVertex = 2;
    ranges[0].vertexCount = 3;
    ranges[1].firstVertex = 1;
    ranges[1].vertexCount = 2;
    ranges[1].baseVertex = 6;
    // With the none fence there are no jobs to wait for, so this checks the stream setup alone:
    // stream 0 is the vertex buffer and stream 1 the default channels.
    device.DrawBuffersAfterGeometryJobs(kNoGeometryJobFence, args, ranges, 2);
    ASSERT_EQ(device.drawnStreams.size(), 2u);
    EXPECT_EQ(device.drawnStreams[1].stride, 16u);
    // The largest vertex read is 1 + 2 + 6 = 9: 16 elements after rounding up.
    EXPECT_EQ(device.drawnStreams[1].buffer->GetBufferSize(), 16u * 16u);
    device.DeleteBuffer(vertices);
    device.ReleaseSharedGeometryResources();
}

TEST_F(GeometryJobsTest, ScratchBuffersHoldTheDefaultElementsOrOneElementWithZeroStride)
{
    GeometryJobDevice device;
    // Starts at an odd value to prove that the call writes the stride even when it returns null.
    uint32_t stride = 99;
    EXPECT_EQ(device.GetScratchGfxBuffer(2, 4, stride), nullptr);
    EXPECT_EQ(stride, 0u);

    GfxBuffer* kind0 = device.GetScratchGfxBuffer(0, 5, stride);
    ASSERT_NE(kind0, nullptr);
    EXPECT_EQ(stride, 16u);
    const uint8_t element0[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const std::vector<uint8_t>& bytes0 = device.Bytes(kind0);
    // The 5 elements asked for are rounded up to 8, which is why the later request for 8 gets the
    // same buffer back.
    ASSERT_EQ(bytes0.size(), 8u * 16u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::memcmp(bytes0.data() + i * 16, element0, 16), 0) << i;
    EXPECT_EQ(device.GetScratchGfxBuffer(0, 8, stride), kind0) << "large enough: kept";

    // A request for 0 elements still gives a buffer with at least one element, which the copy
    // below reads.
    GfxBuffer* kind1 = device.GetScratchGfxBuffer(1, 0, stride);
    ASSERT_NE(kind1, nullptr);
    EXPECT_EQ(stride, 28u);
    float element1[7];
    std::memcpy(element1, device.Bytes(kind1).data(), sizeof(element1));
    const float expected1[7] = {0, 0, -1, 1, 0, 0, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(element1[i], expected1[i]) << i;

    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasZeroStrideVertexStreams = true;
    // Lets go of the buffers made above, so that the next request is built under the changed caps
    // and not answered with a kept buffer.
    device.ReleaseSharedGeometryResources();
    // With a stride of 0 every vertex reads the same element, so 16 bytes are enough even for 1000
    // vertices.
    GfxBuffer* single = device.GetScratchGfxBuffer(0, 1000, stride);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(stride, 0u);
    EXPECT_EQ(single->GetBufferSize(), 16u);
    device.ReleaseSharedGeometryResources();
}

struct TransferJob
{
    // First member, because the scheduler stores the memory through this part and FillTransfer
    // casts the same address to TransferJob.
    ComputeBufferJobData transfer;
    uint32_t size = 0;
};
void FillTransfer(void* data)
{
    TransferJob& job = *static_cast<TransferJob*>(data);
    for (uint32_t i = 0; i < job.size; ++i)
        static_cast<uint8_t*>(job.transfer.transfer)[i] = uint8_t(i * 3);
}
void KeepFence(const JobFence& fence, void* userData) { static_cast<std::vector<JobFence>*>(userData)->push_back(fence); }

TEST_F(GeometryJobsTest, ComputeBufferJobsAreUploadedWhenTheirFenceEnds)
{
    GeometryJobDevice device;
    GfxBuffer* target = device.MakeBuffer(12, kGfxBufferTargetStructured);
    TransferJob job;
    job.size = 12;
    // Fence 1 makes the table hold at least 2 entries, and the wait on 2 fences below covers
    // numbers 0 and 1.
    ComputeBufferJobInstruction instruction{1, &job.transfer, target, 12};
    std::vector<JobFence> fences;
    ScheduleComputeBufferJobs(&FillTransfer, &KeepFence, &fences, &instruction, 1);
    EXPECT_EQ(fences.size(), 1u);
    // The upload belongs to ending the fence, so none is recorded yet, even if the job has already
    // run.
    EXPECT_EQ(device.CountCalls("SetComputeBufferData"), 0);
    device.WaitOnAllGeometryJobFences(2);
    EXPECT_EQ(device.CountCalls("SetComputeBufferData"), 1);
    const std::vector<uint8_t>& bytes = device.Bytes(target);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(bytes[i], uint8_t(i * 3)) << i;
    device.DeleteBuffer(target);
}

// The jobs may run on several workers at once.
std::atomic<int> s_PendingRuns{0};
void NoteOne(void*) { s_PendingRuns.fetch_add(1); }

TEST_F(GeometryJobsTest, PendingFencesAreWaitedForAndForgotten)
{
    GeometryJobDevice device;
    s_PendingRuns = 0;
    JobFence fences[3];
    for (JobFence& fence : fences)
    {
        ScheduleJob(fence, &NoteOne, nullptr);
        device.AddPendingJobFence(fence);
    }
    // An empty fence has no job behind it; adding one must not disturb the wait.
    device.AddPendingJobFence(JobFence());
    device.WaitOnPendingJobFences();
    EXPECT_EQ(s_PendingRuns.load(), 3);
    for (const JobFence& fence : fences)
        EXPECT_TRUE(IsFenceDone(fence));
    // A second wait has nothing left to do and must return with the count unchanged.
    device.WaitOnPendingJobFences();
    EXPECT_EQ(s_PendingRuns.load(), 3);
}
} // namespace

TEST_F(GeometryJobsTest, JobsWriteIntoAChunkItsOwnerKeepsMappedAndLeaveItMapped)
{
    GeometryJobDevice device;
    GfxBuffer* chunk = device.MakeBuffer(64, kGfxBufferTargetVertex);
    // The test plays the part of the owner: it maps the whole chunk once and registers the
    // pointer, which the scheduler then has to use as it is.
    uint8_t* mapped = static_cast<uint8_t*>(device.BeginBufferWrite(chunk, 0, 64));
    ASSERT_NE(mapped, nullptr);
    device.SetOwnerMappedBuffer(chunk, mapped);
    GeometryJobDevice other;
    EXPECT_EQ(GfxGeometryJobs::Get().GetOwnerMapped(&other, chunk), nullptr) << "a mapping belongs to one device";

    // Owner-mapped, the scheduler neither maps nor unmaps; forgotten, it does both again.
    struct Case
    {
        bool ownerMapped;
        int mappings;
    };
    // The order matters: the first case relies on the mapping made above, and the second one
    // undoes it.
    const Case cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases)
    {
        if (!c.ownerMapped)
        {
            // Forgets the mapping and then unmaps, so that the scheduler does not use a stale
            // pointer and can map the chunk itself.
            device.SetOwnerMappedBuffer(chunk, nullptr);
            device.EndBufferWrite(chunk, 0);
            EXPECT_EQ(GfxGeometryJobs::Get().GetOwnerMapped(&device, chunk), nullptr);
        }
        // Drops the calls recorded so far, including the test's own unmap, so that the counts
        // below belong to the scheduler.
        device.ClearCalls();
        // 2 vertices of 12 bytes end at 24; the next job's 16-byte vertices start at 32.
        DynamicGeometryJobRecord records[2] = {{nullptr, nullptr, 2, 0, 12, 2}, {nullptr, nullptr, 1, 0, 16, 2}};
        GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
        device.ScheduleDynamicGeometryJobs(fence, &WriteRecord, &CountCompletion, nullptr, records, records, 2, chunk, nullptr);
        EXPECT_EQ(records[0].vertices, mapped) << c.ownerMapped;
        EXPECT_EQ(records[1].vertices, mapped + 32) << c.ownerMapped;
        EXPECT_EQ(device.CountCalls("BeginBufferWrite"), c.mappings) << c.ownerMapped;
        // Needed in both cases: it waits for the jobs before the bytes are read, and only without
        // an owner mapping does it also unmap.
        device.WaitOnGeometryJobFence(fence);
        EXPECT_EQ(device.CountCalls("EndBufferWrite"), c.mappings) << c.ownerMapped;
        const std::vector<uint8_t>& v = device.Bytes(chunk);
        // The second record ends at 32 + 16 = 48, and bytes 24 to 31 are the alignment gap, which
        // stays 0.
        for (size_t i = 0; i < 48; ++i)
            ASSERT_EQ(v[i], i < 24 ? 1 : (i >= 32 ? 2 : 0)) << c.ownerMapped << " " << i;
    }
    device.DeleteBuffer(chunk);
    device.ReleaseSharedGeometryResources();
}
