#pragma once
// Test fixture of the device layer: every process-wide state of the layer back to its
// start-up defaults before and after each test.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

void ResetBufferIDCounter();

class GfxDeviceTest : public ::testing::Test
{
protected:
    static void ResetAll()
    {
        ResetGfxDeviceServices();
        ResetGraphicsCaps();
        ResetGfxDeviceGlobals();
        ResetTextureIDRegistry();
        ReleaseNativeResourceTable();
        DestroyGpuSampleQueue();
        DestroyRenderSurfaceScaleRegistry();
        ResetPluginInterfaceState();
        ResetBufferIDCounter();
    }
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
};
