/*
 * Tests what ApplyTextureSettings sends to the device: a recording device keeps the last sampler
 * settings it got, and the tests compare them with the stored ones. The fixture installs that
 * device, and the calls pass a null device so that they reach it as the current one. Capabilities,
 * anisotropy limits and the colour-space service are global, so a test that depends on one sets it
 * before it applies anything.
 */
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Keeps what the last sampler update sent.
class SamplerRecordingDevice : public UploadRecordingDevice
{
public:
    void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) override
    {
        UploadRecordingDevice::SetTextureParams(texture, dimension, settings);
        last = settings;
    }
    GfxTextureSamplerSettings last;
};

class TextureSamplerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(&m_Sampler);
    }
    GfxTextureSamplerSettings Apply(const GLTextureSettings& settings, TextureDimension dimension, bool hasMips, bool nonPowerOfTwo)
    {
        ApplyTextureSettings(settings, TextureID(), dimension, hasMips, nonPowerOfTwo, nullptr);
        return m_Sampler.last;
    }
    SamplerRecordingDevice m_Sampler;
};

TEST_F(TextureSamplerTest, AnisotropyAndFilterRules)
{
    struct Case
    {
        int filter, aniso, minimum, maximum;
        bool hasMips;
        int level, deviceFilter;
    };
    // Level 0 gives 1, and so does point filtering with level 4. Level 2 under limits 9 to 16
    // rises to 9; level 16 under limits 1 to 1 falls to 1. Trilinear survives only where there are
    // mipmaps.
    const Case cases[] = {
        {kTexFilterBilinear, 0, 1, 16, true, 1, kTexFilterBilinear},
        {kTexFilterNearest, 4, 1, 16, true, 1, kTexFilterNearest},
        {kTexFilterBilinear, 2, 9, 16, true, 9, kTexFilterBilinear},
        {kTexFilterBilinear, 16, 1, 1, true, 1, kTexFilterBilinear},
        {kTexFilterTrilinear, 1, 1, 16, false, 1, kTexFilterBilinear},
        {kTexFilterTrilinear, 1, 1, 16, true, 1, kTexFilterTrilinear},
    };
    for (const Case& c : cases)
    {
        // The limits are global and outlast the test; the last row leaves them at 1 and 16, the
        // values they start with.
        SetUserAnisoLimits(c.minimum, c.maximum);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        const GfxTextureSamplerSettings sent = Apply(settings, kTexDim2D, c.hasMips, false);
        EXPECT_EQ(sent.anisoLevel, c.level) << c.filter << " " << c.aniso;
        EXPECT_EQ(sent.filterMode, c.deviceFilter) << c.filter << " " << c.aniso;
        EXPECT_EQ(settings.m_FilterMode, c.filter);
    }
}

TEST_F(TextureSamplerTest, WrapFallbacks)
{
    // Support 1 is below the 2 that repeat needs on a 2D non-power-of-two texture.
    GetGraphicsCaps().npotSupport = 1;
    GLTextureSettings settings;
    GfxTextureSamplerSettings sent = Apply(settings, kTexDim2D, false, true);
    EXPECT_EQ(sent.wrapU, kTexWrapClamp);
    EXPECT_EQ(sent.wrapV, kTexWrapClamp);
    EXPECT_EQ(sent.wrapW, kTexWrapClamp);
    // The same settings keep repeat on a cubemap, since the fallback asks for the 2D dimension.
    sent = Apply(settings, kTexDimCUBE, false, true);
    EXPECT_EQ(sent.wrapU, kTexWrapRepeat);

    GetGraphicsCaps().hasMirrorOnceWrap = false;
    // The size counts as a power of two from here on, so the clamp fallback cannot hide the
    // mirror-once one.
    settings.m_WrapU = kTexWrapMirrorOnce;
    LogCapture capture;
    sent = Apply(settings, kTexDim2D, false, false);
    EXPECT_EQ(capture.Count("Using mirror once texture wrap mode which is not supported by the platform"), 1);
    EXPECT_EQ(sent.wrapU, kTexWrapMirror);
    EXPECT_EQ(sent.wrapV, kTexWrapRepeat);

    settings.m_WrapV = 7;  // a record that skipped the consistency check
    sent = Apply(settings, kTexDim2D, false, false);
    EXPECT_EQ(sent.wrapV, kTexWrapMirror);  // clamped to 3, then mirror-once falls back
}

TEST_F(TextureSamplerTest, Texture2DSamplesNonPowerOfTwoClamped)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* texture = Make<Texture2D>();
    // 100 and 60 are not powers of two, so the texture must pass that on by itself when it sends
    // its settings.
    ASSERT_TRUE(texture->InitializeStorage(100, 60, 4, 0));
    texture->Apply(false, false);
    EXPECT_EQ(m_Sampler.last.wrapU, kTexWrapClamp);
    EXPECT_EQ(texture->GetSettings().m_WrapU, kTexWrapRepeat);
}
}

namespace
{
// SamplerTestColorSpace takes no arguments, so the test steers its answer through this variable.
int s_SamplerTestColorSpace = 0;
int SamplerTestColorSpace() { return s_SamplerTestColorSpace; }
}

TEST_F(TextureSamplerTest, TheDeviceIsToldMipsColorSpaceAndShadowMode)
{
    const auto previous = GetGfxDeviceServices().getActiveColorSpace;
    GetGfxDeviceServices().getActiveColorSpace = &SamplerTestColorSpace;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitializeStorage(64, 64, 4, kTex2DCreateMips));
    // With 1 stored on the texture, the sent value follows the active colour space: 1 sends 1, and
    // 0 sends 0.
    texture->SetColorSpaceNoApply(1);
    struct Case
    {
        int activeColorSpace, sentColorSpace;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}})
    {
        s_SamplerTestColorSpace = c.activeColorSpace;
        texture->ApplySettings();
        EXPECT_TRUE(m_Sampler.last.hasMipMaps);
        EXPECT_EQ(m_Sampler.last.colorSpace, c.sentColorSpace) << c.activeColorSpace;
        EXPECT_EQ(m_Sampler.last.shadowSamplingMode, 2);
    }
    // A shadow-map render texture passes its own mode.
    ApplyTextureSettings(GLTextureSettings(), TextureID(), kTexDim2D, false, false, nullptr, 0, 0);
    EXPECT_FALSE(m_Sampler.last.hasMipMaps);
    EXPECT_EQ(m_Sampler.last.shadowSamplingMode, 0);
    GetGfxDeviceServices().getActiveColorSpace = previous;
}
