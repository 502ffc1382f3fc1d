/*
 * Exercises the draw entry points of the Metal graphics device and compares what they leave on a
 * recording encoder with hand-computed values. A test first calls Start(), which creates the
 * device, an 8x8 colour target, a vertex and fragment program and an empty vertex declaration. It
 * then draws through the inherited metal pointer and reads the result back as draw records,
 * encoder calls, compute dispatches, frame counters and validation errors. Stereo mode, active eye
 * and bound programs live on the device and carry over from one draw to the next, so the order of
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/Graphics/GraphicsFormat.h"

namespace
{
// The bodies return constants because the tests look at recorded draws and bindings, never at
// pixels.
const char kDrawVertexSource[] = "vertex float4 vert(uint id [[vertex_id]]) { return float4(0); }\n";
const char kDrawFragmentSource[] = "fragment half4 frag() { return half4(0); }\n";

// Owns what a draw needs for the length of one test: programs, declaration and buffers. Start() is
// not run by SetUp(), as its argument decides which features the device is created with, so a test
// body has to call it before using metal or declaration.
class MetalDrawTest : public MetalDeviceTest
{
protected:
    // Without indirect support the device reads indirect arguments on the CPU.
    void Start(bool indirectDraws = true)
    {
        // Comes before Create(), since the capabilities asserted right after it must already
        // reflect the reduced feature sets.
        if (!indirectDraws)
            device->SetSupportedFeatureSets({MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1});
        GfxDeviceMetal& gfx = Create();
        ASSERT_EQ(gfx.GetMetalCaps().hasIndirectDraws, indirectDraws);
        RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(gfx.AllocRenderSurface(true));
        // Pushed before anything else, so surfaces[0] is this colour target. The tessellation draw
        // mode test relies on that index when it builds a second target setup with depth.
        surfaces.push_back(color);
        color->colorSurface = true;
        color->textureID = TextureID(300);
        // The scaled size equals the full size, so no dynamic resolution scaling enters into these
        // draws.
        color->width = color->scaledWidth = color->height = color->scaledHeight = 8;
        color->samples = 1;
        ASSERT_TRUE(gfx.CreateColorSurfacePlatform(color, kFormatR8G8B8A8_UNorm));
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        gfx.SetRenderTargets(setup);

        // The second field is false for these plain programs and true in the tests that compile a
        // patch program.
        MetalProgramContext context{device.get(), false};
        // sizeof counts the terminating zero of the array, so one is taken off to pass the length
        // of the text alone. The stage number, 1 for vertex and 2 for fragment, is also the
        // program's index in the set filled below.
        ASSERT_TRUE(vertex.CreateFromSource(context, 1, kDrawVertexSource, sizeof(kDrawVertexSource) - 1, "vert"));
        ASSERT_TRUE(fragment.CreateFromSource(context, 2, kDrawFragmentSource, sizeof(kDrawFragmentSource) - 1, "frag"));
        GfxShaderProgramSet programs;
        programs.programs[1] = &vertex;
        programs.programs[2] = &fragment;
        gfx.SetShadersThreadable(programs, nullptr, nullptr);
        // Built from channels left at their defaults. Tests that need a real position attribute
        // ask for a declaration of their own.
        declaration = gfx.GetVertexDeclaration(VertexChannelsInfo{});
    }
    void TearDown() override
    {
        // Deleting goes through metal, so it has to happen before the base class tears down. A
        // buffer that a test deletes itself must not be in this list, or it would be deleted
        // twice.
        for (GfxBuffer* buffer : buffers)
            metal->DeleteBuffer(buffer);
        MetalDeviceTest::TearDown();
    }
    // Creates and fills a buffer that TearDown() deletes, so callers keep the pointer but do not
    // free it. A null data pointer is passed on for buffers whose contents do not matter. The id
    // is needed only where a draw finds the buffer by number instead of by pointer, as
    // DrawBuffersIndirect does.
    GfxBuffer* Buffer(uint32_t target, size_t size, uint32_t stride, const void* data, ComputeBufferID id = 0)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        desc.id = id;
        GfxBuffer* buffer = metal->CreateBuffer(desc);
        metal->InitializeBuffer(buffer, data, 0);
        buffers.push_back(buffer);
        return buffer;
    }
    // Needs an open render encoder, because the result is dereferenced even after the expectation
    // has failed. Call it after a draw or EnsureRenderPass(); a test that may have opened no
    // encoder asks GetCommandState() itself.
    MTLRenderCommandEncoder& Encoder()
    {
        const std::shared_ptr<MTLRenderCommandEncoder>& encoder = metal->GetCommandState().GetRenderEncoder();
        EXPECT_NE(encoder, nullptr);
        return *encoder;
    }
    // Counters add up over the draws of a test until ResetFull(). The cast to 32 bits lets them
    // compare with unsigned literals without sign or width warnings.
    uint32_t Counter(GfxDrawCounter counter) { return uint32_t(metal->GetFrameStats().GetDrawCounter(counter)); }
    // Binds a triangle-patch program with its patch kernel (position at attribute 0).
    void BindPatchProgram(GpuProgramMetal& domain)
    {
        // One source holds both functions: the post-tessellation vertex function named as the
        // entry point and the kernel that prepares its control points.
        static const char kSource[] = "struct ControlPoint { float4 position [[attribute(0)]]; };\n"
                                      "struct PatchIn { patch_control_point<ControlPoint> points; };\n"
                                      "[[patch(triangle, 3)]]\nvertex float4 domain(PatchIn in [[stage_in]]) { return float4(0); }\n"
                                      "kernel void patchKernel() {}\n";
        MetalProgramContext context{device.get(), true};
        ASSERT_TRUE(domain.CreateFromSource(context, 1, kSource, sizeof(kSource) - 1, "domain"));
        // The set stores the program's address, so the caller's domain object has to stay alive
        // while draws use it. The fragment program from Start() is kept.
        GfxShaderProgramSet programs;
        programs.programs[1] = &domain;
        programs.programs[2] = &fragment;
        metal->SetShadersThreadable(programs, nullptr, nullptr);
    }

    // Members, not locals of Start(), because the device is given their addresses and draws with
    // them long after Start() has returned.
    GpuProgramMetal vertex, fragment;
    VertexDeclaration* declaration = nullptr;
    std::vector<GfxBuffer*> buffers;
};
}

// Runs one DrawBuffers call per table row and compares both the recorded draw and the counters.
// The strip row, for example, has 5 vertices, so 5 - 2 = 3 triangles; with 3 instances the
// counters must show 9 triangles and 15 vertices.
TEST_F(MetalDrawTest, RangesDrawWithTheirPrimitiveInstancesAndCounts)
{
    Start();
    const uint16_t indices[12] = {};
    GfxBuffer* indexBuffer = Buffer(kGfxBufferTargetIndex, sizeof(indices), 2, indices);
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    // topology to stereoMode are the inputs, and primitive to primitives the expected results.
    // primitives is the number per instance, before multiplying by drawnInstances.
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        bool indexed;
        uint32_t count;
        uint32_t instanceCount;
        int stereoMode;
        MTLPrimitiveType primitive;
        uint32_t drawnInstances;
        uint32_t primitives;
    };
    // Metal has no quad primitive, so 4 quad indices become two triangles. A requested instance
    // count of 0 is treated as 1 before stereo doubles it, which is why the third row expects 2
    // and not 0. Lines give 8 / 2 = 4 primitives, and points one per vertex.
    const Case cases[] = {
        {"quads are triangles, 4 indices 2 primitives", kPrimitiveQuads, true, 4, 1, kSinglePassStereoNone, MTLPrimitiveTypeTriangle, 1, 2},
        {"instance count 0 draws one", kPrimitiveTriangles, true, 6, 0, kSinglePassStereoNone, MTLPrimitiveTypeTriangle, 1, 2},
        {"stereo instancing doubles", kPrimitiveTriangles, false, 6, 0, kSinglePassStereoInstancing, MTLPrimitiveTypeTriangle, 2, 2},
        {"three instances of a strip", kPrimitiveTriangleStrip, false, 5, 3, kSinglePassStereoNone, MTLPrimitiveTypeTriangleStrip, 3, 3},
        {"lines", kPrimitiveLines, true, 8, 1, kSinglePassStereoNone, MTLPrimitiveTypeLine, 1, 4},
        {"points", kPrimitivePoints, false, 7, 2, kSinglePassStereoNone, MTLPrimitiveTypePoint, 2, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        metal->SetSinglePassStereo(c.stereoMode);
        // Only the counters start again for each row. The encoder keeps the draws of earlier rows,
        // so the record to check is the last one.
        metal->GetFrameStats().ResetFull();
        DrawBuffersRange range;
        range.topology = c.topology;
        // The count that applies depends on the index buffer: indexed rows draw indexCount
        // indices, the others vertexCount vertices. Both hold the same number, so draw.count has
        // one expected value either way.
        range.indexCount = c.indexed ? c.count : 0;
        range.vertexCount = c.count;
        range.instanceCount = c.instanceCount;
        metal->DrawBuffers(c.indexed ? indexBuffer : nullptr, 2, &stream, 1, &range, 1, declaration);
        ASSERT_FALSE(Encoder().Draws().empty());
        const MTLDrawRecord& draw = Encoder().Draws().back();
        EXPECT_EQ(draw.primitive, c.primitive);
        EXPECT_EQ(draw.indexed, c.indexed);
        EXPECT_EQ(draw.count, c.count);
        EXPECT_EQ(draw.instanceCount, c.drawnInstances);
        EXPECT_EQ(Counter(kGfxStatDrawCalls), 1u);
        EXPECT_EQ(Counter(kGfxStatBatches), 1u);
        // This counter takes primitives of whatever kind is drawn: the points row adds 7 x 2 = 14
        // to it although no triangle is involved.
        EXPECT_EQ(Counter(kGfxStatTriangles), c.primitives * c.drawnInstances);
        EXPECT_EQ(Counter(kGfxStatVertices), c.count * c.drawnInstances);
    }
    metal->SetSinglePassStereo(kSinglePassStereoNone);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
}

// Draws two ranges in one call, then the second range once more, to show which encoder state is
// sent again and which is left alone.
TEST_F(MetalDrawTest, StreamsBindPastTheFirstVertexAndARepeatedDrawSendsNothing)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    DrawBuffersRange ranges[2];
    ranges[0].vertexCount = 3;
    ranges[1].vertexCount = 3;
    ranges[1].firstVertex = 3;
    // Both ranges share stream, declaration and programs, so one pipeline serves the two draws and
    // only the vertex buffer offset has to move between them.
    metal->DrawBuffers(nullptr, 2, &stream, 1, ranges, 2, declaration);
    MTLRenderCommandEncoder& encoder = Encoder();
    ASSERT_EQ(encoder.Draws().size(), 2u);
    // The storage may start at a nonzero offset inside its Metal buffer, so expected offsets are
    // taken relative to GetStorage().offset and not to zero.
    const BufferMetal& buffer = *static_cast<BufferMetal*>(vertices);
    EXPECT_EQ(encoder.Draws()[0].vertex.buffers[0].buffer, buffer.GetStorage().buffer);
    EXPECT_EQ(encoder.Draws()[0].vertex.buffers[0].offset, buffer.GetStorage().offset);
    EXPECT_EQ(encoder.Draws()[1].vertex.buffers[0].offset, buffer.GetStorage().offset + 48) << "three vertices of 16 bytes further";
    EXPECT_EQ(encoder.Draws()[1].vertexStart, 3u);
    EXPECT_EQ(Counter(kGfxStatBatches), 1u) << "one batch for the draw's ranges";
    EXPECT_EQ(Counter(kGfxStatDrawCalls), 2u);
    EXPECT_EQ(encoder.CountCalls("setRenderPipelineState:"), 1u);

    // The same draw again: the pipeline and the buffers are already on the encoder.
    const size_t callsBefore = encoder.Calls().size();
    // Repeats ranges[1], the range drawn last, because its buffer offset is the one still bound.
    // Drawing ranges[0] here would have to move the offset back and so add a call.
    metal->DrawBuffers(nullptr, 2, &stream, 1, &ranges[1], 1, declaration);
    ASSERT_EQ(encoder.Draws().size(), 3u);
    std::vector<std::string> calls(encoder.Calls().begin() + std::ptrdiff_t(callsBefore), encoder.Calls().end());
    // rfind with position 0 can match only at the start of the string, so it returns 0 exactly
    // when the call begins with the given text.
    for (const std::string& call : calls)
        EXPECT_EQ(call.rfind("drawPrimitives:", 0), 0u) << "only the draw: " << call;
}

// Makes six calls that each lack one thing and checks once at the end that nothing was recorded or
// counted. In order they have no declaration, no ranges, a stride of 300, an unknown argument
// buffer id, no index buffer and no programs.
TEST_F(MetalDrawTest, DrawsWithoutWhatTheyNeedDrawNothing)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    DrawBuffersRange range;
    range.vertexCount = 3;
    const VertexStreamSource stream{vertices, 16};
    // A stride the pipeline key cannot hold as a byte would pick another layout's pipeline.
    const VertexStreamSource wide{vertices, 300};
    metal->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, nullptr);
    metal->DrawBuffers(nullptr, 2, &stream, 1, &range, 0, declaration);
    metal->DrawBuffers(nullptr, 2, &wide, 1, &range, 1, declaration);
    metal->DrawBuffersIndirect(nullptr, 2, &stream, 1, kPrimitiveTriangles, declaration, ComputeBufferID(77), 0);
    metal->DrawProceduralIndexed(nullptr, kPrimitiveTriangles, 3, 1);
    // The empty program set is bound last. Bound earlier, it alone would stop the other calls, and
    // they would no longer show that their own missing input is enough.
    GfxShaderProgramSet none;
    metal->SetShadersThreadable(none, nullptr, nullptr);
    metal->DrawProcedural(kPrimitiveTriangles, 3, 1);
    // Encoder() is not used here, as rejected draws need not open a render encoder at all. A null
    // encoder and one without draws both count as a pass.
    const std::shared_ptr<MTLRenderCommandEncoder>& encoder = metal->GetCommandState().GetRenderEncoder();
    EXPECT_TRUE(encoder == nullptr || encoder->Draws().empty());
    EXPECT_EQ(Counter(kGfxStatDrawCalls), 0u);
}

namespace
{
// Adds a bool parameter to the fixture. WithParamInterface is used because MetalDrawTest already
// derives from the test base class, which TestWithParam would bring in a second time.
class MetalIndirectDrawTest : public MetalDrawTest, public testing::WithParamInterface<bool>
{
};
// testing::Bool() runs each TEST_P of the suite with false and with true.
INSTANTIATE_TEST_SUITE_P(IndirectSupport, MetalIndirectDrawTest, testing::Bool());
}

TEST_P(MetalIndirectDrawTest, IndirectDrawsUseTheBufferOrReadItsArgumentsWhenTheCallIsMade)
{
    const bool indirectDraws = GetParam();
    {
        Start(indirectDraws);
        // Vertex count, instance count, first vertex, first instance; then again at 16.
        const uint32_t arguments[12] = {6, 2, 3, 0, 9, 4, 0, 0, 0, 0, 0, 0};
        // Given id 5 so that DrawBuffersIndirect can find it by number, while the procedural calls
        // below take the pointer. Its 48 bytes hold one set of arguments at 0 and another at 16.
        GfxBuffer* argumentBuffer = Buffer(kGfxBufferTargetIndirectArgs | kGfxBufferTargetRaw, sizeof(arguments), 4, arguments, ComputeBufferID(5));
        const uint16_t indices[12] = {};
        GfxBuffer* indexBuffer = Buffer(kGfxBufferTargetIndex, sizeof(indices), 2, indices);
        GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
        const VertexStreamSource stream{vertices, 16};

        // The four calls cover lookup by id and by pointer, both offsets, and indexed and plain
        // draws. An indexed argument set has five words, so the one at 16 covers bytes 16 to 35: 9
        // indices, 4 instances, then zeros for the start index, base vertex and base instance.
        metal->DrawBuffersIndirect(nullptr, 2, &stream, 1, kPrimitiveTriangles, declaration, ComputeBufferID(5), 0);
        metal->DrawProceduralIndirect(kPrimitiveLines, argumentBuffer, 16);
        metal->DrawBuffersIndirect(indexBuffer, 2, &stream, 1, kPrimitiveTriangles, declaration, ComputeBufferID(5), 16);
        metal->DrawProceduralIndexedIndirect(indexBuffer, kPrimitiveTriangles, argumentBuffer, 0);
        const std::vector<MTLDrawRecord>& draws = Encoder().Draws();
        ASSERT_EQ(draws.size(), 4u) << testing::PrintToString(MetalValidationErrors());
        // The argument buffer's own Metal buffer. Finding it in a draw record proves that the GPU
        // reads the arguments; on the CPU path the first three records hold null instead.
        const MTLBufferRef& argumentStorage = static_cast<BufferMetal*>(argumentBuffer)->GetStorage().buffer;
        if (indirectDraws)
        {
            EXPECT_EQ(draws[0].indirectBuffer, argumentStorage);
            const BufferMetal& argumentMetal = *static_cast<BufferMetal*>(argumentBuffer);
            // The offset a caller passes counts from the start of the buffer's visible data. The
            // device has to add the counter header and the storage offset before it hands the sum
            // to Metal.
            EXPECT_EQ(draws[1].indirectBufferOffset, argumentMetal.GetCounterHeader() + argumentMetal.GetStorage().offset + 16) << "past the hidden counter";
            EXPECT_TRUE(draws[2].indexed);
            EXPECT_EQ(draws[2].indirectBuffer, argumentStorage);
        }
        else
        {
            struct Expected
            {
                bool indexed;
                uint32_t count, instances, vertexStart;
                MTLPrimitiveType primitive;
            };
            // What the CPU path must have read: 6, 2, 3 at offset 0 for the first draw, and 9, 4,
            // 0 at offset 16 for the other two. In the indexed draw the 9 is an index count.
            const Expected expected[3] = {
                {false, 6, 2, 3, MTLPrimitiveTypeTriangle},
                {false, 9, 4, 0, MTLPrimitiveTypeLine},
                {true, 9, 4, 0, MTLPrimitiveTypeTriangle},
            };
            // Stops at three because the fourth draw, the indexed procedural one, does not take
            // the CPU path. It is checked below for both parameter values.
            for (int i = 0; i < 3; ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(draws[size_t(i)].indirectBuffer, nullptr);
                EXPECT_EQ(draws[size_t(i)].indexed, expected[i].indexed);
                EXPECT_EQ(draws[size_t(i)].count, expected[i].count);
                EXPECT_EQ(draws[size_t(i)].instanceCount, expected[i].instances);
                EXPECT_EQ(draws[size_t(i)].vertexStart, expected[i].vertexStart);
                EXPECT_EQ(draws[size_t(i)].primitive, expected[i].primitive);
            }
        }
        EXPECT_EQ(draws[3].indirectBuffer, argumentStorage) << "the indexed procedural indirect draw is always indirect";
        EXPECT_EQ(Counter(kGfxStatDrawCalls), 0u) << "indirect draws are not counted";

        // Arguments past the buffer's end draw nothing on the CPU path.
        metal->DrawProceduralIndirect(kPrimitiveTriangles, argumentBuffer, 40);
        // Checked for both parameter values, so the device with indirect support must record no
        // fifth draw either.
        EXPECT_EQ(Encoder().Draws().size(), 4u) << "40 + 12 bytes lie past 48";
        // Errors are cleared here, not required to be absent, since this test makes an
        // out-of-range call on purpose.
        MetalClearValidationErrors();
    }
}

// The procedural calls take counts directly instead of ranges, and must follow the same instance
// rules as DrawBuffers: 0 becomes 1, and instanced stereo doubles.
TEST_F(MetalDrawTest, ProceduralDrawsCountAndDoubleInstancesInInstancedStereo)
{
    Start();
    const uint32_t indices[9] = {};
    GfxBuffer* indexBuffer = Buffer(kGfxBufferTargetIndex, sizeof(indices), 4, indices);
    metal->DrawProcedural(kPrimitiveTriangles, 6, 0);
    metal->SetSinglePassStereo(kSinglePassStereoInstancing);
    metal->DrawProceduralIndexed(indexBuffer, kPrimitiveTriangles, 9, 3);
    // Set back before the records are read. That is harmless to the checks, as each record keeps
    // the instance count its draw was issued with.
    metal->SetSinglePassStereo(kSinglePassStereoNone);
    const std::vector<MTLDrawRecord>& draws = Encoder().Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].instanceCount, 1u);
    EXPECT_EQ(draws[0].count, 6u);
    EXPECT_EQ(draws[1].instanceCount, 6u);
    EXPECT_EQ(draws[1].indexType, MTLIndexTypeUInt32) << "from the buffer's 4-byte indices";
    EXPECT_EQ(Counter(kGfxStatDrawCalls), 2u);
    // Each procedural call is a batch of its own, unlike a DrawBuffers call, which counts one
    // batch for its ranges together.
    EXPECT_EQ(Counter(kGfxStatBatches), 2u);
    // 6 vertices make 2 triangles in one instance. 9 indices make 3 triangles, and 3 instances
    // doubled for stereo make 6, so the sum is 2 + 18 = 20.
    EXPECT_EQ(Counter(kGfxStatTriangles), 2u + 3u * 6u);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

// A batch list draws its items in order. Each item's data block is bound at the data
// slot from its own 64-byte step of one scratch allocation; an item whose pass record
// cannot be drawn (a stride no pipeline key holds) is skipped with its ranges and
// textures, and the items after it keep their own.
TEST_F(MetalDrawTest, ABatchListDrawsItsItemsWithTheirOwnDataBlocksAndSkipsWhatCannotDraw)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 512, 16, nullptr);
    GfxBuffer* itemBuffer = Buffer(kGfxBufferTargetConstant, 96, 0, nullptr);
    // Four pixels of four bytes, enough for the 2x2 textures uploaded below.
    const uint8_t pixels[16] = {};
    for (uint32_t id : {71u, 72u, 73u, 74u})
        metal->GetTextureState().UploadTexture(TextureID(id), kTexDim2D, 4, pixels, sizeof(pixels), 8, 2, 2, 1, 1, false);
    const VertexStreamSource good{vertices, 16}, tooWide{vertices, 300};
    // Every item carries the next-pass flag, so item k uses pass record k. Only the middle record
    // has the stride of 300, which makes item 1 the one that cannot draw while its neighbours can.
    GfxBatchPassRecord passes[3];
    passes[0].streams = passes[2].streams = &good;
    passes[1].streams = &tooWide;
    for (GfxBatchPassRecord& pass : passes)
    {
        pass.streamCount = 1;
        pass.declaration = declaration;
    }
    GfxBatchItem items[3];
    // Only the first item asks for a flipped winding. The last one does not, so the two recorded
    // draws must differ in their front face.
    items[0].flags = kGfxBatchItemNextPass | kGfxBatchItemFlipWinding;
    items[0].rangeCount = 1;
    items[0].fragmentTextureCount = 1;
    items[1].flags = kGfxBatchItemNextPass | kGfxBatchItemBuffer;
    items[1].rangeCount = 2;
    items[1].vertexTextureCount = 1;
    items[2].flags = kGfxBatchItemNextPass | kGfxBatchItemBuffer;
    items[2].rangeCount = 1;
    items[2].buffer = itemBuffer;
    items[2].secondFragmentTextureCount = 1;
    // Items take ranges in order by their counts: item 0 gets range 0, item 1 gets ranges 1 and 2,
    // item 2 gets range 3. The vertex counts are 3, 6, 9 and 12, so a recorded count tells which
    // range was used.
    DrawBuffersRange ranges[4];
    for (int i = 0; i < 4; ++i)
        ranges[i].vertexCount = uint32_t(3 * (i + 1));
    // Handed out in the same way: 71 goes to item 0's fragment stage, 72 to item 1's vertex stage
    // and 73 to item 2's second fragment group. Bind points 0, 1 and 2 keep them apart.
    GfxTextureBinding textures[3];
    for (int i = 0; i < 3; ++i)
    {
        textures[i].texture = TextureID(71 + uint32_t(i));
        textures[i].bindPoint = i;
    }
    // Three 20-byte blocks, every byte of block k is k + 1.
    uint8_t data[60];
    for (int k = 0; k < 3; ++k)
        std::memset(data + 20 * k, k + 1, 20);
    GfxBatchList batch;
    batch.items = items;
    batch.itemCount = 3;
    batch.ranges = ranges;
    batch.rangeCount = 4;
    batch.textures = textures;
    batch.textureCount = 3;
    batch.passes = passes;
    batch.passCount = 3;
    batch.itemData = data;
    // Source blocks are packed 20 bytes apart, so item 2's data starts at byte 40. Once copied for
    // the GPU the blocks lie 64 bytes apart, which puts the same block at byte 128.
    batch.itemDataSize = 20;
    batch.itemReadSize = 32;
    // The first argument is the vertex slot and the second the fragment slot. The item data goes
    // to vertex slot 5 alone, the item buffer to vertex slot 6 and fragment slot 3.
    batch.dataSlots = GfxBatchSlotMask(5, -1);
    batch.bufferSlots = GfxBatchSlotMask(6, 3);
    metal->SetRasterState(metal->CreateRasterState(GfxRasterState()));
    metal->DrawBatchList(batch);

    MTLRenderCommandEncoder& encoder = Encoder();
    ASSERT_EQ(encoder.Draws().size(), 2u) << "the second item cannot draw";
    const MTLDrawRecord& first = encoder.Draws()[0];
    const MTLDrawRecord& last = encoder.Draws()[1];
    EXPECT_EQ(first.count, 3u);
    EXPECT_EQ(last.count, 12u) << "the skipped item's two ranges are passed over";
    EXPECT_NE(first.frontFacingWinding, last.frontFacingWinding) << "the winding flip follows the items";

    const MTLBoundBuffer& firstData = first.vertex.buffers[5];
    const MTLBoundBuffer& lastData = last.vertex.buffers[5];
    ASSERT_NE(firstData.buffer, nullptr);
    // One shared buffer with different offsets shows that the blocks come from a single
    // allocation. The skipped item still takes up its step, so block positions depend only on the
    // item's index.
    EXPECT_EQ(lastData.buffer, firstData.buffer);
    EXPECT_EQ(lastData.offset, firstData.offset + 128) << "the third item's block, two 64-byte steps on";
    const uint8_t* contents = static_cast<const uint8_t*>(firstData.buffer->contents());
    EXPECT_EQ(contents[firstData.offset], 1);
    // Byte 19 is the last of the 20-byte block, so checking it along with byte 0 shows that the
    // whole block was copied.
    EXPECT_EQ(contents[firstData.offset + 19], 1);
    EXPECT_EQ(contents[lastData.offset], 3);
    EXPECT_EQ(contents[lastData.offset + 19], 3);

    // The third item's buffer at both stages' slots, its textures after the skipped item's.
    const BufferMetal& buffer = *static_cast<BufferMetal*>(itemBuffer);
    EXPECT_EQ(last.vertex.buffers[6].buffer, buffer.GetStorage().buffer);
    EXPECT_EQ(last.fragment.buffers[3].buffer, buffer.GetStorage().buffer);
    // The first item lacks the buffer flag, so the slot that the third item fills later must still
    // be empty in its record.
    EXPECT_EQ(first.vertex.buffers[6].buffer, nullptr);
    EXPECT_EQ(first.fragment.textures[0], metal->GetTextureState().GetRecord(TextureID(71))->texture);
    EXPECT_EQ(last.vertex.textures[1], nullptr) << "the skipped item's vertex texture is not bound";
    EXPECT_EQ(last.fragment.textures[2], metal->GetTextureState().GetRecord(TextureID(73))->texture);
    EXPECT_EQ(Counter(kGfxStatDrawCalls), 2u);
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
}

// Lists that run out before their items do draw what they hold and read nothing past it.
TEST_F(MetalDrawTest, ABatchListShorterThanItsItemsDrawsOnlyWhatItHolds)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    GfxBatchPassRecord pass;
    pass.streams = &stream;
    pass.streamCount = 1;
    pass.declaration = declaration;
    GfxBatchItem items[3];
    items[0].flags = kGfxBatchItemNextPass;
    items[0].rangeCount = 1;
    // Asks for four textures while the list carries none, yet the item must still draw: missing
    // textures are left out and do not cancel the draw.
    items[0].fragmentTextureCount = 4;
    items[1].flags = kGfxBatchItemNextPass;  // names a pass record the list does not have
    items[1].rangeCount = 1;
    // Nothing is left for this item. Of the two ranges, item 0 uses the first and item 1 passes
    // over the second although it cannot draw, so the five asked for here find none and the total
    // stays at one draw.
    items[2].rangeCount = 5;
    DrawBuffersRange ranges[2];
    ranges[0].vertexCount = ranges[1].vertexCount = 3;
    GfxBatchList batch;
    batch.items = items;
    batch.itemCount = 3;
    batch.ranges = ranges;
    batch.rangeCount = 2;
    batch.passes = &pass;
    batch.passCount = 1;
    metal->DrawBatchList(batch);
    EXPECT_EQ(Encoder().Draws().size(), 1u);
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
}

// Random-write targets take effect at the next draw, at the fragment stage's index of
// each: a texture as its texture, a compute buffer at its buffer slot, marked as written
// by the GPU. A buffer deleted while still named binds nothing.
TEST_F(MetalDrawTest, RandomWriteTargetsAreBoundForTheFragmentStageAtTheNextDraw)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    DrawBuffersRange range;
    range.vertexCount = 3;
    const uint8_t pixels[16] = {};
    metal->GetTextureState().UploadTexture(TextureID(81), kTexDim2D, 4, pixels, sizeof(pixels), 8, 2, 2, 1, 1, false);
    GfxBuffer* written = Buffer(kGfxBufferTargetStructured, 64, 16, nullptr, ComputeBufferID(21));
    // Created without Buffer(), since this test deletes it itself and TearDown() would otherwise
    // delete it again.
    GfxBufferDesc goneDesc;
    goneDesc.size = 64;
    goneDesc.stride = 16;
    goneDesc.target = kGfxBufferTargetStructured;
    goneDesc.id = ComputeBufferID(22);
    GfxBuffer* gone = metal->CreateBuffer(goneDesc);
    metal->InitializeBuffer(gone, nullptr, 0);
    // The targets use different indices, 1, 3 and 5, so the records below can show that each index
    // reaches the matching texture or buffer slot of the fragment stage.
    metal->SetRandomWriteTarget(1, TextureID(81), 0);
    metal->SetRandomWriteTargetBuffer(3, written);
    metal->SetRandomWriteTargetBuffer(5, gone);
    // Deleted after it was named as a target and before the draw, so the device has to notice at
    // draw time that index 5 no longer refers to a live buffer.
    metal->DeleteBuffer(gone);
    ASSERT_TRUE(metal->HasRandomWriteTargets());
    metal->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);

    const std::vector<MTLDrawRecord>& draws = Encoder().Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].fragment.textures[1], metal->GetTextureState().GetRecord(TextureID(81))->texture);
    const BufferMetal& buffer = *static_cast<BufferMetal*>(written);
    EXPECT_EQ(draws[0].fragment.buffers[3].buffer, buffer.GetStorage().buffer);
    // The GPU may write the buffer during the draw, so its contents have to be treated as changing
    // until that work is done.
    EXPECT_TRUE(buffer.IsGpuWritePending());
    EXPECT_EQ(draws[0].fragment.buffers[5].buffer, nullptr) << "the deleted buffer";
    metal->ClearRandomWriteTargets();
    EXPECT_FALSE(metal->HasRandomWriteTargets());
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
}

// Instanced stereo doubles a draw's instances for the two eyes, except where only the left
// eye draws: the right one is hidden for the draw and needs no instances of its own. Only
// the right eye keeps the doubling, its left instances hidden by the zeroed matrices.
TEST_F(MetalDrawTest, InstancedStereoDoublesInstancesUnlessOnlyTheLeftEyeDraws)
{
    Start();
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    struct Case
    {
        const char* what;
        int eyes;
        uint32_t instanceCount;
        uint32_t drawnInstances;
    };
    // The eyes value works as a mask: 1 is left, 2 is right and 3 is both. The fourth row comes
    // after a draw for both eyes to show that doubling is decided anew for each draw, and its
    // instance count of 0 still becomes 1.
    const Case cases[] = {
        {"left eye only", 1, 1, 1},
        {"left eye only, three instances", 1, 3, 3},
        {"both eyes", 3, 1, 2},
        {"left eye only after both", 1, 0, 1},
        {"right eye only", 2, 3, 6},
    };
    // Stays on for the whole loop, so the changes in instance count come from the active eye
    // alone.
    metal->SetSinglePassStereo(kSinglePassStereoInstancing);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        metal->SetStereoActiveEye(c.eyes);
        DrawBuffersRange range;
        range.vertexCount = 3;
        range.instanceCount = c.instanceCount;
        metal->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        ASSERT_FALSE(Encoder().Draws().empty());
        EXPECT_EQ(Encoder().Draws().back().instanceCount, c.drawnInstances);
        EXPECT_TRUE(metal->GetStereoSupport().GetInstanceDoubling()) << "back on after the draw";
    }
    // Puts back both eyes before stereo is switched off, so neither setting lasts beyond this
    // test's draws.
    metal->SetStereoActiveEye(3);
    metal->SetSinglePassStereo(kSinglePassStereoNone);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

// Instanced stereo drawing one eye hides the other for the draw and shows it again after;
// draws that prepare and then cannot draw show it again too.
TEST_F(MetalDrawTest, DrawsThatCannotDrawPutBackTheHiddenEye)
{
    Start();
    GfxBatchItem item;
    item.flags = kGfxBatchItemNextPass;
    const uint8_t data[16] = {};
    GfxBatchList batch;
    batch.items = &item;
    // items points to a single item and data to a single block, so the call has to give up on the
    // allocation, 2^26 x 64 = 2^32 bytes, before it walks the list. Reading a second item would
    // run past both.
    batch.itemCount = 1u << 26;  // 2^26 blocks of 64 bytes: more than one allocation may hold
    batch.itemData = data;
    batch.itemDataSize = 16;
    batch.itemReadSize = 16;
    batch.dataSlots = GfxBatchSlotMask(5, -1);
    metal->SetSinglePassStereo(kSinglePassStereoInstancing);
    metal->SetStereoActiveEye(1);
    metal->DrawBatchList(batch);
    // Drawing for the left eye alone turns instance doubling off during the draw. Finding it on
    // again shows that the early exit also went through the restoring step.
    EXPECT_TRUE(metal->GetStereoSupport().GetInstanceDoubling()) << "the batch list";

    const uint32_t arguments[4] = {3, 1, 0, 0};
    // The returned pointer is not needed, as the draw finds the buffer by id 6 and the fixture
    // deletes it. The arguments describe an ordinary draw of 3 vertices and 1 instance, so it is
    // the tessellated program that stops the call.
    Buffer(kGfxBufferTargetIndirectArgs | kGfxBufferTargetRaw, sizeof(arguments), 4, arguments, ComputeBufferID(6));
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 16, nullptr);
    const VertexStreamSource stream{vertices, 16};
    GpuProgramMetal domain;
    BindPatchProgram(domain);
    metal->DrawBuffersIndirect(nullptr, 2, &stream, 1, kPrimitiveTriangles, declaration, ComputeBufferID(6), 0);
    EXPECT_TRUE(metal->GetStereoSupport().GetInstanceDoubling()) << "an indirect draw of a tessellated program";
    metal->SetStereoActiveEye(3);
    metal->SetSinglePassStereo(kSinglePassStereoNone);
    // Encoder() can be used here although nothing was drawn, because a render encoder was already
    // opened while the draws were being prepared.
    EXPECT_TRUE(Encoder().Draws().empty());
}

// A tessellated draw runs the vertex program's patch kernel first, on the compute command
// buffer: its outputs (control points, factors), its constants (patch count, control
// points) and then the streams as stage input, one thread per control point; the patch
// draw then reads the control points and factors the kernel wrote.
TEST_F(MetalDrawTest, TessellatedDrawsRunThePatchKernelBeforeThePatchDraw)
{
    Start();
    static const char kDomainSource[] = R"(struct ControlPoint { float4 position [[attribute(0)]]; };
struct PatchIn { patch_control_point<ControlPoint> points; };
[[patch(triangle, 3)]]
vertex float4 domain(PatchIn in [[stage_in]]) { return float4(0); }
kernel void patchKernel() {}
)";
    GpuProgramMetal domain;
    MetalProgramContext context{device.get(), true};
    ASSERT_TRUE(domain.CreateFromSource(context, 1, kDomainSource, sizeof(kDomainSource) - 1, "domain"));
    // The kernel is picked up from the same source as the domain function. Without it the draw
    // would be dropped, as the next test shows, and the checks below would have nothing to read.
    ASSERT_NE(domain.GetPatchKernel(), nullptr);
    domain.m_VertexInputs[0] = 0;
    GfxShaderProgramSet programs;
    programs.programs[1] = &domain;
    programs.programs[2] = &fragment;
    metal->SetShadersThreadable(programs, nullptr, nullptr);
    VertexChannelsInfo channels;
    // Three floats, 12 bytes per vertex. This gives the Float3 attribute format and the stride of
    // 12 expected in the kernel's stage input.
    channels.channels[0] = ChannelInfo{0, 0, uint8_t(kVertexFormatFloat), 3};
    VertexDeclaration* positions = metal->GetVertexDeclaration(channels);
    GfxBuffer* vertices = Buffer(kGfxBufferTargetVertex, 256, 12, nullptr);
    const VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    // 9 vertices make 3 patches of 3 control points. Two instances make the kernel's work two rows
    // of 9, and the patch draw 6 patches.
    range.vertexCount = 9;
    range.instanceCount = 2;
    metal->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, positions);

    const MTLCommandBufferRef& computeBuffer = metal->GetCommandState().GetComputeCommandBuffer();
    ASSERT_NE(computeBuffer, nullptr);
    ASSERT_FALSE(computeBuffer->Encoders().empty());
    // The command buffer keeps its encoders by base type, so the cast both checks that the last
    // one is a compute encoder and gives access to its dispatches.
    const auto* compute = dynamic_cast<const MTLComputeCommandEncoder*>(computeBuffer->Encoders().back().get());
    ASSERT_NE(compute, nullptr);
    ASSERT_EQ(compute->Dispatches().size(), 1u);
    const MTLDispatchRecord& dispatch = compute->Dispatches()[0];
    // Three patches of three control points, two instances; ten patches per threadgroup.
    EXPECT_EQ(dispatch.threadgroups.width, 1u);
    // The grid is one row per instance. A row has 9 control points and a threadgroup holds 10
    // patches x 3 = 30 threads, so one group across is enough, and two instances need two rows.
    EXPECT_EQ(dispatch.threadgroups.height, 2u);
    EXPECT_EQ(dispatch.threadsPerThreadgroup.width, 30u);
    EXPECT_EQ(dispatch.stageInRegion.size.width, 9u);
    EXPECT_EQ(dispatch.stageInRegion.size.height, 2u);
    ASSERT_TRUE(dispatch.pipeline->descriptor().hasStageInput);
    const MTLStageInputOutputDescriptor& input = dispatch.pipeline->descriptor().stageInputDescriptor;
    EXPECT_EQ(input.attributes[0].format, MTLVertexFormatFloat3);
    EXPECT_EQ(input.attributes[0].bufferIndex, 3u) << "after the control points, factors and constants";
    EXPECT_EQ(input.layouts[3].stride, 12u);
    // Stepping by the x position alone makes both instance rows read the same 9 vertices, while y
    // tells the instances apart.
    EXPECT_EQ(input.layouts[3].stepFunction, MTLStepFunctionThreadPositionInGridX);
    const MTLStageBindings& bound = dispatch.bindings;
    ASSERT_NE(bound.buffers[0].buffer, nullptr);
    ASSERT_NE(bound.buffers[1].buffer, nullptr);
    ASSERT_NE(bound.buffers[2].buffer, nullptr);
    // The constants sit somewhere inside a larger buffer, so the bound offset has to be added to
    // its start. The layout read here is a 4-byte patch count followed by a 2-byte control point
    // count.
    const uint8_t* constants = static_cast<const uint8_t*>(bound.buffers[2].buffer->contents()) + bound.buffers[2].offset;
    uint32_t patchCount = 0;
    uint16_t pointCount = 0;
    // memcpy reads the values without assuming that the address is aligned for them.
    std::memcpy(&patchCount, constants, 4);
    std::memcpy(&pointCount, constants + 4, 2);
    EXPECT_EQ(patchCount, 3u);
    EXPECT_EQ(pointCount, 3u);
    EXPECT_EQ(bound.buffers[3].buffer, static_cast<BufferMetal*>(vertices)->GetStorage().buffer);

    ASSERT_EQ(Encoder().Draws().size(), 1u);
    const MTLDrawRecord& draw = Encoder().Draws()[0];
    EXPECT_TRUE(draw.patches);
    EXPECT_EQ(draw.controlPointCount, 3u);
    EXPECT_EQ(draw.count, 6u) << "patches times instances";
    // Instances are folded into the patch count, because the kernel has already written separate
    // control points for each of them. Leaving the instance count at 2 would draw the patches
    // twice over.
    EXPECT_EQ(draw.instanceCount, 1u);
    EXPECT_EQ(draw.vertex.buffers[0].buffer, bound.buffers[0].buffer) << "the control points the kernel wrote";
    EXPECT_EQ(draw.vertex.buffers[0].offset, bound.buffers[0].offset);
    EXPECT_EQ(draw.tessellationFactorBuffer, bound.buffers[1].buffer);
    EXPECT_EQ(draw.tessellationFactorOffset, bound.buffers[1].offset);
    // The stride follows the ControlPoint struct, whose float4 takes 16 bytes, and not the 12-byte
    // vertices that feed the kernel.
    EXPECT_EQ(domain.GetControlPointStride(), 16u);

    // A procedural draw of six vertices is two patches.
    metal->DrawProcedural(kPrimitiveTriangles, 6, 1);
    ASSERT_EQ(Encoder().Draws().size(), 2u);
    EXPECT_TRUE(Encoder().Draws()[1].patches);
    EXPECT_EQ(Encoder().Draws()[1].count, 2u);

    // A range past the first vertex reads its own vertex count from the streams bound there.
    DrawBuffersRange later;
    // Starts at vertex 3 with 6 vertices, so 6 / 3 = 2 patches. The kernel's stage input must be 6
    // wide and begin 3 x 12 = 36 bytes into the stream, not cover the 9 vertices up to the range's
    // end.
    later.firstVertex = 3;
    later.vertexCount = 6;
    metal->DrawBuffers(nullptr, 2, &stream, 1, &later, 1, positions);
    // compute still points to the encoder of the first draw. All three dispatches are expected on
    // it, so later draws must go on using it and not open another.
    ASSERT_EQ(compute->Dispatches().size(), 3u) << "after the procedural draw's";
    EXPECT_EQ(compute->Dispatches()[2].stageInRegion.size.width, 6u);
    EXPECT_EQ(compute->Dispatches()[2].bindings.buffers[3].offset, static_cast<BufferMetal*>(vertices)->GetStorage().offset + 36) << "three vertices of 12 bytes further";
    ASSERT_EQ(Encoder().Draws().size(), 3u);
    EXPECT_EQ(Encoder().Draws()[2].count, 2u) << "two patches of three control points";
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
    // domain is a local of this test, so the device is given an empty program set before the
    // object goes away.
    metal->SetShadersThreadable(GfxShaderProgramSet(), nullptr, nullptr);
}

// A patch program without a patch kernel has no pre-pass to write its control points:
// nothing is drawn.
TEST_F(MetalDrawTest, ATessellatedDrawWithoutAPatchKernelDrawsNothing)
{
    Start();
    // Declares a quad patch but no kernel function, so the program compiles and GetPatchKernel()
    // returns null.
    static const char kDomainSource[] = "[[patch(quad, 4)]]\nvertex float4 domain() { return float4(0); }\n";
    GpuProgramMetal domain;
    MetalProgramContext context{device.get(), true};
    ASSERT_TRUE(domain.CreateFromSource(context, 1, kDomainSource, sizeof(kDomainSource) - 1, "domain"));
    ASSERT_EQ(domain.GetPatchKernel(), nullptr);
    GfxShaderProgramSet programs;
    programs.programs[1] = &domain;
    programs.programs[2] = &fragment;
    metal->SetShadersThreadable(programs, nullptr, nullptr);
    DrawBuffersRange range;
    // 8 vertices are two whole quads, so the vertex count gives no reason to skip the draw.
    range.vertexCount = 8;
    metal->DrawBuffers(nullptr, 2, nullptr, 0, &range, 1, declaration);
    EXPECT_TRUE(Encoder().Draws().empty());
    // No compute command buffer may be started either: the draw has to be turned down before any
    // pre-pass work begins.
    EXPECT_EQ(metal->GetCommandState().GetComputeCommandBuffer(), nullptr);
    metal->SetShadersThreadable(GfxShaderProgramSet(), nullptr, nullptr);
}

// Draw mode 1 draws the patches as lines, mode 2 draws them and then their lines over them
// with additive blending and depth always; both put the fill mode, wireframe, blend and
// depth states back.
TEST_F(MetalDrawTest, TessellationDrawModesDrawLinesOrALineOverlay)
{
    Start();
    GpuProgramMetal domain;
    BindPatchProgram(domain);
    GfxBlendState opaque;
    // The pointer is kept because the loop checks that this very state object is bound again after
    // each draw.
    const DeviceBlendState* blend = metal->CreateBlendState(opaque);
    const DeviceDepthState* depth = metal->CreateDepthState(GfxDepthState());
    metal->SetBlendState(blend);
    metal->SetDepthState(depth);
    metal->SetRasterState(metal->CreateRasterState(GfxRasterState()));
    RenderSurfaceMetal* depthSurface = static_cast<RenderSurfaceMetal*>(metal->AllocRenderSurface(false));
    surfaces.push_back(depthSurface);
    depthSurface->textureID = TextureID(301);
    depthSurface->width = depthSurface->scaledWidth = depthSurface->height = depthSurface->scaledHeight = 8;
    depthSurface->samples = 1;
    ASSERT_TRUE(metal->CreateDepthSurfacePlatform(depthSurface, 2));
    // Start() set up a colour target only. The same colour surface is bound again here together
    // with depth, so the render pass has a depth buffer for the depth states checked below.
    RenderTargetSetup setup;
    setup.color[0] = surfaces[0];
    setup.colorCount = 1;
    setup.depth = depthSurface;
    metal->SetRenderTargets(setup);
    DrawBuffersRange range;
    range.vertexCount = 3;
    // Opens the render encoder up front, because the loop reads Encoder() for its draw count
    // before the first draw is made.
    metal->EnsureRenderPass();
    struct Case
    {
        uint32_t mode;
        std::vector<MTLTriangleFillMode> fills;
    };
    // fills lists the expected draws in order, so its length is also the number of draws the mode
    // makes: one for modes 0 and 1, two for mode 2.
    const Case cases[] = {
        {0, {MTLTriangleFillModeFill}},
        {1, {MTLTriangleFillModeLines}},
        {2, {MTLTriangleFillModeFill, MTLTriangleFillModeLines}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        domain.SetTessellationDrawMode(c.mode);
        // Draws of earlier modes stay on the encoder, so this mode's records start at this index.
        const size_t before = Encoder().Draws().size();
        metal->DrawBuffers(nullptr, 2, nullptr, 0, &range, 1, declaration);
        ASSERT_EQ(Encoder().Draws().size(), before + c.fills.size());
        for (size_t i = 0; i < c.fills.size(); ++i)
        {
            const MTLDrawRecord& draw = Encoder().Draws()[before + i];
            EXPECT_TRUE(draw.patches);
            EXPECT_EQ(draw.triangleFillMode, c.fills[i]) << i;
        }
        if (c.mode == 2)
        {
            const MTLDrawRecord& overlay = Encoder().Draws().back();
            // A destination factor of one adds the lines to the colour already there. The filled
            // draw before it must still use the opaque pipeline, so the overlay's blending may not
            // leak into it.
            EXPECT_TRUE(overlay.pipeline->descriptor().colorAttachments[0].blendingEnabled);
            EXPECT_EQ(overlay.pipeline->descriptor().colorAttachments[0].destinationRGBBlendFactor, MTLBlendFactorOne);
            EXPECT_FALSE(Encoder().Draws()[before].pipeline->descriptor().colorAttachments[0].blendingEnabled);
            ASSERT_NE(overlay.depthStencil, nullptr);
            EXPECT_EQ(overlay.depthStencil->descriptor().depthCompareFunction, MTLCompareFunctionAlways);
            EXPECT_NE(Encoder().Draws()[before].depthStencil->descriptor().depthCompareFunction, MTLCompareFunctionAlways);
        }
        // Reads the encoder's current state and not a draw record, as the last record of modes 1
        // and 2 still says lines.
        EXPECT_EQ(Encoder().State().triangleFillMode, MTLTriangleFillModeFill) << "the fill mode is put back";
        EXPECT_FALSE(metal->GetWireframe());
        EXPECT_EQ(metal->GetBoundBlendState(), blend);
    }
    // The depth state of the next draw is the bound one again.
    domain.SetTessellationDrawMode(0);
    metal->DrawBuffers(nullptr, 2, nullptr, 0, &range, 1, declaration);
    // The first draw on the encoder was made in mode 0, so sharing its depth-stencil object shows
    // that the overlay's always-pass state was replaced for the next draw.
    EXPECT_EQ(Encoder().Draws().back().depthStencil, Encoder().Draws().front().depthStencil);
    EXPECT_TRUE(MetalValidationErrors().empty()) << MetalValidationErrors().front();
    metal->SetShadersThreadable(GfxShaderProgramSet(), nullptr, nullptr);
}
