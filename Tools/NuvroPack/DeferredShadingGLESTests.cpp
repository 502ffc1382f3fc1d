// The default bundle's deferred shading on a real OpenGL ES 3 device (Mesa's software
// rasteriser without a display): the first scene's camera draws the lit cube under the
// sun once forward and once deferred (the G-buffer pass of the built-in lit shader, the
// sun drawn over it with the deferred shading shader, the LDR final pass), into a render
// texture read back after each; the two frames agree within the rounding of the light
// buffer, also with the sun's shadow of the cube on the ground. A reflection probe's box is drawn over the deferred frame as well. Skips without
// an EGL device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kDeferredFrameSize = 48;
constexpr int kRenderPathForward = 1;
constexpr int kRenderPathLightPrePass = 2;
constexpr int kRenderPathDeferredShading = 3;
constexpr RenderTextureFormat kHalfFloatTargetFormat = 2;
// The light buffer holds 2^-light in 8 or 10 bits: light decoded from it is off by a few
// steps at most.
constexpr int kLightBufferTolerance = 6;

class DeferredShadingGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        if (m_Camera != nullptr)
        {
            m_Camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
            m_Camera->SetTargetTexture(nullptr);
        }
        if (Object* target = Object::IDToPointer(m_Target))
            Object::DestroyPersistentAware(target);
        // A game object goes with its components, each deactivated first, so that a probe
        // leaves the probe manager before it is freed.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediateUnchecked(object);
    }

    static Renderer* FindCubeRenderer()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), found, true);
        for (Object* object : found)
            if (std::string(static_cast<Renderer*>(object)->GetGameObject()->GetName()) == "Cube")
                return static_cast<Renderer*>(object);
        return nullptr;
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
    void CompareUnderLights(const std::vector<std::string>& lightsOn, const std::string& name, const std::function<void(Light&)>& change = nullptr,
                            int path = kRenderPathDeferredShading);
    // The first scene with only its cube drawn (with m_Shadows its ground too, under the
    // scene's own shadow settings), under the named lights, otherwise without shadows, into
    // a render texture of the frame's size: an LDR one the camera draws into as its
    // buffers, or with m_HDR a half-float one that is the camera's target texture.
    void PrepareScene(const std::vector<std::string>& lightsOn, const std::function<void(Light&)>& change = nullptr);

    Camera* m_Camera = nullptr;
    int32_t m_Target = 0;
    bool m_HDR = false;
    bool m_Shadows = false;
    // What a test made, destroyed last made first.
    std::vector<int32_t> m_Objects;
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

// The lamp made a narrow spot light aimed at the cube's front face.
void AimTheLampAsASpot(Light& light)
{
    if (std::string(light.GetGameObject()->GetName()) != "Lamp")
        return;
    Transform& transform = *light.GetGameObject()->QueryComponent<Transform>();
    const Vector3f position(0.2f, 0.3f, -2.5f);
    transform.SetPosition(position);
    transform.SetRotation(QuaternionLookRotation(Vector3f(0.1f, 0.0f, 0.75f) - position, Vector3f(0, 1, 0)));
    light.SetType(kLightSpot);
    light.SetSpotAngle(30.0f);
    light.SetRange(4.0f);
}

// The spot drawn as its pyramid lights the disc of its cone on the cube's front face,
// shaped by the soft spot cookie, as the forward pass does with the same edge.
TEST_F(DeferredShadingGLESTest, TheSpotLightsConeLightsTheCubeAsTheForwardPassDoes)
{
    CompareUnderLights({"Sun", "Lamp"}, "SunAndSpot", &AimTheLampAsASpot);
}

// The lamp made a second directional light, shining onto the cube's front and left faces
// from in front of the camera's left.
void MakeTheLampASecondSun(Light& light)
{
    if (std::string(light.GetGameObject()->GetName()) != "Lamp")
        return;
    Transform& transform = *light.GetGameObject()->QueryComponent<Transform>();
    transform.SetRotation(QuaternionLookRotation(Vector3f(0.6f, -0.3f, 1.0f), Vector3f(0, 1, 0)));
    light.SetType(kLightDirectional);
}

// A second directional light is drawn forward in an additive pass that lights every
// surface facing it at full strength, as the deferred pass lights it: it is no point
// light fading out at a range.
TEST_F(DeferredShadingGLESTest, ASecondDirectionalLightLightsTheCubeAsTheDeferredPassDoes)
{
    CompareUnderLights({"Sun", "Lamp"}, "SunAndSecondSun", &MakeTheLampASecondSun);
}

