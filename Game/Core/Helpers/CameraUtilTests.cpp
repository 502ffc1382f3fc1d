// The camera helpers over the rendering fakes and the engine's own frustum test: the
// camera found for an object through its layer, its renderer, a unit box and distance;
// points carried between cameras; the line-of-sight fade reversed midway; and the shader
// variant named from a material's keywords.

#include "Game/Core/Helpers/CameraUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::CameraUtil;
using Game::Core::FakeRenderingCalls;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The fake cameras take their view box and their position separately, so a test can place a camera
// near an object it does not show, or far from one it does.
class CameraUtilTest : public Game::Core::RenderingTest
{
protected:
    // A camera rendering the layers of the mask, showing the box around its centre.
    Ref<NuvroEngine::Camera> AddCamera(int32_t mask, Vector3 viewCenter, Vector3 position)
    {
        FakeRenderingCalls::CameraState state;
        state.cullingMask = mask;
        // One unit each way makes a view two units wide: a view centred on x = 10 misses the unit
        // box at the origin, and one centred on 0 misses the renderer at 10.
        state.viewMin = viewCenter - Vector3{1, 1, 1};
        state.viewMax = viewCenter + Vector3{1, 1, 1};
        return m_Rendering->AddCamera(state, position);
    }
    // An object at the position; with bounds, a renderer on a child of it has them.
    Ref<NuvroEngine::GameObject> MakeObject(int32_t layer, Vector3 position, const NuvroEngine::Bounds* bounds)
    {
        Ref<NuvroEngine::GameObject> object = Make("shown");
        object->set_layer(layer);
        object->transform()->set_position(position);
        if (bounds != nullptr)
        {
            // The renderer sits on a child so that the search has to go below the object itself.
            // Its bounds are set in the fake and do not follow from the child's transform.
            Ref<NuvroEngine::GameObject> child = Make("body");
            child->transform()->set_parent(object->transform());
            Ref<NuvroEngine::Renderer> renderer = child->AddComponent<NuvroEngine::MeshRenderer>();
            m_Rendering->Renderer(renderer.Get()).bounds = *bounds;
        }
        return object;
    }
};

