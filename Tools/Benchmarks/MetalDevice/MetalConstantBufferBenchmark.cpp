// Constant buffers of the Metal backend over the CPU-memory Metal stand-in. A frame of
// 5,000 draws, each with new 64-byte constants: the constant-buffer manager writes them
// (copying the bound block), binds them through the buffer binding tables and flushes
// them to the encoder before each draw; beside it the same stand-in calls made straight,
// a memcpy into the next 64 bytes of one buffer and the offset call before each draw.
// Then the constant-buffer writes alone (write and bind with copy-on-write) beside a
// memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Both Metal benchmarks walk the manager through one order of calls: move the frame counters,
// begin the scratch frame, start a chunk, add the binding, then write and bind once per draw, and
// end with CommandBufferEnded. The frame benchmark gives BindAll the real binding tables over an
// encoder; the write benchmark gives it a binder that drops the call, which leaves out the tables
// and the encoder. The two baselines move the same bytes with no manager. main fills the shared
// source bytes before timing starts and pairs the results by their registered names.
constexpr int kDraws = 5000;
constexpr uint32_t kConstantBytes = 64;

// Filled once by main and only read while timing. Neighbouring rows differ in every byte, so no
// draw repeats the constants of the one before it.
uint8_t s_Constants[kDraws][kConstantBytes];

// Run at the top of an iteration, before the scratch buffer begins its frame, so the counters
// already hold the new numbers when that frame starts.
void NextFrame()
{
    MetalFrameCounters& counters = GetMetalFrameCounters();
    // fetch_add returns the value before the addition, hence the + 1 to get the new frame number.
    const int32_t frame = counters.frame.fetch_add(1) + 1;
    // If the counter goes from 4 to 5, frame 3 is stored as completed and frame 4 still counts as
    // in flight.
    counters.lastCompleted.store(frame - 2);
}

// What an encoder needs before it can take draws, built once outside the timed loop so that
// neither frame benchmark pays for creating it.
struct Pass
{
    explicit Pass(MTLDevice& device)
    {
        MTLTextureDescriptor d;
        d.pixelFormat = MTLPixelFormatBGRA8Unorm;
        d.width = d.height = 4;
        d.usage = MTLTextureUsageRenderTarget;
        descriptor.colorAttachments[0].texture = device.newTextureWithDescriptor(d);
        queue = device.newCommandQueue();
        MTLRenderPipelineDescriptor p;
        // Must name the same format as the texture above: Metal wants a pipeline's colour formats
        // to match the attachments of the pass it draws in.
        p.colorPixelFormats[0] = MTLPixelFormatBGRA8Unorm;
        pipeline = device.newRenderPipelineStateWithDescriptor(p);
    }
    MTLRenderPassDescriptor descriptor;
    MTLCommandQueueRef queue;
    MTLRenderPipelineStateRef pipeline;
};

// Stands in for the binding tables where only the manager's own work is timed. Passing the offset
// to DoNotOptimize keeps the compiler from dropping the work that produced it.
class NullBinder : public MetalConstantBufferBinder
{
public:
    void BindConstantBuffer(int, int, const MTLBufferRef&, uint32_t offset) override { benchmark::DoNotOptimize(offset); }
};

void BM_MetalConstantBufferFrame(benchmark::State& state)
{
    ResetMetalFrameCounters();
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    Pass pass(*device);
    MetalScratchBuffer scratch(*device, 0, 0x400000, 16, 4);
    MetalConstantBufferManager constants;
    // The manager is given a plain pointer. scratch is declared first and so is destroyed last,
    // and the pointer is taken back after the loop.
    constants.SetScratchBuffer(&scratch);
    MetalBufferBindings bindings;
    for (auto _ : state)
    {
        NextFrame();
        scratch.BeginFrame();
        constants.StartNewChunk();
        // Asked for again in each frame because a new chunk has just been started; the index is
        // not carried from one iteration to the next.
        const int binding = constants.AddBinding(MakeConstantBufferKey(1, kConstantBytes), kConstantBytes, false, kMetalBindingVertex, 1);
        MTLCommandBufferRef commandBuffer = pass.queue->commandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass.descriptor);
        encoder->setRenderPipelineState(pass.pipeline);
        MetalBindingTarget target;
        target.render = encoder.get();
        // The tables outlive the frame but the encoder does not. They are emptied and pointed at
        // the new encoder before the first draw, so that no binding made on the previous encoder
        // passes for a current one.
        bindings.Clear();
        bindings.SetTarget(target);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            constants.WriteConstantBuffer(binding, 0, s_Constants[draw], kConstantBytes);
            constants.BindAll(bindings);
            // Has to stand between BindAll and the draw: a draw uses the buffers and offsets that
            // are set on the encoder when it is encoded.
            bindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
            encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        }
        // The command buffer is not committed, so the timing covers encoding and no submission.
        // Metal requires endEncoding before an encoder is released.
        encoder->endEncoding();
        constants.CommandBufferEnded();
    }
    constants.Reset();
    constants.SetScratchBuffer(nullptr);
}
BENCHMARK(BM_MetalConstantBufferFrame)->Name("Metal/ConstantBuffer5000Draws")->Unit(benchmark::kMillisecond);

