/*
 * Checks the Metal graphics device through its public calls against a test Metal device whose GPU
 * timeline completes work on request. The tests share one fixture: it fills a shell with the
 * device, two queues and optional callbacks, and a graphics device is built from that shell. Work
 * then goes from frame start through encoders to a commit, and tests complete the timeline by hand
 * to see what happens before and after the GPU finishes. A few tests further down need no device
 * and check the pure translation of raster, depth and stencil state into Metal values.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The callback is registered as a plain function pointer with no context argument, so what it
// receives has to be gathered at file level. The vector outlives a single test, which is why the
// test that uses it clears it first.
std::vector<int32_t> s_MetalDeviceEvents;
void RecordMetalDeviceEvent(int32_t eventType)
{
    s_MetalDeviceEvents.push_back(eventType);
}

// Holds the shell and the device built from it. A test changes the shell first and calls Create
// afterwards, because creation works from the shell as it stands at that moment.
class GfxDeviceMetalTest : public MetalTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the queues below are made from its device.
        MetalTest::SetUp();
        mainQueue = device->newCommandQueue();
        secondQueue = device->newCommandQueue();
        shell.device = device;
        // The queue callbacks capture the fixture and look up the member when they are called, so
        // they need the fixture to be alive for as long as a device may ask for a queue.
        shell.queues.mainQueue = [this] { return mainQueue; };
        shell.queues.secondQueue = [this] { return secondQueue; };
    }
    void TearDown() override
    {
        // The graphics device goes first, while the framework bundle and the base fixture's Metal
        // device still exist. Resetting the bundle also ends any class hiding a test asked for, so
        // it does not carry over into the next test.
        metal.reset();
        MetalFrameworkBundle::Get().Reset();
        MetalTest::TearDown();
    }
    // Builds a device from the current shell and keeps it in the fixture. The new device is made
    // before reset drops the old one, so a test that needs a second device resets metal itself
    // first; otherwise two would exist at once during creation.
    GfxDeviceMetal& Create()
    {
        // Captures the log for the length of this call, which includes the caps line printed at
        // creation.
        LogCapture quiet;
        metal.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(shell)));
        return *metal;
    }
    // The frames of a device whose GPU completes nothing until told.
    void SubmitFrames(GfxDeviceMetal& gfx, int count)
    {
        // Each round takes one frame permit that comes back with the GPU's completion. With 4
        // permits and nothing completed, a count above 4 would block the calling thread in
        // EndFrameSubmit.
        for (int i = 0; i < count; ++i)
        {
            gfx.StartFrame(nullptr, nullptr);
            gfx.EndFrameSubmit();
        }
    }

    // Binds the resources for one dispatch of the program and gives the compute encoder that
    // recorded it, or null when the dispatch went elsewhere or not at all.
    static const MTLComputeCommandEncoder* DispatchOnce(GfxDeviceMetal& gfx, ComputeProgramHandle program, const ComputeResourceList& resources)
    {
        // The program has to be made current before the resource list is bound, since binding
        // without a program in the compute pass does nothing. The dispatch then records what was
        // bound.
        gfx.UpdateComputeResources(program);
        gfx.BindComputeResourceList(resources);
        gfx.DispatchComputeProgram(program, 1, 1, 1);
        // The newest encoder is the last in the list, and the cast gives null when it is not a
        // compute encoder. The list must not be empty here. The returned pointer does not own the
        // encoder, so it is used while the command buffer is still held.
        const auto* compute = dynamic_cast<const MTLComputeCommandEncoder*>(gfx.GetCommandState().GetFrameCommandBuffer()->Encoders().back().get());
        return compute != nullptr && compute->Dispatches().size() == 1 ? compute : nullptr;
    }

    MTLCommandQueueRef mainQueue, secondQueue;
    MetalShell shell;
    std::unique_ptr<GfxDeviceMetal> metal;
};
}

TEST_F(GfxDeviceMetalTest, CreationNeedsTheShellsDeviceAndLooksUpTheDescriptorClasses)
{
    // Clears only the shell's reference; the fixture keeps its own and puts it back below. The
    // initRendering callback is expected to run even though creation then gives null.
    shell.device.reset();
    bool initialised = false;
    shell.initRendering = [&] { initialised = true; };
    EXPECT_EQ(CreateGfxDeviceMetal(shell), nullptr);
    EXPECT_TRUE(initialised);
    EXPECT_EQ(GetMetalDevice(), nullptr);

    shell.device = device;
    // Hidden before creation, because the descriptor classes are looked up while the device is
    // made. A missing class must leave a null entry without making creation fail.
    MetalFrameworkBundle::Get().HideClassForTests("MTLStageInputOutputDescriptor");
    LogCapture capture;
    metal.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(shell)));
    ASSERT_NE(metal, nullptr);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the console text begins with this line.
    EXPECT_EQ(capture.ConsoleText().rfind("Initializing Metal device caps: ", 0), 0u);
    EXPECT_EQ(GetMetalDevice(), metal.get());
    EXPECT_EQ(metal->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(metal->GetMaxBufferedFrames(), 4);
    EXPECT_EQ(metal->GetAvailableFramePermits(), 4);
    EXPECT_EQ(metal->GetNativeDevice(), device.get());
    EXPECT_TRUE(metal->ShouldPresentAfterDraw());
    EXPECT_EQ(GetMetalClass(kMTLStageInputOutputDescriptor), nullptr);
    // Walks the whole class table, so one hidden class must not disturb the lookup of its
    // neighbours.
    for (int i = 0; i < kMetalClassCount; ++i)
    {
        if (i != kMTLStageInputOutputDescriptor)
        {
            ASSERT_NE(GetMetalClass(MetalClassIndex(i)), nullptr) << GetMetalClassName(MetalClassIndex(i));
        }
    }
    metal.reset();
    EXPECT_EQ(GetMetalDevice(), nullptr);
}

TEST_F(GfxDeviceMetalTest, TheFifthFrameWithoutACompletionWaitsForTheGpu)
{
    GfxDeviceMetal& gfx = Create();
    // Four submitted frames use up the four permits, 4 - 4 = 0, and none returns because the
    // timeline has not been advanced. The last completed frame therefore still reads 0.
    SubmitFrames(gfx, 4);
    EXPECT_EQ(gfx.GetAvailableFramePermits(), 0);
    EXPECT_EQ(GetMetalLastCompletedFrame(), 0);

    std::atomic<bool> submitted{false};
    gfx.StartFrame(nullptr, nullptr);
    // The submit runs on its own thread because it blocks when no permit is left, and this thread
    // must stay free to complete GPU work. The flag is atomic since both threads use it.
    std::thread fifth([&] {
        gfx.EndFrameSubmit();
        submitted = true;
    });
    // The render thread is counted as waiting on the permits before the GPU moves on.
    while (gfx.GetAvailableFramePermits() >= 0)
        std::this_thread::yield();
    // The loop above ends when the count falls from 0 to -1, which shows that the thread has asked
    // for a permit and is now a waiter. Checking the flag earlier could pass simply because the
    // thread had not started.
    EXPECT_FALSE(submitted.load());
    // Completing the oldest frame returns one permit, which releases the waiting thread. Without
    // this step the join below would never return.
    ASSERT_TRUE(device->Timeline().CompleteNext());
    fifth.join();
    EXPECT_TRUE(submitted.load());
    EXPECT_EQ(GetMetalLastCompletedFrame(), 2) << "the first frame submitted was frame 2";
    // The device starts at frame 1 and StartFrame advances it, so the five frames are numbered 2
    // to 6. Completing the rest brings back all four permits and makes 6 the last completed frame.
    device->Timeline().CompleteAll();
    EXPECT_EQ(gfx.GetAvailableFramePermits(), 4);
    EXPECT_EQ(GetMetalLastCompletedFrame(), 6);
}

TEST_F(GfxDeviceMetalTest, AnEmptyFrameTakesAndReturnsItsPermitAtOnce)
{
    GfxDeviceMetal& gfx = Create();
    // Without StartFrame there is no frame command buffer, so no GPU completion could ever return
    // the permit. EndFrameSubmit has to give it back itself, or every empty frame would lose one
    // of the four.
    ASSERT_EQ(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr);
    gfx.EndFrameSubmit();
    EXPECT_EQ(gfx.GetAvailableFramePermits(), 4);
    EXPECT_TRUE(mainQueue->MadeBuffers().empty());

    // With a frame command buffer the permit comes back with the GPU's completion.
    gfx.StartFrame(nullptr, nullptr);
    // Submitting hands the buffer to the GPU and clears the current one. The count stays at 3
    // until the timeline completes it, then returns to 4.
    gfx.SubmitFrame();
    EXPECT_EQ(gfx.GetAvailableFramePermits(), 3);
    EXPECT_EQ(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr);
    device->Timeline().CompleteAll();
    EXPECT_EQ(gfx.GetAvailableFramePermits(), 4);
}

TEST_F(GfxDeviceMetalTest, FinishCommitsWithoutWaitingAndLeavesAFreshFrameBuffer)
{
    GfxDeviceMetal& gfx = Create();
    gfx.StartFrame(nullptr, nullptr);
    // Holds a reference to the buffer, so its status can still be read after Finish has replaced
    // it in the command state.
    const MTLCommandBufferRef first = gfx.GetCommandState().GetFrameCommandBuffer();
    ASSERT_NE(first, nullptr);
    gfx.Finish();
    EXPECT_TRUE(first->isCommitted());
    EXPECT_NE(first->status(), MTLCommandBufferStatusCompleted) << "nothing completes it: Finish did not wait";
    const MTLCommandBufferRef fresh = gfx.GetCommandState().GetFrameCommandBuffer();
    ASSERT_NE(fresh, nullptr);
    // Finish leaves a different buffer, not yet enqueued and without encoders, so recording can go
    // on in the same frame. Flush below commits too but leaves no current buffer behind.
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->status(), MTLCommandBufferStatusNotEnqueued);
    EXPECT_TRUE(fresh->Encoders().empty());

    gfx.Flush();
    EXPECT_EQ(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr);
    EXPECT_TRUE(fresh->isCommitted());
}

TEST_F(GfxDeviceMetalTest, StartFrameAdvancesTheFrameAndBindsTheBackBuffer)
{
    GfxDeviceMetal& gfx = Create();
    // The argument selects the kind of surface: true gives a colour surface, false a depth
    // surface. Both belong to the test, which deallocates them at the end.
    RenderSurfaceBase* color = gfx.AllocRenderSurface(true);
    RenderSurfaceBase* depth = gfx.AllocRenderSurface(false);
    // The width serves as a marker: finding 640 on the back buffer's colour surface shows that the
    // surface passed to StartFrame arrived there.
    color->width = depth->width = 640;
    gfx.StartFrame(color, depth);
    // Creation leaves the counter at 1, so the first StartFrame gives frame 2.
    EXPECT_EQ(GetMetalCurrentFrame(), 2);
    EXPECT_EQ(gfx.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(gfx.GetActiveRenderColorSurface(0).object, gfx.GetBackBufferColorSurface().object);
    EXPECT_EQ(gfx.GetActiveRenderDepthSurface().object, gfx.GetBackBufferDepthSurface().object);
    EXPECT_TRUE(gfx.GetBackBufferColorSurface().object->backBuffer);
    EXPECT_EQ(gfx.GetBackBufferColorSurface().object->width, 640);
    // Both back buffer surfaces start the frame with a clear, so nothing from an earlier frame is
    // loaded.
    EXPECT_EQ(gfx.GetBackBufferColorSurface().object->loadAction, kGfxRTLoadActionClear);
    EXPECT_EQ(gfx.GetBackBufferDepthSurface().object->loadAction, kGfxRTLoadActionClear);
    gfx.DeallocRenderSurface(color);
    gfx.DeallocRenderSurface(depth);
}

TEST_F(GfxDeviceMetalTest, PresentHandsOverStatisticsSubmitsAndStartsTheNextFrame)
{
    std::vector<std::string> calls;
    shell.callbackPresent = [&](const GfxFrameStats&) { calls.push_back("present"); };
    // Reads the metal member when the callback runs, not when it is set. That works because the
    // callback is first invoked from PresentFrame, after Create has filled the member.
    shell.endFrameRendering = [&] {
        calls.push_back(metal->GetCommandState().GetFrameCommandBuffer() == nullptr ? "end without buffer" : "end with buffer");
    };
    shell.startFrameRendering = [&] { calls.push_back("start"); };
    GfxDeviceMetal& gfx = Create();
    gfx.StartFrame(nullptr, nullptr);
    gfx.PresentFrame();
    // The order is the contract: statistics are handed over first, the frame's buffer is submitted
    // and gone by the time the end callback runs, and the start callback comes last. Code in the
    // end callback therefore cannot record into the finished frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"present", "end without buffer", "start"}));
    // StartFrame moved the counter from 1 to 2 and PresentFrame starts the following frame itself,
    // which makes it 3.
    EXPECT_EQ(GetMetalCurrentFrame(), 3);
    EXPECT_NE(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr) << "the next frame has begun";
}

TEST_F(GfxDeviceMetalTest, GpuTimesAndFrameTimingsFollowTheFrames)
{
    shell.enableFrameTimingStats = true;
    GfxDeviceMetal& gfx = Create();
    FrameTimingManagerMetal& timing = gfx.GetFrameTimingManagerMetal();
    EXPECT_EQ(gfx.GetFrameTimingManager(), &timing);
    // Capturing with no finished frame is allowed and gives an empty result.
    timing.CaptureFrameTimings();
    EXPECT_EQ(timing.GetCapturedCount(), 0u) << "no entry carries frame data yet";

    // Three different values make the reordering visible: 10, 20, 30 go in and entries 0, 1 and 2
    // come out as 20, 10, 30, so the first two change places.
    const uint32_t data[3] = {10, 20, 30};
    gfx.BeginFrame();
    EXPECT_TRUE(gfx.IsInsideFrame());
    gfx.SetFrameTimingData(data);
    gfx.StartFrame(nullptr, nullptr);
    // Commits the frame's buffer so that the timeline has something to complete. The next line
    // completes it with a GPU duration of 0.004 seconds, which is reported below as 4.0 ms.
    gfx.Flush();
    device->Timeline().CompleteNext(0.004);
    gfx.EndFrame();
    EXPECT_FALSE(gfx.IsInsideFrame());
    gfx.PresentFrame();
    // Captured after PresentFrame, once the frame has its data, its GPU time and its end. Exactly
    // one entry is expected, since one frame was given timing data.
    timing.CaptureFrameTimings();
    ASSERT_EQ(timing.GetCapturedCount(), 1u);
    EXPECT_NEAR(timing.GetCaptured(0).gpuFrameTimeMs, 4.0, 1e-9);
    EXPECT_EQ(timing.GetCaptured(0).frameData[0], 20u);
    EXPECT_EQ(timing.GetCaptured(0).frameData[1], 10u);
    EXPECT_EQ(timing.GetCaptured(0).frameData[2], 30u);
    EXPECT_EQ(timing.GetVSyncsPerSecond(), 60.0f);
}

TEST_F(GfxDeviceMetalTest, SplittingCommitsAtOnceOutsideAPassAndOnlyWhenOn)
{
    GfxDeviceMetal& off = Create();
    off.StartFrame(nullptr, nullptr);
    const MTLCommandBufferRef buffer = off.GetCommandState().GetFrameCommandBuffer();
    // With splitting off the call leaves the current buffer in place, so the same pointer is found
    // afterwards.
    off.SplitCommandBuffer();
    EXPECT_EQ(off.GetCommandState().GetFrameCommandBuffer(), buffer);
    // Destroys the first device before Create builds the second, so the two never overlap. The
    // reference named off must not be used after this.
    metal.reset();

    // The splitting choice is an input to the device's caps, so it has to be set before the second
    // device is created. With it on, a split outside a render pass commits the current buffer
    // immediately.
    shell.capsInputs.splittingVariable = "1";
    GfxDeviceMetal& on = Create();
    on.StartFrame(nullptr, nullptr);
    const MTLCommandBufferRef split = on.GetCommandState().GetFrameCommandBuffer();
    on.SplitCommandBuffer();
    EXPECT_TRUE(split->isCommitted());
}

TEST_F(GfxDeviceMetalTest, BuffersAreRefusedOffTheDeviceAndCountedOnIt)
{
    GfxDeviceMetal& gfx = Create();
    {
        // A device of graphics jobs shares the base and may not make buffers.
        GfxDeviceMetalBase jobs(shell, gfx.GetMetalCaps());
        // It presents after drawing as the device itself does.
        EXPECT_TRUE(jobs.ShouldPresentAfterDraw());
        // Collects the three refusals. Creation gives null, while initialising and deleting return
        // normally after logging, so null arguments are enough to exercise them.
        LogCapture capture;
        GfxBufferDesc desc;
        desc.size = 16;
        EXPECT_EQ(jobs.CreateBuffer(desc), nullptr);
        jobs.InitializeBuffer(nullptr, nullptr, 0);
        jobs.DeleteBuffer(nullptr);
        EXPECT_TRUE(capture.Contains("Can't allocate buffers from graphics jobs"));
        EXPECT_TRUE(capture.Contains("Can't initialize buffers from graphics jobs"));
        EXPECT_TRUE(capture.Contains("Can't delete buffers from graphics jobs"));
    }

    GfxBufferDesc desc;
    desc.size = 12;
    // The index target decides which counters are charged: uploads to this buffer count as index
    // uploads and leave the vertex counter at 0.
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* buffer = gfx.CreateBuffer(desc);
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    gfx.InitializeBuffer(buffer, bytes, 0);
    EXPECT_EQ(gfx.GetFirstLinkedBuffer(), buffer);
    // Opens a direct write of 4 bytes. The pointer is for use up to EndBufferWrite, which is told
    // how many bytes were written and is where the count of 4 comes from.
    uint8_t* write = static_cast<uint8_t*>(gfx.BeginBufferWrite(buffer, 4, 4));
    ASSERT_NE(write, nullptr);
    std::memset(write, 0xEE, 4);
    gfx.EndBufferWrite(buffer, 4);
    gfx.UpdateBuffer(buffer, bytes, 0);
    GfxFrameStats& stats = gfx.GetFrameStats();
    // Three uploads are counted: the initial 12 bytes, the 4 written through the pointer and the
    // 12 of the update, 28 bytes altogether.
    EXPECT_EQ(stats.ExtraCounter(kGfxStatIndexBufferUploads), 3u);
    EXPECT_EQ(stats.ExtraCounter(kGfxStatIndexBufferUploadBytes), 12u + 4u + 12u);
    EXPECT_EQ(stats.ExtraCounter(kGfxStatVertexBufferUploads), 0u);
    gfx.SetBufferName(buffer, "Indices");
    EXPECT_EQ(static_cast<BufferMetal*>(buffer)->GetStorage().buffer->label(), "Indices");
    gfx.DeleteBuffer(buffer);
    // Deleting takes the buffer out of the device's linked list, and as it was the only one the
    // list becomes empty.
    EXPECT_EQ(gfx.GetFirstLinkedBuffer(), nullptr);
}

TEST_F(GfxDeviceMetalTest, DynamicVertexMemoryComesFromTheGeneralScratch)
{
    GfxDeviceMetal& gfx = Create();
    std::unique_ptr<MetalDynamicVBOScratchMemory> memory;
    // The new buffer has no storage of its own. The memory object returned beside it supplies
    // storage on Acquire, so Acquire has to come before the buffer's storage is used.
    BufferMetal* buffer = gfx.CreateDynamicVertexBuffer(96, memory);
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(buffer->OwnsStorage());
    ASSERT_NE(memory->Acquire(*buffer, 96), nullptr);
    // The buffer now points into the scratch block itself, not into a copy. Its size is still the
    // 96 bytes asked for, although the block behind it holds 0x400000 bytes, which is 4 MB.
    EXPECT_EQ(buffer->GetStorage().buffer, gfx.GetGeneralScratch().GetCurrentBlock()->buffer);
    EXPECT_EQ(buffer->GetBufferSize(), 96u);
    EXPECT_EQ(gfx.GetGeneralScratch().GetCurrentBlock()->length, 0x400000u);
    gfx.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceMetalTest, RenderStateObjectsAreMadeOncePerDescriptor)
{
    GfxDeviceMetal& gfx = Create();
    GfxRasterState raster;
    raster.depthBias = 2;
    // Equal descriptions give the same pointer, so states can be compared by address. Changing a
    // single field, here cullMode, must give another object.
    DeviceRasterState* first = gfx.CreateRasterState(raster);
    EXPECT_EQ(gfx.CreateRasterState(raster), first);
    raster.cullMode = 0;
    EXPECT_NE(gfx.CreateRasterState(raster), first);
    GfxBlendState blend;
    EXPECT_EQ(gfx.CreateBlendState(blend), gfx.CreateBlendState(blend));
    GfxStencilState stencil;
    DeviceStencilState* stencilState = gfx.CreateStencilState(stencil);
    // A default stencil description reads all eight bits, and the stored source state keeps that
    // value.
    EXPECT_EQ(stencilState->sourceState.readMask, 255);

    gfx.SetRasterState(first);
    EXPECT_TRUE(gfx.IsRasterStateDirty());
    gfx.SetStencilState(stencilState, 3);
    EXPECT_EQ(gfx.GetStencilRef(), 3);
    gfx.InvalidateState();
    EXPECT_TRUE(gfx.IsDepthStencilStateDirty());
}

TEST_F(GfxDeviceMetalTest, TextureSlotsReachTheTextureState)
{
    GfxDeviceMetal& gfx = Create();
    const TextureID id(40);
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Four RGBA pixels of 4 bytes make 16 bytes, with 8 bytes to a row. The read-back below uses
    // the same row size, so the two arrays can be compared directly.
    gfx.UploadTexture2D(id, kTexDim2D, pixels, sizeof(pixels), 2, 2, 8 /* RGBA8 UNorm */, 1, 0);
    MetalTextureRecord* record = gfx.GetTextureState().GetRecord(id);
    ASSERT_NE(record, nullptr);
    uint8_t back[16] = {};
    record->texture->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 2), 0);
    EXPECT_EQ(std::memcmp(back, pixels, 16), 0);

    const uint8_t patch[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    gfx.UploadTextureSubData2D(id, patch, 3, 0, 1, 1, 1, 1, 8);  // too few bytes: refused
    gfx.UploadTextureSubData2D(id, patch, sizeof(patch), 0, 1, 1, 1, 1, 8);
    record->texture->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 2), 0);
    // The patch covers the single pixel at x 1, y 1. Its first byte lies at 1 * 8 + 1 * 4 = 12.
    EXPECT_EQ(back[12], 0xAB);

    GfxTextureSamplerSettings settings;
    settings.anisoLevel = 32;
    gfx.SetTextureParams(id, kTexDim2D, settings);
    GfxTextureBinding binding;
    binding.texture = id;
    // Texture and sampler have separate bind points; both are 3 here, and the texture is looked up
    // again at that slot of the fragment stage.
    binding.bindPoint = 3;
    binding.samplerBindPoint = 3;
    gfx.SetTextures(kMetalStageFragment, 1, &binding);
    EXPECT_EQ(gfx.GetTextureState().GetBoundTexture(kMetalStageFragment, 3), record->texture);

    EXPECT_EQ(gfx.GetNativeTexturePointer(id), record->texture.get());
    gfx.DeleteTexture(id);
    EXPECT_EQ(gfx.GetTextureState().GetRecord(id), nullptr);

    // A texture made by native code is registered under an id and shared by its record.
    MTLTextureDescriptor descriptor;
    const MTLTextureRef native = device->newTextureWithDescriptor(descriptor);
    // The texture crosses this call as a plain integer, which carries no ownership. The local
    // reference keeps the texture alive during registration.
    gfx.RegisterNativeTexture(TextureID(41), reinterpret_cast<intptr_t>(native.get()), kTexDim2D);
    ASSERT_NE(gfx.GetTextureState().GetRecord(TextureID(41)), nullptr);
    EXPECT_EQ(gfx.GetTextureState().GetRecord(TextureID(41))->texture, native);
    // Unregistering removes the record for the id. The texture itself stays valid through the
    // local reference.
    gfx.UnregisterNativeTexture(TextureID(41));
    EXPECT_EQ(gfx.GetTextureState().GetRecord(TextureID(41)), nullptr);
}

