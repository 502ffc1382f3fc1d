// The map's reveal of one object with a conversation: the district HUD away from the
// first step to the end, the conversation included; the camera's view size, smoothing
// and target as they were, whatever changed them meanwhile; the whole lasting 1 + 0.75 s, the
// conversation, then 1 + 1 s.

#include "Game/Map/Objects/MapRevealSequence.h"

#include <string>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Map::MapRevealSequence;
using Game::Map::MapSequence;
using ScriptRuntime::Ref;

// Fixture with a camera follow, a display of two panels, the district HUD and one playable
// conversation, so that the effects of the reveal can be read from real components while frames
// are stepped by hand.
class MapRevealSequenceTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr double kFrame = 0.05;
    // Both start values differ from the sequence's own 10 and 0.3, so a value that was not
    // restored shows up.
    static constexpr float kStartSize = 12.0f;
    static constexpr float kStartSmoothing = 0.8f;

    void SetUp() override
    {
        MapControllerTest::SetUp();
        MapSequence::ResetStatics();
        InstallDialoguePlayer();
        Wake();
        m_Follow = m_Context->CameraTarget->gameObject()->AddComponent<Game::Map::MapCameraFollow>();
        m_Follow->set_TargetZoom(kStartSize);
        m_Follow->set_ZoomSmoothTime(kStartSmoothing);
        m_AvatarMark = Make("Avatar Mark")->transform();
        m_Follow->set_Target(m_AvatarMark);
        Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
        // Inactive until the panels and the dialogue parent are assigned, so the display wakes
        // with its parts in place.
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_PanelA = Make("Panel A", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_PanelB = Make("Panel B", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->panelA = m_PanelA;
        m_Hud->panelB = m_PanelB;
        m_Hud->dialogueParent = Make("Dialogue Parent", hudObject)->transform();
        hudObject->SetActive(true);
        m_Hub = MakeInactiveHub();
        m_Hub->gameObject()->SetActive(true);

        m_Sequence = Make("Reveal Spot")->AddComponent<MapRevealSequence>();
        m_Sequence->transform()->set_position(NuvroEngine::Vector3{6.0f, 0.0f, 2.0f});
        m_Sequence->RevealObject = Make("Statue");
        // Hidden at the start, so finding it active during the conversation proves that the
        // sequence showed it.
        m_Sequence->RevealObject->SetActive(false);
        Ref<NuvroEngine::Object> talk = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Conversations/Statue"));
        Game::Core::TestResourceTable::AddObject("Conversations/Statue", talk);
        // The conversation has to be known to the story link as playable as well as being set on
        // the sequence.
        m_Story.playableConversations.push_back(talk);
        m_Sequence->Conversation = talk;
    }
    void TearDown() override
    {
        m_Sequence = nullptr;
        m_Follow = nullptr;
        m_AvatarMark = nullptr;
        m_Hud = nullptr;
        m_PanelA = nullptr;
        m_PanelB = nullptr;
        m_Hub = nullptr;
        // The pool is a singleton that may have come up during the test; it is destroyed at once
        // and its statics reset, so its objects don't reach the next test.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapSequence::ResetStatics();
        MapControllerTest::TearDown();
    }
    // Steps frames until the condition holds, checking the district HUD stays away.
    bool RunUntil(const std::function<bool()>& condition, double seconds)
    {
        // Adding 0.5 rounds to the nearest frame count: 5 s at 0.05 s gives 100 frames. Running
        // out of frames returns false, which fails the callers that assert success.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames)
        {
            m_Loop.Frame(kFrame);
            if (condition())
                return true;
            // The HUD must be away just while the body runs. The condition is checked first, so a
            // caller waiting for the HUD's return leaves before this check.
            if (m_Sequence->RunningBody != nullptr)
            {
                EXPECT_FALSE(m_Hub->gameObject()->activeSelf()) << "at " << NuvroEngine::Time::time();
            }
        }
        return false;
    }
    bool DialogueShown() { return !m_Story.dialogues.empty() && m_Story.dialogues.back().object->activeSelf(); }

    Game::Map::TestMapStoryLink m_Story;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<MapRevealSequence> m_Sequence;
    Ref<Game::Map::MapCameraFollow> m_Follow;
    Ref<NuvroEngine::Transform> m_AvatarMark;
    Ref<Game::Map::GameHud> m_Hud;
    Ref<Game::Map::TestHudPanel> m_PanelA;
    Ref<Game::Map::TestHudPanel> m_PanelB;
    Ref<Game::Map::TestGameEvents> m_Hub;
};

TEST_F(MapRevealSequenceTest, TheRevealLastsItsWaitsAndTheConversationWithTheDistrictHudAway)
{
    const float began = NuvroEngine::Time::time();
    m_Sequence->Play();
    ASSERT_TRUE(RunUntil([this] { return DialogueShown(); }, 5.0));
    const float talkStarted = NuvroEngine::Time::time();
    // 1 + 0.75 s are expected; the tolerance of 0.12 s leaves room for about two frames of 0.05 s.
    EXPECT_NEAR(talkStarted - began, MapRevealSequence::kPanelsWait + MapRevealSequence::kCameraWait, 0.12f);
    EXPECT_TRUE(m_Sequence->RevealObject->activeSelf());
    EXPECT_EQ(m_Follow->get_Target().Get(), m_Sequence->transform().Get());
    EXPECT_EQ(m_Follow->get_TargetZoom(), MapRevealSequence::kViewSize);
    EXPECT_EQ(m_Follow->get_ZoomSmoothTime(), MapRevealSequence::kZoomSmoothing);
    ASSERT_FALSE(m_PanelA->calls.empty());
    EXPECT_TRUE(m_PanelA->calls.back().first) << "the display's panels came in";

    // The condition can't come true, so this steps the full 60 frames and checks the HUD on the
    // way; the false result is the expected one.
    EXPECT_FALSE(RunUntil([] { return false; }, 3.0)) << "the conversation holds the sequence";
    // Hiding the dialogue object is how the test ends the conversation and lets the sequence go
    // on.
    m_Story.dialogues.back().object->SetActive(false);
    const float talkEnded = NuvroEngine::Time::time();
    ASSERT_TRUE(RunUntil([this] { return m_Hub->gameObject()->activeSelf(); }, 5.0));
    // 1 s after the conversation and 1 s at the end, with three frames of tolerance.
    EXPECT_NEAR(NuvroEngine::Time::time() - talkEnded, MapRevealSequence::kAfterConversationWait + MapRevealSequence::kEndWait, 0.15f);
    EXPECT_FALSE(m_Sequence->RevealObject->activeSelf());
    EXPECT_FALSE(m_PanelA->calls.back().first) << "and went out again";
    EXPECT_FALSE(MapSequence::get_AnyQueued());
    int sounds = 0;
    for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
        sounds += request.name == MapRevealSequence::kRevealSound ? 1 : 0;
    // One sound for the appearing and one for the vanishing; other requests are left out of the
    // count.
    EXPECT_EQ(sounds, 2);
}

// Changes zoom, smoothing and target in mid-conversation and expects 12, 0.8 and the avatar mark
// afterwards, not 30, 2 and the other object. RevealRoutine restores the first two itself, so the
// target check covers what the sequence does around that routine.
TEST_F(MapRevealSequenceTest, TheRememberedViewSizeAndTargetWinOverChangesMadeMeanwhile)
{
    m_Sequence->Play();
    ASSERT_TRUE(RunUntil([this] { return DialogueShown(); }, 5.0));
    m_Follow->set_TargetZoom(30.0f);
    m_Follow->set_ZoomSmoothTime(2.0f);
    m_Follow->set_Target(Make("Elsewhere")->transform());
    m_Story.dialogues.back().object->SetActive(false);
    // Waits for the queue to empty, so the checks come after the whole sequence has been wound up
    // and not merely after its body.
    ASSERT_TRUE(RunUntil([] { return !MapSequence::get_AnyQueued(); }, 5.0));
    EXPECT_EQ(m_Follow->get_TargetZoom(), kStartSize);
    EXPECT_EQ(m_Follow->get_ZoomSmoothTime(), kStartSmoothing);
    EXPECT_EQ(m_Follow->get_Target().Get(), m_AvatarMark.Get());
}
} // namespace
