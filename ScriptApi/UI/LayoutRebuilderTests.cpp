// The layout rebuilder: the order of its size and placement walks and the subtrees they
// skip, the root a mark climbs to through enabled layout groups, its pooled rebuilders
// and what marks a rect from outside.

#include "ScriptApi/UI/LayoutRebuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace UILayoutRebuilderTests
{
using NuvroEngine::UI::ILayoutElement;
using NuvroEngine::UI::ILayoutGroup;
using NuvroEngine::UI::ILayoutSelfController;

// One log shared by all test components, so the order of calls across different objects can be
// compared. It outlives a single test, which is why SetUp clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Logs each layout call as "<name>.<call>".
class LoggingLayout : public NuvroEngine::UI::UIBehaviour
{
public:
    // Set by the fixture's Add, after the component has been created and before any layout runs.
    std::string label;

protected:
    void Note(const char* call) { Log().push_back(label + "." + call); }
};

// The sizes are all 0 because these tests look at the order of calls, not at the resulting
// numbers.
class TestElement : public LoggingLayout, public ILayoutElement
{
public:
    void CalculateLayoutInputHorizontal() override { Note("sizeH"); }
    void CalculateLayoutInputVertical() override { Note("sizeV"); }
    float minWidth() override { return 0; }
    float preferredWidth() override { return 0; }
    float flexibleWidth() override { return 0; }
    float minHeight() override { return 0; }
    float preferredHeight() override { return 0; }
    float flexibleHeight() override { return 0; }
    int32_t layoutPriority() override { return 0; }
};

// A group is an element too, as the layout groups are.
class TestGroup : public TestElement, public ILayoutGroup
{
public:
    void SetLayoutHorizontal() override { Note("placeH"); }
    void SetLayoutVertical() override { Note("placeV"); }
};

// A controller but not an element: it shows up in the placement passes and never in the size
// passes.
class TestFitter : public LoggingLayout, public ILayoutSelfController
{
public:
    void SetLayoutHorizontal() override { Note("placeH"); }
    void SetLayoutVertical() override { Note("placeV"); }
};
} // namespace UILayoutRebuilderTests

NUVRO_SCRIPT_CLASS(UILayoutRebuilderTests::LoggingLayout, NuvroEngine::UI::UIBehaviour, "Tests.dll", "Tests", "UILoggingLayout") {}
NUVRO_SCRIPT_CLASS(UILayoutRebuilderTests::TestElement, UILayoutRebuilderTests::LoggingLayout, "Tests.dll", "Tests", "UITestLayoutElement") {}
NUVRO_SCRIPT_CLASS(UILayoutRebuilderTests::TestGroup, UILayoutRebuilderTests::TestElement, "Tests.dll", "Tests", "UITestLayoutGroup") {}
NUVRO_SCRIPT_CLASS(UILayoutRebuilderTests::TestFitter, UILayoutRebuilderTests::LoggingLayout, "Tests.dll", "Tests", "UITestLayoutFitter") {}

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using NuvroEngine::RectTransform;
using ScriptRuntime::Ref;
using UILayoutRebuilderTests::Log;
using UILayoutRebuilderTests::TestElement;
using UILayoutRebuilderTests::TestFitter;
using UILayoutRebuilderTests::TestGroup;

// Gives each test a script domain, a fake UI host and a recorder that catches the rebuilders a
// mark tries to register, so a test can inspect them without running a canvas update.
class UILayoutRebuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Layout rebuilder tests");
        host = std::make_unique<FakeUIHost>();
        Log().clear();
    }
    void TearDown() override
    {
        // The recorder's references go first, then the pools, and the script runtime stops last,
        // since the references and pooled lists belong to objects of that runtime.
        requests.tried.clear();
        LayoutRebuilder::ResetForTests();
        ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
        // Comes after ResetForTests, whose own call to Pool() can add the reapply handler once
        // more.
        RectTransform::ResetReapplyDrivenProperties();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // The rect carries no layout component, so each test decides which roles it takes. The size
    // and position are the same for all and play no part in the expectations.
    Ref<GameObject> NewRect(GameObject* parent = nullptr)
    {
        return host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 10}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent);
    }
    // The static cast holds because the objects passed in come from NewRect, which makes rect
    // transforms.
    static RectTransform* RectOf(const Ref<GameObject>& object) { return static_cast<RectTransform*>(object->transform().Get()); }
    template<typename T>
    Ref<T> Add(const Ref<GameObject>& object, const char* name)
    {
        Ref<T> component = host->AddComponent<T>(object.Get());
        component->label = name;
        return component;
    }
    // Uses at(), so a missing registration raises an exception instead of reading past the end.
    LayoutRebuilder* Tried(size_t index) { return requests.tried.at(index).Get(); }
    // Leaves the log empty, so each expectation covers only the calls made since the previous
    // take.
    std::vector<std::string> TakeLog() { return std::exchange(Log(), {}); }

    std::unique_ptr<FakeUIHost> host;
    RecordingLayoutRebuildRequests requests;
};

