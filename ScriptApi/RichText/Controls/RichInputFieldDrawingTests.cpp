// The rich-text input field's drawing: the caret object, the caret quad at line starts and
// after characters at any canvas scale, the blink's off phase, the selection's quads per
// line, the read-only highlight pass, the viewport following the caret (right and left
// edges, the pull back after a backspace), the wheel, the scrollbar and the layout sizes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/Controls/RichCaretGraphic.h"
#include "ScriptApi/RichText/Controls/RichInputFieldTestSupport.h"
#include "ScriptApi/UI/LayoutElement.h"

namespace RichText
{
namespace
{
using RichInputFieldDrawingTest = RichInputFieldFixture;
using Quads = std::vector<std::vector<float>>;

TEST_F(RichInputFieldDrawingTest, TheCaretObjectLiesOverTheLabelAndIsNeverSaved)
{
    // Disabling first and clearing the renderer reference makes OnEnable build a new caret object,
    // so it takes the name and layer written just below.
    field->OnDisable();
    field->m_caretRenderer = nullptr;
    host->names[fieldObject.Get()] = "Name";
    host->layers[fieldObject.Get()] = 5;
    field->OnEnable();
    ASSERT_NE(nullptr, field->m_caretRenderer.Get());
    Ref<NuvroEngine::GameObject> caret = field->m_caretRenderer->gameObject();
    EXPECT_EQ("Name Caret", host->names[caret.Get()]);
    EXPECT_EQ(52, host->hideFlags[caret.Get()]);
    EXPECT_EQ(5, host->layers[caret.Get()]);
    EXPECT_EQ(label->transform()->parent().Get(), field->m_caretRectTransform->parent().Get());
    ASSERT_FALSE(firstSiblings.empty());
    // The caret's rect transform is the latest one moved to the first place among its siblings,
    // under the same parent as the label.
    EXPECT_EQ(field->m_caretRectTransform.Get(), firstSiblings.back());
    // A layout group on the shared parent must not place or size the caret, and the caret must not
    // take clicks meant for the field.
    EXPECT_TRUE(caret->GetComponent<NuvroEngine::UI::LayoutElement>()->ignoreLayout());
    Ref<RichCaretGraphic> graphic = caret->GetComponent<RichCaretGraphic>();
    EXPECT_FALSE(graphic->raycastTarget());
    EXPECT_EQ(0.0f, graphic->color().a);
    EXPECT_EQ(host->whiteTexture(), host->canvasRendererDraws[field->m_caretRenderer.Get()].texture);
}

TEST_F(RichInputFieldDrawingTest, TheCaretStandsAtALineStartOrAfterThePreviousCharacter)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    // The two lines need 40 of the viewport's 60 units in height and about 20 of its 100 in width,
    // so none of the cases has a reason to scroll.
    host->SetRect(viewport.Get(), NuvroEngine::Rect{0, -60, 100, 60});
    field->set_text(System::String::New("ab\ncd"));
    Focus();
    const struct Case
    {
        const char* what;
        int32_t position;
        float scale;
        int32_t width;
        std::vector<float> quad;
    } cases[] = {
        {"the text's start", 0, 1, 1, {0, -20, 2, 0}},
        {"after a character", 1, 1, 1, {10, -20, 12, 0}},
        {"the second line's start", 3, 1, 1, {0, -40, 2, -20}},
        {"the text's end", 5, 1, 1, {20, -40, 22, -20}},
        {"two canvas pixels at scale 2", 1, 2, 1, {10, -20, 11, 0}},
        {"a wider caret", 1, 1, 3, {10, -20, 14, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host->canvasStates[canvas.Get()].scaleFactor = c.scale;
        // The drawn width is the caret width plus one, divided by the canvas scale: width 1 gives
        // 2 units at scale 1 and 1 unit at scale 2, and width 3 gives 4 units.
        field->set_caretWidth(c.width);
        Place(c.position, c.position);
        EXPECT_EQ(Quads{c.quad}, Drawn());
        EXPECT_EQ((NuvroEngine::Vector2{0, 0}), LabelPosition()) << "nothing scrolled";
    }
}

TEST_F(RichInputFieldDrawingTest, TheBlinksOffPhaseDrawsNothingAndScrollsNothing)
{
    for (const bool visible : {true, false})
    {
        SCOPED_TRACE(visible ? "shown" : "hidden");
        // The shown pass leaves the label at -51, so the position is reset before the hidden caret
        // is tried.
        label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{0, 0});
        // The hidden pass has one more letter. Its caret stands at 160 and would move the label to
        // -61 if the off phase scrolled, so an offset of 0 is proof that it does not.
        field->set_text(System::String::New(visible ? "abcdefghijklmno" : "abcdefghijklmnop"));
        Focus();
        Place(field->text()->Length(), field->text()->Length());
        field->m_caretVisible = visible;
        EXPECT_EQ(visible ? 1u : 0u, Drawn().size());
        EXPECT_EQ(visible ? -51.0f : 0.0f, LabelPosition().x) << "a caret at 150 is kept inside 100 with its width";
    }
}

// Line breaks count as characters. From 1 to 7 the selection covers b and its break (10 to 30),
// then c, d and their break (0 to 30), then e (0 to 10). In the carriage return case the return
// takes 10 units and the line feed adds none, so the quad ends at 30.
TEST_F(RichInputFieldDrawingTest, ASelectionIsOneQuadPerLineFromItsTopToItsBottom)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    host->SetRect(viewport.Get(), NuvroEngine::Rect{0, -60, 100, 60});
    const struct Case
    {
        const char* what;
        std::u16string text;
        int32_t anchor;
        int32_t focus;
        Quads quads;
    } cases[] = {
        {"three lines", u"ab\ncd\nef", 1, 7, {{10, -20, 30, 0}, {0, -40, 30, -20}, {0, -60, 10, -40}}},
        {"backwards the same", u"ab\ncd\nef", 7, 1, {{10, -20, 30, 0}, {0, -40, 30, -20}, {0, -60, 10, -40}}},
        {"a carriage return and line feed end at the return", u"ab\r\ncd", 0, 4, {{0, -20, 30, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->set_text(System::String::NewUtf16(c.text));
        Focus();
        Place(c.anchor, c.focus);
        EXPECT_EQ(c.quads, Drawn());
    }
}

TEST_F(RichInputFieldDrawingTest, AReadOnlyFieldReportsItsSelectionOnEveryPass)
{
    field->set_text(System::String::New("abc"));
    Focus();
    field->set_readOnly(true);
    Place(1, 1);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        // The flag is cleared by hand before each rebuild, so finding it set again proves that
        // this very pass sent the selection, although the selection did not change in between.
        field->m_textSelectionSent = false;
        field->Rebuild(NuvroEngine::UI::CanvasUpdate::LatePreRender);
        EXPECT_TRUE(field->m_textSelectionSent);
        EXPECT_TRUE(Drawn().empty()) << "the highlight of an empty selection has no quad";
    }
}

TEST_F(RichInputFieldDrawingTest, TheTextFollowsTheCaretPastEitherEdge)
{
    field->set_text(System::String::New("abcdefghij"));
    Focus();
    Place(10, 10);
    Drawn();
    // Ten letters end at 100, exactly the right edge, so just the caret width of 1 has to be made
    // up.
    EXPECT_EQ(-1.0f, LabelPosition().x) << "a caret at the right edge keeps its width inside";
    field->Append(u'k');
    // The label must hold the new letter before the caret is drawn: with the k the text ends at
    // 110, and 110 plus 1 minus 100 gives the shift of 11.
    field->RefreshLabelNow();
    Drawn();
    EXPECT_EQ(-11.0f, LabelPosition().x) << "the overflow plus the caret's width";
    Place(0, 0);
    Drawn();
    EXPECT_EQ(0.0f, LabelPosition().x) << "the left edge brings the start back";
}

// The text is 300 wide and the viewport 100. After the first backspace the caret is at 90, left of
// the view: -90 would put it on the edge, and half a viewport more gives -40. In the second case
// -20 plus 50 would pass the start, so it stops at 0. In the third the caret is in view and the
// text now ends at 290, which -190 puts at the right edge.
TEST_F(RichInputFieldDrawingTest, ABackspacePullsTheTextBackAtMostHalfAViewport)
{
    const struct Case
    {
        const char* what;
        float scrolled;
        int32_t caret;
        float after;
    } cases[] = {
        {"a caret at the left edge: half a viewport", -100, 10, -40},
        {"never past the first character", -30, 3, 0},
        {"a caret inside: the last character to the right edge", -215, 30, -190},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        field->set_text(System::String::New("abcdefghijklmnopqrstuvwxyz0123"));
        Focus();
        Place(c.caret, c.caret);
        label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{c.scrolled, 0});
        field->Backspace();
        Drawn();
        EXPECT_EQ(c.after, LabelPosition().x);
        // Drawing uses up the backspace mark, so a later redraw does not pull the text again.
        EXPECT_FALSE(field->m_lastKeyWasBackspace);
    }
}

// One step is the hidden height divided by the line count, times the sensitivity: four lines are
// 80 high, the viewport shows 20, and 60 / 4 is 15. A text that fits has nothing to scroll and
// leaves the field focused.
TEST_F(RichInputFieldDrawingTest, TheWheelScrollsALongTextByALineAndStopsTheInput)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    const struct Case
    {
        const char* what;
        std::u16string text;
        float viewportHeight;
        float sensitivity;
        float y;
        bool focused;
    } cases[] = {
        {"a text shorter than the viewport", u"a", 40, 1, 0, true},
        {"one step of four lines", u"a\nb\nc\nd", 20, 1, 15, false},
        {"twice as sensitive", u"a\nb\nc\nd", 20, 2, 30, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host->SetRect(viewport.Get(), NuvroEngine::Rect{0, -c.viewportHeight, 100, c.viewportHeight});
        field->set_text(System::String::NewUtf16(c.text));
        label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{0, 0});
        // A scrolling case leaves an offset behind and ends the input, so position and focus are
        // set up afresh for each case.
        field->m_scrollPosition = 0;
        field->EndEditing();
        Focus();
        field->set_scrollSensitivity(c.sensitivity);
        Ref<NuvroEngine::UI::PointerEventData> wheel = Pointer(10, -10);
        wheel->set_scrollDelta(NuvroEngine::Vector2{0, -1});
        field->HandleScroll(wheel);
        EXPECT_EQ(c.y, LabelPosition().y);
        EXPECT_EQ(c.focused, field->isFocused());
    }
}

TEST_F(RichInputFieldDrawingTest, APageMoveScrollsAMultiLineTextByAViewport)
{
    field->set_lineType(RichInputLineType::MultiLineNewline);
    host->SetRect(viewport.Get(), NuvroEngine::Rect{0, -40, 100, 40});
    field->set_text(System::String::New("a\nb\nc\nd\ne\nf"));
    Focus();
    Place(0, 0);
    // Six lines are 120 high and the viewport shows 40, so 80 remain below the first page and the
    // label can move by a full 40.
    field->CaretPageDown(false);
    EXPECT_EQ(40.0f, LabelPosition().y) << "the text's bottom lies more than a page below";
    field->set_lineType(RichInputLineType::SingleLine);
    label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{0, 0});
    field->CaretPageDown(false);
    EXPECT_EQ(0.0f, LabelPosition().y) << "a single line is not scrolled";
}

