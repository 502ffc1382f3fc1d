/*
 * Checks line renderers from their default state through bounds, serialization and strip jobs to
 * the draw calls and render nodes made from them. Most cases create renderers with the fixture,
 * run the prepare callback for an identity camera, and then read the geometry handle, the buffer
 * bytes or the calls kept by the recording device. The parameterised cases run once for each job
 * worker count given near the end. A node can be filled only after a prepare has given its
 * renderer vertices, so the order of Prepare and node filling matters throughout.
 */
#include "Runtime/Graphics/LineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParametersTransfer.h"
#include "Runtime/Graphics/LineRendererTestFixture.h"
#include "Runtime/Graphics/LineWidthAnimationBinding.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Compares each component within 1e-5, so rounding in matrix and width arithmetic does not fail a
// case; the text tells which vector was wrong.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// A node filled from the renderer the way the camera's node preparation fills it.
struct LineNodeQueue
{
    // Must stay declared before the scratch buffer, which is built on this queue's page allocator
    // and has to be destroyed before it.
    RenderNodeQueue queue;
    PagedScratchBuffer scratch;

    LineNodeQueue() : scratch(queue.pageAllocator) { queue.nodes.resize(1); }
    // Returns the index after the fill's own rules: 0 for a node written to the single slot, -1
    // when the renderer has nothing to draw. A second call writes to the same slot.
    int32_t Add(LineRenderer& renderer)
    {
        RenderNodePrepareContext context;
        context.scratch = &scratch;
        return renderer.AddAsRenderNode(queue.nodes.data(), context);
    }
};
} // namespace

