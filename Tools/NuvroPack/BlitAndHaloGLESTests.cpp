// The default bundle's copy blit and halo shaders on a real OpenGL ES 3 device (Mesa's
// software rasteriser without a display), after the player's start-up over the bundle the
// build writes: a blit copies a four-colour texture quadrant for quadrant into a render
// texture, and a halo glows brightest at its centre, fading to nothing at its rim. Read
// back pixel for pixel; a multisampled depth goes through the to-depth blit into a plain
// depth texture. Skips without an EGL device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Lighting/Halo/Halo.h"
#include "Runtime/Graphics/Lighting/Halo/HaloManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kFrameSize = 16;

class BlitAndHaloGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
            {
                if (object->Is<GameObject>())
                    DestroyObjectImmediate(object);
                else
                    Object::DestroyPersistentAware(object);
            }
    }
    template<typename T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    RenderTexture* MakeTarget()
    {
        RenderTexture* target = Keep(NewObject<RenderTexture>());
        target->ResetToDefaults();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }
    // A depth-only target.
    RenderTexture* MakeDepthTarget()
    {
        RenderTexture* target = Keep(NewObject<RenderTexture>());
        target->ResetToDefaults();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetFormat(kRTFormatDepth);
        target->SetDepthFormat(2);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }
    // Colour and depth of four samples, both bound as multisampled textures.
    RenderTexture* MakeMultisampledTarget()
    {
        RenderTexture* target = Keep(NewObject<RenderTexture>());
        target->ResetToDefaults();
        target->SetWidth(kFrameSize);
        target->SetHeight(kFrameSize);
        target->SetDepthFormat(2);
        target->SetAntiAliasing(4);
        target->SetBindTextureMS(true);
        target->SetFlags(kRTFlagSampleableDepth, true);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }
    // The active target's pixels, rows from the bottom.
    std::vector<uint8_t> ReadBack(const char* pngName)
    {
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4, 0xCD);
        ImageReference image(kFrameSize, kFrameSize, kFrameSize * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kFrameSize, kFrameSize));
        EXPECT_TRUE(WriteImageToPNGFile(image, (::testing::TempDir() + pngName).c_str()));
        return pixels;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y) { return pixels.data() + (size_t(y) * kFrameSize + size_t(x)) * 4; }

    std::vector<int32_t> m_Objects;
};

