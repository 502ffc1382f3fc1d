// The touches' feedback: the spawner puts a copy of its prefab under each pressed touch
// through a fake main camera (screen (x, y, z) is world (x / 100, y / 100, z)), listens
// only once the gesture manager is there and only once; a drifting effect moves away at
// its speed and goes past 100 units.

#include "Game/Map/Objects/TouchEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Map::DriftingEffect;
using Game::Map::TouchEffectSpawner;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class TouchEffectsTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        TouchGestures::GestureHost::Reset();
        m_Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Fakes.Add<CameraCalls::get_main::Signature>(CameraCalls::get_main::kScriptName, [this]() -> ScriptRuntime::Object* { return m_Camera.Get(); });
        m_Fakes.Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(
            CameraCalls::ScreenToWorldPoint_Injected::kScriptName, [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) {
                const Vector3 in = *reinterpret_cast<const Vector3*>(screen);
                *reinterpret_cast<Vector3*>(world) = Vector3{in.x / 100.0f, in.y / 100.0f, in.z};
            });
        m_Prefab = Make("Effect");
    }
    void TearDown() override
    {
        m_Spawner = nullptr;
        MapSceneTest::TearDown();
        TouchGestures::GestureHost::Reset();
        m_Camera = nullptr;
    }
    // The spawner, enabled on an active object.
    Ref<TouchEffectSpawner> MakeSpawner()
    {
        Ref<NuvroEngine::GameObject> object = Make("Spawner");
        object->SetActive(false);
        m_Spawner = object->AddComponent<TouchEffectSpawner>();
        m_Spawner->EffectPrefab = m_Prefab;
        object->SetActive(true);
        return m_Spawner;
    }
    // The clones of the prefab in the scene, found by their name.
    static std::vector<Ref<NuvroEngine::GameObject>> Copies()
    {
        std::vector<Ref<NuvroEngine::GameObject>> found;
        const auto all = NuvroEngine::Object::FindObjectsOfType<NuvroEngine::GameObject>();
        for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
            if (System::String::Utf8Of((*all)[i]->name()) == "Effect(Clone)")
                found.push_back((*all)[i]);
        return found;
    }
    static void Press(std::vector<Gestures::PointerInput> touches) { TouchGestures::GestureHost::Manager().Update(0.02f, touches); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<NuvroEngine::GameObject> m_Prefab;
    Ref<TouchEffectSpawner> m_Spawner;
};

// Three touches pressed in one frame make three copies, each ten units in front of the
// camera under its touch.
TEST_F(TouchEffectsTest, ThreeTouchesInOneEventMakeThreeCopiesUnderThem)
{
    TouchGestures::GestureHost::Manager();
    MakeSpawner();
    Press({{1, {100.0f, 200.0f}, Gestures::PointerPhase::kBegan}, {2, {300.0f, 400.0f}, Gestures::PointerPhase::kBegan},
           {3, {500.0f, 600.0f}, Gestures::PointerPhase::kBegan}});
    const std::vector<Ref<NuvroEngine::GameObject>> copies = Copies();
    ASSERT_EQ(3u, copies.size());
    std::vector<float> xs;
    for (const Ref<NuvroEngine::GameObject>& copy : copies)
    {
        const Vector3 at = copy->transform()->position();
        EXPECT_FLOAT_EQ(at.x + 1.0f, at.y) << "under its own touch";
        EXPECT_FLOAT_EQ(TouchEffectSpawner::kScreenDepth, at.z);
        xs.push_back(at.x);
        NuvroEngine::Object::DestroyImmediate(copy.Get());
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ((std::vector<float>{1.0f, 3.0f, 5.0f}), xs);
}

// Enabled before the gesture manager is there, the spawner listens to nothing; enabled
// again once it is, it listens once, however often it is enabled; disabled, not at all.
TEST_F(TouchEffectsTest, TheSpawnerListensOnlyOnceTheManagerIsThereAndOnlyOnce)
{
    Ref<TouchEffectSpawner> spawner = MakeSpawner();
    ASSERT_EQ(nullptr, TouchGestures::GestureHost::ExistingManager()) << "enabling made no manager";
    Press({{1, {100.0f, 100.0f}, Gestures::PointerPhase::kBegan}});
    EXPECT_TRUE(Copies().empty());
    spawner->set_enabled(false);
    spawner->set_enabled(true);
    spawner->OnEnable();
    Press({{1, {100.0f, 100.0f}, Gestures::PointerPhase::kEnded}, {2, {200.0f, 100.0f}, Gestures::PointerPhase::kBegan}});
    EXPECT_EQ(1u, Copies().size()) << "one handler";
    spawner->gameObject()->SetActive(false);
    Press({{2, {200.0f, 100.0f}, Gestures::PointerPhase::kEnded}, {3, {300.0f, 100.0f}, Gestures::PointerPhase::kBegan}});
    EXPECT_EQ(1u, Copies().size()) << "none while disabled";
}

// At speed 1 an effect from z 0 goes once past 100 units (after 100 s), one from z 150 in
// its first frame.
TEST_F(TouchEffectsTest, ADriftingEffectGoesOncePastAHundredUnits)
{
    // Quarter seconds, which the engine's frame time takes whole.
    constexpr double kStep = 0.25;
    m_Loop.Frame(kStep);
    Ref<NuvroEngine::GameObject> near = Make("Near");
    Ref<DriftingEffect> drifting = near->AddComponent<DriftingEffect>();
    EXPECT_FLOAT_EQ(1.0f, drifting->Speed);
    Ref<NuvroEngine::GameObject> far = Make("Far");
    far->transform()->set_localPosition({0.0f, 0.0f, 150.0f});
    far->AddComponent<DriftingEffect>();
    m_Loop.Frame(kStep);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(far.Get())) << "past 100 in its first frame";
    EXPECT_FLOAT_EQ(0.25f, near->transform()->localPosition().z);
    for (int frame = 2; frame <= 400; ++frame)
        m_Loop.Frame(kStep);
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(near.Get())) << "at 100 after 100 s, not past it";
    EXPECT_FLOAT_EQ(100.0f, near->transform()->localPosition().z);
    m_Loop.Frame(kStep);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(near.Get()));
}
} // namespace
