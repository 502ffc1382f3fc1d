// The automatic layout on the real player loop: controls drawn through the layout calls
// record entries on the layout event and get the rectangles placed for them on the
// repaint; spaces, flexible spaces, groups and windows place their contents; a control
// drawn on one event and not on the layout event raises; and the measuring and placing
// rules of entries and groups, driven directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayout.h"
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "Modules/IMGUI/GUIState.h"

namespace GUILayoutTestClasses
{
using NuvroEngine::GUILayout;
using NuvroEngine::MakeLayoutOptions;
using NuvroEngine::Rect;

// What the repaint handed out: the rectangle of each control, in drawing order.
inline std::vector<Rect> s_Rects;
// Which layout OnGUI draws. It must stay the same from a layout event to the repaint that replays
// it, because controls are matched to recorded entries by order alone. The tests therefore change
// it only between whole passes.
inline int32_t s_Scene = 0;
// Makes OnGUI draw one more label on the repaint than it recorded on the layout event, so that the
// replay runs past the recorded entries.
inline bool s_ExtraOnRepaint = false;

// Has to be called straight after a control, while that control is still the entry the current
// group handed out last. A space or an ended group in between would change what the last rectangle
// refers to.
void Record()
{
    // OnGUI also runs for the layout event, when nothing is placed yet and only the placeholder
    // rectangle could be read. Without this test each pass would add such entries to the list and
    // the counts the tests check would be wrong.
    if (NuvroEngine::Event::current()->type() == NuvroEngine::EventType::Repaint)
        s_Rects.push_back(NuvroEngine::GUILayoutUtility::GetLastRect());
}

// The script whose OnGUI the tests run through the GUI manager. The scene and the recorded
// rectangles are globals, so a test can steer it without holding the instance; the instance itself
// keeps only what must last from one event to the next.
class LayoutUser : public NuvroEngine::NovaBehaviour
{
public:
    // Runs once per event, so the same calls first record the entries and then collect their
    // rectangles. Each scene must issue the same layout calls in the same order on both events.
    void OnGUI()
    {
        using NuvroEngine::GUILayout;
        switch (s_Scene)
        {
        case 0:  // a column: a button, a space of 10, a button
            GUILayout::Button(System::String::New("A"), MakeLayoutOptions({GUILayout::Width(100.0f), GUILayout::Height(30.0f)}));
            Record();
            GUILayout::Space(10.0f);
            GUILayout::Button(System::String::New("B"), MakeLayoutOptions({GUILayout::Width(50.0f), GUILayout::Height(20.0f)}));
            Record();
            break;
        case 1:  // a row 300 wide: flexible spaces around a button centre it
            // The button takes 100 of the 300, which leaves 200 for two flexible spaces of equal
            // weight. Each gets 100, so the button starts at x = 100.
            GUILayout::BeginHorizontal(MakeLayoutOptions({GUILayout::Width(300.0f)}));
            GUILayout::FlexibleSpace();
            GUILayout::Button(System::String::New("C"), MakeLayoutOptions({GUILayout::Width(100.0f), GUILayout::Height(20.0f)}));
            Record();
            GUILayout::FlexibleSpace();
            GUILayout::EndHorizontal();
            break;
        case 2:  // a row: a label, a space of 15, a toggle, after a box of fixed size
            GUILayout::Box(System::String::New("box"), MakeLayoutOptions({GUILayout::Width(40.0f), GUILayout::Height(40.0f)}));
            Record();
            GUILayout::BeginHorizontal(nullptr);
            GUILayout::Label(System::String::New("L"), MakeLayoutOptions({GUILayout::Width(30.0f), GUILayout::Height(10.0f)}));
            Record();
            GUILayout::Space(15.0f);
            // The toggle starts at x = 45: 30 for the label plus 15 for the space, which counts as
            // width because the open group is a row.
            m_On = GUILayout::Toggle(m_On, System::String::New("T"), MakeLayoutOptions({GUILayout::Width(20.0f), GUILayout::Height(10.0f)}));
            Record();
            GUILayout::EndHorizontal();
            break;
        case 3:  // a window whose button is laid out inside it
            // The delegate and the starting rectangle are set up on the first event only. Later
            // events keep the rectangle that Window returned, so a change made by the layout would
            // carry over and show up in the test.
            if (m_Function.Get() == nullptr)
            {
                m_Function = ScriptRuntime::New<NuvroEngine::GUI::WindowFunction>();
                m_Function->m_Function = ScriptRuntime::Delegate<void(int32_t)>(ScriptRuntime::Ref<LayoutUser>(this), &LayoutUser::DrawWindow);
                m_Window = Rect{100.0f, 100.0f, 300.0f, 150.0f};
            }
            m_Window = GUILayout::Window(4, m_Window, m_Function, System::String::New("W"), nullptr);
            break;
        case 4:  // an area whose button asks for more than the area has
            GUILayout::BeginArea(Rect{10.0f, 20.0f, 200.0f, 100.0f});
            // Both sizes exceed the area's 200 by 100. The button keeps its fixed size and
            // overflows, and the area does not grow to fit it.
            GUILayout::Button(System::String::New("Big"), MakeLayoutOptions({GUILayout::Width(500.0f), GUILayout::Height(300.0f)}));
            Record();
            GUILayout::EndArea();
            break;
        default:
            break;
        }
        // Scene 0 records three entries in its group: button, space, button. This label is a
        // fourth request, for index 3, which the layout event never recorded.
        if (s_ExtraOnRepaint && NuvroEngine::Event::current()->type() == NuvroEngine::EventType::Repaint)
            GUILayout::Label(System::String::New("late"), nullptr);
    }
    // The window's contents, recorded in a layout of their own. The rectangle that Record stores
    // here is relative to the window and not to the display.
    void DrawWindow(int32_t)
    {
        // The limits 80 to 120 leave the layout a choice, unlike the fixed widths of the other
        // scenes. The window is 300 wide, so the button ends at its upper limit of 120.
        if (GUILayout::Button(System::String::New("In"),
                              MakeLayoutOptions({GUILayout::MinWidth(80.0f), GUILayout::MaxWidth(120.0f), GUILayout::Height(20.0f)})))
            ++m_Clicks;
        Record();
    }
    ScriptRuntime::Ref<NuvroEngine::GUI::WindowFunction> m_Function;
    Rect m_Window;
    bool m_On;
    int32_t m_Clicks;
};
} // namespace GUILayoutTestClasses

