// The hub's two pointer lessons on a code-built map and loadout hub: the start checks, the
// gift lesson's map part (the hub button only pressable once the pointer has appeared, the
// map locked and unlocked around it), its whole hub walk with the texts, places and
// switches of each pointer, the gift put first in the display panel's list, the marker's
// arrow and every control given back at the end; the slot lesson from the home and from
// the detail panel, its board wait that a tap also ends, and the flagged figure it shows.

#include "Game/Story/Tutorial/HubPointerLessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Story/Tutorial/TutorialHubTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

// Adds readers that fold many separate control states into one value, so a test can compare a
// whole lock in a single expectation.
class HubPointerLessonTest : public TutorialHubTest
{
protected:
    // Exact comparison works because 0.5 has an exact binary representation.
    static bool Grey(Sprite2D::Color color) { return color.r == 0.5f && color.g == 0.5f && color.b == 0.5f; }
    static bool SpriteGrey(const Ref<NuvroEngine::Component>& component)
    {
        return Grey(component->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().GetColor());
    }
    // The detail panel's lock, one line per part, the two cards the lesson locks first.
    std::vector<std::string> DetailSwitches(const Ref<CardWidget>& cardA, const Ref<CardWidget>& cardB)
    {
        // Several lines join more than one state. "controls" and "shades white" read off as soon
        // as one of their members is off or grey, and "row" reads on only if the first item is
        // both enabled and not grey.
        Ref<FigureDetailPanel> detail = m_Hub->DetailPanel;
        auto line = [](std::string name, bool on) { return name + (on ? " on" : " off"); };
        return {line("card A", cardA->Interactable),
                line("card B", cardB->Interactable),
                line("controls", detail->ShadedControlA->enabled() && detail->ShadedControlB->enabled()),
                line("shades white", !Grey(ChildColor(detail->ShadedControlA)) && !Grey(ChildColor(detail->ShadedControlB)) &&
                                         !Grey(detail->ShadedSprite->Sprite().GetColor())),
                line("tabs", (*detail->Tabs->Items)[0]->enabled()),
                line("row", (*m_Hub->FigureRow->Items)[0]->enabled() && !SpriteGrey((*m_Hub->FigureRow->Items)[0]))};
    }
    static std::vector<std::string> AllOff(std::vector<std::string> lines)
    {
        for (std::string& line : lines)
            line = line.substr(0, line.rfind(' ')) + " off";
        return lines;
    }
    bool HomeLocked()
    {
        // True only when every home control is off, ControlC is also shaded grey and the home
        // extra is hidden; a partly applied lock gives false.
        return !m_Hub->ControlC->enabled() && Grey(ChildColor(m_Hub->ControlC)) && !m_Hub->GateHolder->enabled() && !m_Hub->ControlA->enabled() &&
               !m_Hub->ControlB->enabled() && !m_Hub->HomeExtra->gameObject()->activeSelf();
    }
    std::vector<bool> EntryInputs(int page) { return TutorialHubTest::EntryInputs(m_Hub->DisplayPanel->Slots, page); }
    static std::vector<bool> Inputs(bool first, bool rest)
    {
        // Models a page of 8 entries whose first may differ from the rest: Inputs(true, false) is
        // one true followed by seven false.
        std::vector<bool> inputs(8, rest);
        inputs[0] = first;
        return inputs;
    }
};

