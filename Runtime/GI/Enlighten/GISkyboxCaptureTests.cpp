/*
 * Runs the sky capture on the fixture's test device, whose readback is replaced by a callback that
 * paints known colours, so the expected output can be worked out by hand. One test goes through
 * half float and byte targets with a six-pass sky; the other makes the first readback fail and
 * checks that the device state is restored. SetUp installs the global pool, material queries and
 * pass context before a test runs.
 */
#include "Runtime/GI/Enlighten/GISkyboxCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/TestCameraMaterialQueries.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class GISkyboxCaptureTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        SetRenderBufferManager(&m_Pool);
        SetCameraMaterialQueries(&m_Queries);
        ShaderPassContext::CreateGlobal();
        // Face f reads back as red (f + 1) / 8 in its first row and 0.25 below it.
        m_Device.onReadback = [this](ImageReference& image, int, int, int width, int height, int, int) {
            m_ReadFormats.push_back(image.GetFormat());
            // The format was pushed just before, so the first face gives 1/8 and the sixth 6/8.
            // The list doubles as the face counter and must be cleared before each capture.
            const float face = float(m_ReadFormats.size()) / 8.0f;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const float red = y == 0 ? face : 0.25f;
                    uint8_t* texel = image.GetRowPtr(y) + size_t(x) * (image.GetFormat() == 6 ? 16 : 4);
                    if (image.GetFormat() == 6)
                    {
                        const float argb[4] = {1.0f, red, 0.0f, 0.0f};
                        std::memcpy(texel, argb, sizeof(argb));
                    }
                    else
                    {
                        // Rounds to the nearest byte: 0.25 gives 64, which reads back as about
                        // 0.251. This error is what the wider byte tolerance allows for.
                        texel[0] = 255, texel[1] = uint8_t(red * 255.0f + 0.5f), texel[2] = 0, texel[3] = 0;
                    }
                }
            return m_ReadbackSucceeds;
        };
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it is removed before the fixture's members are
        // destroyed.
        m_Device.onReadback = nullptr;
        ReleaseSkyboxBuffers();
        ShaderPassContext::DestroyGlobal();
        SetCameraMaterialQueries(nullptr);
        RenderTargetTest::TearDown();
    }
    // The number of light modes stands for the number of passes: 6 makes a six-sided sky, while 1
    // takes the sphere path.
    Material& Sky(int passes)
    {
        m_Sky.passLightModes.assign(size_t(passes), kLightModeAlways);
        return *TestCameraMaterialQueries::AsHandle(m_Sky);
    }
    // Only takes support away. Passing true leaves the capabilities as they are, so a half float
    // case has to run before a byte case.
    static void AllowHalfFloatTargets(bool allow)
    {
        if (!allow)
            GetGraphicsCaps().formatUsage[48] &= ~(1u << kUsageRender);
    }

    RenderBufferManager m_Pool;
    TestCameraMaterialQueries m_Queries;
    TestSkyMaterial m_Sky;
    std::vector<TextureFormat> m_ReadFormats;
    bool m_ReadbackSucceeds = true;
};
}

TEST_F(GISkyboxCaptureTest, EachFaceIsDrawnReadBackFlippedAndMadeLinear)
{
    const struct
    {
        bool halfFloatTargets;
        TextureFormat readFormat;
        float tolerance;
    } cases[] = {{true, 6, 1e-6f}, {false, 5, 0.02f}}; // bytes quantise before the curve;
    for (const auto& c : cases)
    {
        AllowHalfFloatTargets(c.halfFloatTargets);
        m_ReadFormats.clear();
        m_Sky.appliedPasses.clear();
        const int n = 4;
        // The capture writes no negative colours here, so a remaining -1 shows a texel that was
        // not written.
        std::vector<float> output(size_t(n) * n * 6 * 4, -1.0f);
        ASSERT_TRUE(RenderSkyboxEnvironment(Sky(6), 2.0f, Vector3f(0, 0, -1), n, output.data())) << c.readFormat;
        EXPECT_EQ(m_ReadFormats, std::vector<TextureFormat>(6, c.readFormat));
        EXPECT_EQ(m_Sky.appliedPasses, (std::vector<int>{2, 3, 4, 5, 0, 1})) << "a six-sided sky draws each face with its pass";
        for (int face = 0; face < 6; ++face)
        {
            // The first row read is the last row of the face; intensity 2 scales before
            // the conversion to linear.
            const float* top = &output[(size_t(face) * n * n + size_t(n - 1) * n) * 4];
            const float* below = &output[size_t(face) * n * n * 4];
            EXPECT_NEAR(top[0], GammaToLinearSpace(2.0f * float(face + 1) / 8.0f), c.tolerance) << face;
            // The readback value 0.25 times intensity 2 gives 0.5 before the curve is applied.
            EXPECT_NEAR(below[0], GammaToLinearSpace(0.5f), c.tolerance) << face;
            EXPECT_EQ(below[1], 0.0f);
            EXPECT_EQ(below[3], 1.0f);
        }
        EXPECT_FALSE(m_Device.GetUserFlipWinding());
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        EXPECT_FALSE(m_Device.IsInsideFrame()) << "the frame it began is ended";
    }
}

TEST_F(GISkyboxCaptureTest, AFailedReadbackUndoesTheSetUpAndFails)
{
    m_ReadbackSucceeds = false;
    std::vector<float> output(8 * 8 * 6 * 4, -1.0f);
    m_Device.SetUserFlipWinding(false);
    EXPECT_FALSE(RenderSkyboxEnvironment(Sky(1), 1.0f, Vector3f(0, 0, -1), 8, output.data()));
    // The callback records a format before it reports failure, so one entry means one attempt.
    EXPECT_EQ(m_ReadFormats.size(), 1u) << "the first failure stops the faces";
    EXPECT_FALSE(m_Device.GetUserFlipWinding());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // Conversion follows a successful readback, so a failure on the first face leaves the array as
    // it was.
    EXPECT_EQ(output[0], -1.0f);
    // A null output is turned down before the device is touched.
    EXPECT_FALSE(RenderSkyboxEnvironment(Sky(1), 1.0f, Vector3f(0, 0, -1), 8, nullptr));
}
