// GUI styles: the state a control draws, the draw rect, where image and text go, the
// rects of a selection, and measuring with the fixed-metric test font (letters 10 points
// wide, line spacing 12 at size 10).

#include "Modules/IMGUI/GUIStyleDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
using imgui_test::LegacyGUITest;

// Fixture that brings up the font engine, the text module and the GUI states, then opens a layout
// pass on display 0, so that the styles can be measured and drawn for real. m_Style starts with
// nothing set but the test font, and tests change it freely because each one gets a fresh fixture.
class GUIStyleDrawingTest : public LegacyGUITest
{
protected:
    // MakeTexture and NewObject<Font> need these two classes, so they join whatever the base
    // fixture registers.
    void RegisterTestClasses() override
    {
        LegacyGUITest::RegisterTestClasses();
        RegisterTexture2DClass();
        TextRendering::RegisterFontClass();
    }
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        // The engine starts before the text module and the font that depend on it, and TearDown
        // stops it last of all. ASSERT leaves SetUp early if it fails.
        ASSERT_EQ(0, TextRendering::StartFontEngine());
        // A constant frame number keeps the text cache's behaviour independent of any running
        // frame counter; TearDown takes this source away again.
        TextRendering::SetTextCacheFrameSource([] { return 0; });
        TextRendering::StartTextRenderingModule();
        CreateGUIStates();
        m_Font = NewObject<TextRendering::Font>();
        TextRendering::FillFixedTestFont(*m_Font);
        m_Objects.push_back(m_Font);
        // The object and its instance ID go in as a pair, so that the two lists stay in step.
        m_ObjectIDs.push_back(m_Font->GetInstanceID());
        // Styles refer to a font by instance ID, with 0 for none, not by pointer.
        m_Style.m_Font = m_Font->GetInstanceID();
        InputEvent& event = *State().currentEvent;
        // The type is set before BeginOnGUI receives the event, and TearDown closes the pass with
        // that same event.
        event.type = kGUILayout;
        State().clipState.BeginOnGUI(event);
    }
    void TearDown() override
    {
        // The pass has to end while the GUI state still exists, so this comes before
        // DestroyGUIStates.
        State().clipState.EndOnGUI(*State().currentEvent);
        DestroyGUIStates();
        TextRendering::StopTextRenderingModule();
        TextRendering::SetTextCacheFrameSource(nullptr);
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
        TextRendering::StopFontEngine();
    }
    // Looked up on each call, and dereferenced without a check, so it may be used only between
    // CreateGUIStates and DestroyGUIStates.
    GUIState& State() { return *GetGUIStateForDisplay(0); }
    // Each char becomes one element of the content's text with no UTF-8 decoding, so test strings
    // should stay ASCII.
    static GUIContent Text(const std::string& text)
    {
        GUIContent content;
        content.text.assign(text.begin(), text.end());
        return content;
    }
    // The content names its texture by instance ID. The text is optional, which gives image-only
    // content by default.
    GUIContent Image(int width, int height, const std::string& text = "")
    {
        GUIContent content = Text(text);
        content.image = MakeTexture(width, height)->GetInstanceID();
        return content;
    }

    TextRendering::Font* m_Font = nullptr;
    GUIStyle m_Style;
};

// A state counts as usable here when it has a background. Each row lists the usable states, the
// control's flags and the state that must be chosen.
TEST_F(GUIStyleDrawingTest, TheDrawnStateFallsBackThroughFocusedHoverOnNormalAndNormal)
{
    const int32_t texture = MakeTexture(4, 4)->GetInstanceID();
    // One bit for each state a row can make usable. The active on-state has none, as no row is
    // both active and on.
    enum Usable
    {
        kNormal = 1,
        kHover = 2,
        kActive = 4,
        kFocused = 8,
        kOnNormal = 16,
        kOnHover = 32,
        kOnFocused = 64,
    };
    // In the fourth row the control has focus but is not hovered, and with no focused background
    // the hover state is drawn. In the sixth, active without hover gives normal even though an
    // active background exists. In the eighth, on without any on-background falls all the way back
    // to normal.
    const struct
    {
        int usable;
        bool hover, active, on, focus;
        // A pointer to member, so that one table can name a field of the new style built for each
        // row.
        GUIStyleState GUIStyle::*expected;
    } cases[] = {
        {kNormal, true, false, false, false, &GUIStyle::m_Normal},
        {kNormal | kHover, true, false, false, false, &GUIStyle::m_Hover},
        {kNormal | kFocused, true, false, false, true, &GUIStyle::m_Focused},
        {kNormal | kHover, false, false, false, true, &GUIStyle::m_Hover},
        {kNormal | kHover | kActive, true, true, false, false, &GUIStyle::m_Active},
        {kNormal | kActive, false, true, false, false, &GUIStyle::m_Normal},
        {kNormal | kOnNormal, true, false, true, true, &GUIStyle::m_OnNormal},
        {kNormal, true, false, true, true, &GUIStyle::m_Normal},
        {kNormal | kOnNormal | kOnHover | kOnFocused, true, false, true, true, &GUIStyle::m_OnFocused},
        {kNormal | kOnHover | kHover, true, false, true, false, &GUIStyle::m_OnHover},
    };
    for (const auto& c : cases)
    {
        GUIStyle style;
        const std::pair<int, GUIStyleState GUIStyle::*> states[] = {{kNormal, &GUIStyle::m_Normal},       {kHover, &GUIStyle::m_Hover},
                                                                    {kActive, &GUIStyle::m_Active},       {kFocused, &GUIStyle::m_Focused},
                                                                    {kOnNormal, &GUIStyle::m_OnNormal},   {kOnHover, &GUIStyle::m_OnHover},
                                                                    {kOnFocused, &GUIStyle::m_OnFocused}};
        // States left out of the mask get background 0, which is what makes the choice pass over
        // them.
        for (const auto& [bit, member] : states)
            (style.*member).m_Background = (c.usable & bit) != 0 ? texture : 0;
        // Addresses are compared, not values, because the usable states share one texture and
        // would look alike.
        EXPECT_EQ(&(style.*c.expected), &ChooseGUIStyleState(style, c.hover, c.active, c.on, c.focus))
            << c.usable << c.hover << c.active << c.on << c.focus;
    }
}