// Checks both lessons against each row, so a row also shows where one may start and the other may
// not.
TEST_F(HubPointerLessonTest, TheLessonsStartOnlyWhereAndForWhomTheyAreMeant)
{
    struct Case
    {
        const char* what;
        // Goes to GiveFigure as the figure's value; 4 and 5 lie on either side of the gift
        // lesson's bound.
        int32_t level;
        bool flagged;
        bool hub;
        // Null in the rows without a hub, where it is not read.
        const char* panel;
        bool mapReady;
        bool gift;
        bool slot;
    };
    // Rows without a hub come first, so the hub is built once, at the fourth row, and kept for the
    // rest. The last row has a value well above the bound but no flag, which separates the two
    // lessons' conditions.
    const Case cases[] = {
        {"map ready, value 5", 5, false, false, nullptr, true, true, false},
        {"map ready, value 4", 4, true, false, nullptr, true, false, false},
        {"map busy, no hub", 7, true, false, nullptr, false, false, false},
        {"map busy, hub home, flagged 5", 5, true, true, LoadoutHubScreen::kHomePanel, false, true, true},
        {"hub detail, flagged 5", 5, true, true, LoadoutHubScreen::kDetailPanel, false, true, true},
        {"hub display, flagged 5", 5, true, true, LoadoutHubScreen::kDisplayPanel, false, true, false},
        {"hub home, unflagged 9", 9, false, true, LoadoutHubScreen::kHomePanel, false, true, false},
    };
    Ref<HubGiftPointerLesson> gift = NuvroEngine::ScriptableObject::CreateInstance<HubGiftPointerLesson>();
    Ref<HubSlotPointerLesson> slot = NuvroEngine::ScriptableObject::CreateInstance<HubSlotPointerLesson>();
    m_Steps = {gift, slot};
    for (const Case& c : cases)
    {
        // Leaves the row's own figure as the only one, so earlier rows cannot satisfy the check.
        Player()->Figures->Clear();
        GiveFigure(c.level, c.flagged);
        // An active popup is what makes the map count as not ready.
        m_Hud->popup->SetActive(!c.mapReady);
        if (c.hub && m_Hub == nullptr)
            BuildHub();
        if (!c.hub && m_Hub != nullptr)
        {
            NuvroEngine::Object::DestroyImmediate(m_Hub.Get());
            m_Hub = nullptr;
        }
        // Setting the name directly is enough for IsOnPanel and avoids any panel change.
        if (m_Hub != nullptr)
            m_Hub->CurrentPanel = System::String::New(c.panel);
        EXPECT_EQ(c.gift, gift->CanStart()) << c.what;
        EXPECT_EQ(c.slot, slot->CanStart()) << c.what;
    }
}

// Follows the map part alone first, then opens the hub to see the same run carry on there.
TEST_F(HubPointerLessonTest, OnTheMapTheHubButtonTakesAPressOnlyOnceThePointerHasAppeared)
{
    GiveFigure(5);
    Ref<Sprite2DToolkit::UIItemComponent> button = m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>();
    RunStep<HubGiftPointerLesson>([](HubGiftPointerLesson& lesson) { lesson.MapOffset = Vector3{1, -2, 0}; });
    EXPECT_FALSE(button->enabled()) << "while the pointer appears";
    EXPECT_EQ(AllSwitches(false), Switches());
    // The button at (4, 6) plus the offset is (5, 4), expected at (75, 45). The converted places
    // in these tests all fit x * 5 + 50 and y * 5 + 25, so an offset added after the conversion
    // would give a different result.
    Frames(2);
    // The hub button at (4, 6) plus (1, -2), seen from the map pointer's camera.
    EXPECT_EQ("2 flip - @ (75, 45, 0)", LastShow());
    EXPECT_EQ("text A1", LastText());
    EXPECT_EQ(kMapPointerLayer, LastPointer()->gameObject()->layer());
    ASSERT_TRUE(button->enabled());
    Click(button);
    Frames(4);
    EXPECT_EQ(AllSwitches(true), Switches());

    // With the map part done and no hub, the lesson must sit in its polling loop without placing
    // another pointer.
    Frames(3);
    EXPECT_EQ(1u, PointerTexts().size()) << "nothing more until a hub opens";
    BuildHub();
    Frames(2);
    EXPECT_EQ("text H1", LastText());
    EXPECT_EQ(kHubPointerLayer, LastPointer()->gameObject()->layer());
    EXPECT_TRUE(HomeLocked());
}

