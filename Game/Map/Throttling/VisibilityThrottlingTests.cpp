// The visibility-throttled decorations: the slots each class hands out, the visible band
// with its slow-down far outside the view, the offset pushed while visible, always, or in
// the second after a camera change, the animator switched off and on with what another
// script did to it, and the applier's own or shared material.

#include "Game/Map/Throttling/VisibilityThrottling.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace
{
using Game::Map::OffscreenAnimatorDisabler;
using Game::Map::VisibilityCheck;
using Game::Map::VisibleTextureOffset;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Fixture that puts fakes in place of the engine calls the decorations make and records what comes
// through them: offsets per material, enabled flags per behaviour, and counts of viewport tests
// and enable switches. The records are keyed by object address, so the objects are held by
// references here as well.
class ThrottlingTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // The slot counters belong to the classes, not to the components, so they are started over
        // for each test. Otherwise a slot would depend on the tests that ran before, and
        // expectations such as slot 10 for the eleventh component would fail.
        VisibleTextureOffset::ResetStatics();
        OffscreenAnimatorDisabler::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The view camera maps a world point to the same viewport point.
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](Object*, const Vector3f* world, int32_t, Vector3f* viewport) {
                ++m_ViewportTests;
                *viewport = *world;
            });
        m_Fakes->Add<Object*(Object*)>("NuvroEngine.Renderer::GetMaterial()", [this](Object* renderer) -> Object* { return m_OwnMaterials[renderer].Get(); });
        m_Fakes->Add<Object*(Object*)>("NuvroEngine.Renderer::GetSharedMaterial()", [this](Object* renderer) -> Object* { return m_SharedMaterials[renderer].Get(); });
        // Each push is appended, so the size of a list is the number of pushes to that material
        // and its last entry the latest offset.
        m_Fakes->Add<void(Object*, int32_t, const Vector2f*)>("NuvroEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,NuvroEngine.Vector2&)",
                                                             [this](Object* material, int32_t, const Vector2f* offset) { m_Offsets[material].push_back(*offset); });
        m_Fakes->Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String>) { return 7; }).Static();
        m_Fakes->Add<bool(Object*)>("NuvroEngine.Behaviour::get_enabled()", [this](Object* behaviour) { return m_Enabled[behaviour]; });
        // Only switches made through the engine call are counted. A test that writes m_Enabled
        // directly plays another script and leaves the count as it was.
        m_Fakes->Add<void(Object*, bool)>("NuvroEngine.Behaviour::set_enabled(System.Boolean)", [this](Object* behaviour, bool enabled) {
            m_Enabled[behaviour] = enabled;
            ++m_EnableSwitches;
        });
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [this] { return m_Playing; }).Static();

        // A component that finds no scene context pushes without a visibility test, so the context
        // and its touch camera must stand before a test makes its first component.
        m_Context = MakeContext();
        m_Camera = Make("Touch Camera")->AddComponent<Game::Map::TouchCameraController>();
        m_Camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Context->TouchCamera = m_Camera;
    }
    void TearDown() override
    {
        m_Context = nullptr;
        m_Camera = nullptr;
        m_OwnMaterials.clear();
        m_SharedMaterials.clear();
        MapSceneTest::TearDown();
        // Dropped last, so that engine calls made while the scene is torn down still reach a fake.
        m_Fakes.reset();
    }
    // Gives the renderer two different materials, so that the list an offset lands in shows
    // whether the own or the shared one was used.
    Ref<NuvroEngine::Renderer> MakeRenderer()
    {
        Ref<NuvroEngine::Renderer> renderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_OwnMaterials[renderer.Get()] = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_SharedMaterials[renderer.Get()] = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_Renderers.push_back(renderer);
        return renderer;
    }
    // An offset decoration at the viewport point, with a renderer of its own.
    Ref<VisibleTextureOffset> MakeOffset(Vector3 at)
    {
        Ref<NuvroEngine::GameObject> host = Make("Decoration");
        // Inactive until the fields are filled: the component's set-up takes a renderer from its
        // own game object when none is set, and it should find this one instead.
        host->SetActive(false);
        host->transform()->set_position(at);
        Ref<VisibleTextureOffset> offset = host->AddComponent<VisibleTextureOffset>();
        offset->targetRenderer = MakeRenderer();
        offset->offsetX = 0.25f;
        offset->offsetY = 0.5f;
        host->SetActive(true);
        return offset;
    }
    Ref<OffscreenAnimatorDisabler> MakeDisabler(Vector3 at)
    {
        Ref<NuvroEngine::GameObject> host = Make("Animated");
        host->transform()->set_position(at);
        Ref<OffscreenAnimatorDisabler> disabler = host->AddComponent<OffscreenAnimatorDisabler>();
        disabler->animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        // A behaviour without an entry reads as switched off. Without this line the first check of
        // a visible object would take the animator for one that another script had switched off
        // and mark the object culled.
        m_Enabled[disabler->animator.Get()] = true;
        m_KeptAnimators.push_back(disabler->animator);
        return disabler;
    }
    size_t Applied(const Ref<VisibleTextureOffset>& offset) { return m_Offsets[m_OwnMaterials[offset->targetRenderer.Get()].Get()].size(); }
    bool Enabled(const Ref<OffscreenAnimatorDisabler>& disabler) { return m_Enabled[disabler->animator.Get()]; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TouchCameraController> m_Camera;
    std::map<const Object*, Ref<NuvroEngine::Material>> m_OwnMaterials, m_SharedMaterials;
    std::vector<Ref<NuvroEngine::Renderer>> m_Renderers;
    std::map<const Object*, std::vector<Vector2f>> m_Offsets;
    std::map<const Object*, bool> m_Enabled;
    int m_ViewportTests = 0;
    int m_EnableSwitches = 0;
    bool m_Playing = true;
};

