// The detail page's actions: joining and leaving the team with its refusals, releasing a
// figure for the amount its pop-up shows (once per press, from a browsed list of one back
// to all owned figures), and the skin choice with the items it uses up.

#include "Game/Collection/FigureDetailPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Collection/FigureCollectionPanel.h"
#include "Game/Collection/FigureDetailPageTestSupport.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Items/ItemDefinition.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureInstance;
using Game::FrontEnd::PopupWidget;
using ScriptRuntime::Ref;

class FigureDetailPageActionsTest : public FigureDetailPageTest
{
protected:
    void TearDown() override
    {
        // The hub is reached through a static instance, so it is reset here to keep one test's hub
        // out of the next.
        LoadoutHubScreen::ResetStatics();
        FigureDetailPageTest::TearDown();
    }
    // Closes the shown pop-up as the player would, confirming or not, and lets the page go on.
    void Close(const Ref<PopupWidget>& popup, bool confirm)
    {
        // The answer is written before the window is hidden, because the waiting routine reads it
        // as soon as it sees the window inactive. The frames after that let the routine run on to
        // its end.
        popup->result = confirm;
        popup->gameObject()->SetActive(false);
        Frame();
        Frame();
    }
    // The hub with its collection panel, whose tab group has five tabs.
    Ref<FigureCollectionPanel> Hub()
    {
        GameObjectRef hub = MakeObject("hub");
        hub->AddComponent<LoadoutHubScreen>();
        GameObjectRef panelObject = MakeObject("collection");
        // The panel must sit below the hub, since the page looks for it among the hub's children.
        panelObject->transform()->set_parent(hub->transform());
        Ref<FigureCollectionPanel> panel = panelObject->AddComponent<FigureCollectionPanel>();
        panel->m_Tabs = MakeObject("tabs")->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        panel->m_Tabs->m_Toggles = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::ToggleButtonComponent>>(5);
        for (int32_t i = 0; i < 5; ++i)
            (*panel->m_Tabs->m_Toggles)[i] = MakeObject("tab")->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
        // A tab and a filter are chosen up front, so that a release has something to reset to
        // kAllTab and kNoFilter.
        panel->m_Tabs->Select(3);
        panel->FilterId = 7;
        return panel;
    }
};

