// The accessory grid over the shared paged grid, on the real player loop with a fake
// pointer, a screen of 100 dots per inch and a drag camera of one world unit a pixel: its
// own Init and the pages of a second one, the card's looks by state, the equipped and
// unavailable cards that tap but never hold or drag, the copy handed out alive, the same
// list object against an equal new one, the four switches, and the search for a card.

#include "Game/Collection/AccessoryPageGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Collection/AccessoryGridTestSupport.h"
#include "Game/Collection/SpriteTint.h"

namespace Game::Collection
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

using AccessoryPageGridTest = AccessoryGridTest;

TEST_F(AccessoryPageGridTest, TheAwakeMakesNothingAndEachInitMakesTwoNewPagesReleasingTheOld)
{
    MakeGrid(false);
    EXPECT_FALSE(m_Grid->IsInitialised);
    EXPECT_EQ(0, Pages()) << "the awake leaves the grid to its owner's Init";
    // Before Init this call returns at its first check, so the empty list made by the constructor
    // is still the one held.
    m_Grid->SetItems(List(3));
    EXPECT_EQ(0, m_Grid->get_Items()->Count()) << "no list before Init";

    m_Grid->Init(AccessoryPageGrid::PopulateCardCallback(&AccessoryGridLog::Populate));
    EXPECT_TRUE(m_Grid->IsInitialised);
    // With no entries the label has neither a current page nor a page count to show.
    EXPECT_EQ("- / -", Label());
    ASSERT_EQ(2, Pages());
    Ref<CardPage> first = (*m_Grid->PagePool)[0];
    ASSERT_EQ(9, first->Cards->Count());
    EXPECT_EQ(7, (*first->Cards)[0]->gameObject()->layer()) << "the grid's layer";
    EXPECT_EQ(&m_Grid->GridButton->Item(), (*first->Cards)[0]->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item().ParentItem());
    // Three accessories on a page of nine cards: the callback runs for the three filled cards and
    // not for the six left over.
    m_Grid->SetItems(List(3));
    EXPECT_EQ((std::vector<std::string>{"fill 1", "fill 2", "fill 3"}), m_Log);

    // The references are gathered before the second Init, which clears both lists. Pages may be
    // waiting in the pool or be on screen, so both are walked; leaving one out would let a page
    // that was not released go unnoticed.
    std::vector<Ref<CardPage>> old;
    for (const Ref<AccessoryPageGrid::PageList>& pages : {m_Grid->PagePool, m_Grid->ActivePages})
        for (int32_t i = 0; i < pages->Count(); ++i)
            old.push_back((*pages)[i]);
    m_Grid->Init(AccessoryPageGrid::PopulateCardCallback(&AccessoryGridLog::Populate));
    // Destroyed objects go at the end of a frame, so one has to pass before the old pages and the
    // content's children are checked.
    Frames(1);
    EXPECT_EQ(2, Pages()) << "two new pages, not four";
    EXPECT_EQ(0, m_Grid->ActivePages->Count());
    for (const Ref<CardPage>& page : old)
        EXPECT_FALSE(NuvroEngine::Object::op_Implicit(page.Get())) << "the first Init's pages are released";
    // Counts the real children of the content, which would show a page that had been dropped from
    // the lists but not destroyed.
    EXPECT_EQ(2, m_Grid->ContentRoot->childCount());
}

TEST_F(AccessoryPageGridTest, TheCardShowsItsStateAndKeepsItsIconForTheSameAccessory)
{
    Ref<AccessoryCard> card = MakeCard();
    // The order matters, as one card goes through all four: each step must undo the look before
    // it. Unavailable has to hide the mark of equipped, free has to turn the black icon white, and
    // the last equipped has to bring the mark back.
    const struct
    {
        int32_t state;
        bool mark;
        NuvroEngine::Color icon;
    } cases[] = {
        {AccessoryCard::kEquipped, true, NuvroEngine::Color::white()},
        {AccessoryCard::kUnavailable, false, NuvroEngine::Color::black()},
        {AccessoryCard::kFree, false, NuvroEngine::Color::white()},
        {AccessoryCard::kEquipped, true, NuvroEngine::Color::white()},
    };
    for (const auto& c : cases)
    {
        card->set_State(c.state);
        EXPECT_EQ(c.mark, card->EquippedMark->gameObject()->activeSelf()) << c.state;
        const NuvroEngine::Color icon = SpriteColour(card->Icon);
        EXPECT_EQ((std::vector<float>{c.icon.r, c.icon.g, c.icon.b, c.icon.a}), (std::vector<float>{icon.r, icon.g, icon.b, icon.a})) << c.state;
    }

    card->set_Item(Accessory(3));
    EXPECT_EQ("acc3", SpriteName(card->Icon));
    // The sprite is changed behind the card's back. If SetItem set the icon again for the same
    // accessory, acc3 would return and the next check would fail.
    card->Icon->Sprite().SetSprite("acc5");
    card->SetItem(Accessory(3));
    EXPECT_EQ("acc5", SpriteName(card->Icon)) << "the same accessory does not set the icon again";
    card->SetItem(nullptr);
    EXPECT_EQ(nullptr, card->get_Item());
    EXPECT_EQ("acc5", SpriteName(card->Icon)) << "none keeps the last icon";
}

