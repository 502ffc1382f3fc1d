// The first-battle lessons under the tutorial manager on a versus screen built in code:
// the part the step starts at for the part keys saved by either form, a part index out of
// range, a part waiting for its situation (and the later ones not started), the part's
// run and save once it comes, and a cancel that stops the running part with the step.

#include "Game/Story/Tutorial/FirstBattleLessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/PvpItemLesson.h"
#include "Game/Story/Tutorial/SpecialMoveLessons.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/VersusLessonTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Story::FirstBattleLessons;
using Game::Story::TutorialManager;

// Answers the engine's load-all call with an empty array, so the step handed over in Begin is the
// only one the manager has.
ScriptRuntime::Object* NoFirstBattleSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

// In part order, so that an index here is also the part index the tests expect in the log.
const char* const kFirstBattleKeys[] = {Game::Story::MapToHubLesson::kPartKey, Game::Story::PvpItemLesson::kPartKey,
                                        Game::Story::SpecialMeterLesson::kPartKey, Game::Story::SpecialTapLesson::kPartKey};

class FirstBattleLessonsTest : public VersusLessonTest
{
protected:
    void SetUp() override
    {
        VersusLessonTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Set before the manager is made, so that its first frame already gets the empty answer.
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoFirstBattleSteps);
        TutorialManager::ResetStatics();
        m_Manager = Made("tutorial")->AddComponent<TutorialManager>();
        Frames(1);
    }
    void TearDown() override
    {
        // The manager stops before the steps are destroyed, so no part is still running on a step
        // that goes away.
        m_Manager->Stop();
        for (const Ref<FirstBattleLessons>& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        m_Manager = nullptr;
        TutorialManager::ResetStatics();
        VersusLessonTest::TearDown();
    }
    // A new step, the manager's only one, started in the map scene with these keys saved.
    Ref<FirstBattleLessons> Begin(const std::vector<std::string>& saved)
    {
        // All four keys are cleared first, because the saves outlast a call: a test that calls
        // Begin several times would otherwise carry keys from one case into the next.
        for (const char* key : kFirstBattleKeys)
            Game::Figures::SaveSystem::SetInt(std::string(key) + Game::Story::kTutorialCompletionSuffix, 0);
        for (const std::string& key : saved)
            Game::Figures::SaveSystem::SetInt(key + Game::Story::kTutorialCompletionSuffix, 1);
        Ref<FirstBattleLessons> step = NuvroEngine::ScriptableObject::CreateInstance<FirstBattleLessons>();
        step->Id = System::String::New("FirstBattle");
        step->set_name(System::String::New("FirstBattle"));
        // Must name the scene set on the manager below, as the step is meant to start there.
        step->Scenes->Add(System::String::New("Map"));
        m_Steps.push_back(step);
        Ref<TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(1);
        (*steps)[0] = step;
        m_Manager->Steps = steps;
        m_Manager->set_CurrentScene(System::String::New("Map"));
        m_Manager->TryStartStep();
        // Gives the manager time to reach RunPart, so a caller can check the part's log line right
        // away.
        Frames(2);
        return step;
    }
    static std::string PartLine(int index) { return "FirstBattleLessons: part " + std::to_string(index); }
    // Puts one item id in both the loadout and the equipped list, which brings about the versus
    // part's situation.
    void GiveNewItem()
    {
        Player()->LoadoutItemIds->Add(7);
        Player()->EquippedItemIds->Add(7);
    }
    // Looks at the first card only; its input being off is the sign that the versus lesson has
    // taken hold of the screen.
    bool CardsShut() { return !Enabled((*m_Picker->Cards)[0]->Input); }
    // Sets the flag only once the inner routine has finished, which tells a routine that ended
    // from one still waiting.
    ScriptRuntime::IEnumerator RunToEnd(ScriptRuntime::IEnumerator routine)
    {
        co_yield routine;
        m_Ended = true;
    }

    Ref<TutorialManager> m_Manager;
    std::vector<Ref<FirstBattleLessons>> m_Steps;
    bool m_Ended = false;
};