// One continuous run of the gift lesson. Each click, tap or field change below ends exactly the
// wait the lesson is in, so the order of these steps must follow RunPart.
TEST_F(HubPointerLessonTest, TheGiftLessonLeadsThroughTheHubGivesFigureZeroFirstInTheListAndGivesEveryControlBack)
{
    // The weak figure is given first so that the lesson has to pass over it to reach the strong
    // one.
    FigureRef weak = GiveFigure(3);
    FigureRef strong = GiveFigure(6);
    BuildHub();
    Ref<FigureDisplayPanel> display = m_Hub->DisplayPanel;
    // Fills the slots beforehand, so there are older items for the gift to be placed in front of.
    display->Slots->SetItems(Player()->CollectionB(), CardGridMode::Figures, false, false);
    Ref<HubGiftPointerLesson> lesson = RunStep<HubGiftPointerLesson>([](HubGiftPointerLesson& step) {
        step.HubOffset = Vector3{1, 1, 0};
        step.DisplayOffset = Vector3{0, 2, 0};
    });
    Frames(2);
    EXPECT_FALSE(MapLocked()) << "started in the hub, the map is left alone";
    EXPECT_TRUE(HomeLocked());
    // The figure anchor at (2, 3) plus (1, 1), converted.
    EXPECT_EQ("2 - - @ (65, 45, 0)", LastShow());

    Click(m_Hub->FigureAnchor);

    Frames(4);
    EXPECT_TRUE(m_Hub->GateHolder->enabled() && m_Hub->ControlA->enabled() && m_Hub->ControlB->enabled());
    EXPECT_EQ(strong.Get(), m_Hub->DetailPanel->Figure.Get()) << "the first figure above 4";
    EXPECT_TRUE(m_Hub->IsOnPanel(LoadoutHubScreen::kDetailPanel));
    EXPECT_TRUE(m_Hub->DetailPanel->gameObject()->activeSelf());
    // The pair passed in is the one the gift lesson locks; ButtonA is checked separately because
    // it has to stay usable.
    EXPECT_EQ((std::vector<std::string>{"card A off", "card B off", "controls off", "shades white off", "tabs off", "row off"}),
              DetailSwitches(m_Hub->DetailPanel->FirstCard, m_Hub->DetailPanel->ButtonB));
    EXPECT_TRUE(m_Hub->DetailPanel->ButtonA->Interactable);
    Frames(3);
    EXPECT_EQ("0 - keep @ (60, 35, 0)", LastShow()) << "at button A";

    Click(m_Hub->DetailPanel->ButtonA->Item);

    Frames(4);
    Frames(2);
    // Dragging, scrolling, page dots and taps are all off while the captions wait for a tap.
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), SlotSwitches(display->Slots));
    EXPECT_FALSE(display->ArrowControl->enabled());
    // The model at (6, 1) through the model camera, in the anchor camera's world.
    EXPECT_EQ("2 - keep @ (80, 30, 0)", LastShow());
    // Ends the first caption. The next is expected at (3, 7), the label anchor at (3, 5) plus the
    // display offset (0, 2).
    Tap();
    Frames(4);
    EXPECT_EQ("2 flip keep @ (3, 7, 0)", LastShow()) << "at the label anchor plus the display offset";

    // The count before the gift is also the index the gift gets, as it is appended to the player's
    // figures.
    const int32_t owned = Player()->Figures->Count();
    Tap();
    Frames(4);
    ASSERT_EQ(owned + 1, Player()->Figures->Count());
    FigureRef gift = (*Player()->Figures)[owned];
    EXPECT_EQ(0, gift->Definition->Id);
    EXPECT_EQ(1, gift->ValueA());
    EXPECT_EQ(gift.Get(), (*display->Slots->Items)[0].Get()) << "the gift comes first, so its page is the first";
    // The weak and the strong figure plus the gift.
    EXPECT_EQ(3, display->Slots->Items->Count());
    EXPECT_EQ(Inputs(true, false), EntryInputs(0)) << "only the gift's entry takes input";
    EXPECT_TRUE(display->Slots->AllowTap);
    EXPECT_EQ("0 - keep @ (0, 0, 0)", LastShow()) << "at the gift's entry";
    (void)weak;

    // The lesson polls Selected, so setting the field is enough to end its wait.
    display->Selected = gift;
    Frames(2);
    // The marker at (4, 4) converts to (70, 45), and the arrow's offset of -15 then gives 30 for
    // y. Here the offset is added after the conversion, unlike the hub offset.
    ASSERT_NE(nullptr, lesson->ArrowHint.Get());
    // The marker at (4, 4) seen by the hub pointer's camera, 15 lower.
    EXPECT_EQ((Vector3{70, 30, 0}), lesson->ArrowHint->transform()->position());
    Click(display->Marker);
    Frames(4);
    EXPECT_EQ(nullptr, lesson->ArrowHint.Get());
    // These controls are off now but on again at the end, so the check here shows that the later
    // one is not met by their never having changed.
    EXPECT_FALSE(display->ConfirmControl->enabled());
    EXPECT_FALSE(display->Control->enabled());
    EXPECT_FALSE((*display->ToggleButtons)[0]->enabled());
    EXPECT_EQ("0 - keep @ (1, 2, 0)", LastShow()) << "at the sized anchor";

    Tap();

    Frames(4);
    EXPECT_TRUE(display->ArrowControl->enabled());
    EXPECT_EQ("2 flip keep @ (3, 7, 0)", LastShow());
    // Set for two frames and then cleared, which takes the lesson through both of its Pending
    // waits.
    display->Pending = gift;
    Frames(2);
    display->Pending = nullptr;
    Frames(2);
    EXPECT_FALSE(display->ArrowControl->enabled());
    // Two taps, one for each of the closing captions 5 and 6.
    Tap();
    Frames(4);
    Tap();
    Frames(4);
    Frames(2);

    // The full order of the hub walk, H marking labels and HC captions. The map's "text A1" is
    // absent because the lesson began with the hub open.
    EXPECT_EQ((std::vector<std::string>{"text H1", "text H4", "text HC3", "text HC4", "text H5", "text H6", "text H7", "text HC5", "text HC6"}),
              PointerTexts());
    EXPECT_EQ(Inputs(true, true), EntryInputs(0));
    EXPECT_TRUE(display->ArrowControl->enabled() && display->ConfirmControl->enabled() && display->Control->enabled());
    EXPECT_TRUE((*display->ToggleButtons)[0]->enabled());
    EXPECT_TRUE(display->SkipReveal);
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), SlotSwitches(display->Slots));
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    EXPECT_FALSE(Grey(ChildColor(m_Hub->ControlC)));
    EXPECT_EQ((std::vector<std::string>{"card A on", "card B on", "controls on", "shades white on", "tabs on", "row on"}),
              DetailSwitches(m_Hub->DetailPanel->FirstCard, m_Hub->DetailPanel->ButtonB));
    EXPECT_FALSE(m_Hub->HomeExtra->gameObject()->activeSelf()) << "the home extra stays hidden";
}

