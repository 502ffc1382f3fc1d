// The input field's label window, caret and selection meshes and blinking, and its focus
// with the on-screen keyboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/UI/Controls/InputFieldTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using ScriptRuntime::Ref;

using InputFieldDrawingTest = InputFieldTestFixture;
using InputFieldFocusTest = InputFieldTestFixture;

// The quads of a helper as (left, bottom, right, top).
std::vector<std::vector<float>> QuadsOf(VertexHelper& helper)
{
    std::vector<std::vector<float>> quads;
    // Vertices are read in groups of four, and the corner two after the first is taken as the
    // opposite one. Twelve vertices give three quads, and a trailing group of fewer than four is
    // left out by the i + 3 bound.
    for (int32_t i = 0; i + 3 < helper.currentVertCount(); i += 4)
    {
        NuvroEngine::UIVertex bottomLeft{}, topRight{};
        helper.PopulateUIVertex(&bottomLeft, i);
        helper.PopulateUIVertex(&topRight, i + 2);
        quads.push_back({bottomLeft.position.x, bottomLeft.position.y, topRight.position.x, topRight.position.y});
    }
    return quads;
}

// Whether the element waits for the render stages' rebuild.
bool QueuedForGraphics(ICanvasElement* element)
{
    // The registry is shared by the whole process, so an earlier change can still have the element
    // queued. Tests that ask about one particular step call UnregisterForRebuild just before it.
    const CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    for (int32_t i = 0; i < registry.GraphicQueueCount(); ++i)
    {
        if (registry.GraphicQueueAt(i) == element)
            return true;
    }
    return false;
}

// The label is 50 wide and a character takes 10, so five characters fit. Each step moves the caret
// and then checks which five are shown.
TEST_F(InputFieldDrawingTest, ANarrowFieldShowsTheWindowAroundTheCaret)
{
    Start(u"", 0, 0);
    entry->Type(u"abcdefgh");
    Frame();
    EXPECT_EQ("defgh", Label()) << "the tail ending at the caret";
    EXPECT_EQ(3, field->drawStart());
    EXPECT_EQ(8, field->drawEnd());

    // Key 8 is backspace: the h goes, the caret drops to 7 and the window becomes characters 2 to
    // 7.
    entry->Key(8);
    Frame();
    EXPECT_EQ("cdefg", Label()) << "a caret at the window's end with text before it ends the window";

    entry->Key(278);
    Frame();
    EXPECT_EQ("abcde", Label()) << "from character 0 as far as it fits";
    // Six steps right from character 0 put the caret at 6, one past the window 0 to 5. The window
    // slides by only as much as is needed, to 1 to 6.
    for (int i = 0; i < 6; ++i)
        entry->Key(275);
    Frame();
    EXPECT_EQ("bcdef", Label());

    // The caret still stood at 6 when focus ended, so the return to character 0 comes from losing
    // focus and not from a caret move.
    field->DeactivateInputField();
    field->ForceLabelUpdate();
    EXPECT_EQ(0, field->drawStart());
    EXPECT_EQ("abcde", Label()) << "unfocused, the text shows from its start";
}

TEST_F(InputFieldDrawingTest, DeletingTheLastLinesWhileScrolledGrowsTheWindowUpward)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    // Room for two lines of 20.
    host->SetRect(label->rectTransform(), NuvroEngine::Rect{0, -40, 50, 40});
    // The caret is put after the d, at 7, so the two-line window has to sit on the last two of the
    // four lines.
    Start(u"a\nb\nc\nd", 7, 7);
    field->ForceLabelUpdate();
    EXPECT_EQ("c\nd", Label());
    // The first backspace removes the d and the second the line break before it, which leaves
    // three lines. The window must then take in b above, or it would show c alone with an empty
    // row.
    entry->Key(8);
    entry->Key(8);
    Frame();
    EXPECT_EQ("b\nc", Label()) << "the window stays full";
    entry->Key(8);
    entry->Key(8);
    Frame();
    EXPECT_EQ("a\nb", Label());
}

