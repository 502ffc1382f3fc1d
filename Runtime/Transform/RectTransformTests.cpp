/*
 * Checks how a rect transform turns anchors, anchored position, size delta and pivot into a
 * rectangle and a local position, and how a moved local position is turned back into an anchored
 * one. Further cases cover the messages sent, the stored forms, loading, deactivation and
 * resetting. Layout is lazy: a changed rectangle stays dirty until something such as GetRect
 * computes it, so cases call GetRect first to start from a settled state. The message list and the
 * reapply count are static and shared, so cases clear them right before the step they measure.
 */
#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

using UI::RectTransform;

// The limit is inclusive: ten representable floats away is still the same value, eleven is not.
// Values of opposite sign differ however small they are, except for the two zeros, which compare
// equal.
TEST(RectTransformUlps, UnchangedWithinTenUnitsInTheLastPlace)
{
    float tenAbove = 1.0f;
    // Stepping with nextafter gives exact distances. Just above 1 a step is about 1.19e-7, so
    // 1.00001 lies some 84 steps away, far past the limit.
    for (int i = 0; i < 10; ++i)
        tenAbove = std::nextafter(tenAbove, 2.0f);
    const float elevenAbove = std::nextafter(tenAbove, 2.0f);
    struct Case
    {
        float a, b;
        bool same;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.000001f, true}, // 8 units away
        {1.0f, tenAbove, true},
        {1.0f, elevenAbove, false},
        {1.0f, 1.00001f, false},
        {0.0f, -0.0f, true}, // opposite signs that compare equal
        {1e-45f, -1e-45f, false},
        {-2.0f, std::nextafter(-2.0f, -3.0f), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, CompareApproximatelyUlps(c.a, c.b, 10)) << c.a << " vs " << c.b;
}

// With both anchors at 0.5 the child hangs on the parent's centre, (100, 50), and its size is the
// size delta alone. The rectangle is relative to the pivot, so it starts at -0.5 * 100 = -50.
TEST_F(RectTransformTest, DefaultsUnderAParentRectangle)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    ExpectRect(Rectf(0, 0, 200, 100), canvas->GetRect());

    RectTransform* child = MakeRect("child", canvas);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), child->GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), child->GetAnchorMax());
    EXPECT_EQ(Vector2f(100, 100), child->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), child->GetPivot());
    EXPECT_TRUE(child->IsRectDirty());
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    EXPECT_FALSE(child->IsRectDirty());
    EXPECT_EQ(Vector3f(100, 50, 0), child->GetLocalPosition());

    // Stretched over the whole parent.
    RectTransform* stretched = MakeRect("stretched", canvas);
    stretched->SetAnchorMin(Vector2f(0, 0));
    stretched->SetAnchorMax(Vector2f(1, 1));
    stretched->SetSizeDelta(Vector2f(0, 0));
    // The size is the anchor span times the parent's size plus the size delta: 1 * 200 + 0 by 1 *
    // 100 + 0. The pivot at half of that span gives the position (100, 50).
    ExpectRect(Rectf(-100, -50, 200, 100), stretched->GetRect());
    EXPECT_EQ(Vector3f(100, 50, 0), stretched->GetLocalPosition());
    // The nesting level has to be back at 0 once the calls above have returned.
    EXPECT_EQ(0, RectTransform::GetNestingLevel());
}

// An empty parent rectangle adds nothing to the anchor point, so the local position equals the
// anchored position. The size is unaffected because the anchors coincide.
TEST_F(RectTransformTest, AParentThatIsNotARectTransformActsAsAnEmptyRectangle)
{
    Transform* plain = Make<Transform>("plain");
    RectTransform* child = MakeRect("child", plain);
    child->SetAnchoredPosition(Vector2f(3, 4));
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    EXPECT_EQ(Vector3f(3, 4, 0), child->GetLocalPosition());
}