// A spot drawn deferred without a cookie of its own is shaped by the soft spot among the
// engine's resources; given a black cookie it lights nothing: the frame is the one the sun
// alone draws, while with the soft spot it is not.
TEST_F(DeferredShadingGLESTest, TheDeferredSpotLightIsShapedByItsCookie)
{
    Light* lamp = nullptr;
    ASSERT_NO_FATAL_FAILURE(PrepareScene({"Sun", "Lamp"}, [&lamp](Light& light) {
        AimTheLampAsASpot(light);
        if (std::string(light.GetGameObject()->GetName()) == "Lamp")
            lamp = &light;
    }));
    ASSERT_NE(lamp, nullptr);
    Texture* (*getDefault)() = GetSceneLightingFunctions().getDefaultSpotCookie;
    ASSERT_NE(getDefault, nullptr);
    Texture* soft = getDefault();
    ASSERT_NE(soft, nullptr) << "the engine's resources carry the soft spot";
    EXPECT_STREQ(soft->GetName(), "Soft");

    Texture2D* black = NewObject<Texture2D>();
    m_Objects.push_back(black->GetInstanceID());
    black->InitializeStorage(4, 4, kTexFormatRGBA32, 0u, 1, 1);
    const std::vector<ColorRGBA32> texels(16, ColorRGBA32(0, 0, 0, 0));
    black->SetPixels32(0, texels.data(), int(texels.size()));
    black->SetWrapMode(kTexWrapClamp);
    black->Apply(false, false);

    auto largestDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        return worst;
    };
    lamp->SetCookie(0);
    const std::vector<uint8_t> softSpot = RenderOnPath(kRenderPathDeferredShading, "SpotCookieSoft.png");
    lamp->SetCookie(black->GetInstanceID());
    const std::vector<uint8_t> blackSpot = RenderOnPath(kRenderPathDeferredShading, "SpotCookieBlack.png");
    lamp->SetEnabled(false);
    const std::vector<uint8_t> sunOnly = RenderOnPath(kRenderPathDeferredShading, "SpotCookieSunOnly.png");
    lamp->SetEnabled(true);
    EXPECT_LE(largestDifference(blackSpot, sunOnly), 1) << "a black cookie lets no light through";
    EXPECT_GT(largestDifference(softSpot, sunOnly), 40) << "the soft spot lights its disc";
    lamp->SetCookie(0);
}

// An HDR camera lights into its half-float target itself: the G-buffer pass writes the
// ambient there as the first light, each light is added over it (one, one) and no final
// pass decodes anything; the frame matches the forward frame of the same target.
TEST_F(DeferredShadingGLESTest, AnHDRCameraAddsItsLightsIntoItsTargetAsTheForwardPassLightsIt)
{
    m_HDR = true;
    CompareUnderLights({"Sun", "Lamp"}, "HDR");
    EXPECT_TRUE(m_Camera->GetHDRActive()) << "the half-float target makes the camera light in HDR";
}

// The sun's soft shadow of the cube on the ground: drawn deferred, the sun samples the
// screen-space shadows collected from the camera's depth and the sun's map, and the frame
// matches the forward frame, whose lit shader samples the map itself. The shadow is really
// there: with shadows switched off part of the ground is lit brighter.
TEST_F(DeferredShadingGLESTest, TheShadowedSunDrawnDeferredCastsTheCubesShadowAsTheForwardPassDoes)
{
    m_Shadows = true;
    CompareUnderLights({"Sun"}, "ShadowedSun");
    const std::vector<uint8_t> shadowed = RenderOnPath(kRenderPathDeferredShading, "ShadowedSunDeferredAgain.png");
    std::vector<int> saved;
    for (QualitySetting& level : GetQualitySettings().GetLevels())
    {
        saved.push_back(level.shadows);
        level.shadows = 0;
    }
    GetQualitySettings().ApplySettings();
    const std::vector<uint8_t> unshadowed = RenderOnPath(kRenderPathDeferredShading, "UnshadowedSunDeferred.png");
    for (size_t i = 0; i < saved.size(); ++i)
        GetQualitySettings().GetLevels()[i].shadows = saved[i];
    GetQualitySettings().ApplySettings();
    int darkened = 0, brightened = 0;
    for (size_t i = 0; i < shadowed.size(); i += 4)
    {
        darkened += int(unshadowed[i]) - int(shadowed[i]) > 30 ? 1 : 0;
        brightened += int(shadowed[i]) - int(unshadowed[i]) > kLightBufferTolerance ? 1 : 0;
    }
    EXPECT_GT(darkened, kDeferredFrameSize * kDeferredFrameSize / 50) << "the cube's shadow darkens the ground";
    EXPECT_EQ(brightened, 0) << "a shadow only takes light away";
}