// Stands outside the namespaces, so the class and its base are written with their full names. The
// fields and OnGUI are registered under string names, which have to be kept in step with the
// members when one is renamed or added.
NUVRO_SCRIPT_CLASS(GUILayoutTestClasses::LayoutUser, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "LayoutUser")
{
    c.Field("m_Function", &GUILayoutTestClasses::LayoutUser::m_Function);
    c.Field("m_Window", &GUILayoutTestClasses::LayoutUser::m_Window);
    c.Field("m_On", &GUILayoutTestClasses::LayoutUser::m_On);
    c.Field("m_Clicks", &GUILayoutTestClasses::LayoutUser::m_Clicks);
    c.Method("OnGUI", &GUILayoutTestClasses::LayoutUser::OnGUI);
}

namespace
{
using GUILayoutTestClasses::LayoutUser;
using NuvroEngine::GUILayout;
using NuvroEngine::GUILayoutEntry;
using NuvroEngine::GUILayoutGroup;
using NuvroEngine::GUIStyle;
using NuvroEngine::MakeLayoutOptions;
using NuvroEngine::Rect;
using ScriptRuntime::Ref;

// Gives the tests a clean set of globals, a checked way to run one repaint pass and a maker of
// fixed-size entries. Tests that only measure and place groups build them directly and need no
// script.
class GUILayoutTest : public GUIScriptFixture
{
protected:
    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        // These are inline globals that live as long as the process, so values left by an earlier
        // test would otherwise leak into the next one.
        GUILayoutTestClasses::s_Rects.clear();
        GUILayoutTestClasses::s_Scene = 0;
        GUILayoutTestClasses::s_ExtraOnRepaint = false;
    }
    // Runs one pass over display 0 and returns just the rectangles of that pass, since the list is
    // emptied first. The pass includes the layout event, so a scene chosen before the call is
    // recorded afresh before it is replayed.
    std::vector<Rect> Repaint()
    {
        GUILayoutTestClasses::s_Rects.clear();
        LogCapture log;  // texts find no font here
        GetIMGUIModule()->GetManager().RepaintDisplay(0);
        // Only exceptions count as failures; other messages are captured and ignored. The check is
        // EXPECT and not ASSERT because a fatal gtest assertion can only be used in a function
        // that returns void.
        EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << log.ConsoleText();
        return GUILayoutTestClasses::s_Rects;
    }
    // Minimum equals maximum on both axes, so limits alone never change the size. Only a stretch
    // weight set afterwards can make such an entry grow.
    static Ref<GUILayoutEntry> Fixed(float width, float height)
    {
        return ScriptRuntime::New<GUILayoutEntry>(width, width, height, height, GUIStyle::none());
    }
};