TEST_F(AccessoryPageGridTest, OnlyAFreeCardIsHeldOrPulledOutButEveryCardTaps)
{
    MakeGrid();
    m_Grid->SetItems(List(5));
    // Each state is tried with both ways to start a drag: keeping the finger still for 40 frames,
    // and pulling it 60 pixels vertically. Only the free state may begin one.
    const struct
    {
        int32_t state;
        bool vertical;
        bool drags;
    } cases[] = {
        {AccessoryCard::kFree, false, true},          {AccessoryCard::kFree, true, true},
        {AccessoryCard::kEquipped, false, false},     {AccessoryCard::kEquipped, true, false},
        {AccessoryCard::kUnavailable, false, false},  {AccessoryCard::kUnavailable, true, false},
    };
    for (const auto& c : cases)
    {
        m_Log.clear();
        // The second card of the first page, which shows accessory 2; hence the 2 in both expected
        // log lines.
        Ref<AccessoryCard> card = Card(0, 1);
        card->set_State(c.state);
        PressCard(card, 500, 300);
        if (c.vertical)
            MoveTo(500, 360);
        else
            Frames(40);
        EXPECT_EQ(c.drags, m_Grid->get_IsDragging()) << c.state << (c.vertical ? " pulled" : " held");
        // The finger goes back to where it pressed before it lifts. Without this, the pulled cases
        // would end 60 pixels away and could not count as a tap.
        m_At = {500, 300, 0};
        m_Grid->OnRelease();
        Frames(1);
        if (c.drags)
        {
            // The copy's layer 12 is the number the faked NameToLayer returns, so this also shows
            // that DragBegan moved the copy there.
            EXPECT_EQ((std::vector<std::string>{"drag ended alive 2 layer 12"}), m_Log) << c.state;
            EXPECT_EQ(nullptr, m_Grid->DragCopy);
        }
        else
        {
            EXPECT_EQ((std::vector<std::string>{"tapped 2"}), m_Log) << c.state << ": lifted where it began, it still taps";
        }
        EXPECT_FALSE(m_Grid->get_IsDragging());
        EXPECT_EQ(nullptr, m_Grid->PressedCard);
        card->set_State(AccessoryCard::kFree);
    }
}

TEST_F(AccessoryPageGridTest, AnEquippedCardsOwnButtonIsReleasedAtOnceWithoutTheGrids)
{
    MakeGrid();
    m_Grid->SetItems(List(5));
    Ref<AccessoryCard> card = Card(0, 0);
    card->set_State(AccessoryCard::kEquipped);
    std::vector<std::string> releases;
    Sprite2D::UIItem& item = card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item();
    // Both buttons write to one list, so the final comparison covers how often each was released
    // as well as which one.
    item.OnRelease.Add([&] { releases.push_back("card"); });
    m_Grid->GridButton->Item().OnRelease.Add([&] { releases.push_back("grid"); });
    // The touch at 10, 10 falls inside this 50 by 50 rectangle, so it enters through the card's
    // own button and reaches the grid from there, instead of calling the grid directly as the
    // other tests do.
    item.SetHitRect(Sprite2D::Rect{0.0f, 0.0f, 50.0f, 50.0f});
    Sprite2D::TouchInfo touch;
    touch.position = Sprite2D::Vector2{10.0f, 10.0f};
    touch.phase = Sprite2D::TouchPhase::kBegan;
    Sprite2DToolkit::Sprite2DHost::UI().ProcessTouch(touch);
    EXPECT_TRUE(m_Grid->IsPressed) << "the press reached the grid";
    EXPECT_FALSE(item.IsPressed());
    EXPECT_EQ((std::vector<std::string>{"card"}), releases) << "released once, from within the press, and not passed on";
    EXPECT_EQ(card.Get(), m_Grid->PressedCard.Get()) << "still the pressed card, so a lift taps it";
}