// The fixed width 100 replaces the rect's 30 while the position and the free height of 20 stay.
// With both sizes fixed, measuring returns exactly (100, 7).
TEST_F(GUIStyleDrawingTest, FixedSizesWinOverTheRectAndOverMeasuring)
{
    m_Style.m_FixedWidth = 100.0f;
    EXPECT_EQ(Rectf(5, 6, 100, 20), GetGUIStyleDrawRect(m_Style, Rectf(5, 6, 30, 20)));
    m_Style.m_FixedHeight = 7.0f;
    // Dropping the font and adding 50 points of left padding shows that neither plays a part once
    // both sizes are fixed.
    m_Style.m_Font = 0;
    m_Style.m_Padding.m_Left = 50;
    EXPECT_EQ(Vector2f(100, 7), CalcGUIStyleSize(State(), m_Style, Text("anything at all")));
}

// In the first row the 40 by 40 image is halved to fit the height of 20, the text starts at 20 + 1
// = 21 and is centred vertically at (20 - 10) / 2 = 5. In the third, the text takes 10 of the 20
// points of height, so the 30 by 15 image shrinks to 20 by 10. In the last, right alignment puts
// the text at 100 - 30 = 70.
TEST_F(GUIStyleDrawingTest, ImageAndTextArePlacedByImagePositionAndScaledToWholePoints)
{
    const struct
    {
        int32_t position;
        int32_t alignment;
        Vector2f image;
        Vector2f text;
        Rectf imageRect;
        Rectf textRect;
    } cases[] = {
        // A tall image left of the text: down to the rect's height, one point before the text.
        {kGUIImageLeft, 0, {40, 40}, {30, 10}, {0, 0, 20, 20}, {21, 5, 30, 10}},
        {kGUIImageLeft, 4, {10, 10}, {30, 10}, {30, 5, 10, 10}, {41, 5, 30, 10}},
        {kGUIImageAbove, 0, {30, 15}, {20, 10}, {0, 0, 20, 10}, {0, 10, 20, 10}},
        {kGUIImageOnly, 8, {50, 50}, {0, 0}, {80, 0, 20, 20}, {0, 0, 0, 0}},
        {kGUITextOnly, 5, {50, 50}, {30, 10}, {0, 0, 0, 0}, {70, 5, 30, 10}},
    };
    for (const auto& c : cases)
    {
        m_Style.m_ImagePosition = c.position;
        m_Style.m_Alignment = c.alignment;
        // With text only, the image size goes in as zero, so the 50 by 50 of that row never
        // reaches the placement.
        const Vector2f image = c.position == kGUITextOnly ? Vector2f(0, 0) : c.image;
        const GUIStyleContentPlacement placement = PlaceGUIStyleContent(m_Style, Rectf(0, 0, 100, 20), image, c.text);
        EXPECT_EQ(c.imageRect, placement.imageRect) << c.position << " " << c.alignment;
        EXPECT_EQ(c.textRect, placement.textRect) << c.position << " " << c.alignment;
    }
}

// The last piece is one point wider than the distance to the cursor: from x 10 to 30 gives 20 + 1
// = 21. From (30, 0) to (20, 12) the first line runs 70 points to the right edge, the middle has
// height 12 - 12 = 0, and the last line is 21 wide. Ending at (0, 24) leaves a middle of 24 - 12 =
// 12 and no last rect.
TEST_F(GUIStyleDrawingTest, ASelectionOverTwoLinesHasAnEmptyMiddleAndNoLastRectAtALineStart)
{
    const Rectf content(0, 0, 100, 100);
    EXPECT_EQ((std::vector<Rectf>{{10, 0, 21, 12}}), GetGUISelectionRects(Vector2f(10, 0), Vector2f(30, 0), 12, content));
    EXPECT_EQ((std::vector<Rectf>{{30, 0, 70, 12}, {0, 12, 100, 0}, {0, 12, 21, 12}}), GetGUISelectionRects(Vector2f(30, 0), Vector2f(20, 12), 12, content));
    EXPECT_EQ((std::vector<Rectf>{{30, 0, 70, 12}, {0, 12, 100, 12}}), GetGUISelectionRects(Vector2f(30, 0), Vector2f(0, 24), 12, content));
}