TEST_P(LineRendererTest, ANewLineIsAWhiteUnitSegmentInWorldSpaceThatDrawsFourVertices)
{
    // The object stands at x = 7 while its points are in world space, so the vertex check at the
    // end, which expects the first pair around the origin, also shows that the transform is not
    // applied to them.
    LineRenderer* line = MakeStripRenderer<LineRenderer>(Vector3f(7, 0, 0));
    ASSERT_EQ(2u, line->GetPositionCount());
    ExpectVector(Vector3f(0, 0, 0), line->GetPositions()[0], "first");
    ExpectVector(Vector3f(0, 0, 1), line->GetPositions()[1], "second");
    EXPECT_TRUE(line->GetUseWorldSpace());
    EXPECT_FALSE(line->GetLoop());
    const LineParameters& parameters = line->GetLineParameters();
    EXPECT_EQ(1.0f, parameters.widthMultiplier);
    ASSERT_EQ(1, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(Gradient(), parameters.colorGradient);
    EXPECT_EQ(0.5f, parameters.shadowBias);
    EXPECT_EQ(0u, line->GetRendererData().flags & ((3u << 10) | (3u << 13) | (7u << 15))) << "no motion vectors and no probes";

    LineNodeQueue nodes;
    EXPECT_EQ(-1, nodes.Add(*line)) << "nothing prepared yet: no node";
    Prepare({line});
    // Two points with no caps or corners give one pair of vertices each, so 2 * 2 = 4.
    EXPECT_EQ(4u, line->GetGeometryHandle().vertexCount);
    ASSERT_EQ(0, nodes.Add(*line));
    const RenderNode& node = nodes.queue.nodes[0];
    EXPECT_TRUE(IsLineStripRenderNode(node));
    EXPECT_EQ(kLineNodeBatchKey, node.meshKey);
    EXPECT_EQ(kStripNodeCustomDraw, node.reservedWords[1]);
    const LineGeometryHandle* copy = static_cast<const LineGeometryHandle*>(node.rendererData);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(4u, copy->vertexCount);

    m_Device.ClearCalls();
    DrawLineNode(nodes.queue, 0, 0, 0);
    EXPECT_EQ(1, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    // The first pair straddles the first point one width apart, white.
    const uint8_t* vertices = static_cast<NullGfxBuffer*>(copy->buffer.buffer)->Bytes() + copy->offset;
    float pair[2][3];
    // A vertex starts with its position as three floats; the second vertex of the pair follows one
    // stride later.
    std::memcpy(pair[0], vertices, sizeof(pair[0]));
    std::memcpy(pair[1], vertices + kLineVertexSize, sizeof(pair[1]));
    const Vector3f a(pair[0][0], pair[0][1], pair[0][2]);
    const Vector3f b(pair[1][0], pair[1][1], pair[1][2]);
    ExpectVector(Vector3f(0, 0, 0), (a + b) * 0.5f, "middle of the first pair");
    // The distance is the width multiplier times the curve's value, here 1 * 1.
    EXPECT_NEAR(1.0f, Magnitude(a - b), 1e-5f);
    // The colour follows the 12 bytes of the position, one byte for each channel.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(255, vertices[12 + channel]) << channel;
}

// Strips start at the first whole vertex at or after their byte offset; a batch draws the
// strips of one buffer, layout and fence in one call and starts a new call at another
// buffer, skipping nodes with nothing to draw.
TEST_P(LineRendererTest, ABatchDrawsTheStripsOfOneBufferInOneCall)
{
    GfxBufferDesc desc;
    desc.size = 4096;
    NullGfxBuffer shared(desc), other(desc);
    const struct
    {
        NullGfxBuffer* buffer;
        uint32_t offset;
        uint8_t lit;
        uint64_t vertices;
    } strips[] = {
        {&shared, 100, 0, 4}, // 100 / 24 rounded up: vertex 5
        {&shared, 240, 0, 6}, // vertex 10
        {&shared, 0, 0, 0},   // nothing to draw
        {&other, 104, 1, 8},  // 104 / 52: vertex 2, in a buffer of its own
    };
    const uint32_t expectedBase[] = {5, 10, 0, 2};
    // Sized once before the loop because the nodes keep pointers to the elements; growing the
    // vector later would leave those pointers dangling.
    std::vector<LineGeometryHandle> handles(std::size(strips));
    RenderNodeQueue queue;
    queue.nodes.resize(std::size(strips));
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < std::size(strips); ++i)
    {
        handles[i].buffer.buffer = strips[i].buffer;
        handles[i].offset = strips[i].offset;
        handles[i].lit = strips[i].lit;
        handles[i].vertexCount = strips[i].vertices;
        queue.nodes[i].rendererData = &handles[i];
        indices.push_back(uint32_t(i));
    }

    m_Device.ClearCalls();
    m_Device.ClearDrawnRanges();
    // Draws node 0 alone. Its byte offset of 100 is not a multiple of 24, so the draw starts at
    // vertex 5, which is byte 120.
    DrawLineNode(queue, 0, 0, 0);
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    EXPECT_EQ(5u, m_Device.GetDrawnRanges()[0].range.baseVertex);

    m_Device.ClearCalls();
    m_Device.ClearDrawnRanges();
    DrawLineNodeBatch(queue, indices.data(), uint32_t(indices.size()), 0);
    // Strips 0 and 1 share a buffer and go out in the first call, strip 2 has no vertices, and
    // strip 3 needs a second call for its own buffer and layout: three ranges in two calls.
    EXPECT_EQ(2, m_Device.CountCalls("DrawBuffersAfterGeometryJobs"));
    const auto& drawn = m_Device.GetDrawnRanges();
    ASSERT_EQ(3u, drawn.size());
    // Maps each recorded range back to its strip; index 2 is absent because the empty strip leaves
    // no range.
    const size_t drawnStrip[] = {0, 1, 3};
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        const size_t strip = drawnStrip[i];
        EXPECT_EQ(expectedBase[strip], drawn[i].range.baseVertex) << strip;
        EXPECT_EQ(strips[strip].vertices, drawn[i].range.vertexCount) << strip;
        EXPECT_EQ(kPrimitiveTriangleStrip, drawn[i].range.topology) << strip;
        EXPECT_EQ(strips[strip].buffer, drawn[i].vertexBuffer) << strip;
    }

    m_Device.ClearCalls();
    DrawLineNodeBatch(queue, indices.data(), 0, 0);
    EXPECT_EQ(0, m_Device.CountCalls("DrawBuffersAfterGeometryJobs")) << "an empty batch draws nothing";
}

