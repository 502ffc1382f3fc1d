// The generic pop-up and the pawn pop-up on the real player loop: one close per press
// however many buttons are pressed, the wait for the hide state's end, the events and the
// deactivation, listeners dropped for the next use, the extra button, the single-button
// layout, the greyed confirm button, and the pawn amounts and refusal.

#include "Game/FrontEnd/Popups/PopupWidget.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/Popups/PawnFigurePopup.h"
#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Runtime/Logging/LogCapture.h"

namespace PopupWidgetTests
{
// Plain globals, since the handlers are free functions without a target object. They outlive a
// test, so SetUp zeroes them.
int s_Confirmed = 0;
int s_Cancelled = 0;
void CountConfirmed() { ++s_Confirmed; }
void CountCancelled() { ++s_Cancelled; }
} // namespace PopupWidgetTests

namespace
{
using Game::FrontEnd::PawnFigurePopup;
using Game::FrontEnd::PopupWidget;
using PopupWidgetTests::s_Cancelled;
using PopupWidgetTests::s_Confirmed;
using ScriptRuntime::Ref;

// Adds to the window fixture the pawn pop-up's text keys, the two event counters and control over
// the hide state's time.
class PopupWidgetTest : public FrontEndWindowTest
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which builds the English table from these keys.
        m_TextKeys = {PawnFigurePopup::kPawnTitleKey, PawnFigurePopup::kLastFigureTitleKey, PawnFigurePopup::kLastFigureMessageKey};
        FrontEndWindowTest::SetUp();
        s_Confirmed = s_Cancelled = 0;
    }
    // Activates the pop-up with both counters listening.
    template<typename Popup>
    void Open(const Ref<Popup>& popup)
    {
        popup->gameObject()->SetActive(true);
        popup->add_Confirmed(PopupWidget::Handler(&PopupWidgetTests::CountConfirmed));
        popup->add_Cancelled(PopupWidget::Handler(&PopupWidgetTests::CountCancelled));
    }
    // Sets the time CloseRoutine polls: below 1 the close keeps waiting, at 1 it may finish.
    void SetHideTime(const Ref<PopupWidget>& popup, float normalizedTime)
    {
        m_Animators->SetCurrent(popup->animator.Get(), PopupWidget::kHideState, normalizedTime);
    }
    // The child is a path below the component's object; null reads the sprite on the object
    // itself.
    static Sprite2D::Color SpriteColour(const Ref<NuvroEngine::Component>& component, const char* child = nullptr)
    {
        Ref<NuvroEngine::GameObject> holder = component->gameObject();
        if (child != nullptr)
            holder = holder->transform()->Find(System::String::New(child))->gameObject();
        return holder->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().GetColor();
    }
};

// Confirm is pressed first and switches the buttons off, so the cancel press in the same frame
// must change neither the result nor the event raised.
TEST_F(PopupWidgetTest, ConfirmAndCancelInOneFrameCloseOnceAfterTheHideStateEnds)
{
    Ref<PopupWidget> popup = MakePopup();
    Open(popup);
    SetHideTime(popup, 0.5f);
    popup->confirmButton->Item().SimulateClick();
    popup->cancelButton->Item().SimulateClick();
    EXPECT_FALSE(popup->confirmButton->Item().Enabled());
    EXPECT_FALSE(popup->cancelButton->Item().Enabled());
    // Five frames at half the hide state: the window must stay up and no event may come.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_TRUE(popup->gameObject()->activeSelf()) << "the hide state has not ended";
    EXPECT_EQ(0, s_Confirmed + s_Cancelled);
    // A second close would have played the hide state again, so one recorded play means one close.
    ASSERT_EQ(1u, m_Animators->Of(popup->animator.Get()).plays.size());
    EXPECT_EQ(PopupWidget::kHideState, m_Animators->Of(popup->animator.Get()).plays[0].stateName);

    SetHideTime(popup, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return !popup->gameObject()->activeSelf(); }, "deactivation"));
    EXPECT_EQ(1, s_Confirmed);
    EXPECT_EQ(0, s_Cancelled);
    EXPECT_TRUE(popup->Result());
    EXPECT_EQ(0u, popup->ListenerCount()) << "a pop-up back in the pool has no listeners";

    // Taken again: no old listener hears the next close, the result starts false.
    popup->gameObject()->SetActive(true);
    EXPECT_FALSE(popup->Result());
    EXPECT_TRUE(popup->confirmButton->Item().Enabled());
    // The hide time is still 1 from the first close, so this one needs no new setting. The
    // counters stay at 1 and 0 because OnDisable dropped their handlers.
    popup->cancelButton->Item().SimulateClick();
    ASSERT_TRUE(StepUntil([&] { return !popup->gameObject()->activeSelf(); }, "second close"));
    EXPECT_EQ(1, s_Confirmed);
    EXPECT_EQ(0, s_Cancelled);
    EXPECT_FALSE(popup->Result());
}

