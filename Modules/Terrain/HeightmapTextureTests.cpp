/*
 * Checks how the heightmap becomes a render texture, with a recording device in place of a real
 * one. The fixture installs a blit function that copies what it is given into a static record, and
 * the tests compare that record with the heightmap. The number of recorded calls tells a reused
 * texture from a refilled one. The device, the capabilities and the blit hook are global state, so
 * they are set up before each test and cleared after it.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// What the copy blit was handed: the upload texture's format and samples, and the target.
struct RecordedHeightmapBlit
{
    int calls = 0;
    int uploadFormat = 0;
    std::string uploadName;
    // A copy of the texels, because the upload texture is destroyed soon after the blit returns.
    std::vector<int16_t> samples;
    RenderTexture* destination = nullptr;
};
// Static because the blit hook is a plain function pointer with nowhere to pass a context.
RecordedHeightmapBlit s_HeightmapBlit;

bool RecordHeightmapBlit(Texture* source, RenderTexture* destination, int, const Vector2f&, const Vector2f&, uint32_t)
{
    // The cast holds because the heightmap code passes its temporary Texture2D as the source.
    Texture2D* upload = static_cast<Texture2D*>(source);
    ++s_HeightmapBlit.calls;
    s_HeightmapBlit.uploadFormat = upload->GetTextureFormat();
    s_HeightmapBlit.uploadName = upload->GetName();
    const SharedTextureData* image = upload->GetImageDataRecord();
    const size_t count = size_t(upload->GetDataWidth()) * size_t(upload->GetDataHeight());
    s_HeightmapBlit.samples.resize(count);
    // Two bytes per texel, which fits both upload formats under test.
    std::memcpy(s_HeightmapBlit.samples.data(), image->GetData(), count * 2);
    s_HeightmapBlit.destination = destination;
    return true;
}

class HeightmapTextureTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ResetTextureIDRegistry();
        ResetRenderTextureRegistries();
        ResetGraphicsCaps();
        Texture::InitializeClass();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        // Both limits lie well above the largest side used here, 129, so size checks cannot
        // interfere.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxTextureSize = 4096;
        // Sets every usage bit, so no format is turned down as unsupported and the choice depends
        // on the device type alone.
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        GraphicsBlitFunctions blit;
        blit.blitTexture = &RecordHeightmapBlit;
        SetGraphicsBlitFunctions(blit);
        // The record outlives a test, so calls counted by an earlier one must be wiped.
        s_HeightmapBlit = RecordedHeightmapBlit();
    }
    void TearDown() override
    {
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        // The active target is cleared while the device is still installed; the device pointers go
        // after that and the base fixture last.
        RenderTexture::SetActive(nullptr);
        Texture::CleanupClass();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ResetRenderTextureRegistries();
        ResetGfxDeviceServices();
        ObjectModelTest::TearDown();
    }
    // A member of the fixture, so it is still alive when TearDown removes the global pointers to
    // it.
    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(HeightmapTextureTest, TextureHoldsTheSamplesInTheDevicesFormat)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int renderFormat, uploadFormat;
    };
    const Case cases[] = {{kGfxRendererOpenGLES3x, 25, 62}, {kGfxRendererMetal, 28, 9}};
    for (const Case& c : cases)
    {
        // Set before the texture is requested, since both formats are chosen from the device type
        // at that moment.
        m_Device.SetRenderer(c.renderer);
        s_HeightmapBlit = RecordedHeightmapBlit();
        Heightmap map(nullptr);
        map.SetResolution(0);
        map.SetSample(4, 9, 12345);
        RenderTexture* texture = map.GetHeightmapTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetName(), std::string("TerrainHeightMap"));
        EXPECT_EQ(texture->GetHideFlags(), 125u);
        EXPECT_EQ(texture->GetDataWidth(), 33);
        EXPECT_EQ(texture->GetDataHeight(), 33);
        EXPECT_EQ(texture->GetColorFormat(), c.renderFormat);
        EXPECT_EQ(int(texture->GetDepthFormat()), 0);
        EXPECT_EQ(texture->GetColorSpace(), 0);
        ASSERT_EQ(s_HeightmapBlit.calls, 1);
        EXPECT_EQ(s_HeightmapBlit.uploadFormat, c.uploadFormat);
        EXPECT_EQ(s_HeightmapBlit.uploadName, "TerrainHeightMap");
        EXPECT_EQ(s_HeightmapBlit.destination, texture);
        ASSERT_EQ(s_HeightmapBlit.samples.size(), 33u * 33u);
        // Index z·33 + x = 301. With the axes swapped the value would sit at 4·33 + 9 = 141.
        EXPECT_EQ(s_HeightmapBlit.samples[9 * 33 + 4], 12345);
        // The upload texture is gone; the render target active before is active again.
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        dynamic_array<Object*> uploads(kMemTempAlloc);
        // Searches the live objects for any Texture2D, which would reveal an upload texture left
        // behind.
        Object::FindAllDerivedObjects(Texture2D::GetTypeStatic(), uploads, false);
        EXPECT_TRUE(uploads.empty());
        // Asking again reuses the texture while it is on the device.
        if (texture->IsCreated())
        {
            EXPECT_EQ(map.GetHeightmapTexture(), texture);
            EXPECT_EQ(s_HeightmapBlit.calls, 1);
        }
        // A resolution change drops it; the next request makes one of the new size.
        map.SetResolution(100);
        // A request for 100 rounds up to a side of 129, so the 33-wide texture no longer fits.
        RenderTexture* bigger = map.GetHeightmapTexture();
        ASSERT_NE(bigger, nullptr);
        EXPECT_EQ(bigger->GetDataWidth(), 129);
    }
}

TEST_F(HeightmapTextureTest, EmptyHeightmapMakesNoTexture)
{
    Heightmap map(nullptr);
    EXPECT_EQ(map.GetHeightmapTexture(), nullptr);
    // The blit count shows that the update stopped before uploading, not just that null was
    // returned.
    EXPECT_EQ(s_HeightmapBlit.calls, 0);
}

TEST_F(HeightmapTextureTest, ATextureOnTheDeviceIsReusedAndOneThatLostItsSurfacesIsRefilledWhole)
{
    m_Device.SetRenderer(kGfxRendererMetal);
    Heightmap map(nullptr);
    map.SetResolution(0);
    map.SetSample(1, 2, 777);
    RenderTexture* texture = map.GetHeightmapTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(map.GetHeightmapTexture(), texture);
    EXPECT_EQ(s_HeightmapBlit.calls, 1) << "no rebuild while the texture is on the device";

    // Drops the surfaces but keeps the object, which is the state where the pointer is set and
    // IsCreated is false.
    texture->Release();
    ASSERT_FALSE(texture->IsCreated());
    // Emptied so that the samples checked below can come only from the second blit.
    s_HeightmapBlit.samples.clear();
    EXPECT_EQ(map.GetHeightmapTexture(), texture) << "the same texture, brought up to date";
    EXPECT_EQ(s_HeightmapBlit.calls, 2);
    ASSERT_EQ(s_HeightmapBlit.samples.size(), 33u * 33u) << "the whole heightmap";
    // Index 2·33 + 1 = 67, the sample set before the first upload.
    EXPECT_EQ(s_HeightmapBlit.samples[2 * 33 + 1], 777);
}
