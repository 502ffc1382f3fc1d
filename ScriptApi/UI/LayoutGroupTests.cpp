// Axis layout groups: a column is the row transposed. Children are measured through their
// layout elements, stacked with padding and spacing, aligned as a block when nothing can
// grow, grown by their flexible weights otherwise, and fitted across the axis.

#include "ScriptApi/UI/LayoutGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/LayoutElement.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using NuvroEngine::RectTransform;
using NuvroEngine::Vector2;

// Runs each test against a new script domain, a fake UI host and a recorder of layout requests.
// Tests build rects under a group, call its layout passes by hand and read back the children's
// anchors, positions and sizes, so no canvas update is involved.
class LayoutGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes up before the host that creates objects in it; TearDown takes them down
        // in the opposite order.
        ScriptRuntime::InitializeDomain("Layout group tests");
        host = std::make_unique<FakeUIHost>();
    }
    void TearDown() override
    {
        // The rebuilder's and rect transform's static state outlives a fixture, so it is cleared
        // here, while host and domain still exist, and cannot leak into the next test.
        LayoutRebuilder::ResetForTests();
        RectTransform::ResetReapplyDrivenProperties();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    Ref<GameObject> NewRect(float width, float height, GameObject* parent = nullptr)
    {
        return host->NewRectGameObject(NuvroEngine::Rect{0, 0, width, height}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent);
    }
    // The cast is unchecked: it holds only for objects made with a rect transform, as NewRect
    // makes them.
    static RectTransform* RectOf(const Ref<GameObject>& object) { return static_cast<RectTransform*>(object->transform().Get()); }
    // A child whose layout element asks for this much along both axes.
    Ref<GameObject> NewChild(GameObject* parent, float min, float preferred, float crossPreferred)
    {
        // Starts at zero size, so any size a test reads later was given by the group.
        Ref<GameObject> child = NewRect(0, 0, parent);
        Ref<LayoutElement> element = host->AddComponent<LayoutElement>(child.Get());
        // Width is the cross axis of a column. One value serves as minimum and preferred, so the
        // child neither shrinks below it nor asks for more.
        element->m_MinWidth = crossPreferred;
        element->m_PreferredWidth = crossPreferred;
        element->m_MinHeight = min;
        element->m_PreferredHeight = preferred;
        return child;
    }
    // Runs the four layout passes the rebuilder runs for one group.
    static void LayOut(LayoutGroup& group)
    {
        // The order matters: this first pass gathers the children the other three work on, and
        // widths are set before heights are measured.
        group.CalculateLayoutInputHorizontal();
        group.SetLayoutHorizontal();
        group.CalculateLayoutInputVertical();
        group.SetLayoutVertical();
    }
    // Where a child placed from its parent's top edge starts, and its height.
    static float TopInset(RectTransform* child) { return -(child->anchoredPosition().y - child->sizeDelta().y * 0.5f) - child->sizeDelta().y; }

    std::unique_ptr<FakeUIHost> host;
    RecordingLayoutRebuildRequests requests;
};

TEST_F(LayoutGroupTest, AColumnStacksItsChildrenWithPaddingAndSpacing)
{
    // Two 50 high children, spacing 5 and padding 20 need 125 of the group's 200, leaving 75.
    // Upper starts at 10, middle at 10 + 37.5, lower at 10 + 75, and the second child follows 55
    // below. With force expand each child gains 37.5, so the second starts at 10 + 87.5 + 5 =
    // 102.5 and alignment has nothing left to shift.
    const struct
    {
        const char* what;
        NuvroEngine::TextAnchor alignment;
        bool forceExpandHeight;
        float firstTop, secondTop, height;
    } cases[] = {
        {"upper left: from the top padding", NuvroEngine::TextAnchor::UpperLeft, false, 10, 65, 50},
        {"middle: the block centred", NuvroEngine::TextAnchor::MiddleLeft, false, 47.5f, 102.5f, 50},
        {"lower: the block at the bottom", NuvroEngine::TextAnchor::LowerLeft, false, 85, 140, 50},
        {"force expand: the surplus shared", NuvroEngine::TextAnchor::MiddleLeft, true, 10, 102.5f, 87.5f},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> groupObject = NewRect(100, 200);
        Ref<VerticalLayoutGroup> group = host->AddComponent<VerticalLayoutGroup>(groupObject.Get());
        // Padding and the fields below are changed directly rather than through the group's
        // setters, so nothing is marked dirty and the passes run only when called.
        group->m_Padding->set_top(10);
        group->m_Padding->set_bottom(10);
        group->m_Spacing = 5;
        group->m_ChildAlignment = c.alignment;
        group->m_ChildForceExpandWidth = false;
        group->m_ChildForceExpandHeight = c.forceExpandHeight;
        Ref<GameObject> first = NewChild(groupObject.Get(), 50, 50, 30);
        Ref<GameObject> second = NewChild(groupObject.Get(), 50, 50, 30);

        LayOut(*group.Get());
        EXPECT_FLOAT_EQ(group->minHeight(), 125) << c.what;
        EXPECT_FLOAT_EQ(group->preferredHeight(), 125) << c.what;
        // Force expand gives each child a weight of 1 although neither element asks to grow; the
        // total of 2 is what divides the surplus.
        EXPECT_FLOAT_EQ(group->flexibleHeight(), c.forceExpandHeight ? 2 : 0) << c.what;
        EXPECT_FLOAT_EQ(group->preferredWidth(), 30) << c.what << ": across, the widest child";
        EXPECT_FLOAT_EQ(TopInset(RectOf(first)), c.firstTop) << c.what;
        EXPECT_FLOAT_EQ(TopInset(RectOf(second)), c.secondTop) << c.what;
        EXPECT_FLOAT_EQ(RectOf(second)->sizeDelta().y, c.height) << c.what;
        EXPECT_FLOAT_EQ(RectOf(first)->sizeDelta().x, 30) << c.what << ": no wider than preferred without flexible width";
        // Y anchors at 1 because vertical positions are measured down from the top edge.
        EXPECT_EQ(RectOf(first)->anchorMin(), (Vector2{0, 1})) << c.what << ": anchored to the left and top edges";
    }
}

