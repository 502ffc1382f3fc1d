#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <semaphore>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDrawInput.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/EngineInitialization.h"

namespace
{
std::vector<std::string> Names(const std::vector<const char*>& calls) { return std::vector<std::string>(calls.begin(), calls.end()); }

// The device calls of one seeded random sequence; states and buffers are made first,
// since the client creates each state once while a direct device makes one per call.
void RunRandomSequence(GfxDevice& device, uint32_t seed, int steps)
{
    std::mt19937 random(seed);
    // The client creates buffers on the calling thread, before any command of the run.
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    GfxBlendState blend;
    GfxDepthState depth;
    depth.depthWrite = false;
    GfxRasterState raster;
    raster.cullMode = 1;
    GfxStencilState stencil;
    DeviceBlendState* blendState = device.CreateBlendState(blend);
    DeviceDepthState* depthState = device.CreateDepthState(depth);
    DeviceRasterState* rasterState = device.CreateRasterState(raster);
    DeviceStencilState* stencilState = device.CreateStencilState(stencil);
    std::vector<uint8_t> bytes(64);
    for (int step = 0; step < steps; ++step)
    {
        const int value = int(random() % 1000);
        switch (random() % 16)
        {
            case 0: device.SetViewport(RectInt{value, 0, 10, 20}); break;
            case 1: device.SetScissorRect(RectInt{0, value, 5, 5}); break;
            case 2: device.DisableScissor(); break;
            case 3: device.Clear(7, ColorRGBAf(0.5f, 0.25f, float(value), 1.0f), 1.0f, uint32_t(value)); break;
            case 4: device.SetBlendState(blendState); device.SetDepthState(depthState); break;
            case 5: device.SetRasterState(rasterState); device.SetStencilState(stencilState, value); break;
            case 6: device.SetSRGBWrite(value % 2 == 0); break;
            case 7: device.SetWireframe(value % 2 == 0); break;
            case 8: device.SetUserFlipWinding(value % 2 == 0); device.SetForceCullMode(value % 3); break;
            case 9:
            {
                GfxTextureBinding bindings[2];
                bindings[0].bindPoint = value;
                device.SetTextures(0, 2, bindings);
                break;
            }
            case 10:
                std::fill(bytes.begin(), bytes.end(), uint8_t(value));
                device.UpdateBuffer(buffer, bytes.data(), 0);
                break;
            case 11:
                if (uint8_t* target = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 8, 16)))
                {
                    std::memset(target, value, 16);
                    device.EndBufferWrite(buffer, 16);
                }
                break;
            case 12: device.UploadTexture2D(TextureID(uint32_t(value + 1)), kTexDim2D, bytes.data(), bytes.size(), 4, 4, GraphicsFormat(4), 1, 0); break;
            case 13: device.BeginFrame(); device.EndFrame(); break;
            case 14: device.PresentFrame(); break;
            default: device.SetObjectFlipWinding(value % 2 == 1); break;
        }
    }
    device.DeleteBuffer(buffer);
    device.Finish();
}

// A named draw of one range and then an unnamed one of the same two streams, whose first
// index counts are `firstIndexCount` and the one after: on a threaded client each leaves
// the input kept, and the second is the fast path's draw of it.
void DrawNamedThenUnnamed(GfxDevice& device, const GfxDrawInputIdentity& input, const VertexStreamSource (&streams)[2], uint32_t firstIndexCount)
{
    DrawBuffersRange range;
    range.indexCount = firstIndexCount;
    device.DrawBuffersOfInput(input, nullptr, 2, streams, 2, &range, 1, nullptr);
    range.indexCount = firstIndexCount + 1;
    device.DrawBuffers(nullptr, 2, streams, 2, &range, 1, nullptr);
}
}

TEST_F(GfxDeviceClientTest, ModesZeroAndFiveReturnTheRealDeviceAndOtherModesAClient)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeSplitJobs})
    {
        GfxDevice* device = CreateGfxDeviceForThreadingMode(kGfxRendererNull, mode);
        EXPECT_EQ(device, s_LastDevice);
        EXPECT_EQ(dynamic_cast<GfxDeviceClient*>(device), nullptr);
        EXPECT_TRUE(IsRenderThread());
        delete device;
    }
    struct Case
    {
        GfxThreadingMode mode;
        const char* line;
        bool thread;
    };
    const Case cases[] = {
        {kGfxThreadingModeNonThreadedClient, "GfxDevice: creating device client; threaded=0\n", false},
        {kGfxThreadingModeThreaded, "GfxDevice: creating device client; threaded=1\n", true},
        {kGfxThreadingModeLegacyJobs, "GfxDevice: creating device client; threaded=1\n", true},
        {kGfxThreadingModeNativeJobs, "GfxDevice: creating device client; threaded=1\n", true},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, c.mode));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(capture.ConsoleText(), c.line);
        EXPECT_EQ(client->GetWorker().HasThread(), c.thread);
        EXPECT_EQ(client->GetMainStream() != nullptr, c.thread);
        EXPECT_EQ(client->GetRealDevice(), s_LastDevice);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), s_LastDevice);
        // The creating thread was told first; the render thread when it started.
        client->Finish();
        EXPECT_EQ(s_LastDevice->GetOnDeviceCreatedCount(false), 1);
        EXPECT_EQ(s_LastDevice->GetOnDeviceCreatedCount(true), c.thread ? 1 : 0);
        EXPECT_EQ(IsRenderThread(), !c.thread);
        delete client;
        EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
        EXPECT_TRUE(IsRenderThread());
    }
}

TEST_F(GfxDeviceClientTest, AFailingRealDeviceLeavesNoClient)
{
    s_FailCreation = true;
    LogCapture capture;
    EXPECT_EQ(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded), nullptr);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
}

TEST_F(GfxDeviceClientTest, ARandomSequenceLeavesTheSameCallsThroughTheRenderThreadAsDirectly)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        UploadRecordingDevice direct;
        RunRandomSequence(direct, seed, 400);

        GfxDevice* device = CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded);
        ASSERT_NE(device, nullptr);
        UploadRecordingDevice* real = s_LastDevice;
        device->Finish();
        real->ClearCalls();
        RunRandomSequence(*device, seed, 400);
        EXPECT_EQ(Names(real->Calls()), Names(direct.Calls())) << "seed " << seed;
        EXPECT_EQ(real->GetViewport(), direct.GetViewport());
        EXPECT_EQ(real->GetLastClearStencil(), direct.GetLastClearStencil());
        ASSERT_EQ(real->uploads.size(), direct.uploads.size());
        for (size_t i = 0; i < real->uploads.size(); ++i)
            EXPECT_EQ(real->uploads[i].sum, direct.uploads[i].sum);
        // Main-thread answers match the real device's without a round trip.
        EXPECT_EQ(device->GetViewport(), real->GetViewport());
        EXPECT_EQ(device->IsScissorEnabled(), real->IsScissorEnabled());
        EXPECT_EQ(device->GetWireframe(), real->GetWireframe());
        delete device;
    }
}

TEST_F(GfxDeviceClientTest, AModeOneDisplayListReplaysToTheSameCalls)
{
    UploadRecordingDevice direct;
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeNonThreadedClient));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    auto record = [](GfxDevice& device) {
        device.SetViewport(RectInt{1, 2, 3, 4});
        device.Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        device.SetScissorRect(RectInt{0, 0, 8, 8});
        device.SetSRGBWrite(true);
        device.DisableScissor();
    };
    record(direct);
    record(direct);
    real->ClearCalls();
    ASSERT_TRUE(client->BeginRecording());
    record(*client);
    // Nothing reached the device while recording.
    EXPECT_TRUE(real->Calls().empty());
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    list->Call(nullptr);
    EXPECT_EQ(Names(real->Calls()), Names(direct.Calls()));
    list->Release();
    delete client;
}

TEST_F(GfxDeviceClientTest, EqualStateDescriptorsAreCreatedOnce)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    GfxBlendState blend;
    GfxDepthState depth;
    GfxStencilState stencil;
    GfxRasterState raster;
    DeviceBlendState* first = client->CreateBlendState(blend);
    EXPECT_EQ(client->CreateBlendState(blend), first);
    EXPECT_EQ(client->CreateDepthState(depth), client->CreateDepthState(depth));
    DeviceStencilState* stencilState = client->CreateStencilState(stencil);
    // A set right after the creation binds the state the worker made.
    client->SetStencilState(stencilState, 3);
    EXPECT_EQ(client->CreateRasterState(raster), client->CreateRasterState(raster));
    blend.alphaToMask = true;
    EXPECT_NE(client->CreateBlendState(blend), first);
    client->Finish();
    EXPECT_EQ(real->CountCalls("CreateBlendState"), 2);
    EXPECT_EQ(real->CountCalls("CreateDepthState"), 1);
    EXPECT_EQ(real->CountCalls("CreateStencilState"), 1);
    EXPECT_EQ(real->CountCalls("CreateRasterState"), 1);
    EXPECT_NE(static_cast<ClientDeviceStencilState*>(stencilState)->real, nullptr);
    delete client;
}

TEST_F(GfxDeviceClientTest, FenceIdsSkipZeroAndCompareAcrossTheWrap)
{
    EXPECT_EQ(GfxDeviceWorker::NextFenceID(0), 1u);
    EXPECT_EQ(GfxDeviceWorker::NextFenceID(41), 42u);
    EXPECT_EQ(GfxDeviceWorker::NextFenceID(0xFFFFFFFFu), 1u);
    struct Case
    {
        uint32_t fence, passed;
        bool expected;
    };
    const Case cases[] = {
        {5, 5, true}, {4, 5, true}, {6, 5, false},
        {0xFFFFFFFFu, 1, true},   // issued before the wrap, passed after it
        {1, 0xFFFFFFFFu, false},  // issued after the wrap, not passed yet
        {2, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxDeviceWorker::FencePassed(c.fence, c.passed), c.expected) << c.fence << " " << c.passed;

    // Without a worker thread fences are no-ops.
    GfxDeviceClient direct(false);
    EXPECT_EQ(direct.InsertCPUFence(), 0u);
    EXPECT_TRUE(direct.HasCPUFencePassed(12345));
    direct.WaitOnCPUFence(12345);
}

TEST_F(GfxDeviceClientTest, FencesPassInOrderAndAWaitOnAnUnissuedFenceIsReported)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    const uint32_t first = client->InsertCPUFence();
    const uint32_t second = client->InsertCPUFence();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    client->WaitOnCPUFence(second);
    EXPECT_TRUE(client->HasCPUFencePassed(first));
    EXPECT_TRUE(client->HasCPUFencePassed(second));
    LogCapture capture;
    client->WaitOnCPUFence(second + 1);
    EXPECT_EQ(capture.Count("CPU fence is invalid or very old!"), 1);
    delete client;
}

TEST_F(GfxDeviceClientTest, NestedOwnershipHandsTheDeviceOverOnce)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    EXPECT_FALSE(IsRenderThread());
    const uint32_t before = client->GetMainStream()->GetWritePosition();
    client->AcquireThreadOwnership();
    EXPECT_EQ(client->GetMainStream()->GetWritePosition(), before + 4);
    client->AcquireThreadOwnership();
    EXPECT_EQ(client->GetMainStream()->GetWritePosition(), before + 4);
    EXPECT_TRUE(IsRenderThread());
    EXPECT_FALSE(client->IsRecordingCommands());
    // While the main thread owns the device, calls reach it at once.
    client->SetViewport(RectInt{1, 1, 2, 2});
    EXPECT_EQ(real->GetViewport(), (RectInt{1, 1, 2, 2}));
    const uint32_t held = client->GetMainStream()->GetWritePosition();
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(IsRenderThread());
    EXPECT_EQ(client->GetMainStream()->GetWritePosition(), held);
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsRecordingCommands());
    EXPECT_FALSE(IsRenderThread());
    // Only the outermost pair wrote its handover command.
    EXPECT_EQ(client->GetMainStream()->GetWritePosition(), held + 4);
    delete client;
}