TEST_F(UILayoutRebuilderTest, SizesGoChildrenFirstAndPlacementsParentsFirstWithSelfControllersLeading)
{
    // R (group) > A (group, then fitter) > a1 (element); R > B (nothing) > b1 (element);
    // R > C (disabled group) > c1 (element).
    Ref<GameObject> r = NewRect();
    Add<TestGroup>(r, "R");
    Ref<GameObject> a = NewRect(r.Get());
    // The group is added before the fitter on purpose. Component order alone would log Ag.placeH
    // before Af.placeH, so the expected reverse proves that self controllers lead.
    Add<TestGroup>(a, "Ag");
    Add<TestFitter>(a, "Af");
    Add<TestElement>(NewRect(a.Get()), "a1");
    Ref<GameObject> b = NewRect(r.Get());
    Add<TestElement>(NewRect(b.Get()), "b1");
    Ref<GameObject> c = NewRect(r.Get());
    host->SetEnabled(Add<TestGroup>(c, "Cg").Get(), false);
    Add<TestElement>(NewRect(c.Get()), "c1");

    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(r));
    // B has no layout component, so b1 is never reached; C's disabled group still has
    // its children sized, but is neither called nor lets the placement walk in.
    const std::vector<std::string> expected{
        "a1.sizeH", "Ag.sizeH", "c1.sizeH", "R.sizeH", "R.placeH", "Af.placeH", "Ag.placeH",
        "a1.sizeV", "Ag.sizeV", "c1.sizeV", "R.sizeV", "R.placeV", "Af.placeV", "Ag.placeV",
    };
    // Af has no size entries because a fitter is not an element, and a1 has no placement entries
    // because it is not a controller.
    EXPECT_EQ(expected, TakeLog());
    EXPECT_EQ(1, LayoutRebuilder::Pool().inactiveCount()) << "the immediate rebuilder went back";

    // A queued rebuilder works in the layout stage only.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(a));
    // The mark on A climbs one step, since R carries an enabled group, and stops there because R
    // has no parent.
    ASSERT_EQ(1u, requests.tried.size());
    LayoutRebuilder* queued = Tried(0);
    EXPECT_EQ(RectOf(r), queued->transform().Get());
    for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::PostLayout, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
        queued->Rebuild(stage);
    EXPECT_TRUE(TakeLog().empty());
    queued->Rebuild(CanvasUpdate::Layout);
    EXPECT_EQ(expected, TakeLog());
    queued->LayoutComplete();
    // Still 1 and not 2: the mark took the idle rebuilder out of the pool, and LayoutComplete put
    // the same one back.
    EXPECT_EQ(1, LayoutRebuilder::Pool().inactiveCount());
    EXPECT_EQ(nullptr, queued->transform().Get()) << "a released rebuilder forgets its root";
    EXPECT_EQ(0, queued->GetHashCode());
}

// The climb needs an unbroken chain of enabled groups. With inner enabled, leaf passes inner and
// reaches outer; with inner disabled it stops at leaf at once, although outer's group is enabled,
// and then leaf's own controller decides whether anything is queued.
TEST_F(UILayoutRebuilderTest, AMarkClimbsThroughEnabledGroupsAndNeedsAControllerWhereItStays)
{
    // top > outer (group) > inner (group) > leaf.
    const struct
    {
        const char* name;
        bool innerGroupEnabled;
        bool leafFitter;
        bool leafFitterEnabled;
        int expectedRoot; // 0 none, 1 outer, 2 leaf
    } cases[] = {
        {"both groups enabled", true, false, false, 1},
        {"inner group disabled, plain leaf", false, false, false, 0},
        {"inner group disabled, leaf with a fitter", false, true, true, 2},
        {"inner group disabled, leaf with a disabled fitter", false, true, false, 0},
    };
    for (const auto& c : cases)
    {
        // Each case starts with an empty record and a fresh hierarchy, so the count of 1 below
        // belongs to this case alone.
        requests.tried.clear();
        // Has no group, so it ends the climb at outer in the first case.
        Ref<GameObject> top = NewRect();
        Ref<GameObject> outer = NewRect(top.Get());
        Add<TestGroup>(outer, "outer");
        Ref<GameObject> inner = NewRect(outer.Get());
        host->SetEnabled(Add<TestGroup>(inner, "inner").Get(), c.innerGroupEnabled);
        Ref<GameObject> leaf = NewRect(inner.Get());
        if (c.leafFitter)
            host->SetEnabled(Add<TestFitter>(leaf, "leaf").Get(), c.leafFitterEnabled);

        LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
        if (c.expectedRoot == 0)
        {
            EXPECT_TRUE(requests.tried.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, requests.tried.size()) << c.name;
        EXPECT_EQ(c.expectedRoot == 1 ? RectOf(outer) : RectOf(leaf), Tried(0)->transform().Get()) << c.name;
    }
    EXPECT_TRUE(TakeLog().empty()) << "a mark only queues";
    // There is nothing to compare afterwards; the test passes if the call returns without touching
    // the null rect.
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);
}