TEST_F(FigureDetailPageActionsTest, TheTeamButtonAddsRemovesAndRefusesWithItsPopups)
{
    // Unlike the fixture's own definition, this one is not marked TeamEligible here, and that
    // makes its figure the outsider. It still gets the model's path, because the page has to show
    // it.
    Ref<Game::Figures::FigureDefinition> stranger = m_Figures.Definition(2, 1);
    stranger->DisplayPrefabName = System::String::New(kModelPath);
    std::vector<Ref<FigureInstance>> team;
    // The figure with uid n is stored at index n - 1, which the case loop relies on when it fills
    // the team.
    for (int32_t uid = 1; uid <= 6; ++uid)
        team.push_back(Own(uid));
    Ref<FigureInstance> seventh = Own(7);
    Ref<FigureInstance> outsider = Own(8, 1, -1, stranger);

    struct Case
    {
        const char* what;
        std::vector<int32_t> teamBefore;
        Ref<FigureInstance> figure;
        size_t teamAfter;
        std::string message;  // of the pop-up; empty when none shows
        std::string title;
    };
    // The fixture's text table puts each key in square brackets, so "[key]" proves that the label
    // went through it. The refusal for an outsider is literal text and is expected without
    // brackets.
    const std::string teamFull = "[" + std::string(FigureDetailPage::kTeamFullKey) + "]";
    const std::string lastMember = "[" + std::string(FigureDetailPage::kLastMemberKey) + "]";
    const std::string lastTitle = "[" + std::string(FigureDetailPage::kLastMemberTitleKey) + "]";
    // The loop rebuilds the team for each case, so the rows do not depend on their order. The
    // first three are refusals and leave the count as it was; the last two change it by one, 2 to
    // 1 and 1 to 2.
    const Case cases[] = {
        {"a seventh", {1, 2, 3, 4, 5, 6}, seventh, 6, teamFull, ""},
        {"a figure no team takes, with room", {1, 2}, outsider, 2, FigureDetailPage::kNotEligibleText, ""},
        {"the only member", {1}, team[0], 1, lastMember, lastTitle},
        {"a member of two", {1, 2}, team[0], 1, "", ""},
        {"a newcomer", {2}, team[0], 2, "", ""},
    };
    for (const Case& c : cases)
    {
        // Takes the first member until none is left: each removal shortens the list, so a rising
        // index would skip members. The calls go straight to the player data and not through the
        // button, so they add nothing to the sounds counted at the end.
        while (m_Data->get_CollectionA()->Count() > 0)
            m_Data->RemoveFromTeam((*m_Data->get_CollectionA())[0]);
        for (int32_t uid : c.teamBefore)
            m_Data->AddToTeam(team[static_cast<size_t>(uid - 1)]);
        m_Page->Show(c.figure, List({c.figure}), m_Data);
        m_Page->m_TeamButton->Item().SimulateClick();
        Frame();
        EXPECT_EQ(static_cast<int32_t>(c.teamAfter), m_Data->get_CollectionA()->Count()) << c.what;
        Ref<PopupWidget> popup = ShownPopup("TeamPopup");
        if (c.message.empty())
        {
            EXPECT_EQ(nullptr, popup.Get()) << c.what;
            // A change that succeeds shows no pop-up, so there is nothing to close or to read.
            continue;
        }
        ASSERT_NE(nullptr, popup.Get()) << c.what;
        EXPECT_EQ(c.message, TextOf(popup->messageText)) << c.what;
        if (!c.title.empty())
        {
            EXPECT_EQ(c.title, TextOf(popup->titleText)) << c.what;
        }
        // The team routine does not read the answer, so confirming would end the same way.
        Close(popup, false);
        EXPECT_EQ(nullptr, ShownPopup("TeamPopup").Get()) << c.what << ": released to the pool";
        // Counted a second time to show that closing the refusal does not change the team either.
        EXPECT_EQ(static_cast<int32_t>(c.teamAfter), m_Data->get_CollectionA()->Count()) << c.what;
    }
    // One sound each over all the cases: "a member of two" leaves and "a newcomer" joins, while
    // the three refusals are silent.
    EXPECT_EQ(1u, SoundsNamed(FigureDetailPage::kRemovedSound));
    EXPECT_EQ(1u, SoundsNamed(FigureDetailPage::kAddedSound));
}