TEST_F(GfxDeviceMetalTest, TheFactoryMakesMetalDevicesOverTheInstalledShell)
{
    MetalShell installed = shell;
    // The installed callable captures its own copy of the shell, so it does not read the local
    // variable or the fixture's shell when the factory runs. The device is then made by renderer
    // id instead of by a direct call.
    InstallGfxDeviceMetal([installed] { return installed; });
    LogCapture quiet;
    metal.reset(static_cast<GfxDeviceMetal*>(CreateRealGfxDevice(kGfxRendererMetal)));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(GetMetalDevice(), metal.get());
}

TEST_F(GfxDeviceMetalTest, DisplaySurfacesAreWrappedAndRefreshed)
{
    GfxDeviceMetal& gfx = Create();
    MTLTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 8;
    descriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor.usage = MTLTextureUsageRenderTarget;
    const MTLTextureRef drawable = device->newTextureWithDescriptor(descriptor);

    MetalDisplaySurfaceDesc display;
    display.width = 1334;
    display.height = 750;
    display.samples = 8;
    display.backBuffer = true;
    // A null surface asks for a new one, filled from the display description. It is memoryless, so
    // there is no stored content to load at the start of a pass or keep at its end, which matches
    // the two DontCare actions below.
    RenderSurfaceBase* surface = gfx.UpdateExternalSurface(nullptr, true, kTexDim2D, TextureID(), MTLPixelFormatBGRA8Unorm, kSurfaceCreateMemoryless, display);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 1334);
    EXPECT_EQ(surface->scaledHeight, 750);
    EXPECT_EQ(surface->samples, 4) << "8 samples clamp to 4";
    EXPECT_EQ(surface->loadAction, kGfxRTLoadActionDontCare);
    EXPECT_EQ(surface->storeAction, kGfxRTStoreActionDontCare);
    EXPECT_TRUE(surface->backBuffer);

    const TextureID id = gfx.RegisterExternalSurfaceTexture(surface, drawable);
    EXPECT_TRUE(id.IsValid()) << "a surface without an id gets a new one";
    EXPECT_EQ(gfx.GetTextureState().GetRecord(id)->texture, drawable);
    // Registering returns the id but leaves storing it to the caller. Once the surface carries the
    // id, a second registration reuses it instead of handing out another.
    surface->textureID = id;
    EXPECT_EQ(gfx.RegisterExternalSurfaceTexture(surface, drawable), id);

    // External surfaces only follow the display's size.
    display.width = 640;
    // Passing the existing surface refreshes it in place: the width changes from 1334 to 640 and
    // the flags become external. Its colour format then reads as invalid even though a pixel
    // format was passed in.
    gfx.UpdateExternalSurface(surface, true, kTexDim2D, id, MTLPixelFormatBGRA8Unorm, kMetalSurfaceExternal, display);
    EXPECT_EQ(surface->width, 640);
    EXPECT_EQ(surface->flags, kMetalSurfaceExternal);
    EXPECT_EQ(GetMetalSurfaceColorFormat(*static_cast<RenderSurfaceMetal*>(surface)), MTLPixelFormatInvalid);
    gfx.DeallocRenderSurface(surface);
}