// In HDR the collected shadows scale the sun's light added into the half-float target.
TEST_F(DeferredShadingGLESTest, AnHDRCamerasShadowedSunMatchesTheForwardFrame)
{
    m_HDR = true;
    m_Shadows = true;
    CompareUnderLights({"Sun", "Lamp"}, "HDRShadowedSun");
}

// Under a tier with cascades the forward path collects the sun's soft shadow of the cube
// on the screen, from the camera's depth and the sun's map, and the lit shader reads the
// collected shadows at each pixel: the frame matches the one of a tier without cascades,
// whose lit shader samples the map itself, in LDR and in HDR.
TEST_F(DeferredShadingGLESTest, UnderATierWithCascadesTheForwardFrameReadsTheCollectedShadowsAsTheMapWouldShadeIt)
{
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Shadows = true;
        m_HDR = hdr;
        ASSERT_NO_FATAL_FAILURE(PrepareScene({"Sun"}));
        TierGraphicsSettings& tier = GetGraphicsSettings()->GetTierSettings(GetGraphicsCaps().activeTier);
        const std::string name = hdr ? "HDR" : "LDR";
        tier.useCascadedShadowMaps = false;
        const std::vector<uint8_t> mapped = RenderOnPath(kRenderPathForward, ("ForwardShadowFromTheMap" + name + ".png").c_str());
        tier.useCascadedShadowMaps = true;
        const std::vector<uint8_t> collected = RenderOnPath(kRenderPathForward, ("ForwardShadowCollected" + name + ".png").c_str());
        tier.useCascadedShadowMaps = false;
        std::vector<int> saved;
        for (QualitySetting& level : GetQualitySettings().GetLevels())
        {
            saved.push_back(level.shadows);
            level.shadows = 0;
        }
        GetQualitySettings().ApplySettings();
        const std::vector<uint8_t> unshadowed = RenderOnPath(kRenderPathForward, ("ForwardShadowOff" + name + ".png").c_str());
        for (size_t i = 0; i < saved.size(); ++i)
            GetQualitySettings().GetLevels()[i].shadows = saved[i];
        GetQualitySettings().ApplySettings();

        int differing = 0, worst = 0, darkened = 0;
        for (size_t i = 0; i < mapped.size(); i += 4)
        {
            int difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(mapped[i + c]) - int(collected[i + c])));
            worst = std::max(worst, difference);
            differing += difference > kLightBufferTolerance ? 1 : 0;
            darkened += int(unshadowed[i]) - int(collected[i]) > 30 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "the largest difference is " << worst;
        EXPECT_GT(darkened, kDeferredFrameSize * kDeferredFrameSize / 50) << "the collected shadow darkens the ground";
        ReleaseBeforeEngineCleanup();
        m_Objects.clear();
        m_Target = 0;
    }
}

// The engine's attenuation of a point or spot light over t, the squared distance over the
// squared range: 1 / (1 + 25 t), faded in a straight line from its value at t = 0.64 to
// nothing at t = 1.
double EngineLightAttenuation(double t)
{
    const double a = 1.0 / (1.0 + 25.0 * t);
    if (t < 0.64)
        return a;
    return t > 1.0 ? 0.0 : a * (1.0 - (t - 0.64) / 0.36);
}

