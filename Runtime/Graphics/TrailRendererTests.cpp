/*
 * Drives a trail through real transform updates and prepare calls and checks the points, bounds,
 * geometry and parameters that result. A trail records nothing at the moment its transform is set;
 * the point count changes only once the renderer dispatch has run its update, so the tests pair
 * the two steps through the fixture. Further tests feed hand-made old data and a stored copy
 * through serialization, and change a width through the animation binding while two trails share
 * one parameter block.
 */
#include "Runtime/Graphics/TrailRenderer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/Graphics/LineRendererTestFixture.h"
#include "Runtime/Graphics/LineWidthAnimationBinding.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Adds a time manager on a fake clock and a delayed call manager to the line renderer fixture. The
// second lets a test count queued destructions instead of losing the object under test.
class TrailRendererTest : public LineRendererTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base registers its classes first; the two managers must be registered before SetUp
        // creates objects of them.
        LineRendererTest::RegisterMoreTestClasses();
        RegisterDelayedCallManagerClass();
        RegisterTimeManagerClass();
    }
    void SetUp() override
    {
        LineRendererTest::SetUp();
        m_Time = NewObject<TimeManager>();
        // The clock is in place before the manager becomes reachable through the context.
        m_Time->SetClock(&m_Clock);
        SetManagerInContext(kTimeManager, m_Time);
        m_Delayed = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, m_Delayed);
    }
    void TearDown() override
    {
        // Each context slot is cleared before its manager is destroyed, so no lookup can return a
        // dead object. The base tears down last because the managers were built on top of its
        // set-up.
        SetManagerInContext(kDelayedCallManager, nullptr);
        Object::DestroyPersistentAware(m_Delayed);
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        LineRendererTest::TearDown();
    }
    // Moves the trail's transform and runs the transform update, as the frame does.
    void MoveTo(TrailRenderer* trail, const Vector3f& position)
    {
        // Setting the position alone records nothing; the update on the next line delivers the
        // change to the trail.
        TransformOf(trail->GetGameObject())->SetLocalPosition(position);
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
    }

    // A member of the fixture, so it outlives the time manager that points to it, which TearDown
    // destroys.
    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
} // namespace

TEST_P(TrailRendererTest, AMoveRecordsAPointOnlyWhenItIsFartherThanTheMinimumDistance)
{
    TrailRenderer* trail = MakeStripRenderer<TrailRenderer>();
    EXPECT_EQ(5.0f, trail->GetTrailTime());
    EXPECT_EQ(0.1f, trail->GetMinVertexDistance());
    // Lets the trail see its starting position, which the first real move then records as its
    // oldest point.
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(0, trail->GetPoints().GetCount()) << "entering the scene is no move";
    MoveTo(trail, Vector3f(0, 1, 0));
    ASSERT_EQ(2, trail->GetPoints().GetCount()) << "the first move records where the trail was, then where it is";
    // Distances run from the newest point, not from the last position. It starts at x = 0: 0.1 is
    // not farther than 0.1 and adds nothing, 0.1001 adds the third point, and 0.15 is then only
    // 0.0499 away from that one.
    const struct
    {
        float x;
        int count;
    } moves[] = {{0.1f, 2}, {0.1001f, 3}, {0.15f, 3}};
    for (const auto& move : moves)
    {
        MoveTo(trail, Vector3f(move.x, 1, 0));
        EXPECT_EQ(move.count, trail->GetPoints().GetCount()) << move.x;
    }
    // The points reach x = 0.1001 but the head stands at 0.15, so x spans 0 to 0.15 with its
    // centre at 0.075. In y the points run from 0 to 1, which puts that centre at 0.5.
    const AABB& bounds = trail->GetWorldAABB();
    EXPECT_NEAR(0.075f, bounds.m_Center.x, 1e-5f);
    EXPECT_NEAR(0.075f + 0.5f, bounds.m_Extent.x, 1e-5f) << "points and head widened by half the width";
    EXPECT_NEAR(0.5f, bounds.m_Center.y, 1e-5f);
}

TEST_P(TrailRendererTest, AnEmptiedTrailStartsAgainWhereItsTransformWasLastSeen)
{
    TrailRenderer* trail = MakeStripRenderer<TrailRenderer>(Vector3f(1, 0, 0));
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // With the ring empty, the first point can only come from the position seen by the update
    // above, x = 1.
    trail->Clear();
    MoveTo(trail, Vector3f(3, 0, 0));
    ASSERT_EQ(2, trail->GetPoints().GetCount());
    EXPECT_EQ(1.0f, trail->GetPoints().GetPoint(0).position.x);
    EXPECT_EQ(3.0f, trail->GetPoints().GetPoint(1).position.x);
}

