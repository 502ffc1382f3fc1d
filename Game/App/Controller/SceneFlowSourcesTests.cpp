// The scene flow answers the game installs: each read from its owner at the moment it is
// asked (the title's transition, the scene loader's load, the dialogue screen shown and
// playing), all false while no owner is there.

#include <gtest/gtest.h>

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::ISceneFlowState;
using ScriptRuntime::Ref;

// Checks the installed scene flow by reading its four answers together, so a change in one owner
// that also moved another answer would fail the comparison. The test goes through
// ISceneFlowState::Current() and brings the owners in one after another, putting each back to rest
// before the next. The fixture holds the dialogue's object and resets the dialogue statics on both
// sides of a test, since they outlive it.
class SceneFlowSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        Game::Story::DialogueManager::ResetStatics();
    }
    void TearDown() override
    {
        // The test destroys the object itself at its end, which leaves this reference set but its
        // object gone; op_Implicit tells that from a live object, so only a live one is destroyed
        // here.
        if (NuvroEngine::Object::op_Implicit(m_Dialogue.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Dialogue.Get());
        m_Dialogue = nullptr;
        Game::Story::DialogueManager::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        ScriptLoopTest::TearDown();
    }
    struct Answers
    {
        // Filled by position, both in Read() and in the expected values: {false, true, false,
        // false} means that only the scene load is reported.
        bool transitioning, loading, dialogue, conversation;
        bool operator==(const Answers&) const = default;
    };
    static Answers Read()
    {
        const ISceneFlowState& flow = ISceneFlowState::Current();
        return {flow.IsTransitioning(), flow.IsLoadingScene(), flow.IsDialogueActive(), flow.IsConversationRunning()};
    }

    Ref<NuvroEngine::GameObject> m_Dialogue;
};

TEST_F(SceneFlowSourcesTest, EachAnswerFollowsItsOwnerAsItIsAsked)
{
    EXPECT_EQ((Answers{false, false, false, false}), Read()) << "no owner there";
    {
        Game::FrontEnd::TestTitleTransitionManager title;
        title.SetTransitioning(true);
        EXPECT_EQ((Answers{true, false, false, false}), Read());
        title.SetTransitioning(false);
        EXPECT_EQ((Answers{false, false, false, false}), Read());
    }
    Game::FrontEnd::RecordingSceneLoader::BeginLoad();
    EXPECT_EQ((Answers{false, true, false, false}), Read());
    // Ends the load begun above, so the dialogue checks start from four false answers.
    Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);

    // The dialogue screen counts while it is the open one and its object is shown.
    m_Dialogue = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Dialogue"));
    Ref<Game::Story::DialogueManager> dialogue = m_Dialogue->AddComponent<Game::Story::DialogueManager>();
    ASSERT_NE(nullptr, dialogue.Get());
    // Adding the component changes no answer; both dialogue answers start from Instance(), which
    // is this screen once it has been opened.
    EXPECT_EQ((Answers{false, false, false, false}), Read()) << "a screen not opened";
    dialogue->OpenForCharacter(nullptr, nullptr, nullptr);
    ASSERT_EQ(dialogue.Get(), Game::Story::DialogueManager::Instance().Get());
    EXPECT_EQ((Answers{false, false, true, false}), Read());
    dialogue->isPlaying = true;
    EXPECT_EQ((Answers{false, false, true, true}), Read());
    // Playing ends before the object is hidden because the conversation's answer does not itself
    // check whether the object is active.
    dialogue->isPlaying = false;
    m_Dialogue->SetActive(false);
    EXPECT_EQ((Answers{false, false, false, false}), Read()) << "the open screen's object hidden";
    // Shown again first, so that the false answers below come from the destruction and not from
    // the hiding.
    m_Dialogue->SetActive(true);
    NuvroEngine::Object::DestroyImmediate(m_Dialogue.Get());
    EXPECT_EQ((Answers{false, false, false, false}), Read()) << "the screen destroyed";
}
} // namespace
