#pragma once
// Test fixture of the Metal graphics device over the stand-in: one command queue serves
// both of the shell's queues, `Create` makes the device from the shell, and the render
// surfaces a test keeps in `surfaces` are released before the device at the end.

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

class MetalDeviceTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        mainQueue = device->newCommandQueue();
        shell.device = device;
        shell.queues.mainQueue = [this] { return mainQueue; };
        shell.queues.secondQueue = [this] { return mainQueue; };
    }
    void TearDown() override
    {
        if (metal != nullptr)
            for (RenderSurfaceBase* surface : surfaces)
                metal->DeallocRenderSurface(surface);
        metal.reset();
        MetalFrameworkBundle::Get().Reset();
        MetalTest::TearDown();
    }
    GfxDeviceMetal& Create()
    {
        LogCapture quiet;
        metal.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(shell)));
        return *metal;
    }

    MTLCommandQueueRef mainQueue;
    MetalShell shell;
    std::unique_ptr<GfxDeviceMetal> metal;
    std::vector<RenderSurfaceBase*> surfaces;
};