TEST_P(TrailRendererTest, OutOfTheSceneTheTrailRecordsNothing)
{
    TrailRenderer* trail = MakeStripRenderer<TrailRenderer>();
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // Switching off and on again makes the last SetEnabled(false) undo an interest that was
    // registered a second time. Clear then leaves a count that only the later move could raise.
    trail->SetEnabled(false);
    trail->SetEnabled(true);
    trail->Clear();
    trail->SetEnabled(false);
    MoveTo(trail, Vector3f(5, 0, 0));
    EXPECT_EQ(0, trail->GetPoints().GetCount());
}

// Points expire on both paths, but only the prepare path queues the destruction.
TEST_P(TrailRendererTest, AnExpiredTrailDestroysItsObjectOnlyFromAPrepareCall)
{
    for (bool fromPrepare : {false, true})
    {
        TrailRenderer* trail = MakeStripRenderer<TrailRenderer>();
        trail->SetAutodestruct(true);
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        MoveTo(trail, Vector3f(0, 0, 1));
        ASSERT_EQ(2, trail->GetPoints().GetCount());
        // Points recorded at time 0 have expired for any negative lifetime.
        trail->SetTrailTime(-1.0f);
        // Compared as a difference, so calls already pending do not matter.
        const size_t before = m_Delayed->GetPendingCount();
        if (fromPrepare)
            Prepare({trail});
        else
            MoveTo(trail, Vector3f(0, 0, 2));
        // The destruction is only queued at this point, so the trail can still be read.
        EXPECT_EQ(0, trail->GetPoints().GetCount()) << fromPrepare;
        EXPECT_EQ(before + (fromPrepare ? 1u : 0u), m_Delayed->GetPendingCount()) << fromPrepare;
        EXPECT_EQ(0u, trail->GetGeometryHandle().vertexCount) << "an empty trail draws nothing";
    }
}

TEST_P(TrailRendererTest, ATrailOfOnePointDrawsItAndTheHeadAsATrailNode)
{
    TrailRenderer* trail = MakeStripRenderer<TrailRenderer>();
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // 0.01 is below the minimum distance of 0.1, so only the starting position is stored and the
    // moved transform serves as the head.
    MoveTo(trail, Vector3f(0, 0, 0.01f));
    ASSERT_EQ(1, trail->GetPoints().GetCount()) << "a move shorter than the minimum distance after the start";
    Prepare({trail});
    // One point and the head make two positions with two vertices each.
    EXPECT_EQ(4u, trail->GetGeometryHandle().vertexCount) << "N = 2";
    RenderNodeQueue queue;
    PagedScratchBuffer scratch(queue.pageAllocator);
    // The node must exist before its address is handed to AddAsRenderNode.
    queue.nodes.resize(1);
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    ASSERT_EQ(0, trail->AddAsRenderNode(queue.nodes.data(), context));
    EXPECT_EQ(kTrailNodeBatchKey, queue.nodes[0].meshKey);
    // The geometry job holds its own reference to the points while it runs, so the count is
    // meaningful only after both waits. The one left belongs to the trail.
    m_Device.WaitOnPendingJobFences();
    GfxGeometryJobs::Get().WaitFence(m_Device, trail->GetGeometryHandle().fence);
    EXPECT_EQ(1, trail->GetPoints().GetShared()->refCount.load()) << "the job released the points";
}