TEST_F(RectTransformTest, ChangesOfTenUnitsInTheLastPlaceOrLessAreNoChanges)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* child = MakeRect("child", canvas);
    EXPECT_TRUE(child->SetAnchoredPosition(Vector2f(1, 1)));
    Messages().clear();

    // Eight steps from the stored 1: the setter reports no change and keeps the old value instead
    // of taking the new one.
    EXPECT_FALSE(child->SetAnchoredPosition(Vector2f(1.000001f, 1)));
    EXPECT_EQ(Vector2f(1, 1), child->GetAnchoredPosition());
    EXPECT_TRUE(Messages().empty());

    EXPECT_TRUE(child->SetAnchoredPosition(Vector2f(1.00001f, 1)));
    EXPECT_EQ(Vector2f(1.00001f, 1), child->GetAnchoredPosition());
    // Near 101 neighbouring floats are about 7.6e-6 apart, so the sum 100 + 1.00001 is rounded and
    // needs a tolerance.
    EXPECT_NEAR(101.00001f, child->GetLocalPosition().x, 1e-4f);
    // A move keeps the size: nobody hears of a dimension change.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RectTransformTest, DimensionChangesReachChangedDescendantsChildrenFirst)
{
    // canvas -> {stretched -> {fixed -> {deep (stretched)}}, sibling (fixed)}
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* stretched = MakeRect("stretched", canvas);
    RectTransform* fixed = MakeRect("fixed", stretched);
    RectTransform* deep = MakeRect("deep", fixed);
    RectTransform* sibling = MakeRect("sibling", canvas);
    for (RectTransform* t : {stretched, deep})
    {
        t->SetAnchorMin(Vector2f(0, 0));
        t->SetAnchorMax(Vector2f(1, 1));
        t->SetSizeDelta(Vector2f(0, 0));
    }
    // deep fills fixed, whose size is 100 by 100 whatever canvas measures. That is why the resize
    // below must not reach either of them with a message.
    ExpectRect(Rectf(-50, -50, 100, 100), deep->GetRect());
    sibling->GetRect();
    Messages().clear();

    // The messages arrive within the setter, with no GetRect in between. stretched grows from 200
    // to 300 along with canvas and is told before it; fixed, deep and sibling keep their sizes and
    // hear nothing.
    EXPECT_TRUE(canvas->SetSizeDelta(Vector2f(300, 100)));
    const std::vector<std::string> expected = {"OnRectTransformDimensionsChange@stretched", "OnRectTransformDimensionsChange@canvas"};
    EXPECT_EQ(expected, Messages());
    ExpectRect(Rectf(-150, -50, 300, 100), stretched->GetRect());
    EXPECT_EQ(Vector3f(150, 50, 0), stretched->GetLocalPosition());
}

TEST_F(RectTransformTest, MovingTheTransformDerivesTheAnchoredPosition)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* child = MakeRect("child", canvas);
    RectTransform* grandchild = MakeRect("grandchild", child);
    // The pivot at the top left makes child's rectangle (0, -100, 100, 100), which moves the
    // anchor point of grandchild to (50, -50).
    child->SetPivot(Vector2f(0, 1));
    Messages().clear();

    child->SetLocalPosition(Vector3f(30, 40, 7));
    // Both moves are pending when the first getter runs. For grandchild the result is (-5 - 50, 6
    // + 50) = (-55, 56).
    grandchild->SetLocalPosition(Vector3f(-5, 6, 0));
    // anchored = local - (anchor point + (max - min) * pivot), with min = max = (100, 50).
    EXPECT_EQ(Vector2f(-70, -10), child->GetAnchoredPosition());
    // The same walk handled the moved grandchild (relative to child's rect (0, -100, 100, 100)).
    EXPECT_EQ(Vector2f(-55, 56), grandchild->GetAnchoredPosition());
    // Deriving the anchored position must leave the local position as it was set, including z,
    // which the anchored position cannot hold.
    EXPECT_EQ(Vector3f(30, 40, 7), child->GetLocalPosition());

    // A later move waits until the next frame's step, which applies it.
    child->SetLocalPosition(Vector3f(110, 60, 7));
    PlayerLoopCallback step = GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateUpdateRectTransform];
    ASSERT_NE(nullptr, step);
    // Runs the frame step by hand, outside a player loop. With the anchor point at (100, 50), the
    // move to (110, 60) becomes (10, 10).
    step();
    EXPECT_EQ(Vector2f(10, 10), child->GetAnchoredPosition());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RectTransformTest, StreamFormFollowsTheTransformAndMarksTheRectDirty)
{
    RectTransform* source = MakeRect("source");
    source->SetAnchorMin(Vector2f(0.1f, 0.2f));
    source->SetAnchorMax(Vector2f(0.3f, 0.4f));
    source->SetAnchoredPosition(Vector2f(5, 6));
    source->SetSizeDelta(Vector2f(7, 8));
    source->SetPivot(Vector2f(0.9f, 1.0f));

    // Skipping components leaves the references to children and father out, so the data is plain
    // floats: rotation, position and scale in 40 bytes, then the five vectors in another 40.
    StreamWriteTransfer writer(kTransferSkipComponents);
    source->WriteToStream(writer);
    const std::vector<unsigned char>& data = writer.GetData();
    ASSERT_EQ(20u * 4u, data.size()); // 10 Transform floats, then 10 more
    float tail[10];
    std::memcpy(tail, data.data() + 40, sizeof(tail));
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], tail[i]) << i;

    RectTransform* copy = MakeRect("copy");
    // Clears the dirty flag first, so that finding it set afterwards shows that the read did it.
    copy->GetRect();
    StreamReadTransfer reader(data.data(), data.size(), kTransferSkipComponents);
    copy->ReadFromStream(reader);
    EXPECT_TRUE(copy->IsRectDirty());
    EXPECT_EQ(Vector2f(0.3f, 0.4f), copy->GetAnchorMax());
    EXPECT_EQ(Vector2f(7, 8), copy->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.9f, 1.0f), copy->GetPivot());
}

