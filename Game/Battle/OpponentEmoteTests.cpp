// The opponent's emotes: an id the peer sent reaches the bubble the battle manager holds,
// through the same lookup as the player's own (an unknown id plays no sound), and the
// manager lets go of the connection's emote handler when it is destroyed.

#include <gtest/gtest.h>

#include "Game/Abilities/Emotes/EmoteWidgets.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::Abilities::EmoteBubble;
using Game::Battle::BattleManager;

class OpponentEmoteTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Abilities.dll");
        BattleVisualsTest::SetUp();
        m_Config = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::EmoteConfig>();
        Ref<Game::Abilities::EmoteDef> entry = ScriptRuntime::New<Game::Abilities::EmoteDef>();
        entry->Id = 5;
        entry->SpriteName = Text("emoteFive");
        entry->SoundName = Text("Sounds/EmoteFive");
        entry->AnimState = Text("");
        m_Config->Entries->Add(entry);
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Config.Get(), true);
        m_Config = nullptr;
        BattleVisualsTest::TearDown();
    }
    Ref<Game::Abilities::EmoteConfig> m_Config;
};

TEST_F(OpponentEmoteTest, AReceivedEmoteShowsInTheManagersOpponentBubble)
{
    Game::Online::TestOnlineConnectionManager connection;
    BuildBattleScene();
    GameObjectRef holder = Made("opponentBubble");
    holder->SetActive(false);
    Ref<EmoteBubble> bubble = holder->AddComponent<EmoteBubble>();
    bubble->m_Config = m_Config;
    bubble->m_Bubble = holder->AddComponent<NuvroEngine::Animator>();
    holder->SetActive(true);
    m_Battle->m_OpponentEmoteBubble = bubble;
    connection.EmoteReceived.Add(ScriptRuntime::Delegate<void(int32_t)>(m_Battle, &BattleManager::ShowOpponentEmote));

    connection.EmoteReceived.Invoke(5);
    connection.EmoteReceived.Invoke(77);
    EXPECT_EQ((std::vector<std::string>{"Sounds/EmoteFive"}), PlayedSounds());
    Step(0.1);
    EXPECT_GT(bubble->m_Bubble->transform()->localScale().x, 0.0f) << "the bubble pops";

    NuvroEngine::Object::DestroyImmediate(m_Battle->gameObject().Get());
    EXPECT_EQ(0u, connection.EmoteReceived.Count());
}
} // namespace
