// The opening skip button over the game's own steps: a skip gives each starter figure the
// registry's catalogue holds once (into the collection, the discoveries and the team),
// passes over a starter the catalogue lacks and one the player owns already, raises the
// skip request only on a save that never finished the opening, finishes mission 4 (whose
// follow-up starts) and opens mission 101; a second skip adds no figure and no entry. With
// the scene's guide and tutorial manager, every conversation step is saved done and
// announced, and every tutorial step but the kept one completes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Missions::OpeningSkipButton;
using Game::Story::ConversationManager;
using Game::Story::TutorialManager;
using ScriptRuntime::Ref;

// SetUp registers this for the engine's LoadAll call. It ignores both arguments and finds no
// assets, so the steps a tutorial manager holds here are the ones a test puts into its Steps
// array.
ScriptRuntime::Object* NoTutorialSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    // The new array's Ref is a temporary that ends with this statement, so the raw pointer is
    // detached from it instead of being read with Get().
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

// A global, because the announcement handler is built from a plain function and can carry no test
// state. It outlives a test, so whoever counts sets it to zero first.
int s_Announced = 0;
void CountAnnouncement(int32_t step)
{
    (void)step;
    ++s_Announced;
}

// Runs the real skip steps against a small world: a catalogue, three missions and a bare
// OpeningSkipButton. There is no guide and no tutorial manager until a test makes them, so the
// steps that need one do nothing by default.
class OpeningSkipSourcesTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The images are listed ahead of the base SetUp so that they are already in place when it
        // runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Story.dll");
        PlayerDataTestFixture::SetUp();
        Game::Core::TestResourceTable::Install();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoTutorialSteps);
        // These statics outlast a test. A skip request left over from one test would satisfy the
        // next one's check without any skip, so they are cleared here and again in TearDown.
        Game::Core::AssetRegistry::ResetStatics();
        OpeningSkipButton::ResetStatics();
        ConversationManager::ResetStatics();
        TutorialManager::ResetStatics();
        // Stored under the registry's own path constant, so GiveStarterFigure reaches it by its
        // usual way through AssetRegistry::Instance().
        Ref<Game::Core::FigureCatalog> catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
        catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        // Every starter but the last (26), and a figure that is none.
        for (int32_t id : {0, 85, 78, 8, 90, 40})
            catalog->Figures->Add(m_Figures.Definition(id));
        // Mission 4 names 5 as its follow-up, which lets a test see that finishing 4 moves on.
        // Mission 101 is the one the skip opens.
        m_Missions.missions[4].nextMissionId = 5;
        m_Missions.missions[5] = {};
        m_Missions.missions[101] = {};
        m_Skip = ScriptRuntime::New<OpeningSkipButton>();
    }
    void TearDown() override
    {
        m_Skip = nullptr;
        // A destroyed object leaves its Ref non-null, so op_Implicit is asked whether the object
        // still lives before it is destroyed.
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // The steps sit on no game object of m_Made, so they need a loop of their own, after the
        // manager that refers to them is gone.
        for (const Ref<Game::Story::TestTutorialStep>& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        ConversationManager::ResetStatics();
        TutorialManager::ResetStatics();
        OpeningSkipButton::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        m_Figures.Clear();
        PlayerDataTestFixture::TearDown();
    }
    // The definition ids of the list's figures, in order.
    static std::vector<int32_t> DefinitionsOf(const Ref<Game::Figures::PlayerData::FigureList>& figures)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < figures->Count(); ++i)
            ids.push_back((*figures)[i]->Definition->Id);
        return ids;
    }
    // Counts the active entries instead of asking whether there is one, so a mission entered twice
    // shows as 2 and a finished one as 0.
    int EntriesOf(int32_t missionId) const
    {
        int count = 0;
        for (int32_t i = 0; i < m_Data->get_ActiveMissions()->Count(); ++i)
            count += (*m_Data->get_ActiveMissions())[i]->Id == missionId ? 1 : 0;
        return count;
    }
    // The object goes into m_Made for TearDown. The skip finds managers only through their
    // Instance(), so callers first assert that the new component is the one it returns.
    template <typename T>
    Ref<T> MakeManager(const char* name)
    {
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Made.back()->AddComponent<T>();
    }

    Game::Figures::TestFigures m_Figures;
    Ref<OpeningSkipButton> m_Skip;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<Ref<Game::Story::TestTutorialStep>> m_Steps;
};