// The last two cases have gaps. With only key 1 saved the step starts at part 0, and with keys 0
// and 2 at part 1, so it is the first unsaved key that decides, not how many are saved or which is
// the highest.
TEST_F(FirstBattleLessonsTest, TheStepStartsAtTheFirstPartWhoseKeyNeitherFormSaved)
{
    const struct
    {
        std::vector<std::string> saved;
        int firstPart;
    } cases[] = {
        {{}, 0},
        {{kFirstBattleKeys[0]}, 1},
        {{kFirstBattleKeys[0], kFirstBattleKeys[1]}, 2},
        {{kFirstBattleKeys[0], kFirstBattleKeys[1], kFirstBattleKeys[2]}, 3},
        {{kFirstBattleKeys[1]}, 0},
        {{kFirstBattleKeys[0], kFirstBattleKeys[2]}, 1},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so the counts start from zero.
        LogCapture log;
        Ref<FirstBattleLessons> step = Begin(c.saved);
        EXPECT_TRUE(step->CanStart());
        // Checks every part's line, so a later part that started too early fails the case as well.
        for (int part = 0; part < FirstBattleLessons::kPartCount; ++part)
            EXPECT_EQ(part == c.firstPart ? 1 : 0, log.Count(PartLine(part))) << "first part " << c.firstPart << ", part " << part;
        // Ends the waiting step so that the next Begin can start its own.
        m_Manager->Stop();
    }
}

// The values -1 and 4 lie just outside the valid range 0 to 3. RunPart is started directly, since
// the manager would not pass such an index for a step with four parts.
TEST_F(FirstBattleLessonsTest, APartIndexOutOfRangeIsLoggedWithTheStepsTypeAndEndsAtOnce)
{
    Ref<FirstBattleLessons> step = NuvroEngine::ScriptableObject::CreateInstance<FirstBattleLessons>();
    m_Steps.push_back(step);
    for (int index : {-1, 4})
    {
        LogCapture log;
        // Reset for each index, or the first one's end would count for the second.
        m_Ended = false;
        m_Manager->StartCoroutine(RunToEnd(step->RunPart(index)));
        Frames(1);
        EXPECT_TRUE(m_Ended);
        EXPECT_EQ(1, log.Count("FirstBattleLessons: no part " + std::to_string(index)));
    }
}

TEST_F(FirstBattleLessonsTest, APartWaitsForItsSituationThenRunsAndIsSavedBeforeTheNext)
{
    LogCapture log;
    Begin({kFirstBattleKeys[0]});
    // Far more frames than a start needs, so open cards mean that the part is waiting and not
    // merely late.
    Frames(20);
    EXPECT_FALSE(CardsShut()) << "no new item: the versus part waits";
    EXPECT_EQ(0, log.Count(PartLine(2)));

    GiveNewItem();
    Frames(3);
    EXPECT_TRUE(CardsShut());
    // From here each event is followed by two frames, so that the lesson can move on to its next
    // wait before the next event comes: screen change, slot button, list opened, item, action
    // button.
    m_Screen->Changed.Invoke();
    Frames(2);
    Click(m_Screen->ItemPicker->SlotButton);
    Frames(2);
    m_Screen->ItemPicker->ListOpened.Invoke();
    Frames(2);
    Click((*m_Screen->ItemPicker->Items)[0]->Button);
    Frames(2);
    // Choosing the item is not yet the end; the key is saved only after the action button is
    // clicked.
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetInt(std::string(kFirstBattleKeys[1]) + Game::Story::kTutorialCompletionSuffix));
    Click(m_Screen->TeamPanel->ActionButton);
    Frames(3);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(std::string(kFirstBattleKeys[1]) + Game::Story::kTutorialCompletionSuffix));
    // The meter part's line appears only now, after the versus part's key was saved.
    EXPECT_EQ(1, log.Count(PartLine(2)));
}

TEST_F(FirstBattleLessonsTest, CancellingTheStepStopsItsRunningPart)
{
    Begin({kFirstBattleKeys[0]});
    // Stopped while the part still waits. The item given next would shut the cards within three
    // frames if the part were alive, as the test before shows, so five frames are enough to prove
    // it gone.
    m_Manager->Stop();
    GiveNewItem();
    Frames(5);
    EXPECT_FALSE(CardsShut()) << "the part went with the step";
}
} // namespace