TEST_F(GfxDeviceClientTest, StoppingTheWorkerMakesEveryCallDirect)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    client->SetViewport(RectInt{3, 3, 3, 3});
    // Draws that leave their input kept, named and not: the same draws after the stop are
    // made on the device at once, not written to the ring as draws of the kept input.
    VertexStreamSource streams[2];
    const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
    DrawNamedThenUnnamed(*client, input, streams, 1);
    client->StopWorkerThread();
    EXPECT_FALSE(client->GetWorker().HasThread());
    EXPECT_FALSE(client->IsThreaded());
    EXPECT_TRUE(IsRenderThread());
    EXPECT_EQ(real->GetViewport(), (RectInt{3, 3, 3, 3}));
    client->SetViewport(RectInt{4, 4, 4, 4});
    EXPECT_EQ(real->GetViewport(), (RectInt{4, 4, 4, 4}));
    const uint32_t written = client->GetMainStream()->GetWritePosition();
    DrawNamedThenUnnamed(*client, input, streams, 3);
    EXPECT_EQ(real->drawnIndexCounts, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(client->GetMainStream()->GetWritePosition(), written);
    delete client;

    GfxDeviceClient* direct = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeNonThreadedClient));
    direct->StopWorkerThread();
    direct->SetViewport(RectInt{5, 5, 5, 5});
    EXPECT_EQ(s_LastDevice->GetViewport(), (RectInt{5, 5, 5, 5}));
    delete direct;
}