TEST_F(LayoutGroupTest, ARowIsTheColumnTransposed)
{
    Ref<GameObject> groupObject = NewRect(200, 100);
    Ref<HorizontalLayoutGroup> group = host->AddComponent<HorizontalLayoutGroup>(groupObject.Get());
    group->m_Padding->set_left(10);
    group->m_Padding->set_right(10);
    group->m_Spacing = 5;
    group->m_ChildAlignment = NuvroEngine::TextAnchor::UpperCenter;
    group->m_ChildForceExpandWidth = false;
    group->m_ChildForceExpandHeight = false;
    Ref<GameObject> first = NewRect(0, 0, groupObject.Get());
    Ref<GameObject> second = NewRect(0, 0, groupObject.Get());
    // NewChild treats height as the stacking axis, so the row's elements are filled in here with
    // width in that part.
    for (const Ref<GameObject>& child : {first, second})
    {
        Ref<LayoutElement> element = host->AddComponent<LayoutElement>(child.Get());
        element->m_MinWidth = 50;
        element->m_PreferredWidth = 50;
        element->m_PreferredHeight = 20;
    }
    LayOut(*group.Get());
    // 50 + 50 + 5 spacing + 20 padding; the 75 left of 200 is halved by the centre alignment, so
    // the first child starts at 10 + 37.5 = 47.5.
    EXPECT_FLOAT_EQ(group->preferredWidth(), 125);
    // Placed from the left edge: the anchored x is the inset plus half the width.
    EXPECT_FLOAT_EQ(RectOf(first)->anchoredPosition().x, 47.5f + 25);
    EXPECT_FLOAT_EQ(RectOf(second)->anchoredPosition().x, 102.5f + 25);
    // Across the row the child keeps its preferred 20 instead of filling the group's 100, since
    // height is not force expanded.
    EXPECT_FLOAT_EQ(RectOf(first)->sizeDelta().y, 20);
}

TEST_F(LayoutGroupTest, OnlyAChildEveryIgnorerOfWhichIgnoresItIsLeftOut)
{
    Ref<GameObject> groupObject = NewRect(100, 200);
    Ref<VerticalLayoutGroup> group = host->AddComponent<VerticalLayoutGroup>(groupObject.Get());
    group->m_ChildForceExpandHeight = false;
    Ref<GameObject> ignored = NewChild(groupObject.Get(), 40, 40, 10);
    Ref<GameObject> kept = NewChild(groupObject.Get(), 40, 40, 10);
    Ref<GameObject> inactive = NewChild(groupObject.Get(), 40, 40, 10);
    // NewChild already added one layout element, so this adds a second ignorer; the next line sets
    // the first one too, making both agree.
    host->AddComponent<LayoutElement>(ignored.Get())->m_IgnoreLayout = true;
    ignored->GetComponent<LayoutElement>()->m_IgnoreLayout = true;
    // Only the added element ignores layout here; the original still takes part, which is enough
    // to keep the child.
    host->AddComponent<LayoutElement>(kept.Get())->m_IgnoreLayout = true;
    host->SetActive(inactive.Get(), false);

    LayOut(*group.Get());
    ASSERT_EQ(group->rectChildren()->Count(), 1);
    EXPECT_EQ((*group->rectChildren().Get())[0].Get(), RectOf(kept));
    // 40 rather than 80 or 120: the children left out add neither size nor spacing.
    EXPECT_FLOAT_EQ(group->preferredHeight(), 40);
    EXPECT_FLOAT_EQ(TopInset(RectOf(kept)), 0);
}

TEST_F(LayoutGroupTest, AGroupDirtiedDuringALayoutPassAsksAFrameLater)
{
    Ref<GameObject> groupObject = NewRect(100, 200);
    Ref<VerticalLayoutGroup> group = host->AddComponent<VerticalLayoutGroup>(groupObject.Get());
    group->OnEnable();
    EXPECT_EQ(requests.layoutMarks, 1);

    // From here the group believes a layout pass is running, so a change starts a coroutine
    // instead of marking at once.
    requests.rebuildingLayout = true;
    group->set_spacing(4);
    EXPECT_EQ(requests.layoutMarks, 1);
    group->set_spacing(4);
    EXPECT_EQ(host->StartedCoroutineCount(), 1) << "an equal value dirties nothing";
    host->StepCoroutines();
    host->StepCoroutines();
    // The flag is still set, so the delayed request goes out without being put off again.
    EXPECT_EQ(requests.layoutMarks, 2);
    EXPECT_EQ(host->RunningCoroutineCount(), 0);

    // Cleared first, so that an active group would mark immediately and the unchanged count can
    // only come from the group being disabled.
    requests.rebuildingLayout = false;
    host->SetEnabled(group.Get(), false);
    group->set_spacing(8);
    EXPECT_EQ(requests.layoutMarks, 2) << "an inactive group asks nothing";
}
} // namespace
} // namespace NuvroEngine::UI