TEST_F(RectTransformTest, TypeTreeListsTheFiveVectorsAndAStoredPositionLoadsAsTheAnchoredPosition)
{
    RectTransform* source = MakeRect("source");
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    // Stops here when there are too few fields, since names.end() - 5 would otherwise point before
    // the start.
    ASSERT_GE(names.size(), 5u);
    const std::vector<std::string> tail(names.end() - 5, names.end());
    EXPECT_EQ((std::vector<std::string>{"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"}), tail);
    TypeTreeIterator pivot = tree.Root().FirstChild();
    while (!pivot.IsNull() && std::string(pivot.GetName()) != "m_Pivot")
        pivot = pivot.NextSibling();
    ASSERT_FALSE(pivot.IsNull());
    EXPECT_STREQ("Vector2f", pivot.GetTypeName());
    EXPECT_NE(0u, pivot.GetNode().m_MetaFlag & kFlowStyleMetaFlag);

    // An older layout: { m_Position: Vector2f, m_SizeDelta: Vector2f }.
    TypeTree old;
    const Vector2f position(12, -3);
    const Vector2f size(40, 50);
    {
        // Builds the older tree by hand. The bytes written below must follow its field order,
        // position and then size, because the checked read takes the layout of the data from this
        // tree.
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "RectTransform", nullptr, 0);
        TransferTypeTree(build, "m_Position", position);
        TransferTypeTree(build, "m_SizeDelta", size);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    TransferWrite(writer, position);
    TransferWrite(writer, size);
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    RectTransform* copy = MakeRect("copy");
    copy->GetRect();
    EXPECT_TRUE(ReadObjectChecked(*copy, old, bytes));
    // The old m_Position has no field of that name in the current layout; its value ends up in
    // m_AnchoredPosition.
    EXPECT_EQ(position, copy->GetAnchoredPosition());
    EXPECT_EQ(size, copy->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), copy->GetPivot()); // absent: keeps its value
    EXPECT_TRUE(copy->IsRectDirty());
}

TEST_F(RectTransformTest, ACheckedReadOfItsOwnTreeRestoresTheTransformAndTheRectangle)
{
    UI::RectTransform* source = MakeRect("source");
    source->SetAnchorMin(Vector2f(0.25f, 0.5f));
    source->SetSizeDelta(Vector2f(30, 40));
    source->SetPivot(Vector2f(0, 1));
    source->SetLocalScale(Vector3f(2, 2, 1));
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    EXPECT_STREQ("m_GameObject", tree.Root().FirstChild().GetName()); // the transform's fields come first
    dynamic_array<uint8_t> bytes;
    // Tree and bytes are made with the same options, 0, so they describe the same fields, children
    // and father included. The read then skips components, so copy does not take over the
    // relatives of source.
    WriteObjectToBytes(*source, bytes, 0);

    UI::RectTransform* copy = MakeRect("copy");
    EXPECT_TRUE(ReadObjectChecked(*copy, tree, bytes, kTransferSkipComponents));
    EXPECT_EQ(Vector2f(0.25f, 0.5f), copy->GetAnchorMin());
    EXPECT_EQ(Vector2f(30, 40), copy->GetSizeDelta());
    EXPECT_EQ(Vector2f(0, 1), copy->GetPivot());
    EXPECT_EQ(Vector3f(2, 2, 1), copy->GetLocalScale());
}