// Whether a frame is presented after drawing: a client with a render thread always does,
// one whose calls go direct does as its real device does, from when the device is set and
// again after the worker stops.
TEST_F(GfxDeviceClientTest, TheClientPresentsAfterDrawingAsTheDeviceThatDrawsDoes)
{
    class PresentingAfterDrawDevice : public UploadRecordingDevice
    {
    public:
        explicit PresentingAfterDrawDevice(bool presentAfterDraw) { SetPresentAfterDraw(presentAfterDraw); }
    };
    const struct
    {
        bool threaded;
        bool realPresentsAfterDraw;
        bool beforeRealDevice;
        bool withRealDevice;
        bool afterStop;
    } cases[] = {
        {true, false, true, true, false},
        {true, true, true, true, true},
        {false, false, false, false, false},
        {false, true, false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threaded " << c.threaded << ", real device presents after drawing " << c.realPresentsAfterDraw);
        // The client's worker owns the real device and deletes it with the client.
        PresentingAfterDrawDevice* real = new PresentingAfterDrawDevice(c.realPresentsAfterDraw);
        ASSERT_EQ(real->ShouldPresentAfterDraw(), c.realPresentsAfterDraw);
        real->ReleaseThreadOwnership();
        GfxDeviceClient* client = new GfxDeviceClient(c.threaded, GfxDeviceClient::kMainRingSize);
        EXPECT_EQ(client->ShouldPresentAfterDraw(), c.beforeRealDevice);
        client->SetRealDevice(real);
        EXPECT_EQ(client->ShouldPresentAfterDraw(), c.withRealDevice);
        client->StopWorkerThread();
        EXPECT_FALSE(client->IsThreaded());
        EXPECT_EQ(client->ShouldPresentAfterDraw(), c.afterStop);
        delete client;
    }
}

// A client over a device that can lose its state asks the device every time (borrowing
// it from a running render thread) and answers what it says, before and after the worker
// stops; over a device that never loses it the client is valid without asking.
TEST_F(GfxDeviceClientTest, TheClientAsksItsDeviceWhetherItIsValidOnlyWhereTheDeviceCanLoseItsState)
{
    class LosableDevice : public UploadRecordingDevice
    {
    public:
        explicit LosableDevice(bool canLoseState) { SetCanLoseState(canLoseState); }
        bool QueryValidState() override
        {
            ++questions;
            return valid;
        }
        int questions = 0;
    };
    const struct
    {
        bool threaded;
        bool canLoseState;
        bool valid;
        bool clientValid;
        int questions;
    } cases[] = {
        {false, false, true, true, 0},
        {false, false, false, true, 0},
        {false, true, true, true, 2},
        {false, true, false, false, 2},
        {true, false, false, true, 0},
        {true, true, true, true, 2},
        {true, true, false, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threaded " << c.threaded << ", can lose its state " << c.canLoseState << ", valid " << c.valid);
        // The client's worker owns the real device and deletes it with the client.
        LosableDevice* real = new LosableDevice(c.canLoseState);
        real->valid = c.valid;
        real->ReleaseThreadOwnership();
        GfxDeviceClient* client = new GfxDeviceClient(c.threaded, GfxDeviceClient::kMainRingSize);
        EXPECT_TRUE(client->IsValidState()) << "no device yet";
        client->SetRealDevice(real);
        EXPECT_EQ(client->CanLoseState(), c.canLoseState);
        client->StartWorkerThread();
        EXPECT_EQ(client->IsValidState(), c.clientValid);
        client->StopWorkerThread();
        EXPECT_EQ(client->IsValidState(), c.clientValid) << "after the stop";
        EXPECT_EQ(real->questions, c.questions);
        delete client;
    }
}

// sRGB writing as the client answers it at once and as the real device has it once the
// calls ran, after each switch and after the state is copied from another device.
TEST_F(GfxDeviceClientTest, TheClientAndItsDeviceAnswerTheSRGBWriteLastSet)
{
    const struct
    {
        bool threaded;
        std::vector<bool> switches;
    } cases[] = {
        {false, {true}},
        {false, {true, false}},
        {true, {true}},
        {true, {true, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threaded " << c.threaded << ", " << c.switches.size() << " switches");
        UploadRecordingDevice* real = new UploadRecordingDevice();
        real->ReleaseThreadOwnership();
        GfxDeviceClient* client = new GfxDeviceClient(c.threaded, GfxDeviceClient::kMainRingSize);
        client->SetRealDevice(real);
        for (bool enable : c.switches)
        {
            client->SetSRGBWrite(enable);
            EXPECT_EQ(client->GetSRGBWrite(), enable);
        }
        client->StopWorkerThread();
        EXPECT_EQ(real->GetSRGBWrite(), c.switches.back());
        RecordingGfxDevice other;
        other.SetSRGBWrite(!c.switches.back());
        client->CopyStateFrom(other);
        EXPECT_EQ(client->GetSRGBWrite(), !c.switches.back());
        delete client;
    }
}

// A threaded client whose render thread never started still holds in its ring what was
// written before the stop: the stop runs it on the device, in order, before calls go
// direct, whether the ring is empty, holds a few calls or runs of draws past a batch.
TEST_F(GfxDeviceClientTest, StoppingAClientWhoseWorkerNeverStartedRunsWhatItsRingHolds)
{
    const struct
    {
        int viewports;
        uint32_t draws;
    } cases[] = {
        {0, 0},
        {1, 0},
        {3, 2},
        {2, 600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.viewports << " viewports, " << c.draws << " draws");
        GfxDeviceClient* client = new GfxDeviceClient(true, GfxDeviceClient::kMainRingSize);
        GfxDevice* device = CreateRealGfxDevice(kGfxRendererNull);
        UploadRecordingDevice* real = s_LastDevice;
        ASSERT_NE(real, nullptr);
        client->SetRealDevice(device);
        SetRealGfxDevice(device);
        real->ReleaseThreadOwnership();
        for (int i = 0; i < c.viewports; ++i)
            client->SetViewport(RectInt{i + 1, 0, 10, 20});
        VertexStreamSource streams[2];
        const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
        std::vector<uint32_t> expectedDraws;
        for (uint32_t i = 0; i < c.draws; i += 2)
        {
            DrawNamedThenUnnamed(*client, input, streams, 10 + i);
            expectedDraws.insert(expectedDraws.end(), {10 + i, 11 + i});
        }
        EXPECT_EQ(real->CountCalls("SetViewport"), 0);
        client->StopWorkerThread();
        EXPECT_FALSE(client->IsThreaded());
        EXPECT_TRUE(IsRenderThread());
        EXPECT_EQ(real->CountCalls("SetViewport"), c.viewports);
        if (c.viewports > 0)
        {
            EXPECT_EQ(real->GetViewport(), (RectInt{c.viewports, 0, 10, 20}));
        }
        EXPECT_EQ(real->drawnIndexCounts, expectedDraws);
        // Calls after the stop reach the device at once.
        client->SetViewport(RectInt{7, 7, 7, 7});
        EXPECT_EQ(real->GetViewport(), (RectInt{7, 7, 7, 7}));
        delete client;
    }
}

// The worker stops while a display list is recorded whose draws left their input kept:
// the same draws after the stop are made on the device at once, as every draw of a
// client without a worker is, and the list holds only the draws made before it.
TEST_F(GfxDeviceClientTest, DrawsAfterAStopDuringARecordingAreMadeAtOnce)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    VertexStreamSource streams[2];
    const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
    ASSERT_TRUE(client->BeginRecording());
    DrawNamedThenUnnamed(*client, input, streams, 1);
    client->StopWorkerThread();
    const uint32_t recorded = client->GetCurrentStream().GetWritePosition();
    DrawNamedThenUnnamed(*client, input, streams, 3);
    EXPECT_EQ(real->drawnIndexCounts, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(client->GetCurrentStream().GetWritePosition(), recorded);
    // Ending the recording runs the list once: the draws made before the stop.
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    EXPECT_EQ(real->drawnIndexCounts, (std::vector<uint32_t>{3, 4, 1, 2}));
    list->Release();
    delete client;
}

namespace
{
// A threaded client over the test device with a main ring of the size given, set up as
// the device factory sets one up.
GfxDeviceClient* MakeThreadedClientWithRing(uint32_t ringSize)
{
    GfxDeviceClient* client = new GfxDeviceClient(true, ringSize);
    GfxDevice* real = CreateRealGfxDevice(kGfxRendererNull);
    client->SetRealDevice(real);
    SetRealGfxDevice(real);
    real->ReleaseThreadOwnership();
    client->StartWorkerThread();
    return client;
}

// What a draw of the kept input writes to the ring: one range (of a topology below 256) as
// a record that is the range alone, any other count after 8 bytes of id and count. A whole
// draw writes at least kWholeDrawHeader bytes before its streams. These are the bytes for
// ranges that the short record cannot carry; the one range of a draw whose base vertex and
// last four words are zero, and whose index count is below 2^23, takes kShortRecordBytes.
constexpr uint32_t RangesAloneBytes(int rangeCount) { return rangeCount == 1 ? 32 : 8 + 32 * uint32_t(rangeCount); }
constexpr uint32_t kShortRecordBytes = 8;
constexpr uint32_t kWholeDrawHeader = 36;

// One range drawn on a device, named or not, with an input of two made-up streams under a
// name of its own: the draws whose records a test compares with the same draws made directly.
struct TwoStreamDraw
{
    VertexStreamSource streams[2] = {{reinterpret_cast<GfxBuffer*>(uintptr_t(0x10000)), 16}, {reinterpret_cast<GfxBuffer*>(uintptr_t(0x20000)), 8}};
    GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
    void operator()(GfxDevice& device, const DrawBuffersRange& range, bool named) const
    {
        if (named)
            device.DrawBuffersOfInput(input, nullptr, 2, streams, 2, &range, 1, nullptr);
        else
            device.DrawBuffers(nullptr, 2, streams, 2, &range, 1, nullptr);
    }
};

// The bytes the calls made by `calls` write to `stream`.
template<class Calls>
uint32_t WrittenBytes(const ThreadedStreamBuffer& stream, Calls&& calls)
{
    const uint32_t before = stream.GetWriteBase() + stream.GetWritePosition();
    calls();
    return stream.GetWriteBase() + stream.GetWritePosition() - before;
}
}

// State calls are recorded without a submit; more of them than a small ring holds must
// still reach the render thread, both before a finish and before the worker stops.
TEST_F(GfxDeviceClientTest, UnsubmittedStateCallsThatFillASmallRingAllArrive)
{
    const struct
    {
        uint32_t ringSize;
        int viewports;
        bool stopWorker;
    } cases[] = {
        {64 * 1024, 5000, false},
        {32 * 1024, 2000, true},
        {4 * 1024, 3000, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ringSize << " bytes, " << c.viewports << " viewports");
        GfxDeviceClient* client = MakeThreadedClientWithRing(c.ringSize);
        UploadRecordingDevice* real = s_LastDevice;
        ASSERT_NE(real, nullptr);
        for (int i = 0; i < c.viewports; ++i)
            client->SetViewport(RectInt{i + 1, 0, 10, 20});
        if (c.stopWorker)
            client->StopWorkerThread();
        else
            client->Finish();
        EXPECT_EQ(real->CountCalls("SetViewport"), c.viewports);
        EXPECT_EQ(real->GetViewport(), (RectInt{c.viewports, 0, 10, 20}));
        delete client;
    }
}

// Draws are published a batch at a time, not one by one: a short run waits for the next
// submit, a longer one goes out in batches while it is written (also through a small ring
// that wraps many times), and every draw runs once, in order. A draw of the kept input
// whose record would end a batch takes the out-of-line path, named or not.
TEST_F(GfxDeviceClientTest, DrawsArePublishedInBatchesAndRunInOrder)
{
    // A record asks for a full record's room and commits a short one, so the draws' batch is
    // due once that room would pass it.
    constexpr uint32_t kBatchEdgeDraws = 1 + (kGfxDrawPublishBatchSize - 104 - (RangesAloneBytes(1) - kShortRecordBytes)) / kShortRecordBytes;
    const struct
    {
        uint32_t ringSize;
        int draws;
        bool named;
    } cases[] = {
        {GfxDeviceClient::kMainRingSize, 1, false},
        {GfxDeviceClient::kMainRingSize, 10, false},
        // The first draw of two streams and one range takes 104 bytes and each later one,
        // of the input it keeps, a short record: just short of a batch and just past it.
        {GfxDeviceClient::kMainRingSize, int(kBatchEdgeDraws), false},
        {GfxDeviceClient::kMainRingSize, int(kBatchEdgeDraws) + 1, false},
        {GfxDeviceClient::kMainRingSize, int(kBatchEdgeDraws), true},
        {GfxDeviceClient::kMainRingSize, int(kBatchEdgeDraws) + 1, true},
        {GfxDeviceClient::kMainRingSize, 500, false},
        {GfxDeviceClient::kMainRingSize, 500, true},
        {16 * 1024, 3000, false},
        {16 * 1024, 3000, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ringSize << " bytes, " << c.draws << (c.named ? " named" : "") << " draws");
        GfxDeviceClient* client = MakeThreadedClientWithRing(c.ringSize);
        UploadRecordingDevice* real = s_LastDevice;
        ASSERT_NE(real, nullptr);
        const ThreadedStreamBuffer& stream = *client->GetMainStream();
        const uint32_t publishedBefore = stream.GetPublishedWriteCount();
        const uint32_t writtenBefore = stream.GetWriteBase() + stream.GetWritePosition();
        VertexStreamSource streams[2];
        DrawBuffersRange range;
        const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
        for (int i = 0; i < c.draws; ++i)
        {
            range.indexCount = uint32_t(i + 1);
            if (c.named)
                client->DrawBuffersOfInput(input, nullptr, 2, streams, 2, &range, 1, nullptr);
            else
                client->DrawBuffers(nullptr, 2, streams, 2, &range, 1, nullptr);
        }
        const uint32_t written = stream.GetWriteBase() + stream.GetWritePosition() - writtenBefore;
        const uint32_t unpublished = stream.GetWriteBase() + stream.GetWritePosition() - stream.GetPublishedWriteCount();
        // The last record asked for room up to 24 bytes past what it wrote.
        if (written + (RangesAloneBytes(1) - kShortRecordBytes) <= kGfxDrawPublishBatchSize)
        {
            EXPECT_EQ(stream.GetPublishedWriteCount(), publishedBefore);
        }
        // A batch's publish leaves the lag's bytes to the next one.
        EXPECT_LT(unpublished, kGfxDrawPublishBatchSize + kGfxDrawPublishLag);
        client->Finish();
        std::vector<uint32_t> expected(size_t(c.draws));
        std::iota(expected.begin(), expected.end(), 1u);
        EXPECT_EQ(real->drawnIndexCounts, expected);
        delete client;
    }
}

// The first batched publish of a run of state calls and draws: a draw of the kept input
// publishes once its record's room would pass the draws' batch (2 KiB), leaving their lag,
// and a state call once its room would pass the longer batch of every other command (4 KiB),
// leaving that one's lag, whichever kind wrote the bytes before it. So draws after state
// calls still go out at the draws' batch, and state calls after draws run on to their own.
TEST_F(GfxDeviceClientTest, DrawsAndStateCallsArePublishedEachAtTheirOwnBatch)
{
    const struct
    {
        const char* name;
        int viewportsFirst;
        int drawsThen;
        int viewportsLast;
        bool publishedByADraw;
    } cases[] = {
        {"draws alone", 0, 400, 0, true},
        {"draws after a few state calls", 100, 400, 0, true},
        {"draws after state calls past the draws' batch", 150, 10, 0, true},
        {"state calls after draws", 0, 100, 400, false},
        {"state calls alone", 0, 0, 500, false},
    };
    // A one-range draw's record asks for a full record's room.
    constexpr uint32_t kDrawRoom = 32;
    // The most a viewport's command asks for.
    constexpr uint32_t kViewportRoom = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
        const ThreadedStreamBuffer& stream = *client->GetMainStream();
        const uint32_t start = stream.GetWriteBase() + stream.GetWritePosition();
        ASSERT_EQ(stream.GetPublishedWriteCount(), start);
        VertexStreamSource streams[2];
        DrawBuffersRange range;
        range.indexCount = 36;
        bool published = false;
        bool publishedByADraw = false;
        // Where the run of calls of the kind made last began (the draws' with their first
        // record, after the whole draw that keeps the input).
        int runKind = -1;
        uint32_t runStart = 0;
        auto call = [&](bool draw, int i) {
            if (published)
                return;
            const uint32_t before = stream.GetWriteBase() + stream.GetWritePosition() - start;
            const int kind = draw ? (i == 0 ? 2 : 1) : 0;
            if (kind != runKind)
            {
                runKind = kind;
                runStart = before;
            }
            if (draw)
                client->DrawBuffers(nullptr, 2, streams, 2, &range, 1, nullptr);
            else
                client->SetViewport(RectInt{i + 1, 0, 10, 20});
            const uint32_t count = stream.GetPublishedWriteCount() - start;
            if (count == 0)
                return;
            published = true;
            publishedByADraw = draw;
            // Published at the call whose room would pass its own kind's batch (at the run's
            // first call where the bytes before it had passed it already), all but that
            // kind's lag of what came before it.
            EXPECT_NE(kind, 2) << "a whole draw keeps the batch of every other command";
            const uint32_t batch = draw ? kGfxDrawPublishBatchSize : kGfxPublishBatchSize;
            const uint32_t lag = draw ? kGfxDrawPublishLag : kGfxPublishLag;
            EXPECT_GT(before + (draw ? kDrawRoom : kViewportRoom), batch);
            EXPECT_LE(before, std::max(batch, runStart));
            EXPECT_EQ(count, before - lag);
        };
        for (int i = 0; i < c.viewportsFirst; ++i)
            call(false, i);
        for (int i = 0; i < c.drawsThen; ++i)
            call(true, i);
        for (int i = 0; i < c.viewportsLast; ++i)
            call(false, i);
        EXPECT_TRUE(published);
        EXPECT_EQ(publishedByADraw, c.publishedByADraw);
        client->Finish();
        delete client;
    }
}

// Short and full records of the kept input, in runs of either kind and in turns, with state
// calls among them, reach a running render thread as they reach the device directly, every
// range whole and every state call with its values: also through small rings that they wrap
// many times, so that records and state calls stand at every place before a ring's end and
// at the publishes of both kinds' batches.
TEST_F(GfxDeviceClientTest, ShortAndFullRecordsArriveWholeThroughLapsOfTheRing)
{
    const struct
    {
        uint32_t ringSize;
        // Repeated: 'S' a draw whose range's base vertex and last four words are zero, 'F'
        // one whose are not, 'V' a viewport, 'R' a scissor rectangle, 'T' a stencil state and
        // reference.
        const char* pattern;
        bool named;
    } cases[] = {
        {4 * 1024, "S", false},
        {4 * 1024, "F", false},
        {4 * 1024, "SF", false},
        {4 * 1024, "SSSF", true},
        {4 * 1024, "FFSSS", false},
        {4 * 1024, "SSSSSV", false},
        {4 * 1024, "SFSSVFFV", true},
        {16 * 1024, "SF", true},
        {16 * 1024, "SSSSSSSSFFV", false},
        {16 * 1024, "SVVVVVVVVVVVVVVVVVVF", false},
        {4 * 1024, "TRV", false},
        {4 * 1024, "SFTSRVT", true},
        {4 * 1024, "TTTTTTTTTTTTTS", false},
        {16 * 1024, "SSSSSSSTFFR", false},
    };
    constexpr int kSteps = 4000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ringSize << " bytes, " << c.pattern << (c.named ? ", named" : ""));
        GfxDeviceClient* client = MakeThreadedClientWithRing(c.ringSize);
        UploadRecordingDevice* real = s_LastDevice;
        ASSERT_NE(real, nullptr);
        const ThreadedStreamBuffer& stream = *client->GetMainStream();
        UploadRecordingDevice direct;
        const TwoStreamDraw draw;
        const DeviceStencilState* stencil = nullptr;
        auto step = [&](GfxDevice& device, char kind, uint32_t serial) {
            if (kind == 'V')
                return device.SetViewport(RectInt{int(serial), 0, 10, 20});
            if (kind == 'R')
                return device.SetScissorRect(RectInt{-int(serial), int(serial) + 1, 30, 40});
            if (kind == 'T')
                return device.SetStencilState(stencil, int(serial));
            DrawBuffersRange range{GfxPrimitiveType(serial % 7), serial * 0x10001u, 3 * serial + 1, 0, 0, 0, 0, 0};
            if (kind == 'F')
                range = DrawBuffersRange{range.topology, range.firstIndexByte, range.indexCount, serial ^ 0x5A5Au, serial + 1, 5, 1 + serial % 3, serial * 7};
            draw(device, range, c.named);
        };
        const size_t length = std::strlen(c.pattern);
        // Each device's own stencil state, named by its address in what the device got.
        const DeviceStencilState* directStencil = direct.CreateStencilState(GfxStencilState());
        const DeviceStencilState* clientStencil = client->CreateStencilState(GfxStencilState());
        for (GfxDevice* device : {static_cast<GfxDevice*>(&direct), static_cast<GfxDevice*>(client)})
        {
            stencil = device == &direct ? directStencil : clientStencil;
            // The first draw keeps the input.
            step(*device, 'F', 0);
            for (int i = 1; i <= kSteps; ++i)
                step(*device, c.pattern[size_t(i) % length], uint32_t(i));
        }
        EXPECT_GE(stream.GetWriteBase(), 3 * c.ringSize) << "the ring's laps";
        client->Finish();
        EXPECT_EQ(real->CountCalls("SetViewport"), direct.CountCalls("SetViewport"));
        // The same values once each device's stencil state is named alike.
        const DeviceStencilState* realStencil = static_cast<const ClientDeviceStencilState*>(clientStencil)->real;
        ASSERT_NE(realStencil, nullptr);
        std::vector<int64_t> bound = real->boundValues;
        std::replace(bound.begin(), bound.end(), int64_t(uintptr_t(realStencil)), int64_t(uintptr_t(directStencil)));
        EXPECT_EQ(bound, direct.boundValues);
        ASSERT_EQ(real->drawnInputs.size(), direct.drawnInputs.size());
        for (size_t i = 0; i < direct.drawnInputs.size(); ++i)
            ASSERT_EQ(real->drawnInputs[i], direct.drawnInputs[i]) << "draw " << i;
        delete client;
    }
}

// A draw matches the kept input only when an input is kept and the draw's is the same; a
// negative stream count (nothing kept, or a draw of one) never matches, whatever the rest.
TEST(GfxDrawInput, ADrawMatchesOnlyAKeptInputEqualToItsOwn)
{
    const struct
    {
        bool keep;
        int keptCount, drawnCount;
        bool matches;
    } cases[] = {
        {false, 0, -1, false},  // nothing kept: the fresh fields with no buffers
        {false, 0, 0, false},
        {true, 2, 2, true},
        {true, 2, 1, false},
        {true, 0, 0, true},
        {true, 4, 4, true},
        {true, 5, 5, false},   // more streams than are kept
        {true, 5, -1, false},  // the count left by such a draw
        {true, -1, -1, false},
        {true, -3, -3, false},
    };
    VertexStreamSource streams[6];
    for (int i = 0; i < 6; ++i)
        streams[i] = VertexStreamSource{reinterpret_cast<GfxBuffer*>(uintptr_t(0x100 * (i + 1))), uint32_t(4 * (i + 1))};
    for (const auto& c : cases)
    {
        GfxDrawInput input;
        if (c.keep)
            input.Keep(nullptr, 0, streams, c.keptCount, nullptr);
        EXPECT_EQ(input.Matches(nullptr, 0, streams, c.drawnCount, nullptr), c.matches) << c.keep << " kept " << c.keptCount << ", drawn " << c.drawnCount;
    }
}

// The whole compare says yes only for one or two streams whose every byte, padding
// included, is kept, with the same index buffer, size and declaration; a field that differs
// in a single bit of either half of its word, or the index buffer and declaration
// exchanged, is a no. The draw's streams lie in an array of exactly their count (none for
// no streams), so a read past its end shows under the address sanitizer.
TEST(GfxDrawInput, TheWholeCompareMatchesOnlyEveryByteOfOneOrTwoKeptStreams)
{
    enum Change
    {
        kNothing,
        kIndexBuffer,
        kIndexSize,
        kDeclaration,
        kIndexAndDeclarationExchanged,
        kFirstBuffer,
        kSecondBuffer,
        kSecondStride,
        kFirstPadding,
        kSecondPadding,
    };
    const struct
    {
        int keptCount, drawnCount;
        Change change;
        uint64_t bits;  // flipped in the changed field
        bool matches, matchesWhole;
    } cases[] = {
        {1, 1, kNothing, 0, true, true},
        {2, 2, kNothing, 0, true, true},
        {0, 0, kNothing, 0, true, false},  // no streams: left to the field-by-field compare
        {3, 3, kNothing, 0, true, false},
        {4, 4, kNothing, 0, true, false},
        {-1, -1, kNothing, 0, false, false},  // nothing kept
        {2, 1, kNothing, 0, false, false},
        {1, 2, kNothing, 0, false, false},
        {2, 2, kIndexBuffer, 1, false, false},
        {2, 2, kIndexBuffer, uint64_t(1) << 63, false, false},
        {1, 1, kIndexBuffer, uint64_t(1) << 32, false, false},
        {2, 2, kIndexSize, 1u << 31, false, false},
        {2, 2, kDeclaration, 1, false, false},
        {2, 2, kDeclaration, uint64_t(1) << 63, false, false},
        {1, 1, kDeclaration, uint64_t(1) << 40, false, false},
        {2, 2, kIndexAndDeclarationExchanged, 0, false, false},
        {1, 1, kIndexAndDeclarationExchanged, 0, false, false},
        {2, 2, kFirstBuffer, uint64_t(1) << 63, false, false},
        {1, 1, kFirstBuffer, 1u << 31, false, false},
        {2, 2, kSecondBuffer, 1, false, false},
        {2, 2, kSecondBuffer, uint64_t(1) << 48, false, false},
        {2, 2, kSecondStride, 1u << 31, false, false},
        {1, 1, kFirstPadding, 1, true, false},  // only the padding differs
        {2, 2, kFirstPadding, 1u << 31, true, false},
        {2, 2, kSecondPadding, 1u << 24, true, false},
    };
    constexpr uint64_t kIndexBufferWord = 0x1122334455667788u;
    constexpr uint64_t kDeclarationWord = 0x99AABBCCDDEEFF01u;
    static_assert(sizeof(VertexStreamSource) == 16 && offsetof(VertexStreamSource, stride) == 8, "a stream: its buffer, its stride, 4 bytes of padding");
    // Written in place, byte by byte: a copy of a stream need not copy its padding.
    auto putStream = [](VertexStreamSource& stream, int i) {
        const uint64_t buffer = 0x0102030405060708u * uint64_t(i + 1);
        const uint64_t strideAndPadding = 0xA5A5A5A500000010u + uint64_t(i);
        std::memcpy(reinterpret_cast<unsigned char*>(&stream), &buffer, 8);
        std::memcpy(reinterpret_cast<unsigned char*>(&stream) + 8, &strideAndPadding, 8);
    };
    auto flip = [](VertexStreamSource& stream, size_t offset, uint64_t bits) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&stream) + offset;
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        word ^= bits;
        std::memcpy(bytes, &word, 8);
    };
    for (const auto& c : cases)
    {
        VertexStreamSource kept[GfxDrawInput::kMaxStreams];
        for (int i = 0; i < GfxDrawInput::kMaxStreams; ++i)
            putStream(kept[i], i);
        GfxDrawInput input;
        if (c.keptCount >= 0)
            input.Keep(reinterpret_cast<GfxBuffer*>(kIndexBufferWord), 2, kept, c.keptCount, reinterpret_cast<VertexDeclaration*>(kDeclarationWord));
        std::vector<VertexStreamSource> drawn(size_t(std::max(c.drawnCount, 0)));
        for (size_t i = 0; i < drawn.size(); ++i)
            putStream(drawn[i], int(i));
        uint64_t index = kIndexBufferWord, declaration = kDeclarationWord;
        uint32_t size = 2;
        switch (c.change)
        {
            case kNothing: break;
            case kIndexBuffer: index ^= c.bits; break;
            case kIndexSize: size ^= uint32_t(c.bits); break;
            case kDeclaration: declaration ^= c.bits; break;
            case kIndexAndDeclarationExchanged: std::swap(index, declaration); break;
            case kFirstBuffer: flip(drawn[0], 0, c.bits); break;
            case kSecondBuffer: flip(drawn[1], 0, c.bits); break;
            case kSecondStride: flip(drawn[1], 8, c.bits); break;
            case kFirstPadding: flip(drawn[0], 8, c.bits << 32); break;
            case kSecondPadding: flip(drawn[1], 8, c.bits << 32); break;
        }
        const VertexStreamSource* streams = drawn.empty() ? nullptr : drawn.data();
        SCOPED_TRACE(testing::Message() << "kept " << c.keptCount << ", drawn " << c.drawnCount << ", change " << c.change << " of bits 0x" << std::hex << c.bits);
        EXPECT_EQ(input.Matches(reinterpret_cast<GfxBuffer*>(index), size, streams, c.drawnCount, reinterpret_cast<VertexDeclaration*>(declaration)), c.matches);
        EXPECT_EQ(input.MatchesWhole(reinterpret_cast<GfxBuffer*>(index), size, streams, c.drawnCount, reinterpret_cast<VertexDeclaration*>(declaration)), c.matchesWhole);
    }
}

