// The default bundle's depth-normals combine on a real OpenGL ES 3 device (Mesa's software
// rasteriser without a display), after the player's start-up over the bundle the build
// writes: a depth texture half at 0.3 and half at the far plane, and one G-buffer normal,
// drawn through the blit with the shader found by name, read back pixel for pixel. Skips
// without an EGL device.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kCombineFrameSize = 16;
constexpr int kCombineWorldToCameraMatrix = 4;

class CombineDepthNormalsShaderGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                Object::DestroyPersistentAware(object);
    }
    template<typename T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    RenderTexture* MakeTarget(RenderTextureFormat format)
    {
        RenderTexture* target = Keep(NewObject<RenderTexture>());
        target->ResetToDefaults();
        target->SetWidth(kCombineFrameSize);
        target->SetHeight(kCombineFrameSize);
        target->SetFormat(format);
        target->SetDepthFormat(format == kRTFormatDepth ? 2 : 0);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }

    std::vector<int32_t> m_Objects;
};

TEST_F(CombineDepthNormalsShaderGLESTest, EachPixelPacksItsViewNormalAndLinearDepthAndTheBackgroundKeepsTheClearValue)
{
    Shader* shader = GetScriptMapper().FindShader("Hidden/Internal-CombineDepthNormals");
    ASSERT_NE(shader, nullptr);
    Material* material = Keep(Material::CreateMaterial(shader, 61));

    // Depth 0.3 over the left half, the far plane over the right.
    RenderTexture* depth = MakeTarget(kRTFormatDepth);
    RenderTexture::SetActive(depth);
    m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    m_Device->SetScissorRect(RectInt{0, 0, kCombineFrameSize / 2, kCombineFrameSize});
    m_Device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.3f, 0);
    m_Device->DisableScissor();

    // The world normal (0.6, 0, -0.8) as the G-buffer stores it, n * 0.5 + 0.5.
    Texture2D* normals = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture));
    normals->SetIsReadable(true);
    ASSERT_TRUE(normals->InitializeStorage(1, 1, kTexFormatRGBA32, 0u, 1, 1));
    const ColorRGBAf normal(0.8f, 0.5f, 0.1f, 1.0f);
    normals->SetPixels(0, 0, 1, 1, 1, &normal, 0, 0);
    normals->SetFilterMode(kTexFilterNearest);
    normals->Apply(false, false);

    ShaderPassContext& globals = *GetGlobalShaderPassContext();
    const TextureShaderSource depthSource(*depth), normalsSource(*normals);
    globals.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_CameraDepthTexture")), &depthSource);
    globals.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_CameraGBufferTexture2")), &normalsSource);
    // The camera looks along +z from the origin; linear depth = 1 / (depth + 1).
    BuiltinShaderParams& builtins = m_Device->GetBuiltinParams();
    builtins.GetMatrix(kCombineWorldToCameraMatrix).SetIdentity();
    int zBufferParams = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_ZBufferParams", &zBufferParams));
    builtins.SetVector(zBufferParams, Vector4f(1, 1, 0, 0));

    RenderTexture* target = MakeTarget(0);
    RenderTexture::SetActive(target);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    ASSERT_TRUE(GetGraphicsBlitFunctions().blitWithMaterial(nullptr, target, 0, material->GetInstanceID(), 0, kBlitSetRenderTarget, -1, Vector2f(1, 1),
                                                            Vector2f(0, 0), nullptr));
    RenderTexture::SetActive(target);
    std::vector<uint8_t> pixels(size_t(kCombineFrameSize) * kCombineFrameSize * 4, 0xCD);
    ImageReference image(kCombineFrameSize, kCombineFrameSize, kCombineFrameSize * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kCombineFrameSize, kCombineFrameSize));
    RenderTexture::SetActive(nullptr);

    // Facing the camera the normal is (0.6, 0, 0.8): x = 0.6 / 1.8 / 1.7777 * 0.5 + 0.5;
    // depth 1 / 1.3 = 196 / 255 and a remainder of 0.15 steps.
    const int nearPixel[4] = {151, 128, 196, 39};
    const int farPixel[4] = {128, 128, 255, 255};
    for (int y = 0; y < kCombineFrameSize; y += 5)
        for (int x = 0; x < kCombineFrameSize; ++x)
        {
            const uint8_t* p = pixels.data() + (size_t(y) * kCombineFrameSize + size_t(x)) * 4;
            const int* want = x < kCombineFrameSize / 2 ? nearPixel : farPixel;
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(p[c], want[c], 3) << x << "," << y << " channel " << c;
        }
}
} // namespace
