// Text fields in behaviours' OnGUI code on the real player loop: a click gives a field
// the keyboard, keys edit its text, a single line refuses line feeds unless alt is held,
// a tab is left to others; on a mobile platform a press opens the on-screen keyboard and
// the field takes its text on repaints.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"
#include "ScriptApi/IMGUIModule/TextEditorTestFixture.h"

namespace GUITextFieldTestClasses
{
using NuvroEngine::Rect;

// A single-line field at (10, 10, 200, 20), a multi-line one at (10, 50, 200, 60) and a
// field limited to three characters at (10, 150, 200, 20).
class Fields : public NuvroEngine::NovaBehaviour
{
public:
    // Runs for each GUI event, drawing the three fields in a fixed order. The tests rely on that
    // order: the tab test expects focus to go from the first field to the second, and the drawing
    // tests read the third field at index 2.
    void OnGUI()
    {
        using NuvroEngine::GUI;
        using NuvroEngine::GUIUtility;
        // m_Area doubles as the "not yet set up" flag for all three texts, so they are seeded on
        // the first event and keep their edits afterwards.
        if (m_Area.Get() == nullptr)
        {
            m_Line = System::String::New("ab");
            m_Area = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New("cd"));
            m_Short = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New("abcdef"));
        }
        // TextField hands the edited text back as its result, so it has to be stored here or typed
        // keys would be lost by the next event. The two DoTextField calls below change their
        // content object instead.
        m_Line = GUI::TextField(kLine, m_Line);
        s_AreaID = GUIUtility::GetControlID(NuvroEngine::FocusType::Keyboard, kArea);
        // The -1 stands for no length limit and the true for a multi-line field, which is why this
        // one accepts a plain line feed.
        GUI::DoTextField(kArea, s_AreaID, m_Area, true, -1, GUI::skin()->textField());
        s_ShortID = GUIUtility::GetControlID(NuvroEngine::FocusType::Keyboard, kShort);
        // With the limit of 3 the content "abcdef" becomes "abc" as soon as the field has run,
        // with no typing needed. The last two arguments are the secure text and its mask
        // character, so this field draws "***".
        GUI::DoTextField(kShort, s_ShortID, m_Short, false, 3, GUI::skin()->textField(), System::String::New("abcdef"), u'*');
    }
    // The tests click at literal points inside these rectangles: (30, 20) for the line, (100, 70)
    // for the area and (100, 160) for the short field. Moving a rectangle means moving those
    // clicks too.
    static constexpr Rect kLine{10.0f, 10.0f, 200.0f, 20.0f};
    static constexpr Rect kArea{10.0f, 50.0f, 200.0f, 60.0f};
    static constexpr Rect kShort{10.0f, 150.0f, 200.0f, 20.0f};
    ScriptRuntime::Ref<System::String> m_Line;
    ScriptRuntime::Ref<NuvroEngine::GUIContent> m_Area;
    ScriptRuntime::Ref<NuvroEngine::GUIContent> m_Short;
    // Static so that tests can name a control without asking the instance. They hold the IDs of
    // the latest OnGUI call and are 0 until a first frame has run.
    static inline int32_t s_AreaID = 0;
    static inline int32_t s_ShortID = 0;
};

// Draws the text field style's cursor before the third character on every event, red
// and without a blink.
class CursorDrawer : public NuvroEngine::NovaBehaviour
{
public:
    void OnGUI()
    {
        using NuvroEngine::GUI;
        if (m_Content.Get() == nullptr)
            m_Content = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New("abcd"));
        NuvroEngine::GUISettings& settings = *GUI::skin()->settings().Get();
        // A flash speed of zero takes time out of the test: the cursor shows on whichever repaint
        // is looked at. Both settings are written before DrawCursor in the same event.
        settings.set_cursorFlashSpeed(0.0f);
        settings.set_cursorColor(NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
        // The final 2 is the character index, which the test reads back from the faked draw call.
        GUI::skin()->textField()->DrawCursor(Rect{10.0f, 10.0f, 200.0f, 20.0f}, m_Content, 0, 2);
    }
    ScriptRuntime::Ref<NuvroEngine::GUIContent> m_Content;
};
} // namespace GUITextFieldTestClasses

