// The canvas update registry: the order of its stages, the queues' uniqueness, errors
// that do not stop an update, the cleaning of destroyed elements, the rules for queuing
// and leaving while a pass runs, and the canvas's will-render step that drives it.

#include "ScriptApi/UI/CanvasUpdateRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/ClipperRegistry.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace UICanvasUpdateRegistryTests
{
// One function-local log is shared by the elements, the clipper and the fixture, so entries from
// different objects keep their relative order. It outlives a single test, which is why SetUp
// clears it.
std::vector<std::string>& StageLog()
{
    static std::vector<std::string> log;
    return log;
}

// Logs "<label>.<stage number>", "<label>.layoutDone" and "<label>.graphicDone"; a hook
// may run inside a stage, and a stage may throw.
class StageElement : public NuvroEngine::UI::UIBehaviour, public NuvroEngine::UI::ICanvasElement
{
public:
    // The order inside matters: the entry is written first, then the hook runs, then the throw
    // happens. A stage that throws is therefore still visible in the log.
    void Rebuild(NuvroEngine::UI::CanvasUpdate executing) override
    {
        StageLog().push_back(label + "." + std::to_string(int(executing)));
        if (onRebuild)
            onRebuild(executing);
        // The default of -1 matches no stage, since the stages logged in these tests are numbered
        // 0 to 4.
        if (throwAt == int(executing))
            ScriptRuntime::Raise(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", label + " failed").Get());
    }
    void LayoutComplete() override { StageLog().push_back(label + ".layoutDone"); }
    void GraphicUpdateComplete() override { StageLog().push_back(label + ".graphicDone"); }
    // The call is qualified with UIBehaviour because an unqualified one would resolve to this
    // override and recurse without end. The same holds for transform below.
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    ScriptRuntime::Ref<NuvroEngine::Transform> transform() override { return UIBehaviour::transform(); }

    std::string label;
    int throwAt = -1;
    std::function<void(NuvroEngine::UI::CanvasUpdate)> onRebuild;
};

// Writes into the same log as the elements, so a test sees both how often clipping ran and where
// it fell between the stages.
class CountingClipper : public NuvroEngine::UI::IClipper
{
public:
    void PerformClipping() override { StageLog().push_back("clip"); }
};
} // namespace UICanvasUpdateRegistryTests

// The body is empty because the class adds no script members; the tests reach its stages through
// the C++ virtual methods.
NUVRO_SCRIPT_CLASS(UICanvasUpdateRegistryTests::StageElement, NuvroEngine::UI::UIBehaviour, "Tests.dll", "Tests", "UIStageElement") {}

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using UICanvasUpdateRegistryTests::CountingClipper;
using UICanvasUpdateRegistryTests::StageLog;
using UICanvasUpdateRegistryTests::StageElement;
using Registry = CanvasUpdateRegistry;

// Starts a script runtime and a fake host for each test. Teardown goes the other way: the element
// references are dropped first, then the host, and the runtime stops last.
class CanvasUpdateRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Canvas update registry tests");
        host = std::make_unique<FakeUIHost>();
        StageLog().clear();
    }
    void TearDown() override
    {
        elements.clear();
        host.reset();
        // Done before Shutdown, while the script runtime is still up.
        NuvroEngine::Canvas::ResetWillRenderCanvases();
        ScriptRuntime::Shutdown();
    }
    // Puts the element on a game object of its own, under the parent if one is given. The label is
    // stored twice: on the element for the stage log, and in the host's names, which is where
    // error texts get it. The reference kept in elements holds until TearDown.
    Ref<StageElement> NewElement(const char* label, GameObject* parent = nullptr)
    {
        Ref<GameObject> object = host->NewGameObject(parent);
        Ref<StageElement> element = host->AddComponent<StageElement>(object.Get());
        element->label = label;
        host->names[element.Get()] = label;
        elements.push_back(element);
        return element;
    }
    // Hands over the entries and leaves the log empty, so the next check sees only what happened
    // after this call.
    static std::vector<std::string> TakeLog() { return std::exchange(StageLog(), {}); }
    // Reads the host's log, not the stage log, and picks lines that contain "cannot" or begin with
    // "exception:" (rfind at position 0 is a prefix test). Reading removes nothing, so a test with
    // several cases must clear host->log between them.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : host->log)
            if (line.find("cannot") != std::string::npos || line.rfind("exception:", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    std::unique_ptr<FakeUIHost> host;
    std::vector<Ref<StageElement>> elements;
};

TEST_F(CanvasUpdateRegistryTest, LayoutRunsOutermostFirstStageByStageThenGraphicsAndEveryoneCompletes)
{
    Ref<StageElement> outer = NewElement("outer");
    Ref<StageElement> middle = NewElement("middle", outer->gameObject().Get());
    Ref<StageElement> inner = NewElement("inner", middle->gameObject().Get());
    Ref<StageElement> graphic = NewElement("graphic");
    // The queue is filled as inner, middle, outer, the reverse of the expected run order, so the
    // result can only come from sorting by depth in the hierarchy.
    EXPECT_TRUE(Registry::TryRegisterForLayoutRebuild(inner.Get()));
    EXPECT_TRUE(Registry::TryRegisterForLayoutRebuild(middle.Get()));
    EXPECT_FALSE(Registry::TryRegisterForLayoutRebuild(inner.Get())) << "queued once";
    EXPECT_TRUE(Registry::TryRegisterForLayoutRebuild(outer.Get()));
    EXPECT_TRUE(Registry::TryRegisterForGraphicRebuild(graphic.Get()));
    EXPECT_FALSE(Registry::TryRegisterForGraphicRebuild(graphic.Get()));
    // The variant without a result accepts a repeated request quietly; the graphic still appears
    // once per stage below.
    Registry::RegisterForGraphicRebuild(graphic.Get());

    Registry::PerformUpdate();
    // Stages 0 to 2 belong to layout, and each visits all three elements before the next stage
    // starts. The layout completions follow as a block, and only then come graphic stages 3 and 4
    // with their own completion.
    const std::vector<std::string> expected{
        "outer.0",        "middle.0",        "inner.0",         "outer.1",       "middle.1",       "inner.1",
        "outer.2",        "middle.2",        "inner.2",         "outer.layoutDone", "middle.layoutDone", "inner.layoutDone",
        "graphic.3",      "graphic.4",       "graphic.graphicDone",
    };
    EXPECT_EQ(expected, TakeLog());
    EXPECT_EQ(0, Registry::instance().LayoutQueueCount());
    EXPECT_EQ(0, Registry::instance().GraphicQueueCount());
    EXPECT_FALSE(Registry::IsRebuildingLayout());
    EXPECT_FALSE(Registry::IsRebuildingGraphics());
    // One begin and end pair covers the whole layout pass, however many elements and stages it
    // had.
    EXPECT_EQ((std::vector<std::string>{"begin 0", "end 0"}), host->profilerSamples);

    Registry::PerformUpdate();
    EXPECT_TRUE(TakeLog().empty()) << "the queues were cleared";
}

TEST_F(CanvasUpdateRegistryTest, AThrowingRebuildIsLoggedWithItsTransformAndTheUpdateGoesOn)
{
    Ref<StageElement> failing = NewElement("failing");
    Ref<StageElement> next = NewElement("next");
    // Layout is stage 1, so the throw comes after "failing.1" is logged. The exception ends only
    // that one Rebuild call: next still gets stage 1, and failing itself gets stage 2 and its
    // completion.
    failing->throwAt = int(CanvasUpdate::Layout);
    Registry::RegisterForLayoutRebuild(failing.Get());
    Registry::RegisterForLayoutRebuild(next.Get());

    Registry::PerformUpdate();
    const std::vector<std::string> expected{"failing.0", "next.0", "failing.1", "next.1", "failing.2", "next.2", "failing.layoutDone", "next.layoutDone"};
    EXPECT_EQ(expected, TakeLog());
    EXPECT_EQ((std::vector<std::string>{"exception: System.InvalidOperationException failing failed"}), Errors());
}

TEST_F(CanvasUpdateRegistryTest, DestroyedElementsCompleteWhileCleanedAndAreNotRebuilt)
{
    Ref<StageElement> gone = NewElement("gone");
    Ref<StageElement> kept = NewElement("kept");
    Ref<StageElement> goneGraphic = NewElement("goneGraphic");
    Registry::RegisterForLayoutRebuild(gone.Get());
    Registry::RegisterForLayoutRebuild(kept.Get());
    Registry::RegisterForGraphicRebuild(goneGraphic.Get());
    host->Destroy(gone.Get());
    host->Destroy(goneGraphic.Get());

    Registry::PerformUpdate();
    // Both destroyed elements complete before "kept.0", so both queues are cleaned before the
    // first layout stage. Neither name comes up again, so cleaning also took them out of the
    // queues.
    const std::vector<std::string> expected{"gone.layoutDone", "goneGraphic.graphicDone", "kept.0", "kept.1", "kept.2", "kept.layoutDone"};
    EXPECT_EQ(expected, TakeLog());
}

TEST_F(CanvasUpdateRegistryTest, AnElementDestroyedDuringTheUpdateIsSkippedYetCompletes)
{
    Ref<StageElement> first = NewElement("first");
    Ref<StageElement> second = NewElement("second");
    // second was alive when the queues were cleaned, so it is still queued when first destroys it
    // in stage 0. The walk then passes over it in all three stages, but the completion step at the
    // end still reaches it.
    first->onRebuild = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Prelayout)
            host->Destroy(second.Get());
    };
    Registry::RegisterForLayoutRebuild(first.Get());
    Registry::RegisterForLayoutRebuild(second.Get());
    Registry::PerformUpdate();
    const std::vector<std::string> expected{"first.0", "first.1", "first.2", "first.layoutDone", "second.layoutDone"};
    EXPECT_EQ(expected, TakeLog());
}