// A draw with the input of the stream's last draw (index buffer and size, streams,
// declaration) travels as its ranges alone; the device still gets every draw whole and in
// order, as it does directly, also around a display list, whose draws keep their own last
// input from the list's start.
TEST_F(GfxDeviceClientTest, DrawsSharingTheLastDrawsInputTravelAsTheirRangesAndArriveWhole)
{
    struct Draw
    {
        uintptr_t index;
        uint32_t indexSize;
        int streamCount;
        uintptr_t lastStream;  // the buffer of the last stream; the others keep theirs
        uint32_t lastStride;
        uintptr_t declaration;
        int rangeCount;
        bool rangesAlone;
        uint32_t streamPadding = 0;  // the bytes after each stream's stride
        uintptr_t firstStream = 0;  // when not 0, the first of several streams' buffer
        bool noStreamArray = false;  // a null stream pointer instead of the array (no streams)
    };
    static_assert(sizeof(VertexStreamSource) == 16, "a stream has 4 bytes of padding after its stride");
    const Draw draws[] = {
        {1, 2, 2, 7, 16, 1, 1, false},
        {1, 2, 2, 7, 16, 1, 1, true},
        {1, 2, 2, 7, 16, 1, 3, true},
        {1, 2, 2, 7, 16, 1, 0, true},
        {2, 2, 2, 7, 16, 1, 1, false},  // index buffer
        {2, 4, 2, 7, 16, 1, 1, false},  // index size
        {2, 4, 2, 7, 16, 2, 1, false},  // declaration
        {2, 4, 2, 8, 16, 2, 1, false},  // a stream's buffer
        {2, 4, 2, 8, 32, 2, 1, false},  // a stream's stride
        {2, 4, 2, 8, 32, 2, 1, true},
        {2, 4, 2, 8, 32, 2, 1, true, 0xA5A5A5A5},  // only the streams' padding differs
        {2, 4, 2, 8, 32, 2, 1, true, 0xA5A5A5A5},
        {2, 4, 2, 8, 32, 2, 1, true},
        {2, 4, 2, 8, 32, 2, 1, false, 0, 5},  // the first of two streams' buffer
        {2, 4, 2, 8, 32, 2, 1, true, 0, 5},
        {2, 4, 1, 8, 32, 2, 1, false},  // fewer streams
        {2, 4, 1, 8, 32, 2, 1, true},
        {2, 4, 1, 9, 32, 2, 1, false},  // the one stream's buffer
        {2, 4, 1, 9, 48, 2, 1, false},  // the one stream's stride
        {2, 4, 1, 9, 48, 2, 1, true, 0xA5A5A5A5},  // only the one stream's padding differs
        {2, 4, 0, 8, 32, 2, 1, false},
        {2, 4, 0, 8, 32, 2, 2, true},
        {3, 4, 0, 8, 32, 2, 1, false, 0, 0, true},  // no streams, and no array of them
        {3, 4, 0, 8, 32, 2, 1, true, 0, 0, true},
        {0, 0, 4, 9, 12, 3, 1, false},
        {0, 0, 4, 9, 12, 3, 1, true},
        {0, 0, 5, 9, 12, 3, 1, false},  // more streams than are kept: always whole
        {0, 0, 5, 9, 12, 3, 1, false},
        {1, 2, 2, 7, 16, 1, 1, false},
        {1, 2, 2, 7, 16, 1, 2, true},
    };
    constexpr size_t kListDraws = 3;  // the list repeats the first draws of the table
    constexpr size_t kDrawsAfterList = 2;  // ...and the main ring's last draw comes again after it
    auto draw = [&](GfxDevice& device, const Draw& d, uint32_t serial) {
        VertexStreamSource streams[6];
        for (int i = 0; i < 6; ++i)
            streams[i] = VertexStreamSource{reinterpret_cast<GfxBuffer*>(uintptr_t(0x100 * (i + 1))), uint32_t(4 * (i + 1))};
        if (d.firstStream != 0)
            streams[0].buffer = reinterpret_cast<GfxBuffer*>(d.firstStream * 0x10000);
        if (d.streamCount > 0)
            streams[d.streamCount - 1] = VertexStreamSource{reinterpret_cast<GfxBuffer*>(d.lastStream * 0x10000), d.lastStride};
        for (VertexStreamSource& stream : streams)
            std::memcpy(reinterpret_cast<unsigned char*>(&stream) + 12, &d.streamPadding, 4);
        DrawBuffersRange ranges[3];
        for (int i = 0; i < 3; ++i)
        {
            ranges[i].topology = GfxPrimitiveType(i);
            ranges[i].firstIndexByte = serial;
            ranges[i].indexCount = 3 * serial + uint32_t(i);
            ranges[i].baseVertex = uint32_t(i);
            ranges[i].firstVertex = serial + 1;
            ranges[i].vertexCount = 5;
            ranges[i].instanceCount = uint32_t(i + 1);
            ranges[i].instanceOffset = serial * 7;
        }
        device.DrawBuffers(reinterpret_cast<GfxBuffer*>(d.index * 0x1000000), d.indexSize, d.noStreamArray ? nullptr : streams, d.streamCount, ranges, d.rangeCount,
            reinterpret_cast<VertexDeclaration*>(d.declaration * 0x100000));
    };

    UploadRecordingDevice direct;
    for (size_t i = 0; i < std::size(draws); ++i)
        draw(direct, draws[i], uint32_t(i));
    for (int run = 0; run < 2; ++run)
    {
        for (size_t i = 0; i < kListDraws; ++i)
            draw(direct, draws[i], uint32_t(100 + i));
    }
    for (size_t i = 0; i < kDrawsAfterList; ++i)
        draw(direct, draws[std::size(draws) - 1], uint32_t(200 + i));

    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    const ThreadedStreamBuffer& stream = *client->GetMainStream();
    for (size_t i = 0; i < std::size(draws); ++i)
    {
        SCOPED_TRACE(testing::Message() << "draw " << i);
        const Draw& d = draws[i];
        const uint32_t bytes = WrittenBytes(stream, [&] { draw(*client, d, uint32_t(i)); });
        const uint32_t rangeBytes = uint32_t(d.rangeCount) * uint32_t(sizeof(DrawBuffersRange));
        if (d.rangesAlone)
            EXPECT_EQ(bytes, RangesAloneBytes(d.rangeCount));
        else
            EXPECT_GE(bytes, kWholeDrawHeader + uint32_t(d.streamCount) * uint32_t(sizeof(VertexStreamSource)) + rangeBytes);
    }
    ASSERT_TRUE(client->BeginRecording());
    for (size_t i = 0; i < kListDraws; ++i)
        draw(*client, draws[i], uint32_t(100 + i));
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    list->Call(nullptr);
    list->Release();
    for (size_t i = 0; i < kDrawsAfterList; ++i)
        EXPECT_EQ(WrittenBytes(stream, [&] { draw(*client, draws[std::size(draws) - 1], uint32_t(200 + i)); }),
                  RangesAloneBytes(2));
    client->Finish();
    ASSERT_EQ(real->drawnInputs.size(), direct.drawnInputs.size());
    for (size_t i = 0; i < direct.drawnInputs.size(); ++i)
        EXPECT_EQ(real->drawnInputs[i], direct.drawnInputs[i]) << "draw " << i;
    delete client;
}