TEST_F(GfxDeviceMetalTest, TheShellTakesTheFrameBufferInsideAnAutoreleaseScope)
{
    GfxDeviceMetal& gfx = Create();
    // InvokeInAutoreleasePool passes on the result of the callable, here null because no frame has
    // started.
    EXPECT_EQ(GfxDeviceMetalBase::InvokeInAutoreleasePool([&] { return gfx.GetCurrentCommandBuffer(); }), nullptr) << "none between frames";
    gfx.StartFrame(nullptr, nullptr);
    const MTLCommandBufferRef taken = GfxDeviceMetalBase::InvokeInAutoreleasePool([&] {
        // The pool is open while the callable runs, at depth 1, and closed again on return, at
        // depth 0. The buffer is returned as a counted reference, so it outlives the pool.
        EXPECT_EQ(MetalAutoreleasePool::DepthOnThisThread(), 1);
        return gfx.GetCurrentCommandBuffer();
    });
    EXPECT_EQ(taken, gfx.GetCommandState().GetFrameCommandBuffer());
    EXPECT_EQ(MetalAutoreleasePool::DepthOnThisThread(), 0);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

// The video texture caches reach the device, the frame's command buffer and a waiting
// submit through the native queries, which go with the device.
TEST_F(GfxDeviceMetalTest, CodeAboveTheDeviceReachesItsFrameBufferAndAWaitingSubmitThroughTheNativeQueries)
{
    GfxDeviceMetal& gfx = Create();
    const GfxNativeQueries& queries = GetGfxNativeQueries();
    ASSERT_NE(queries.metalDevice, nullptr);
    ASSERT_NE(queries.currentCommandBuffer, nullptr);
    ASSERT_NE(queries.submitCommandBufferAndWait, nullptr);
    // The query hands out the same native device that the graphics device reports.
    EXPECT_EQ(queries.metalDevice().get(), gfx.GetNativeDevice());
    EXPECT_EQ(queries.currentCommandBuffer(), nullptr) << "none between frames";
    gfx.StartFrame(nullptr, nullptr);
    // The query's type is a void pointer so that callers need no Metal types. Holding the
    // reference here lets the status be checked after the submit has cleared the current buffer.
    const std::shared_ptr<void> buffer = queries.currentCommandBuffer();
    ASSERT_EQ(buffer, gfx.GetCommandState().GetFrameCommandBuffer());
    // No test code advances the timeline here, so the completed status below can only come from
    // the submit waiting for its work. Finish, by contrast, returns with the buffer still
    // incomplete.
    queries.submitCommandBufferAndWait();
    EXPECT_EQ(static_cast<MTLCommandBuffer*>(buffer.get())->status(), MTLCommandBufferStatusCompleted) << "the submit waited for the GPU";
    EXPECT_EQ(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr);
    // The queries are cleared when the device is destroyed, so callers test an entry for null
    // before calling it.
    metal.reset();
    EXPECT_EQ(GetGfxNativeQueries().metalDevice, nullptr) << "taken back with the device";
}

// Plug-ins hear of the device once it is made and before it goes, with its renderer id.
TEST_F(GfxDeviceMetalTest, PlugInsHearOfTheDeviceAndItKeepsAReadbackRecordPool)
{
    s_MetalDeviceEvents.clear();
    PluginGraphicsInterface* graphics = GetPluginGraphicsInterface();
    // Registered before the device is created, since the created event is sent during creation and
    // a later registration would miss it.
    graphics->AddDeviceEventCallback(&RecordMetalDeviceEvent);
    GfxDeviceMetal& gfx = Create();
    EXPECT_EQ((std::vector<int32_t>{kGfxDeviceEventCreated}), s_MetalDeviceEvents);
    EXPECT_EQ(kGfxRendererMetal, graphics->GetRendererId());
    // Records of 16 bytes in blocks of 256 make 16 * 256 = 4096 bytes of records per block.
    EXPECT_EQ(16u, gfx.GetAsyncDataPool().GetElementSize());
    EXPECT_EQ(256u, gfx.GetAsyncDataPool().GetElementsPerBlock());
    // The device is destroyed while the callback is still registered. Removing the callback first
    // would lose the destroyed event that is checked below.
    metal.reset();
    graphics->RemoveDeviceEventCallback(&RecordMetalDeviceEvent);
    EXPECT_EQ((std::vector<int32_t>{kGfxDeviceEventCreated, kGfxDeviceEventDestroyed}), s_MetalDeviceEvents);
}

TEST_F(GfxDeviceMetalTest, ConstantBufferBytesGoToTheBindingAndAFlushStartsANewChunk)
{
    GfxDeviceMetal& gfx = Create();
    gfx.StartFrame(nullptr, nullptr);
    MetalConstantBufferManager& buffers = gfx.GetConstantBuffers();
    const ConstantBufferKey key = MakeConstantBufferKey(5, 16);
    // The binding is found again by its key, built from 5 and 16. The update below uses a key
    // built from 6, matches nothing and leaves the layout pending; the next one uses the real key
    // and fills the binding.
    int binding = buffers.AddBinding(key, 16, false, 1, 0);
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    gfx.UpdateConstantBuffer(MakeConstantBufferKey(6, 16), bytes, 16);
    EXPECT_EQ(buffers.GetKind(0).state, kMetalConstantBufferLayoutPending) << "no binding has that key";
    gfx.UpdateConstantBuffer(key, bytes, 16);
    ASSERT_NE(buffers.GetBindingContents(binding), nullptr);
    EXPECT_EQ(std::memcmp(buffers.GetBindingContents(binding), bytes, 16), 0);
    // Remembers where the first chunk lies, as buffer and base offset, to recognise a new chunk
    // after the flush.
    const MTLBuffer* firstBuffer = buffers.GetKind(0).buffer.get();
    uint32_t firstBase = buffers.GetKind(0).baseOffset;

    gfx.InvalidateState();
    // Invalidating asks for the constant buffers to be bound again, and resets the stencil
    // reference to -1 so that a later real value counts as a change.
    EXPECT_EQ(buffers.GetKind(0).state, kMetalConstantBufferRebind);
    EXPECT_EQ(gfx.GetStencilRef(), -1);

    // The bytes written so far now belong to a committed command buffer that the GPU may still
    // read. Overwriting them would change work already submitted, so the next update goes to new
    // memory.
    gfx.Flush();
    const uint8_t changed[16] = {9};
    gfx.UpdateConstantBuffer(key, changed, 16);
    EXPECT_EQ(buffers.GetKind(0).capacity, MetalConstantBufferManager::kChunkSize);
    // A new chunk may lie in another buffer or at another offset of the same one, so a difference
    // in either is enough.
    EXPECT_TRUE(buffers.GetKind(0).buffer.get() != firstBuffer || buffers.GetKind(0).baseOffset != firstBase) << "a new 256 KB chunk";
    EXPECT_EQ(std::memcmp(buffers.GetBindingContents(binding), changed, 16), 0);
}

namespace
{
// Opens a render encoder on a 4 by 4 colour target with no depth or stencil attachment. The caller
// has to end the encoder before dropping it.
std::shared_ptr<MTLRenderCommandEncoder> OpenEncoder(MTLDevice& device, MTLCommandBuffer& buffer)
{
    MTLTextureDescriptor d;
    d.pixelFormat = MTLPixelFormatBGRA8Unorm;
    d.width = d.height = 4;
    d.usage = MTLTextureUsageRenderTarget;
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = device.newTextureWithDescriptor(d);
    return buffer.renderCommandEncoderWithDescriptor(pass);
}
}

// Depth is stored reversed, with nearer values larger, so an ordering test on depth swaps
// direction: engine value 2, less, becomes greater. Stencil values are not reversed and keep their
// meaning.
TEST(MetalRenderState, CompareFunctionsAreReversedForDepthOnly)
{
    struct Case
    {
        uint8_t engine;
        MTLCompareFunction depth, stencil;
    };
    // Equal, not equal, never and always have no direction and are the same in both columns. The
    // value 200 lies outside the known range and falls back to always.
    const Case cases[] = {
        {0, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
        {1, MTLCompareFunctionNever, MTLCompareFunctionNever},
        {2, MTLCompareFunctionGreater, MTLCompareFunctionLess},
        {3, MTLCompareFunctionEqual, MTLCompareFunctionEqual},
        {4, MTLCompareFunctionGreaterEqual, MTLCompareFunctionLessEqual},
        {5, MTLCompareFunctionLess, MTLCompareFunctionGreater},
        {6, MTLCompareFunctionNotEqual, MTLCompareFunctionNotEqual},
        {7, MTLCompareFunctionLessEqual, MTLCompareFunctionGreaterEqual},
        {8, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
        {200, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.engine));
        EXPECT_EQ(MetalDepthCompareFunction(c.engine), c.depth);
        EXPECT_EQ(MetalStencilCompareFunction(c.engine), c.stencil);
    }
}

// Covers how the recorded state mixes with values set on the device: a forced cull mode replaces
// the state's own, biases are summed and negated, and the three flips decide the winding together.
TEST(MetalRenderState, RasterSettingsCombineTheStateWithTheDevicesDynamicValues)
{
    struct Case
    {
        const char* name;
        MetalRasterInputs inputs;
        MTLCullMode cull;
        MTLWinding winding;
        float bias, slope;
        MTLDepthClipMode clip;
        MTLTriangleFillMode fill;
    };
    // Builds the inputs of one row. Cull values are 0 for none, 1 for front and 2 for back, and a
    // forced value of -1 leaves the state's own cull mode in force.
    auto inputs = [](int cull, int forced, bool objectFlip, bool invert, bool userFlip, bool wireframe, bool depthClip) {
        MetalRasterInputs in;
        in.state.cullMode = cull;
        in.state.depthClip = depthClip;
        in.forcedCullMode = forced;
        in.objectFlipWinding = objectFlip;
        in.invertProjection = invert;
        in.userFlipWinding = userFlip;
        in.wireframe = wireframe;
        return in;
    };
    // State and global bias add up before the sign changes: -(1 + 0.5) = -1.5 for the constant
    // part and -(2 + 0.25) = -2.25 for the slope. The negation goes with the reversed depth
    // direction.
    MetalRasterInputs biased = inputs(2, -1, false, false, false, false, true);
    biased.state.depthBias = 1;
    biased.state.slopeScaledDepthBias = 2.0f;
    biased.globalDepthBias = 0.5f;
    biased.globalSlopeDepthBias = 0.25f;
    // Winding depends on whether the number of flips is odd. One flip gives counter-clockwise,
    // while object flip with inverted projection makes two and gives clockwise again. The zero
    // biases are written as -0.0f because of the negation, but compare equal to 0.
    const Case cases[] = {
        {"biases add and negate", biased, MTLCullModeBack, MTLWindingClockwise, -1.5f, -2.25f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"forced cull over cull off", inputs(0, 1, false, false, false, false, true), MTLCullModeFront, MTLWindingClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"forced off over back", inputs(2, 0, false, false, false, false, true), MTLCullModeNone, MTLWindingClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"object flip", inputs(2, -1, true, false, false, false, true), MTLCullModeBack, MTLWindingCounterClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"flip and inverted projection cancel", inputs(2, -1, true, true, false, false, true), MTLCullModeBack, MTLWindingClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"user flip", inputs(2, -1, false, false, true, false, true), MTLCullModeBack, MTLWindingCounterClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"inverted projection and user flip", inputs(1, -1, false, true, true, false, true), MTLCullModeFront, MTLWindingClockwise, -0.0f, -0.0f, MTLDepthClipModeClip, MTLTriangleFillModeFill},
        {"wireframe without depth clip", inputs(2, -1, false, false, false, true, false), MTLCullModeBack, MTLWindingClockwise, -0.0f, -0.0f, MTLDepthClipModeClamp, MTLTriangleFillModeLines},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MetalRasterSettings settings = MakeMetalRasterSettings(c.inputs);
        EXPECT_EQ(settings.cullMode, c.cull);
        EXPECT_EQ(settings.winding, c.winding);
        EXPECT_FLOAT_EQ(settings.depthBias, c.bias);
        EXPECT_FLOAT_EQ(settings.slopeScale, c.slope);
        EXPECT_EQ(settings.depthClipMode, c.clip);
        EXPECT_EQ(settings.fillMode, c.fill);
    }
}

TEST(MetalRenderState, DepthStencilDescriptorsFollowTheTargetAndTheFaces)
{
    DeviceDepthState depth;
    depth.sourceState.depthWrite = true;
    depth.sourceState.depthFunc = 2;  // Less
    DeviceStencilState stencil;
    stencil.sourceState.stencilEnable = true;
    stencil.sourceState.readMask = 0x0F;
    stencil.sourceState.writeMask = 0xF0;
    stencil.sourceState.stencilFuncFront = 3;
    stencil.sourceState.stencilPassOpFront = 2;
    stencil.sourceState.stencilFailOpFront = 1;
    stencil.sourceState.stencilZFailOpFront = 6;
    // Function 0 turns this face off. Its descriptor is left null, which in Metal means no stencil
    // test for that face.
    stencil.sourceState.stencilFuncBack = 0;  // disabled

    MetalDepthStencilKey key;
    key.depth = &depth;
    key.stencil = &stencil;
    key.hasDepth = true;
    key.hasStencil = true;
    // The second argument tells whether stencil faces follow the winding. It has no effect until
    // the projection is inverted, as shown below.
    MTLDepthStencilDescriptor full = MakeMetalDepthStencilDescriptor(key, false);
    EXPECT_EQ(full.depthCompareFunction, MTLCompareFunctionGreater);
    EXPECT_TRUE(full.depthWriteEnabled);
    EXPECT_EQ(full.label, "DepthState");
    ASSERT_NE(full.frontFaceStencil, nullptr);
    EXPECT_EQ(full.backFaceStencil, nullptr) << "a disabled face has no descriptor";
    // The engine's small numbers are translated here: function 3 is equal, and operations 2, 1 and
    // 6 are replace, zero and increment with wrap. The two masks pass through unchanged.
    EXPECT_EQ(full.frontFaceStencil->stencilCompareFunction, MTLCompareFunctionEqual);
    EXPECT_EQ(full.frontFaceStencil->depthStencilPassOperation, MTLStencilOperationReplace);
    EXPECT_EQ(full.frontFaceStencil->stencilFailureOperation, MTLStencilOperationZero);
    EXPECT_EQ(full.frontFaceStencil->depthFailureOperation, MTLStencilOperationIncrementWrap);
    EXPECT_EQ(full.frontFaceStencil->readMask, 0x0Fu);
    EXPECT_EQ(full.frontFaceStencil->writeMask, 0xF0u);

    key.invertProjection = true;
    EXPECT_NE(MakeMetalDepthStencilDescriptor(key, false).frontFaceStencil, nullptr) << "faces stay where they do not follow winding";
    // With inverted projection and faces that follow winding, front and back change places: the
    // descriptor made for the front is now at the back, and the disabled face is at the front.
    MTLDepthStencilDescriptor swapped = MakeMetalDepthStencilDescriptor(key, true);
    EXPECT_EQ(swapped.frontFaceStencil, nullptr);
    EXPECT_NE(swapped.backFaceStencil, nullptr);

    // The state still asks for depth writes and a stencil test, but the target has neither
    // attachment, so the descriptor must leave out both.
    key.hasDepth = key.hasStencil = false;
    MTLDepthStencilDescriptor bare = MakeMetalDepthStencilDescriptor(key, false);
    EXPECT_FALSE(bare.depthWriteEnabled) << "no depth to write to";
    EXPECT_EQ(bare.frontFaceStencil, nullptr);
    EXPECT_EQ(bare.backFaceStencil, nullptr);
}

TEST_F(GfxDeviceMetalTest, DrawStateReachesTheEncoderOnlyWhenItChanged)
{
    GfxDeviceMetal& gfx = Create();
    // The buffer comes straight from the queue, so the encoder is separate from the device's frame
    // and records just what PrepareDrawState sends.
    MTLCommandBufferRef buffer = mainQueue->commandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = OpenEncoder(*device, *buffer);
    ASSERT_NE(encoder, nullptr);

    GfxDepthState depthDescriptor;
    depthDescriptor.depthWrite = true;
    DeviceDepthState* depth = gfx.CreateDepthState(depthDescriptor);
    DeviceStencilState* stencil = gfx.CreateStencilState(GfxStencilState());
    GfxRasterState rasterDescriptor;
    rasterDescriptor.cullMode = 0;
    rasterDescriptor.depthBias = 1;
    rasterDescriptor.slopeScaledDepthBias = 2.0f;
    DeviceRasterState* raster = gfx.CreateRasterState(rasterDescriptor);
    EXPECT_EQ(gfx.CreateRasterState(rasterDescriptor), raster);
    gfx.SetDepthState(depth);
    gfx.SetStencilState(stencil, 3);
    gfx.SetRasterState(raster);
    // The state itself has culling off; the forced mode 1 wins, which is why front culling reaches
    // the encoder.
    gfx.SetForceCullMode(1);
    gfx.SetGlobalDepthBias(0.5f, 0.25f);
    gfx.PrepareDrawState(*encoder);
    // The first preparation sends every raster value, since nothing has been sent before. The bias
    // values are the sums from state and device, negated: -1.5 and -2.25.
    EXPECT_EQ(encoder->Calls(), (std::vector<std::string>{"setStencilReferenceValue: 3", "setCullMode: 1", "setFrontFacingWinding: 0", "setDepthBias:slopeScale:clamp:",
                                    "setDepthClipMode: 0", "setTriangleFillMode: 0"}))
        << "no depth in the target: only the reference is set";
    EXPECT_EQ(encoder->State().cullMode, MTLCullModeFront);
    EXPECT_FLOAT_EQ(encoder->State().depthBias, -1.5f);
    EXPECT_FLOAT_EQ(encoder->State().depthSlopeScale, -2.25f);

    // The same records again: nothing is dirty and nothing is sent.
    gfx.SetDepthState(gfx.CreateDepthState(depthDescriptor));
    gfx.SetStencilState(stencil, 3);
    gfx.SetRasterState(raster);
    EXPECT_FALSE(gfx.IsDepthStencilStateDirty());
    EXPECT_FALSE(gfx.IsRasterStateDirty());
    // Marks how many calls there are so far. An unchanged state must add none, and the later
    // comparison reads from this position on.
    size_t sent = encoder->Calls().size();
    gfx.PrepareDrawState(*encoder);
    EXPECT_EQ(encoder->Calls().size(), sent);

    // The stencil object is the same as before; the reference alone, 3 to 7, has to make the state
    // dirty.
    gfx.SetStencilState(stencil, 7);
    EXPECT_TRUE(gfx.IsDepthStencilStateDirty()) << "a new reference";
    gfx.SetWireframe(true);
    // Takes the method away before the next preparation, as on a system that lacks it. Calling a
    // missing method would be an error, so the device has to check for it; the other raster values
    // are still sent, the fill mode now being 1 for lines.
    MetalRemoveProtocolMethodForTests("MTLRenderCommandEncoder", "setDepthClipMode:");
    gfx.PrepareDrawState(*encoder);
    EXPECT_EQ(std::vector<std::string>(encoder->Calls().begin() + sent, encoder->Calls().end()),
        (std::vector<std::string>{"setStencilReferenceValue: 7", "setCullMode: 1", "setFrontFacingWinding: 0", "setDepthBias:slopeScale:clamp:", "setTriangleFillMode: 1"}))
        << "a system without depth clip modes is not asked for one";
    EXPECT_TRUE(MetalValidationErrors().empty());
    // Metal requires encoding to be ended before an encoder is released.
    encoder->endEncoding();
}

TEST_F(GfxDeviceMetalTest, DepthStencilStatesAreMadeOncePerKey)
{
    GfxDeviceMetal& gfx = Create();
    GfxDepthState depthDescriptor;
    depthDescriptor.depthWrite = true;
    depthDescriptor.depthFunc = 2;
    MetalDepthStencilKey key;
    key.depth = gfx.CreateDepthState(depthDescriptor);
    key.hasDepth = true;
    // Building a depth-stencil state is done once for a key and the result is kept, so asking
    // again gives the same object.
    const MTLDepthStencilStateRef first = gfx.GetDepthStencilStateMetal(key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gfx.GetDepthStencilStateMetal(key), first);
    EXPECT_EQ(first->descriptor().depthCompareFunction, MTLCompareFunctionGreater);
    EXPECT_TRUE(first->descriptor().depthWriteEnabled);
    // The inverted projection is part of the key, so flipping it gives a separate state even
    // though the depth description is the same.
    key.invertProjection = true;
    EXPECT_NE(gfx.GetDepthStencilStateMetal(key), first);
}

TEST_F(GfxDeviceMetalTest, MetalProgramsAreMadeOnTheDevice)
{
    GfxDeviceMetal& gfx = Create();
    GpuProgramCreateInfo info;
    const std::string source = "fragment half4 frag() { return half4(0); }";
    // The data starts with a little-endian 32-bit word, then the entry name with its closing zero,
    // then the source text. The word is 9 because 4 bytes of word and 5 bytes of name come before
    // the source.
    std::vector<uint8_t> data = {9, 0, 0, 0, 'f', 'r', 'a', 'g', 0};
    data.insert(data.end(), source.begin(), source.end());
    // The device is installed as the real one just for the creation of the program, and cleared
    // right after so that no global pointer is left when the fixture destroys the device.
    SetRealGfxDevice(&gfx);
    std::unique_ptr<GpuProgram> program(gfx.CreateGpuProgram(kGpuProgramMetalFragment, data.data(), data.size(), info));
    SetRealGfxDevice(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->m_SecondKind, 2) << "a Metal program, not the empty vertex stand-in";
    // One compiled library shows that the source really reached the Metal device.
    EXPECT_EQ(device->LibrariesCompiled(), 1u);
}

TEST_F(GfxDeviceMetalTest, ComputeDispatchesRunOnTheFrameBufferAndEndTheirEncoder)
{
    // A GPU without indirect dispatch: its arguments are read on the CPU.
    device->SetSupportedFeatureSets({MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1});
    GfxDeviceMetal& gfx = Create();
    ASSERT_FALSE(gfx.GetMetalCaps().hasIndirectDraws);
    if (!GetGraphicsCaps().hasComputeShaders)
        GTEST_SKIP() << "the stand-in device offers compute";
    gfx.StartFrame(nullptr, nullptr);
    // The program blob is the kernel source followed by three little-endian 32-bit words, the
    // threadgroup size. Here that is 4, 4, 1, and the width of 4 is found again in the recorded
    // dispatch.
    std::string source = "kernel void computeMain() {}\n";
    std::vector<uint8_t> blob(source.begin(), source.end());
    for (uint32_t word : {4u, 4u, 1u})
        for (int i = 0; i < 4; ++i)
            blob.push_back(uint8_t(word >> (8 * i)));
    ComputeProgramHandle program = gfx.CreateComputeProgram(blob.data(), blob.size(), "Fill");
    ASSERT_NE(program, 0u);

    gfx.UpdateComputeResources(program);
    gfx.DispatchComputeProgram(program, 3, 2, 1);
    // The reference is kept for the whole test: the later dispatches add their encoders to this
    // same frame buffer, and the encoder pointers below stay valid through it.
    const MTLCommandBufferRef frame = gfx.GetCommandState().GetFrameCommandBuffer();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->Encoders().empty());
    const auto* compute = dynamic_cast<const MTLComputeCommandEncoder*>(frame->Encoders().back().get());
    ASSERT_NE(compute, nullptr);
    ASSERT_EQ(compute->Dispatches().size(), 1u);
    // The dispatch counts 3, 2, 1 are threadgroups, while the 4 threads per group come from the
    // blob.
    EXPECT_EQ(compute->Dispatches()[0].threadgroups.width, 3u);
    EXPECT_EQ(compute->Dispatches()[0].threadsPerThreadgroup.width, 4u);
    EXPECT_TRUE(compute->IsEnded());

    // Indirect arguments that are all zero, read on the CPU: nothing is dispatched, the
    // encoder still ends.
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetRaw;
    GfxBuffer* arguments = gfx.CreateBuffer(desc);
    const uint32_t zeros[4] = {};
    gfx.InitializeBuffer(arguments, zeros, 0);
    gfx.UpdateComputeResources(program);
    gfx.DispatchComputeProgramIndirect(program, arguments, 0);
    const auto* indirect = dynamic_cast<const MTLComputeCommandEncoder*>(frame->Encoders().back().get());
    ASSERT_NE(indirect, nullptr);
    // The indirect dispatch opened an encoder of its own, so the one inspected here is not left
    // over from the direct dispatch.
    EXPECT_NE(indirect, compute);
    EXPECT_TRUE(indirect->Dispatches().empty());
    EXPECT_TRUE(indirect->IsEnded());
    const uint32_t counts[4] = {5, 1, 1, 0};
    // The arguments are read while the dispatch is recorded, so the new counts must be in the
    // buffer before the call. They arrive as a direct dispatch 5 groups wide, and the indirect
    // buffer therefore stays null.
    gfx.UpdateBuffer(arguments, counts, 0);
    gfx.UpdateComputeResources(program);
    gfx.DispatchComputeProgramIndirect(program, arguments, 0);
    const auto* read = dynamic_cast<const MTLComputeCommandEncoder*>(frame->Encoders().back().get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Dispatches().size(), 1u);
    EXPECT_EQ(read->Dispatches()[0].threadgroups.width, 5u);
    EXPECT_EQ(read->Dispatches()[0].indirectBuffer, nullptr);
    EXPECT_TRUE(MetalValidationErrors().empty());

    gfx.DeleteBuffer(arguments);
    gfx.DestroyComputeProgram(program);
    // Destroying sets the caller's handle to 0 and removes the program's pipeline, which leaves
    // the store empty.
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(gfx.GetComputePipelines().Count(), 0u);
}

TEST_F(GfxDeviceMetalTest, ComputeResourcesAreBoundOnTheDispatchEncoder)
{
    GfxDeviceMetal& gfx = Create();
    if (!GetGraphicsCaps().hasComputeShaders)
        GTEST_SKIP() << "the stand-in device offers compute";
    gfx.StartFrame(nullptr, nullptr);
    std::string source = "kernel void computeMain() {}\n";
    // Uses the same layout as above, source and then three size words, here 8, 1, 1.
    std::vector<uint8_t> blob(source.begin(), source.end());
    for (uint32_t word : {8u, 1u, 1u})
        for (int i = 0; i < 4; ++i)
            blob.push_back(uint8_t(word >> (8 * i)));
    ComputeProgramHandle program = gfx.CreateComputeProgram(blob.data(), blob.size(), "Bind");
    ASSERT_NE(program, 0u);
    const uint8_t pixels[16] = {};
    gfx.GetTextureState().UploadTexture(TextureID(70), kTexDim2D, 4, pixels, sizeof(pixels), 8, 2, 2, 1, 1, false);
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetStructured;
    // The resource list refers to buffers by this id and not by pointer, so the two buffers need
    // different ids. One is read at slot 2 and the other written at slot 5.
    desc.id = 41;
    GfxBuffer* data = gfx.CreateBuffer(desc);
    gfx.InitializeBuffer(data, nullptr, 0);
    desc.id = 42;
    GfxBuffer* written = gfx.CreateBuffer(desc);
    gfx.InitializeBuffer(written, nullptr, 0);

    // Nothing is bound before a compute pass has a program.
    ComputeResourceList resources;
    gfx.BindComputeResourceList(resources);

    // The arrays run in parallel: entry 1 puts texture 70 at slot 3 with its sampler at slot 1.
    // Entry 0 has texture id 0 and is skipped. In the writable list the texture id is 0, so that
    // entry takes buffer 42.
    const int32_t textureIDs[] = {0, 70}, dimensions[] = {kTexDim2D, kTexDim2D}, textureSlots[] = {0, 3}, samplerSlots[] = {0, 1};
    const int32_t buffers[] = {41}, bufferSlots[] = {2};
    const int32_t uavBuffers[] = {42}, uavTextures[] = {0}, uavSlots[] = {5};
    resources.textureCount = 2;
    // The list stores pointers to the arrays above and does not copy them here, so they have to
    // live until the dispatch is done.
    resources.textureIDs = textureIDs;
    resources.textureDimensions = dimensions;
    resources.textureBindPoints = textureSlots;
    resources.textureSamplerBindPoints = samplerSlots;
    resources.bufferCount = 1;
    resources.bufferHandles = buffers;
    resources.bufferBindPoints = bufferSlots;
    resources.uavCount = 1;
    resources.uavBufferHandles = uavBuffers;
    resources.uavTextureIDs = uavTextures;
    resources.uavBindPoints = uavSlots;
    const MTLComputeCommandEncoder* compute = DispatchOnce(gfx, program, resources);
    ASSERT_NE(compute, nullptr) << "one dispatch on a compute encoder";
    // The bindings are those recorded with the dispatch, so they show what the kernel would see.
    const MTLStageBindings& bound = compute->Dispatches()[0].bindings;
    EXPECT_EQ(bound.textures[3], gfx.GetTextureState().GetRecord(TextureID(70))->texture);
    EXPECT_EQ(bound.textures[0], nullptr) << "texture id 0 binds nothing";
    EXPECT_NE(bound.buffers[2].buffer, nullptr);
    EXPECT_NE(bound.buffers[5].buffer, nullptr);
    EXPECT_NE(bound.buffers[2].buffer, bound.buffers[5].buffer);
    EXPECT_TRUE(MetalValidationErrors().empty());

    gfx.DeleteBuffer(data);
    gfx.DeleteBuffer(written);
    gfx.DestroyComputeProgram(program);
}

// A sampler the kernel declares in its source binds with the settings its word packs, at
// the slot its bind point names; built-in samplers without the mark stay with textures.
TEST_F(GfxDeviceMetalTest, AKernelsInlineSamplersAreBoundWithTheirOwnSettings)
{
    GfxDeviceMetal& gfx = Create();
    if (!GetGraphicsCaps().hasComputeShaders)
        GTEST_SKIP() << "the stand-in device offers compute";
    gfx.StartFrame(nullptr, nullptr);
    std::string source = "kernel void computeMain() {}\n";
    std::vector<uint8_t> blob(source.begin(), source.end());
    blob.insert(blob.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    ComputeProgramHandle program = gfx.CreateComputeProgram(blob.data(), blob.size(), "Inline");
    ASSERT_NE(program, 0u);

    // Bilinear, clamp U, mirror V, repeat W at 4; trilinear mirror-once at 15; a plain
    // entry at 6. Filter 3 is read as trilinear.
    const uint32_t words[] = {0x1 | (1 << 2) | (2 << 4), 0x3 | (3 << 2) | (3 << 4) | (3 << 6), 0x1};
    // The top bit marks a sampler declared in the kernel and the low bits give its slot:
    // 0x80000004 means slot 4 and 0x8000000F slot 15. The plain 6 lacks the mark and is passed
    // over.
    const int32_t slots[] = {int32_t(0x80000004u), int32_t(0x8000000Fu), 6};
    ComputeResourceList resources;
    resources.builtinSamplerCount = 3;
    resources.builtinSamplers = words;
    resources.builtinSamplerBindPoints = slots;
    const MTLComputeCommandEncoder* compute = DispatchOnce(gfx, program, resources);
    ASSERT_NE(compute, nullptr) << "one dispatch on a compute encoder";
    const MTLStageBindings& bound = compute->Dispatches()[0].bindings;
    ASSERT_NE(bound.samplers[4], nullptr);
    const MTLSamplerDescriptor& bilinear = bound.samplers[4]->descriptor();
    EXPECT_EQ(bilinear.minFilter, MTLSamplerMinMagFilterLinear);
    EXPECT_EQ(bilinear.sAddressMode, MTLSamplerAddressModeClampToEdge);
    EXPECT_EQ(bilinear.tAddressMode, MTLSamplerAddressModeMirrorRepeat);
    EXPECT_EQ(bilinear.rAddressMode, MTLSamplerAddressModeRepeat);
    // The word packs the filter in its lowest two bits, then two bits each for U, V and W. Filter
    // 1 with wraps 1, 2 and 0 gives 1 + 4 + 32 = 37, and the label spells out the same digits.
    EXPECT_EQ(bilinear.label, "Sampler_flt1_wrap120");
    ASSERT_NE(bound.samplers[15], nullptr);
    // All four fields of the second word are 3. The wraps stay 3, but the filter is lowered to 2,
    // so the label reads flt2.
    EXPECT_EQ(bound.samplers[15]->label(), "Sampler_flt2_wrap333");
    EXPECT_EQ(bound.samplers[6], nullptr) << "an unmarked entry binds nothing by itself";
    EXPECT_TRUE(MetalValidationErrors().empty());

    // The next pass starts over: the kernel's samplers are not left on the compute stage.
    resources.builtinSamplerCount = 0;
    const MTLComputeCommandEncoder* next = DispatchOnce(gfx, program, resources);
    ASSERT_NE(next, nullptr) << "one dispatch on a compute encoder";
    EXPECT_EQ(next->Dispatches()[0].bindings.samplers[4], nullptr);
    gfx.DestroyComputeProgram(program);
}

TEST_F(GfxDeviceMetalTest, AsyncReadbackCopiesSlicesInOrderAndCommitsTheFrameEarly)
{
    GfxDeviceMetal& gfx = Create();
    gfx.StartFrame(nullptr, nullptr);
    // Five 2x2 RGBA slices; every byte of slice s is 10 x s.
    std::vector<uint8_t> pixels;
    // Gives each slice its own byte value, 0, 10, 20, 30 and 40, so a copy from the wrong slice or
    // in the wrong order shows up.
    for (int slice = 0; slice < 5; ++slice)
        pixels.insert(pixels.end(), 16, uint8_t(10 * slice));
    gfx.GetTextureState().UploadTexture(TextureID(60), kTexDim2DArray, 4, pixels.data(), pixels.size(), 16, 2, 2, 5, 1, false);

    GfxAsyncReadbackData* never = gfx.CreateAsyncReadbackData();
    EXPECT_EQ(gfx.WaitForAsyncReadback(never, 1), GfxAsyncReadbackData::kUnsupported) << "never requested: at once";
    // With no record to ask, the wait hands back the value passed in, here 5.
    EXPECT_EQ(gfx.WaitForAsyncReadback(nullptr, 5), 5);

    GfxAsyncReadbackData* data = gfx.CreateAsyncReadbackData();
    // Three slices of 16 bytes need 48. The fill value 0xEE equals none of the slice values, so
    // bytes not yet written can be told apart.
    std::vector<uint8_t> destination(48, 0xEE);
    AsyncReadbackRequest request;
    request.resourceID = 60;
    request.kind = 1;
    request.width = request.height = 2;
    // For an array texture, z and depth select slices: start 2 and count 3 mean slices 2, 3 and 4.
    request.z = 2;
    request.depth = 3;
    request.graphicsFormat = kFormatR8G8B8A8_UNorm;
    request.destination = destination.data();
    // Held before the request, because the request commits this buffer and it would then no longer
    // be reachable as the current one.
    const MTLCommandBufferRef frame = gfx.GetCommandState().GetFrameCommandBuffer();
    gfx.RequestAsyncReadback(data, request);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kInProgress);
    EXPECT_TRUE(frame->isCommitted()) << "the readback does not wait for the frame's end";
    EXPECT_EQ(destination[0], 0xEE) << "nothing before the GPU ran";
    // The copy into the destination becomes visible once the GPU work is completed, so the wait
    // and the comparison come after this.
    device->Timeline().CompleteAll();
    EXPECT_EQ(gfx.WaitForAsyncReadback(data, 1), GfxAsyncReadbackData::kDone);
    std::vector<uint8_t> expected;
    for (int slice = 2; slice <= 4; ++slice)
        expected.insert(expected.end(), 16, uint8_t(10 * slice));
    EXPECT_EQ(destination, expected);

    // Requests that do not fit leave the record as it was; unknown kinds mark it unsupported.
    struct Case
    {
        const char* name;
        uint32_t id, kind;
        int32_t z, depth, width;
        int32_t status;
    };
    // The rows share one record, which is done from the earlier request. The first three are
    // refused and leave it so: slices 3 + 3 = 6 exceed 5, width 3 exceeds 2, and id 61 does not
    // exist. Kind 6 changes the status, so it has to stay last.
    const Case cases[] = {
        {"slices past the array", 60, 1, 3, 3, 2, GfxAsyncReadbackData::kDone},
        {"wider than the level", 60, 1, 0, 1, 3, GfxAsyncReadbackData::kDone},
        {"unknown texture", 61, 1, 0, 1, 2, GfxAsyncReadbackData::kDone},
        {"kind 6", 60, 6, 0, 1, 2, GfxAsyncReadbackData::kUnsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AsyncReadbackRequest bad = request;
        bad.resourceID = c.id;
        bad.kind = c.kind;
        bad.z = c.z;
        bad.depth = c.depth;
        bad.width = c.width;
        gfx.RequestAsyncReadback(data, bad);
        EXPECT_EQ(data->status, c.status);
    }
    LogCapture log;
    AsyncReadbackRequest huge = request;
    // 0x100000 is 1048576, one past the largest id. It is refused with a logged error, and the
    // destination keeps its earlier content.
    huge.resourceID = 0x100000;
    gfx.RequestAsyncReadback(never, huge);
    EXPECT_TRUE(log.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(destination, expected);
    gfx.DeleteAsyncReadbackData(data);
    gfx.DeleteAsyncReadbackData(never);
}

TEST_F(GfxDeviceMetalTest, AsyncReadbackOfBuffersCopiesTheirRangeAndTexturesConvertTheirRows)
{
    GfxDeviceMetal& gfx = Create();
    gfx.StartFrame(nullptr, nullptr);
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetRaw;
    desc.id = 7;
    GfxBuffer* buffer = gfx.CreateBuffer(desc);
    uint8_t bytes[16];
    // Each byte holds its own index, so the bytes that come back tell which offsets were copied.
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i);
    gfx.InitializeBuffer(buffer, bytes, 0);

    GfxAsyncReadbackData* data = gfx.CreateAsyncReadbackData();
    std::vector<uint8_t> destination(8, 0xEE);
    AsyncReadbackRequest request;
    request.resourceID = 7;
    request.kind = 0;
    // For a buffer, x is the byte offset and width the byte count: 4 and 8 select bytes 4 to 11.
    request.x = 4;
    request.width = 8;
    request.destination = destination.data();
    gfx.RequestAsyncReadback(data, request);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kInProgress);
    device->Timeline().CompleteAll();
    EXPECT_EQ(gfx.WaitForAsyncReadback(data, 1), GfxAsyncReadbackData::kDone);
    EXPECT_EQ(destination, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10, 11})) << "the hidden counter is not part of the bytes";

    // Ranges past the buffer and unknown ids copy nothing and leave the status.
    GfxAsyncReadbackData* untouched = gfx.CreateAsyncReadbackData();
    struct Case
    {
        const char* name;
        uint32_t id;
        int32_t x, width;
    };
    // The first row ends at 9 + 8 = 17, one beyond the 16 bytes of the buffer. The others fail on
    // a negative offset, an empty range and an id that no buffer has.
    const Case cases[] = {{"one byte past the end", 7, 9, 8}, {"negative offset", 7, -1, 4}, {"no bytes", 7, 0, 0}, {"unknown id", 8, 0, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AsyncReadbackRequest bad = request;
        bad.resourceID = c.id;
        bad.x = c.x;
        bad.width = c.width;
        gfx.RequestAsyncReadback(untouched, bad);
        EXPECT_EQ(untouched->status, GfxAsyncReadbackData::kUnsupported);
    }

    // A texture read into another format: RGBA bytes arrive as RGBA halves.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 0};
    gfx.GetTextureState().UploadTexture(TextureID(61), kTexDim2D, 4, pixels, sizeof(pixels), 0, 2, 1, 1, 1, false);
    std::vector<uint16_t> halves(8, 0xEEEE);
    AsyncReadbackRequest texture;
    texture.resourceID = 61;
    texture.kind = 1;
    texture.width = 2;
    texture.height = 1;
    texture.depth = 1;
    // The requested format differs from the texture's, so rows are converted on the way out. Each
    // pixel grows from 4 to 8 bytes, which is why the destination holds 2 * 4 = 8 halves.
    texture.graphicsFormat = kFormatR16G16B16A16_SFloat;
    texture.destination = halves.data();
    gfx.RequestAsyncReadback(data, texture);
    device->Timeline().CompleteAll();
    EXPECT_EQ(gfx.WaitForAsyncReadback(data, 1), GfxAsyncReadbackData::kDone);
    // A byte of 255 is 1.0, written as 0x3C00 in half precision, and 0 stays 0. The second pixel
    // therefore ends in 0, its alpha.
    EXPECT_EQ(halves, (std::vector<uint16_t>{0x3C00, 0, 0, 0x3C00, 0, 0x3C00, 0, 0}));
    // Both records are deleted after their last wait, when no copy is still under way for them.
    gfx.DeleteAsyncReadbackData(data);
    gfx.DeleteAsyncReadbackData(untouched);
    gfx.DeleteBuffer(buffer);
}