// A press on the extra button closes the window only with the flag set, and then raises Cancelled,
// as only Confirm sets the result.
TEST_F(PopupWidgetTest, TheExtraButtonClosesOnlyWhenAnyButtonCloses)
{
    struct Case
    {
        bool anyButtonCloses;
        bool closes;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        Ref<PopupWidget> popup = MakePopup(true);
        popup->anyButtonCloses = c.anyButtonCloses;
        Open(popup);
        // With the hide state already over, a started close would be done within the five frames,
        // so a window still active shows that none began.
        SetHideTime(popup, 1.0f);
        popup->extraButton->Item().SimulateClick();
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        EXPECT_EQ(c.closes, !popup->gameObject()->activeSelf()) << c.anyButtonCloses;
        EXPECT_EQ(c.closes ? 1 : 0, s_Cancelled) << c.anyButtonCloses;
        EXPECT_EQ(0, s_Confirmed);
        // Both cases run under one SetUp, so the count is cleared by hand between them.
        s_Cancelled = 0;
    }
}

// MakePopup places confirm at (60, -20, -1), so only x may differ after the layout change.
TEST_F(PopupWidgetTest, OneButtonLayoutAndTheGreyedConfirmButton)
{
    Ref<PopupWidget> popup = MakePopup();
    Open(popup);
    popup->UseSingleButton();
    EXPECT_FALSE(popup->cancelButton->gameObject()->activeSelf());
    const NuvroEngine::Vector3 position = popup->confirmButton->transform()->localPosition();
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(-20.0f, position.y);
    EXPECT_EQ(-1.0f, position.z);

    popup->DisableConfirm();
    EXPECT_FALSE(popup->confirmButton->Item().Enabled());
    // Null stands for the button's own sprite, "icon" for the one on its child.
    for (const char* child : {static_cast<const char*>(nullptr), "icon"})
    {
        const Sprite2D::Color colour = SpriteColour(popup->confirmButton, child);
        EXPECT_EQ(0.5f, colour.r);
        EXPECT_EQ(0.5f, colour.g);
        EXPECT_EQ(0.5f, colour.b);
        EXPECT_EQ(1.0f, colour.a);
    }
    // The label lies two levels below the button, which shows that the tint goes deeper than the
    // direct children.
    Ref<RichText::RichTextBase> label =
        popup->confirmButton->transform()->Find(System::String::New("icon/label"))->gameObject()->GetComponent<RichText::RichTextBase>();
    EXPECT_EQ(0.5f, label->color().r) << "rich text below the sprites too";
    popup->confirmButton->Item().SimulateClick();
    Frame();
    EXPECT_FALSE(popup->IsClosing()) << "a greyed confirm takes no press";

    popup->EnableConfirm();
    EXPECT_TRUE(popup->confirmButton->Item().Enabled());
    EXPECT_EQ(1.0f, SpriteColour(popup->confirmButton, "icon").r);
}