// The ground alone, white, seen straight down through an orthographic camera, under the
// lamp alone hung above the frame's centre: what the lamp adds to each pixel of the ground
// (the frame with the lamp less the frame without it, which holds the ambient light) is
// its colour times the cosine at the ground times the engine's attenuation at the pixel's
// distance, forward and deferred. The lamp's height and range put the frame's centre at
// t = 0.39 and the fade from t = 0.64 to 1 well inside the frame, the corners past the
// range.
TEST_F(DeferredShadingGLESTest, APointLightFallsOffOverTheGroundAsTheEngineAttenuates)
{
    constexpr float kHeight = 2.5f, kRange = 4.0f, kHalfSize = 4.0f;
    Light* lamp = nullptr;
    ASSERT_NO_FATAL_FAILURE(PrepareScene({"Lamp"}, [&lamp](Light& light) { lamp = &light; }));
    ASSERT_NE(lamp, nullptr);
    Renderer* ground = nullptr;
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), found, true);
    for (Object* object : found)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        const bool isGround = std::string(renderer.GetGameObject()->GetName()) == "Ground";
        renderer.SetEnabled(isGround);
        ground = isGround ? &renderer : ground;
    }
    ASSERT_NE(ground, nullptr);
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(ground->GetMaterialID(0)));
    ASSERT_NE(material, nullptr);
    material->SetTexture(GetPropertyNameID("_MainTex"), GetBuiltinWhiteTexture()->GetInstanceID());
    material->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(1, 1, 1, 1));
    const float groundY = ground->GetGameObject()->QueryComponent<Transform>()->GetPosition().y;

    lamp->GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, groundY + kHeight, 0.0f));
    lamp->SetColor(ColorRGBAf(1, 1, 1, 1));
    lamp->SetIntensity(8.0f);
    lamp->SetRange(kRange);
    Transform& eye = *m_Camera->GetGameObject()->QueryComponent<Transform>();
    eye.SetPosition(Vector3f(0.0f, groundY + 5.0f, 0.0f));
    eye.SetRotation(QuaternionLookRotation(Vector3f(0, -1, 0), Vector3f(0, 0, 1)));
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(kHalfSize);

    const struct
    {
        const char* name;
        int path;
        int tolerance;
    } cases[] = {{"Forward", kRenderPathForward, 2}, {"Deferred", kRenderPathDeferredShading, kLightBufferTolerance}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp->SetEnabled(true);
        const std::vector<uint8_t> lit = RenderOnPath(c.path, (std::string("PointFalloff") + c.name + ".png").c_str());
        // The colour the lamp's pass is given: its intensity times its colour.
        const float color = lamp->GetSharedData().shaderData.color.x;
        EXPECT_NEAR(8.0f, color, 1e-3f);
        lamp->SetEnabled(false);
        const std::vector<uint8_t> unlit = RenderOnPath(c.path, (std::string("PointFalloffUnlit") + c.name + ".png").c_str());

        int worst = 0, worstPixel = -1, checked = 0, fading = 0, beyond = 0;
        for (int y = 0; y < kDeferredFrameSize; ++y)
            for (int x = 0; x < kDeferredFrameSize; ++x)
            {
                // Pixel centres, around the point under the lamp; the frame's orientation
                // does not matter for a distance.
                const double u = ((x + 0.5) / kDeferredFrameSize * 2.0 - 1.0) * kHalfSize;
                const double v = ((y + 0.5) / kDeferredFrameSize * 2.0 - 1.0) * kHalfSize;
                const double squared = u * u + v * v + double(kHeight) * kHeight;
                const double t = squared / (double(kRange) * kRange);
                const double expected = 255.0 * color * (kHeight / std::sqrt(squared)) * EngineLightAttenuation(t);
                const size_t i = (size_t(y) * kDeferredFrameSize + x) * 4;
                if (lit[i] >= 254)
                    continue;
                for (size_t k = 0; k < 3; ++k)
                {
                    const int difference = std::abs(int(lit[i + k]) - int(unlit[i + k]) - int(std::lround(expected)));
                    if (difference > worst)
                    {
                        worst = difference;
                        worstPixel = y * kDeferredFrameSize + x;
                    }
                }
                ++checked;
                fading += t >= 0.64 && t < 1.0 && expected > 10.0 ? 1 : 0;
                beyond += t > 1.0 ? 1 : 0;
            }
        EXPECT_LE(worst, c.tolerance) << "at pixel " << worstPixel;
        EXPECT_GT(checked, kDeferredFrameSize * kDeferredFrameSize * 9 / 10) << "the lamp saturates no more than a few pixels";
        EXPECT_GT(fading, kDeferredFrameSize * 4) << "the fade to nothing lies in the frame";
        EXPECT_GT(beyond, kDeferredFrameSize) << "the corners lie past the range";
    }
}

// A light's shadows made of the kind given.
void SetShadowType(Light& light, int shadowType)
{
    light.EditSharedData().shadowType = shadowType;
    light.NotifyChanged();
    light.RefreshDerivedState();
}