// A draw naming the kept input (the same owner and version) travels as its ranges without
// a comparison; any other is compared as an unnamed one is and, when whole, kept under its
// name. A new version of an owner, a null owner, an unnamed draw of another input and a
// display list's start each leave no name that a later draw could be taken for.
TEST_F(GfxDeviceClientTest, ADrawNamingTheKeptInputTravelsAsItsRangesAndAnyOtherIsCompared)
{
    enum Call
    {
        kUnnamed,  // DrawBuffers
        kNamed,    // DrawBuffersOfInput
    };
    struct Draw
    {
        int input;  // one of three inputs, each its own index buffer, streams and declaration
        Call call;
        uintptr_t owner;
        uint64_t version;
        int rangeCount;
        bool rangesAlone;
    };
    const Draw draws[] = {
        {0, kNamed, 1, 1, 1, false},
        {0, kNamed, 1, 1, 1, true},
        {0, kNamed, 1, 1, 2, true},
        {1, kNamed, 1, 2, 1, false},  // a new version of the owner, with another input
        {1, kNamed, 1, 2, 1, true},
        {0, kNamed, 1, 1, 1, false},  // the owner's older version: compared, and it differs
        {0, kNamed, 2, 5, 1, true},   // another name for the kept input: compared, then kept
        {0, kNamed, 2, 5, 1, true},
        {1, kUnnamed, 0, 0, 1, false},
        {0, kNamed, 0, 0, 1, false},  // a null owner names nothing, not even an unnamed input
        {1, kNamed, 0, 0, 1, false},  // nor the input kept with such a name
        {0, kNamed, 0, 0, 1, false},
        {0, kUnnamed, 0, 0, 1, true},
        {0, kNamed, 0, 0, 1, true},   // compared, and the same input
        {1, kNamed, 0, 0, 1, false},
        {2, kNamed, 3, 7, 1, false},
        {0, kUnnamed, 0, 0, 1, false},  // an unnamed draw of another input drops the name
        {2, kNamed, 3, 7, 1, false},
        {2, kUnnamed, 0, 0, 1, true},   // the kept name stays while the input stays
        {2, kNamed, 3, 7, 1, true},
    };
    auto draw = [](GfxDevice& device, const Draw& d, uint32_t serial) {
        const uintptr_t base = uintptr_t(d.input + 1);
        VertexStreamSource streams[2] = {{reinterpret_cast<GfxBuffer*>(base * 0x10000), 16}, {reinterpret_cast<GfxBuffer*>(base * 0x20000), uint32_t(8 * base)}};
        DrawBuffersRange ranges[2];
        for (int i = 0; i < 2; ++i)
        {
            ranges[i].indexCount = 3 * serial + uint32_t(i);
            ranges[i].firstVertex = serial;
        }
        GfxBuffer* index = reinterpret_cast<GfxBuffer*>(base * 0x1000000);
        VertexDeclaration* declaration = reinterpret_cast<VertexDeclaration*>(base * 0x100000);
        if (d.call == kUnnamed)
            device.DrawBuffers(index, 2, streams, 2, ranges, d.rangeCount, declaration);
        else
            device.DrawBuffersOfInput(GfxDrawInputIdentity{reinterpret_cast<const void*>(d.owner * 0x40), d.version}, index, 2, streams, 2, ranges, d.rangeCount, declaration);
    };
    // Each list is recorded on a fresh context: its first named draw travels whole even
    // where the list before it kept that name.
    const Draw listDraws[] = {{1, kNamed, 1, 2, 1, false}, {1, kNamed, 1, 2, 1, true}};
    constexpr int kLists = 2;
    const Draw& afterLists = draws[std::size(draws) - 1];

    UploadRecordingDevice direct;
    for (size_t i = 0; i < std::size(draws); ++i)
        draw(direct, draws[i], uint32_t(i));
    for (int list = 0; list < kLists; ++list)
    {
        for (int run = 0; run < 2; ++run)
        {
            for (int i = 0; i <= 1 - list; ++i)
                draw(direct, listDraws[i], uint32_t(100 + 10 * list + i));
        }
    }
    draw(direct, afterLists, 200);

    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    const ThreadedStreamBuffer& stream = *client->GetMainStream();
    auto drawnBytes = [&](const Draw& d, uint32_t serial) { return WrittenBytes(stream, [&] { draw(*client, d, serial); }); };
    for (size_t i = 0; i < std::size(draws); ++i)
    {
        const uint32_t bytes = drawnBytes(draws[i], uint32_t(i));
        const uint32_t rangeBytes = uint32_t(draws[i].rangeCount) * uint32_t(sizeof(DrawBuffersRange));
        if (draws[i].rangesAlone)
            EXPECT_EQ(bytes, RangesAloneBytes(draws[i].rangeCount)) << "draw " << i;
        else
            EXPECT_GE(bytes, kWholeDrawHeader + 2 * uint32_t(sizeof(VertexStreamSource)) + rangeBytes) << "draw " << i;
    }
    for (int list = 0; list < kLists; ++list)
    {
        ASSERT_TRUE(client->BeginRecording());
        for (int i = 0; i <= 1 - list; ++i)
            draw(*client, listDraws[i], uint32_t(100 + 10 * list + i));
        GfxDisplayList* recorded = nullptr;
        ASSERT_TRUE(client->EndRecording(&recorded, nullptr));
        ASSERT_NE(recorded, nullptr);
        recorded->Call(nullptr);
        recorded->Release();
    }
    EXPECT_EQ(drawnBytes(afterLists, 200), RangesAloneBytes(1));
    client->Finish();
    ASSERT_EQ(real->drawnInputs.size(), direct.drawnInputs.size());
    for (size_t i = 0; i < direct.drawnInputs.size(); ++i)
        EXPECT_EQ(real->drawnInputs[i], direct.drawnInputs[i]) << "draw " << i;
    delete client;
}

// A one-range draw of the kept input travels as its range alone while the range's topology,
// the record's first word, lies below every command's id (below 256); from there on, and for
// a negative one, as the counted command. Either way, named or not, the device gets the
// range as it was given. Every range here has its last words set, so its record is the
// full one.
TEST_F(GfxDeviceClientTest, AOneRangeDrawsTopologyDecidesItsRecord)
{
    const struct
    {
        int32_t topology;
        uint32_t bytes;
    } cases[] = {
        {kPrimitiveTriangles, 32},
        {kPrimitivePoints, 32},
        {255, 32},
        {256, 40},
        {kGfxCmdFirst, 40},
        {kGfxCmd_DrawBuffersWithLastInput, 40},
        {-1, 40},
    };
    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    const ThreadedStreamBuffer& stream = *client->GetMainStream();
    UploadRecordingDevice direct;
    const TwoStreamDraw drawRange;
    uint32_t serial = 0;
    auto draw = [&](GfxDevice& device, int32_t topology, bool named) {
        DrawBuffersRange range;
        range.topology = GfxPrimitiveType(topology);
        range.firstIndexByte = 4 * serial;
        range.indexCount = serial + 1;
        range.baseVertex = serial + 2;
        range.firstVertex = serial + 3;
        range.vertexCount = serial + 4;
        range.instanceCount = serial + 5;
        range.instanceOffset = serial + 6;
        ++serial;
        drawRange(device, range, named);
    };
    // The first draw keeps the input under its name.
    serial = 0;
    draw(direct, kPrimitiveTriangles, true);
    serial = 0;
    draw(*client, kPrimitiveTriangles, true);
    for (const auto& c : cases)
    {
        for (const bool named : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "topology " << c.topology << (named ? ", named" : ""));
            const uint32_t first = serial;
            draw(direct, c.topology, named);
            serial = first;
            EXPECT_EQ(WrittenBytes(stream, [&] { draw(*client, c.topology, named); }), c.bytes);
        }
    }
    client->Finish();
    EXPECT_EQ(real->drawnInputs, direct.drawnInputs);
    delete client;
}

// A one-range draw of the kept input whose range's base vertex and last four words (first
// vertex, vertex count, instance count and offset) are all zero, and whose index count is
// below 2^23, travels as a short record of 8 bytes, any other one as the 32-byte record, and
// one of a topology the record cannot carry as the counted command whatever its words. Short
// and full records follow each other in any order, and the device gets every range as it was
// given, named or not.
TEST_F(GfxDeviceClientTest, AOneRangeDrawWithZeroBaseAndLastWordsTravelsAsAShortRecord)
{
    constexpr uint32_t kTop = 0x80000000u;
    constexpr uint32_t kIndexCountLimit = 1u << 23;
    const struct
    {
        const char* name;
        DrawBuffersRange range;
        uint32_t bytes;
    } cases[] = {
        {"every word zero", {kPrimitiveTriangles, 0, 0, 0, 0, 0, 0, 0}, kShortRecordBytes},
        {"the topology, first index and index count set", {kPrimitiveLineStrip, 12, 36, 0, 0, 0, 0, 0}, kShortRecordBytes},
        {"the short record's words at their largest", {GfxPrimitiveType(255), UINT32_MAX, kIndexCountLimit - 1, 0, 0, 0, 0, 0}, kShortRecordBytes},
        {"the index count at the short record's limit", {kPrimitiveTriangles, 0, kIndexCountLimit, 0, 0, 0, 0, 0}, 32},
        {"the index count's top bit", {kPrimitiveTriangles, 0, kTop, 0, 0, 0, 0, 0}, 32},
        {"the index count at its largest", {GfxPrimitiveType(255), UINT32_MAX, UINT32_MAX, 0, 0, 0, 0, 0}, 32},
        {"the base vertex set", {kPrimitiveLineStrip, 12, 36, 7, 0, 0, 0, 0}, 32},
        {"the base vertex at one, the count below the limit", {GfxPrimitiveType(255), UINT32_MAX, kIndexCountLimit - 1, 1, 0, 0, 0, 0}, 32},
        {"the base vertex at minus one", {kPrimitiveTriangles, 0, 36, UINT32_MAX, 0, 0, 0, 0}, 32},
        {"the base vertex's top bit", {kPrimitiveTriangles, 0, 36, kTop, 0, 0, 0, 0}, 32},
        {"the first vertex set", {kPrimitiveTriangles, 0, 36, 0, 1, 0, 0, 0}, 32},
        {"the vertex count set", {kPrimitiveTriangles, 0, 36, 0, 0, 1, 0, 0}, 32},
        {"the instance count set", {kPrimitiveTriangles, 0, 36, 0, 0, 0, 1, 0}, 32},
        {"the instance offset set", {kPrimitiveTriangles, 0, 36, 0, 0, 0, 0, 1}, 32},
        {"the first vertex's top bit", {kPrimitiveTriangles, 0, 36, 0, kTop, 0, 0, 0}, 32},
        {"the instance offset's top bit", {kPrimitiveTriangles, 0, 36, 0, 0, 0, 0, kTop}, 32},
        {"every last word at its largest", {GfxPrimitiveType(255), 0, 36, 0, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX}, 32},
        {"every word zero again", {kPrimitiveTriangles, 0, 0, 0, 0, 0, 0, 0}, kShortRecordBytes},
        {"a topology of 256, last words zero", {GfxPrimitiveType(256), 3, 36, 0, 0, 0, 0, 0}, 40},
        {"a topology of 511, last words zero", {GfxPrimitiveType(511), 3, 36, 0, 0, 0, 0, 0}, 40},
        {"a negative topology, last words zero", {GfxPrimitiveType(-1), 3, 36, 0, 0, 0, 0, 0}, 40},
        {"a short record after the counted command", {kPrimitivePoints, 8, 9, 0, 0, 0, 0, 0}, kShortRecordBytes},
    };
    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    const ThreadedStreamBuffer& stream = *client->GetMainStream();
    UploadRecordingDevice direct;
    const TwoStreamDraw draw;
    // The first draw keeps the input under its name.
    draw(direct, DrawBuffersRange(), true);
    draw(*client, DrawBuffersRange(), true);
    for (const bool named : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (named ? ", named" : ""));
            draw(direct, c.range, named);
            EXPECT_EQ(WrittenBytes(stream, [&] { draw(*client, c.range, named); }), c.bytes);
        }
    }
    client->Finish();
    EXPECT_EQ(real->drawnInputs, direct.drawnInputs);
    delete client;
}