// Three figures tell the possible rules apart: 8 is the highest but unflagged, 6 is flagged and
// above the bound, and 2 is the first flagged one and the one expected.
TEST_F(HubPointerLessonTest, TheSlotLessonFromTheHomePanelPointsAtTheAnchorFirstAndShowsTheFirstFlaggedFigure)
{
    GiveFigure(8);
    FigureRef flaggedLow = GiveFigure(2, true);
    GiveFigure(6, true);
    BuildHub();
    RunStep<HubSlotPointerLesson>([](HubSlotPointerLesson& lesson) { lesson.HubOffset = Vector3{0, 1, 0}; });
    Frames(2);
    EXPECT_EQ("text H1", LastText());
    // The anchor at (2, 3) plus (0, 1) is (2, 4), which converts to (60, 45).
    EXPECT_EQ("2 - - @ (60, 45, 0)", LastShow());
    EXPECT_FALSE(m_Hub->ControlC->enabled());
    EXPECT_FALSE(m_Hub->ControlA->enabled());
    Click(m_Hub->FigureAnchor);
    Frames(4);
    EXPECT_TRUE(m_Hub->ControlA->enabled());
    EXPECT_EQ(flaggedLow.Get(), m_Hub->DetailPanel->Figure.Get()) << "the first flagged figure, whatever its value";
    // Here ButtonA belongs to the locked pair, where the gift lesson locks ButtonB.
    EXPECT_EQ((std::vector<std::string>{"card A off", "card B off", "controls off", "shades white off", "tabs off", "row off"}),
              DetailSwitches(m_Hub->DetailPanel->FirstCard, m_Hub->DetailPanel->ButtonA));
    Frames(3);
    EXPECT_EQ("text H3", LastText());
    EXPECT_EQ("0 - keep @ (65, 35, 0)", LastShow()) << "at button B";
}