// The points span 0 to 2 on x, so the half size is 1, and half of the width 0.5 adds 0.25 on each
// axis: 1.25, 0.25, 0.25. The object's height of 5 moves the centre only when the points are in
// its local space.
TEST_P(LineRendererTest, BoundsAreThePointBoxWidenedByHalfTheWidthInTheSpaceOfThePoints)
{
    const struct
    {
        bool worldSpace;
        Vector3f centre;
    } cases[] = {
        {true, Vector3f(1, 0, 0)},
        {false, Vector3f(1, 5, 0)},
    };
    for (const auto& c : cases)
    {
        LineRenderer* line = MakeStripRenderer<LineRenderer>(Vector3f(0, 5, 0));
        const Vector3f points[2] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
        line->SetPositions(points, 2);
        line->SetWidthMultiplier(0.5f);
        line->SetUseWorldSpace(c.worldSpace);
        // The setters above only mark the transform dirty, so this read also shows that the
        // pending bounds update is applied before the box is returned.
        const AABB& world = line->GetWorldAABB();
        ExpectVector(c.centre, world.m_Center, c.worldSpace ? "world centre" : "local centre");
        ExpectVector(Vector3f(1.25f, 0.25f, 0.25f), world.m_Extent, "extents");
        // The scene holds its own copy of the box, which must agree with the renderer's.
        EXPECT_EQ(world, m_Scene.GetWorldBounds(line->GetSceneHandle()));
    }
}

TEST_P(LineRendererTest, TheWidthBindsByItsExactNameOnFloatCurvesAndWritesAPrivateCopyThatMovesTheBounds)
{
    LineWidthAnimationBinding binding(LineRenderer::GetTypeStatic());
    // Only the first row binds. The right name on an object reference curve is refused, and so are
    // a different letter case in either part and the field name without its prefix.
    const struct
    {
        const char* name;
        bool objectReference;
        bool binds;
    } cases[] = {
        {"m_Parameters.widthMultiplier", false, true},
        {"m_Parameters.widthMultiplier", true, false},
        {"m_parameters.widthMultiplier", false, false},
        {"m_Parameters.WidthMultiplier", false, false},
        {"widthMultiplier", false, false},
    };
    for (const auto& c : cases)
    {
        KolvexAnimation::BoundCurveRecord record;
        EXPECT_EQ(c.binds, binding.GenerateBinding(c.name, c.objectReference, record)) << c.name << " " << c.objectReference;
    }

    LineRenderer* line = MakeStripRenderer<LineRenderer>();
    LineRenderer* sharing = MakeStripRenderer<LineRenderer>();
    // The second renderer holds the first one's record, as a copied renderer does.
    line->LineParametersSlot()->Retain();
    // The first line's record has already gained a reference for this slot. The slot's former
    // record is released before it is overwritten, so each destructor later releases exactly one
    // reference.
    SharedLineParameters::Release(sharing->LineParametersSlot());
    sharing->LineParametersSlot() = line->LineParametersSlot();
    // The default points lie on the z axis, so the x extent is half the width and nothing else: 1
    // / 2.
    EXPECT_NEAR(0.5f, line->GetWorldAABB().m_Extent.x, 1e-5f);

    KolvexAnimation::BoundCurveRecord record;
    ASSERT_TRUE(binding.GenerateBinding("m_Parameters.widthMultiplier", false, record));
    int32_t index = -1;
    EXPECT_EQ(GetCoreValueType("float"), binding.GetBoundValue(line, record, index));
    // The index found by GetBoundValue and the target must both be in the record before the float
    // calls below use it.
    record.propertyIndex = index;
    record.target = line;
    binding.SetFloatValue(record, 2.5f);
    EXPECT_EQ(2.5f, line->GetLineParameters().widthMultiplier);
    EXPECT_EQ(1.0f, sharing->GetLineParameters().widthMultiplier) << "the shared record is copied before the write";
    EXPECT_NE(line->LineParametersSlot(), sharing->LineParametersSlot());
    EXPECT_EQ(2.5f, binding.GetFloatValue(record));
    // Half of the new width, 2.5 / 2. The binding has to cause a bounds update as the setter does,
    // since it writes the field without going through SetWidthMultiplier.
    EXPECT_NEAR(1.25f, line->GetWorldAABB().m_Extent.x, 1e-5f) << "an animated width widens the bounds";
    binding.SetFloatValue(record, -1.0f);
    EXPECT_EQ(-1.0f, line->GetLineParameters().widthMultiplier) << "stored as given; only the consistency check clamps";
}