TEST_F(InputFieldDrawingTest, APasswordShowsAsterisksAndTheCaretFollowsThem)
{
    field->set_contentType(InputField::ContentType::Password);
    Start(u"", 0, 0);
    entry->Type(u"abc");
    Frame();
    EXPECT_EQ("abc", TextOf());
    EXPECT_EQ("***", Label());
    // The caret is placed from the label's laid-out characters, so the geometry is rebuilt before
    // the mesh is asked for. Three asterisks of 10 put the caret at x = 30, one unit wide, and the
    // first line spans y from -20 to 0.
    label->RebuildGeometry();
    Ref<VertexHelper> helper = ScriptRuntime::New<VertexHelper>();
    field->GenerateCaret(helper.Get(), NuvroEngine::Vector2{0, 0});
    EXPECT_EQ((std::vector<std::vector<float>>{{30, -20, 31, 0}}), QuadsOf(*helper));
    helper->Dispose();
}

TEST_F(InputFieldDrawingTest, AHighlightIsOneQuadPerLineClippedAtTheRightEdge)
{
    field->set_lineType(InputField::LineType::MultiLineNewline);
    host->SetRect(label->rectTransform(), NuvroEngine::Rect{0, -60, 50, 60});
    // Counting the line breaks, the selection 1 to 10 covers bc on the first line, all of def, and
    // gh on the third.
    Start(u"abc\ndef\nghi", 1, 10);
    field->ForceLabelUpdate();
    label->RebuildGeometry();
    // Narrower after the layout: the third column's right edge lies outside.
    host->SetRect(label->rectTransform(), NuvroEngine::Rect{0, -60, 25, 60});
    Ref<VertexHelper> helper = ScriptRuntime::New<VertexHelper>();
    field->GenerateHighlight(helper.Get(), NuvroEngine::Vector2{0, 0});
    // Unclipped, the first two quads would end at x = 30, so they are cut to the new width of 25.
    // The third ends at 20, after the h, and keeps its own edge. Three quads of two triangles each
    // make the 18 indices.
    EXPECT_EQ((std::vector<std::vector<float>>{{10, -20, 25, 0}, {0, -40, 25, -20}, {0, -60, 20, -40}}), QuadsOf(*helper));
    EXPECT_EQ(18, helper->currentIndexCount());
    helper->Dispose();
}

TEST_F(InputFieldDrawingTest, TheCaretBlinksButASelectionIsNotRebuiltForIt)
{
    host->unscaledTime = 0;
    Start(u"ab", 2, 2);
    ASSERT_NE(nullptr, field->m_BlinkCoroutine.Get()) << "the blink runs while focused";
    host->StepCoroutines();
    EXPECT_TRUE(field->caretVisible());
    // 0.85 blinks a second: shown for the first 0.59 s of each 1.18 s.
    CanvasUpdateRegistry::UnregisterForRebuild(field.Get());
    host->unscaledTime = 0.7f;
    host->StepCoroutines();
    EXPECT_FALSE(field->caretVisible());
    EXPECT_TRUE(QueuedForGraphics(field.Get())) << "the caret's mesh is rebuilt";

    // The field is written directly, which leaves the other end at 2 and so makes a selection of
    // both characters. No setter runs that could queue a rebuild of its own.
    field->m_CaretPosition = 0;
    CanvasUpdateRegistry::UnregisterForRebuild(field.Get());
    // 1.2 s is just past the full period of 1.18 s, so the caret turns visible again. The flag
    // changes although no rebuild is asked for.
    host->unscaledTime = 1.2f;
    host->StepCoroutines();
    EXPECT_TRUE(field->caretVisible());
    EXPECT_FALSE(QueuedForGraphics(field.Get())) << "a selection does not blink";

    field->set_caretBlinkRate(0);
    // At the old rate 1.9 s would fall in the hidden part, 0.72 s into the second period. A caret
    // that is visible here therefore shows that the rate of 0 took effect.
    host->unscaledTime = 1.9f;
    host->StepCoroutines();
    EXPECT_EQ(nullptr, field->m_BlinkCoroutine.Get()) << "the blink ended";
    field->ForceLabelUpdate();
    EXPECT_TRUE(field->caretVisible()) << "a rate of 0 keeps the caret";
}