TEST_F(RichInputFieldDrawingTest, TheScrollbarFollowsTheTextWithoutMovingItAgain)
{
    Ref<NuvroEngine::UI::Scrollbar> bar = host->AddComponent<NuvroEngine::UI::Scrollbar>(host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 100}, NuvroEngine::Vector3{0, 0, 0}).Get());
    field->OnDisable();
    // The bar is handed over while the field is disabled, so OnEnable already finds it in place.
    field->set_verticalScrollbar(bar);
    field->set_lineType(RichInputLineType::MultiLineNewline);
    field->OnEnable();
    EXPECT_TRUE(label->ignoreRectMaskCulling());

    field->set_text(System::String::New("a\nb\nc\nd"));
    label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{0, 15});
    // The viewport shows 20 of 80 units, a size of 0.25, and 15 of the 60 hidden units are
    // scrolled away, a value of 0.25. Writing that value to the bar must not come back as a
    // scroll, so the label stays at 15.
    field->UpdateScrollbar();
    EXPECT_FLOAT_EQ(0.25f, bar->size());
    EXPECT_FLOAT_EQ(0.25f, bar->value());
    EXPECT_EQ(15.0f, LabelPosition().y);
    // A second update reports no change; the player's next move of the bar still counts.
    field->UpdateScrollbar();
    // Half of the 60 hidden units puts the label at 30.
    bar->set_value(0.5f);
    EXPECT_EQ(30.0f, LabelPosition().y);
    EXPECT_FLOAT_EQ(0.5f, field->m_scrollPosition);

    field->set_text(System::String::New("a"));
    label->rectTransform()->set_anchoredPosition(NuvroEngine::Vector2{0, 0});
    field->UpdateScrollbar();
    EXPECT_FLOAT_EQ(1.0f, bar->size()) << "a text as high as the viewport fills the bar";
    EXPECT_FLOAT_EQ(0.0f, bar->value());
}

TEST_F(RichInputFieldDrawingTest, TheFieldAsksForItsTextsSizeWithRoomForTheCaret)
{
    field->set_text(System::String::New("abc"));
    field->set_caretWidth(2);
    // Three letters of 10, a margin of 16, and the caret width of 2 plus one. The height has the
    // same margin but no share for the caret.
    EXPECT_EQ(30.0f + 16.0f + 3.0f, field->preferredWidth());
    EXPECT_EQ(20.0f + 16.0f, field->preferredHeight());
    EXPECT_EQ(-1.0f, field->flexibleWidth());
    EXPECT_EQ(1, field->layoutPriority());
    // Without a text component there is nothing to measure, and the answer is a plain 0 without
    // the margin.
    field->m_textComponent = nullptr;
    EXPECT_EQ(0.0f, field->preferredWidth());
    EXPECT_EQ(0.0f, field->preferredHeight());
}
} // namespace
} // namespace RichText