TEST_P(LineRendererTest, TheConsistencyCheckHoldsTheRoundingCountsAndWidthInRange)
{
    LineRenderer* line = MakeStripRenderer<LineRenderer>();
    // The cap count is held between 0 and 90, and a negative width becomes 0. NaN needs a row of
    // its own because each ordered comparison with it is false, so a plain less-than test would
    // let it through.
    const struct
    {
        int32_t caps, storedCaps;
        float width, storedWidth;
    } cases[] = {{100, 90, 2.0f, 2.0f}, {-3, 0, -1.0f, 0.0f}, {5, 5, std::nanf(""), 0.0f}};
    for (const auto& c : cases)
    {
        // Written straight into the parameters, where nothing clamps them, so the change seen
        // below comes from CheckConsistency.
        line->EditLineParameters().numCapVertices = c.caps;
        line->EditLineParameters().widthMultiplier = c.width;
        line->CheckConsistency();
        EXPECT_EQ(c.storedCaps, line->GetLineParameters().numCapVertices) << c.caps;
        EXPECT_EQ(c.storedWidth, line->GetLineParameters().widthMultiplier) << c.width;
    }
}

TEST_P(LineRendererTest, TheStoredFormRoundTripsInFieldOrder)
{
    // The values set here differ from those of a reset line (two points, world space, open, width
    // 1, shadow bias 0.5), so a field that was not read shows up in the copy.
    LineRenderer* source = MakeStripRenderer<LineRenderer>();
    const Vector3f points[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(-1, 0, 2)};
    source->SetPositions(points, 3);
    source->SetLoop(true);
    source->SetUseWorldSpace(false);
    LineParameters& parameters = source->EditLineParameters();
    parameters.widthMultiplier = 3.0f;
    parameters.numCornerVertices = 4;
    parameters.alignment = kLineAlignLocal;
    parameters.shadowBias = 0.25f;
    parameters.generateLightingData = true;

    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.NextSibling())
        names.push_back(field.GetName());
    // The fields of the base classes come first and are not this test's concern, so only the last
    // four names are compared.
    ASSERT_GE(names.size(), 4u);
    const std::vector<std::string> last(names.end() - 4, names.end());
    EXPECT_EQ((std::vector<std::string>{"m_Positions", "m_Parameters", "m_UseWorldSpace", "m_Loop"}), last);

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    // The same bytes are read twice: once directly as a stream in the current layout, and once by
    // the checked reader, which is guided by the type tree.
    for (bool checked : {false, true})
    {
        LineRenderer* copy = MakeStripRenderer<LineRenderer>(Vector3f(0, 0, 0), false);
        if (checked)
            ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, kTransferSkipComponents));
        else
        {
            StreamReadTransfer reader(bytes.data(), bytes.size());
            copy->ReadFromStream(reader);
            ASSERT_FALSE(reader.HasFailed());
        }
        ASSERT_EQ(3u, copy->GetPositionCount()) << checked;
        // The last point comes out right only if the count and the two points before it were read
        // with the right sizes.
        ExpectVector(points[2], copy->GetPositions()[2], "last point");
        EXPECT_TRUE(copy->GetLoop());
        EXPECT_FALSE(copy->GetUseWorldSpace());
        const LineParameters& read = copy->GetLineParameters();
        EXPECT_EQ(3.0f, read.widthMultiplier);
        EXPECT_EQ(4, read.numCornerVertices);
        EXPECT_EQ(kLineAlignLocal, read.alignment);
        EXPECT_EQ(0.25f, read.shadowBias);
        EXPECT_TRUE(read.generateLightingData);
        EXPECT_EQ(1, read.widthCurve.GetKeyCount());
    }
}

