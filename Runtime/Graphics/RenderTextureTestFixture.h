#pragma once
// Test support of render textures: the texture fixture with the render texture class, a
// device whose back buffer exists and whose formats render with up to a chosen number
// of samples, and capture of the console and log.

#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureTestFixture.h"

class RenderTargetTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        ResetRenderTextureRegistries();
        ResetCaps();
        m_BackColor = m_Device.AllocRenderSurface(true);
        m_BackDepth = m_Device.AllocRenderSurface(false);
        m_BackColor->width = m_BackDepth->width = 640;
        m_BackColor->height = m_BackDepth->height = 480;
        m_Device.SetBackBufferColorDepthSurface(m_BackColor, m_BackDepth);
        GetRenderSurfaceScaleRegistry().SetScaleFactors(1.0f, 1.0f);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        SetRenderBufferManager(nullptr);
        TextureTest::TearDown();
        ResetRenderTextureRegistries();
        m_Device.DeallocRenderSurface(m_BackColor);
        m_Device.DeallocRenderSurface(m_BackDepth);
        GetRenderSurfaceScaleRegistry().SetScaleFactors(1.0f, 1.0f);
    }
    static void ResetCaps()
    {
        ResetGraphicsCaps();
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        SetFormatSampleLimit(8);
    }
    // Every format samples, filters, renders and writes at random, with multisampling
    // up to `samples`.
    static void SetFormatSampleLimit(int samples)
    {
        uint32_t usage = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender) | (1u << 8);
        if (samples >= 2)
            usage |= 1u << kUsageMSAA2x;
        if (samples >= 4)
            usage |= 1u << kUsageMSAA4x;
        if (samples >= 8)
            usage |= 1u << kUsageMSAA8x;
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = usage;
    }
    RenderTexture* MakeRenderTexture(int width, int height)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }
    RenderSurfaceBase* BackColor() const { return m_Device.GetBackBufferColorSurface().object; }

    RenderSurfaceBase* m_BackColor = nullptr;
    RenderSurfaceBase* m_BackDepth = nullptr;
};