// The pop-up is never activated here: the number line can be filled beforehand. Currency 2 checks
// that a value other than 1 falls back to the coin sprite.
TEST_F(PopupWidgetTest, TheNumberLineShowsTheValue)
{
    Ref<PopupWidget> popup = MakePopup();
    popup->SetNumber(42);
    EXPECT_EQ("42", TextOf(popup->numberText));
    const struct
    {
        int32_t currency;
        const char* shown;
    } prices[] = {{0, "<sprite name=\"Coin\"> 150"}, {1, "<sprite name=\"Gem\"> 150"}, {2, "<sprite name=\"Coin\"> 150"}};
    for (const auto& price : prices)
    {
        popup->SetPrice(price.currency, 150);
        EXPECT_EQ(price.shown, TextOf(popup->numberText)) << price.currency;
    }
}

// Worked cases: level 2 of 10, 20, 30 gives 20, halved to 10. In 10, 0, 40 the entry at level 2 is
// 0, so the last non-zero value 40 counts and gives 20, or 15 under a maximum of 15. Level 9 lies
// past the table's end and takes 31, halved and rounded down to 15. A table of zeros or an empty
// one gives 0, and level 0 of the single entry 8 still gives 4.
TEST(PawnFigureValueTest, TheLevelsEntryOrTheLastNonZeroOneHalvedAndCapped)
{
    struct Case
    {
        std::vector<int32_t> table;
        int32_t level;
        int32_t maximum;
        int32_t expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, 2, 1000, 10},
        {{10, 0, 40}, 2, 1000, 20},
        {{10, 0, 40}, 2, 15, 15},
        {{10, 20, 31}, 9, 1000, 15},
        {{0, 0, 0}, 1, 1000, 0},
        {{}, 1, 1000, 0},
        {{8}, 0, 1000, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PawnFigurePopup::PawnValueOf(c.table, c.level, c.maximum)) << "level " << c.level << " maximum " << c.maximum;
}

// First the only owned figure, where confirm must do nothing and cancel must still close; then the
// same window opened again with two figures, where confirm must work.
TEST_F(PopupWidgetTest, APawnPopupOfTheLastFigureRefusesAndOnlyCancels)
{
    Game::FrontEnd::TestFrontEndContext context;
    context.ownedFigures = 1;
    Ref<PawnFigurePopup> popup = MakePopup<PawnFigurePopup>();
    popup->valueText = AddSceneScript<RichText::RichTextBase>("value");
    // A table of zeros gives the amount 0, which keeps apart PawnValue, still 0, and the text,
    // which shows 1.
    Ref<ScriptRuntime::Array<int32_t>> zeros = ScriptRuntime::NewArray<int32_t>(3);
    popup->SetFigure(zeros, 2);
    EXPECT_EQ(0, popup->PawnValue());
    EXPECT_EQ("1", TextOf(popup->valueText)) << "the text shows at least 1";

    // Capturing starts before the window opens, so errors logged during activation are counted
    // too.
    LogCapture log;
    Open(popup);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError) + log.CountOfType(kLogTypeException)) << log.ConsoleText();
    EXPECT_EQ(LocalText(PawnFigurePopup::kLastFigureTitleKey), TextOf(popup->titleText));
    EXPECT_EQ(LocalText(PawnFigurePopup::kLastFigureMessageKey), TextOf(popup->messageText));
    EXPECT_EQ(0.5f, SpriteColour(popup->confirmButton).r) << "the tint is grey";
    SetHideTime(popup, 1.0f);
    popup->confirmButton->Item().SimulateClick();
    Frame();
    EXPECT_FALSE(popup->IsClosing()) << "confirm does nothing";
    popup->cancelButton->Item().SimulateClick();
    ASSERT_TRUE(StepUntil([&] { return !popup->gameObject()->activeSelf(); }, "close"));
    EXPECT_EQ(1, s_Cancelled);

    // Changed while the window is inactive; the next activation must pick up the new count, with
    // the usual title and a working confirm.
    context.ownedFigures = 2;
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(LocalText(PawnFigurePopup::kPawnTitleKey), TextOf(popup->titleText));
    popup->confirmButton->Item().SimulateClick();
    // No frame is needed first, as the closing flag is set within the click itself.
    EXPECT_TRUE(popup->IsClosing()) << "with more figures confirm works";
}
} // namespace