// A caller waiting for a synchronous command spins a while, then sleeps: an answer that
// comes only after it fell asleep still wakes it, and the next finish, answered at once,
// is not taken by a signal left over from the first.
TEST_F(GfxDeviceClientTest, AFinishAnsweredAfterItsCallerFellAsleepWakesIt)
{
    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    struct Late
    {
        GfxDeviceWorker* worker;
        std::atomic<bool> sawSleeper{false};
    } late{&client->GetWorker()};
    real->finishHookData = &late;
    real->finishHook = [](void* data) {
        Late& state = *static_cast<Late*>(data);
        state.sawSleeper = SpinUntil([&] { return state.worker->HasSleepingCompletionWaiter(); });
    };
    client->Finish();
    EXPECT_TRUE(late.sawSleeper.load());
    real->finishHook = nullptr;

    client->SetViewport(RectInt{1, 2, 3, 4});
    client->Finish();
    EXPECT_EQ(real->GetViewport(), (RectInt{1, 2, 3, 4}));
    EXPECT_FALSE(client->GetWorker().HasSleepingCompletionWaiter());
    EXPECT_EQ(real->CountCalls("Finish"), 2);
    delete client;
}

// The engine's graphics clean-up stops the render thread of the installed client and
// leaves a device without one as it is.
TEST_F(GfxDeviceClientTest, TheEngineCleanUpStopsTheRenderWorkerOfTheCurrentDevice)
{
    const EngineLifecycleStepFunction step = GetEngineLifecycleStep(kCleanupStopRenderWorker);
    ASSERT_EQ(step, &StopClientRenderWorker);
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    SetGfxDevice(client);
    step();
    EXPECT_FALSE(client->GetWorker().HasThread());
    EXPECT_FALSE(client->IsThreaded());
    EXPECT_EQ(&GetRealGfxDevice(), real);
    // Once more, and with a device that is no client: nothing happens.
    step();
    SetGfxDevice(real);
    step();
    SetGfxDevice(nullptr);
    step();
    delete client;
}

TEST_F(GfxDeviceClientTest, ClientAnswersStateQueriesAndSkipsRepeatedSwitches)
{
    GfxDeviceClient client(false);
    UploadRecordingDevice* real = new UploadRecordingDevice();
    client.SetRealDevice(real);
    ASSERT_TRUE(client.BeginRecording());
    client.SetScissorRect(RectInt{0, 0, 4, 4});
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
    const uint32_t before = client.GetCurrentStream().GetWritePosition();
    client.SetInvertProjectionMatrix(true);
    const uint32_t once = client.GetCurrentStream().GetWritePosition();
    client.SetInvertProjectionMatrix(true);
    EXPECT_EQ(once - before, 8u);  // one command: id and a bool slot
    EXPECT_EQ(client.GetCurrentStream().GetWritePosition(), once);
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list, nullptr));
    list->Release();
}

TEST_F(GfxDeviceClientTest, PresentsWaitOnlyForTheFirstOfAFrame)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    ThreadedStreamBuffer& stream = *client->GetMainStream();
    auto waitFlagOfNextPresent = [&]() {
        const uint32_t position = stream.GetWritePosition();
        client->PresentFrame();
        uint32_t flag = 0;
        std::memcpy(&flag, stream.GetReadBuffer() + position + 4, 4);
        return flag;
    };
    EXPECT_EQ(waitFlagOfNextPresent(), 1u);
    EXPECT_EQ(waitFlagOfNextPresent(), 0u);
    // The next frame waits for the first present only, so this never blocks.
    client->BeginFrame();
    client->EndFrame();
    EXPECT_EQ(waitFlagOfNextPresent(), 1u);
    client->Finish();
    EXPECT_EQ(client->GetWorker().GetLastPresentedFrame(), 3u);
    delete client;
}

TEST_F(GfxDeviceClientTest, MappedWritesOutsideTheBufferAreRefusedOnTheRenderThread)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    GfxBufferDesc desc;
    desc.size = 32;
    GfxBuffer* buffer = client->CreateBuffer(desc);
    std::vector<uint8_t> initial(32, 7);
    client->InitializeBuffer(buffer, initial.data(), 0);
    uint8_t* whole = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(whole, nullptr);
    client->EndBufferWrite(buffer, 0);  // nothing written: nothing recorded
    LogCapture capture;
    uint8_t* block = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 24, 16));
    std::memset(block, 9, 16);
    client->EndBufferWrite(buffer, 16);
    client->Finish();
    EXPECT_EQ(capture.Count("Illegal offset/size in BeginBufferWrite()"), 1);
    const std::vector<uint8_t>& contents = static_cast<NullGfxBuffer*>(buffer)->Contents();
    EXPECT_EQ(contents, initial);
    client->DeleteBuffer(buffer);
    delete client;
}

TEST_F(GfxDeviceClientTest, BlocksTravelInPlaceUpToHalfTheRingAndStreamedBeyondIt)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    // Half the ring, one byte more, and more than the whole ring.
    const size_t sizes[] = {GfxDeviceClient::kMainRingSize / 2, GfxDeviceClient::kMainRingSize / 2 + 1, GfxDeviceClient::kMainRingSize + 12345};
    std::vector<uint64_t> sums;
    for (size_t size : sizes)
    {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 31 + 7);
        sums.push_back(UploadRecordingDevice::Sum(data.data(), size));
        client->UploadTexture2D(TextureID(1), kTexDim2D, data.data(), size, 1, 1, GraphicsFormat(4), 1, 0);
    }
    client->Finish();
    ASSERT_EQ(real->uploads.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(real->uploads[i].bytes, sizes[i]);
        EXPECT_EQ(real->uploads[i].sum, sums[i]);
    }
    delete client;
}

TEST_F(GfxDeviceClientTest, ArrayUploadsCarryEveryElement)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> data(12288, 1);
    client->UploadTexture2DArray(TextureID(2), data.data(), 1024, 16, 16, 3, GraphicsFormat(4), 1, 0);
    client->UploadTextureCubeArray(TextureID(3), data.data(), 1024, 16, 2, GraphicsFormat(4), 1, 0);
    client->Finish();
    ASSERT_EQ(s_LastDevice->uploads.size(), 2u);
    EXPECT_EQ(s_LastDevice->uploads[0].sum, 3072u);
    EXPECT_EQ(s_LastDevice->uploads[1].sum, 12288u);
    delete client;
}

TEST_F(GfxDeviceClientTest, ProgramsAreCreatedOnTheRenderThreadOrDirectlyThere)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    GpuProgramCreateInfo info;
    const uint8_t bytes[3] = {1, 2, 3};
    client->CreateGpuProgram(4, bytes, sizeof(bytes), info);
    client->CreateGpuProgram(5, bytes, sizeof(bytes), info);
    // On the render thread itself the call goes straight to the device.
    client->AcquireThreadOwnership();
    client->CreateGpuProgram(6, bytes, sizeof(bytes), info);
    client->ReleaseThreadOwnership();
    EXPECT_EQ(s_LastDevice->createdPrograms, (std::vector<int>{4, 5, 6}));
    delete client;
}

TEST_F(GfxDeviceClientTest, TheClientKeepsTheInsideFrameStateAndEndsAFrameOnce)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    EXPECT_FALSE(client->IsInsideFrame());
    client->BeginFrame();
    EXPECT_TRUE(client->IsInsideFrame());
    client->EndFrame();
    client->EndFrame();
    EXPECT_FALSE(client->IsInsideFrame());
    client->Finish();
    EXPECT_EQ(real->CountCalls("BeginFrame"), 1);
    EXPECT_EQ(real->CountCalls("EndFrame"), 1);
    EXPECT_FALSE(real->IsInsideFrame());
    delete client;
}

TEST_F(GfxDeviceClientTest, ImmediateModeAndStatisticsCrossToTheRenderThread)
{
    SetDynamicVBOFactory(&TestDynamicVBO::Create);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    // The render thread is idle: the device's record can be set up from here.
    real->GetFrameStats().SetDrawCounter(0, 17);
    client->ImmediateBegin(kPrimitiveTriangles, 0);
    client->ImmediateColor(1, 0, 0, 1);
    client->ImmediateVertex(1, 2, 3);
    client->ImmediateTexCoord(1, 0.5f, 0.5f, 0);
    client->ImmediateVertex(4, 5, 6);
    client->SynchronizeFrameStats();
    client->Finish();
    // The snapshot published by the first synchronisation reaches the client at the next.
    client->SynchronizeFrameStats();
    client->Finish();
    EXPECT_EQ(real->GetImmediateMode().GetVertexCount(), 2u);
    EXPECT_EQ(client->GetFrameStats().GetDrawCounter(0), 17u);
    delete client;
    SetDynamicVBOFactory(nullptr);
}

namespace
{
// What the device side of finishing an upload saw.
struct FinishedUpload
{
    GfxDevice* device = nullptr;
    const AsyncUploadTicket* ticket = nullptr;
    AsyncUploadBufferSettings settings;
    bool onRenderThread = false;
    ThreadId thread{};
};
FinishedUpload s_Finished;
void RecordFinishedUpload(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings)
{
    s_Finished.device = &device;
    s_Finished.ticket = &ticket;
    s_Finished.settings = settings;
    s_Finished.onRenderThread = IsRenderThread();
    s_Finished.thread = Thread::GetCurrentThreadID();
}
} // namespace

