// The pause button on the real player loop, over the toolkit's UI item and sprite: a
// click pauses and plays the click sound, the button hides while paused and returns on
// resume still listening, and greys while pausing is not allowed.

#include "Game/Core/Services/PauseButton.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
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
        ScriptLoopTest::SetUp();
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
} // namespace
