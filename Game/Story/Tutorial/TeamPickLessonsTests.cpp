// The two team-pick lessons on a versus screen built in code: the opening (extra widget
// hidden, cards shut, the intro awaited), the drag hints' ends (below the slot through the
// main camera, at the card's depth) and the arrows and labels beside the cards, entries
// and the action button; the addition that ends the first wait while the line-up is
// still empty; the pair lesson's blocked adding, its choice of the free slot and of the
// first card not in the line-up; and both waiting for the screen to go.

#include "Game/Story/Tutorial/TeamPickLessons.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Story/Tutorial/VersusLessonTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Online::PvpFigureCard;
using Game::Story::TeamPickConfirmLesson;
using Game::Story::TeamPickLesson;
using Game::Story::TeamPickPairLesson;

NuvroEngine::Camera* s_TeamPickMainCamera = nullptr;
ScriptRuntime::Object* TeamPickMainCamera()
{
    return s_TeamPickMainCamera;
}

class TeamPickLessonTest : public VersusLessonTest
{
protected:
    void SetUp() override
    {
        VersusLessonTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        s_TeamPickMainCamera = m_Picker->CardCamera.Get();
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Camera::get_main()", &TeamPickMainCamera);
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(Template<TutorialGestureHint>("TutorialGestureHint"), 0);
        pool->CreatePool(Template<TutorialLabel>("TutorialLabel"), 0);
        // Slots sit deeper than the cards: the drags keep the card's depth.
        for (const Ref<Game::Online::PvpSlot>& slot : {m_Screen->SlotBar->Slot1, m_Screen->SlotBar->Slot2, m_Screen->SlotBar->Slot3})
        {
            Vector3 at = slot->transform()->position();
            at.z = 5;
            slot->transform()->set_position(at);
        }
        // The picker adds to the player's battle team, the versus line-up.
        s_Test = this;
        m_Picker->onAdd = [](Ref<ScriptRuntime::Object>) { s_Test->JoinLineUp(); };
    }
    void TearDown() override
    {
        if (NuvroEngine::Object::op_Implicit(m_Host.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Host->gameObject().Get());
        m_Host = nullptr;
        // Hints still out (a lesson cut short) go with their drag loops.
        for (const Ref<TutorialGestureHint>& hint : Hints())
            NuvroEngine::Object::DestroyImmediate(hint->gameObject().Get());
        s_Test = nullptr;
        s_TeamPickMainCamera = nullptr;
        for (Ref<TeamPickLesson>& lesson : m_Lessons)
            NuvroEngine::Object::DestroyImmediate(lesson.Get(), true);
        m_Lessons.clear();
        VersusLessonTest::TearDown();
    }
    template<typename T>
    Ref<T> Start()
    {
        Ref<T> lesson = Make<T>();
        m_Host = Made("lesson host")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Host->StartCoroutine(RunToEnd(lesson));
        Frames(2);
        return lesson;
    }
    template<typename T>
    Ref<T> Make()
    {
        Ref<T> lesson = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Lessons.push_back(lesson);
        return lesson;
    }
    ScriptRuntime::IEnumerator RunToEnd(Ref<TeamPickLesson> lesson)
    {
        co_yield lesson->RunPart(0);
        m_Ended = true;
    }
    void PlayIntro()
    {
        m_Animators.SetCurrent(m_Screen->SlotBar->Presenter.Get(), TeamPickLesson::kIntroState, 0.1f);
        Frames(2);
    }
    // The figure of the first card not yet in the line-up joins it.
    void JoinLineUp()
    {
        Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>(Player()->Figures->Count() + 1);
        Player()->Figures->Add(figure);
        Player()->Team->Add(figure);
        Player()->BattleTeam->Add(figure);
        (*m_Picker->Cards)[static_cast<int32_t>(m_Picker->added.size()) - 1]->Figure = figure;
    }
    std::vector<Ref<TutorialGestureHint>> Hints()
    {
        std::vector<Ref<TutorialGestureHint>> shown;
        Ref<ScriptRuntime::Array<Ref<TutorialGestureHint>>> all = NuvroEngine::Object::FindObjectsOfType<TutorialGestureHint>();
        for (int64_t i = 0; i < all->Length(); ++i)
            shown.push_back((*all)[i]);
        return shown;
    }
    Ref<TutorialLabel> ShownLabel() { return NuvroEngine::Object::FindObjectOfType<TutorialLabel>(); }
    // Whether the hint passes through the point within the time.
    bool Visits(const Ref<TutorialGestureHint>& hint, Vector3 point, double seconds)
    {
        for (double t = 0; t < seconds; t += 0.02)
        {
            if (hint->transform()->position() == point)
                return true;
            m_Loop.Frame(0.02);
        }
        return false;
    }
    bool CardInput(int index) { return Enabled((*m_Picker->Cards)[index]->Input); }
    bool AnySlotInput(const Ref<Game::Online::PvpSlotBar>& bar)
    {
        return Enabled(bar->Slot1->Input) || Enabled(bar->Slot2->Input) || Enabled(bar->Slot3->Input);
    }
    void CloseScreen()
    {
        NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
        Frames(2);
    }

    static inline TeamPickLessonTest* s_Test = nullptr;
    std::vector<Ref<TeamPickLesson>> m_Lessons;
    Ref<Sprite2DToolkit::UIItemComponent> m_Host;
    bool m_Ended = false;
};

TEST_F(TeamPickLessonTest, BothLessonsStartOnlyWhileAVersusScreenIsOpen)
{
    for (bool open : {true, false})
    {
        if (!open)
            PvpBattleScreen::ResetStatics();
        EXPECT_EQ(open, Make<TeamPickConfirmLesson>()->CanStart());
        EXPECT_EQ(open, Make<TeamPickPairLesson>()->CanStart());
    }
}

TEST_F(TeamPickLessonTest, TheConfirmLessonDragsTheFirstCardToTheMiddleSlotThenPointsAtTheButton)
{
    Start<TeamPickConfirmLesson>();
    EXPECT_FALSE(m_Screen->ExtraWidget->gameObject()->activeSelf());
    EXPECT_FALSE(CardInput(0) || CardInput(1) || CardInput(2));
    EXPECT_TRUE(Hints().empty()) << "the intro comes first";
    PlayIntro();
    ASSERT_EQ(1u, Hints().size());
    EXPECT_TRUE(CardInput(0));
    EXPECT_FALSE(CardInput(1));
    // The first card at (0, 0, 0) shows at (50, 25, 0); the middle slot at (2, 8, 5) at
    // (60, 65), 80 below that, at the card's depth.
    EXPECT_TRUE(Visits(Hints()[0], Vector3{60, -15, 0}, 1.0)) << "the drag ends below the slot";

    // An addition ends the drag while the line-up is still empty; the lesson then waits
    // for the line-up.
    m_Picker->FigureAdded.Invoke();
    Frames(2);
    EXPECT_TRUE(Hints().empty());
    EXPECT_TRUE(CardInput(0)) << "still waiting for the line-up";
    m_Picker->OnCardAdded((*m_Picker->Cards)[0]);
    Frames(2);
    EXPECT_FALSE(CardInput(0));
    EXPECT_FALSE(AnySlotInput(m_Screen->SlotBar));
    ASSERT_EQ(1u, Hints().size());
    // The button at (6, 2) plus 30 up, through the cards.
    EXPECT_EQ((Vector3{80, 185, 0}), Hints()[0]->transform()->position());

    Click(m_Screen->TeamPanel->ActionButton);
    Frames(2);
    EXPECT_TRUE(Hints().empty());
    EXPECT_TRUE(m_Screen->TeamPanel->ActionButton->Item().OnClick.Empty());
    EXPECT_FALSE(m_Ended) << "the lesson stays until the screen goes";
    CloseScreen();
    EXPECT_TRUE(m_Ended);
}

TEST_F(TeamPickLessonTest, ThePairLessonBlocksAddingUntilTheEntryAndDragsTheNextCardToTheFreeSlot)
{
    Start<TeamPickPairLesson>();
    PlayIntro();
    // The second card at (10, 0) plus 20 up, through the cards; its label 20 right, 12 up.
    ASSERT_EQ(1u, Hints().size());
    EXPECT_EQ((Vector3{100, 125, 0}), Hints()[0]->transform()->position());
    ASSERT_NE(nullptr, ShownLabel());
    EXPECT_EQ((Vector3{120, 137, 0}), ShownLabel()->transform()->position());
    EXPECT_TRUE(CardInput(1));
    EXPECT_FALSE(CardInput(0));
    m_Picker->OnCardAdded((*m_Picker->Cards)[1]);
    EXPECT_TRUE(m_Picker->added.empty()) << "no card is added while adding is off";

    m_Picker->Select((*m_Picker->Cards)[1]);
    Frames(2);
    EXPECT_FALSE(CardInput(1));
    EXPECT_FALSE(AnySlotInput(m_Picker->SlotBar));
    EXPECT_FALSE(m_Picker->InfoPanel->InputEnabled);
    // The first entry has no content: the second, at (4, 4), is marked without projection.
    Ref<Game::Online::FigureInfoEntry> entry = (*m_Picker->InfoPanel->Entries)[1];
    EXPECT_TRUE(Enabled(entry->Button));
    ASSERT_EQ(1u, Hints().size());
    EXPECT_EQ((Vector3{4, 14, 0}), Hints()[0]->transform()->position());
    EXPECT_EQ((Vector3{16, 16, 0}), ShownLabel()->transform()->position());

    Click(entry->Button);
    Frames(2);
    EXPECT_EQ(TeamPickPairLesson::kPairStage, m_Screen->TeamPanel->Stage);
    EXPECT_TRUE(m_Picker->InfoPanel->InputEnabled);
    EXPECT_TRUE(AnySlotInput(m_Picker->SlotBar));
    EXPECT_TRUE(CardInput(0) && CardInput(1));
    EXPECT_TRUE(m_Picker->CardAddEnabled);

    // The first figure goes to the middle slot: the drag goes to the first slot, from the
    // first card not in the line-up, with the filled slot shut.
    m_Picker->OnCardAdded((*m_Picker->Cards)[0]);
    m_Screen->SlotBar->Slot2->Occupant = (*m_Picker->Cards)[0]->Figure;
    Frames(2);
    EXPECT_FALSE(Enabled(m_Screen->SlotBar->Slot2->Input));
    EXPECT_TRUE(Enabled(m_Screen->SlotBar->Slot1->Input));
    EXPECT_TRUE(CardInput(2));
    ASSERT_EQ(1u, Hints().size());
    // The second card at (10, 0, 0) shows at (100, 25); the first slot (1, 8) at (55, 65).
    EXPECT_EQ((Vector3{100, 25, 0}), Hints()[0]->transform()->position());
    EXPECT_TRUE(Visits(Hints()[0], Vector3{55, -15, 0}, 1.0));

    m_Picker->OnCardAdded((*m_Picker->Cards)[1]);
    Frames(2);
    EXPECT_FALSE(AnySlotInput(m_Screen->SlotBar));
    ASSERT_EQ(1u, Hints().size());
    EXPECT_EQ((Vector3{80, 185, 0}), Hints()[0]->transform()->position());
    Click(m_Screen->TeamPanel->ActionButton);
    Frames(2);
    EXPECT_TRUE(Hints().empty());
    EXPECT_FALSE(m_Ended);
    CloseScreen();
    EXPECT_TRUE(m_Ended);
}

TEST_F(TeamPickLessonTest, ThePairLessonDragsToTheMiddleSlotWhileItIsFree)
{
    Start<TeamPickPairLesson>();
    PlayIntro();
    m_Picker->Select((*m_Picker->Cards)[1]);
    Frames(2);
    Click((*m_Picker->InfoPanel->Entries)[1]->Button);
    Frames(2);
    m_Picker->OnCardAdded((*m_Picker->Cards)[0]);
    m_Screen->SlotBar->Slot1->Occupant = (*m_Picker->Cards)[0]->Figure;
    Frames(2);
    EXPECT_FALSE(Enabled(m_Screen->SlotBar->Slot1->Input));
    ASSERT_EQ(1u, Hints().size());
    EXPECT_TRUE(Visits(Hints()[0], Vector3{60, -15, 0}, 1.0));
}
} // namespace
