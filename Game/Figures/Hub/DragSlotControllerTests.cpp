// The figure grid on the figure grids' test fixture: the pages of an empty and a longer
// list, the grouping into stacks, the equal and the remembered list, the card in another
// state than 0, the drag-out of a copy and its end, the stack tap with the hub's back
// button, the switches, and the page of an item.

#include "Game/Figures/Hub/DragSlotController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/Hub/FigureGridTestSupport.h"

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;
using DragSlotControllerTest = FigureGridTest;

// The cases run on one grid, so each list must also replace the pages of the one before. The last
// page is the last index over nine: ten figures give 9 / 9 = 1. An empty list still has one page,
// one dot and the label "1 / 1".
TEST_F(DragSlotControllerTest, AListFillsItsPagesWithTheLabelAndDots)
{
    MakeGrid();
    // An assert, because every count in the table below is worked out for nine cards a page.
    ASSERT_EQ(9, m_Grid->CardsPerPage);
    const struct
    {
        int count;
        int32_t lastPage;
        int activeOnFirst;
        const char* label;
    } cases[] = {
        {0, 0, 0, "1 / 1"},
        {9, 0, 9, "1 / 1"},
        {10, 1, 9, "1 / 2"},
    };
    for (const auto& c : cases)
    {
        m_Grid->SetItems(Bolts(c.count), CardGridMode::Figures, false, false);
        EXPECT_EQ(c.lastPage, m_Grid->LastPage) << c.count;
        ASSERT_EQ(1, m_Grid->ActivePages->Count()) << c.count;
        EXPECT_EQ(c.activeOnFirst, ActiveCards(0)) << c.count;
        EXPECT_EQ(c.label, Label()) << c.count;
        EXPECT_EQ(c.lastPage + 1, m_Grid->PageIndicator->get_PageCount()) << c.count;
    }
    // The ten figures of the last case are still shown here. The turn takes time, so thirty
    // frames, half a second, pass before the page is read.
    m_Grid->GoToPage(1);
    Frames(30);
    ASSERT_TRUE(m_Grid->IsAtPage());
    EXPECT_EQ(1, ActiveCards(0)) << "the second page shows one card";
    EXPECT_TRUE(Card(0, 0)->gameObject()->activeSelf()) << "at slot 0";
    // Slot 0 of page 1 is item 1 * 9 + 0 = 9.
    EXPECT_EQ((*m_Grid->Items)[9].Get(), Card(0, 0)->Figure().Get()) << "the tenth figure";
    EXPECT_EQ("2 / 2", Label());
}

TEST_F(DragSlotControllerTest, GroupedEachDefinitionIsOneCardAndSeveralCopiesAStack)
{
    MakeGrid();
    Ref<FigureList> owned = Own({m_Bolt, m_Ember, m_Bolt, m_Flint, m_Bolt});
    m_Log.clear();
    m_Grid->SetItems(owned, CardGridMode::Grouped, false, false);
    // Own numbers the figures u1 to u5 in order, so the bolts of definition 7 are u1, u3 and u5
    // and make one stack at the place of u1. Ember is u2 and flint u4, each a single copy.
    EXPECT_EQ((Lines{"stack 7 x3", "card u2", "card u4"}), m_Log) << "in the order of each definition's first copy";
    EXPECT_EQ((Lines{"s7", "u2", "u4"}), Shown());
    EXPECT_EQ(3, m_Grid->GroupedDefinitions->Count());

    m_Grid->SetItems(Own({m_Ember, m_Flint}), CardGridMode::Grouped, false, false);
    // The numbering runs on over the whole test: five figures exist already, so these two are u6
    // and u7.
    EXPECT_EQ((Lines{"u6", "u7"}), Shown()) << "single copies are figure cards";

    // Ten definitions of one copy each make two pages grouped, as ten figures do one by one.
    std::vector<Ref<Game::Figures::FigureDefinition>> ten;
    for (int32_t id = 20; id < 30; ++id)
        ten.push_back(Figures().Definition(id));
    Ref<FigureList> tenFigures = Own(ten);
    // The first figure goes in twice, so eleven entries still hold ten definitions, which need two
    // pages.
    tenFigures->Add((*tenFigures)[0]);
    m_Grid->SetItems(tenFigures, CardGridMode::Grouped, false, false);
    EXPECT_EQ(1, m_Grid->LastPage) << "ten definitions";
    m_Grid->SetItems(Bolts(9), CardGridMode::Grouped, false, false);
    EXPECT_EQ(0, m_Grid->LastPage);
    EXPECT_EQ((Lines{"s7"}), Shown()) << "nine copies, one stack";
}