TEST_P(LineRendererTest, OlderDataIsUpgradedWhenReadThroughItsTypeTree)
{
    // A first-version record: the world-space flag under its old name and widths and
    // colours at both ends.
    TypeTree old;
    {
        // Describes the layout of the bytes written below. The two must agree field by field,
        // including the alignment after the flag, as the reader finds each value through this
        // tree.
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "LineRenderer", nullptr, 0);
        build.BeginField("m_Parameters", "LineParameters", nullptr, 0);
        build.SetVersion(1);
        float width = 0;
        build.TransferBasic("startWidth", "float", &width, 4, 0);
        build.TransferBasic("endWidth", "float", &width, 4, 0);
        const ColorRGBA32 color(0, 0, 0, 0);
        TransferTypeTree(build, "m_StartColor", color);
        TransferTypeTree(build, "m_EndColor", color);
        build.EndField();
        bool flag = false;
        // The flag belongs to the renderer itself, so it is added after the parameters' field has
        // ended.
        build.TransferBasic("m_WorldSpace", "bool", &flag, 1, 0);
        build.Align();
        build.EndField();
    }
    StreamWriteTransfer writer;
    writer.Write<float>(0.5f);
    writer.Write<float>(2.0f);
    TransferWrite(writer, ColorRGBA32(255, 0, 0, 255));
    TransferWrite(writer, ColorRGBA32(0, 0, 255, 51));
    writer.Write<uint8_t>(1);
    writer.Align();
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    LineRenderer* line = MakeStripRenderer<LineRenderer>(Vector3f(0, 0, 0), false);
    // A reset line already uses world space; switching it off first makes the check below depend
    // on the flag being read.
    line->SetUseWorldSpace(false);
    ASSERT_TRUE(ReadObjectChecked(*line, old, bytes, kTransferSkipComponents));
    EXPECT_TRUE(line->GetUseWorldSpace()) << "read under its former name";
    const LineParameters& parameters = line->GetLineParameters();
    EXPECT_EQ(2.0f, parameters.widthMultiplier) << "the larger width, being above 1";
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    // Each key is the old width divided by the multiplier: 0.5 / 2 = 0.25 at the start and 2 / 2 =
    // 1 at the end.
    EXPECT_EQ(0.25f, parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(1).value);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(1).time);
    const ColorRGBAf start = parameters.colorGradient.Evaluate(0.0f);
    const ColorRGBAf end = parameters.colorGradient.Evaluate(1.0f);
    EXPECT_NEAR(1.0f, start.r, 1e-5f);
    EXPECT_NEAR(0.0f, start.b, 1e-5f);
    EXPECT_NEAR(1.0f, end.b, 1e-5f);
    // The stored alpha byte 51 becomes 51 / 255 = 0.2.
    EXPECT_NEAR(0.2f, end.a, 1e-5f);
    EXPECT_EQ(0.0f, parameters.shadowBias) << "records before the shadow bias read it as 0";
}