// The lamp raised above the cube's left, reaching the ground to the cube's right, and
// casting shadows of the kind asked for; the sun casts none unless asked to keep its own.
void RaiseTheLampWithShadows(Light& light, int shadowType, bool sunShadows = false)
{
    const std::string name = light.GetGameObject()->GetName();
    if (name == "Sun" && !sunShadows)
        SetShadowType(light, 0);
    if (name != "Lamp")
        return;
    light.GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(-2.0f, 1.5f, -0.5f));
    light.SetRange(20.0f);
    SetShadowType(light, shadowType);
}

// The lamp's shadow of the cube on the ground, hard and soft, in LDR and HDR: drawn
// deferred the lamp compares each pixel's distance with the one its cube map holds, which
// the cube's shadow caster wrote face by face, and the frame matches the forward frame,
// whose pass for further lights samples the same cube. The light pre-pass shadows the
// lamp alike, and the sun too with its screen-space shadows. The lamp's shadow is really
// there: with the lamp's shadows off part of the ground is lit brighter, and nowhere darker.
TEST_F(DeferredShadingGLESTest, TheShadowedLampDrawnDeferredCastsTheCubesShadowAsTheForwardPassDoes)
{
    const struct
    {
        const char* name;
        int shadowType;
        bool hdr;
        int path;
        bool sunShadows;
    } cases[] = {
        {"HardShadowedLamp", 1, false, kRenderPathDeferredShading, false},
        {"SoftShadowedLamp", 2, false, kRenderPathDeferredShading, false},
        {"HDRSoftShadowedLamp", 2, true, kRenderPathDeferredShading, false},
        {"LightPrePassShadowedLampAndSun", 2, false, kRenderPathLightPrePass, true},
        {"LightPrePassHDRShadowedLampAndSun", 1, true, kRenderPathLightPrePass, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Shadows = true;
        m_HDR = c.hdr;
        Light* lamp = nullptr;
        CompareUnderLights({"Sun", "Lamp"}, c.name, [&](Light& light) {
            RaiseTheLampWithShadows(light, c.shadowType, c.sunShadows);
            if (std::string(light.GetGameObject()->GetName()) == "Lamp")
                lamp = &light;
        }, c.path);
        ASSERT_NE(lamp, nullptr);
        const std::vector<uint8_t> shadowed = RenderOnPath(c.path, (std::string(c.name) + "Again.png").c_str());
        SetShadowType(*lamp, 0);
        const std::vector<uint8_t> unshadowed = RenderOnPath(c.path, (std::string(c.name) + "Off.png").c_str());
        int darkened = 0, brightened = 0;
        for (size_t i = 0; i < shadowed.size(); i += 4)
            for (size_t channel = 0; channel < 3; ++channel)
            {
                darkened += int(unshadowed[i + channel]) - int(shadowed[i + channel]) > 30 ? 1 : 0;
                brightened += int(shadowed[i + channel]) - int(unshadowed[i + channel]) > kLightBufferTolerance ? 1 : 0;
            }
        EXPECT_GT(darkened, kDeferredFrameSize * kDeferredFrameSize / 50) << "the cube's shadow darkens the ground";
        EXPECT_EQ(brightened, 0) << "a shadow only takes light away";
        ReleaseBeforeEngineCleanup();
        m_Objects.clear();
        m_Target = 0;
    }
}

// The light pre-pass: the cube's normals into a pooled buffer, the sun and the lamp's
// volume lit white from them into the light buffer, then the cube's final pass into the
// camera's own target multiplies that light by its albedo over the depth the normals pass
// wrote; in LDR and in HDR the frame matches the forward frame, so both passes drew the
// cube's near faces whichever target each had.
TEST_F(DeferredShadingGLESTest, TheLightPrePassDrawsTheLitCubeAsTheForwardPassDoes)
{
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_HDR = hdr;
        CompareUnderLights({"Sun", "Lamp"}, hdr ? "LightPrePassHDR" : "LightPrePass", nullptr, kRenderPathLightPrePass);
        m_Camera->SetRenderingPath(kRenderPathLightPrePass);
        EXPECT_EQ(m_Camera->CalculateRenderingPath(), kRenderPathLightPrePass) << "the device keeps the light pre-pass";
        ReleaseBeforeEngineCleanup();
        m_Objects.clear();
        m_Target = 0;
    }
}