TEST_F(DragSlotControllerTest, ItemsBeforeAwakeAreIgnoredAnEqualListKeepsThePageAndTheRememberedListIsACopy)
{
    // Awake does not run for a component added to an inactive object, so this grid stays in the
    // state before awake.
    Ref<NuvroEngine::GameObject> sleeping = MakeObject("Sleeping", false);
    Ref<DragSlotController> early = sleeping->AddComponent<DragSlotController>();
    early->SetItems(Bolts(4), CardGridMode::Grouped, false, true);
    EXPECT_EQ(0, early->Items->Count()) << "nothing before awake";
    EXPECT_EQ(0, early->RememberedItems->Count());

    MakeGrid();
    Ref<FigureList> list = Bolts(20);
    m_Grid->SetItems(list, CardGridMode::Figures, false, true);
    EXPECT_EQ(20, m_Grid->RememberedItems->Count());
    EXPECT_NE(list.Get(), m_Grid->RememberedItems.Get()) << "a copy of the list";
    // Off the first page, because only there can keeping the page be told from starting again.
    m_Grid->GoToPage(1);
    Frames(30);
    m_Log.clear();
    // A new list object with the same figures in the same order, so equality has to come from the
    // contents and not from the list's identity.
    Ref<FigureList> equal = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; i < list->Count(); ++i)
        equal->Add((*list)[i]);
    m_Grid->SetItems(equal, CardGridMode::Figures, false, false);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "an equal list keeps the page";
    // A page is 100 units wide, so page 1 rests at 100.
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_ScrollPosition());
    // Page 1 of twenty figures shows items 9 to 17, and each refilled card logs one line.
    EXPECT_EQ(9u, m_Log.size()) << "and fills its cards again";

    // The caller's list is changed in place and passed again. It counts as another list only
    // because the grid compares it with contents of its own; sharing the caller's object would
    // make the two look equal.
    list->RemoveAt(0);
    m_Grid->SetItems(list, CardGridMode::Figures, false, false);
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "another list starts again";
    EXPECT_EQ(19, m_Grid->Items->Count());
    EXPECT_EQ(20, m_Grid->RememberedItems->Count()) << "not remembered";
}

TEST_F(DragSlotControllerTest, ACardInAnotherStateIsLetGoAtOnceNeverDraggedButStillTapped)
{
    MakeGrid();
    m_Grid->SetItems(Bolts(3), CardGridMode::Figures, false, false);
    Ref<TestCollectionCard> marked = Card(0, 1);
    marked->State = 2;
    PressCard(marked, 300, 300);
    // Forty frames are two thirds of a second of holding. The move after them is 80 pixels, 0.8
    // inch, well past the half inch that drags an ordinary card.
    Frames(40);
    MoveTo(300, 380);
    EXPECT_FALSE(m_Grid->IsDragging) << "neither a hold nor a pull drags it";
    m_Log.clear();
    // The finger is back within one pixel of the press, so the tap depends on where it is lifted
    // and not on how far it went in between.
    Release(301, 300);
    EXPECT_EQ((Lines{"tapped u2"}), m_Log) << "a tap near the press";
}

TEST_F(DragSlotControllerTest, APullDragsALiveCopyOutWhoseEndIsReportedBeforeItIsDestroyed)
{
    MakeGrid();
    m_Grid->SetItems(Own({m_Bolt, m_Ember, m_Bolt}), CardGridMode::Figures, false, false);
    Ref<TestCollectionCard> source = Card(0, 1);
    PressCard(source, 300, 300);
    // The fake screen has 100 dots per inch: 30 pixels are 0.3 inch and start nothing, while the
    // 50 pixels of the next move are 0.5 inch and do.
    MoveTo(300, 330);
    EXPECT_FALSE(m_Grid->IsDragging) << "0.3 inch";
    m_Log.clear();
    MoveTo(300, 350);
    ASSERT_TRUE(m_Grid->IsDragging) << "half an inch up";
    EXPECT_EQ((Lines{"drag started u2"}), m_Log) << "the copy shows the card's figure";
    // This reference outlives the engine object, so the test can still ask about the copy after it
    // has been destroyed.
    Ref<CollectionCard> copy = Ref<CollectionCard>(static_cast<CollectionCard*>(m_Grid->DragCopy.Get()));
    EXPECT_NE(source.Get(), copy.Get());
    EXPECT_EQ(kDragLayer, copy->gameObject()->layer());
    Release(100, 100);
    EXPECT_EQ("drag ended alive", m_Log.back());
    EXPECT_FALSE(m_Grid->IsDragging);
    // The destruction takes effect with the frame, so one has to run before the copy tests as
    // gone.
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(copy.Get())) << "destroyed after the event";

    m_Grid->AllowDragOut = false;
    PressCard(Card(0, 0), 300, 300);
    Frames(40);
    EXPECT_FALSE(m_Grid->IsDragging) << "drag-out switched off";
    Release(300, 300);
}