TEST_F(OpeningSkipSourcesTest, TheStartersComeOnceTheRequestOnlyBeforeTheOpeningIsDoneAndTheMissionsMoveOn)
{
    // Owning 85 beforehand puts it at the head of the collection. GiveStarterFigure returns early
    // for an owned figure, before AddToTeam, so 85 never reaches the team: the collection reads
    // 85, 0, 78, 8, 90 and the team 0, 78, 8, 90. Figure 40 is in the catalogue but is no starter,
    // so it appears in neither.
    m_Data->AddFigure(m_Figures.Definition(85));
    m_Skip->Skip();
    EXPECT_EQ((std::vector<int32_t>{85, 0, 78, 8, 90}), DefinitionsOf(m_Data->get_Figures())) << "85 owned already, 26 not in the catalogue";
    EXPECT_EQ((std::vector<int32_t>{0, 78, 8, 90}), DefinitionsOf(m_Data->get_Team()));
    for (int32_t id : {0, 78, 8, 90})
        EXPECT_TRUE(m_Data->IsDiscovered(id)) << id;
    EXPECT_FALSE(m_Data->IsDiscovered(26));
    EXPECT_TRUE(OpeningSkipButton::get_skipRequested()) << "the opening was never finished";
    EXPECT_TRUE(m_Data->IsMissionCompleted(4));
    // A finished mission leaves the active list and is remembered as completed apart from it, so 4
    // has no entry while its follow-up 5 has one.
    EXPECT_EQ(0, EntriesOf(4));
    EXPECT_EQ(1, EntriesOf(5)) << "the finished mission's follow-up starts";
    EXPECT_EQ(1, EntriesOf(101));

    // Clears the request the first skip raised, so that the later check speaks for the second skip
    // alone.
    OpeningSkipButton::ResetStatics();
    // The same key OpeningCompleted() asks for, which makes this save one that has finished the
    // opening.
    m_Data->AddUnlock(Game::Story::OpeningSequence::kOpeningDoneKey);
    m_Skip->Skip();
    EXPECT_EQ((std::vector<int32_t>{85, 0, 78, 8, 90}), DefinitionsOf(m_Data->get_Figures())) << "no second copy";
    EXPECT_EQ((std::vector<int32_t>{0, 78, 8, 90}), DefinitionsOf(m_Data->get_Team()));
    EXPECT_FALSE(OpeningSkipButton::get_skipRequested()) << "the opening is done on this save";
    EXPECT_TRUE(m_Data->IsMissionCompleted(4)) << "stays finished";
    EXPECT_EQ(1, EntriesOf(5));
    EXPECT_EQ(1, EntriesOf(101)) << "no second entry";
}

TEST_F(OpeningSkipSourcesTest, TheGuideSavesAndAnnouncesEveryConversationAndTheTutorialKeepsOneStep)
{
    // Without either manager the skip still gives the figures.
    m_Skip->Skip();
    // Six starters less the uncatalogued 26 make five. Nothing was owned before, so 85 is given
    // here too.
    EXPECT_EQ(5, m_Data->get_Figures()->Count());
    // MarkConversationsPlayed returns at once without a live guide, so no step has been saved.
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::StepKey(Game::Story::ConversationStep::Finished), 0));

    Ref<ConversationManager> guide = MakeManager<ConversationManager>("guide");
    ASSERT_EQ(guide.Get(), ConversationManager::Instance().Get());
    s_Announced = 0;
    guide->add_StepCompleted(ConversationManager::StepHandler(&CountAnnouncement));
    Ref<TutorialManager> tutorial = MakeManager<TutorialManager>("tutorial");
    ASSERT_EQ(tutorial.Get(), TutorialManager::Instance().Get());
    // Both steps are made with the same arguments except the id, so only kKeptStepId can account
    // for one completing and the other not.
    m_Steps.push_back(Game::Story::TestTutorialStep::Make("F1", {"Map"}, {"P1"}));
    m_Steps.push_back(Game::Story::TestTutorialStep::Make(TutorialManager::kKeptStepId, {"Map"}, {"P1"}));
    tutorial->Steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(2);
    (*tutorial->Steps)[0] = m_Steps[0];
    (*tutorial->Steps)[1] = m_Steps[1];

    m_Skip->Skip();
    // The default of 0 makes a step that was never saved fail against the expected 1.
    for (int32_t value = 0; value < Game::Story::kConversationStepCount; ++value)
        EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::StepKey(static_cast<Game::Story::ConversationStep>(value)), 0))
            << value;
    // Checks the total: a step announced twice or left out would move it away from the number of
    // steps.
    EXPECT_EQ(Game::Story::kConversationStepCount, s_Announced);
    EXPECT_TRUE(m_Steps[0]->IsCompleted());
    EXPECT_FALSE(m_Steps[1]->IsCompleted());
    guide = nullptr;
    tutorial = nullptr;
}
} // namespace
