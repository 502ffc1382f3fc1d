#pragma once
// Test fixture of the Metal backend: the device layer's defaults, the Metal frame numbers
// and validation record reset, a stand-in device and a clock the test steps.

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"

class MetalTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        ResetMetalFrameCounters();
        MetalClearValidationErrors();
        MetalResetProtocolMethods();
        s_Now = 0.0;
        GetGfxDeviceServices().getElapsedSeconds = [] { return s_Now; };
        device = MTLCreateSystemDefaultDevice();
    }
    void TearDown() override
    {
        device.reset();
        ResetMetalFrameCounters();
        MetalClearValidationErrors();
        GfxDeviceTest::TearDown();
    }
    static void SetFrames(int32_t frame, int32_t lastCompleted)
    {
        GetMetalFrameCounters().frame.store(frame);
        GetMetalFrameCounters().lastCompleted.store(lastCompleted);
    }

    static inline double s_Now = 0.0;
    MTLDeviceRef device;
};
