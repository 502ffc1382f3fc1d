/*
 * Runs one scripted sequence of state, render-target, buffer and frame calls against two devices
 * through the GfxDevice interface and expects the same answers from both. The sequence lives in
 * RunStateRoundTrip; the first test gives it the plain null device, the second the recording
 * device, whose call counts and forced failure are then checked on top.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
// Sets state through the device interface and reads it back, as the engine does.
void RunStateRoundTrip(GfxDevice& device)
{
    device.SetViewport(RectInt{1, 2, 30, 40});
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 30, 40}));
    device.SetScissorRect(RectInt{3, 4, 5, 6});
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect(), (RectInt{3, 4, 5, 6}));
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());
    device.SetWireframe(true);
    EXPECT_TRUE(device.GetWireframe());

    GfxDepthState depthDesc;
    depthDesc.depthWrite = false;
    const DeviceDepthState* depth = device.CreateDepthState(depthDesc);
    // A fatal assertion leaves this helper at once, so the next line never dereferences a null
    // state. It does not end the calling test, which goes on after RunStateRoundTrip returns.
    ASSERT_NE(depth, nullptr);
    EXPECT_FALSE(depth->sourceState.depthWrite);

    RenderSurfaceBase color;
    RenderSurfaceBase depthSurface;
    RenderTargetSetup targets;
    targets.color[0] = &color;
    targets.colorCount = 1;
    targets.depth = &depthSurface;
    device.SetRenderTargets(targets);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, &color);
    // Slot 1 lies past colorCount, which is 1, so it must read back as null and not as a leftover
    // surface.
    EXPECT_EQ(device.GetActiveRenderColorSurface(1).object, nullptr);
    EXPECT_EQ(device.GetActiveRenderDepthSurface().object, &depthSurface);
    EXPECT_TRUE(device.CreateColorSurfacePlatform(&color, GraphicsFormat()));

    GfxBufferDesc bufferDesc;
    bufferDesc.size = 4;
    bufferDesc.target = kGfxBufferTargetVertex;
    GfxBuffer* buffer = device.CreateBuffer(bufferDesc);
    const uint8_t initial[4] = {1, 2, 3, 4};
    device.InitializeBuffer(buffer, initial, 0);
    uint8_t* written = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 2, 2));
    // The write window starts at byte 2, so index 0 here is byte 2 of the buffer. One byte is
    // reported as written, which turns 1, 2, 3, 4 into 1, 2, 9, 4; byte 3 keeps its 4.
    written[0] = 9;
    device.EndBufferWrite(buffer, 1);
    EXPECT_EQ(static_cast<NullGfxBuffer*>(buffer)->Contents(), (std::vector<uint8_t>{1, 2, 9, 4}));
    device.DeleteBuffer(buffer);

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
}
}

// The product's null device and the tests' recording device keep the same state; only the
// recording device logs the calls and can be made to fail.
TEST(NullGfxDevice, KeepsTheStateCallersReadBack)
{
    NullGfxDevice device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    RunStateRoundTrip(device);
}

TEST(NullGfxDevice, RecordingDeviceAddsTheCallLogAndFailuresOverTheSameState)
{
    RecordingGfxDevice device;
    RunStateRoundTrip(device);
    // The counts are exact, so a second SetViewport or CreateBuffer added to the shared sequence
    // has to be reflected here.
    EXPECT_EQ(device.CountCalls("SetViewport"), 1);
    EXPECT_EQ(device.CountCalls("CreateBuffer"), 1);
    EXPECT_EQ(device.GetLiveBufferCount(), 0);
    EXPECT_EQ(device.GetSetRenderTargetsCount(), 1);

    // Switched on after the round trip, because that sequence expects CreateColorSurfacePlatform
    // to succeed.
    device.SetFailSurfacePlatforms(true);
    RenderSurfaceBase color;
    EXPECT_FALSE(device.CreateColorSurfacePlatform(&color, GraphicsFormat()));
}
