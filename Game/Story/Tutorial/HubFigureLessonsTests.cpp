// The hub's two figure lessons on a code-built loadout hub: the slot lesson's whole walk
// (labels, the controls it switches off and back, the captions at height 0), the label of
// an entry below it up to index 5 and above it from index 6, the slot lesson started away
// from the home panel leaving the figure panel and the first two controls alone, a player
// without a passing figure, and the gift lesson's captions at 234, its gift of figure 0 and
// its labels, pointer and arrow in the display panel.

#include "Game/Story/Tutorial/HubFigureLessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TutorialHubTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

// Drives the lessons without real presses on panels: a test opens a panel by activating it, steps
// the frames until the lesson reaches its next wait, and compares labels and switches. Label
// positions follow from the target at (x, y) converted to (5x + 50, 5y + 25) plus the lesson's
// offset.
class HubFigureLessonTest : public TutorialHubTest
{
protected:
    void SetUp() override
    {
        TutorialHubTest::SetUp();
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        BuildHub();
    }
    void TearDown() override
    {
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialHubTest::TearDown();
    }
    template<typename T>
    Ref<T> Start(const char* unlockKey)
    {
        // The holder stays inactive until the unlock key is set, so the lesson does not start
        // without it. The two frames afterwards bring it to its first wait.
        GameObjectRef holder = Made("lesson");
        holder->SetActive(false);
        Ref<T> lesson = holder->AddComponent<T>();
        lesson->UnlockKey = System::String::New(unlockKey);
        holder->SetActive(true);
        Frames(2);
        return lesson;
    }
    // The labels shown as "text @ (x, y) layout n".
    std::vector<std::string> Labels()
    {
        std::vector<std::string> lines;
        for (const Ref<TutorialLabel>& label : m_Overlay->Labels())
        {
            const Vector3 at = label->transform()->position();
            char text[96];
            std::snprintf(text, sizeof text, " @ (%g, %g) layout %d", at.x, at.y, label->get_Layout());
            lines.push_back(label->Text->text()->ToUtf8() + text);
        }
        return lines;
    }
    std::string Caption()
    {
        if (m_Overlay->caption == nullptr)
            return "(none)";
        char height[32];
        // The height is measured from the overlay's second camera, so it can be compared directly
        // with the lesson's caption height, such as 234.
        std::snprintf(height, sizeof height, " at %g", m_Overlay->caption->transform()->position().y - m_Overlay->cameraB->transform()->position().y);
        return m_Overlay->caption->Text->text()->ToUtf8() + height;
    }
    // Takes the place of the player's press that would open the panel; the frames let the lesson's
    // check see it and run on.
    void Show(const Ref<NuvroEngine::Component>& panel)
    {
        panel->gameObject()->SetActive(true);
        Frames(2);
    }
    // Longer than the lessons' 0.3 s wait. Where two such waits follow each other, before the
    // choice and after the scroll, tests call it twice: 0.8 s against 0.6 s.
    void Settle() { StepFor(0.4); }
    // The figures on the figure panel's pages, the chosen one at its index.
    void FillFigurePanel(const std::vector<FigureRef>& figures)
    {
        Ref<FigureList> items = ScriptRuntime::New<FigureList>();
        for (const FigureRef& figure : figures)
            items->Add(figure);
        m_Hub->FigurePanel->Slots->SetItems(items, CardGridMode::Figures, false, false);
    }
};