// Twenty components use up the 19 slots from 0 to 18, and the twentieth goes back to 2, as the
// cycle leaves out slots 0 and 1.
TEST_F(ThrottlingTest, EachClassHandsOutSlotsZeroToEighteenThenTwoAgain)
{
    std::vector<int32_t> slots;
    for (int i = 0; i < 20; ++i)
        slots.push_back(MakeOffset(Vector3{0.5f, 0.5f, 1.0f})->updateSlot);
    std::vector<int32_t> expected;
    for (int32_t slot = 0; slot <= 18; ++slot)
        expected.push_back(slot);
    expected.push_back(2);
    EXPECT_EQ(expected, slots);
    EXPECT_EQ(0, MakeDisabler(Vector3{0.5f, 0.5f, 1.0f})->updateSlot) << "the other class counts on its own";
    EXPECT_EQ(1, MakeDisabler(Vector3{0.5f, 0.5f, 1.0f})->updateSlot);
}

TEST_F(ThrottlingTest, TheBandIncludesItsBoundsIgnoresDepthAndSlowsFarChecks)
{
    struct Case
    {
        Vector3 viewport;
        bool visible;
        float rate;
    };
    // With kFarFactor applied to each bound, the band from -0.5 to 1.5 has its far limits at -3
    // and 9. So 9.5 and -3.5 get the slow rate, 1.51 is hidden at the normal rate, and -3.0, right
    // on the limit, keeps 1 as well. The last case lies behind the camera.
    const Case cases[] = {
        {{1.5f, 1.5f, 5.0f}, true, 1.0f},    {{-0.5f, -0.5f, 5.0f}, true, 1.0f}, {{1.51f, 0.5f, 5.0f}, false, 1.0f},
        {{9.5f, 0.5f, 5.0f}, false, 3.0f},   {{0.5f, -3.5f, 5.0f}, false, 3.0f}, {{-3.0f, 0.5f, 5.0f}, false, 1.0f},
        {{0.5f, 0.5f, -20.0f}, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        float rate = 0.0f;
        EXPECT_EQ(c.visible, VisibilityCheck::IsVisible(*m_Camera->Camera, c.viewport, NuvroEngine::Vector2{-0.5f, 1.5f}, 3.0f, rate))
            << c.viewport.x << ", " << c.viewport.y;
        EXPECT_EQ(c.rate, rate) << c.viewport.x << ", " << c.viewport.y;
    }
}

TEST_F(ThrottlingTest, AVisibleOffsetIsPushedAndAHiddenOneOnlyInTheSecondAfterACameraChange)
{
    Ref<VisibleTextureOffset> shown = MakeOffset(Vector3{0.5f, 0.5f, 1.0f});
    // Second of its class, so slot 1: even at the slow rate its interval is 3 x 1 x 0.016 = 0.048
    // s, less than a frame of 0.1 s, so it is still due for a check in every frame.
    Ref<VisibleTextureOffset> away = MakeOffset(Vector3{9.5f, 0.5f, 1.0f});
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(3u, Applied(shown));
    EXPECT_EQ(0u, Applied(away));
    EXPECT_TRUE(away->hidden);
    EXPECT_EQ(3.0f, away->checkRate) << "far outside the view";
    const auto& offsets = m_Offsets[m_OwnMaterials[shown->targetRenderer.Get()].Get()];
    EXPECT_EQ(0.25f, offsets.back().x);
    EXPECT_EQ(0.5f, offsets.back().y);

    m_Camera->RaiseChanged();
    for (int frame = 0; frame < 9; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(9u, Applied(away)) << "every frame of the second after the change";
    // Comes 0.9 s after the first change. If the first window still ended on its own schedule, the
    // pushes would stop early in the next nine frames and the count would fall short of 18.
    m_Camera->RaiseChanged();
    for (int frame = 0; frame < 9; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(18u, Applied(away)) << "a second change starts the second again";
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    // By now 1.3 s have passed since the second change. The count is read and not fixed in
    // advance, which leaves open whether the frame at the very end of the second still pushes.
    const size_t afterWindow = Applied(away);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(afterWindow, Applied(away)) << "the window has closed";

    away->gameObject()->SetActive(false);
    EXPECT_EQ(1u, m_Camera->m_Changed.Count()) << "disabling unsubscribes";
}

TEST_F(ThrottlingTest, AlwaysUpdateOrNoSceneContextPushesEveryFrameWithoutATest)
{
    Ref<VisibleTextureOffset> always = MakeOffset(Vector3{9.5f, 0.5f, 1.0f});
    always->alwaysUpdate = true;
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(2u, Applied(always));
    EXPECT_EQ(0, m_ViewportTests);

    Game::Map::GameContext::SetInstance(nullptr);
    Ref<VisibleTextureOffset> free = MakeOffset(Vector3{9.5f, 0.5f, 1.0f});
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(2u, Applied(free));
    EXPECT_EQ(0, m_ViewportTests);
}

TEST_F(ThrottlingTest, ChecksComeAtTheSlotsIntervalOfGameTime)
{
    std::vector<Ref<VisibleTextureOffset>> offsets;
    for (int i = 0; i < 11; ++i)
        offsets.push_back(MakeOffset(Vector3{0.5f, 0.5f, 1.0f}));
    // Slot 10 at rate 1: a check once more than 0.16 s have passed since the last.
    Ref<VisibleTextureOffset> tenth = offsets.back();
    ASSERT_EQ(10, tenth->updateSlot);
    m_Loop.Frame(0.1);
    // The test reads a changed lastCheckTime as the sign of a check. One frame later 0.1 s have
    // passed, below the interval of 1 x 10 x 0.016 = 0.16 s; two frames later it is 0.2 s, above
    // it.
    const float first = tenth->lastCheckTime;
    m_Loop.Frame(0.1);
    EXPECT_EQ(first, tenth->lastCheckTime) << "0.1 s is within the interval";
    m_Loop.Frame(0.1);
    EXPECT_LT(first, tenth->lastCheckTime);
}

TEST_F(ThrottlingTest, TheAnimatorFollowsTheViewAndWhatOthersDidToIt)
{
    // First of its class, so slot 0: the interval is 0 whatever the rate, and each frame below
    // brings a check, even after checkRate has gone up to 5.
    Ref<OffscreenAnimatorDisabler> disabler = MakeDisabler(Vector3{0.5f, 0.5f, 1.0f});
    m_Loop.Frame(0.1);
    EXPECT_TRUE(Enabled(disabler));
    EXPECT_FALSE(disabler->culled);

    disabler->transform()->set_position(Vector3{9.5f, 0.5f, 1.0f});
    m_Loop.Frame(0.1);
    EXPECT_FALSE(Enabled(disabler));
    EXPECT_TRUE(disabler->culled);
    EXPECT_EQ(5.0f, disabler->checkRate);

    disabler->transform()->set_position(Vector3{0.5f, 0.5f, 1.0f});
    m_Loop.Frame(0.1);
    EXPECT_TRUE(Enabled(disabler));
    EXPECT_FALSE(disabler->culled);

    // Another script switches it off while it is visible: the check that sees it marks
    // it culled, the next one switches it on.
    m_Enabled[disabler->animator.Get()] = false;
    m_Loop.Frame(0.1);
    EXPECT_TRUE(disabler->culled);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(Enabled(disabler));
    EXPECT_FALSE(disabler->culled);

    // Another script switches it on while it is culled: the check takes that as shown,
    // and the next one switches it off again.
    disabler->transform()->set_position(Vector3{5.0f, 0.5f, 1.0f});
    m_Loop.Frame(0.1);
    ASSERT_TRUE(disabler->culled);
    m_Enabled[disabler->animator.Get()] = true;
    // Read after the direct write to m_Enabled. An unchanged count after the next check shows that
    // it corrected the culled flag without switching the animator.
    const int switches = m_EnableSwitches;
    m_Loop.Frame(0.1);
    EXPECT_FALSE(disabler->culled);
    EXPECT_EQ(switches, m_EnableSwitches);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(disabler->culled);
    EXPECT_FALSE(Enabled(disabler));
}

TEST_F(ThrottlingTest, TheApplierUsesTheOwnMaterialWhilePlayingAndTheSharedOneOtherwise)
{
    Ref<NuvroEngine::GameObject> host = Make("Scroller");
    host->SetActive(false);
    Ref<Game::Map::TextureOffsetApplier> applier = host->AddComponent<Game::Map::TextureOffsetApplier>();
    Ref<NuvroEngine::Renderer> renderer = MakeRenderer();
    applier->targetRenderer = renderer;
    applier->offsetX = 0.75f;
    host->SetActive(true);
    m_Loop.Frame(0.1);
    EXPECT_EQ(1u, m_Offsets[m_OwnMaterials[renderer.Get()].Get()].size());
    // Changed between two frames of the same component, so the test also shows that the material
    // is chosen at each push and not once at set-up.
    m_Playing = false;
    m_Loop.Frame(0.1);
    EXPECT_EQ(1u, m_Offsets[m_SharedMaterials[renderer.Get()].Get()].size());
    EXPECT_EQ(0.75f, m_Offsets[m_SharedMaterials[renderer.Get()].Get()][0].x);
}
} // namespace