// In these rows the multiplier is the largest of the start width, the end width and 1, and each
// key is its width divided by that. Widths 0.5 and 0.25 stay below 1, so the multiplier is 1 and
// the keys are the widths themselves. Multiplier times key gives back the old width, so the line
// keeps its look.
TEST(LineParametersTransfer, StartAndEndWidthsBecomeAMultiplierAndACurve)
{
    const struct
    {
        float start, end, multiplier, first, last;
    } cases[] = {
        {0.5f, 2.0f, 2.0f, 0.25f, 1.0f},
        {3.0f, 3.0f, 3.0f, 1.0f, 1.0f},
        {0.5f, 0.25f, 1.0f, 0.5f, 0.25f},
    };
    for (const auto& c : cases)
    {
        LineParameters parameters;
        ResetLineParameters(parameters);
        ConvertLineStartEndWidths(parameters, c.start, c.end);
        EXPECT_EQ(c.multiplier, parameters.widthMultiplier) << c.start << " " << c.end;
        ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
        EXPECT_EQ(c.first, parameters.widthCurve.GetKey(0).value);
        EXPECT_EQ(c.last, parameters.widthCurve.GetKey(1).value);
    }
}

TEST_P(LineRendererTest, StripsOfOnePrepareShareABufferAtMultiplesOfTheirStrides)
{
    LineRenderer* plain = MakeStripRenderer<LineRenderer>();
    LineRenderer* lit = MakeStripRenderer<LineRenderer>();
    // Set before Prepare, which picks the vertex stride from this flag: 52 bytes for a lit strip
    // against 24 for a plain one.
    lit->EditLineParameters().generateLightingData = true;
    LineRenderer* single = MakeStripRenderer<LineRenderer>();
    single->SetPositionCount(1);

    m_Device.ClearCalls();
    Prepare({plain, lit, single}, true);
    // One schedule call covers both strips, which is why they have the same fence and buffer
    // below.
    EXPECT_EQ(1, m_Device.CountCalls("ScheduleDynamicGeometryJobs"));
    const LineGeometryHandle& first = plain->GetGeometryHandle();
    const LineGeometryHandle& second = lit->GetGeometryHandle();
    EXPECT_EQ(0u, first.offset);
    // The plain strip takes 4 * 24 = 96 bytes. The lit strip must start at a whole vertex of its
    // own size, and 2 * 52 = 104 is the first such offset.
    EXPECT_EQ(104u, second.offset) << "96 bytes rounded up to a multiple of 52";
    EXPECT_EQ(1, second.lit);
    EXPECT_EQ(first.fence, second.fence);
    EXPECT_EQ(first.buffer.buffer, second.buffer.buffer);
    ASSERT_NE(nullptr, first.buffer.buffer);
    // The strips end at byte 104 + 4 * 52 = 312, far below the size of the buffer they are given.
    EXPECT_EQ(65536u, first.buffer.buffer->GetBufferSize());
    EXPECT_EQ(0u, single->GetGeometryHandle().vertexCount) << "one point draws nothing";

    LineNodeQueue nodes;
    ASSERT_EQ(0, nodes.Add(*lit));
    // The lowest bit of the batch key marks a lit strip, so strips of different vertex layouts
    // have different keys.
    EXPECT_EQ(kLineNodeBatchKey | 1u, nodes.queue.nodes[0].meshKey);
    // The buffer counts as in use after the prepare and until the transient buffers are recycled.
    EXPECT_EQ(1u, GetTransientBuffersInUse());
    RecycleTransientBuffers();
    EXPECT_EQ(0u, GetTransientBuffersInUse());
}