// Starts past the home panel, so the home branch is skipped and the pointer is spawned by the
// later null check.
TEST_F(HubPointerLessonTest, TheSlotLessonFromTheDetailPanelBeginsAtTheSecondButtonAndItsBoardWaitEndsOnAChoiceOrATap)
{
    for (bool byTap : {false, true})
    {
        // The log outlives a round, so it is cleared to keep the first round's texts out of the
        // second round's comparison.
        TestPointerText::Log().clear();
        Player()->Figures->Clear();
        GiveFigure(5, true);
        // Removes the first round's hub at once, so the new one is built without the old one
        // beside it.
        if (m_Hub != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Hub.Get());
        BuildHub();
        m_Hub->ShowPanel(System::String::New(LoadoutHubScreen::kDetailPanel), true);
        RunStep<HubSlotPointerLesson>();
        Frames(3);
        ASSERT_EQ((std::vector<std::string>{"text H3"}), PointerTexts()) << "the first pointer is label 3";
        EXPECT_TRUE(m_Hub->GateHolder->enabled()) << "the home's gates are left as they were";
        Click(m_Hub->DetailPanel->ButtonB->Item);
        Frames(4);
        Frames(2);
        Ref<SlotBoard> board = m_Hub->ExtraPanel->Board;
        EXPECT_TRUE(board->FlagA && board->FlagB);
        EXPECT_FALSE(m_Hub->ExtraPanel->FocusControl->enabled());
        // The first slot of row 1 at (0, 11), not converted.
        EXPECT_EQ("0 - keep @ (0, 11, 0)", LastShow());
        // One handler during the wait and none after it, whichever way it ends, shows that the
        // lesson removes what it added.
        EXPECT_EQ(1u, board->ItemChosenHandlerCount());
        // The choice is raised with a null item, since the lesson needs to know that something was
        // chosen and not what.
        if (byTap)
            Tap();
        else
            board->RaiseItemChosen(nullptr);
        Frames(3);
        EXPECT_EQ(0u, board->ItemChosenHandlerCount()) << (byTap ? "tap" : "choice");
        EXPECT_EQ("text HC2", LastText()) << (byTap ? "tap" : "choice");
        // Lets the second caption appear, ends it with a tap and gives the lesson time to reach
        // its closing lines.
        Frames(4);
        Tap();
        Frames(4);
        Frames(2);
        EXPECT_FALSE(board->FlagA || board->FlagB);
        EXPECT_TRUE(m_Hub->ExtraPanel->FocusControl->enabled() && m_Hub->ExtraPanel->Control->enabled() && m_Hub->ControlC->enabled());
        EXPECT_EQ((std::vector<std::string>{"card A on", "card B on", "controls on", "shades white on", "tabs on", "row on"}),
                  DetailSwitches(m_Hub->DetailPanel->FirstCard, m_Hub->DetailPanel->ButtonA));
    }
}
} // namespace
