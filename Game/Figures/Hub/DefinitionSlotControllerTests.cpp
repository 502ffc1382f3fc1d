// The definition grid on the figure grids' test fixture: pages of definitions with the
// dots, the same list object again, a tap reporting the definition its card holds, the
// release of a scroll that always turns, and nothing before awake.

#include "Game/Figures/Hub/DefinitionSlotController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/Hub/FigureGridTestSupport.h"

namespace DefinitionSlotControllerTests
{
// The callbacks are free functions, so they reach the running test's log through this pointer,
// which is null between tests.
std::vector<std::string>* s_Log = nullptr;

void PopulateDefinitionCard(ScriptRuntime::Ref<Game::Collection::CollectionCard> card, ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition)
{
    static_cast<Game::Collection::TestCollectionCard*>(card.Get())->ShownDefinition = definition;
    s_Log->push_back("card " + std::to_string(definition->Id));
}
void DefinitionTapped(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition)
{
    s_Log->push_back("tapped " + (definition != nullptr ? std::to_string(definition->Id) : std::string("none")));
}
} // namespace DefinitionSlotControllerTests

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;
using DefinitionList = DragSlotController::DefinitionList;

// Adds a definition grid to the shared fixture, with both callbacks writing to the fixture's log,
// so that a test can compare fills and taps in order.
class DefinitionSlotControllerTest : public FigureGridTest
{
protected:
    void SetUp() override
    {
        FigureGridTest::SetUp();
        DefinitionSlotControllerTests::s_Log = &m_Log;
    }
    void TearDown() override
    {
        // The log pointer and the grid are let go before the base fixture takes its objects down.
        DefinitionSlotControllerTests::s_Log = nullptr;
        m_Definitions = nullptr;
        FigureGridTest::TearDown();
    }
    void MakeDefinitionGrid()
    {
        m_Definitions = MakeGrid<DefinitionSlotController>();
        m_Definitions->SetPopulateDefinitionCard(DefinitionSlotController::PopulateDefinitionCardCallback(&DefinitionSlotControllerTests::PopulateDefinitionCard));
        m_Definitions->add_DefinitionTapped(ScriptRuntime::Event<DragSlotController::DefinitionRef>::Handler(&DefinitionSlotControllerTests::DefinitionTapped));
    }
    // Definitions 100 .. 100 + count - 1.
    Ref<DefinitionList> Definitions(int count)
    {
        // Each call makes a new list object, which the grid treats as new content even when the
        // ids are equal.
        Ref<DefinitionList> list = ScriptRuntime::New<DefinitionList>();
        for (int i = 0; i < count; ++i)
            list->Add(Figures().Definition(100 + i));
        return list;
    }

    Ref<DefinitionSlotController> m_Definitions;
};

TEST_F(DefinitionSlotControllerTest, NineDefinitionsFillOnePageAndATenthAddsAPageAndADot)
{
    MakeDefinitionGrid();
    // lastPage counts from 0 and the label from 1. Ten definitions put nine on page 0 and one on
    // page 1, hence last page 1, two dots and "1 / 2"; an empty list still has one page.
    const struct
    {
        int count;
        int32_t lastPage;
        int active;
        const char* label;
    } cases[] = {
        {0, 0, 0, "1 / 1"},
        {9, 0, 9, "1 / 1"},
        {10, 1, 9, "1 / 2"},
    };
    for (const auto& c : cases)
    {
        m_Definitions->SetDefinitions(Definitions(c.count));
        EXPECT_EQ(c.lastPage, m_Definitions->LastPage) << c.count;
        EXPECT_EQ(c.lastPage + 1, m_Definitions->PageIndicator->get_PageCount()) << c.count;
        ASSERT_EQ(1, m_Definitions->ActivePages->Count()) << c.count;
        EXPECT_EQ(c.active, ActiveCards(0)) << c.count;
        EXPECT_EQ(c.label, Label()) << c.count;
    }
    // The loop leaves the ten definitions in place. Once the turn has settled, the only active
    // page is page 1, so its first card holds index 9, which is definition 100 + 9 = 109.
    m_Definitions->GoToPage(1);
    Frames(30);
    EXPECT_EQ(1, ActiveCards(0));
    EXPECT_EQ(109, Card(0, 0)->StackDefinition()->Id) << "the tenth at slot 0";
}