TEST_P(LineRendererTest, ALineOfMoreThanTheByteLimitIsSkippedWithAnError)
{
    // Without a buffer pool the jobs get nowhere to write, so only the layout runs.
    SetRenderBufferManager(nullptr);
    // Each point makes two vertices of 24 bytes. 2184533 points give 4369066 vertices, or
    // 104857584 bytes, and are accepted; one more point gives 104857632 bytes and is refused.
    const struct
    {
        size_t positions;
        uint64_t vertices;
        int errors;
    } cases[] = {
        {2184533, 4369066, 0},
        {2184534, 0, 1},
    };
    for (const auto& c : cases)
    {
        LineRenderer* line = MakeStripRenderer<LineRenderer>();
        line->SetPositionCount(c.positions);
        // Starts after the line has been set up, so only messages from the prepare are counted.
        LogCapture log;
        Prepare({line});
        EXPECT_EQ(c.errors, log.Count("Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count."))
            << c.positions;
        // A refused line shows 0 because the prepare callback clears the count before it tries to
        // reserve the range.
        EXPECT_EQ(c.vertices, line->GetGeometryHandle().vertexCount) << c.positions;
        // The job drops its references on whichever thread runs it, so the count is read only
        // after the waits. The one reference left is the renderer's own; a refused line never had
        // a job.
        m_Device.WaitOnPendingJobFences();
        GfxGeometryJobs::Get().WaitFence(m_Device, line->GetGeometryHandle().fence);
        EXPECT_EQ(1, line->GetSharedPositions()->refCount.load()) << "the job released its reference";
    }
}

// Runs each parameterised case with no job workers and with three. The cases defined below are
// included too, as the test framework joins suites and values when it starts.
INSTANTIATE_TEST_SUITE_P(Workers, LineRendererTest, testing::Values(0, 3));

TEST_P(LineRendererTest, ARunFillWritesOverUsedSlotsTheNodesOfFillsOneAtATime)
{
    // Strips at different places, LOD fades and light probe usages, one with nothing to
    // draw (refused), filled as one run over slots holding garbage and one at a time into
    // empty slots.
    LineRenderer* first = MakeStripRenderer<LineRenderer>(Vector3f(1, 0, 0));
    LineRenderer* second = MakeStripRenderer<LineRenderer>(Vector3f(0, 3, 0));
    LineRenderer* unprepared = MakeStripRenderer<LineRenderer>(Vector3f(0, 0, 5));
    LineRenderer* last = MakeStripRenderer<LineRenderer>(Vector3f(2, 2, 2));
    // The third strip is left out, so its handle has no vertices and the fill must refuse it.
    Prepare<LineRenderer>({first, second, last});
    // Their nodes take probe records, which a slot's garbage must not stand for.
    first->SetLightProbeUsage(1);
    last->SetLightProbeUsage(3);
    const struct
    {
        LineRenderer* strip;
        float lodFade;
    } cases[] = {{first, 0.0f}, {unprepared, 0.5f}, {second, -0.25f}, {last, 0.75f}};
    constexpr uint32_t kSlots = 4;
    RenderNodeFillEntry entries[kSlots];
    for (uint32_t i = 0; i < kSlots; ++i)
        entries[i] = RenderNodeFillEntry{static_cast<BaseRenderer*>(cases[i].strip), cases[i].lodFade, false};
    const RunFillComparison fills(entries, kSlots, 0, 0, &FillRunOfFirstEntry);
    fills.ExpectSameAsAlone("strips", true);
    // Four entries give three nodes: the refused one takes no slot, and the strips after it move
    // up by one.
    ASSERT_EQ(3u, fills.aloneNext);
    // Node 0 is the first strip, whose probe usage was set above. Node 1 is the second strip,
    // which keeps the constructor's cleared probe bits and so has no extra record.
    EXPECT_NE(nullptr, fills.alone.nodes[0].extras);
    EXPECT_EQ(nullptr, fills.alone.nodes[1].extras);
    for (uint32_t i = 0; i < kSlots; ++i)
        EXPECT_FALSE(fills.runDeferred[i]) << i;
    for (uint32_t i = 0; i < fills.aloneNext; ++i)
    {
        // Both pointers are checked before they are followed. The handles are compared by content,
        // as the two fills may place their copies at different addresses.
        ASSERT_NE(nullptr, fills.alone.nodes[i].rendererData) << i;
        ASSERT_NE(nullptr, fills.run.nodes[i].rendererData) << i;
        EXPECT_EQ(static_cast<const LineGeometryHandle*>(fills.alone.nodes[i].rendererData)->vertexCount,
                  static_cast<const LineGeometryHandle*>(fills.run.nodes[i].rendererData)->vertexCount)
            << i;
    }
}