// The cube made a little glossy, under no light but the ambient, with a probe whose box
// reaches over the cube's right half (world x from 0) and whose cube map is one colour.
// The deferred frame with the probe differs from the frame without it by the specular
// colour times the probe's colour wherever the box holds the cube's surface, and nowhere
// else; the box is drawn marked in the stencil (in front of the camera), from its back
// faces (around the camera) and as a screen quad (reaching past the far plane).
TEST_F(DeferredShadingGLESTest, AReflectionProbeAddsItsReflectionOnlyInsideItsBox)
{
    const struct
    {
        const char* name;
        Vector3f center, size;
    } cases[] = {
        {"InFrontOfTheCamera", Vector3f(1.5f, 0.0f, 0.0f), Vector3f(3.0f, 3.0f, 3.0f)},
        {"AroundTheCamera", Vector3f(1.5f, 1.0f, -1.5f), Vector3f(3.0f, 6.0f, 7.0f)},
        {"PastTheFarPlane", Vector3f(100.0f, 0.0f, 0.0f), Vector3f(200.0f, 400.0f, 400.0f)},
    };
    const ColorRGBAf specular(0.25f, 0.25f, 0.25f, 0.0f), probeColor(0.8f, 0.4f, 0.2f, 1.0f);
    const int expected[3] = {int(std::lround(255 * specular.r * probeColor.r)), int(std::lround(255 * specular.g * probeColor.g)),
                             int(std::lround(255 * specular.b * probeColor.b))};
    ASSERT_NO_FATAL_FAILURE(PrepareScene({}));
    Renderer* cube = FindCubeRenderer();
    ASSERT_NE(cube, nullptr);
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(cube->GetMaterialID(0)));
    ASSERT_NE(material, nullptr);
    material->SetColor(GetPropertyNameID("_SpecColor"), specular);
    const std::vector<uint8_t> without = RenderOnPath(kRenderPathDeferredShading, "DeferredReflectionsWithoutProbe.png");

    RenderTexture* texture = NewObject<RenderTexture>();
    m_Objects.push_back(texture->GetInstanceID());
    texture->ResetToDefaults();
    texture->SetWidth(4);
    texture->SetHeight(4);
    texture->SetDimension(kTexDimCUBE);
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(texture->Create());
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(texture, 0, face);
        m_Device->Clear(kGfxClearColor, probeColor, 1.0f, 0);
    }
    RenderTexture::SetActive(nullptr);
    GameObject* gameObject = NewObject<GameObject>();
    m_Objects.push_back(gameObject->GetInstanceID());
    gameObject->ResetToDefaults();
    gameObject->SetName("Probe");
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    ReflectionProbe* probe = NewObject<ReflectionProbe>();
    probe->ResetToDefaults();
    probe->SetMode(kReflectionProbeCustom);
    probe->SetCustomBakedTextureID(texture->GetInstanceID());
    probe->SetBlendDistance(0.0f);
    gameObject->AppendComponent(probe);
    gameObject->SetActive(true);
    ASSERT_NE(GetReflectionProbes(), nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        transform->SetPosition(c.center);
        probe->SetBoxSize(c.size);
        GetReflectionProbes()->UpdateCullingData();
        const std::vector<uint8_t> with = RenderOnPath(kRenderPathDeferredShading, (std::string("DeferredReflections") + c.name + ".png").c_str());
        int reflecting = 0, unchanged = 0, wrong = 0, firstWrong = -1;
        for (size_t i = 0; i < with.size(); i += 4)
        {
            bool same = true, reflected = true;
            for (size_t k = 0; k < 3; ++k)
            {
                const int difference = int(with[i + k]) - int(without[i + k]);
                same = same && std::abs(difference) <= kLightBufferTolerance;
                reflected = reflected && std::abs(difference - expected[k]) <= kLightBufferTolerance;
            }
            const bool background = without[i] == 51 && without[i + 1] == 102 && without[i + 2] == 153;
            reflecting += reflected && !background ? 1 : 0;
            unchanged += same && !background ? 1 : 0;
            if ((!same && !reflected) || (background && !same))
            {
                ++wrong;
                firstWrong = firstWrong < 0 ? int(i / 4) : firstWrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "first at pixel " << firstWrong;
        EXPECT_GT(reflecting, kDeferredFrameSize * kDeferredFrameSize / 20) << "the cube's right half reflects the probe";
        EXPECT_GT(unchanged, kDeferredFrameSize * kDeferredFrameSize / 40) << "its left half lies outside the box";
        const size_t centre = (size_t(kDeferredFrameSize / 2) * kDeferredFrameSize + kDeferredFrameSize / 2) * 4;
        EXPECT_NEAR(int(with[centre]) - int(without[centre]), expected[0], kLightBufferTolerance) << "the frame's centre lies right of x = 0";
    }
}

// OpenGL ES cannot read a stencil buffer back, so each reference value is read through a
// stencil-tested full-screen triangle of a plain white shader: the pixels it covers are
// those whose stencil equals the value. After the deferred frame the cube's pixels carry
// the G-buffer mark with the "not lightmapped, probe mode below 2" bit (192) and no layer
// bits (the sun lights every layer), the background none, and no light's scratch bit is
// left behind.
TEST_F(DeferredShadingGLESTest, TheGBufferPassMarksTheCubesPixelsInTheStencil)
{
    ASSERT_NO_FATAL_FAILURE(PrepareScene({"Sun"}));
    const std::vector<uint8_t> frame = RenderOnPath(kRenderPathDeferredShading, "DeferredShadingStencilFrame.png");
    std::vector<bool> cube(frame.size() / 4);
    int cubePixels = 0;
    for (size_t i = 0; i < cube.size(); ++i)
    {
        cube[i] = !(frame[i * 4] == 51 && frame[i * 4 + 1] == 102 && frame[i * 4 + 2] == 153);
        cubePixels += cube[i] ? 1 : 0;
    }
    ASSERT_GT(cubePixels, kDeferredFrameSize * kDeferredFrameSize / 20);

    // The target is still bound from the read; the test draws on it with the driver alone
    // and reads it back through the device.
    ApiLayerGLES& api = static_cast<GfxDeviceGLES*>(m_Device)->GetApi();
    const char* const vertexSource = R"(#version 300 es
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
)";
    const char* const fragmentSource = R"(#version 300 es
precision mediump float;
out vec4 result;
void main() { result = vec4(1.0); }
)";
    GLuint program = api.glCreateProgram();
    for (const auto& [stage, text] : {std::make_pair(int(kGlslStageVertex), vertexSource), std::make_pair(int(kGlslStageFragment), fragmentSource)})
    {
        GLuint shader = CompileGlslShader(api, stage, text);
        ASSERT_TRUE(CheckGlslCompileStatus(api, shader)) << text;
        api.glAttachShader(program, shader);
        DeleteGlslShader(api, shader);
    }
    api.glBindAttribLocation(program, 0, "in_POSITION0");
    api.glLinkProgram(program);
    ASSERT_TRUE(CheckGlslLinkStatus(api, program));
    api.UseProgram(program);
    GLESContextObject vertexArray = api.GenVertexArray();
    api.BindVertexArray(vertexArray);
    const float corners[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    GLuint vertices = api.CreateBuffer(kGLESBufferVertex, GLsizeiptr(sizeof(corners)), corners, GL_STATIC_DRAW);
    api.SetVertexAttribute(0, vertices, 0, 4, 16, 0);
    // The new vertex array starts with every attribute off, whatever the cache believes.
    api.glEnableVertexAttribArray(0);
    api.glDisable(GL_CULL_FACE);
    api.glDisable(GL_DEPTH_TEST);
    api.glDisable(GL_BLEND);
    api.glDisable(GL_SCISSOR_TEST);
    api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.glViewport(0, 0, kDeferredFrameSize, kDeferredFrameSize);
    api.glStencilMask(0);
    api.glStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);

    // Reference -1 draws without the stencil test: the triangle covers the whole frame.
    const struct
    {
        int reference;
        bool onCube, onBackground;
    } cases[] = {{-1, true, true}, {192, true, false}, {0, false, true}, {128, false, false}, {208, false, false}, {64, false, false}};
    for (const auto& c : cases)
    {
        api.glClearColor(0, 0, 0, 0);
        api.glClear(GL_COLOR_BUFFER_BIT);
        if (c.reference < 0)
            api.glDisable(GL_STENCIL_TEST);
        else
            api.glEnable(GL_STENCIL_TEST);
        api.glStencilFuncSeparate(GL_FRONT_AND_BACK, GL_EQUAL, c.reference, 0xFF);
        api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
        EXPECT_TRUE(GLES_CHECK(api, "stencil-tested draw"));
        std::vector<uint8_t> pixels(frame.size(), 0xCD);
        ImageReference image(kDeferredFrameSize, kDeferredFrameSize, kDeferredFrameSize * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kDeferredFrameSize, kDeferredFrameSize));
        int wrong = 0, firstWrong = -1;
        for (size_t i = 0; i < cube.size(); ++i)
        {
            const bool expected = cube[i] ? c.onCube : c.onBackground;
            if ((pixels[i * 4] == 255) != expected)
            {
                ++wrong;
                firstWrong = firstWrong < 0 ? int(i) : firstWrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "reference " << c.reference << ", first at pixel " << firstWrong;
    }

    api.glDisable(GL_STENCIL_TEST);
    api.glStencilMask(0xFF);
    api.DisableVertexAttribute(0);
    api.BindVertexArray(GLESContextObject{0, api.GetContextHandle()});
    api.DeleteVertexArray(vertexArray);
    api.DeleteBuffer(vertices);
    api.UseProgram(0);
    DeleteGlslProgram(api, program);
    // The device's cached state no longer matches what the driver has.
    m_Device->InvalidateState();
}