// The script side knows this class as "TextFields", not by its C++ name.
NUVRO_SCRIPT_CLASS(GUITextFieldTestClasses::Fields, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "TextFields")
{
    c.Field("m_Line", &GUITextFieldTestClasses::Fields::m_Line);
    c.Field("m_Area", &GUITextFieldTestClasses::Fields::m_Area);
    c.Field("m_Short", &GUITextFieldTestClasses::Fields::m_Short);
    c.Method("OnGUI", &GUITextFieldTestClasses::Fields::OnGUI);
}

NUVRO_SCRIPT_CLASS(GUITextFieldTestClasses::CursorDrawer, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "CursorDrawer")
{
    c.Field("m_Content", &GUITextFieldTestClasses::CursorDrawer::m_Content);
    c.Method("OnGUI", &GUITextFieldTestClasses::CursorDrawer::OnGUI);
}

namespace
{
using GUITextFieldTestClasses::Fields;
using NuvroEngine::GUIUtility;
using NuvroEngine::TextEditor;

// The helpers Click and Type only queue input; the fields see it when m_Loop.Frame() runs. Frame()
// does not draw, so a test that looks at drawn output has to call Repaint() as well.
class GUITextFieldTest : public TextEditorFixture
{
protected:
    // Queues a press and a release at one point, so a single frame handles the whole click. The
    // press is filled in by hand because it carries the click count.
    static void Click(float x, float y, int32_t clickCount = 1)
    {
        InputEvent down(0);
        down.type = kGUIMouseDown;
        down.mousePosition = Vector2f(x, y);
        down.clickCount = clickCount;
        GetGUIEventManager().QueueEvent(down);
        Queue(kGUIMouseUp, x, y);
    }
    // Without a key code the character serves as one: Type(u'x') sends character 120 with key code
    // 120. Keys that produce no text pass character 0 and an explicit code, as in Type(0, 276,
    // 0x40).
    static void Type(char16_t character, int32_t keyCode = 0, uint32_t modifiers = 0)
    {
        InputEvent key(0);
        key.type = kGUIKeyDown;
        key.character = int16_t(character);
        key.keyCode = uint16_t(keyCode != 0 ? keyCode : int32_t(character));
        key.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(key);
    }
    static int32_t KeyboardControl() { return GetGUIStateForDisplay(0)->keyboardControl; }
    // A missing string becomes "(null)", so a failed expectation prints a readable value instead
    // of dereferencing null.
    static std::string Text(const ScriptRuntime::Ref<System::String>& text) { return text.Get() != nullptr ? text->ToUtf8() : "(null)"; }
    static std::string Text(const ScriptRuntime::Ref<NuvroEngine::GUIContent>& content) { return Text(content->m_Text); }
    static void Repaint()
    {
        LogCapture log;  // the styles find no font to draw with here
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
    }
};

TEST_F(GUITextFieldTest, AClickedFieldTakesTypedKeysAndASingleLineRefusesLineFeedsUnlessAltIsHeld)
{
    Fields& fields = ScriptOf<Fields>(AddScript<Fields>("fields"));
    // This first frame seeds the texts and assigns the control IDs before any input arrives.
    m_Loop.Frame();
    Click(30.0f, 20.0f);  // after "ab"
    m_Loop.Frame();
    EXPECT_EQ("abc", Text(fields.m_Short)) << "a limited field is cut to its length";
    EXPECT_NE(0, KeyboardControl());
    EXPECT_EQ(0, HotControl()) << "the release lets the mouse go";
    // The rows build on each other and cannot be reordered: each starts from the text and cursor
    // the previous one left. The line goes from "ab" to "abx", gains a line feed, gets a "y" in
    // front of it once the cursor has moved left, and loses that "y" to backspace.
    const struct
    {
        char16_t character;
        int32_t keyCode;
        uint32_t modifiers;
        const char* line;
        size_t left;
    } keys[] = {
        {u'x', 0, 0, "abx", 0},
        {u'\n', 13, 0, "abx", 1},     // not a single line's
        {u'\n', 13, 4, "abx\n", 0},   // with alt it is
        {0, 276, 0x40, "abx\n", 0},   // the left arrow moves before the line feed
        {u'y', 0, 0, "abxy\n", 0},
        {0, 8, 0x40, "abx\n", 0},     // backspace
        {u'\t', 9, 0, "abx\n", 1},    // tabs are left to others: the GUI moves the focus on
    };
    for (const auto& key : keys)
    {
        SCOPED_TRACE(testing::Message() << int32_t(key.character) << " " << key.keyCode);
        // A refused key stays in the queue, so without this the plain line feed of the second row
        // would add to the count expected in the third.
        GetGUIEventManager().ClearEvents();
        Type(key.character, key.keyCode, key.modifiers);
        m_Loop.Frame();
        EXPECT_EQ(key.line, Text(fields.m_Line));
        EXPECT_EQ(key.left, GetGUIEventManager().GetEventCount()) << "a used key leaves the queue";
    }
    EXPECT_EQ(Fields::s_AreaID, KeyboardControl()) << "the tab gave the next field the keyboard";
    // The tab was not used by the field and is still queued; it is dropped so that the next frame
    // handles the click alone.
    GetGUIEventManager().ClearEvents();

    Click(100.0f, 70.0f);
    m_Loop.Frame();
    EXPECT_EQ(Fields::s_AreaID, KeyboardControl());
    Type(u'\n', 13);
    m_Loop.Frame();
    EXPECT_EQ("cd\n", Text(fields.m_Area)) << "a multi-line field takes a line feed";
    EXPECT_EQ("abx\n", Text(fields.m_Line)) << "the other field keeps its text";
    // Nothing is checked afterwards: this runs the drawing of a multi-line field that has the
    // keyboard.
    Repaint();
}

TEST_F(GUITextFieldTest, DoubleAndTripleClicksSelectTheWordAndTheLineWhenTheSkinSaysSo)
{
    Fields& fields = ScriptOf<Fields>(AddScript<Fields>("fields"));
    NuvroEngine::GUISettings& settings = *static_cast<NuvroEngine::GUISkin*>(m_Skin->GetInstance())->settings();
    m_Loop.Frame();
    const struct
    {
        int32_t clickCount;
        bool selects;
        const char* typed;
    } cases[] = {
        {2, true, "z"},
        {2, false, "azb"},  // the cursor stays where the click put it
        {3, true, "z"},
        {3, false, "azb"},
    };
    // Each case starts from a fresh "ab" and an empty queue. The text is one word on one line, so
    // either kind of selection covers all of it and "z" replaces it; with no selection "z" goes in
    // at the cursor, giving "azb".
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.clickCount << " " << c.selects);
        settings.set_doubleClickSelectsWord(c.selects);
        settings.set_tripleClickSelectsLine(c.selects);
        fields.m_Line = System::String::New("ab");
        GetGUIEventManager().ClearEvents();
        // The click and the key go into the same frame in this order, so the selection is already
        // made when "z" arrives.
        Click(10.0f, 20.0f, c.clickCount);  // between "a" and "b"
        Type(u'z');
        m_Loop.Frame();
        EXPECT_EQ(c.typed, Text(fields.m_Line));
    }
}