TEST_F(UILayoutRebuilderTest, ARefusedRebuilderGoesBackAndRebuildersOfOneRootAreEqual)
{
    Ref<GameObject> root = NewRect();
    Add<TestFitter>(root, "root");
    Ref<GameObject> other = NewRect();
    Add<TestFitter>(other, "other");

    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(other));
    // The recorder accepts duplicates, unlike the real queue, so both rebuilders for the same root
    // can be held and compared. Three marks therefore give three active rebuilders for two roots.
    ASSERT_EQ(3u, requests.tried.size());
    EXPECT_EQ(3, LayoutRebuilder::Pool().activeCount());
    EXPECT_TRUE(Tried(0)->Equals(Tried(1)));
    // Compares a rebuilder with the transform itself, which takes the second branch of Equals.
    EXPECT_TRUE(Tried(0)->Equals(RectOf(root)));
    EXPECT_FALSE(Tried(0)->Equals(Tried(2)));
    EXPECT_EQ(RectOf(root)->GetHashCode(), Tried(1)->GetHashCode());

    // The next mark takes a fourth rebuilder and has to hand it back: active stays at 3 and
    // inactive becomes 1.
    requests.refuseRegistrations = true;
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    EXPECT_EQ(3, LayoutRebuilder::Pool().activeCount()) << "the refused one is back in the pool";
    EXPECT_EQ(1, LayoutRebuilder::Pool().inactiveCount());

    EXPECT_FALSE(Tried(2)->IsDestroyed());
    // Destroys the root while its rebuilder is still held, which is the state a queue has to
    // recognise through IsDestroyed.
    host->Destroy(RectOf(other));
    EXPECT_TRUE(Tried(2)->IsDestroyed());
}

TEST_F(UILayoutRebuilderTest, ReappliedDrivenPropertiesMarkTheRect)
{
    Ref<GameObject> root = NewRect();
    Add<TestFitter>(root, "root");
    // Adds the reapply handler. No mark has run in this test yet, so without this call the event
    // below would have no subscriber from the rebuilder.
    LayoutRebuilder::Pool();
    RectTransform::SendReapplyDrivenProperties(Ref<RectTransform>(RectOf(root)));
    ASSERT_EQ(1u, requests.tried.size());
    EXPECT_EQ(RectOf(root), Tried(0)->transform().Get());
}

TEST_F(UILayoutRebuilderTest, QueuedThroughTheRegistryARootIsRebuiltOnceAndWritesItself)
{
    // Takes the recorder out so that marks reach the real canvas registry; the pointer returned is
    // put back at the end.
    LayoutRebuildRequests* recording = LayoutRebuildRequests::Install(nullptr);
    Ref<GameObject> root = NewRect();
    Add<TestGroup>(root, "R");
    Ref<GameObject> leaf = NewRect(root.Get());
    Add<TestElement>(leaf, "a");
    host->names[RectOf(root)] = "Panel";
    // Climbs from leaf to root, so this mark and the next one name the same root through two
    // routes and produce equal rebuilders.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leaf));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    ASSERT_EQ(1, CanvasUpdateRegistry::instance().LayoutQueueCount()) << "a second rebuilder of one root is refused";
    auto* queued = dynamic_cast<LayoutRebuilder*>(CanvasUpdateRegistry::instance().LayoutQueueAt(0));
    ASSERT_NE(nullptr, queued);
    EXPECT_EQ("(Layout Rebuilder for) Panel (NuvroEngine.RectTransform)", queued->ToString()->ToUtf8());

    // Runs the layout stage and then LayoutComplete, which returns the accepted rebuilder; the
    // refused one went back during the second mark. That leaves 0 active.
    CanvasUpdateRegistry::PerformUpdate();
    const std::vector<std::string> expected{"a.sizeH", "R.sizeH", "R.placeH", "a.sizeV", "R.sizeV", "R.placeV"};
    EXPECT_EQ(expected, TakeLog());
    EXPECT_EQ(0, LayoutRebuilder::Pool().activeCount()) << "both rebuilders are back in the pool";
    LayoutRebuildRequests::Install(recording);
    NuvroEngine::Canvas::ResetWillRenderCanvases();
}
} // namespace
} // namespace NuvroEngine::UI