// Finishing an upload crosses to the render thread with its ticket and buffer settings and
// runs there with the real device; while a display list is recorded it runs at once, with
// the device borrowed, since the list would reach the worker only after the wait.
TEST_F(GfxDeviceClientTest, UploadsFinishOnTheRenderThreadWithTheirSettings)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    GetGfxDeviceServices().finishAsyncUpload = &RecordFinishedUpload;
    int ticketStandIn = 0;
    const AsyncUploadTicket* ticket = reinterpret_cast<const AsyncUploadTicket*>(&ticketStandIn);
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = 7;
    settings.persistentBuffer = false;
    s_Finished = FinishedUpload();
    client->UploadTextureDataAsync(nullptr, ticket, settings);
    client->Finish();
    EXPECT_EQ(s_Finished.device, s_LastDevice);
    EXPECT_EQ(s_Finished.ticket, ticket);
    EXPECT_EQ(s_Finished.settings.bufferSizeMB, 7);
    EXPECT_FALSE(s_Finished.settings.persistentBuffer);
    EXPECT_TRUE(s_Finished.onRenderThread);
    EXPECT_NE(s_Finished.thread, Thread::GetCurrentThreadID());

    s_Finished = FinishedUpload();
    ASSERT_TRUE(client->BeginRecording());
    client->UploadTextureDataAsync(nullptr, ticket, settings);
    EXPECT_EQ(s_Finished.device, s_LastDevice);
    EXPECT_EQ(s_Finished.thread, Thread::GetCurrentThreadID());
    GfxDisplayList* list = nullptr;
    client->EndRecording(&list, nullptr);
    if (list != nullptr)
        list->Release();
    EXPECT_FALSE(IsRenderThread());
    delete client;
}

namespace
{
struct SeenTimeSlice
{
    GfxDevice* device = nullptr;
    int milliseconds = 0;
    AsyncUploadBufferSettings settings;
    bool onRenderThread = false;
    ThreadId thread{};
    int calls = 0;
};
SeenTimeSlice s_TimeSlice;
void RecordTimeSlice(GfxDevice& device, int milliseconds, const AsyncUploadBufferSettings& settings)
{
    s_TimeSlice.device = &device;
    s_TimeSlice.milliseconds = milliseconds;
    s_TimeSlice.settings = settings;
    s_TimeSlice.onRenderThread = IsRenderThread();
    s_TimeSlice.thread = Thread::GetCurrentThreadID();
    ++s_TimeSlice.calls;
}
} // namespace

// A frame's upload time slice crosses to the render thread with its milliseconds and
// buffer settings and runs there with the real device, without the caller waiting; while a
// display list is recorded it runs at once with the device borrowed, and the list carries
// nothing that would run it again on each replay.
TEST_F(GfxDeviceClientTest, UploadTimeSlicesRunOnTheRenderThreadAndStayOutOfDisplayLists)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    GetGfxDeviceServices().runAsyncUploadTimeSlice = &RecordTimeSlice;
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = 5;
    settings.persistentBuffer = false;
    s_TimeSlice = SeenTimeSlice();
    client->AsyncUploadTimeSlicedUpdate(3, settings);
    client->Finish();
    EXPECT_EQ(s_TimeSlice.calls, 1);
    EXPECT_EQ(s_TimeSlice.device, s_LastDevice);
    EXPECT_EQ(s_TimeSlice.milliseconds, 3);
    EXPECT_EQ(s_TimeSlice.settings.bufferSizeMB, 5);
    EXPECT_FALSE(s_TimeSlice.settings.persistentBuffer);
    EXPECT_TRUE(s_TimeSlice.onRenderThread);
    EXPECT_NE(s_TimeSlice.thread, Thread::GetCurrentThreadID());

    s_TimeSlice = SeenTimeSlice();
    ASSERT_TRUE(client->BeginRecording());
    client->AsyncUploadTimeSlicedUpdate(4, settings);
    EXPECT_EQ(s_TimeSlice.calls, 1);
    EXPECT_EQ(s_TimeSlice.device, s_LastDevice);
    EXPECT_EQ(s_TimeSlice.thread, Thread::GetCurrentThreadID());
    GfxDisplayList* list = nullptr;
    client->EndRecording(&list, nullptr);
    EXPECT_FALSE(IsRenderThread());
    if (list != nullptr)
    {
        list->Call(nullptr);
        list->Release();
    }
    client->Finish();
    EXPECT_EQ(s_TimeSlice.calls, 1);
    delete client;
}

// Borrowing the rendering context makes the caller the render thread until it is given
// back, as a handover of the device does; pairs nest.
TEST_F(GfxDeviceClientTest, ABorrowedRenderContextMakesTheCallerTheRenderThread)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    EXPECT_FALSE(IsRenderThread());
    client->BorrowRenderContext();
    client->BorrowRenderContext();
    EXPECT_TRUE(IsRenderThread());
    client->SetViewport(RectInt{2, 2, 3, 3});
    EXPECT_EQ(real->GetViewport(), (RectInt{2, 2, 3, 3}));
    client->ReturnRenderContext();
    EXPECT_TRUE(IsRenderThread());
    client->ReturnRenderContext();
    EXPECT_FALSE(IsRenderThread());
    // Calls after the hand-back go through the render thread again.
    client->SetViewport(RectInt{4, 4, 5, 5});
    client->Finish();
    EXPECT_EQ(real->GetViewport(), (RectInt{4, 4, 5, 5}));
    delete client;
}

namespace
{
// The render thread's side of an upload wait, as the upload manager runs it: the wait
// callbacks, then a sleep until something wakes the manager, then the callbacks once more.
std::counting_semaphore<64> s_UploadWake{0};
std::atomic<int> s_UploadWakes{0};
std::atomic<size_t> s_ProgramsCreatedInsideTheWait{0};
UploadRecordingDevice* s_WaitingDevice = nullptr;
void WakeTheUploadWait()
{
    s_UploadWakes.fetch_add(1);
    s_UploadWake.release();
}
void WaitForAnUploadLikeTheManager(GfxDevice&, const AsyncUploadTicket&, const AsyncUploadBufferSettings&)
{
    InvokeAsyncUploadWaitCallbacks();
    // A guard against a hang when nothing wakes the wait; the test fails then.
    (void)s_UploadWake.try_acquire_for(std::chrono::seconds(20));
    InvokeAsyncUploadWaitCallbacks();
    s_ProgramsCreatedInsideTheWait = s_WaitingDevice->createdPrograms.size();
}
} // namespace

// A render thread that waits inside an upload still creates the programs other threads
// ask for: asking wakes the wait and the worker's wait callback creates them there.
TEST_F(GfxDeviceClientTest, ProgramsAskedForWhileTheRenderThreadWaitsForAnUploadAreCreatedInsideTheWait)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    s_WaitingDevice = s_LastDevice;
    s_UploadWakes = 0;
    s_ProgramsCreatedInsideTheWait = 0;
    GetGfxDeviceServices().finishAsyncUpload = &WaitForAnUploadLikeTheManager;
    GetGfxDeviceServices().wakeAsyncUpload = &WakeTheUploadWait;
    int ticketStandIn = 0;
    client->UploadTextureDataAsync(nullptr, reinterpret_cast<const AsyncUploadTicket*>(&ticketStandIn), AsyncUploadBufferSettings());
    GpuProgramCreateInfo info;
    const uint8_t bytes[3] = {1, 2, 3};
    client->CreateGpuProgram(9, bytes, sizeof(bytes), info);
    client->Finish();
    EXPECT_EQ(s_UploadWakes.load(), 1);
    EXPECT_EQ(s_ProgramsCreatedInsideTheWait.load(), 1u);
    EXPECT_EQ(s_LastDevice->createdPrograms, (std::vector<int>{9}));
    delete client;
    // The destroyed worker's callback is gone: the list calls nothing now.
    InvokeAsyncUploadWaitCallbacks();
}

namespace
{
GfxDeviceClient* MakeClient(GfxThreadingMode mode)
{
    return dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, mode));
}
}

// Callers hold the client's proxies; the real device sees only its own surfaces, made,
// bound and destroyed through the render thread (mode 2) or at once (mode 1).
TEST_F(GfxDeviceClientTest, RenderSurfacesAreProxiesOfTheRealDevicesSurfaces)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreadedClient})
    {
        GfxDeviceClient* client = MakeClient(mode);
        ASSERT_NE(client, nullptr);
        UploadRecordingDevice* real = s_LastDevice;
        client->Finish();
        real->ClearCalls();
        RenderSurfaceHandle color = client->CreateRenderColorSurface(TextureID(), 64, 32, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
        RenderSurfaceHandle depth = client->CreateRenderDepthSurface(TextureID(), 64, 32, 1, 1, kTexDim2D, DepthBufferFormat(2), 0);
        ClientDeviceRenderSurface* colorProxy = AsSurfaceProxy(color.object);
        ASSERT_NE(colorProxy, nullptr) << mode;
        // The texture id is there before the call returns.
        EXPECT_TRUE(colorProxy->textureID.IsValid()) << mode;
        EXPECT_EQ(client->GetRenderSurfaceRecordSize(true), sizeof(ClientDeviceRenderSurface));

        RenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = color.object;
        setup.depth = depth.object;
        ApplyRenderTargets(*client, setup);
        EXPECT_EQ(client->GetActiveRenderColorSurface(0).object, color.object) << mode;
        EXPECT_EQ(client->GetCurrentTargetWidth(), 64) << mode;
        client->SetColorSurfaceClearParams(color.object, ColorRGBAf(1, 0, 0, 1));
        client->Finish();
        RenderSurfaceBase* realColor = colorProxy->Real();
        ASSERT_NE(realColor, nullptr) << mode;
        EXPECT_FALSE(realColor->redirect) << mode;
        EXPECT_EQ(realColor->width, 64) << mode;
        EXPECT_EQ(realColor->textureID.m_ID, colorProxy->textureID.m_ID) << mode;
        EXPECT_EQ(real->GetBoundTargets().color[0], realColor) << mode;
        EXPECT_EQ(real->GetBoundTargets().depth, RealSurfaceOf(depth.object)) << mode;

        client->DestroyRenderSurface(color);
        client->DestroyRenderSurface(depth);
        client->Finish();
        EXPECT_FALSE(color.IsValid());
        // One real record per proxy, each made, bound and destroyed once.
        EXPECT_EQ(real->CountCalls("GetRenderSurfaceRecordSize"), 2) << mode;
        EXPECT_EQ(real->CountCalls("CreateColorSurfacePlatform"), 1) << mode;
        EXPECT_EQ(real->CountCalls("CreateDepthSurfacePlatform"), 1) << mode;
        EXPECT_EQ(real->CountCalls("SetRenderTargets"), 1) << mode;
        EXPECT_EQ(real->CountCalls("DestroyRenderSurfacePlatform"), 2) << mode;
        delete client;
    }
}

// A platform part the real device cannot make shows on the proxy, on the render thread too
// (where the recorded call itself answered true).
TEST_F(GfxDeviceClientTest, AFailedPlatformPartMarksTheProxy)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreadedClient})
    {
        GfxDeviceClient* client = MakeClient(mode);
        ASSERT_NE(client, nullptr);
        s_LastDevice->SetFailSurfacePlatforms(true);
        RenderSurfaceHandle color = client->CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
        client->Finish();
        EXPECT_NE(color.object->flags & kSurfaceCreateNeverUsed, 0u) << mode;
        EXPECT_NE(RealSurfaceOf(color.object)->flags & kSurfaceCreateNeverUsed, 0u) << mode;
        client->DestroyRenderSurface(color);
        delete client;
    }
}

