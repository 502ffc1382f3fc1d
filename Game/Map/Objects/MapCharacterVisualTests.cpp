// A figure's visual: its collider switched off (none is no error), its animation player
// looked up again once destroyed, no extra renderer without an extra part, and its
// animation and sprite under the map's tint.

#include "Game/Map/Objects/MapCharacterVisual.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/MapTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace
{
using Game::Map::MapCharacterVisual;
using ScriptRuntime::Ref;

// Each test gets an inactive figure, adds the visual and its parts, and then activates the figure,
// so that Awake meets the finished setup.
class MapCharacterVisualTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Stands in for the engine's collider switch and records the value of each call, so a test
        // sees both that it was called and with what.
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Collider::set_enabled(System.Boolean)",
                                                         [this](ScriptRuntime::Object*, bool enabled) { m_ColliderStates.push_back(enabled); });
        m_Figure = Make("Figure");
        m_Figure->SetActive(false);
    }
    void TearDown() override
    {
        // References are dropped before the base scene goes, and the fakes go last, so engine
        // calls made while the scene is torn down still find them.
        m_Figure = nullptr;
        m_Kept.clear();
        MapSceneTest::TearDown();
        m_Fakes.reset();
    }
    Ref<Game::Core::SpriteAnimationPlayer> PlayerChild(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = Make(name, m_Figure);
        // The child stays inactive until its state is assigned, so the player does not wake
        // without one.
        child->SetActive(false);
        Ref<Game::Core::TestPartsAnimationState> state = child->AddComponent<Game::Core::TestPartsAnimationState>();
        Ref<Game::Core::SpriteAnimationPlayer> player = child->AddComponent<Game::Core::SpriteAnimationPlayer>();
        player->m_State = state;
        child->SetActive(true);
        return player;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<bool> m_ColliderStates;
    // Holds references to engine objects made by hand, which belong to no game object in the
    // scene, until TearDown.
    std::vector<Ref<NuvroEngine::Object>> m_Kept;
    Ref<NuvroEngine::GameObject> m_Figure;
};

TEST_F(MapCharacterVisualTest, TheColliderIsSwitchedOffAndAFigureWithoutOneWakesToo)
{
    Ref<MapCharacterVisual> visual = m_Figure->AddComponent<MapCharacterVisual>();
    Ref<NuvroEngine::BoxCollider> collider = NuvroEngine::NewFakeEngineObject<NuvroEngine::BoxCollider>();
    m_Kept.push_back(collider);
    visual->BodyCollider = collider;
    m_Figure->SetActive(true);
    // Exactly one call with false: the collider was switched off once and not touched again.
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderStates);

    Ref<NuvroEngine::GameObject> bare = Make("Bare Figure");
    Ref<MapCharacterVisual> plain = bare->AddComponent<MapCharacterVisual>();
    // One frame lets the bare figure run Start as well, where the missing switcher and parts must
    // do no harm.
    m_Loop.Frame(1.0 / 30.0);
    EXPECT_EQ(nullptr, plain->BodyCollider.Get());
    EXPECT_EQ(nullptr, plain->get_Animation().Get());
    EXPECT_EQ(nullptr, plain->get_ExtraRenderer().Get()) << "no extra part, no extra renderer";
    EXPECT_EQ(nullptr, plain->get_MainRenderer().Get()) << "no main sprite, no main renderer";
    // The list still has its single entry from the first figure, so the bare one made no collider
    // call.
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderStates);
}

TEST_F(MapCharacterVisualTest, ADestroyedAnimationPlayerIsLookedUpAgain)
{
    Ref<Game::Core::SpriteAnimationPlayer> first = PlayerChild("First Look");
    Ref<MapCharacterVisual> visual = m_Figure->AddComponent<MapCharacterVisual>();
    m_Figure->SetActive(true);
    EXPECT_EQ(first.Get(), visual->get_Animation().Get());
    EXPECT_EQ(first.Get(), visual->get_Animation().Get()) << "cached";
    // Destroyed at once and not at the end of the frame, so the cached reference is already dead
    // when the getter is asked next.
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    // Made after the first is gone, so the new search has one player to find.
    Ref<Game::Core::SpriteAnimationPlayer> second = PlayerChild("Second Look");
    EXPECT_EQ(second.Get(), visual->get_Animation().Get());
}

TEST_F(MapCharacterVisualTest, TheAnimationAndTheMainSpriteTakeTheMapsTint)
{
    // The switcher is made before the figure starts, because Start gives up when there is none.
    Ref<Game::Map::DayNightSwitcher> tint = Make("Day Night")->AddComponent<Game::Map::DayNightSwitcher>();
    Ref<Game::Core::SpriteAnimationPlayer> player = PlayerChild("Look");
    Ref<MapCharacterVisual> visual = m_Figure->AddComponent<MapCharacterVisual>();
    visual->MainSprite = Make("Main Sprite", m_Figure)->AddComponent<Sprite2DToolkit::SpriteComponent>();
    m_Figure->SetActive(true);
    // Activating runs Awake; the registration waits for Start, which this frame brings.
    m_Loop.Frame(1.0 / 30.0);
    ASSERT_EQ(1, tint->animations->Count());
    EXPECT_EQ(player.Get(), (*tint->animations)[0].Get());
    ASSERT_EQ(1, tint->sprites->Count());
    EXPECT_EQ(visual->MainSprite.Get(), (*tint->sprites)[0].Get());
}
} // namespace