TEST_F(DragSlotControllerTest, ATapOnAStackOfThreeOpensItAndTheBackButtonBringsTheOwnersListBack)
{
    MakeHub();
    MakeGrid();
    // The figures are u1 to u5 here and u6 to u13 from the loop, with definitions 30 to 37. That
    // makes thirteen figures but eleven definitions, so page 0 holds the first nine entries and
    // page 1 two.
    Ref<FigureList> owned = Own({m_Ember, m_Bolt, m_Bolt, m_Flint, m_Bolt});
    for (int i = 0; i < 8; ++i)
        owned->Add(Own({Figures().Definition(30 + i)})->operator[](0));
    m_Grid->SetItems(owned, CardGridMode::Grouped, false, true);
    // Going away and back checks the order of the cards after a page turn too, not just after the
    // first fill.
    m_Grid->GoToPage(1);
    Frames(30);
    m_Grid->GoToPage(0);
    Frames(30);
    ASSERT_EQ((Lines{"u1", "s7", "u4", "u6", "u7", "u8", "u9", "u10", "u11"}), Shown());
    Ref<TestCollectionCard> stack = Card(0, 1);
    PressCard(stack, 300, 300);
    // The hold must not start a drag, or the release below would end that drag instead of tapping
    // the stack.
    Frames(40);
    EXPECT_FALSE(m_Grid->IsDragging) << "a stack is never dragged";
    m_Log.clear();
    m_Sounds->m_Requests.clear();
    Release(300, 300);
    EXPECT_EQ(CardGridMode::Figures, m_Grid->get_Mode());
    EXPECT_EQ((Lines{"u2", "u3", "u5"}), Shown());
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    // The refilled cards write to the same log, so being last shows that the event comes after the
    // copies are on the page.
    EXPECT_EQ("opened 7", m_Log.back());
    ASSERT_FALSE(m_Sounds->m_Requests.empty());
    EXPECT_EQ(DragSlotController::kStackOpenSound, m_Sounds->m_Requests[0].name);
    EXPECT_TRUE(m_Hub->get_StackOpen());
    EXPECT_EQ(13, m_Grid->RememberedItems->Count()) << "the stack is not remembered";

    // The first click runs the hook and removes it; the second finds nothing hooked, so the
    // panel's count stays at one.
    m_Hub->BackButton->Item().SimulateClick();
    EXPECT_FALSE(m_Hub->get_StackOpen());
    auto* panel = static_cast<TestFigureListPanel*>(m_Hub->CollectionPanel.Get());
    EXPECT_EQ(1, panel->FullListShown) << "the owner shows its list again";
    m_Hub->BackButton->Item().SimulateClick();
    EXPECT_EQ(1, panel->FullListShown) << "unhooked";

    // A tap on a single figure picks it and leaves the back button alone.
    m_Grid->HookBackButton();
    panel->gameObject()->SetActive(false);
    m_Log.clear();
    // The grid still shows the three copies u2, u3 and u5, so slot 2 is u5.
    PressCard(Card(0, 2), 300, 300);
    Release(300, 300);
    EXPECT_EQ((Lines{"tapped u5"}), m_Log);
    EXPECT_FALSE(m_Hub->get_StackOpen()) << "a figure tap unhooks";
}

TEST_F(DragSlotControllerTest, TheSwitchesStopTheirOwnInteractionOnly)
{
    MakeGrid();
    m_Grid->SetItems(Bolts(20), CardGridMode::Figures, false, false);
    m_Grid->AllowTap = false;
    m_Log.clear();
    PressCard(Card(0, 0), 300, 300);
    Release(300, 300);
    EXPECT_TRUE(m_Log.empty()) << "no tap";
    m_Grid->AllowTap = true;

    m_Grid->ScrollFollowsFinger = false;
    PressCard(Card(0, 0), 500, 300);
    // Two moves of 60 pixels to the left: the gesture still counts as a scroll although the
    // content does not follow it.
    MoveTo(440, 300);
    MoveTo(380, 300);
    EXPECT_TRUE(m_Grid->IsScrolling);
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_ScrollPosition()) << "the content stays";
    Release(380, 300);
    Frames(30);
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "and the release turns nothing";
    m_Grid->ScrollFollowsFinger = true;

    m_Grid->PageDotsSelectable = false;
    // Twenty figures fill pages 0 to 2, so dot 2 is a valid target and only the switch can refuse
    // it.
    m_Grid->PageToggleGroup->Select(2);
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    EXPECT_EQ(0, m_Grid->PageToggleGroup->SelectedIndex()) << "the dots go back to the page";
    m_Grid->PageDotsSelectable = true;
    m_Grid->PageToggleGroup->Select(2);
    // No frame has run since the dot was selected: the current page changes at once.
    EXPECT_EQ(2, m_Grid->get_CurrentPage());
}

TEST_F(DragSlotControllerTest, ScrollToItemTurnsToItsPageAndFindPageWithItemFindsTheShownCard)
{
    MakeGrid();
    Ref<FigureList> owned = Bolts(20);
    m_Grid->SetItems(owned, CardGridMode::Figures, false, false);
    // Item 13 is on page 13 / 9 = 1.
    m_Grid->ScrollToItem((*owned)[13]);
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage());
    EXPECT_EQ((*m_Grid->ActivePages)[0].Get(), m_Grid->FindPageWithItem((*owned)[13]).Get());
    EXPECT_EQ(nullptr, m_Grid->FindPageWithItem((*owned)[2]).Get()) << "its page is not on screen";
    // It shares the definition of every figure in the list, so a search by definition instead of
    // by figure would wrongly find a page.
    FigureRef stranger = Figures().Owned(m_Bolt, 99);
    m_Grid->ScrollToItem(stranger);
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "an item outside the list leaves the page";
}
} // namespace