// The figure panel's entry e of page 0 is at (e, 0): converted to (5e + 50, 25).
TEST_F(HubFigureLessonTest, AnEntryUpToIndexFiveIsLabelledBelowAndFromSixAbove)
{
    struct Case
    {
        int index;
        const char* label;
    };
    Ref<HubFigureSlotLesson> previous;
    // Indices 5 and 6 sit on either side of the border. Entry 5 is at 5 * 5 + 50 = 75 with y 25 -
    // 25 = 0, entry 6 at 80 with y 25 + 25 = 50.
    for (const Case& c : {Case{0, "text H2 @ (50, 0) layout 1"}, Case{5, "text H2 @ (75, 0) layout 1"}, Case{6, "text H2 @ (80, 50) layout 0"},
                          Case{7, "text H2 @ (85, 50) layout 0"}})
    {
        // The lesson of the case before is still waiting for the detail panel, which this test
        // does not open. It has to go before its label is cleared and the next lesson starts.
        if (previous != nullptr)
            NuvroEngine::Object::DestroyImmediate(previous->gameObject().Get());
        TutorialOverlay::ClearLabels();
        Ref<CardPage> page = (*m_Hub->FigurePanel->Slots->ActivePages)[0];
        // The earlier lesson left seven of the eight inputs off, and the next one only switches
        // inputs off, so without this reset its own entry would still be off.
        for (int32_t i = 0; i < page->Cards->Count(); ++i)
            (*page->Cards)[i]->GetComponent<Sprite2DToolkit::UIItemComponent>()->set_enabled(true);
        Player()->Figures->Clear();
        std::vector<FigureRef> figures;
        // Only the figure at the case's index reaches value 5, so the lesson's search has to stop
        // at exactly that entry.
        for (int i = 0; i < 8; ++i)
            figures.push_back(GiveFigure(i == c.index ? 5 : 4, true));
        FillFigurePanel(figures);
        // The case before left the panel open; hidden again, it makes the lesson wait at its first
        // label as it would for a player.
        m_Hub->FigurePanel->gameObject()->SetActive(false);
        previous = Start<HubFigureSlotLesson>("slot_done");
        Show(m_Hub->FigurePanel);
        Settle();
        Settle();
        EXPECT_EQ((std::vector<std::string>{c.label}), Labels()) << c.index;
        std::vector<bool> inputs(8, false);
        inputs[static_cast<size_t>(c.index)] = true;
        EXPECT_EQ(inputs, EntryInputs(m_Hub->FigurePanel->Slots, 0)) << c.index;
    }
}

TEST_F(HubFigureLessonTest, TheSlotLessonWalksFromTheAnchorToTheExtraPanelAndGivesTheControlsBack)
{
    FigureRef chosen = GiveFigure(5, true);
    // The value 2 figure comes first and fails the test, so the chosen one is entry 1, whose label
    // is expected at x = 5 * 1 + 50 = 55.
    FillFigurePanel({GiveFigure(2), chosen});
    Start<HubFigureSlotLesson>("slot_done");
    EXPECT_FALSE(m_Hub->ControlA->enabled() || m_Hub->ControlB->enabled() || m_Hub->ControlC->enabled());
    // The anchor at (2, 3) plus (20, -30).
    EXPECT_EQ((std::vector<std::string>{"text H1 @ (80, 10) layout 1"}), Labels());

    Show(m_Hub->FigurePanel);
    EXPECT_TRUE(Labels().empty());
    // The third control is left out on purpose: it stays off until the end of the lesson.
    EXPECT_TRUE(m_Hub->ControlA->enabled() && m_Hub->ControlB->enabled());
    EXPECT_FALSE((*m_Hub->FigurePanel->FirstToggles)[0]->enabled() || (*m_Hub->FigurePanel->SecondToggles)[0]->enabled());
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), SlotSwitches(m_Hub->FigurePanel->Slots));
    EXPECT_FALSE((*m_Hub->FigureRow->Items)[0]->enabled());
    Settle();
    Settle();
    EXPECT_EQ((std::vector<std::string>{"text H2 @ (55, 0) layout 1"}), Labels());

    Show(m_Hub->DetailPanel);
    EXPECT_TRUE(Labels().empty());
    // The page has eight entries though only two figures are listed; the inputs of the empty ones
    // were switched off as well and must return.
    EXPECT_EQ((std::vector<bool>(8, true)), EntryInputs(m_Hub->FigurePanel->Slots, 0));
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), SlotSwitches(m_Hub->FigurePanel->Slots));
    EXPECT_TRUE((*m_Hub->FigurePanel->FirstToggles)[0]->enabled());
    EXPECT_FALSE(m_Hub->DetailPanel->ButtonA->Item->enabled()) << "the detail panel's controls are off";
    EXPECT_TRUE(m_Hub->DetailPanel->ButtonB->Item->enabled()) << "but button B's";
    Settle();
    // Button B at (3, 2) plus (0, -25).
    EXPECT_EQ((std::vector<std::string>{"text H3 @ (65, 10) layout 1"}), Labels());

    Show(m_Hub->ExtraPanel);
    EXPECT_TRUE(m_Hub->DetailPanel->ButtonA->Item->enabled());
    EXPECT_FALSE(m_Hub->ExtraPanel->Control->enabled());
    Settle();
    StepFor(0.3);
    EXPECT_EQ("text HC1 at 0", Caption());
    EXPECT_FLOAT_EQ(HubFigureLesson::kDimAlpha, DimmerAlpha());
    Frames(2);
    Tap();
    EXPECT_EQ("text HC2 at 0", Caption());
    Frames(2);
    Tap();
    Frames(2);
    EXPECT_EQ("(none)", Caption());
    // These three return together, and only after the second caption's tap.
    EXPECT_TRUE(m_Hub->ControlC->enabled() && m_Hub->ExtraPanel->Control->enabled() && (*m_Hub->FigureRow->Items)[0]->enabled());
    EXPECT_TRUE(Player()->IsUnlocked("slot_done"));
}