TEST_F(CameraUtilTest, TheCameraForAnObjectGoesByLayerThenRendererThenBoxThenDistance)
{
    constexpr int32_t kLayer = 6;
    constexpr int32_t kMask = 1 << kLayer;
    const NuvroEngine::Bounds atTen{{10, 0, 0}, {0.5f, 0.5f, 0.5f}};
    struct Case
    {
        const char* what;
        std::vector<int32_t> masks;
        std::vector<Vector3> views;
        std::vector<Vector3> positions;
        bool withRenderer;
        int expected; // index of the camera, -1 for none
    };
    // Each row settles one step of the fallback. In the second, camera 0 stands 50 units away and
    // still wins, as distance plays no part once the renderer is seen. In the fourth, camera 0
    // shows the box at the origin but camera 1 shows the renderer and is chosen. In the sixth the
    // distances are 9, 3 and 4, so index 1 wins. The last has a renderer no camera sees, so both
    // fallbacks are passed through before the tie at 5.
    const Case cases[] = {
        {"no camera renders the layer", {1, 1 << 7}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, true, -1},
        {"two cameras show the renderer: the first", {kMask, kMask}, {{10, 0, 0}, {10, 0, 0}}, {{50, 0, 0}, {0, 0, 0}}, true, 0},
        {"a camera of another layer showing it is skipped", {1, kMask}, {{10, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, true, 1},
        {"the renderer before the box", {kMask, kMask}, {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, true, 1},
        {"no renderer: the box at the position", {kMask, kMask}, {{30, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, false, 1},
        {"outside every frustum: the nearest", {kMask, kMask, kMask}, {{30, 0, 0}, {30, 0, 0}, {30, 0, 0}}, {{0, 9, 0}, {0, 3, 0}, {0, -4, 0}}, false, 1},
        {"equal distances: the earlier", {kMask, kMask}, {{30, 0, 0}, {30, 0, 0}}, {{0, 5, 0}, {0, -5, 0}}, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The search runs over all enabled cameras, so those of the previous row must go first.
        m_Rendering->ClearCameras();
        std::vector<Ref<NuvroEngine::Camera>> cameras;
        for (size_t i = 0; i < c.masks.size(); ++i)
            cameras.push_back(AddCamera(c.masks[i], c.views[i], c.positions[i]));
        // The renderer's bounds lie at x = 10, the object's position at the origin.
        Ref<NuvroEngine::GameObject> object = MakeObject(kLayer, {0, 0, 0}, c.withRenderer ? &atTen : nullptr);
        Ref<NuvroEngine::Camera> found;
        // An empty text stands for no script exception; a raised one fails this row under its
        // trace name.
        EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { found = CameraUtil::FindCameraFor(object); }));
        EXPECT_EQ(c.expected < 0 ? nullptr : cameras[static_cast<size_t>(c.expected)].Get(), found.Get());
    }
}

TEST_F(CameraUtilTest, APointKeepsItsScreenPositionAndDepthAcrossCameras)
{
    // The fake projects by scale and offset. For the point below, x is 1.3 * 100 + 500 = 630, y is
    // -2.7 * 100 + 500 = 230 and the depth is 4.1 + 10 = 14.1.
    FakeRenderingCalls::CameraState world;
    world.screenScale = {100, 100, 1};
    world.screenOffset = {500, 500, 10};
    FakeRenderingCalls::CameraState hud;
    hud.screenScale = {50, 50, 1};
    hud.screenOffset = {0, 0, 0};
    Ref<NuvroEngine::Camera> worldCamera = m_Rendering->AddCamera(world, {0, 0, -10});
    Ref<NuvroEngine::Camera> hudCamera = m_Rendering->AddCamera(hud, {0, 0, -10});

    const Vector3 point{1.3f, -2.7f, 4.1f};
    // Using one camera for both sides must undo the projection; the tolerance covers only float
    // rounding.
    const Vector3 same = CameraUtil::ConvertPoint(worldCamera, worldCamera, point);
    EXPECT_NEAR(point.x, same.x, 1e-4f);
    EXPECT_NEAR(point.y, same.y, 1e-4f);
    EXPECT_NEAR(point.z, same.z, 1e-4f);
    // Screen (630, 230, 14.1) seen by the interface camera.
    const Vector3 converted = CameraUtil::ConvertPoint(worldCamera, hudCamera, point);
    // The second camera divides by its own scale: 630 / 50 = 12.6 and 230 / 50 = 4.6, with the
    // depth kept at 14.1.
    EXPECT_NEAR(12.6f, converted.x, 1e-3f);
    EXPECT_NEAR(4.6f, converted.y, 1e-3f);
    EXPECT_NEAR(14.1f, converted.z, 1e-3f);

    LogCapture log;
    const Vector3 kept = CameraUtil::ConvertPoint(worldCamera, nullptr, point);
    // Compared exactly, because a point given back must not have passed through any projection.
    EXPECT_EQ(point, kept);
    // Stops the test when nothing was logged, since the failure message below reads the first
    // record.
    ASSERT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains(std::string(CameraUtil::kConvertErrorStart) + "Camera 1 (NuvroEngine.Camera)" + CameraUtil::kConvertErrorMiddle + "null" +
                             CameraUtil::kConvertErrorEnd))
        << log.Records()[0].message;
}

TEST_F(CameraUtilTest, AFadeReversedMidwayContinuesFromTheAlphaItReached)
{
    RegisterQuaternionInternalCalls();
    // The loop's first frame has a fixed step of its own; the fade starts after it.
    m_Loop.Frame(0.1);
    FakeRenderingCalls::CameraState state;
    state.viewMin = {-5, -5, -10};
    state.viewMax = {5, 5, 10};
    Ref<NuvroEngine::Camera> camera = m_Rendering->AddCamera(state, {0, 0, -10});
    Ref<NuvroEngine::GameObject> roof = Make("roof");
    // The roof stays inactive while it is put together, so the camera and material are in place
    // before Awake and Start run.
    roof->SetActive(false);
    Ref<NuvroEngine::Renderer> renderer = roof->AddComponent<NuvroEngine::MeshRenderer>();
    Ref<NuvroEngine::Material> material = m_Rendering->NewMaterial(nullptr);
    m_Rendering->Renderer(renderer.Get()).material = material;
    Ref<Game::Core::RaycastAlphaFade> fade = roof->AddComponent<Game::Core::RaycastAlphaFade>();
    fade->viewCamera = camera;
    roof->SetActive(true);
    EXPECT_FLOAT_EQ(0.5f, fade->fadeDuration);
    EXPECT_FLOAT_EQ(0.5f, fade->elapsed) << "no fade runs at first";

    // A hit whose normal is the roof's down vector hides it.
    NuvroEngine::RaycastHit underside{};
    // The roof is not rotated, so its down vector is (0, -1, 0), equal to this normal.
    underside.m_Normal = {0, -1, 0};
    m_Rendering->SetRayHits({underside});
    const auto alpha = [&] { return m_Rendering->Material(material.Get()).color.a; };
    // The new direction turns the elapsed 0.5 into 0, and the frame adds 0.1: a fifth of the way
    // from 1 to 0 is 0.8.
    m_Loop.Frame(0.1);
    EXPECT_NEAR(0.8f, alpha(), 1e-4f);
    m_Loop.Frame(0.1);
    EXPECT_NEAR(0.2f, fade->elapsed, 1e-4f);
    EXPECT_NEAR(0.6f, alpha(), 1e-4f);
    // Guards the read of the last ray, which is undefined on an empty list.
    ASSERT_FALSE(m_Rendering->Rays().empty());
    EXPECT_EQ((Vector3{0, 0, 1}), m_Rendering->Rays().back().m_Direction) << "through the middle of the view";

    // The sight clears: the fade in picks up at 0.3 of 0.5, alpha 0.6, and is whole 0.2 s later.
    m_Rendering->SetRayHits({});
    // Reversing at 0.2 gives 0.5 - 0.2 = 0.3, and the frame brings it to 0.4, so the alpha is 0.4
    // / 0.5 = 0.8 on the way up.
    m_Loop.Frame(0.1);
    EXPECT_NEAR(0.4f, fade->elapsed, 1e-4f);
    EXPECT_NEAR(0.8f, alpha(), 1e-4f);
    m_Loop.Frame(0.1);
    EXPECT_NEAR(1.0f, alpha(), 1e-4f);
    // The elapsed time is back at the duration, the same resting state as before the first hit.
    EXPECT_FLOAT_EQ(0.5f, fade->elapsed);
}

TEST_F(CameraUtilTest, TheShaderVariantIsNamedByTheTagsOfTheMatchedGroups)
{
    using Finder = Game::Core::ShaderVariantFinder;
    struct Case
    {
        const char* shaderName;
        std::vector<std::string> keywords;
        std::string expected;
    };
    // The rows cover the marker in capitals, keywords given against the table's order, two
    // keywords of one group repeating the tag, an unlisted keyword being passed over, and a
    // lower-case keyword that matches nothing.
    const Case cases[] = {
        {"Game/Lit", {}, "Nuvro/Mobile/Lit"},
        {"Game/UNLIT Sprite", {}, "Nuvro/Mobile/Unlit"},
        {"Game/Lit", {"FOG_ON", "RIM_SOFT"}, "Nuvro/Variants/Mobile/Lit Rim Fog"},
        {"Game/Lit", {"RIM_ON", "RIM_SOFT", "OTHER"}, "Nuvro/Variants/Mobile/Lit Rim Rim"},
        {"Game/Unlit", {"OUTLINE_ON", "TINT_ON"}, "Nuvro/Variants/Mobile/Unlit Tint Outline"},
        {"Game/Lit", {"rim_on"}, "Nuvro/Mobile/Lit"},
    };
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::Material> material = m_Rendering->NewMaterial(nullptr);
        m_Rendering->Material(material.Get()).shader = m_Rendering->NewShader(c.shaderName);
        m_Rendering->Material(material.Get()).keywords = c.keywords;
        EXPECT_EQ(c.expected, Finder::VariantName(material)->ToUtf8()) << c.shaderName;
    }
    // Registers the plain name only, so the search succeeds without keywords and finds nothing
    // once GLOW_ON changes the name.
    Ref<NuvroEngine::Shader> variant = m_Rendering->NewShader("Nuvro/Mobile/Lit");
    Ref<NuvroEngine::Material> plain = m_Rendering->NewMaterial(nullptr);
    EXPECT_EQ(variant.Get(), Finder::FindVariant(plain).Get()) << "a material without a shader starts lit";
    m_Rendering->Material(plain.Get()).keywords = {"GLOW_ON"};
    EXPECT_EQ(nullptr, Finder::FindVariant(plain).Get());
    // The recorded search shows that the null came from an unregistered name and that the name
    // itself was built correctly.
    EXPECT_EQ("Nuvro/Variants/Mobile/Lit Glow", m_Rendering->ShaderSearches().back());
}
} // namespace