// Size 0 means the font's own size, giving 12. Size 20 gives 12 * 20 / 10 = 24. Size 600 is held
// at 500, so the result is 12 * 500 / 10 = 600 and not 720.
TEST_F(GUIStyleDrawingTest, TheLineHeightFollowsTheStylesFontSizeUpTo500)
{
    const struct
    {
        int32_t fontSize;
        float height;
    } cases[] = {{0, 12}, {20, 24}, {600, 600}};
    for (const auto& c : cases)
    {
        m_Style.m_FontSize = c.fontSize;
        EXPECT_FLOAT_EQ(c.height, GetGUIStyleLineHeight(m_Style)) << c.fontSize;
    }
}

// Padding adds 2 + 3 = 5 across and 4 + 5 = 9 down, so four letters measure 40 + 5 = 45 wide.
TEST_F(GUIStyleDrawingTest, MeasuringTextEmptyContentAndWrappingWidths)
{
    m_Style.m_Padding = RectOffset{2, 3, 4, 5};
    m_Style.m_ImagePosition = kGUITextOnly;
    const Vector2f text = CalcGUIStyleSize(State(), m_Style, Text("abcd"));
    EXPECT_FLOAT_EQ(45.0f, text.x);
    EXPECT_GT(text.y, 9.0f);
    // Empty content is one line high.
    EXPECT_EQ(Vector2f(5, 12 + 9), CalcGUIStyleSize(State(), m_Style, Text("")));

    const GUIContent long200 = Text("abcdefghijklmnopqrst");
    float minWidth = 0, maxWidth = 0;
    // Without word wrap both widths are the full line, 20 letters * 10 + 5 = 205.
    CalcGUIStyleMinMaxWidth(State(), m_Style, long200, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(205.0f, minWidth);
    EXPECT_FLOAT_EQ(205.0f, maxWidth);
    m_Style.m_WordWrap = true;
    CalcGUIStyleMinMaxWidth(State(), m_Style, long200, minWidth, maxWidth);
    // Wrapping lowers only the minimum, to 32 points of content plus the 5 of padding; the maximum
    // remains the unwrapped line.
    EXPECT_FLOAT_EQ(37.0f, minWidth);
    EXPECT_FLOAT_EQ(205.0f, maxWidth);
}

// A width limit of 100 halves the 200 by 100 image to 100 by 50. The text is not narrowed, so its
// 200 points still decide the width, and the height is the text's plus 50.
TEST_F(GUIStyleDrawingTest, AConstrainedImageAboveWideTextKeepsItsProportions)
{
    m_Style.m_ImagePosition = kGUITextOnly;
    // Measured first with text only, so that the expected height doesn't depend on a hard-coded
    // text height.
    const float textHeight = CalcGUIStyleSize(State(), m_Style, Text("abcdefghijklmnopqrst")).y;
    m_Style.m_ImagePosition = kGUIImageAbove;
    const Vector2f size = CalcGUIStyleSizeWithConstraints(State(), m_Style, Image(200, 100, "abcdefghijklmnopqrst"), Vector2f(100, 0));
    EXPECT_FLOAT_EQ(200.0f, size.x);
    EXPECT_FLOAT_EQ(textHeight + 50.0f, size.y);
}

// The rect spans 10..60 by 10..30. The overflow moves its left edge to 9, its right to 62, its top
// to 7 and its bottom to 34. Vertex 0 is the lower-left corner and vertex 15 the upper-right.
TEST_F(GUIStyleDrawingTest, TheBackgroundCoversTheRectGrownByTheOverflowAsANineSlice)
{
    MakeShader("Hidden/Internal-GUITextureClip", {{"_MainTex", material_test::kTexture, 0.0f}});
    m_Style.m_Normal.m_Background = MakeTexture(16, 16)->GetInstanceID();
    m_Style.m_Border = RectOffset{2, 2, 2, 2};
    m_Style.m_Overflow = RectOffset{1, 2, 3, 4};
    DrawGUIStyle(State(), m_Style, Rectf(10, 10, 50, 20), GUIContent(), false, false, false, false);
    const std::vector<GUITextureVertex> v = Vertices();
    // Nine slices share a 4 by 4 grid of vertices. ASSERT is used because the checks after it
    // index up to 15.
    ASSERT_EQ(16u, v.size());
    EXPECT_FLOAT_EQ(9.0f, v[0].x);
    EXPECT_FLOAT_EQ(34.0f, v[0].y);
    EXPECT_FLOAT_EQ(62.0f, v[15].x);
    EXPECT_FLOAT_EQ(7.0f, v[15].y);
}
} // namespace