TEST_F(HubFigureLessonTest, TheSlotLessonAwayFromTheHomeLeavesTheFigurePanelAndTheFirstTwoControlsAlone)
{
    GiveFigure(5, true);
    // Set before the start, because the lesson looks at the home panel once, at its beginning.
    m_Hub->HomeRoot->SetActive(false);
    // One control is off and the other on beforehand, so the checks below would notice a lesson
    // that switches either of them in either direction.
    m_Hub->ControlA->set_enabled(false);
    Start<HubFigureSlotLesson>("slot_done");
    Settle();
    EXPECT_TRUE(Labels().empty()) << "it waits for the detail panel";
    // The third control is switched off only after the detail panel opens, so it is still on
    // during this wait.
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    Show(m_Hub->DetailPanel);
    EXPECT_FALSE(m_Hub->ControlC->enabled());
    Settle();
    EXPECT_EQ((std::vector<std::string>{"text H3 @ (65, 10) layout 1"}), Labels());
    EXPECT_FALSE(m_Hub->ControlA->enabled());
    EXPECT_TRUE(m_Hub->ControlB->enabled());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), SlotSwitches(m_Hub->FigurePanel->Slots));
    EXPECT_TRUE((*m_Hub->FigurePanel->FirstToggles)[0]->enabled());
}

TEST_F(HubFigureLessonTest, WithoutAPassingFigureTheSlotLessonGoesOnAndTheGiftLessonEndsWithoutAGift)
{
    // Each player may begin, but no figure of the figure panel's list passes the lesson's
    // own test: the slot lesson wants value 5, the gift lesson also a bonus other than 3.
    GiveFigure(5, true);
    // The player's figure of value 5 is left out of the panel's list, so the lesson may begin and
    // yet its search finds nothing.
    FillFigurePanel({GiveFigure(3, true), GiveFigure(4)});
    Ref<HubFigureSlotLesson> slot = Start<HubFigureSlotLesson>("slot_done");
    Show(m_Hub->FigurePanel);
    Settle();
    Settle();
    EXPECT_EQ((std::vector<std::string>{"text H3 @ (65, 10) layout 1"}), Labels()) << "no wait for the detail panel";
    EXPECT_FALSE(m_Hub->DetailPanel->gameObject()->activeSelf());

    // The slot lesson is still waiting for the extra panel and its label is still shown, so both
    // are removed before the gift lesson starts.
    NuvroEngine::Object::DestroyImmediate(slot->gameObject().Get());
    TutorialOverlay::ClearLabels();
    // This figure fails by its bonus alone, its value of 7 being high enough. The value 5 figure
    // from the start of the test still lets the lesson begin.
    FillFigurePanel({GiveFigure(7, false, HubFigureGiftLesson::kExcludedBonus)});
    m_Hub->FigurePanel->gameObject()->SetActive(false);
    const int32_t owned = Player()->Figures->Count();
    // Switched off beforehand so that the check below shows the lesson's last step turning it on.
    m_Hub->DisplayPanel->ConfirmControl->set_enabled(false);
    Start<HubFigureGiftLesson>("gift_done");
    Show(m_Hub->FigurePanel);
    // One call is enough here: the search comes after the first 0.3 s, and without a match there
    // is no scroll to wait for.
    Settle();
    EXPECT_EQ(owned, Player()->Figures->Count());
    // Ending without a gift still counts as done, so the lesson's key is saved.
    EXPECT_TRUE(Player()->IsUnlocked("gift_done"));
    EXPECT_TRUE(m_Hub->DisplayPanel->SkipReveal);
    EXPECT_TRUE(m_Hub->DisplayPanel->ConfirmControl->enabled());
    EXPECT_TRUE(m_Hub->ControlC->enabled());
}