TEST_F(GUITextFieldTest, AFieldGivenASecureTextShowsOnlyItsMaskAndNeverCopiesItsText)
{
    using ScriptRuntime::Object;
    // Static so the recording lambda can use it without a capture; cleared at once because a
    // static would keep entries from an earlier run of the test.
    static std::vector<std::string> drawn;
    drawn.clear();
    auto record = [](Object* content) {
        const System::String* text = content != nullptr ? static_cast<NuvroEngine::GUIContent*>(content)->m_Text.Get() : nullptr;
        // Missing text is recorded as an empty string rather than skipped, which keeps one entry
        // per draw and the indexes in field order.
        drawn.push_back(text != nullptr ? text->ToUtf8() : "");
    };
    m_Fakes->Add<void(Object*, const Rectf*, Object*, int32_t, bool)>("NuvroEngine.GUIStyle::Internal_Draw2_Injected",
                                                                     [record](Object*, const Rectf*, Object* content, int32_t, bool) { record(content); });
    // Both draw calls feed the same list, so a field keeps its index whether it is drawn plainly
    // or with a selection and cursor.
    m_Fakes->Add<void(Object*, const Rectf*, Object*, bool, bool, bool, bool, bool, int32_t, int32_t, const ColorRGBAf*, const ColorRGBAf*)>(
        "NuvroEngine.GUIStyle::Internal_DrawWithTextSelection_Injected",
        [record](Object*, const Rectf*, Object* content, bool, bool, bool, bool, bool, int32_t, int32_t, const ColorRGBAf*, const ColorRGBAf*) {
            record(content);
        });
    Fields& fields = ScriptOf<Fields>(AddScript<Fields>("fields"));
    m_Loop.Frame();
    Repaint();
    // An ASSERT, because reading drawn[2] from a shorter list would be out of range.
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("***", drawn[2]) << "unfocused";

    // The buffer gets a known value first: "kept" survives only if neither the copy nor the cut
    // writes to it.
    GUIUtility::set_systemCopyBuffer(System::String::New("kept"));
    Click(100.0f, 160.0f);
    // The three shortcuts are queued for one frame, and selecting has to come first so that copy
    // and cut have something to act on. The text is still "abc" afterwards, so the cut removed
    // nothing either.
    Type(0, 'a', 2);  // select everything
    Type(0, 'c', 2);  // copy
    Type(0, 'x', 2);  // cut
    m_Loop.Frame();
    EXPECT_EQ(Fields::s_ShortID, KeyboardControl());
    EXPECT_EQ("kept", GUIUtility::systemCopyBuffer()->ToUtf8());
    EXPECT_EQ("abc", Text(fields.m_Short));
    // Without this the second repaint would append to the first three entries and the indexes
    // below would read the old drawing.
    drawn.clear();
    Repaint();
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("***", drawn[2]) << "focused, with the cursor";
    EXPECT_EQ("ab", drawn[0]) << "a field without a secure text shows its text";
}