TEST_F(BlitAndHaloGLESTest, ABlitCopiesEachQuadrantOfItsSourceIntoTheTarget)
{
    Texture2D* source = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture));
    source->SetIsReadable(true);
    ASSERT_TRUE(source->InitializeStorage(2, 2, kTexFormatRGBA32, 0u, 1, 1));
    // Rows from the bottom: red, green, then blue, white.
    const ColorRGBAf colours[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 1)};
    source->SetPixels(0, 0, 2, 2, 4, colours, 0, 0);
    source->SetFilterMode(kTexFilterNearest);
    source->Apply(false, false);
    RenderTexture* target = MakeTarget();
    RenderTexture::SetActive(target);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    ASSERT_NE(blits.blitTexture, nullptr);
    ASSERT_TRUE(blits.blitTexture(source, target, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    RenderTexture::SetActive(target);
    const std::vector<uint8_t> pixels = ReadBack("blit-quadrants.png");
    RenderTexture::SetActive(nullptr);

    int wrong = 0;
    std::string first;
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
        {
            const ColorRGBAf& want = colours[(y >= kFrameSize / 2 ? 2 : 0) + (x >= kFrameSize / 2 ? 1 : 0)];
            const uint8_t* p = At(pixels, x, y);
            if (p[0] != uint8_t(want.r * 255) || p[1] != uint8_t(want.g * 255) || p[2] != uint8_t(want.b * 255))
                if (wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
        }
    EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

// The to-depth blit of multisampled sources on a device of each OpenGL ES level. From 3.1
// on, the left half of a four-sample depth at 0.25 and the right at 0.75 go into a plain
// depth texture, which the depth copy then shows as grey; at 3.0 programs cannot sample
// multisampled textures, so the blit draws nothing and the plain depth stays at 1.
class MultisampledDepthBlitGLESTest : public BlitAndHaloGLESTest, public ::testing::WithParamInterface<int>
{
protected:
    int RenderingAPI() const override { return GetParam(); }
};

TEST_P(MultisampledDepthBlitGLESTest, AMultisampledDepthGoesIntoAPlainDepthTextureWhereProgramsCanSampleIt)
{
    const bool sampled = GetParam() >= 4;
    EXPECT_EQ((GetGraphicsCaps().shaderCaps & kShaderRequireMSAATexture) != 0, sampled) << "rendering API " << GetParam();
    RenderTexture* depth = MakeDepthTarget();
    RenderTexture::SetActive(depth);
    m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    RenderTexture* source = depth;
    if (sampled)
    {
        source = MakeMultisampledTarget();
        ASSERT_GT(source->GetAntiAliasing(), 1);
        RenderTexture::SetActive(source);
        m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.75f, 0);
        m_Device->SetScissorRect(RectInt{0, 0, kFrameSize / 2, kFrameSize});
        m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.25f, 0);
        m_Device->DisableScissor();
    }
    {
        // The shader is read when the blit first asks for it, so a device that cannot run
        // it says so then, never at start-up.
        LogCapture capture;
        EXPECT_EQ(BlitTextureWithBuiltinMaterial(source, Vector2f(0, 0), Vector2f(1, 1), depth, Vector2f(0, 0), Vector2f(1, 1), false,
                                                 kBlitMaterialToDepthMSAA, 0.0f, 0.0f),
                  sampled);
        EXPECT_EQ(capture.ConsoleText().find("Unsupported: 'Hidden/BlitToDepth_MSAA'") != std::string::npos, !sampled) << capture.ConsoleText();
    }

    RenderTexture* shown = MakeTarget();
    RenderTexture::SetActive(shown);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    ASSERT_TRUE(GetGraphicsBlitFunctions().blitTexture(depth, shown, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    RenderTexture::SetActive(shown);
    const std::vector<uint8_t> pixels = ReadBack(sampled ? "blit-multisampled-depth.png" : "blit-multisampled-depth-unsampled.png");
    RenderTexture::SetActive(nullptr);
    for (int y = 0; y < kFrameSize; y += 5)
        for (int x = 0; x < kFrameSize; ++x)
        {
            const uint8_t* p = At(pixels, x, y);
            const int want = !sampled ? 255 : x < kFrameSize / 2 ? 64 : 191;
            ASSERT_NEAR(p[0], want, 2) << x << "," << y;
            ASSERT_EQ(p[1], p[0]) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(OpenGLESLevels, MultisampledDepthBlitGLESTest, ::testing::Values(3, 4, 5));

TEST_F(BlitAndHaloGLESTest, AHaloGlowsAtItsCentreAndFadesToNothingAtItsRim)
{
    EngineHaloManager* manager = GetHaloManager();
    ASSERT_NE(manager, nullptr) << "the halo module runs with the engine";
    GameObject* gameObject = Keep(NewObject<GameObject>());
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    transform->SetPosition(Vector3f(0, 0, -20));
    Halo* halo = NewObject<Halo>();
    halo->ResetToDefaults(); // grey (128, 128, 128), size 5
    gameObject->AppendComponent(halo);
    gameObject->Activate();
    ASSERT_EQ(manager->GetEntries().size(), 1u);

    RenderTexture* target = MakeTarget();
    RenderTexture::SetActive(target);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The view looks down -z; the 16 pixels span -8..8, so the halo's square of 10 units
    // covers 10 pixels around the middle.
    Matrix4x4f projection;
    projection.SetOrtho(-8, 8, -8, 8, 0.1f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    HaloView view;
    view.worldToView = Matrix4x4f(Matrix4x4f::IdentityTag{});
    manager->RenderHalos(view, GetCameraPassContext());
    // The frame's end gives the halos' transient buffers back to the pool, which the
    // engine's clean-up then frees.
    RecycleTransientBuffers();
    const std::vector<uint8_t> pixels = ReadBack("halo-glow.png");
    RenderTexture::SetActive(nullptr);

    // The glow falls off with the square of the distance to the rim's edge midpoints. The
    // pixel (8, 8) samples half a pixel off the centre, 0.05 of the square on each axis:
    // (1 - 2 x 0.0707)^2 of the colour; outside the square nothing.
    const uint8_t* centre = At(pixels, 8, 8);
    EXPECT_NEAR(centre[0], 128 * 0.737f, 8);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[0], centre[2]);
    EXPECT_LT(At(pixels, 10, 8)[0], centre[0]);
    EXPECT_GT(At(pixels, 10, 8)[0], 0);
    for (const int corner : {0, 15})
        EXPECT_EQ(At(pixels, corner, corner)[0], 0) << "outside the square";
}
} // namespace
