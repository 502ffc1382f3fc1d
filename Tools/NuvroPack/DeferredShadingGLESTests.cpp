// The default bundle's deferred shading on a real OpenGL ES 3 device (Mesa's software
// rasteriser without a display): the first scene's camera draws the lit cube under the
// sun once forward and once deferred (the G-buffer pass of the built-in lit shader, the
// sun drawn over it with the deferred shading shader, the LDR final pass), into a render
// texture read back after each; the two frames agree within the rounding of the light
// buffer. Skips without an EGL device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/Player/PlayerFirstScene.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kDeferredFrameSize = 48;
constexpr int kRenderPathForward = 1;
constexpr int kRenderPathDeferredShading = 3;

class DeferredShadingGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        if (m_Camera != nullptr)
            m_Camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
        if (Object* target = Object::IDToPointer(m_Target))
            Object::DestroyPersistentAware(target);
    }

    // The camera's pixels after a render on the path, rows from the bottom.
    std::vector<uint8_t> RenderOnPath(int path, const char* pngName)
    {
        m_Camera->SetRenderingPath(path);
        m_Camera->RenderStandalone(kRenderFlagSetupTarget);
        // The camera bound the texture's surfaces itself, and the restored render state
        // names the texture as active already: it is bound anew for the read.
        RenderTexture::SetActive(nullptr);
        RenderTexture::SetActive(static_cast<RenderTexture*>(Object::IDToPointer(m_Target)));
        std::vector<uint8_t> pixels(size_t(kDeferredFrameSize) * kDeferredFrameSize * 4, 0xCD);
        ImageReference image(kDeferredFrameSize, kDeferredFrameSize, kDeferredFrameSize * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kDeferredFrameSize, kDeferredFrameSize));
        EXPECT_TRUE(WriteImageToPNGFile(image, (::testing::TempDir() + pngName).c_str()));
        return pixels;
    }

    // Renders the first scene's cube under the named lights, forward and deferred, and
    // compares the frames.
    // Each light switched on may be changed first.
    void CompareUnderLights(const std::vector<std::string>& lightsOn, const std::string& name, const std::function<void(Light&)>& change = nullptr);

    Camera* m_Camera = nullptr;
    int32_t m_Target = 0;
};

TEST_F(DeferredShadingGLESTest, TheLitCubeDrawnDeferredMatchesTheForwardFrame)
{
    CompareUnderLights({"Sun"}, "Sun");
}

// The lamp is drawn as its volume: marked in the stencil first, then lit where the mark
// and the G-buffer let it, from the position rebuilt out of the depth.
TEST_F(DeferredShadingGLESTest, ThePointLightsVolumeLightsTheCubeAsTheForwardPassDoes)
{
    CompareUnderLights({"Sun", "Lamp"}, "SunAndLamp");
}

// The lamp made a narrow spot light aimed at the cube's front face: drawn as its pyramid,
// it lights the disc of its cone there, fading at the edge, as the forward pass does.
TEST_F(DeferredShadingGLESTest, TheSpotLightsConeLightsTheCubeAsTheForwardPassDoes)
{
    CompareUnderLights({"Sun", "Lamp"}, "SunAndSpot", [](Light& light) {
        if (std::string(light.GetGameObject()->GetName()) != "Lamp")
            return;
        Transform& transform = *light.GetGameObject()->QueryComponent<Transform>();
        const Vector3f position(0.2f, 0.3f, -2.5f);
        transform.SetPosition(position);
        transform.SetRotation(QuaternionLookRotation(Vector3f(0.1f, 0.0f, 0.75f) - position, Vector3f(0, 1, 0)));
        light.SetType(kLightSpot);
        light.SetSpotAngle(30.0f);
        light.SetRange(4.0f);
    });
}

void DeferredShadingGLESTest::CompareUnderLights(const std::vector<std::string>& lightsOn, const std::string& name, const std::function<void(Light&)>& change)
{
    const std::string data = std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data";
    ASSERT_TRUE(PlayerLoadFirstScene(data.c_str()));

    // Only the cube and the sun take part: every other renderer and light is switched off,
    // and the sun casts no shadow (the deferred lights here sample none).
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), found, true);
    bool cube = false;
    for (Object* object : found)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        const bool isCube = std::string(renderer.GetGameObject()->GetName()) == "Cube";
        cube = cube || isCube;
        renderer.SetEnabled(isCube);
    }
    ASSERT_TRUE(cube);
    found.clear();
    Object::FindAllDerivedObjects(Light::GetTypeStatic(), found, true);
    for (Object* object : found)
    {
        Light& light = *static_cast<Light*>(object);
        const bool on = std::find(lightsOn.begin(), lightsOn.end(), std::string(light.GetGameObject()->GetName())) != lightsOn.end();
        if (on && change)
            change(light);
        light.SetEnabled(on);
    }
    for (QualitySetting& level : GetQualitySettings().GetLevels())
        level.shadows = 0;
    GetQualitySettings().ApplySettings();
    found.clear();
    Object::FindAllDerivedObjects(Camera::GetTypeStatic(), found, true);
    ASSERT_EQ(found.size(), 1u);
    m_Camera = static_cast<Camera*>(found[0]);

    RenderTexture* target = NewObject<RenderTexture>();
    m_Target = target->GetInstanceID();
    target->ResetToDefaults();
    target->SetWidth(kDeferredFrameSize);
    target->SetHeight(kDeferredFrameSize);
    target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(target->Create());
    // Bound once as a render texture before the camera binds its surfaces as buffers.
    RenderTexture::SetActive(target);
    m_Camera->SetTargetBuffers(RenderSurfaceHandle(target->GetColorSurface()), RenderSurfaceHandle(target->GetDepthSurface()));
    m_Camera->SetHDR(false);
    // The software rasteriser renders four targets at once; its caps leave the deferred
    // path out only for want of the shader-level flags the phones report.
    GetGraphicsCaps().hasDeferredFinishSecond = true;
    m_Camera->SetAllowMSAA(false);

    const std::vector<uint8_t> deferred = RenderOnPath(kRenderPathDeferredShading, ("DeferredShadingDeferred" + name + ".png").c_str());
    const std::vector<uint8_t> forward = RenderOnPath(kRenderPathForward, ("DeferredShadingForward" + name + ".png").c_str());

    // The light buffer holds 2^-light in 8 or 10 bits: the decoded light is off by a few
    // steps at most.
    constexpr int kTolerance = 6;
    int differing = 0, cubePixels = 0, worst = 0;
    for (size_t i = 0; i < forward.size(); i += 4)
    {
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(forward[i + c]) - int(deferred[i + c])));
        worst = std::max(worst, difference);
        differing += difference > kTolerance ? 1 : 0;
        // The background is (51, 102, 153); the cube is lit warm white and orange.
        cubePixels += forward[i] > 120 ? 1 : 0;
    }
    EXPECT_GT(cubePixels, kDeferredFrameSize * kDeferredFrameSize / 20) << "the cube fills part of the frame";
    EXPECT_EQ(differing, 0) << "the largest difference is " << worst;
}
} // namespace