TEST_F(CanvasUpdateRegistryTest, UnregisteringCompletesBothSidesEvenWhenNeverQueued)
{
    Ref<StageElement> never = NewElement("never");
    // Leaving outside a pass calls both completions without checking whether the element was in
    // either queue.
    Registry::UnregisterForRebuild(never.Get());
    EXPECT_EQ((std::vector<std::string>{"never.layoutDone", "never.graphicDone"}), TakeLog());

    Ref<StageElement> queued = NewElement("queued");
    Registry::RegisterForLayoutRebuild(queued.Get());
    Registry::RegisterForGraphicRebuild(queued.Get());
    Registry::UnregisterForRebuild(queued.Get());
    // The result is dropped on purpose: it holds the two completions from leaving, which would
    // hide whether the update itself logged anything.
    TakeLog();
    Registry::PerformUpdate();
    EXPECT_TRUE(TakeLog().empty()) << "it left both queues";
    EXPECT_TRUE(Errors().empty());
}

// What a call made from inside one stage does, for calls the passes rely on.
TEST_F(CanvasUpdateRegistryTest, CallsFromInsideAPassFollowTheRulesOfThatPass)
{
    // Each row names the stage from which host makes one call, the full log expected afterwards
    // and the number of error lines. In the first row other joins during stage 1, so it gets
    // stages 1 and 2 but never stage 0.
    const struct
    {
        const char* name;
        CanvasUpdate stage;
        int call; // 0 queue the other for layout, 1 for graphics, 2 unregister the other, 3 queue itself for graphics
        std::vector<std::string> expected;
        int errors;
    } cases[] = {
        {"layout queued during layout joins the walk", CanvasUpdate::Layout, 0,
         {"host.0", "host.1", "other.1", "host.2", "other.2", "host.layoutDone", "other.layoutDone"}, 0},
        {"graphics queued during layout rebuild this frame", CanvasUpdate::Layout, 1,
         {"host.0", "host.1", "host.2", "host.layoutDone", "other.3", "other.4", "other.graphicDone"}, 0},
        {"leaving during layout is refused for layout only", CanvasUpdate::Prelayout, 2,
         {"host.0", "other.graphicDone", "host.1", "host.2", "host.layoutDone"}, 1},
        {"queuing itself for graphics during graphics is refused", CanvasUpdate::PreRender, 3,
         {"host.0", "host.1", "host.2", "host.layoutDone", "host.3", "host.4", "host.graphicDone"}, 1},
    };
    // The cases share one registry, so each has to end with both queues empty; the elements are
    // new each time.
    for (const auto& c : cases)
    {
        Ref<StageElement> hostElement = NewElement("host");
        Ref<StageElement> other = NewElement("other");
        host->log.clear();
        bool refused = false;
        // The elements are captured as bare pointers, so the hook stored in host holds no
        // reference to its own element. The flag refused is captured by reference and belongs to
        // this iteration.
        hostElement->onRebuild = [&, stage = c.stage, call = c.call, self = hostElement.Get(), target = other.Get()](CanvasUpdate executing) {
            if (executing != stage)
                return;
            if (call == 0)
                Registry::RegisterForLayoutRebuild(target);
            else if (call == 1)
                Registry::RegisterForGraphicRebuild(target);
            else if (call == 2)
                Registry::UnregisterForRebuild(target);
            else
                refused = !Registry::TryRegisterForGraphicRebuild(self);
        };
        Registry::RegisterForLayoutRebuild(hostElement.Get());
        // Stage 3 is reached only by an element already in the graphic queue. The refused second
        // request leaves that entry alone, as "host.4" and the completion still follow.
        if (c.call == 3)
            Registry::RegisterForGraphicRebuild(hostElement.Get());
        Registry::PerformUpdate();
        std::vector<std::string> log = TakeLog();
        EXPECT_EQ(c.expected, log) << c.name;
        EXPECT_EQ(size_t(c.errors), Errors().size()) << c.name;
        if (c.call == 3)
        {
            EXPECT_TRUE(refused) << c.name;
        }
        // EXPECT_EQ does not stop the test, so the check for an empty list keeps Errors()[0] valid
        // when the count above was wrong.
        if (c.errors > 0 && !Errors().empty())
        {
            EXPECT_NE(std::string::npos, Errors()[0].find(c.call == 3 ? "host (" : "other (")) << c.name << ": the error names the element";
        }
        // The element stays alive in elements after this iteration, while the hook refers to
        // locals that end here, so the hook must go now.
        hostElement->onRebuild = nullptr;
    }
}