// The back-buffer proxies stand for the real device's back buffers: a new back buffer is
// copied over them on the render thread, and its size is read through the proxy.
TEST_F(GfxDeviceClientTest, TheBackBufferProxiesFollowTheRealBackBuffers)
{
    GfxDeviceClient* client = MakeClient(kGfxThreadingModeThreaded);
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    RenderSurfaceBase* backColor = client->GetBackBufferColorSurface().object;
    ASSERT_NE(AsSurfaceProxy(backColor), nullptr);
    RenderSurfaceHandle color = client->CreateRenderColorSurface(TextureID(), 30, 20, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(TextureID(), 30, 20, 1, 1, kTexDim2D, DepthBufferFormat(2), 0);
    client->SetBackBufferColorDepthSurface(color.object, depth.object);
    EXPECT_EQ(client->GetBackBufferColorSurface().object, backColor);
    EXPECT_TRUE(backColor->backBuffer);
    EXPECT_EQ(backColor->width, 30);
    client->Finish();
    RenderSurfaceBase* realBack = real->GetBackBufferColorSurface().object;
    ASSERT_NE(realBack, nullptr);
    EXPECT_EQ(RealSurfaceOf(backColor), realBack);
    EXPECT_EQ(realBack->width, 30);
    EXPECT_TRUE(realBack->backBuffer);

    // Bound, the back buffer reports its real surface's size when its own is 0.
    backColor->width = 0;
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = backColor;
    ApplyRenderTargets(*client, setup);
    EXPECT_EQ(client->GetCurrentTargetWidth(), 30);
    EXPECT_TRUE(client->IsCurrentTargetBackBuffer());
    client->Finish();
    EXPECT_EQ(real->GetBoundTargets().color[0], realBack);
    // An empty colour entry binds the real back buffer too.
    RenderTargetSetup empty;
    empty.colorCount = 1;
    empty.depth = depth.object;
    ApplyRenderTargets(*client, empty);
    client->Finish();
    EXPECT_EQ(real->GetBoundTargets().color[0], realBack);
    EXPECT_EQ(real->GetBoundTargets().depth, RealSurfaceOf(depth.object));
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    delete client;
}

TEST_F(GfxDeviceClientTest, TheBoundTargetSizeComesFromTheClient)
{
    GfxDeviceClient* client = MakeClient(kGfxThreadingModeNonThreadedClient);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetCurrentTargetWidth(), 0);
    EXPECT_EQ(client->GetCurrentTargetHeight(), 0);
    EXPECT_FALSE(client->IsCurrentTargetBackBuffer());
    RenderSurfaceHandle scaled = client->CreateRenderColorSurface(TextureID(), 101, 40, 1, 1, kTexDim2D, GraphicsFormat(4), kSurfaceCreateDynamicScale);
    GetRenderSurfaceScaleRegistry().SetScaleFactors(0.5f, 0.25f);
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = scaled.object;
    ApplyRenderTargets(*client, setup);
    EXPECT_EQ(client->GetCurrentTargetWidth(), 51);
    EXPECT_EQ(client->GetCurrentTargetHeight(), 10);
    GetRenderSurfaceScaleRegistry().SetScaleFactors(1.0f, 1.0f);
    // Discarding marks the proxy's contents as not needed; a null handle is ignored.
    RenderSurfaceHandle none;
    client->DiscardContents(none);
    client->DiscardContents(scaled);
    EXPECT_EQ(scaled.object->loadAction, kGfxRTLoadActionDontCare);
    client->DestroyRenderSurface(scaled);
    delete client;
}

// A readback crosses to the render thread and answers what the real device answered; while
// a display list is recorded it runs here, with the device borrowed from the render thread.
TEST_F(GfxDeviceClientTest, ReadbacksRunOnTheRenderThreadOrWithTheDeviceBorrowed)
{
    GfxDeviceClient* client = MakeClient(kGfxThreadingModeThreaded);
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    ImageReference reference;
    ImageReference* image = &reference;
    EXPECT_TRUE(client->ReadbackImage(*image, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(real->readbacks, 1);
    EXPECT_TRUE(real->readbackOnRenderThread);
    EXPECT_FALSE(IsRenderThread());

    ASSERT_TRUE(client->BeginRecording());
    real->readbackOnRenderThread = false;
    EXPECT_TRUE(client->ReadbackImage(*image, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(real->readbacks, 2);
    EXPECT_TRUE(real->readbackOnRenderThread);
    EXPECT_FALSE(IsRenderThread());
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    if (list != nullptr)
        list->Release();
    delete client;
}

TEST_F(GfxDeviceClientTest, AnOwnerMappedBufferReachesTheRealDevicesSchedulerOnlyWhenTheClientPassesThrough)
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    ASSERT_NE(client, nullptr);
    UploadRecordingDevice* real = s_LastDevice;
    GfxBufferDesc desc;
    desc.size = 32;
    GfxBuffer* buffer = client->CreateBuffer(desc);
    uint8_t mapping[32] = {};
    // Recording, a mapping made through the client is its upload block, which the render
    // thread's scheduler must not write into.
    ASSERT_TRUE(client->IsRecordingCommands());
    client->SetOwnerMappedBuffer(buffer, mapping);
    EXPECT_EQ(GfxGeometryJobs::Get().GetOwnerMapped(real, buffer), nullptr);
    client->SetOwnerMappedBuffer(buffer, nullptr);

    client->StopWorkerThread();
    ASSERT_FALSE(client->IsRecordingCommands());
    client->SetOwnerMappedBuffer(buffer, mapping);
    EXPECT_EQ(GfxGeometryJobs::Get().GetOwnerMapped(real, buffer), mapping) << "passing through, the mapping is the real device's";
    client->SetOwnerMappedBuffer(buffer, nullptr);
    EXPECT_EQ(GfxGeometryJobs::Get().GetOwnerMapped(real, buffer), nullptr);
    client->DeleteBuffer(buffer);
    delete client;
}

namespace
{
// Affinity calls that say the test's thread runs on processor 7 (until a test says it moved)
// and every other on 5, keep the allowed set that was set last (5 and 7 at first), and note
// the set asked for and whether a thread other than the test's asked.
std::atomic<int> s_AffinitySets{0};
std::atomic<uint64_t> s_AffinitySetAsked{0};
std::atomic<uint64_t> s_AffinityAllowed{0};
std::atomic<bool> s_AffinitySetByRenderThread{false};
std::atomic<int> s_StarterProcessor{7};
// The test thread's asks for its processor once it is on another than 7, and all of them.
std::atomic<int> s_StarterAsksAfterMove{0};
std::atomic<int> s_StarterAsks{0};
// Whether the set call fails, leaving the allowed set as it was.
std::atomic<bool> s_AffinitySetRefused{false};
void ResetAffinityFakes()
{
    s_AffinitySets = 0;
    s_AffinitySetAsked = 0;
    s_AffinityAllowed = (uint64_t(1) << 5) | (uint64_t(1) << 7);
    s_AffinitySetByRenderThread = false;
    s_StarterProcessor = 7;
    s_StarterAsksAfterMove = 0;
    s_StarterAsks = 0;
    s_AffinitySetRefused = false;
}
int OnStarterProcessorOrFive()
{
    if (!CurrentThreadIsMainThread())
        return 5;
    const int processor = s_StarterProcessor;
    if (processor != 7)
        ++s_StarterAsksAfterMove;
    ++s_StarterAsks;
    return processor;
}
int GetFakeAllowedProcessors(uint64_t* bits)
{
    std::memset(bits, 0, kThreadProcessorWords * sizeof(uint64_t));
    bits[0] = s_AffinityAllowed;
    return 0;
}
int NoteAffinitySet(const uint64_t* bits)
{
    s_AffinitySetAsked = bits[0];
    s_AffinitySetByRenderThread = !CurrentThreadIsMainThread();
    ++s_AffinitySets;
    if (s_AffinitySetRefused)
        return 1;
    s_AffinityAllowed = bits[0];
    return 0;
}
void UseAffinityFakes()
{
    ResetAffinityFakes();
    GetThreadPlatformCalls().getCurrentProcessor = OnStarterProcessorOrFive;
    GetThreadPlatformCalls().getCurrentThreadProcessors = GetFakeAllowedProcessors;
    GetThreadPlatformCalls().setCurrentThreadProcessors = NoteAffinitySet;
}
// The system's calls come back also when a test stops early, so later tests' render
// threads do not use the fakes.
struct PlatformCallsReset
{
    ~PlatformCallsReset() { ResetThreadPlatformCalls(); }
};
}

// The two threads wait for each other's batches and answers, so the render thread leaves
// the processor of the thread that started it, and only that one.
TEST_F(GfxDeviceClientTest, TheRenderThreadLeavesTheProcessorOfTheThreadThatStartedIt)
{
    PlatformCallsReset reset;
    UseAffinityFakes();
    GfxDevice* client = CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded);
    ASSERT_NE(client, nullptr);
    client->Finish();
    delete client;
    EXPECT_EQ(s_AffinitySets, 1);
    EXPECT_EQ(s_AffinitySetAsked, uint64_t(1) << 5);
    EXPECT_TRUE(s_AffinitySetByRenderThread);
}

// Where the scheduler later puts the starter on the render thread's processor (seen where its
// wait for an answer yields), the render thread leaves that one instead, the one it left
// before allowed again, and asks once however many answers follow.
TEST_F(GfxDeviceClientTest, TheRenderThreadLeavesTheProcessorItsStarterMovesTo)
{
    PlatformCallsReset reset;
    UseAffinityFakes();
    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    client->Finish();
    EXPECT_EQ(s_AffinitySets, 1);
    EXPECT_EQ(s_AffinitySetAsked, uint64_t(1) << 5);

    s_StarterProcessor = 5;
    // The answer waits until what the starter's wait noted at its first yield is there for
    // the render thread to see. The wait asks at its first pass (the ring's note for the
    // render thread's waits), then at each yield pass, there once or twice (the note this
    // test is about, then the yield's own look); so the third ask comes after that note.
    real->finishHook = [](void*) { SpinUntil([] { return s_StarterAsksAfterMove >= 3; }); };
    client->Finish();
    real->finishHook = nullptr;
    EXPECT_GE(s_StarterAsksAfterMove, 3);
    EXPECT_EQ(s_AffinitySets, 2);
    EXPECT_EQ(s_AffinitySetAsked, uint64_t(1) << 7);
    EXPECT_TRUE(s_AffinitySetByRenderThread);
    // The ring says so too, for the render thread's own waits to yield to the starter there.
    EXPECT_EQ(client->GetMainStream()->GetWriterProcessor(), 5);

    client->SetViewport(RectInt{1, 2, 3, 4});
    client->Finish();
    client->Finish();
    EXPECT_EQ(s_AffinitySets, 2);
    EXPECT_EQ(real->GetViewport(), (RectInt{1, 2, 3, 4}));
    delete client;
}

// The starter moving on: each time the render thread leaves the starter's new processor and
// gives back the one it left last; a move the system refuses is asked once, keeps what was
// left out to give back, and a later move works from the set the system kept.
TEST_F(GfxDeviceClientTest, TheRenderThreadFollowsItsStarterFromProcessorToProcessor)
{
    PlatformCallsReset reset;
    UseAffinityFakes();
    GfxDeviceClient* client = MakeThreadedClientWithRing(GfxDeviceClient::kMainRingSize);
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_NE(real, nullptr);
    client->Finish();
    ASSERT_EQ(s_AffinityAllowed, uint64_t(1) << 5);

    const uint64_t five = uint64_t(1) << 5, six = uint64_t(1) << 6, seven = uint64_t(1) << 7;
    struct Step
    {
        const char* what;
        int starter;
        bool refused;
        int sets;          // set calls so far
        uint64_t asked;    // the last set asked for
        uint64_t allowed;  // the render thread's set afterwards
        uint64_t changedTo = 0;  // the render thread's set as someone else changed it before
    } steps[] = {
        {"onto the render thread's processor", 5, false, 2, seven, seven},
        {"back where it started", 7, false, 3, five, five},
        {"onto it again, the move refused", 5, true, 4, seven, five},
        {"still there: the refused move is not asked again", 5, false, 4, seven, five},
        {"onto one the render thread may not use: nothing asked", 6, false, 4, seven, five},
        {"onto it again: the one left first is given back", 5, false, 5, seven, seven},
        {"on in a set changed elsewhere: the change is kept", 7, false, 6, six, six, six | seven},
    };
    static std::atomic<int> asksWanted{0};
    // Each answer waits until the starter's wait has asked three times in this step, so that
    // what it noted at its first yield pass is there for the render thread to see (see above).
    real->finishHook = [](void*) { SpinUntil([] { return s_StarterAsks >= asksWanted; }); };
    for (const Step& step : steps)
    {
        s_StarterProcessor = step.starter;
        s_AffinitySetRefused = step.refused;
        if (step.changedTo != 0)
            s_AffinityAllowed = step.changedTo;
        asksWanted = s_StarterAsks + 3;
        client->Finish();
        EXPECT_GE(s_StarterAsks, asksWanted) << step.what;
        EXPECT_EQ(s_AffinitySets, step.sets) << step.what;
        EXPECT_EQ(s_AffinitySetAsked, step.asked) << step.what;
        EXPECT_EQ(s_AffinityAllowed, step.allowed) << step.what;
    }
    real->finishHook = nullptr;
    EXPECT_TRUE(s_AffinitySetByRenderThread);
    delete client;
}
