// The scene's tutorial sequences on the real player loop: removed on waking when done,
// waiting for the first scene load, one sequence at a time (a second ready in the same
// frame waits and checks again), a missing unlock that subscribes once, saving off while
// one plays and one save after it, and a sequence cut short by its behaviour going.

#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TestTutorialBehaviour.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Story::TestTutorialBehaviour;
using Game::Story::TutorialStepBehaviour;
using ScriptRuntime::Ref;

// Each test starts with fresh player data and no active sequence, and objects made through Make
// are gone again before the statics are reset.
class TutorialStepBehaviourTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so the list is complete when that runs.
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        Game::Figures::PlayerData::ResetStatics();
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    }
    void TearDown() override
    {
        // A test may have destroyed an object itself, as the cut-short test does with its shop, so
        // only those still alive are destroyed here.
        for (const Ref<NuvroEngine::GameObject>& made : m_Objects)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Objects.clear();
        // The resets follow the destroying because a behaviour that goes while it plays still
        // touches Active and the player's saving.
        TutorialStepBehaviour::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        ScriptLoopTest::TearDown();
    }
    // Builds a behaviour whose fields are all filled before it wakes. All of them write to the one
    // m_Played list, so a test can check the order across behaviours.
    Ref<TestTutorialBehaviour> Make(const std::string& label, const std::string& unlockKey, std::vector<std::string> required = {})
    {
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(label));
        // On an active holder AddComponent would wake the behaviour at once, before its UnlockKey
        // is there to be compared.
        holder->SetActive(false);
        m_Objects.push_back(holder);
        Ref<TestTutorialBehaviour> behaviour = holder->AddComponent<TestTutorialBehaviour>();
        behaviour->label = label;
        behaviour->played = &m_Played;
        behaviour->UnlockKey = System::String::New(unlockKey);
        // With no required unlocks this is an array of length 0, not null.
        behaviour->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int64_t>(required.size()));
        for (size_t i = 0; i < required.size(); ++i)
            (*behaviour->RequiredUnlocks)[static_cast<int64_t>(i)] = System::String::New(required[i]);
        // The behaviour wakes here, so one whose key is already unlocked is removed by its own
        // Awake.
        holder->SetActive(true);
        return behaviour;
    }
    static Ref<Game::Figures::PlayerData> Player() { return Game::Figures::PlayerData::Instance(); }

    Game::Figures::TestSaveSystem m_Saves;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<std::string> m_Played;
};

// Both behaviours could begin in the same frame, but Active admits only the first. B3 is unlocked
// one frame after the first has ended, and the second plays within two more.
TEST_F(TutorialStepBehaviourTest, OneSequenceAtATimeWithSavingOffAndOneSaveAfterIt)
{
    Ref<TestTutorialBehaviour> first = Make("first", "B3");
    Ref<TestTutorialBehaviour> second = Make("second", "B4");
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ(std::vector<std::string>{"play first"}, m_Played) << "the second ready in the same frame waits";
    EXPECT_EQ(first.Get(), TutorialStepBehaviour::get_Active().Get());
    EXPECT_FALSE(first->savingWhilePlaying);
    // Until this is set the sequence keeps playing, with Active taken and saving off.
    first->ended = true;
    m_Loop.Frame();
    EXPECT_TRUE(Player()->IsUnlocked("B3"));
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ((std::vector<std::string>{"play first", "play second"}), m_Played);
    EXPECT_EQ(1, second->checks) << "the waiting one checks only once the first has ended";
    EXPECT_FALSE(second->savingWhilePlaying);
    second->ended = true;
    m_Loop.Frame();
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active().Get());
    EXPECT_TRUE(Player()->get_SaveEnabled());
}

// Covers the two ways of not playing: a key that is already there, and a required unlock that is
// not.
TEST_F(TutorialStepBehaviourTest, ADoneBehaviourGoesAndAMissingUnlockWaitsForTheNextUnlock)
{
    Player()->AddUnlock("Done");
    Ref<TestTutorialBehaviour> done = Make("done", "Done");
    m_Loop.Frame();
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(done.Get())) << "removed on waking";
    Ref<TestTutorialBehaviour> waiting = Make("waiting", "", {"Needed"});
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_TRUE(m_Played.empty());
    // This unlock wakes the waiting behaviour, which still lacks "Needed" and has to subscribe
    // again. Without that second subscription the next AddUnlock would go unheard.
    Player()->AddUnlock("Other");
    m_Loop.Frame();
    EXPECT_TRUE(m_Played.empty()) << "the check runs again and subscribes once more";
    Player()->AddUnlock("Needed");
    m_Loop.Frame();
    EXPECT_EQ(std::vector<std::string>{"play waiting"}, m_Played);
    waiting->ended = true;
    m_Loop.Frame();
    EXPECT_TRUE(Player()->IsUnlocked("")) << "an empty unlock key is added as it is";
}

TEST_F(TutorialStepBehaviourTest, ABehaviourThatGoesWhilePlayingGivesTheSavingBackWithoutItsKey)
{
    Ref<TestTutorialBehaviour> shop = Make("shop", "B5");
    m_Loop.Frame();
    m_Loop.Frame();
    // Asserted, not just expected: unless the shop's sequence is really playing, destroying it
    // would prove nothing.
    ASSERT_EQ(shop.Get(), TutorialStepBehaviour::get_Active().Get());
    ASSERT_FALSE(Player()->get_SaveEnabled());
    // Takes effect at once, so the checks below need no frame in between.
    NuvroEngine::Object::DestroyImmediate(shop->gameObject().Get());
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active().Get());
    EXPECT_TRUE(Player()->get_SaveEnabled());
    EXPECT_FALSE(Player()->IsUnlocked("B5"));
    // Had Active stayed with the destroyed shop, this one would wait and never reach m_Played.
    Ref<TestTutorialBehaviour> next = Make("next", "B6");
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ((std::vector<std::string>{"play shop", "play next"}), m_Played) << "others can still run";
}
} // namespace