TEST_F(GUITextFieldTest, OnAMobilePlatformASecureFieldOpensItsKeyboardOnTheSecureTextAndShowsOnlyTheMask)
{
    using ScriptRuntime::Object;
    static std::vector<std::string> drawn;
    drawn.clear();
    m_Fakes->Add<void(Object*, const Rectf*, Object*, int32_t, bool)>(
        "NuvroEngine.GUIStyle::Internal_Draw2_Injected", [](Object*, const Rectf*, Object* content, int32_t, bool) {
            const System::String* text = content != nullptr ? static_cast<NuvroEngine::GUIContent*>(content)->m_Text.Get() : nullptr;
            drawn.push_back(text != nullptr ? text->ToUtf8() : "");
        });
    // Set before the script is added, so the first OnGUI call already sees the mobile platform.
    s_Platform = kMobilePlatform;
    Fields& fields = ScriptOf<Fields>(AddScript<Fields>("fields"));
    m_Loop.Frame();
    Click(100.0f, 160.0f);
    m_Loop.Frame();
    // The keyboard opens with all six characters of the secure text, although the field's own
    // content has been cut to "abc".
    EXPECT_EQ(u"abcdef", s_KeyboardOpenedWith) << "the keyboard edits the secure text";
    // Five characters against a limit of three: one repaint takes the text over as "xyz" and draws
    // its mask "***".
    s_KeyboardText = u"xyz12";
    drawn.clear();
    Repaint();
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("***", drawn[2]) << "the mask of the keyboard's text, cut to the field's length";
    EXPECT_EQ("xyz", Text(fields.m_Short));
    s_KeyboardStatus = 1;  // closed: the field lets it go
    Repaint();
}