TEST_F(CanvasUpdateRegistryTest, TheCanvasWillRenderStepRunsTheUpdateAndClippersClipBetweenThePasses)
{
    Ref<StageElement> element = NewElement("element");
    CountingClipper clipper;
    // Registered twice and then once with null, yet a single "clip" is expected per update.
    ClipperRegistry::Register(&clipper);
    ClipperRegistry::Register(&clipper);
    ClipperRegistry::Register(nullptr);
    Registry::RegisterForLayoutRebuild(element.Get());
    Registry::RegisterForGraphicRebuild(element.Get());

    // The test does not call PerformUpdate; the canvas's will-render step has to lead there.
    // Clipping falls after the layout completion and before stage 3.
    NuvroEngine::Canvas::SendWillRenderCanvases();
    const std::vector<std::string> expected{"element.0", "element.1", "element.2", "element.layoutDone", "clip", "element.3", "element.4", "element.graphicDone"};
    EXPECT_EQ(expected, TakeLog());

    // With both queues empty the update still samples and clips.
    host->profilerSamples.clear();
    NuvroEngine::Canvas::UpdateCanvasesNow();
    EXPECT_EQ((std::vector<std::string>{"clip"}), TakeLog());
    EXPECT_EQ((std::vector<std::string>{"begin 0", "end 0"}), host->profilerSamples);

    // One removal undoes both registrations. It is needed before the test returns, because the
    // clipper lives on the stack and the registry keeps only its pointer.
    ClipperRegistry::Unregister(&clipper);
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(TakeLog().empty());
}
} // namespace
} // namespace NuvroEngine::UI
