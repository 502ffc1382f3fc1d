// The GUI clip stack: pushes cut by their parents with the cut moved into the scroll
// offset, the visible rect and local mouse of each event, the unbalanced and invalid
// cases it reports, and the repaint projection that puts local points on target pixels.

#include "Modules/IMGUI/GUIClipState.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
using imgui_test::LegacyGUITest;

// Gives each test its own clip state and a 100 x 100 screen, which supplies the target size of a
// repaint when no render texture is active.
class GUIClipStateTest : public LegacyGUITest
{
protected:
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        // The screen is a member of the fixture, so the global pointer to it is cleared before the
        // fixture goes away.
        SetScreenManager(nullptr);
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    // Builds an event with just the fields the clip stack reads: the type, and the mouse position
    // and delta in absolute coordinates.
    InputEvent MakeEvent(int64_t type, Vector2f mouse = Vector2f(0.0f, 0.0f), Vector2f delta = Vector2f(0.0f, 0.0f))
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = mouse;
        event.delta = delta;
        return event;
    }

    TestScreenManager m_Screen{100, 100};
    GUIClipState m_Clip;
};

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// Pushes children that stick out on each side of a 200 x 200 parent, and checks the cut rect and
// the scroll offset that makes up for it.
TEST_F(GUIClipStateTest, AChildIsCutByItsParentAndTheCutMovesIntoItsScrollOffset)
{
    // The first child runs from -20 to 80, so it starts at 0 with width 80 and scroll -20. Cuts on
    // the right or bottom leave the scroll at 0. The child at 250 lies wholly outside and keeps
    // its place with width 0.
    const struct
    {
        Rectf child;
        Rectf screenRect;
        Vector2f scrollOffset;
    } cases[] = {
        {{-20, 0, 100, 50}, {0, 0, 80, 50}, {-20, 0}},
        {{150, 10, 100, 50}, {150, 10, 50, 50}, {0, 0}},
        {{10, -30, 20, 50}, {10, 0, 20, 20}, {0, -30}},
        {{250, 0, 10, 10}, {250, 0, 0, 10}, {0, 0}},
        {{0, 300, 10, 10}, {0, 300, 10, 0}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        InputEvent event = MakeEvent(kGUIMouseMove);
        m_Clip.BeginOnGUI(event);
        m_Clip.Push(event, Rectf(0, 0, 200, 200), Vector2f(0, 0), Vector2f(0, 0), false);
        m_Clip.Push(event, c.child, Vector2f(0, 0), Vector2f(0, 0), false);
        // Refers to the entry on the stack, so the checks come before the pops.
        const GUIClipEntry& top = m_Clip.GetTopEntry();
        ExpectRect(c.screenRect, top.screenRect);
        // The caller's rect is kept uncut, in the parent's coordinates.
        ExpectRect(c.child, top.physicalRect);
        EXPECT_EQ(c.scrollOffset, top.scrollOffset);
        m_Clip.Pop(event);
        m_Clip.Pop(event);
        m_Clip.EndOnGUI(event);
    }
}

TEST_F(GUIClipStateTest, OffsetsAddUpThroughTheParentsAndTheLocalOriginStaysWhereTheCallerPutIt)
{
    InputEvent event = MakeEvent(kGUIMouseMove, Vector2f(35, 47));
    m_Clip.BeginOnGUI(event);
    m_Clip.Push(event, Rectf(10, 20, 200, 200), Vector2f(-5, -5), Vector2f(1, 2), false);
    m_Clip.Push(event, Rectf(-20, 10, 100, 100), Vector2f(0, -3), Vector2f(3, 4), false);
    const GUIClipEntry& top = m_Clip.GetTopEntry();
    // Parent origin (5, 15); the child starts at (-15, 25), cut to the parent's left edge.
    ExpectRect(Rectf(10, 25, 75, 100), top.screenRect);
    // The cut adds -15 - 10 = -25 to the child's own 0 in x. In y nothing is cut, so the -3 stays.
    EXPECT_EQ(Vector2f(-25, -3), top.scrollOffset);
    // The parent's (-5, -5) plus the child's cut-adjusted (-25, -3). Render offsets add up the
    // same way: (1, 2) + (3, 4).
    EXPECT_EQ(Vector2f(-30, -8), top.globalScrollOffset);
    EXPECT_EQ(Vector2f(4, 6), top.renderOffset);
    // Local origin (-15, 22): the mouse is local (50, 25), inside the visible part.
    EXPECT_EQ(Vector2f(50, 25), event.mousePosition);
    EXPECT_TRUE(m_Clip.IsMouseInside());
    // Starts at minus the scroll offset, with the size of the visible part.
    ExpectRect(Rectf(25, 3, 75, 100), m_Clip.GetVisibleRect());
    m_Clip.Pop(event);
    m_Clip.Pop(event);
    m_Clip.EndOnGUI(event);
}

TEST_F(GUIClipStateTest, WithNothingPushedTheVisibleRectIsTheOuterBound)
{
    InputEvent event = MakeEvent(kGUIMouseDown, Vector2f(30, 40));
    m_Clip.BeginOnGUI(event);
    ExpectRect(Rectf(-10000, -10000, 40000, 40000), m_Clip.GetVisibleRect());
    EXPECT_EQ(Vector2f(30, 40), event.mousePosition);
    EXPECT_TRUE(m_Clip.IsMouseInside());
    // The clip shaders get the same rect. No pixel grid is loaded for a mouse event, so it arrives
    // unsnapped.
    ExpectRect(Rectf(-10000, -10000, 40000, 40000), GetGUIClipRect());
    m_Clip.EndOnGUI(event);
}

TEST_F(GUIClipStateTest, PoppingAnEmptyStackLogsOnceAndChangesNothing)
{
    InputEvent event = MakeEvent(kGUIMouseDown, Vector2f(30, 40));
    m_Clip.BeginOnGUI(event);
    // Capturing starts after BeginOnGUI, so the records counted below come from the Pop.
    LogCapture log;
    m_Clip.Pop(event);
    EXPECT_EQ(1, log.Count("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, log.Records().size());
    EXPECT_EQ(0u, m_Clip.GetCount());
    ExpectRect(kGUIClipOuterBound, m_Clip.GetVisibleRect());
    m_Clip.EndOnGUI(event);
}

// Ends an event with one clip still pushed, once for each type, and expects one error and an empty
// stack, or for ignored and used events no error and the clip left in place.
TEST_F(GUIClipStateTest, ClipsLeftPushedAreReportedAndDroppedUnlessTheEventWasIgnoredOrUsed)
{
    const struct
    {
        int64_t type;
        int errors;
    } cases[] = {{kGUIMouseDown, 1}, {kGUIRepaint, 1}, {kGUILayout, 1}, {kGUIIgnore, 0}, {kGUIUsed, 0}};
    for (const auto& c : cases)
    {
        InputEvent event = MakeEvent(kGUIMouseDown, Vector2f(30, 40), Vector2f(2, 3));
        m_Clip.BeginOnGUI(event);
        m_Clip.Push(event, Rectf(10, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        // The type changes after the push, as it does when GUI code uses up an event midway, so
        // EndOnGUI judges the type the event has at the end.
        event.type = c.type;
        LogCapture log;
        m_Clip.EndOnGUI(event);
        EXPECT_EQ(c.errors, log.Count("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.")) << c.type;
        // The clip that stays does not disturb the next case, because BeginOnGUI clears the stack.
        EXPECT_EQ(c.errors == 1 ? 0u : 1u, m_Clip.GetCount()) << c.type;
        // The event leaves with the absolute position and delta it came with.
        EXPECT_EQ(Vector2f(30, 40), event.mousePosition);
        // Worked out from the saved positions: (30, 40) - (28, 37) = (2, 3).
        EXPECT_EQ(Vector2f(2, 3), event.delta);
        EXPECT_FLOAT_EQ(1.0f, m_Clip.GetGUIScale());
    }
}

TEST_F(GUIClipStateTest, AMouseDeltaIsReExpressedLocallyButAWheelKeepsItsScrollAmount)
{
    Matrix4x4f doubled;
    // Scaling z by 1, not 0, keeps the matrix invertible.
    doubled.SetScale(Vector3f(2, 2, 1));
    for (int64_t type : {kGUIMouseDrag, kGUIScrollWheel})
    {
        InputEvent event = MakeEvent(type, Vector2f(40, 40), Vector2f(4, 6));
        m_Clip.BeginOnGUI(event);
        m_Clip.SetUserMatrix(event, doubled);
        EXPECT_EQ(Vector2f(20, 20), event.mousePosition);
        // The drag's two positions are halved before they are subtracted: (20, 20) - (18, 17) =
        // (2, 3). The wheel's delta is left as it came.
        EXPECT_EQ(type == kGUIScrollWheel ? Vector2f(4, 6) : Vector2f(2, 3), event.delta) << type;
        EXPECT_FLOAT_EQ(2.0f, m_Clip.GetGUIScale());
        m_Clip.EndOnGUI(event);
        EXPECT_EQ(Vector2f(40, 40), event.mousePosition);
    }
}

TEST_F(GUIClipStateTest, AMatrixWithoutAnInverseIsLoggedAndThePreviousOneKept)
{
    InputEvent event = MakeEvent(kGUIMouseDown, Vector2f(40, 40));
    m_Clip.BeginOnGUI(event);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10, 0, 0));
    m_Clip.SetUserMatrix(event, moved);
    Matrix4x4f flat;
    // Flattening z makes the matrix singular, although x and y alone could still be undone.
    flat.SetScale(Vector3f(1, 1, 0));
    LogCapture log;
    m_Clip.SetUserMatrix(event, flat);
    EXPECT_EQ(1, log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_FLOAT_EQ(10.0f, m_Clip.GetUserMatrix().Get(0, 3));
    EXPECT_FLOAT_EQ(1.0f, m_Clip.GetUserMatrix().Get(2, 2));
    // Still 40 - 10 from the first matrix, so the failed call changed neither the matrix nor its
    // inverse.
    EXPECT_EQ(Vector2f(30, 40), event.mousePosition);
    m_Clip.EndOnGUI(event);
}

// With a scale of 2 both factors are about 0.5. The rect shrinks about its centre, so x = 100 *
// 0.5 * 0.5 = 25 and y = 60 * 0.5 * 0.5 = 15, and the translation (10, 20) becomes the scroll (5,
// 10).
TEST_F(GUIClipStateTest, AClipThatResetsTheOffsetUndoesTheMatrixScaleAndTranslation)
{
    InputEvent event = MakeEvent(kGUIMouseMove);
    m_Clip.BeginOnGUI(event);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 2, 1));
    matrix.Get(0, 3) = 10.0f;
    matrix.Get(1, 3) = 20.0f;
    m_Clip.SetUserMatrix(event, matrix);
    m_Clip.Push(event, Rectf(0, 0, 100, 60), Vector2f(0, 0), Vector2f(1, 1), true);
    const GUIClipEntry& top = m_Clip.GetTopEntry();
    // The small addend in the reciprocal keeps the factors just under 0.5, so these values are
    // near and not exact.
    EXPECT_NEAR(25.0f, top.screenRect.x, 0.001f);
    EXPECT_NEAR(15.0f, top.screenRect.y, 0.001f);
    EXPECT_NEAR(50.0f, top.screenRect.width, 0.001f);
    EXPECT_NEAR(30.0f, top.screenRect.height, 0.001f);
    EXPECT_NEAR(5.0f, top.scrollOffset.x, 0.001f);
    EXPECT_NEAR(10.0f, top.scrollOffset.y, 0.001f);
    // The caller's 1, the scroll 5 and the rect's x 25 add up to 31; in y it is 1 + 10 + 15 = 26.
    EXPECT_NEAR(31.0f, top.renderOffset.x, 0.001f);
    EXPECT_NEAR(26.0f, top.renderOffset.y, 0.001f);
    m_Clip.Pop(event);
    m_Clip.EndOnGUI(event);
}

// Checks the repaint projection from both sides: through the pixel grid that snaps points, and by
// putting a local point through the device's matrix.
TEST_F(GUIClipStateTest, ARepaintLoadsAProjectionThatPutsLocalPointsOnTargetPixelsAndSnapsThem)
{
    InputEvent event = MakeEvent(kGUIRepaint);
    m_Clip.BeginOnGUI(event);
    Vector2f snapped, pixel;
    AlignGUIPointToPixels(Vector2f(10.3f, 20.6f), snapped, pixel);
    EXPECT_NEAR(10.0f, snapped.x, 0.001f);
    EXPECT_NEAR(21.0f, snapped.y, 0.001f);
    // The pixel's y is counted from the bottom here: 100 - 21 = 79.
    EXPECT_EQ(Vector2f(10, 79), pixel);
    EXPECT_EQ((RectInt{0, 0, 100, 100}), GetGfxDevice().GetViewport());

    // In a clip at (10, 20) local (5, 5) is target pixel (15, 25) from the top left.
    m_Clip.Push(event, Rectf(10, 20, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // Read after the push, which loads a new projection for the clip.
    const Matrix4x4f& projection = GetGfxDevice().GetProjectionMatrix();
    const float clipX = projection.Get(0, 0) * 5 + projection.Get(0, 1) * 5 + projection.Get(0, 3);
    const float clipY = projection.Get(1, 0) * 5 + projection.Get(1, 1) * 5 + projection.Get(1, 3);
    // Clip space runs from -1 to 1, so clipX = -0.7 is 0.3 * 0.5 * 100 = 15. Its y points up,
    // hence the reversed sign: clipY = 0.5 gives 25 from the top.
    EXPECT_NEAR(15.0f, (clipX + 1.0f) * 0.5f * 100.0f, 0.01f);
    EXPECT_NEAR(25.0f, (1.0f - clipY) * 0.5f * 100.0f, 0.01f);
    // The clip rect is in local coordinates, so it starts at (0, 0) and not at the clip's place
    // (10, 20).
    ExpectRect(Rectf(0, 0, 50, 50), GetGUIClipRect());
    m_Clip.Pop(event);

    // After the event points pass unchanged again.
    m_Clip.EndOnGUI(event);
    // The same point that was snapped above now comes back as it went in, since EndOnGUI sets the
    // grid size to 0.
    AlignGUIPointToPixels(Vector2f(10.3f, 20.6f), snapped, pixel);
    EXPECT_EQ(Vector2f(10.3f, 20.6f), snapped);
}
} // namespace