#if NUVRO_DEBUG_ASSERTIONS
// A run that holds an entry of another class under the strip's type stops at the debug
// assertion instead of filling through a cast to the wrong class.
TEST_P(LineRendererTest, ARunFillStopsAtAnEntryOfAnotherClass)
{
    LineRenderer* strip = MakeStripRenderer<LineRenderer>();
    Prepare<LineRenderer>({strip});
    // Made with the strip's renderer type but of another class, so comparing renderer types alone
    // could not tell the two entries apart.
    NodeTestRenderer other(strip->GetRendererType());
    RenderNodeQueue queue;
    PagedScratchBuffer scratch(queue.pageAllocator);
    queue.nodes.resize(2);
    RenderNodeFillEntry entries[] = {{strip, 0.0f, false}, {&other, 0.0f, false}};
    RenderNodePrepareContext prepare;
    prepare.mainThread = false;
    prepare.scratch = &scratch;
    int32_t lastReadyMaterial = 0;
    // The call runs in a child process, so the assertion ends that process and not the test run.
    // Both the exit status and the message must match.
    EXPECT_EXIT(strip->AddRunAsRenderNodes(queue.nodes.data(), entries, 2, prepare, lastReadyMaterial),
                ::testing::ExitedWithCode(kDebugAssertionExitStatus), "not of the filling class");
}
#endif

TEST_P(LineRendererTest, AStripOfALODGroupMemberFadesWithItsGroupWhenItsNodeIsPrepared)
{
    LineRenderer* member = MakeStripRenderer<LineRenderer>();
    LineRenderer* loose = MakeStripRenderer<LineRenderer>(Vector3f(0, 2, 0));
    Prepare<LineRenderer>({member, loose});
    // The scene's LOD groups (slot 0): group 1 shows its level 0 at fade 0.25.
    const uint8_t masks[] = {0, 0x1};
    // Masks and fades are indexed by LOD group, so entry 1 belongs to the member's group.
    const float fades[] = {0.0f, 0.25f};
    const RenderNodeLodData slot{masks, fades, 2};
    SceneNode nodes[2];
    nodes[0].renderer = static_cast<BaseRenderer*>(member);
    nodes[0].flags = 1; // LOD group 1
    nodes[0].lodMask = 0x1;
    nodes[1].renderer = static_cast<BaseRenderer*>(loose);
    // Indices into the scene nodes above. Only the first source's list and info are filled in; the
    // others keep their defaults.
    const int32_t visible[] = {0, 1};
    RenderNodeVisibleList lists[kRenderNodeSourceCount];
    RenderNodeSourceInfo infos[kRenderNodeSourceCount];
    lists[0] = RenderNodeVisibleList{visible, 2, 0};
    infos[0] = RenderNodeSourceInfo{nullptr, nodes, 2};
    RenderNodeQueue queue;
    PrepareRenderNodeQueue(queue, lists, infos, RenderNodeLodSlots(slot), 0, nullptr, nullptr, 0);
    ASSERT_EQ(2u, queue.GetNodeCount());
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.nodes[i];
        EXPECT_TRUE(IsLineStripRenderNode(node));
        // Nodes are told apart by instance ID, so the test does not rely on their order in the
        // queue. The group's fade of 0.25 reaches the member's node with its sign turned, as
        // -0.25, while the strip outside the group stays at 0.
        EXPECT_EQ(node.instanceID == member->GetInstanceID() ? -0.25f : 0.0f, node.lodFade) << i;
    }
    queue.Cleanup(false);
}