TEST_F(HubFigureLessonTest, TheGiftLessonGivesFigureZeroEvenToAnOwnerAndLeadsThroughTheDisplayPanel)
{
    FigureRef chosen = GiveFigure(6);
    // The player owns figure 0 before the lesson, added at level 4. It also makes the gift the
    // third figure of the list, at entry 2.
    Player()->AddFigureAtLevel(Define(0), 4);
    FillFigurePanel({chosen});
    Ref<DragSlotController> display = m_Hub->DisplayPanel->Slots;
    display->SetItems(Player()->CollectionB(), CardGridMode::Figures, false, false);
    Start<HubFigureGiftLesson>("gift_done");
    EXPECT_FALSE(m_Hub->DisplayPanel->SkipReveal);
    Show(m_Hub->FigurePanel);
    Settle();
    Settle();
    Show(m_Hub->DetailPanel);
    Settle();
    // Button A at (2, 2) plus (0, -25).
    EXPECT_EQ((std::vector<std::string>{"text H4 @ (60, 10) layout 1"}), Labels());
    Show(m_Hub->DisplayPanel);
    EXPECT_FALSE(m_Hub->DisplayPanel->ArrowControl->enabled() || m_Hub->DisplayPanel->Control->enabled());
    Settle();
    EXPECT_EQ("text HC3 at 234", Caption());
    Frames(2);
    Tap();
    EXPECT_EQ("text HC4 at 234", Caption());
    // Counted between the two captions, as the gift follows the second tap.
    const int32_t owned = Player()->Figures->Count();
    Frames(2);
    Tap();
    ASSERT_EQ(owned + 1, Player()->Figures->Count()) << "figure 0 again, though owned";
    FigureRef gift = (*Player()->Figures)[owned];
    EXPECT_EQ(0, gift->Definition->Id);
    // A value of 1 shows that a new figure was added rather than the owned one changed.
    EXPECT_EQ(1, gift->ValueA());

    // The display panel shows the list from before the gift; the test adds it to page 0.
    display->SetItems(Player()->CollectionB(), CardGridMode::Figures, false, false);
    Settle();
    // The gift is the third on page 0: entry 2 at (2, 0), label above.
    EXPECT_EQ((std::vector<std::string>{"text H5 @ (60, 50) layout 0"}), Labels());
    m_Hub->DisplayPanel->Selected = gift;
    Frames(2);
    EXPECT_TRUE(Labels().empty());
    // The lesson's pointer is held in arrowHint, while its arrow, checked further down, is held in
    // tapHint.
    ASSERT_NE(nullptr, m_Overlay->arrowHint.Get());
    m_Hub->DisplayPanel->Marker->gameObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(nullptr, m_Overlay->arrowHint.Get());
    // Outlasts the 1 s wait after confirming is possible. The confirm control was on from the
    // start, so the lesson passes that check without help.
    StepFor(1.1);
    // The sized anchor at (1, 2), 40 wide, plus (40, -8).
    EXPECT_EQ((std::vector<std::string>{"text H6 @ (95, 27) layout 1"}), Labels());
    Tap();
    // The label anchor at (3, 5) plus (0, -50).
    EXPECT_EQ((std::vector<std::string>{"text H7 @ (65, 0) layout 1"}), Labels());
    EXPECT_TRUE(m_Hub->DisplayPanel->ArrowControl->enabled());
    EXPECT_NE(nullptr, m_Overlay->tapHint.Get());
    // Set and cleared with frames between, since the lesson must first see a pending figure and
    // then see it gone before its last captions.
    m_Hub->DisplayPanel->Pending = gift;
    Frames(2);
    m_Hub->DisplayPanel->Pending = nullptr;
    Frames(2);
    EXPECT_EQ("text HC5 at 234", Caption());
    Frames(2);
    Tap();
    Frames(2);
    Tap();
    Frames(2);
    EXPECT_TRUE(m_Hub->DisplayPanel->SkipReveal);
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), SlotSwitches(display));
    EXPECT_TRUE(Player()->IsUnlocked("gift_done"));
    // The gift is recorded under a key of its own, made from the lesson's key and a suffix, beside
    // the key for the finished lesson.
    EXPECT_TRUE(Player()->IsUnlocked(std::string("gift_done") + TutorialHubProcedures::kGiftFlagSuffix));
}
} // namespace