TEST_F(AccessoryPageGridTest, TheSameListObjectKeepsThePageAndAnEqualNewListStartsAgain)
{
    MakeGrid();
    // Fourteen accessories at nine a page fill one page and put five on the second, so the label
    // reads 1 / 2.
    Ref<AccessoryPageGrid::AccessoryList> list = List(14);
    m_Grid->SetItems(list);
    EXPECT_EQ("1 / 2", Label());
    m_Grid->GoToPage(1);
    // Gives the page turn time to come to rest; the position checked below would otherwise be one
    // from the middle of the movement.
    Frames(30);
    ASSERT_TRUE(m_Grid->IsAtPage());
    m_Log.clear();
    m_Grid->SetItems(list);
    EXPECT_EQ(1, m_Grid->get_CurrentPage());
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_ScrollPosition());
    // The second page begins at index 9, which is accessory 10, and only its five cards are filled
    // again.
    EXPECT_EQ((std::vector<std::string>{"fill 10", "fill 11", "fill 12", "fill 13", "fill 14"}), m_Log) << "the page on screen filled again";

    // The same contents in another list object: SetItems compares the objects, so this resets the
    // pages and shows the first one.
    m_Grid->SetItems(List(14));
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_ScrollPosition());
    EXPECT_EQ("1 / 2", Label());
}

TEST_F(AccessoryPageGridTest, EachSwitchStopsOnlyItsOwnInteraction)
{
    MakeGrid();
    m_Grid->SetItems(List(14));
    // Off, each switch leaves: a hold without a drag, a tap unheard, a swipe that moves
    // nothing.
    m_Log.clear();
    // The switches are read through the grid's virtual hooks, so they can be flipped while it
    // runs. Each is set back before the next one is tried, which leaves a single cause for each
    // result.
    m_Grid->AllowDragOut = false;
    PressCard(Card(0, 0), 500, 300);
    // As long as the hold that starts a drag for a free card in the test of held cards, so only
    // the switch can explain why none starts here.
    Frames(40);
    EXPECT_FALSE(m_Grid->get_IsDragging());
    m_Grid->OnRelease();
    EXPECT_EQ((std::vector<std::string>{"tapped 1"}), m_Log) << "a hold without drag-out still ends as a tap where it began";
    m_Grid->AllowDragOut = true;

    m_Log.clear();
    m_Grid->AllowTap = false;
    PressCard(Card(0, 0), 500, 300);
    m_Grid->OnRelease();
    EXPECT_TRUE(m_Log.empty());
    m_Grid->AllowTap = true;

    m_Grid->ScrollFollowsFinger = false;
    PressCard(Card(0, 0), 500, 300);
    MoveTo(420, 300);
    MoveTo(340, 300);
    // The swipe of 160 pixels is still recognised as a scroll; what the switch stops is the
    // content moving with it and the page turning after the lift.
    EXPECT_TRUE(m_Grid->IsScrolling);
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_ScrollPosition());
    m_Grid->OnRelease();
    Frames(30);
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "no fling either";
    m_Grid->ScrollFollowsFinger = true;

    // The very same movement as above, proving that it was long enough to turn a page.
    PressCard(Card(0, 0), 500, 300);
    MoveTo(420, 300);
    MoveTo(340, 300);
    m_Grid->OnRelease();
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "switched on, the same swipe turns a page";
}

TEST_F(AccessoryPageGridTest, TheSearchFindsThePageOnScreenAndScrollingTurnsToAnAccessorysPage)
{
    MakeGrid();
    Ref<AccessoryPageGrid::AccessoryList> list = List(12);
    m_Grid->SetItems(list);
    // The search compares objects, not ids, so Accessory(4) has to be the same object the list
    // holds.
    EXPECT_EQ((*m_Grid->ActivePages)[0].Get(), m_Grid->FindPageWithItem(Accessory(4)).Get());
    EXPECT_EQ(nullptr, m_Grid->FindPageWithItem(nullptr)) << "no card shows none";
    // Index 10 at nine cards a page is 10 / 9 = 1, the second page.
    m_Grid->ScrollToItem((*list)[10]);
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage());
    // After the turn, the first active page is the one now on screen, so the same expression names
    // a different set of cards than before.
    EXPECT_EQ((*m_Grid->ActivePages)[0].Get(), m_Grid->FindPageWithItem((*list)[10]).Get());
    // The list holds no null, so the index is negative and ScrollToItem returns before it turns a
    // page.
    m_Grid->ScrollToItem(nullptr);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "an accessory not listed turns nowhere";
}
} // namespace
} // namespace Game::Collection