// Compares the floats exactly, without a tolerance, because the expected positions and sizes are
// whole numbers. The checks are not fatal, so a failure shows all the wrong members at once.
void ExpectRect(const Rect& expected, const Rect& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
}

TEST_F(GUILayoutTest, ControlsGetTheRectanglesTheLayoutEventPlacedForThemOnTheRepaint)
{
    const struct
    {
        int32_t scene;
        std::vector<Rect> expected;
    } cases[] = {
        // A space of 10 between two buttons of a column, no margins or spacing around it.
        {0, {{0, 0, 100, 30}, {0, 40, 50, 20}}},
        // Two flexible spaces share the free width: the button sits in the middle.
        {1, {{100, 0, 100, 20}}},
        // In a row a space is a width; the row follows the box below it.
        {2, {{0, 0, 40, 40}, {0, 40, 30, 10}, {45, 40, 20, 10}}},
    };
    // One script serves all the scenes. Switching between them is possible because each Repaint
    // starts by recording a new tree.
    AddScript<LayoutUser>("layout");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scene);
        GUILayoutTestClasses::s_Scene = c.scene;
        const std::vector<Rect> rects = Repaint();
        // Fatal, because the loop below indexes the expected list by the number of rectangles
        // received.
        ASSERT_EQ(c.expected.size(), rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            ExpectRect(c.expected[i], rects[i]);
    }
}

TEST_F(GUILayoutTest, AButtonLaidOutClicksWhereItWasPlaced)
{
    NovaBehaviour* behaviour = AddScript<LayoutUser>("layout");
    GUILayoutTestClasses::s_Scene = 1;
    // One frame runs before any input is queued, so the script has already drawn this scene once
    // when the clicks arrive.
    m_Loop.Frame();
    LayoutUser& script = ScriptOf<LayoutUser>(behaviour);
    // In scene 1 the button covers x from 100 to 200 and y from 0 to 20. The click at 150 falls on
    // it, while the one at 50 falls on the flexible space to its left.
    for (const auto& [x, clicks] : {std::pair{150.0f, 1}, std::pair{50.0f, 0}})
    {
        SCOPED_TRACE(x);
        script.m_Clicks = 0;
        // The check below counts what is left in the queue, so the queue must hold nothing but the
        // two events added here.
        GetGUIEventManager().ClearEvents();
        Queue(kGUIMouseDown, x, 10.0f);
        Queue(kGUIMouseUp, x, 10.0f);
        m_Loop.Frame();
        // The queue shows whether the button took the click. Mouse down and mouse up are both gone
        // when it was hit (0 left), and both remain when it was missed (2 left).
        EXPECT_EQ(size_t(clicks == 1 ? 0 : 2), GetGUIEventManager().GetEventCount());
    }
}

TEST_F(GUILayoutTest, AControlDrawnOnTheRepaintOnlyRaisesTheReplayError)
{
    AddScript<LayoutUser>("layout");
    GUILayoutTestClasses::s_ExtraOnRepaint = true;
    LogCapture log;
    // Called directly and not through Repaint(), which would report the expected error as a
    // failure.
    GetIMGUIModule()->GetManager().RepaintDisplay(0);
    // Indices start at 0: entries 0, 1 and 2 were recorded, so the extra label asks for entry 3.
    EXPECT_EQ(1, log.Count("Layout replay asked for entry 3 of a group that recorded 3"));
}