TEST_F(GUITextFieldTest, OnAMobilePlatformAPressOpensTheKeyboardWhoseTextTheFieldTakesOnRepaints)
{
    s_Platform = kMobilePlatform;
    Fields& fields = ScriptOf<Fields>(AddScript<Fields>("fields"));
    m_Loop.Frame();
    Click(100.0f, 70.0f);
    m_Loop.Frame();
    // Looks up the editor state by control ID, which gives the test the same TextEditor the field
    // works on.
    auto area = GUIUtility::GetControlState<TextEditor>(Fields::s_AreaID);
    EXPECT_NE(nullptr, area->m_TouchKeyboard.Get());
    // Unlike the desktop click, which ends with no hot control, the field still holds the mouse
    // after the release.
    EXPECT_EQ(Fields::s_AreaID, HotControl()) << "the release is not the field's";
    EXPECT_EQ(Fields::s_AreaID, KeyboardControl());
    EXPECT_EQ(Fields::s_AreaID, NuvroEngine::GUI::hotTextFieldID());

    // Pressing another field makes the first drop its keyboard reference; the count of 2 shows
    // that each press opened a keyboard of its own.
    Click(100.0f, 160.0f);
    m_Loop.Frame();
    auto limited = GUIUtility::GetControlState<TextEditor>(Fields::s_ShortID);
    EXPECT_EQ(nullptr, area->m_TouchKeyboard.Get()) << "the first field forgets its keyboard";
    ASSERT_NE(nullptr, limited->m_TouchKeyboard.Get());
    EXPECT_EQ(2, s_KeyboardsOpened);

    s_KeyboardText = u"typed";
    Repaint();
    EXPECT_EQ("typ", Text(fields.m_Short)) << "the keyboard's text, cut to the field's length";
    EXPECT_NE(nullptr, limited->m_TouchKeyboard.Get());
    // The keyboard closes with new text pending. The field still takes that text, cut from "done"
    // to "don", in the same repaint in which it lets the keyboard go, so the last input is not
    // lost.
    s_KeyboardStatus = 1;
    s_KeyboardText = u"done";
    Repaint();
    EXPECT_EQ("don", Text(fields.m_Short));
    EXPECT_EQ(nullptr, limited->m_TouchKeyboard.Get()) << "a closed keyboard is let go";
}
TEST_F(GUITextFieldTest, AStylesCursorIsDrawnOnRepaintsOnlyInTheSkinsCursorColourWhileItShows)
{
    using ScriptRuntime::Object;
    static std::vector<std::pair<int32_t, ColorRGBAf>> drawn;
    drawn.clear();
    // The fake copies the colour out of the pointer, so the list does not depend on the caller's
    // value after the call returns.
    m_Fakes->Add<void(Object*, const Rectf*, Object*, int32_t, const ColorRGBAf*)>(
        "NuvroEngine.GUIStyle::Internal_DrawCursor_Injected",
        [](Object*, const Rectf*, Object*, int32_t character, const ColorRGBAf* colour) { drawn.emplace_back(character, *colour); });
    AddScript<GUITextFieldTestClasses::CursorDrawer>("cursor");
    // OnGUI does call DrawCursor during this frame, so the empty list shows that the style itself
    // ignores events other than the repaint.
    m_Loop.Frame();
    EXPECT_TRUE(drawn.empty()) << "the layout event draws nothing";
    Repaint();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(2, drawn[0].first);
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), drawn[0].second);
}

} // namespace
