// The view-obstruction fader against real colliders: which obstacles on the ray fade,
// a fade back dropped when the obstacle returns, restoring everything mid-fade, and a
// destroyed or missing target taken as the middle of the screen.

#include "Game/Map/Navigation/ViewObstructionFader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Game/Core/Helpers/MaterialRestorer.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Navigation/TestMapPhysics.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace
{
using Game::Map::ViewObstructionFader;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// The NameToLayer fake answers this index for the fader's own layer name and -1 for other names.
// AddObstacle uses it by default, so a box made with another index lies off the layer the fader
// asks for.
constexpr int32_t kObstructionLayerIndex = 9;

// The camera stands at z = -10 and looks along +z: a world point (x, y, z) is the screen
// point (500 + 100 x, 500 + 100 y), and the ray through a screen point runs back along
// +z from the camera's plane. The screen is 1000 by 1000, so its middle is the z axis.
class FaderBaseTest : public Game::Map::MapSceneTest
{
protected:
    // AddObstacle puts a MeshRenderer on its box and holds it as a Renderer, so both classes are
    // registered, after those of the base fixture.
    void RegisterMoreTestClasses() override
    {
        MapSceneTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
};

// Replaces the camera, screen, layer, shader, material and renderer calls with handlers that work
// on the maps below. The tests move the target, run frames and then read from those maps what the
// fader did to the materials.
class ViewObstructionFaderTest : public Game::Map::WithMapPhysics<FaderBaseTest>
{
protected:
    // An entry comes into being at its first lookup, so a material nobody has written to reads as
    // opaque white with no shader.
    struct MaterialState
    {
        ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
        Object* shader = nullptr;
    };

    void SetUp() override
    {
        WithMapPhysics::SetUp();
        Tweening::TweenHost::EnsureDriver();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // With a target at (3, 0, 10) this gives the screen point (800, 500) and a depth of 20.
        Fake<CameraCalls::WorldToScreenPoint_Injected>([](Object*, const Vector3f* world, int32_t, Vector3f* screen) {
            *screen = Vector3f(500.0f + 100.0f * world->x, 500.0f + 100.0f * world->y, world->z + 10.0f);
        });
        // The inverse of the projection above: (800, 500) gives a ray from (3, 0, -10) along +z,
        // which misses boxes standing at x = 0. The fields are written through the runtime's Ray
        // type, so both Ray types must share one layout.
        Fake<CameraCalls::ScreenPointToRay_Injected>([](Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
            auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
            out->m_Origin = {(screen->x - 500.0f) / 100.0f, (screen->y - 500.0f) / 100.0f, -10.0f};
            out->m_Direction = {0.0f, 0.0f, 1.0f};
        });
        Fake<ScreenCalls::get_width>([] { return 1000; });
        Fake<ScreenCalls::get_height>([] { return 1000; });
        Fake<LayerMaskCalls::NameToLayer>([](Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == ViewObstructionFader::kObstructionLayer ? kObstructionLayerIndex : -1;
        }).Static();
        // Property names all get one id, and the colour handlers ignore it, so a material has a
        // single colour here.
        Fake<ShaderCalls::PropertyToID>([](Ref<System::String>) { return 7; }).Static();
        Fake<MaterialCalls::GetColorImpl_Injected>([this](Object* self, int32_t, ColorRGBAf* color) { *color = m_Materials[self].color; });
        Fake<MaterialCalls::SetColorImpl_Injected>([this](Object* self, int32_t, const ColorRGBAf* color) { m_Materials[self].color = *color; });
        Fake<MaterialCalls::set_shader>([this](Object* self, Object* shader) { m_Materials[self].shader = shader; });
        // The renderer's own copy is made on first access and dropped when a shared
        // material is set, as the engine does.
        Fake<RendererCalls::GetMaterial>([this](Object* self) -> Object* {
            // A reference to the map's slot, so that the assignment below stores the copy for
            // later calls.
            Ref<NuvroEngine::Material>& own = m_Own[self];
            if (own == nullptr)
            {
                own = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
                // A second reference keeps the copy in existence after SetMaterial clears the
                // slot. m_Materials is keyed by address, and a test may still read the colour of a
                // copy that its renderer has dropped.
                m_Kept.push_back(own);
            }
            return own.Get();
        });
        Fake<RendererCalls::GetSharedMaterial>([this](Object* self) -> Object* { return m_Shared[self].Get(); });
        Fake<RendererCalls::SetMaterial>([this](Object* self, Object* material) {
            m_Shared[self] = Ref<NuvroEngine::Material>(static_cast<NuvroEngine::Material*>(material));
            m_Own[self] = nullptr;
            // AddObstacle writes m_Shared directly, so the count starts at 0 and rises only when a
            // material is put back through the renderer.
            ++m_SharedSets[self];
        });

        m_FadeShader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
        m_CameraObject = Make("Map camera");
        // Inactive while the component is added and its camera, shader and target are filled in,
        // so the fader first becomes active with all of them set.
        m_CameraObject->SetActive(false);
        m_Fader = m_CameraObject->AddComponent<ViewObstructionFader>();
        m_Fader->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Fader->fadeShader = m_FadeShader;
        m_Target = Make("Marker");
        // Through the holder the scene context keeps.
        Ref<Game::Map::OccluderFader> holder = m_Fader;
        holder->AddTarget(m_Target->transform());
        holder->AddTarget(m_Target->transform());
        EXPECT_EQ(1, m_Fader->targets->Count()) << "a target is tracked once";
        m_CameraObject->SetActive(true);
    }
    // The scene is torn down while the fakes and their maps still exist, so a renderer or material
    // call made on the way still finds its handler. The fakes go last because their handlers use
    // the maps.
    void TearDown() override
    {
        m_Fader = nullptr;
        m_Target = nullptr;
        m_CameraObject = nullptr;
        m_Obstacles.clear();
        WithMapPhysics::TearDown();
        m_Own.clear();
        m_Shared.clear();
        m_Kept.clear();
        m_Fakes.reset();
    }
    // The call type supplies both the signature and the script name to register under. The
    // returned options let the caller add Static().
    template<typename Call, typename Handler>
    ScriptRuntime::FakeInternalCalls::Options Fake(Handler&& handler)
    {
        return m_Fakes->Add<typename Call::Signature>(Call::kScriptName, std::forward<Handler>(handler));
    }

    struct Obstacle
    {
        Ref<NuvroEngine::GameObject> object;
        Ref<NuvroEngine::Renderer> renderer;
        Ref<NuvroEngine::Material> kept;
    };
    // A box at the depth (on the z axis unless an x is given), with a renderer and its
    // material keeper.
    Obstacle& AddObstacle(const char* name, float z, int32_t layer = kObstructionLayerIndex, float x = 0.0f)
    {
        Obstacle obstacle;
        obstacle.object = MakeBox(name, {x, 0.0f, z}, {0.5f, 0.5f, 0.5f}, layer);
        obstacle.renderer = obstacle.object->AddComponent<NuvroEngine::MeshRenderer>();
        obstacle.kept = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_Kept.push_back(obstacle.kept);
        // Set before the restorer is added, so that a shared material read at that moment is
        // already the kept one.
        m_Shared[obstacle.renderer.Get()] = obstacle.kept;
        obstacle.object->AddComponent<Game::Core::MaterialRestorer>();
        // Growing the vector can move its elements and leave earlier returned references dangling.
        // Tests that hold or index several obstacles therefore reserve room first.
        m_Obstacles.push_back(obstacle);
        return m_Obstacles.back();
    }
    // The obstacle's faded copy, or none while it shows its kept material.
    Object* FadedCopy(const Obstacle& obstacle) { return m_Own[obstacle.renderer.Get()].Get(); }
    // With no copy the renderer shows its kept material, which counts as fully opaque.
    float AlphaOf(const Obstacle& obstacle)
    {
        Object* copy = FadedCopy(obstacle);
        return copy != nullptr ? m_Materials[copy].color.a : 1.0f;
    }
    // Both halves are needed: a faded renderer still has the kept material as its shared one, and
    // only the missing copy shows that the fade is over.
    bool ShowsKeptMaterial(const Obstacle& obstacle)
    {
        return m_Shared[obstacle.renderer.Get()].Get() == obstacle.kept.Get() && FadedCopy(obstacle) == nullptr;
    }
    // Depth 10 puts the target behind the boxes as seen from the camera at -10, so the boxes can
    // stand in its way.
    void PutTarget(float x, float y) { m_Target->transform()->set_position(Vector3{x, y, 10.0f}); }
    // Frames of 0.1 s, long enough for a check in each.
    void Run(float seconds)
    {
        // The small slack absorbs rounding in the summed steps: Run(0.5f) makes five frames, and a
        // sum just short of 0.5 does not add a sixth.
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f)
            m_Loop.Frame(0.1);
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<Object*, MaterialState> m_Materials;
    std::map<Object*, Ref<NuvroEngine::Material>> m_Own;
    std::map<Object*, Ref<NuvroEngine::Material>> m_Shared;
    std::map<Object*, int> m_SharedSets;
    std::vector<Ref<NuvroEngine::Material>> m_Kept;
    std::vector<Obstacle> m_Obstacles;
    Ref<NuvroEngine::Shader> m_FadeShader;
    Ref<NuvroEngine::GameObject> m_CameraObject;
    Ref<NuvroEngine::GameObject> m_Target;
    Ref<ViewObstructionFader> m_Fader;
};

TEST_F(ViewObstructionFaderTest, OnlyTheFirstThreeObstaclesOnTheLayerFadeAndAllComeBackWhenTheViewClears)
{
    m_Obstacles.reserve(5);
    // The depth is the number of obstacles already added, so the walls stand at z = 0, 1, 2 and 3,
    // all on the ray to the target.
    for (const char* name : {"Wall 1", "Wall 2", "Wall 3", "Wall 4"})
        AddObstacle(name, static_cast<float>(m_Obstacles.size()));
    Obstacle& other = AddObstacle("Sign on another layer", 5.0f, 0);
    PutTarget(0.0f, 0.0f);
    // One check only: the physics engine need not report the same three every cast.
    for (int frame = 0; frame < 5 && m_Fader->faded->Count() == 0; ++frame)
        m_Loop.Frame(0.1);
    // Suspending stops new checks but not the fades already started, so the 0.5 s below bring the
    // walls of that one check down to 0.1.
    m_Fader->SetSuspended(true);
    Run(0.5f);

    ASSERT_EQ(3, m_Fader->faded->Count()) << "the ray's buffer holds three hits";
    int fadedCount = 0;
    for (int i = 0; i < 4; ++i)
    {
        const Obstacle& wall = m_Obstacles[static_cast<size_t>(i)];
        // One of the four walls did not fit among the three hits. Which one is left open, so it is
        // skipped rather than named.
        if (FadedCopy(wall) == nullptr)
            continue;
        ++fadedCount;
        EXPECT_NEAR(0.1f, AlphaOf(wall), 1e-4f) << i;
        EXPECT_EQ(m_FadeShader.Get(), m_Materials[FadedCopy(wall)].shader) << i;
    }
    EXPECT_EQ(3, fadedCount);
    EXPECT_TRUE(ShowsKeptMaterial(other)) << "another layer is not looked at";

    m_Fader->SetSuspended(false);
    // The ray now runs at x = 3, clear of all the boxes. The next check empties the faded list at
    // once, while the kept materials return only when the fades back have ended.
    PutTarget(3.0f, 0.0f);
    Run(0.2f);
    EXPECT_EQ(0, m_Fader->faded->Count()) << "left at once";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, m_SharedSets[m_Obstacles[static_cast<size_t>(i)].renderer.Get()]) << i << ": not before the fade back ends";
    Run(0.4f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ShowsKeptMaterial(m_Obstacles[static_cast<size_t>(i)])) << i;
}

TEST_F(ViewObstructionFaderTest, AnObstacleBackOnTheRayBeforeItsFadeBackEndsFadesOutAgainAndStaysFaded)
{
    const Obstacle& wall = AddObstacle("Wall", 0.0f);
    PutTarget(0.0f, 0.0f);
    // Long enough for a first check and the whole fade down to 0.1.
    Run(0.8f);
    ASSERT_NEAR(0.1f, AlphaOf(wall), 1e-4f);

    PutTarget(3.0f, 0.0f);
    Run(0.2f);
    EXPECT_GT(AlphaOf(wall), 0.1f + 1e-3f) << "fading back";
    // Back on the ray while the alpha is still on its way up, so the fade back has not yet reached
    // the step that puts the kept material back.
    PutTarget(0.0f, 0.0f);
    // Outlasts what was left of the old fade back. Had it not been dropped, its end would show
    // here as a SetMaterial call.
    Run(1.0f);

    EXPECT_EQ(1, m_Fader->faded->Count());
    EXPECT_EQ(0, m_SharedSets[wall.renderer.Get()]) << "the dropped fade back puts no material back";
    EXPECT_NEAR(0.1f, AlphaOf(wall), 1e-4f);
    EXPECT_EQ(m_FadeShader.Get(), m_Materials[FadedCopy(wall)].shader);
}

TEST_F(ViewObstructionFaderTest, RestoreAllMidFadeEndsTheFadesAndLeavesTheKeptMaterials)
{
    m_Obstacles.reserve(2);
    AddObstacle("Wall", 0.0f);
    AddObstacle("Roof", 1.0f);
    PutTarget(0.0f, 0.0f);
    Run(0.2f);
    ASSERT_EQ(2, m_Fader->faded->Count());
    // The raw pointer stays usable after RestoreAll because m_Kept still refers to the copy.
    Object* copy = FadedCopy(m_Obstacles[0]);
    const float alphaThen = m_Materials[copy].color.a;
    ASSERT_GT(alphaThen, 0.1f + 1e-3f) << "mid-fade";

    // The walls are still on the ray, so without the suspension the next check would fade them
    // again after RestoreAll.
    m_Fader->SetSuspended(true);
    m_Fader->RestoreAll();
    Run(1.0f);

    EXPECT_EQ(0, m_Fader->faded->Count());
    for (const Obstacle& obstacle : m_Obstacles)
    {
        EXPECT_TRUE(ShowsKeptMaterial(obstacle));
        EXPECT_EQ(1, m_SharedSets[obstacle.renderer.Get()]) << "no fade back puts it back a second time";
    }
    // The second that has just run would have lowered the dropped copy's alpha further if its fade
    // were still going.
    EXPECT_FLOAT_EQ(alphaThen, m_Materials[copy].color.a) << "the fade ended where it stood";
}

TEST_F(ViewObstructionFaderTest, AnObstacleOfOneTargetStaysFadedWhileAnotherTargetIsChecked)
{
    m_Obstacles.reserve(2);
    const Obstacle& first = AddObstacle("Wall before the marker", 0.0f);
    // At x = 3 this box hides only the second marker, and the first box hides only the first. A
    // check for one marker finds nothing of the other's, and must not release it.
    const Obstacle& second = AddObstacle("Wall before the second marker", 0.0f, kObstructionLayerIndex, 3.0f);
    Ref<NuvroEngine::GameObject> other = Make("Second marker");
    other->transform()->set_position(Vector3{3.0f, 0.0f, 10.0f});
    m_Fader->AddTarget(other->transform());
    PutTarget(0.0f, 0.0f);
    // Covers several checks, so both markers have had their turn more than once.
    Run(1.0f);

    EXPECT_EQ(2, m_Fader->faded->Count());
    for (const Obstacle& obstacle : {first, second})
    {
        EXPECT_NEAR(0.1f, AlphaOf(obstacle), 1e-4f);
        EXPECT_EQ(0, m_SharedSets[obstacle.renderer.Get()]) << "never faded back";
    }
}

TEST_F(ViewObstructionFaderTest, ChecksRunSeveralTimesASecondAndNotWhileSuspended)
{
    const Obstacle& wall = AddObstacle("Wall", 0.0f);
    m_Fader->SetSuspended(true);
    PutTarget(0.0f, 0.0f);
    Run(0.5f);
    EXPECT_EQ(nullptr, FadedCopy(wall)) << "no check while suspended";

    m_Fader->SetSuspended(false);
    // Stops on the very frame whose check faded the wall, so the steps below are timed from that
    // check.
    for (int frame = 0; frame < 5 && m_Fader->faded->Count() == 0; ++frame)
        m_Loop.Frame(0.05);
    ASSERT_EQ(1, m_Fader->faded->Count());
    PutTarget(3.0f, 0.0f);
    // Two frames of 0.05 s place the next check more than 0.05 s and no more than 0.1 s after the
    // last one.
    m_Loop.Frame(0.05);
    EXPECT_EQ(1, m_Fader->faded->Count()) << "0.05 s after a check";
    m_Loop.Frame(0.05);
    EXPECT_EQ(0, m_Fader->faded->Count()) << "0.1 s after it";
}

TEST_F(ViewObstructionFaderTest, ADestroyedOrMissingTargetStandsForTheMiddleOfTheScreen)
{
    const struct
    {
        const char* what;
        bool destroyed;
    } cases[] = {
        {"a destroyed target", true},
        {"a missing target", false},
    };
    for (const auto& c : cases)
    {
        Ref<NuvroEngine::GameObject> target = Make(c.what);
        // Would project to (800, 800), where no box stands, so a fader still using this position
        // would fail the checks for both alpha and screen point.
        target->transform()->set_position(Vector3{3.0f, 3.0f, 10.0f});
        // Drops the fixture's own marker and the target of the case before, leaving the one under
        // test.
        m_Fader->targets->Clear();
        m_Fader->AddTarget(c.destroyed ? target->transform() : nullptr);
        const Obstacle& wall = AddObstacle("Wall in the middle", 0.0f);
        // Destroyed only after it was added, so the fader holds a reference that is not null but
        // whose object is gone.
        if (c.destroyed)
            NuvroEngine::Object::DestroyImmediate(target.Get());
        Run(0.8f);

        EXPECT_NEAR(0.1f, AlphaOf(wall), 1e-4f) << c.what;
        // Half of the 1000 pixels the screen fakes report.
        EXPECT_EQ(500.0f, m_Fader->lastScreenPoint.x) << c.what;
        EXPECT_EQ(500.0f, m_Fader->lastScreenPoint.y) << c.what;
        // Restored before the wall is destroyed, so the next case starts with no faded entry for a
        // renderer that is gone.
        m_Fader->RestoreAll();
        NuvroEngine::Object::DestroyImmediate(wall.object.Get());
        Run(0.1f);
    }
}
} // namespace
