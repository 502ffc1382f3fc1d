// The pause button on the real player loop, over the toolkit's UI item and sprite: a
// click pauses and plays the click sound, the button hides while paused and returns on
// resume still listening, and greys while pausing is not allowed; a button laid out in a
// scene takes its object's UI item and sprite when it wakes.

#include "Game/Core/Services/PauseButton.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::PauseButton;
using Game::Core::PersistentAppManager;
using ScriptRuntime::Ref;

void ReadPauseButtonTestActiveScene(int32_t* handle)
{
    *handle = 1;
}
ScriptRuntime::Object* ReadPauseButtonTestSceneName(int32_t)
{
    return System::String::New("Map").DetachFloating();
}

class PauseButtonTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        Sprite2DToolkit::Sprite2DHost::Install();
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", &ReadPauseButtonTestActiveScene);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &ReadPauseButtonTestSceneName);
        PersistentAppManager::ResetStatics();
        m_Manager = PersistentAppManager::Instance();
        GameObject* gameObject = MakeGameObject("pause button");
        m_Behaviour = NewObject<NovaBehaviour>();
        m_Behaviour->GetManagedReference().SetScriptByClass(*m_Behaviour, ScriptRuntime::ClassOf<PauseButton>(), nullptr);
        gameObject->AppendComponent(m_Behaviour);
        PauseButton& button = ScriptOf<PauseButton>(m_Behaviour);
        button.SetUIItem(&m_Item);
        button.SetSprite(&m_Sprite);
        gameObject->Activate();
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        if (m_Manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        PersistentAppManager::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
    }
    bool ButtonShown() const { return m_Behaviour->GetGameObject()->IsActive(); }

    Sprite2D::UIManager m_UI;
    Sprite2D::UIItem m_Item{m_UI};
    Sprite2D::Sprite m_Sprite;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<PersistentAppManager> m_Manager;
    NovaBehaviour* m_Behaviour = nullptr;
};

TEST_F(PauseButtonTest, AClickPausesAndPlaysTheClickSound)
{
    m_Item.SimulateClick();
    EXPECT_TRUE(m_Manager->IsPaused());
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(PauseButton::kClickSound, m_Sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
}

TEST_F(PauseButtonTest, TheButtonHidesWhilePausedAndReturnsStillListening)
{
    for (int round = 0; round < 2; ++round)
    {
        m_Item.SimulateClick();
        EXPECT_FALSE(ButtonShown()) << round;
        m_Item.SimulateClick();
        EXPECT_EQ(static_cast<size_t>(round + 1), m_Sounds.m_Requests.size()) << "a hidden button takes no click";
        m_Manager->Resume();
        EXPECT_TRUE(ButtonShown()) << round;
    }
}

TEST_F(PauseButtonTest, PausingNotAllowedRefusesTheClickAndGreysTheSprite)
{
    m_Manager->SetActiveState(false);
    m_Item.SimulateClick();
    EXPECT_FALSE(m_Manager->IsPaused());
    EXPECT_TRUE(ButtonShown());
    const Sprite2D::Color grey = m_Sprite.GetColor();
    EXPECT_EQ(0.5f, grey.r);
    EXPECT_EQ(0.5f, grey.g);
    EXPECT_EQ(1.0f, grey.a);
    m_Manager->SetActiveState(true);
    EXPECT_EQ(1.0f, m_Sprite.GetColor().r);
}
// A button stored in a scene has no item or sprite given by code: waking, it takes those of
// the toolkit's components beside it, so that its click pauses and its sprite greys.
TEST_F(PauseButtonTest, AButtonLaidOutInASceneTakesItsObjectsItemAndSprite)
{
    GameObject* object = MakeGameObject("scene pause button");
    Ref<Sprite2DToolkit::UIItemComponent> item = AddScriptOn<Sprite2DToolkit::UIItemComponent>(object);
    Ref<Sprite2DToolkit::SpriteComponent> sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(object);
    Ref<PauseButton> button = AddScriptOn<PauseButton>(object);
    object->Activate();
    m_Loop.Frame(0.1);
    ASSERT_EQ(&item->Item(), button->m_UIItem);
    ASSERT_EQ(&sprite->Sprite(), button->m_Sprite);
    m_Manager->SetActiveState(false);
    EXPECT_EQ(0.5f, sprite->Sprite().GetColor().r) << "the sprite beside it greys";
    m_Manager->SetActiveState(true);
    item->Item().SimulateClick();
    EXPECT_TRUE(m_Manager->IsPaused()) << "the item beside it pauses";
    EXPECT_FALSE(object->IsActive());
}
// With no sound player installed yet (a battle opened as the first scene), the click makes
// the game's sound player for its sound instead of failing after the pause.
TEST_F(PauseButtonTest, AClickWithNoSoundPlayerYetMakesTheGamesPlayer)
{
    // The engine calls the game's player makes: its sources, the preferences of its groups
    // and the clip's look-up.
    using ScriptRuntime::Object;
    ScriptRuntime::FakeInternalCalls fakes;
    NuvroEngine::TestAudioCalls audio(fakes);
    Game::Core::TestSoundSourceFactory sources;
    fakes.Add<int32_t(Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)", [](Object*, int32_t fallback) { return fallback; }).Static();
    fakes.Add<float(Object*, float)>("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)", [](Object*, float fallback) { return fallback; }).Static();
    fakes.Add<bool(Object*, int32_t)>("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", [](Object*, int32_t) { return true; }).Static();
    fakes.Add<bool(Object*, float)>("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", [](Object*, float) { return true; }).Static();
    fakes.Add<void()>("NuvroEngine.PlayerPrefs::Save()", [] {});
    fakes.Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [](Object*, Object*) -> Object* { return nullptr; }).Static();
    Game::Core::SoundPlayer::ResetStatics();
    Game::Core::ISoundPlayer::SetInstance(nullptr);
    EXPECT_NO_THROW(m_Item.SimulateClick());
    EXPECT_TRUE(m_Manager->IsPaused());
    Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance();
    ASSERT_NE(nullptr, player.Get());
    EXPECT_EQ(static_cast<Game::Core::ISoundPlayer*>(player.Get()), Game::Core::ISoundPlayer::Instance());
    NuvroEngine::Object::DestroyImmediate(player->gameObject().Get());
    Game::Core::SoundPlayer::ResetStatics();
    ScriptRuntime::CollectGarbage();
}
} // namespace