// Twenty definitions make pages of 9, 9 and 2, so the last page fills exactly two cards.
TEST_F(DefinitionSlotControllerTest, TheSameListObjectAgainKeepsThePageAndRefillsTheCards)
{
    MakeDefinitionGrid();
    Ref<DefinitionList> list = Definitions(20);
    m_Definitions->SetDefinitions(list);
    m_Definitions->GoToPage(2);
    Frames(30);
    // Only the caller's list shrinks to 19. Had the grid read from it, page 2 would have one card
    // to fill instead of two.
    list->RemoveAt(0);
    m_Log.clear();
    m_Definitions->SetDefinitions(list);
    EXPECT_EQ(2, m_Definitions->get_CurrentPage()) << "the page is kept";
    EXPECT_EQ(2u, m_Log.size()) << "its two cards filled again from the grid's own copy";
    EXPECT_EQ(20, m_Definitions->Definitions->Count());

    // Equal contents in a different object still count as another list, which sends the grid back
    // to page 0.
    m_Definitions->SetDefinitions(Definitions(20));
    EXPECT_EQ(0, m_Definitions->get_CurrentPage()) << "another list object starts again";
}

TEST_F(DefinitionSlotControllerTest, ATapReportsTheDefinitionItsCardHoldsEvenWithTheTapSwitchOff)
{
    MakeDefinitionGrid();
    m_Definitions->SetDefinitions(Definitions(5));
    // TapAllowed always answers true in this grid, so the switch must make no difference.
    m_Definitions->AllowTap = false;
    m_Log.clear();
    PressCard(Card(0, 3), 300, 300);
    // The finger ends about 11 units from the press (10 across, 5 along), near enough for a tap;
    // slot 3 of the first page holds 100 + 3 = 103.
    Release(310, 305);
    EXPECT_EQ((Lines{"tapped 103"}), m_Log);

    m_Log.clear();
    PressCard(Card(0, 3), 300, 300);
    // This time it ends 25 units away, which is too far, so nothing is logged.
    Release(300, 325);
    EXPECT_TRUE(m_Log.empty()) << "a quarter of an inch away";
}

TEST_F(DefinitionSlotControllerTest, AScrollsReleaseTurnsThePageEvenWhenTheContentDoesNotFollowTheFinger)
{
    MakeDefinitionGrid();
    m_Definitions->SetDefinitions(Definitions(30));
    // With the content standing still, the scroll position cannot carry the grid to another page,
    // so the turn has to come from the release alone.
    m_Definitions->ScrollFollowsFinger = false;
    PressCard(Card(0, 0), 500, 300);
    // The first move, 60 units to the left, is enough to start the scroll; the second makes it
    // 120.
    MoveTo(440, 300);
    ASSERT_TRUE(m_Definitions->IsScrolling);
    MoveTo(380, 300);
    EXPECT_FLOAT_EQ(0.0f, m_Definitions->get_ScrollPosition()) << "the content stays";
    Release(380, 300);
    Frames(30);
    EXPECT_EQ(1, m_Definitions->get_CurrentPage()) << "the flick turns one page";
}

TEST_F(DefinitionSlotControllerTest, ADragOutEndsWithTheLiveCopy)
{
    MakeDefinitionGrid();
    m_Definitions->SetDefinitions(Definitions(3));
    PressCard(Card(0, 1), 300, 300);
    // The finger stays where it was pressed, so it is the hold that starts the drag.
    Frames(32);
    ASSERT_TRUE(m_Definitions->IsDragging);
    m_Log.clear();
    Release(0, 0);
    // DragEnded has to be raised while the copy still exists; the grid may drop its reference only
    // afterwards.
    EXPECT_EQ((Lines{"drag ended alive"}), m_Log);
    EXPECT_EQ(nullptr, m_Definitions->DragCopy);
}

TEST_F(DefinitionSlotControllerTest, DefinitionsBeforeAwakeAreIgnored)
{
    // The component sits on an object made inactive, so it has been constructed but not awakened:
    // its list exists and stays empty.
    Ref<DefinitionSlotController> early = MakeObject("Sleeping", false)->AddComponent<DefinitionSlotController>();
    early->SetDefinitions(Definitions(4));
    EXPECT_EQ(0, early->Definitions->Count());
    EXPECT_EQ(-1, early->FirstVisiblePage) << "nothing laid out";
}
} // namespace