TEST_F(InputFieldDrawingTest, APhoneShowingItsKeyboardsTextLineDrawsNoCaret)
{
    entry->platform = 8;
    field->set_shouldHideMobileInput(false);
    // The selection 0 to 2 means that the rebuild has something it could draw as a highlight.
    // Neither the renderer nor the mesh may be created for it.
    Start(u"ab", 0, 2);
    field->Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_EQ(nullptr, field->m_CachedInputRenderer.Get());
    EXPECT_EQ(nullptr, field->m_Mesh.Get());
}

TEST_F(InputFieldDrawingTest, AScreenPointIsUnchangedWithoutACanvasAndOffsetByTheTextOnAnOverlay)
{
    // The fixture's field has no canvas to convert through, so the point comes back as it went in.
    EXPECT_EQ(field->ScreenToLocal(NuvroEngine::Vector2{30, 12}), (NuvroEngine::Vector2{30, 12}));

    Ref<NuvroEngine::GameObject> canvasObject = host->NewGameObject();
    Ref<NuvroEngine::Canvas> canvas = host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
    Ref<NuvroEngine::GameObject> fieldObject = host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, canvasObject.Get());
    // The text sits at (10, 5) within a field at the origin, so the screen point (30, 12) becomes
    // (20, 7) relative to the text.
    Ref<NuvroEngine::GameObject> textObject =
        host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{10, 5, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
    host->AddComponent<NuvroEngine::CanvasRenderer>(textObject.Get());
    Ref<Text> text = host->AddComponent<Text>(textObject.Get());
    text->set_font(textCalls->NewFont("Grid", true));
    Ref<InputField> onCanvas = host->AddComponent<InputField>(fieldObject.Get());
    onCanvas->set_textComponent(text);
    // If the text did not find this canvas, the check below would run the same path as the first
    // one, so the test stops here.
    ASSERT_EQ(text->canvas(), canvas.Get());
    EXPECT_EQ(onCanvas->ScreenToLocal(NuvroEngine::Vector2{30, 12}), (NuvroEngine::Vector2{20, 7}));
}

TEST_F(InputFieldFocusTest, AClickTakesFocusInTheNextLateUpdate)
{
    Ref<PointerEventData> click = ScriptRuntime::New<PointerEventData>(system);
    click->set_button(PointerButton::Right);
    // The late update after the right click shows that nothing was left pending. Checking straight
    // after the click would prove little, since even a left click has not taken focus at that
    // point.
    field->OnPointerClick(click);
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused()) << "only the primary button";
    click->set_button(PointerButton::Left);
    field->OnPointerClick(click);
    EXPECT_FALSE(field->isFocused());
    field->LateUpdate();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->gameObject().Get(), system->currentSelectedGameObject().Get());
    // Composition is switched on for the length of the edit and handed back to Auto when it ends.
    EXPECT_EQ(NuvroEngine::IMECompositionMode::On, source->compositionMode);
    field->DeactivateInputField();
    EXPECT_EQ(NuvroEngine::IMECompositionMode::Auto, source->compositionMode);
}

TEST_F(InputFieldFocusTest, OnTheTvPlatformNavigationDoesNotStartAnEdit)
{
    entry->platform = 31;
    // Selection alone must not open an edit here, even after the late update that would carry out
    // a pending activation. The click that follows shows that the same field can still be focused
    // on this platform.
    field->OnSelect(ScriptRuntime::New<BaseEventData>(system));
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused());
    Ref<PointerEventData> click = ScriptRuntime::New<PointerEventData>(system);
    field->OnPointerClick(click);
    field->LateUpdate();
    EXPECT_TRUE(field->isFocused());
}

