/*
 * Tests the root order, the dirty renderer sets, the render lists and the batch settings by
 * building small hierarchies and running whole canvas frames. The fixture's builder records each
 * batch call, and the tests read back from those records what a frame handed over. Most cases make
 * objects, run a frame, change one thing and run another, so the second frame shows the effect of
 * that change. One case starts the script runtime and lets a stand-alone script class throw, to
 * check that a frame survives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/UI/UITestFixture.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"

using namespace UI;

namespace CanvasManagerTestScripts
{
// Static, so it outlives a single test; the test that reads it sets it to zero first.
int s_WillRenderCalls = 0;
// The script side of the canvas: its will-render step throws.
class ThrowingCanvas : public ScriptRuntime::Object
{
public:
    static void SendWillRenderCanvases()
    {
        // Counted before the raise, so the call is recorded although it ends in an exception.
        ++s_WillRenderCalls;
        ScriptRuntime::Raise(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", "layout failed").Get());
    }
};
} // namespace CanvasManagerTestScripts

// Registered under the same assembly, namespace, class and method names that
// UI::SendWillRenderCanvases looks up, so the engine's own path reaches the throwing method.
NUVRO_SCRIPT_CLASS(CanvasManagerTestScripts::ThrowingCanvas, ScriptRuntime::Object, "NuvroEngine.UIModule.dll", "NuvroEngine", "Canvas")
{
    c.Method("SendWillRenderCanvases", &CanvasManagerTestScripts::ThrowingCanvas::SendWillRenderCanvases);
}

namespace
{
class CanvasManagerTest : public UITest
{
protected:
    // Copies the roots into a std::vector, which compares with a literal list in one EXPECT_EQ and
    // does not change when the manager's list does.
    static std::vector<Canvas*> Roots()
    {
        const dynamic_array<Canvas*>& roots = Manager().GetRoots();
        return std::vector<Canvas*>(roots.begin(), roots.end());
    }
    Canvas* MakeOverlay(const char* name, int32_t order)
    {
        GameObject* gameObject = MakeUIObject(name);
        Canvas* canvas = Add<Canvas>(gameObject);
        // Mode and order are set before Activate, so the canvas already has its final sort keys
        // when its object becomes active.
        canvas->SetRenderMode(kScreenSpaceOverlay);
        canvas->SetSortingOrder(order);
        gameObject->Activate();
        return canvas;
    }
};

TEST_F(CanvasManagerTest, RootsAreOrderedByModeThenSortingOrderThenInstanceID)
{
    Canvas* five = MakeOverlay("five", 5);
    Canvas* one = MakeOverlay("one", 1);
    // The canvas with order 5 was made first, so a list kept in creation order would fail here.
    EXPECT_EQ((std::vector<Canvas*>{one, five}), Roots());

    Canvas* world = MakeCanvas("world", kWorldSpace);
    Canvas* alsoOne = MakeOverlay("also one", 1);
    // The test does not assume that instance IDs grow with creation; it takes whichever of the two
    // is lower as the expected first.
    Canvas* lowID = one->GetInstanceID() < alsoOne->GetInstanceID() ? one : alsoOne;
    Canvas* highID = lowID == one ? alsoOne : one;
    EXPECT_EQ((std::vector<Canvas*>{lowID, highID, five, world}), Roots()) << "equal orders in instance-ID order";
    const int32_t before = alsoOne->GetRenderOrder();
    Manager().SortCanvases();
    EXPECT_EQ(before, alsoOne->GetRenderOrder()) << "a re-sort shifts nothing that insertion placed";

    // A canvas re-added later still lands where the sort puts it, not at the end of its ties.
    lowID->SetEnabled(false);
    lowID->SetEnabled(true);
    EXPECT_EQ((std::vector<Canvas*>{lowID, highID, five, world}), Roots());

    // Changing an overlay's order re-sorts at once.
    five->SetSortingOrder(-1);
    EXPECT_EQ((std::vector<Canvas*>{five, lowID, highID, world}), Roots());
}

TEST_F(CanvasManagerTest, AFullyTransparentCanvasKeepsItsEntriesButBuildsNoBatches)
{
    Canvas* canvas = MakeCanvas("canvas");
    CanvasGroup* group = Add<CanvasGroup>(canvas->GetGameObject());
    MakeRenderer("a", canvas->GetGameObject());
    MakeRenderer("b", canvas->GetGameObject());
    group->SetAlpha(0.0f);
    RunCanvasFrame();
    const auto calls = m_Builder.CallsFor(canvas);
    ASSERT_EQ(1u, calls.size());
    // At alpha 0 the builder is still called, but with no entries, while the render list keeps
    // both. The group's alpha reaches the builder as a value of the call.
    EXPECT_EQ(0u, calls[0]->entryCount);
    EXPECT_EQ(0.0f, calls[0]->groupAlpha);
    EXPECT_EQ(2u, canvas->GetRenderList().entries.size());

    group->SetAlpha(0.5f);
    RunCanvasFrame();
    ASSERT_EQ(2u, m_Builder.CallsFor(canvas).size());
    // Raising the alpha to 0.5 brings both entries back without adding a renderer, and the first
    // carries 0.5 as its inherited alpha.
    EXPECT_EQ(2u, m_Builder.CallsFor(canvas)[1]->entryCount);
    EXPECT_EQ(0.5f, m_Builder.CallsFor(canvas)[1]->entries[0].inheritedAlpha);
}

TEST_F(CanvasManagerTest, ACanvasWithoutChangesBuildsNothingAndManyChangesApplyOnce)
{
    Canvas* canvas = MakeCanvas("canvas");
    CanvasRenderer* renderer = MakeRenderer("renderer", canvas->GetGameObject());
    RunCanvasFrame();
    // The first frame builds the new canvas; its call count is the baseline for the frames below.
    const size_t built = m_Builder.calls.size();
    RunCanvasFrame();
    EXPECT_EQ(built, m_Builder.calls.size()) << "nothing changed";

    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    renderer->SetColor(ColorRGBAf(0, 1, 0, 1));
    renderer->SetColor(ColorRGBAf(0, 0, 1, 1));
    // Three colour changes fill one slot, because a renderer stands in its canvas's set at most
    // once. The single build that follows must carry the last colour, so red is 0 and blue is 1.
    EXPECT_EQ(1u, Manager().GetDirtyRendererCount(*canvas));
    RunCanvasFrame();
    ASSERT_EQ(built + 1, m_Builder.calls.size());
    const ColorRGBAf applied = m_Builder.calls.back().entries[0].color;
    EXPECT_EQ(0.0f, applied.r);
    EXPECT_EQ(1.0f, applied.b);
}

TEST_F(CanvasManagerTest, AnInactiveCanvasCollectsNoDirtyRenderers)
{
    Canvas* canvas = MakeCanvas("canvas");
    CanvasRenderer* renderer = MakeRenderer("renderer", canvas->GetGameObject());
    RunCanvasFrame();
    canvas->GetGameObject()->SetActive(false);
    // Marked through the manager after the deactivation, so the zero count shows that
    // MarkRendererDirty refused the renderer.
    Manager().MarkRendererDirty(canvas, *renderer);
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(*canvas));
}

TEST_F(CanvasManagerTest, NestedCanvasesStandInTheirParentsListInHierarchyOrder)
{
    Canvas* outer = MakeCanvas("outer");
    CanvasRenderer* before = MakeRenderer("before", outer->GetGameObject());
    Canvas* first = MakeCanvas("first", kWorldSpace, outer->GetGameObject());
    CanvasRenderer* insideFirst = MakeRenderer("inside first", first->GetGameObject());
    Canvas* second = MakeCanvas("second", kWorldSpace, outer->GetGameObject());
    CanvasRenderer* insideSecond = MakeRenderer("inside second", second->GetGameObject());
    RunCanvasFrame();

    const CanvasRenderList& list = outer->GetRenderList();
    // A nested canvas takes one entry in the outer list, whatever it holds; its own renderers are
    // not entries there.
    ASSERT_EQ(3u, list.entries.size()) << "one renderer and two placeholders";
    EXPECT_EQ(0, list.entries[0].nestedCanvas);
    EXPECT_EQ(1, list.entries[1].nestedCanvas);
    EXPECT_EQ(1, list.entries[2].nestedCanvas);
    // The order in the parent counts nested canvases only: "before" precedes "first", yet "first"
    // has order 0. Absolute depth instead counts renderers across the nesting, giving 0, 1 and 2
    // in hierarchy order.
    EXPECT_EQ(0.0f, first->GetOrderInParent());
    EXPECT_EQ(1.0f, second->GetOrderInParent());
    EXPECT_EQ(0, before->GetAbsoluteDepth());
    EXPECT_EQ(1, insideFirst->GetAbsoluteDepth());
    EXPECT_EQ(2, insideSecond->GetAbsoluteDepth());

    // Moving a nested canvas among its siblings rebuilds the parent's list in the new order.
    RectOf(second->GetGameObject())->SetSiblingIndex(0);
    RunCanvasFrame();
    EXPECT_EQ(0.0f, second->GetOrderInParent());
    EXPECT_EQ(1.0f, first->GetOrderInParent());
    // The hierarchy now reads second, before, first, so the depths 0, 1 and 2 go to the renderers
    // in that order.
    EXPECT_EQ(0, insideSecond->GetAbsoluteDepth());
    EXPECT_EQ(1, before->GetAbsoluteDepth());
    EXPECT_EQ(2, insideFirst->GetAbsoluteDepth());
}

TEST_F(CanvasManagerTest, ARendererUnderADisabledNestedCanvasIsNotDrawnByTheOuterCanvas)
{
    Canvas* outer = MakeCanvas("outer");
    Canvas* nested = MakeCanvas("nested", kWorldSpace, outer->GetGameObject());
    CanvasRenderer* hidden = MakeRenderer("hidden", nested->GetGameObject());
    nested->SetEnabled(false);
    RunCanvasFrame();
    // A disabled nested canvas leaves neither a placeholder nor its renderers in the outer list,
    // and the renderer's depth of -1 says that no canvas draws it.
    EXPECT_TRUE(outer->GetRenderList().entries.empty());
    EXPECT_EQ(-1, hidden->GetAbsoluteDepth());
}

TEST_F(CanvasManagerTest, AScriptExceptionInTheWillRenderStepIsLoggedAndTheUpdateGoesOn)
{
    ScriptRuntime::InitializeDomain("Tests");
    CanvasManagerTestScripts::s_WillRenderCalls = 0;
    Canvas* canvas = MakeCanvas("canvas");
    MakeRenderer("renderer", canvas->GetGameObject());
    {
        // The capture spans just the frame, so the message must come from the script call made
        // within it.
        LogCapture log;
        RunCanvasFrame();
        EXPECT_TRUE(log.Contains("layout failed"));
    }
    EXPECT_EQ(1, CanvasManagerTestScripts::s_WillRenderCalls);
    // The exception is raised before the batch loop starts, so a recorded build proves that
    // control came back from the send.
    EXPECT_EQ(1u, m_Builder.CallsFor(canvas).size()) << "the batch update still ran";
    ScriptRuntime::Shutdown();
}

TEST_F(CanvasManagerTest, TheBatchSettingsComeFromTheRootCanvas)
{
    Canvas* world = MakeCanvas("world", kWorldSpace);
    RectOf(world->GetGameObject())->SetSizeDelta(Vector2f(300, 50));
    world->SetSortingBucketNormalizedSize(0.5f);
    world->SetAdditionalShaderChannels(kCanvasShaderChannelNormal);
    Canvas* tiny = MakeCanvas("tiny", kWorldSpace);
    RectOf(tiny->GetGameObject())->SetSizeDelta(Vector2f(10, 10));
    RunCanvasFrame();
    const CanvasBatchSettings& settings = m_Builder.CallsFor(world).back()->settings;
    EXPECT_FALSE(settings.screenSpace);
    EXPECT_EQ(0.5f, settings.normalizedBucketSize);
    // 300 times 0.5 gives 150; the height of 50 would have given 25, so the width is what counts
    // here.
    EXPECT_EQ(150, settings.rectBucketSize);
    EXPECT_EQ(kCanvasShaderChannelNormal, settings.channelFlags);
    const CanvasBatchSettings& small = m_Builder.CallsFor(tiny).back()->settings;
    EXPECT_EQ(0.1f, small.normalizedBucketSize) << "0 stands for 0.1";
    // A width of 10 times 0.1 gives 1, which is under the limit of 2.
    EXPECT_EQ(1, small.rectBucketSize) << "below 2 becomes 1";
}
} // namespace
