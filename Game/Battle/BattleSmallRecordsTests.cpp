// The battle scenes' small components: the state player plays its one state from the start,
// and the scene button shows its scene's name on its label.

#include "Game/Battle/BattleSmallRecords.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::SceneButton;
using Game::Battle::StatePlayer;

class BattleSmallRecordsTest : public BattleVisualsTest
{
};

TEST_F(BattleSmallRecordsTest, TheStatePlayerPlaysItsStateFromTheStartAndNothingWithoutAnAnimator)
{
    Ref<StatePlayer> player = Made("statePlayer")->AddComponent<StatePlayer>();
    EXPECT_EQ("", player->appearSound->ToUtf8());
    player->Play();
    player->Animator = Made("model", player->gameObject())->AddComponent<NuvroEngine::Animator>();
    player->Play();
    const auto& plays = m_Animators->Of(player->Animator.Get()).plays;
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ(StatePlayer::kState, plays[0].stateName);
    EXPECT_EQ(0, plays[0].layer);
    EXPECT_EQ(0.0f, plays[0].normalizedTime);
}

TEST_F(BattleSmallRecordsTest, TheSceneButtonShowsItsSceneOnItsLabel)
{
    GameObjectRef root = Made("sceneButton");
    Ref<RichText::RecordingRichText> label = Made("label", root)->AddComponent<RichText::RecordingRichText>();
    Ref<SceneButton> button = root->AddComponent<SceneButton>();
    button->SceneName = System::String::New("Arena");
    button->Start();
    EXPECT_EQ("Arena", label->text()->ToUtf8());
}
} // namespace
