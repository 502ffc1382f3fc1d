// The guide's saved steps over the in-memory save store: the keys made of the step names,
// the done test, marking and announcing, the first open step, the development shortcuts,
// and the scene's manager set when it wakes and cleared when it goes.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Game/Figures/TestSaveSystem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Story::ConversationManager;
using Game::Story::ConversationStep;
using ScriptRuntime::Ref;

// A script object, so that the manager's handler can be bound to it like any script listener. It
// keeps the numbers in the order announced, repeats included, so a test can check order and count
// at once.
class StepListener : public ScriptRuntime::Object
{
public:
    void OnStep(int32_t step) { m_Steps.push_back(step); }
    std::vector<int32_t> m_Steps;
};

class ConversationManagerTest : public ScriptLoopTest
{
protected:
    // The statics are cleared before the manager is added, so an instance kept from an earlier
    // test cannot pass for this one. The listener is attached afterwards, so it records what the
    // test itself sets off.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ConversationManager::ResetStatics();
        m_Behaviour = AddScript<ConversationManager>("guide");
        m_Manager = Ref<ConversationManager>(&ScriptOf<ConversationManager>(m_Behaviour));
        m_Listener = ScriptRuntime::New<StepListener>();
        m_Manager->add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &StepListener::OnStep));
    }
    // The script references are dropped while the base fixture still stands; its own TearDown has
    // to come last.
    void TearDown() override
    {
        m_Manager = nullptr;
        m_Listener = nullptr;
        ConversationManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Writes the value under the step's key directly, without MarkStepDone, so nothing is
    // announced and values other than 1 can be stored.
    static void Save(ConversationStep step, int32_t value) { Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(step), value); }

    Game::Figures::TestSaveSystem m_Saves;
    NovaBehaviour* m_Behaviour = nullptr;
    Ref<ConversationManager> m_Manager;
    Ref<StepListener> m_Listener;
};

TEST_F(ConversationManagerTest, EveryStepHasItsOwnKeyOfItsNameAndTheSuffix)
{
    EXPECT_EQ(std::string("MapTour") + ConversationManager::kStepKeySuffix, ConversationManager::StepKey(ConversationStep::MapTour));
    EXPECT_EQ(std::string("None") + ConversationManager::kStepKeySuffix, ConversationManager::StepKey(ConversationStep::None));
    // A set drops duplicates: values 0 to 21 give 22 entries only if no two steps share a key.
    std::set<std::string> keys;
    for (int32_t value = 0; value < Game::Story::kConversationStepCount; ++value)
        keys.insert(ConversationManager::StepKey(static_cast<ConversationStep>(value)));
    EXPECT_EQ(22u, keys.size());
}

TEST_F(ConversationManagerTest, TheInstanceIsTheAwakeManagerUntilItIsDestroyed)
{
    EXPECT_EQ(m_Manager.Get(), ConversationManager::Instance().Get());
    // DestroyImmediate takes effect within the call, so the instance can be read on the next line
    // without running a frame.
    NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
    EXPECT_EQ(nullptr, ConversationManager::Instance());
}

TEST_F(ConversationManagerTest, AStepIsDoneOnlyWithOneAndMarkingItSavesAndAnnounces)
{
    EXPECT_FALSE(ConversationManager::IsStepDone(ConversationStep::MapTour));
    Save(ConversationStep::MapTour, 2);
    EXPECT_FALSE(ConversationManager::IsStepDone(ConversationStep::MapTour)) << "only 1 means done";
    m_Manager->MarkStepDone(ConversationStep::MapTour);
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::MapTour));
    // The key is spelled out here instead of taken from StepKey, so the stored name is checked as
    // well as the value.
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(std::string("MapTour") + ConversationManager::kStepKeySuffix, 0));
    EXPECT_EQ(std::vector<int32_t>{20}, m_Listener->m_Steps);
    EXPECT_EQ(0, m_Saves.saveCount) << "marking leaves writing the save to the store";
}

TEST_F(ConversationManagerTest, TheFirstOpenStepIsTheFirstUnsavedAfterNone)
{
    // Each row lists the steps saved as done and the step expected next. With 1 and 3 saved the
    // answer is 2, so a gap counts before later saved steps; with only 0 saved it is still 1,
    // because None is passed over.
    const struct
    {
        std::vector<int32_t> saved;
        int32_t firstOpen;
    } cases[] = {
        {{}, 1}, {{0}, 1}, {{1, 2}, 3}, {{1, 3}, 2}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13},
    };
    for (const auto& c : cases)
    {
        // Without this the steps of the row before would still count as done.
        m_Saves.ints.clear();
        for (int32_t value : c.saved)
            Save(static_cast<ConversationStep>(value), 1);
        EXPECT_EQ(c.firstOpen, ConversationManager::FirstOpenStep()) << c.saved.size();
    }
    // Saves 1 to 21. With None left unsaved, the 0 expected below means that no step is open, not
    // that None is.
    m_Saves.ints.clear();
    for (int32_t value = 1; value < Game::Story::kConversationStepCount; ++value)
        Save(static_cast<ConversationStep>(value), 1);
    EXPECT_EQ(0, ConversationManager::FirstOpenStep()) << "everything done";
}

#if NUVRO_DEVELOPMENT_TOOLS
TEST_F(ConversationManagerTest, CompletingAllAnnouncesEveryStepAndSavingAllAnnouncesNone)
{
    m_Manager->CompleteAllSteps();
    std::vector<int32_t> everyStep;
    for (int32_t value = 0; value < Game::Story::kConversationStepCount; ++value)
        everyStep.push_back(value);
    EXPECT_EQ(everyStep, m_Listener->m_Steps);
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::None));

    // Both records are emptied, so what follows comes from the second shortcut alone.
    m_Saves.ints.clear();
    m_Listener->m_Steps.clear();
    m_Manager->MarkAllStepsSaved();
    EXPECT_TRUE(m_Listener->m_Steps.empty());
    EXPECT_FALSE(m_Saves.HasKey(ConversationManager::StepKey(ConversationStep::None)));
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::Finished));
    EXPECT_EQ(0, ConversationManager::FirstOpenStep());
    // The counter is not cleared above, so 1 is the total for both shortcuts.
    EXPECT_EQ(1, m_Saves.saveCount);
}
#endif
} // namespace

NUVRO_SCRIPT_CLASS(StepListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "", "StepListener")
{
    c.Method("OnStep", &StepListener::OnStep);
}
