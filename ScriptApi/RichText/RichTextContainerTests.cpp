// The text container: pivots and the nine anchor positions, which changes run the change
// step, the corners around the pivot, the rect transform kept in step and adopted back,
// and the margins handed to the text.

#include "ScriptApi/RichText/RichTextContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace RichText
{
namespace
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Every test starts with a fresh script domain, a fake host and one 100 by 100 object that carries
// the container.
class RichTextContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich text container tests");
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        // Only calls that set the flag to true are counted; a call that clears it adds 0.
        host->fakes.Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Transform::set_hasChanged(System.Boolean)",
                                                            [this](ScriptRuntime::Object*, bool value) { changedFlags += value ? 1 : 0; });
        object = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 100}, Vector3{0, 0, 0});
        container = host->AddComponent<RichTextContainer>(object.Get());
    }
    void TearDown() override
    {
        // The references go first, then the host, then the runtime they all belong to, the reverse
        // of SetUp.
        container = nullptr;
        object = nullptr;
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // A copy, so a later change to the container's array does not alter a result already taken.
    // The container must have at least four corners by then.
    std::vector<Vector3> Corners() { return std::vector<Vector3>(container->corners()->begin(), container->corners()->begin() + 4); }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    Ref<NuvroEngine::GameObject> object;
    Ref<RichTextContainer> container;
    // Adding the container may already raise this, so a test notes the value and compares against
    // it instead of expecting a fixed count.
    int changedFlags = 0;
};

TEST_F(RichTextContainerTest, APivotPicksItsAnchorPositionAndAPositionItsPivot)
{
    container->set_pivot(Vector2{0.5f, 0.5f});
    EXPECT_EQ(RichContainerAnchor::Middle, container->anchorPosition());
    container->set_pivot(Vector2{0.25f, 0.5f});
    EXPECT_EQ(RichContainerAnchor::Custom, container->anchorPosition());
    // The index is the enum's number. The last entry is custom's (0, 0); the step before it leaves
    // (1, 0), so that case shows the pivot really being moved.
    const Vector2 pivots[] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {0, 0}};
    for (int32_t anchor = 0; anchor <= 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        container->set_anchorPosition(static_cast<RichContainerAnchor>(anchor));
        EXPECT_EQ(pivots[anchor], container->pivot());
    }
}

TEST_F(RichTextContainerTest, TheSameAnchorChangesNothingButTheSameWidthIsStillAChange)
{
    // The first assignment puts a known position in place. The flag is then cleared and the count
    // noted, so the checks below see the second assignment alone.
    container->set_anchorPosition(RichContainerAnchor::Top);
    container->m_hasChanged = false;
    const int before = changedFlags;
    container->set_anchorPosition(RichContainerAnchor::Top);
    EXPECT_FALSE(container->hasChanged());
    EXPECT_EQ(before, changedFlags) << "no change step";

    // Forced to true, so the check below proves that set_width cleared it.
    container->m_widthIsDefault = true;
    container->set_width(container->width());
    EXPECT_TRUE(container->hasChanged());
    EXPECT_FALSE(container->widthIsDefault());
    EXPECT_EQ(before + 1, changedFlags);
}

TEST_F(RichTextContainerTest, TheCornersLieAroundThePivotAndTheRectTransformFollows)
{
    container->set_pivot(Vector2{0.5f, 0.5f});
    container->set_size(Vector2{200, 100});
    // Half of 200 by 100 lies on each side of the pivot: x runs from -100 to 100 and y from -50 to
    // 50.
    EXPECT_EQ((std::vector<Vector3>{{-100, -50, 0}, {-100, 50, 0}, {100, 50, 0}, {100, -50, 0}}), Corners());
    EXPECT_EQ((Vector2{200, 100}), host->SizeDelta(container->rectTransform().Get())) << "also without a text component";
    EXPECT_EQ((Vector2{0.5f, 0.5f}), container->rectTransform()->pivot());
}

TEST_F(RichTextContainerTest, ARectTransformOfTheDefaultSizeGivesOnlyItsPivot)
{
    // Unlike the default size in both directions, so wrongly adopting 100 by 100 would show.
    container->set_size(Vector2{30, 40});
    Ref<NuvroEngine::RectTransform> rect = container->rectTransform();
    rect->set_sizeDelta(RichTextContainer::kDefaultSize);
    // The pivot is changed through the host, past the container, which learns of it only by the
    // notification that follows.
    host->SetPivot(rect.Get(), Vector2{1, 1});
    container->OnRectTransformDimensionsChange();
    EXPECT_EQ((Vector2{30, 40}), container->size());
    EXPECT_EQ(RichContainerAnchor::TopRight, container->anchorPosition());

    // The counterpart: a size delta other than the default is adopted.
    rect->set_sizeDelta(Vector2{60, 20});
    container->OnRectTransformDimensionsChange();
    EXPECT_EQ((Vector2{60, 20}), container->size());
}

TEST_F(RichTextContainerTest, TheMarginsGoToTheTextOnTheSameObject)
{
    Ref<TestRichTextComponent> text = host->AddComponent<TestRichTextComponent>(object.Get());
    // Drops the marks left by adding the component, so a 'V' found below stems from the margins.
    text->marks.clear();
    container->set_margins(NuvroEngine::Vector4{1, 2, 3, 4});
    EXPECT_EQ((NuvroEngine::Vector4{1, 2, 3, 4}), text->margin());
    EXPECT_NE(std::string::npos, text->marks.find('V')) << "its vertices are dirtied";
    text = nullptr;
}
} // namespace
} // namespace RichText
