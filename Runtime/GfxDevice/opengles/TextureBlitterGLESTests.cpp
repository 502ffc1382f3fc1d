/*
 * Checks the texture blitter twice over: against a fake GL that records calls as text, and against
 * a real GLES context whose pixels are read back. The fake-GL tests share a fixture that sets up
 * the API layer, a recording device and a device state; they prepare a blitter, blit, and then
 * look at the recorded calls and log output. Textures reach the blitter by id, so a test that
 * needs a particular GL name first registers a record in the native resource table. That table and
 * the graphics caps are global, so tests put them back when they end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

namespace
{
// A recording device whose viewport, scissor and raster state reach GL through the layer,
// as the GLES device's own would.
class ForwardingDevice : public RecordingGfxDevice
{
public:
    explicit ForwardingDevice(ApiLayerGLES& api) : m_Api(api) {}
    void SetViewport(const RectInt& rect) override
    {
        RecordingGfxDevice::SetViewport(rect);
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
    }
    void SetScissorRect(const RectInt& rect) override
    {
        RecordingGfxDevice::SetScissorRect(rect);
        // Setting a rectangle also turns the test on, because in GL the rectangle has no effect
        // while the scissor test is disabled.
        m_Api.Enable(kGLESCapScissorTest);
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
    }
    void DisableScissor() override
    {
        RecordingGfxDevice::DisableScissor();
        m_Api.Disable(kGLESCapScissorTest);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        RecordingGfxDevice::SetRasterState(state);
        // A null state is still recorded by the base class, but there is no cull mode to read from
        // it.
        if (state != nullptr)
            m_Api.SetCullMode(state->sourceState.cullMode);
    }

private:
    ApiLayerGLES& m_Api;
};

// Gives each test a layer at the ES 3.0 level over the fake GL, with eight texture units. The caps
// are reset on both sides of a test because they are global: a flag such as hasSRGBDecode set by
// one test would otherwise carry over to the next.
class GLBlitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GetGraphicsCapsGLES().maxTextureUnits = 8;
        FakeGLES::Install(api);
        ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
        api.ResetState(GLESContextRecord{});
    }
    void TearDown() override
    {
        ReleaseNativeResourceTable();
        ResetGraphicsCapsGLES();
    }

    ApiLayerGLES api;
    RecordingGfxDevice device;
    GLESDeviceState state;
};
}

TEST_F(GLBlitTest, TexturesAreFoundThroughTheResourceTable)
{
    TextureBlitterGLES blitter;
    ASSERT_TRUE(blitter.Prepare(api, device, true, 0));
    EXPECT_EQ(device.CountCalls("CreateDepthState"), 1);
    GLESTextureRecord record;
    record.name = 77;
    UpdateNativeResource(40, &record);
    // Preparing the blitter makes GL and device calls of its own, so both records are emptied to
    // leave just those of the blit.
    FakeGLES::Get().calls.clear();
    device.ClearCalls();

    blitter.BlitFull(api, device, state, TextureID(40));
    // 0xde1 is GL_TEXTURE_2D and 77 is the name registered for id 40, which shows that the id went
    // through the table and was not used as a GL name.
    EXPECT_EQ(FakeGLES::CountCalls("glBindTexture 0xde1 77"), 1);
    // A full blit uses offset (0, 0) and scale (1, 1).
    EXPECT_EQ(FakeGLES::CountCalls("glUniform4fv 2 0 0 1 1"), 1);
    // One triangle (0x4) from three unsigned short indices (0x1403), starting at offset 0.
    EXPECT_EQ(FakeGLES::CountCalls("glDrawElements 0x4 3 0x1403 0"), 1);
    const std::vector<const char*> expected = {"SetBlendState", "SetDepthState", "SetStencilState", "SetRasterState"};
    ASSERT_EQ(device.Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(device.Calls()[i], expected[i]);

    // An id beyond the table is reported and draws nothing.
    FakeGLES::Get().calls.clear();
    LogCapture capture;
    // 0x100000 is 1048576, exactly one more than the largest valid id.
    blitter.BlitFull(api, device, state, TextureID(0x100000));
    EXPECT_TRUE(capture.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(FakeGLES::CountCalls("glDrawElements"), 0);
    blitter.Destroy(api);
}

TEST_F(GLBlitTest, RectanglesRestoreTheViewportAndScissor)
{
    TextureBlitterGLES blitter;
    ASSERT_TRUE(blitter.Prepare(api, device, true, 0));
    device.SetViewport(RectInt{0, 0, 64, 32});
    device.SetScissorRect(RectInt{1, 2, 3, 4});
    FakeGLES::Get().calls.clear();
    blitter.BlitRect(api, device, state, 64, 32, TextureID(40), 16, 8, 32, 16, RectInt{5, 6, 7, 8});
    // The source rectangle is divided by the texture size: 16/64 and 8/32 give the offset 0.25,
    // 0.25, and 32/64 and 16/32 give the scale 0.5, 0.5.
    EXPECT_EQ(FakeGLES::CountCalls("glUniform4fv 2 0.25 0.25 0.5 0.5"), 1);
    EXPECT_EQ(device.GetViewport().width, 64);
    EXPECT_EQ(device.GetViewport().height, 32);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect().x, 1);
    // The one call comes from the blit, which must switch the caller's scissor off so that it
    // can't clip the destination.
    EXPECT_EQ(device.CountCalls("DisableScissor"), 1);

    // Without scissoring before, none after.
    device.DisableScissor();
    blitter.BlitRect(api, device, state, 64, 32, TextureID(40), 0, 0, 64, 32, RectInt{0, 0, 8, 8});
    EXPECT_FALSE(device.IsScissorEnabled());

    LogCapture capture;
    FakeGLES::Get().calls.clear();
    // A width of 0 can't be used as a divisor for the texture coordinates, so the blit must log
    // and stop before drawing.
    blitter.BlitRect(api, device, state, 0, 32, TextureID(40), 0, 0, 64, 32, RectInt{0, 0, 8, 8});
    EXPECT_TRUE(capture.Contains("the texture has no size to blit from"));
    EXPECT_EQ(FakeGLES::CountCalls("glDrawElements"), 0);
    blitter.Destroy(api);
}

TEST_F(GLBlitTest, SRGBConversionUsesASamplerWhereDecodingIsControlled)
{
    GetGraphicsCapsGLES().hasSRGBDecode = true;
    TextureBlitterGLES withSampler;
    ASSERT_TRUE(withSampler.Prepare(api, device, true, 1));
    EXPECT_EQ(FakeGLES::CountCalls("glGenSamplers"), 1);
    withSampler.BlitFull(api, device, state, TextureID(40));
    // A sampler object overrides the texture's own parameters, so one left on unit 0 would affect
    // later draws that use that unit.
    EXPECT_GE(FakeGLES::CountCalls("glBindSampler 0 0"), 1) << "unbound after the draw";
    withSampler.Destroy(api);

    // Without decode control the shader converts.
    GetGraphicsCapsGLES().hasSRGBDecode = false;
    // The zero count below needs a record without the glGenSamplers call made by the first
    // blitter.
    FakeGLES::Install(api);
    TextureBlitterGLES inShader;
    ASSERT_TRUE(inShader.Prepare(api, device, true, 1));
    EXPECT_EQ(FakeGLES::CountCalls("glGenSamplers"), 0);
    bool converts = false;
    for (const auto& [name, text] : FakeGLES::Get().shaderSources)
        converts = converts || text.find("LinearToSRGB") != std::string::npos;
    EXPECT_TRUE(converts);
    inShader.Destroy(api);
}

using GLESBlitContextTest = GLESRealContextTest;

// Copies the middle 2x2 texels of a 4x4 texture into an 8x8 target and compares every pixel, so
// both a misplaced rectangle and a write outside it are caught.
TEST_F(GLESBlitContextTest, ARectangleOfTheTextureLandsInTheDestinationRectangle)
{
    constexpr int kTextureSize = 4, kTargetSize = 8;
    // Texel (x, y) holds (x * 60, y * 60, 200, 255).
    std::vector<uint8_t> texels;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x)
            texels.insert(texels.end(), {uint8_t(x * 60), uint8_t(y * 60), 200, 255});
    GLuint texture = 0;
    api->glGenTextures(1, &texture);
    api->BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
    api->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 exists, and the default minification filter needs mips, without which the
    // texture would be incomplete. Nearest filtering also keeps texel values exact for the
    // comparison.
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLESTextureRecord record;
    record.name = texture;
    UpdateNativeResource(50, &record);

    GLuint target = 0, framebuffer = 0;
    api->glGenTextures(1, &target);
    api->BindTextureOnUnit(1, target, GL_TEXTURE_2D);
    api->glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kTargetSize, kTargetSize);
    api->glGenFramebuffers(1, &framebuffer);
    api->BindFramebuffer(0, GLESContextObject{framebuffer, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{framebuffer, api->GetContextHandle()});
    api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(api->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    const float black[4] = {0, 0, 0, 0};
    // Everything starts at zero, so any nonzero pixel outside the destination was written by the
    // blit.
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    ForwardingDevice device(*api);
    device.SetViewport(RectInt{0, 0, kTargetSize, kTargetSize});
    GLESDeviceState state;
    TextureBlitterGLES blitter;
    ASSERT_TRUE(blitter.Prepare(*api, device, true, 0));
    // Texels (1..2, 1..2) into pixels (4..5, 4..5).
    blitter.BlitRect(*api, device, state, kTextureSize, kTextureSize, TextureID(50), 1, 1, 2, 2, RectInt{4, 4, 2, 2});
    EXPECT_TRUE(GLES_CHECK(*api, "blit"));

    std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
    api->glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x)
        {
            const uint8_t* pixel = &pixels[size_t(y * kTargetSize + x) * 4];
            const bool inside = x >= 4 && x < 6 && y >= 4 && y < 6;
            // Pixel 4 shows texel 1 and pixel 5 texel 2, hence x - 3: at x = 5 red is (5 - 3) * 60
            // = 120.
            const uint8_t expected[4] = {uint8_t(inside ? (x - 3) * 60 : 0), uint8_t(inside ? (y - 3) * 60 : 0), uint8_t(inside ? 200 : 0), uint8_t(inside ? 255 : 0)};
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(pixel[c], expected[c]) << "pixel " << x << "," << y << " channel " << c;
        }
    EXPECT_EQ(device.GetViewport().width, kTargetSize) << "viewport restored";

    blitter.Destroy(*api);
    // The framebuffer is unbound through the layer before it is deleted, so the layer doesn't go
    // on tracking a dead name.
    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    api->UnbindTextureEverywhere(texture);
    api->UnbindTextureEverywhere(target);
    api->glDeleteTextures(1, &texture);
    api->glDeleteTextures(1, &target);
    ReleaseNativeResourceTable();
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}