TEST_F(FigureDetailPageActionsTest, AReleaseAddsTheShownAmountOnceAndShowsTheNextOwnedFigure)
{
    m_Definition->LevelValuesA = ScriptRuntime::NewArray<int32_t>(5);
    // The values become 10, 20, 0, 40, 50. Figure b is at level 3, whose value is 0, so its
    // release is worth level 2's 20.
    for (int32_t i = 0; i < 5; ++i)
        (*m_Definition->LevelValuesA)[i] = i == 2 ? 0 : 10 * (i + 1);
    Ref<FigureInstance> a = Own(1), b = Own(2, 3), c = Own(3);
    Ref<FigureCollectionPanel> panel = Hub();
    const int32_t coins = m_Data->get_Coins();

    // The only figure of a browsed stack: the page then browses all owned figures.
    m_Page->Show(b, List({b}), m_Data);
    m_Page->m_ReleaseButton->Item().SimulateClick();
    Frame();
    Ref<PopupWidget> popup = ShownPopup("ReleasePopup");
    ASSERT_NE(nullptr, popup.Get());
    EXPECT_EQ(20, popup->get_Amount()) << "level 3's value is 0: level 2's";
    EXPECT_EQ("[" + std::string(FigureDetailPage::kReleaseQuestionKey) + "]", TextOf(popup->messageText));
    // The first routine is still waiting for its pop-up, so m_Releasing turns this press away and
    // no second pop-up is spawned.
    m_Page->m_ReleaseButton->Item().SimulateClick();
    Frame();
    EXPECT_EQ(1u, ActivePopups().size()) << "a second press while the release runs is ignored";
    Close(popup, true);
    EXPECT_EQ(coins + 20, m_Data->get_Coins()) << "once";
    EXPECT_FALSE(m_Data->CollectionB()->Contains(b));
    EXPECT_EQ(c.Get(), m_Page->get_Figure().Get()) << "the owned figure after the released one";
    // The list of one was replaced by the owned figures a, b and c, and b was then taken out,
    // which leaves a and c.
    EXPECT_EQ(2, m_Page->m_BrowsingList->Count());
    EXPECT_NE(m_Data->CollectionB().Get(), m_Page->m_BrowsingList.Get()) << "a list of its own";
    EXPECT_EQ(FigureCollectionPanel::kAllTab, panel->m_Tabs->SelectedIndex());
    EXPECT_EQ(FigureCollectionPanel::kNoFilter, panel->FilterId);
    EXPECT_EQ("progress " + std::string(FigureDetailPage::kReleaseMissionKey) + " 1", m_Missions.calls.back());
    EXPECT_EQ(1u, SoundsNamed(FigureDetailPage::kReleasedSound));

    // The last of the list: the first one follows; the team loses it too.
    m_Data->AddToTeam(c);
    // The page now browses a and c. Releasing c at index 1 wraps round to a, and its level 1 value
    // of 10 brings the total from 20 to 30.
    m_Page->m_ReleaseButton->Item().SimulateClick();
    Frame();
    Close(ShownPopup("ReleasePopup"), true);
    EXPECT_EQ(a.Get(), m_Page->get_Figure().Get());
    EXPECT_EQ(coins + 30, m_Data->get_Coins());
    EXPECT_FALSE(m_Data->get_CollectionA()->Contains(c));

    // Cancelled: nothing changes.
    m_Page->m_ReleaseButton->Item().SimulateClick();
    // Gives the routine a frame to show its pop-up before the test answers it. The refusal below
    // returns before the list, the coins or the owned figures are touched.
    Frame();
    Close(ShownPopup("ReleasePopup"), false);
    EXPECT_EQ(coins + 30, m_Data->get_Coins());
    EXPECT_TRUE(m_Data->CollectionB()->Contains(a));
    EXPECT_EQ(a.Get(), m_Page->get_Figure().Get());
}

TEST_F(FigureDetailPageActionsTest, ASkinChoiceUsesUpAnItemOnlyToUnlockASkin)
{
    Ref<Game::Items::ItemDefinition> skinItem = m_Figures.Asset<Game::Items::ItemDefinition>();
    // The item has the same number as the skin it unlocks: one piece of item 5 pays for skin 5.
    skinItem->Id = 5;
    Ref<FigureInstance> bolt = Own(1);
    // Skin 4 is unlocked from the start, so the third case can choose it and keep its item.
    bolt->get_UnlockedSkins()->Add(4);
    m_Page->Show(bolt, List({bolt}), m_Data);
    GameObjectRef optionObject = MakeObject("option");
    Ref<SkinOptionItem> option = optionObject->AddComponent<SkinOptionItem>();

    struct Case
    {
        const char* what;
        int32_t skin;
        int32_t items;
        int32_t selected;
        int32_t itemsAfter;
        bool unlocked;
    };
    // The cases share one figure, so their order counts. Nothing is selected before the first,
    // which therefore expects 0; the default look is chosen with -1 but reads back as 0; and the
    // case that unlocks skin 5 comes last, because the unlock would remain for the ones after it.
    for (const Case& c : {Case{"a locked skin without its item", 5, 0, 0, 0, false}, Case{"the default look", -1, 1, 0, 1, false},
                          Case{"an unlocked skin", 4, 1, 4, 1, false}, Case{"a locked skin with its item", 5, 1, 5, 0, true}})
    {
        // Clears what the case before left over, so that the count starts at exactly c.items.
        if (m_Data->CountItem(5) > 0)
            m_Data->RemoveItem(skinItem, m_Data->CountItem(5));
        if (c.items > 0)
            m_Data->AddItem(skinItem, c.items);
        option->m_SkinId = c.skin;
        // Called directly with a bare option, so the test needs no skin panel.
        m_Page->ApplySkinOption(option);
        EXPECT_EQ(c.selected, m_Data->GetSelectedSkin(1)) << c.what;
        EXPECT_EQ(c.itemsAfter, m_Data->CountItem(5)) << c.what;
        EXPECT_EQ(c.unlocked, bolt->get_UnlockedSkins()->Contains(5)) << c.what;
    }
}
} // namespace