void DeferredShadingGLESTest::CompareUnderLights(const std::vector<std::string>& lightsOn, const std::string& name, const std::function<void(Light&)>& change,
                                                 int path)
{
    ASSERT_NO_FATAL_FAILURE(PrepareScene(lightsOn, change));
    const std::vector<uint8_t> deferred = RenderOnPath(path, ("DeferredShadingDeferred" + name + ".png").c_str());
    const std::vector<uint8_t> forward = RenderOnPath(kRenderPathForward, ("DeferredShadingForward" + name + ".png").c_str());

    int differing = 0, cubePixels = 0, worst = 0;
    for (size_t i = 0; i < forward.size(); i += 4)
    {
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(forward[i + c]) - int(deferred[i + c])));
        worst = std::max(worst, difference);
        differing += difference > kLightBufferTolerance ? 1 : 0;
        // The background is (51, 102, 153); the cube is lit warm white and orange.
        cubePixels += forward[i] > 120 ? 1 : 0;
    }
    EXPECT_GT(cubePixels, kDeferredFrameSize * kDeferredFrameSize / 20) << "the cube fills part of the frame";
    EXPECT_EQ(differing, 0) << "the largest difference is " << worst;
}

void DeferredShadingGLESTest::PrepareScene(const std::vector<std::string>& lightsOn, const std::function<void(Light&)>& change)
{
    const std::string data = std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data";
    ASSERT_TRUE(PlayerLoadFirstScene(data.c_str()));

    // Only the cube (and the ground it shadows) and the named lights take part: every other
    // renderer and light is switched off, and without m_Shadows nothing casts a shadow.
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), found, true);
    bool cube = false;
    for (Object* object : found)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        const std::string name = renderer.GetGameObject()->GetName();
        const bool isCube = name == "Cube";
        cube = cube || isCube;
        renderer.SetEnabled(isCube || (m_Shadows && name == "Ground"));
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
    if (!m_Shadows)
    {
        for (QualitySetting& level : GetQualitySettings().GetLevels())
            level.shadows = 0;
        GetQualitySettings().ApplySettings();
    }
    found.clear();
    Object::FindAllDerivedObjects(Camera::GetTypeStatic(), found, true);
    ASSERT_EQ(found.size(), 1u);
    m_Camera = static_cast<Camera*>(found[0]);

    RenderTexture* target = NewObject<RenderTexture>();
    m_Target = target->GetInstanceID();
    target->ResetToDefaults();
    target->SetWidth(kDeferredFrameSize);
    target->SetHeight(kDeferredFrameSize);
    if (m_HDR)
        target->SetFormat(kHalfFloatTargetFormat);
    target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(target->Create());
    // Bound once as a render texture before the camera binds its surfaces as buffers.
    RenderTexture::SetActive(target);
    if (m_HDR)
        m_Camera->SetTargetTexture(target);
    else
        m_Camera->SetTargetBuffers(RenderSurfaceHandle(target->GetColorSurface()), RenderSurfaceHandle(target->GetDepthSurface()));
    m_Camera->SetHDR(m_HDR);
    // The software rasteriser renders four targets at once; its caps leave both deferred
    // paths out only for want of the shader-level flags the phones report.
    GetGraphicsCaps().hasDeferredFinishSecond = true;
    GetGraphicsCaps().hasDeferredFinishFirst = true;
    m_Camera->SetAllowMSAA(false);
}
} // namespace