void BM_DirectConstantBufferFrame(benchmark::State& state)
{
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    Pass pass(*device);
    // One slot per draw, 5,000 x 64 = 320,000 bytes. Each iteration writes over the same slots,
    // with no tracking of frames in flight.
    MTLBufferRef buffer = device->newBufferWithLength(uint64_t(kDraws) * kConstantBytes, 0);
    for (auto _ : state)
    {
        MTLCommandBufferRef commandBuffer = pass.queue->commandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass.descriptor);
        encoder->setRenderPipelineState(pass.pipeline);
        uint8_t* contents = static_cast<uint8_t*>(buffer->contents());
        // Bound once per encoder at offset 0; the loop then moves only the offset, which Metal
        // allows only for an index that already has a buffer.
        encoder->setVertexBuffer(buffer, 0, 1);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            // Draw 3 fills bytes 192 to 255 and the next line sets the offset to 192.
            std::memcpy(contents + size_t(draw) * kConstantBytes, s_Constants[draw], kConstantBytes);
            encoder->setVertexBufferOffset(uint32_t(draw) * kConstantBytes, 1);
            encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        }
        encoder->endEncoding();
    }
}
BENCHMARK(BM_DirectConstantBufferFrame)->Name("Direct/ConstantBuffer5000Draws")->Unit(benchmark::kMillisecond);

void BM_MetalConstantBufferWrites(benchmark::State& state)
{
    ResetMetalFrameCounters();
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    MetalScratchBuffer scratch(*device, 0, 0x400000, 16, 4);
    MetalConstantBufferManager constants;
    constants.SetScratchBuffer(&scratch);
    NullBinder binder;
    for (auto _ : state)
    {
        NextFrame();
        scratch.BeginFrame();
        constants.StartNewChunk();
        const int binding = constants.AddBinding(MakeConstantBufferKey(1, kConstantBytes), kConstantBytes, false, kMetalBindingVertex, 1);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            constants.WriteConstantBuffer(binding, 0, s_Constants[draw], kConstantBytes);
            // Binding after each write marks the block as used, so the next write has to copy it
            // to new memory. Writes without a bind between them would not exercise copy-on-write.
            constants.BindAll(binder);
        }
        constants.CommandBufferEnded();
    }
    constants.Reset();
    constants.SetScratchBuffer(nullptr);
}
BENCHMARK(BM_MetalConstantBufferWrites)->Name("Metal/ConstantBufferWrites5000")->Unit(benchmark::kMicrosecond);

void BM_MemcpyConstantBufferWrites(benchmark::State& state)
{
    std::vector<uint8_t> destination(size_t(kDraws) * kConstantBytes);
    for (auto _ : state)
    {
        for (int draw = 0; draw < kDraws; ++draw)
        {
            uint8_t* memory = destination.data() + size_t(draw) * kConstantBytes;
            std::memcpy(memory, s_Constants[draw], kConstantBytes);
            // Lets the pointer escape, so that ClobberMemory after the loop can force the copied
            // bytes to count as read. Without the two the compiler could drop the copies.
            benchmark::DoNotOptimize(memory);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyConstantBufferWrites)->Name("Memcpy/ConstantBufferWrites5000")->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Runs before RunBenchmarks, as the benchmarks read these bytes. The cast keeps the low eight
    // bits: draw 40, byte 0 gives 280, stored as 24.
    for (int draw = 0; draw < kDraws; ++draw)
        for (uint32_t i = 0; i < kConstantBytes; ++i)
            s_Constants[draw][i] = uint8_t(draw * 7 + i);
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The strings must equal the names given to BENCHMARK above, since a pair is looked up by
        // name.
        reporter.PrintPair("Metal/ConstantBuffer5000Draws", "Direct/ConstantBuffer5000Draws");
        reporter.PrintPair("Metal/ConstantBufferWrites5000", "Memcpy/ConstantBufferWrites5000");
    });
}