TEST_P(TrailRendererTest, FirstVersionDataTurnsWidthsAndFiveColoursIntoParameters)
{
    // Describes the old layout by hand. The fields and the alignment must follow the same order as
    // the bytes written below, since the reader walks both together.
    TypeTree old;
    {
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "TrailRenderer", nullptr, 0);
        build.SetVersion(1);
        float value = 0;
        build.TransferBasic("m_Time", "float", &value, 4, 0);
        build.TransferBasic("m_StartWidth", "float", &value, 4, 0);
        build.TransferBasic("m_EndWidth", "float", &value, 4, 0);
        build.BeginField("m_Colors", "DeprecatedColors", nullptr, 0);
        const ColorRGBA32 color(0, 0, 0, 0);
        const char* names[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (const char* name : names)
            TransferTypeTree(build, name, color);
        build.EndField();
        bool flag = false;
        build.TransferBasic("m_Autodestruct", "bool", &flag, 1, 0);
        build.Align();
        build.EndField();
    }
    // The values behind that layout: time 2, start width 4, end width 1, five colours, then the
    // flag padded like the Align in the tree.
    StreamWriteTransfer writer;
    writer.Write<float>(2.0f);
    writer.Write<float>(4.0f);
    writer.Write<float>(1.0f);
    // Red rises from 0 to 200 while alpha falls from 255 to 55, so a swapped channel or a
    // reordered key would show.
    for (uint8_t i = 0; i < 5; ++i)
        TransferWrite(writer, ColorRGBA32(uint8_t(i * 50), 0, 0, uint8_t(255 - i * 50)));
    writer.Write<uint8_t>(1);
    writer.Align();
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    TrailRenderer* trail = MakeStripRenderer<TrailRenderer>(Vector3f(0, 0, 0), false);
    ASSERT_TRUE(ReadObjectChecked(*trail, old, bytes, kTransferSkipComponents));
    EXPECT_EQ(2.0f, trail->GetTrailTime());
    EXPECT_TRUE(trail->GetAutodestruct());
    const LineParameters& parameters = trail->GetLineParameters();
    // Widths 4 and 1 become a multiplier of 4 and two curve keys, 4/4 = 1 and 1/4 = 0.25.
    EXPECT_EQ(4.0f, parameters.widthMultiplier);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(0.25f, parameters.widthCurve.GetKey(1).value);
    const Gradient& gradient = parameters.colorGradient;
    ASSERT_EQ(5, gradient.m_NumColorKeys);
    ASSERT_EQ(5, gradient.m_NumAlphaKeys);
    // The five colours are spread evenly over times 0, 0.25, 0.5, 0.75 and 1. Key 2, for example,
    // has red 100/255 and alpha 155/255 at time 0.5.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(i * 50 / 255.0f, gradient.m_Keys[i].r, 1e-5f) << i;
        EXPECT_NEAR((255 - i * 50) / 255.0f, gradient.m_Keys[i].a, 1e-5f) << i;
        EXPECT_EQ(Gradient::TimeToStored(i * 0.25f), gradient.m_ColorTimes[i]) << i;
    }
}

TEST_P(TrailRendererTest, TheStoredFormRoundTrips)
{
    TrailRenderer* source = MakeStripRenderer<TrailRenderer>();
    // The four trail fields get values other than their starting ones (5, 0.1, off and on), so a
    // field left out of the stored form cannot pass by chance.
    source->SetTrailTime(3.0f);
    source->SetMinVertexDistance(0.5f);
    source->SetAutodestruct(true);
    source->SetEmitting(false);
    source->EditLineParameters().numCapVertices = 6;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    TrailRenderer* copy = MakeStripRenderer<TrailRenderer>(Vector3f(0, 0, 0), false);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    // Checked first, because after a failed read the values below would mean nothing.
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_EQ(3.0f, copy->GetTrailTime());
    EXPECT_EQ(0.5f, copy->GetMinVertexDistance());
    EXPECT_TRUE(copy->GetAutodestruct());
    EXPECT_FALSE(copy->GetEmitting());
    EXPECT_EQ(6, copy->GetLineParameters().numCapVertices);
}

TEST_P(TrailRendererTest, TheWidthKeyIsTheCRCOfItsPathAndAnimatingOneOfTwoSharingTrailsChangesOnlyIt)
{
    LineWidthAnimationBinding binding(TrailRenderer::GetTypeStatic());
    static const char kPath[] = "m_Parameters.widthMultiplier";
    ASSERT_EQ(1, binding.GetProperties().GetCount());
    // 28 is the length of the path without its terminating zero, which must not enter the hash.
    EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(kPath), 28)), binding.GetProperties().GetProperty(0)->hash);

    TrailRenderer* animated = MakeStripRenderer<TrailRenderer>();
    TrailRenderer* copy = MakeStripRenderer<TrailRenderer>();
    // The copy holds the animated trail's parameters, as a duplicated trail does.
    animated->LineParametersSlot()->Retain();
    SharedLineParameters::Release(copy->LineParametersSlot());
    copy->LineParametersSlot() = animated->LineParametersSlot();
    KolvexAnimation::BoundCurveRecord record;
    ASSERT_TRUE(binding.GenerateBinding(kPath, false, record));
    int32_t index = -1;
    ASSERT_EQ(GetCoreValueType("float"), binding.GetBoundValue(animated, record, index));
    // The binding finds the property by index on a given target, so both must be filled in before
    // a value is set or read through the record.
    record.propertyIndex = index;
    record.target = animated;
    // Writing while the block is shared has to give the animated trail its own block first: it
    // reads 3 afterwards and the copy still reads 1.
    binding.SetFloatValue(record, 3.0f);
    EXPECT_EQ(3.0f, animated->GetLineParameters().widthMultiplier);
    EXPECT_EQ(1.0f, copy->GetLineParameters().widthMultiplier);
    EXPECT_NE(animated->LineParametersSlot(), copy->LineParametersSlot());
    EXPECT_EQ(3.0f, binding.GetFloatValue(record));
}

// Every test above runs twice, once with each value.
INSTANTIATE_TEST_SUITE_P(Workers, TrailRendererTest, testing::Values(0, 3));