TEST_F(GUILayoutTest, AWindowsContentsAreLaidOutInTheWindowAndKeepItsForcedSize)
{
    NovaBehaviour* behaviour = AddScript<LayoutUser>("layout");
    GUILayoutTestClasses::s_Scene = 3;
    m_Loop.Frame();
    const std::vector<Rect> rects = Repaint();
    // Fatal, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(rects.empty());
    // Window coordinates: the button is clamped to its maximum width.
    ExpectRect(Rect{0, 0, 120, 20}, rects.back());
    LayoutUser& script = ScriptOf<LayoutUser>(behaviour);
    // A further pass feeds the window rectangle returned by the earlier ones back in. A layout
    // that shrank the window to its 120 wide button would show up here as a size other than 300 by
    // 150.
    Repaint();
    ExpectRect(Rect{100, 100, 300, 150}, script.m_Window);

    // A click on the button inside the window.
    GetGUIEventManager().ClearEvents();
    // Queued events use display coordinates. The window starts at (100, 100), so this point is
    // (50, 10) inside it, within the button's 120 by 20.
    Queue(kGUIMouseDown, 150.0f, 110.0f);
    Queue(kGUIMouseUp, 150.0f, 110.0f);
    m_Loop.Frame();
    // The down and up pair counts as a single click, although DrawWindow runs for several events.
    EXPECT_EQ(1, script.m_Clicks);
}
TEST_F(GUILayoutTest, AHorizontalGroupSpacesItsChildrenByTheLargerMarginAndSplitsFreeWidthByWeight)
{
    // The margins are set before the style reaches an entry, because an entry reads them once,
    // when it takes the style. Changing the style later would not move the entry.
    auto styled = [](int32_t left, int32_t right) {
        auto style = ScriptRuntime::New<GUIStyle>();
        style->margin()->set_left(left);
        style->margin()->set_right(right);
        return style;
    };
    struct Child
    {
        float min, max;
        int32_t marginLeft, marginRight, stretch;
        bool counted;
    };
    // Worked numbers for the rows below. A right margin of 4 next to a left margin of 6 gives a
    // gap of 6 and not 10, so the second entry starts at 10 + 6 = 16. With weights, the minimum
    // widths add up to 10 and leave 10001 of 10011; the weights also add up to 10001, so the first
    // entry grows from 5 to 6 and the second from 0 to 10000. With spacing 4 and one flexible
    // space, 134 - 24 leaves 110, all of which goes to the space.
    const struct
    {
        const char* name;
        float spacing;
        float width;
        std::vector<Child> children;
        // The measured limits of the children together, gaps included. They agree in each case
        // because each child has equal minimum and maximum widths; they do not depend on the width
        // given later.
        float childMin, childMax;
        std::vector<std::pair<float, float>> placed;  // x and width of each child
    } cases[] = {
        {"fixed entries with spacing", 4, 200, {{50, 50, 0, 0, 0, true}, {70, 70, 0, 0, 0, true}}, 124, 124, {{0, 50}, {54, 70}}},
        {"the larger margin separates", 0, 200, {{10, 10, 0, 4, 0, true}, {10, 10, 6, 0, 0, true}}, 26, 26, {{0, 10}, {16, 10}}},
        {"an uncounted entry adds no margin", 0, 200, {{10, 10, 0, 4, 0, true}, {5, 5, 6, 6, 0, false}, {10, 10, 6, 0, 0, true}}, 31, 31,
         {{0, 10}, {10, 5}, {21, 10}}},
        {"weights 1 and 10000 split the extra", 0, 10011, {{5, 5, 0, 0, 1, true}, {0, 0, 0, 0, 10000, false}, {5, 5, 0, 0, 0, true}}, 10, 10,
         {{0, 6}, {6, 10000}, {10006, 5}}},
        // A space between counted entries takes neither margins nor spacing: the row ends
        // where its measured width says.
        {"an uncounted entry adds no spacing", 4, 34, {{10, 10, 0, 0, 0, true}, {10, 10, 0, 0, 0, false}, {10, 10, 0, 0, 0, true}}, 34, 34,
         {{0, 10}, {14, 10}, {24, 10}}},
        {"spacing with a flexible space fills the row", 4, 134, {{10, 10, 0, 0, 0, true}, {0, 0, 0, 0, 1, false}, {10, 10, 0, 0, 0, true}}, 24, 24,
         {{0, 10}, {14, 110}, {124, 10}}},
        // 10.5 gives 10 and 11.5 gives 12, positions and widths alike.
        {"halves round to even", 0, 100, {{10.5f, 10.5f, 0, 0, 0, true}, {1, 1, 0, 0, 0, true}, {1, 1, 0, 0, 0, true}}, 12.5f, 12.5f,
         {{0, 10}, {10, 1}, {12, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto group = ScriptRuntime::New<GUILayoutGroup>();
        // A new group stacks vertically, as the column tests rely on, so a row has to be asked
        // for.
        group->stacksVertically = false;
        group->spacing = c.spacing;
        std::vector<Ref<GUILayoutEntry>> children;
        for (const Child& child : c.children)
        {
            auto entry = ScriptRuntime::New<GUILayoutEntry>(child.min, child.max, 10.0f, 10.0f, styled(child.marginLeft, child.marginRight));
            // Assigned after construction, because taking a style also sets the stretch flags and
            // would overwrite a weight set earlier.
            entry->stretchWidth = child.stretch;
            entry->countsForMargins = child.counted;
            group->Add(entry);
            children.push_back(entry);
        }
        // Measuring comes first, because placing shares out the given width using the totals that
        // measuring stored in the group.
        group->MeasureWidth();
        EXPECT_EQ(c.childMin, group->childMinWidth);
        EXPECT_EQ(c.childMax, group->childMaxWidth);
        group->PlaceHorizontally(0.0f, c.width);
        for (size_t i = 0; i < children.size(); ++i)
        {
            EXPECT_EQ(c.placed[i].first, children[i]->rect.x) << i;
            EXPECT_EQ(c.placed[i].second, children[i]->rect.width) << i;
        }
    }
}

TEST_F(GUILayoutTest, AColumnSpacesOnlyItsCountedChildrenAndAStretchingChildFillsIt)
{
    // At 34 the column fits exactly: 10, a gap of 4, 10, 10. At 100 there are 66 left over, and
    // the middle child is the only one with a weight, so it grows to 76 and the last one starts at
    // 14 + 76 = 90.
    const struct
    {
        float height;
        int32_t middleStretch;
        std::vector<std::pair<float, float>> placed;  // y and height of each child
    } cases[] = {
        {34, 0, {{0, 10}, {14, 10}, {24, 10}}},
        {100, 1, {{0, 10}, {14, 76}, {90, 10}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        auto column = ScriptRuntime::New<GUILayoutGroup>();
        column->spacing = 4.0f;
        std::vector<Ref<GUILayoutEntry>> children;
        for (int32_t i = 0; i < 3; ++i)
        {
            auto entry = Fixed(10.0f, 10.0f);
            if (i == 1)
            {
                // The middle child behaves like a space. It brings no gap of its own, so three
                // children get one spacing of 4 and not two.
                entry->countsForMargins = false;
                entry->stretchHeight = c.middleStretch;
            }
            column->Add(entry);
            children.push_back(entry);
        }
        column->MeasureWidth();
        column->MeasureHeight();
        // Holds for both cases: a stretch weight affects only how spare room is shared out, not
        // the measured minimum.
        EXPECT_EQ(34.0f, column->childMinHeight);
        column->PlaceHorizontally(0.0f, 10.0f);
        column->PlaceVertically(0.0f, c.height);
        for (size_t i = 0; i < children.size(); ++i)
        {
            EXPECT_EQ(c.placed[i].first, children[i]->rect.y) << i;
            EXPECT_EQ(c.placed[i].second, children[i]->rect.height) << i;
        }
    }
}

TEST_F(GUILayoutTest, OptionsSetLimitsInOrderAndGroupsMeasureTheirPaddingAndAdoptTheirChildrensMargins)
{
    // The options apply from left to right. Width(50) sets both limits to 50 and stops stretching;
    // MinWidth(80) then raises the minimum to 80, and the maximum is lifted along with it so that
    // it does not end up below the minimum.
    auto entry = ScriptRuntime::New<GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::none(),
                                                    MakeLayoutOptions({GUILayout::Width(50.0f), GUILayout::MinWidth(80.0f), GUILayout::ExpandHeight(true)}));
    EXPECT_EQ(80.0f, entry->minWidth);
    EXPECT_EQ(80.0f, entry->maxWidth);
    EXPECT_EQ(0, entry->stretchWidth);
    EXPECT_EQ(1, entry->stretchHeight);
    Ref<NuvroEngine::GUILayoutOption> noStretch = GUILayout::ExpandWidth(false);
    EXPECT_EQ(NuvroEngine::GUILayoutOption::Type::StretchWidth, noStretch->type);
    // The boxed type matters as well as the value: a weight is stored as an int32, so
    // ExpandWidth(false) must box the number 0 and not a bool.
    EXPECT_EQ(ScriptRuntime::ClassOfValue<int32_t>(), ScriptRuntime::GetObjectClass(noStretch->value.Get()));
    EXPECT_EQ(0, noStretch->IntValue());

    // An empty group measures to its style's padding.
    auto padded = ScriptRuntime::New<GUIStyle>();
    padded->padding()->set_left(3);
    padded->padding()->set_right(4);
    padded->padding()->set_top(5);
    padded->padding()->set_bottom(6);
    auto empty = ScriptRuntime::New<GUILayoutGroup>();
    empty->set_style(padded);
    empty->MeasureWidth();
    empty->MeasureHeight();
    // 3 + 4 across and 5 + 6 down. The maximum width is the padding too, so an empty group has no
    // width to grow into by its limits.
    EXPECT_EQ(7.0f, empty->minWidth);
    EXPECT_EQ(7.0f, empty->maxWidth);
    EXPECT_EQ(11.0f, empty->minHeight);

    // An unstyled column takes the smallest outer margins of its children as its own.
    auto column = ScriptRuntime::New<GUILayoutGroup>();
    // The left and right minimums come from different children: 4 from the first and 2 from the
    // second. With their margins the children need 33 and 28, so the first one decides the width.
    for (const auto& [left, right] : {std::pair{4, 9}, std::pair{6, 2}})
    {
        auto style = ScriptRuntime::New<GUIStyle>();
        style->margin()->set_left(left);
        style->margin()->set_right(right);
        column->Add(ScriptRuntime::New<GUILayoutEntry>(20.0f, 20.0f, 5.0f, 5.0f, style));
    }
    column->MeasureWidth();
    EXPECT_EQ(4, column->marginLeft());
    EXPECT_EQ(2, column->marginRight());
    EXPECT_EQ(33.0f - 6.0f, column->childMinWidth) << "20 + 4 + 9, less the adopted 4 + 2";
    // The same as childMinWidth, because without a style there is no padding to add.
    EXPECT_EQ(27.0f, column->minWidth);
}

TEST_F(GUILayoutTest, ReplayPastTheRecordedEntriesRaisesAndTheLastRectangleBeforeAnyLogs)
{
    auto group = ScriptRuntime::New<GUILayoutGroup>();
    group->Add(Fixed(10.0f, 10.0f));
    {
        LogCapture log;
        // The cursor is still 0, so no child has been handed out. The call answers with the
        // placeholder and logs one error, but does not raise.
        ExpectRect(GUILayoutEntry::placeholderRect(), group->LastEntryRect());
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    group->NextEntry();
    // Set after the entry was handed out, which shows that LastEntryRect reads the entry's current
    // rectangle and not a copy made by NextEntry.
    group->entries->operator[](0)->rect = Rect{1, 2, 3, 4};
    ExpectRect(Rect{1, 2, 3, 4}, group->LastEntryRect());
    bool raised = false;
    try
    {
        // The cursor is at 1 and the group holds one entry, so this request is past the end and
        // raises, unlike LastEntryRect, which only logs.
        group->NextEntry();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

TEST_F(GUILayoutTest, AnAreaKeepsItsGivenSizeWhateverItsContentsAskFor)
{
    AddScript<LayoutUser>("layout");
    GUILayoutTestClasses::s_Scene = 4;
    const std::vector<Rect> rects = Repaint();
    ASSERT_EQ(1u, rects.size());
    ExpectRect(Rect{0, 0, 500, 300}, rects[0]);  // in the area's own coordinates
    // An area is recorded under the windows group and not among the root's entries, so its own
    // rectangle is looked up there, in coordinates outside the area.
    Ref<NuvroEngine::GUILayoutGroup> windows = NuvroEngine::GUILayoutUtility::current()->windows;
    ASSERT_EQ(1, windows->entries->Count());
    ExpectRect(Rect{10, 20, 200, 100}, windows->entries->operator[](0)->rect);
}

// The layout calls driven by hand through the events of one frame, as inside a pass.
TEST_F(GUILayoutTest, SpacesAreUncountedAndTheUsedEventGetsPlaceholdersWhileGroupsAreRecordedAnew)
{
    using NuvroEngine::Event;
    using NuvroEngine::EventType;
    using NuvroEngine::GUILayoutUtility;
    // Makes the layout calls behave as though they were inside a GUI pass. It is set back to 0 at
    // the end because the state belongs to the display and not to this test.
    GetGUIStateForDisplay(0)->guiDepth = 1;
    Event::Internal_MakeMasterEventCurrent(0);
    Ref<Event> event = Event::current();
    auto groupType = Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<GUILayoutGroup>())));

    event->set_type(EventType::Layout);
    // The id selects the recorded tree. The second Begin below passes the same 77, so it finds the
    // tree built here.
    GUILayoutUtility::Begin(77);
    Ref<GUILayoutGroup> root = GUILayoutUtility::current()->rootGroup;
    ExpectRect(GUILayoutEntry::placeholderRect(), GUILayoutUtility::GetRect(10.0f, 10.0f, GUIStyle::none(), nullptr));
    GUILayout::Space(10.0f);
    GUILayout::BeginHorizontal(nullptr);
    // Despite its name, rootGroup is the innermost open group. It is the outermost one right after
    // Begin, the row at this point, and the outermost again once the row is closed.
    Ref<GUILayoutGroup> row = GUILayoutUtility::current()->rootGroup;
    GUILayout::Space(10.0f);
    GUILayout::EndHorizontal();
    // The root holds the control at 0, the space at 1 and the row at 2. The same Space(10) becomes
    // a height in the column and a width in the row, with the other axis left at 0.
    const struct
    {
        Ref<GUILayoutEntry> space;
        float width, height;
    } spaces[] = {{root->entries->operator[](1), 0, 10}, {row->entries->operator[](0), 10, 0}};
    for (const auto& c : spaces)
    {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.width, c.space->minWidth);
        EXPECT_EQ(c.width, c.space->maxWidth);
        EXPECT_EQ(c.height, c.space->minHeight);
        EXPECT_EQ(c.height, c.space->maxHeight);
        EXPECT_FALSE(c.space->countsForMargins);
    }
    GUILayoutUtility::Layout();

    // A control on the Used event takes nothing from the recorded tree; a group is made
    // and appended as on the Layout event.
    event->set_type(EventType::Used);
    GUILayoutUtility::Begin(77);
    ExpectRect(GUILayoutEntry::placeholderRect(), GUILayoutUtility::GetRect(10.0f, 10.0f, GUIStyle::none(), nullptr));
    ExpectRect(GUILayoutEntry::placeholderRect(), GUILayoutUtility::GetLastRect());
    // On a repaint, handing out an entry would have moved the cursor to 1.
    EXPECT_EQ(0, root->cursor);
    Ref<GUILayoutGroup> appended = GUILayoutUtility::OpenLayoutGroup(GUIStyle::none(), nullptr, groupType);
    // Three entries from the layout event plus the new group, which lands at index 3. The check is
    // fatal because that index is read next.
    ASSERT_EQ(4, root->entries->Count());
    EXPECT_EQ(appended.Get(), root->entries->operator[](3).Get());
    // Taken while the appended group is still open, so an EndArea that closed a group would lower
    // the count.
    const int32_t open = GUILayoutUtility::current()->groupStack->Count();
    GUILayout::EndArea();
    EXPECT_EQ(open, GUILayoutUtility::current()->groupStack->Count()) << "ending an area on the Used event changes nothing";
    GUILayoutUtility::CloseLayoutGroup();
    EXPECT_EQ(root.Get(), GUILayoutUtility::current()->rootGroup.Get());

    // Closing more groups than were opened only logs; laying out without a root too.
    GUILayoutUtility::CloseLayoutGroup();
    {
        LogCapture log;
        GUILayoutUtility::CloseLayoutGroup();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        // Even after too many closes there is still a group that later layout calls can add to.
        EXPECT_NE(nullptr, GUILayoutUtility::current()->rootGroup.Get());
    }
    GUILayoutUtility::current()->rootGroup = nullptr;
    {
        LogCapture log;
        GUILayoutUtility::LayoutToScreen();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    GetGUIStateForDisplay(0)->guiDepth = 0;
}
} // namespace