// The load mode decides whether the child hears of a dimension change and whether the
// driven-properties hook runs. The layout does not depend on it: in each of these modes the child
// ends up at (100, 50).
TEST_F(RectTransformTest, LoadModesDecideMessagesAndTheDrivenPropertiesCall)
{
    struct Case
    {
        int mode;
        bool message;
        int reapply;
    };
    const Case cases[] = {
        {kDefaultAwakeFromLoad, true, 1},
        {kDidLoadFromActivation, false, 1},
        {kActivateAwakeFromLoad, false, 0},
        {kInstantiateOrCreateFromCodeAwakeFromLoad, false, 0},
        {16, true, 1},
    };
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    for (const Case& c : cases)
    {
        // A fresh child per mode, so that no case starts from a rectangle an earlier load has
        // already settled.
        RectTransform* child = MakeRect("child", canvas);
        Messages().clear();
        ReapplyCount() = 0;
        child->OnLoaded(c.mode);
        EXPECT_EQ(c.message, Messages() == std::vector<std::string>{"OnRectTransformDimensionsChange@child"}) << c.mode;
        EXPECT_EQ(c.reapply, ReapplyCount()) << c.mode;
        EXPECT_EQ(Vector3f(100, 50, 0), child->GetLocalPosition()) << c.mode;
    }
}

// The removal is told to the parent before its child, the reverse of the order for dimension
// changes. The hook runs once per call and not per node, and it also runs for the argument 0,
// which sends no message.
TEST_F(RectTransformTest, DeactivationAnnouncesTheRemovalToTheSubtree)
{
    RectTransform* canvas = MakeCanvas("canvas", 200, 100);
    RectTransform* child = MakeRect("child", canvas);
    MakeRect("grandchild", child);
    child->OnDeactivate(1);
    EXPECT_EQ((std::vector<std::string>{"OnRectTransformRemoved@child", "OnRectTransformRemoved@grandchild"}), Messages());
    EXPECT_EQ(1, ReapplyCount());
    Messages().clear();
    child->OnDeactivate(0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(2, ReapplyCount());
}

TEST_F(RectTransformTest, ResettingSizesTheRectangleAfterTheSprite)
{
    // Static because the query below is a lambda without captures; the test steers its answers
    // through these two variables.
    static SpriteRendererInfo s_Sprite;
    static bool s_HasRenderer = false;
    SetSpriteRendererQuery([](GameObject&, SpriteRendererInfo& info) {
        info = s_Sprite;
        return s_HasRenderer;
    });
    RectTransform* t = MakeRect("sprite");

    s_HasRenderer = false;
    t->Reset();
    EXPECT_EQ(Vector2f(100, 100), t->GetSizeDelta());

    s_HasRenderer = true;
    s_Sprite = SpriteRendererInfo();
    t->Reset();
    // A renderer without a sprite gives a unit rectangle, while an object without a renderer gets
    // the usual 100 by 100.
    EXPECT_EQ(Vector2f(1, 1), t->GetSizeDelta());

    s_Sprite.hasSprite = true;
    s_Sprite.rectSize = Vector2f(200, 50);
    s_Sprite.pixelsPerUnit = 100;
    s_Sprite.boundsCenter = Vector3f(0.5f, 0, 0);
    s_Sprite.boundsExtent = Vector3f(1, 0.25f, 0);
    // A size that no reset produces, so the values below can only come from ResetRectDefaults.
    t->SetSizeDelta(Vector2f(3, 3));
    t->ResetRectDefaults();
    // The size is the sprite's in pixels over pixels per unit: 200 / 100 by 50 / 100. The bounds
    // run from -0.5 to 1.5 in x, so the origin lies 0.5 / 2 = 0.25 of the way across, which
    // becomes the pivot.
    EXPECT_EQ(Vector2f(2, 0.5f), t->GetSizeDelta());
    EXPECT_EQ(Vector2f(0.25f, 0.5f), t->GetPivot());

    // A sprite without a usable scale leaves the rectangle as it is.
    for (float ppu : {0.0f, -1.0f, std::nanf("")})
    {
        // NaN is listed besides 0 and -1 because it compares false with everything, so a check for
        // values of zero or less would let it through. The expected size is the one left by the
        // valid sprite above.
        s_Sprite.pixelsPerUnit = ppu;
        t->Reset();
        EXPECT_EQ(Vector2f(2, 0.5f), t->GetSizeDelta()) << ppu;
    }
    SetSpriteRendererQuery(nullptr);
}