TEST_F(InputFieldFocusTest, TheKeyboardOpensWithTheFieldsSettings)
{
    entry->platform = 8;
    field->set_contentType(InputField::ContentType::Pin);
    field->set_characterLimit(6);
    // The text is in place before focus, because the opening call carries it to the keyboard and
    // the caret is set at its end, 2.
    field->set_text(System::String::New("12"));
    Focus();
    ASSERT_EQ(1u, entry->openings.size());
    const FakeTextEntry::KeyboardOpening& opening = entry->openings[0];
    EXPECT_EQ(u"12", opening.text);
    EXPECT_EQ(4u, opening.keyboardType);
    EXPECT_TRUE(opening.secure);
    EXPECT_FALSE(opening.multiline);
    EXPECT_FALSE(opening.autocorrection);
    EXPECT_EQ(6, opening.characterLimit);
    EXPECT_EQ(2, field->caretPosition()) << "the caret at the end";
    // A limit changed during the edit has to reach the keyboard that is already open, not just the
    // next opening.
    field->set_characterLimit(3);
    EXPECT_EQ(3, entry->keyboardCharacterLimit);
}

TEST_F(InputFieldFocusTest, TheKeyboardsTextIsFilteredCutAndWrittenBack)
{
    entry->platform = 8;
    const struct Case
    {
        const char* what;
        InputField::ContentType type;
        int32_t limit;
        bool readOnly;
        std::u16string typed;
        const char* text;
        std::vector<std::u16string> writtenBack;
        bool focused;
    } cases[] = {
        {"integers lose their letters", InputField::ContentType::IntegerNumber, 0, false, u"1a2b", "12", {u"12"}, true},
        {"a text over the limit is cut", InputField::ContentType::Standard, 3, false, u"abcdef", "abc", {u"abc"}, true},
        {"a read-only field keeps its text", InputField::ContentType::Standard, 0, true, u"abcdef", "start", {u"start"}, true},
        {"an accepted text is not written back", InputField::ContentType::Standard, 0, false, u"abc", "abc", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The rows share one field, so each starts by ending the edit of the row before and
        // clearing its read-only flag. The fourth row follows a read-only one and relies on this.
        field->DeactivateInputField();
        field->set_readOnly(false);
        field->set_contentType(c.type);
        field->set_characterLimit(c.limit);
        field->set_text(System::String::New("start"));
        field->set_readOnly(c.readOnly);
        Focus();
        // Writes made while the keyboard opened are dropped, so the list holds only what the next
        // late update sends back. In the last row that must be nothing, because the field's text
        // equals the keyboard's.
        entry->keyboardWrites.clear();
        entry->keyboardText = c.typed;
        field->LateUpdate();
        EXPECT_EQ(c.text, TextOf());
        EXPECT_EQ(c.writtenBack, entry->keyboardWrites);
        EXPECT_EQ(c.focused, field->isFocused());
    }
}

TEST_F(InputFieldFocusTest, ASubmittingFieldEndsAtTheKeyboardsLineBreak)
{
    entry->platform = 8;
    field->set_lineType(InputField::LineType::MultiLineSubmit);
    Focus();
    // Ends recorded while taking focus would spoil the exact comparison below, which expects a
    // single end.
    listener->endEdits.clear();
    // The text is kept up to the break, so cd is lost along with the break itself, and the edit
    // ends in the same late update.
    entry->keyboardText = u"ab\rcd";
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ("ab", TextOf());
    EXPECT_EQ((Strings{"ab"}), listener->endEdits);
}

TEST_F(InputFieldFocusTest, CancelingTheKeyboardRestoresTheTextAndStillEndsTheEdit)
{
    entry->platform = 8;
    field->set_text(System::String::New("before"));
    Focus();
    entry->keyboardText = u"typed";
    // The typed text is taken over first, so that the cancel in the next update has a change to
    // undo.
    field->LateUpdate();
    EXPECT_EQ("typed", TextOf());
    listener->changes.clear();
    entry->keyboardStatus = 2;
    field->LateUpdate();
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(field->wasCanceled());
    EXPECT_EQ("before", TextOf());
    EXPECT_EQ((Strings{"before"}), listener->endEdits);
    EXPECT_EQ(nullptr, field->touchScreenKeyboard().Get());
    EXPECT_FALSE(entry->keyboardActive);

    // A keyboard closed by its done key keeps what was typed.
    Focus();
    entry->keyboardText = u"kept";
    entry->keyboardStatus = 1;
    field->LateUpdate();
    EXPECT_EQ("kept", TextOf());
    EXPECT_FALSE(field->wasCanceled());
}
} // namespace
