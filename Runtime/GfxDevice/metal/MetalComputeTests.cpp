/*
 * Checks compute program creation, the pipeline map, random-write targets and indirect arguments
 * against the fixture's Metal device. Blobs are built in memory in the layout the loader expects,
 * and messages are read back through log captures, so a test can tell a refusal that is logged
 * from one answered silently out of the map. Each test has its own map or target set, which lets
 * it compare exact entry counts.
 */
#include "Runtime/GfxDevice/metal/MetalCompute.h"

#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Appends each word lowest byte first, whatever the host's order: 258 becomes 02 01 00 00. The
// source gets no terminating zero, so the words follow its last character directly.
std::vector<uint8_t> ComputeBlob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> blob(source.begin(), source.end());
    for (uint32_t word : {x, y, z})
    {
        for (int i = 0; i < 4; ++i)
            blob.push_back(uint8_t(word >> (8 * i)));
    }
    return blob;
}
const char kKernel[] = "kernel void computeMain(device uint* data [[buffer(0)]]) {}\n";
}

// Each failing blob stops creation one step later than the one before: size test, compilation,
// entry point lookup, pipeline creation. The last part takes a good blob through all of them.
TEST_F(MetalTest, ComputeProgramsComeFromTheirBlobs)
{
    MetalComputePipelines pipelines;
    struct Case
    {
        // Names the failing case in the trace, since all of them run through the same two
        // expectations.
        const char* name;
        std::vector<uint8_t> blob;
        const char* message;
    };
    // Three bytes cannot hold the 12 bytes of threadgroup size. The last case compiles and has a
    // computeMain, so only the pipeline step can refuse it; its message carries the error's
    // description and, on the next line, its failure reason.
    const Case cases[] = {
        {"short blob", {1, 2, 3}, "Metal: Failed to create compute library\n"},
        {"compile error", ComputeBlob("#error broken\n", 1, 1, 1), "Metal: Failed to create compute library\n"},
        {"no computeMain", ComputeBlob("kernel void other() {}\n", 1, 1, 1), "Metal: Failed to get shader entry point\n"},
        {"not a kernel", ComputeBlob("vertex float4 computeMain() {}\n", 1, 1, 1), "Metal: Error creating compute pipeline state: Compute pipeline function is not a kernel\ncomputeMain\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(CreateMetalComputeProgram(*device, pipelines, c.blob.data(), c.blob.size(), "Blur", true), nullptr);
        // Searches for the message instead of comparing the whole text, so further console output,
        // such as a compiler's, does not fail the case.
        EXPECT_NE(log.ConsoleText().find(c.message), std::string::npos) << log.ConsoleText();
    }

    LogCapture log;
    // Three different sizes, so words read in the wrong order would show. Their product, 64
    // threads, is expected to bring no message.
    const std::vector<uint8_t> blob = ComputeBlob(kKernel, 8, 4, 2);
    MetalComputeProgram* program = CreateMetalComputeProgram(*device, pipelines, blob.data(), blob.size(), "Blur", true);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->threadgroupSize[0], 8u);
    EXPECT_EQ(program->threadgroupSize[1], 4u);
    EXPECT_EQ(program->threadgroupSize[2], 2u);
    // The label comes from the name because debugLabels is true; it reaches the pipeline only if
    // it was set on the function first.
    EXPECT_EQ(program->pipeline->descriptor().label, "Blur");
    EXPECT_TRUE(log.ConsoleText().empty());
    DestroyMetalComputeProgram(pipelines, program);
}

TEST_F(MetalTest, ATooLargeThreadgroupIsReportedOnceAtCreation)
{
    MetalComputePipelines pipelines;
    // The kernel below asks for 32 x 16 x 1 = 512 threads, twice this limit.
    device->SetMaxThreadsPerThreadgroupForTests(256);
    const std::vector<uint8_t> blob = ComputeBlob(kKernel, 32, 16, 1);
    LogCapture log;
    MetalComputeProgram* program = CreateMetalComputeProgram(*device, pipelines, blob.data(), blob.size(), "Big", false);
    ASSERT_NE(program, nullptr) << "made all the same";
    // Compared whole, so a second report would fail here. The name appears although debugLabels is
    // false, since that flag only governs the function's label.
    EXPECT_EQ(log.ConsoleText(), "Metal: Compute shader (Big) has 512 threads in a threadgroup which is more than the supported max of 256 in this device\n");
    EXPECT_EQ(program->threadgroupSize[0], 32u);
    EXPECT_EQ(pipelines.Count(), 1u);
    DestroyMetalComputeProgram(pipelines, program);
    EXPECT_EQ(pipelines.Count(), 0u) << "the destroyed program's pipeline is gone";
    // The same blob is compiled into a new library and function, so creation after a destroy has
    // to add an entry again.
    MetalComputeProgram* again = CreateMetalComputeProgram(*device, pipelines, blob.data(), blob.size(), "Big", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pipelines.Count(), 1u);
    DestroyMetalComputeProgram(pipelines, again);
    // Destroying null does nothing.
    DestroyMetalComputeProgram(pipelines, nullptr);
}

TEST(MetalRandomWriteTargets, IndicesOutsideTheEightAreRefused)
{
    MetalRandomWriteTargets targets;
    EXPECT_FALSE(targets.Any());
    // Leaves gaps around indices 2 and 5, so the highest index is told apart from a count of
    // targets.
    targets.SetTexture(2, TextureID(7));
    targets.SetBuffer(5, 99);
    {
        // The capture covers just the two refused calls: 8 is the first index past the end and -1
        // the first before the start.
        LogCapture log;
        targets.SetTexture(8, TextureID(1));
        targets.SetBuffer(-1, 1);
        EXPECT_EQ(log.Count("Random write target index out of bounds"), 2);
    }
    // Still 5: the refused 8 did not raise it.
    EXPECT_EQ(targets.GetHighest(), 5);
    // Index 2 held a texture and lies below the highest, so this checks the replacement without
    // moving the highest index.
    targets.SetBuffer(2, 42);
    EXPECT_EQ(targets.GetTexture(2), TextureID()) << "a buffer replaces the texture at its index";
    EXPECT_EQ(targets.GetBuffer(2), 42u);
    targets.Clear();
    EXPECT_FALSE(targets.Any());
    EXPECT_EQ(targets.GetBuffer(5), 0u);
}

TEST(MetalDispatchArguments, ReadOnlyInsideTheBufferAndNotAllZero)
{
    // Five words are 20 bytes. The array is in host order while the reader takes little-endian
    // words, so the expected values hold on a little-endian host.
    const uint32_t words[5] = {0, 0, 0, 4, 2};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words);
    uint32_t groups[3];
    EXPECT_FALSE(ReadMetalDispatchArguments(bytes, sizeof(words), 0, groups)) << "all zero";
    // Bytes 8 to 19 are the last 12, words 0, 4 and 2: an exact fit, and a zero x count does not
    // make the arguments empty.
    EXPECT_TRUE(ReadMetalDispatchArguments(bytes, sizeof(words), 8, groups));
    EXPECT_EQ(groups[0], 0u);
    EXPECT_EQ(groups[1], 4u);
    EXPECT_EQ(groups[2], 2u);
    // Only 8 of the 12 bytes are left after offset 12.
    EXPECT_FALSE(ReadMetalDispatchArguments(bytes, sizeof(words), 12, groups)) << "past the end";
    // The offset is close to the largest size_t; adding 12 to it would wrap to 8 and seem to fit.
    EXPECT_FALSE(ReadMetalDispatchArguments(bytes, sizeof(words), size_t(-4), groups));
    EXPECT_FALSE(ReadMetalDispatchArguments(nullptr, 0, 0, groups));
}

// Kernels with stage input read vertices from their streams: one pipeline per function
// and layout, whose descriptor places each channel in its stream's buffer after the first
// slot, with the index buffer at the slot before it.
TEST_F(MetalTest, StageInputPipelinesFollowTheirLayout)
{
    NSErrorRef error;
    const MTLLibraryRef library = device->newLibraryWithSource("kernel void patchKernel() {}\n", MTLCompileOptions(), &error);
    ASSERT_NE(library, nullptr);
    const MTLFunctionRef kernel = library->newFunctionWithName("patchKernel");
    ASSERT_NE(kernel, nullptr);
    // Position (channel 0) as float3 at attribute 0 of stream 0; channel 3 as float2 at
    // offset 4 of stream 1, read at attribute 2.
    MetalComputePipelineKey key;
    // Mask 0x9 has bits 0 and 3 set. Channel 0 keeps the zero defaults for attribute, stream and
    // offset, so only its format is given.
    key.function = kernel;
    key.stageInput.channelMask = 0x9;
    key.stageInput.attributes[3] = 2;
    key.stageInput.streams[3] = 1;
    key.stageInput.offsets[3] = 4;
    key.stageInput.formats[0] = uint8_t(MTLVertexFormatFloat3);
    key.stageInput.formats[3] = uint8_t(MTLVertexFormatFloat2);
    // Puts stream 0 in buffer 5, stream 1 in buffer 6 and the index buffer in slot 4.
    key.stageInput.firstSlot = 5;
    key.stageInput.strides[0] = 12;
    key.stageInput.strides[1] = 0;

    struct Case
    {
        const char* name;
        uint8_t indexType;
        MTLStepFunction step;
        MTLIndexType metalIndexType;
        uint32_t indexBufferIndex;
    };
    // Without indices the descriptor keeps its default index type and slot 0, which the last row
    // expects.
    const Case cases[] = {
        {"16-bit indices", 2, MTLStepFunctionThreadPositionInGridXIndexed, MTLIndexTypeUInt16, 4},
        {"32-bit indices", 4, MTLStepFunctionThreadPositionInGridXIndexed, MTLIndexTypeUInt32, 4},
        {"no indices", 0, MTLStepFunctionThreadPositionInGridX, MTLIndexTypeUInt16, 0},
    };
    MetalComputePipelines pipelines;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MetalComputePipelineKey indexed = key;
        indexed.stageInput.indexType = c.indexType;
        const MTLComputePipelineStateRef state = pipelines.Get(*device, indexed);
        ASSERT_NE(state, nullptr);
        // The layout is part of the key, so the second request has to match it byte for byte to
        // find the first state.
        EXPECT_EQ(pipelines.Get(*device, indexed), state) << "made once";
        ASSERT_TRUE(state->descriptor().hasStageInput);
        const MTLStageInputOutputDescriptor& input = state->descriptor().stageInputDescriptor;
        EXPECT_EQ(input.attributes[0].format, MTLVertexFormatFloat3);
        EXPECT_EQ(input.attributes[0].bufferIndex, 5u);
        EXPECT_EQ(input.attributes[2].format, MTLVertexFormatFloat2);
        EXPECT_EQ(input.attributes[2].offset, 4u);
        EXPECT_EQ(input.attributes[2].bufferIndex, 6u);
        // Attribute 1 is read by neither channel and must stay unset, as must the layout of buffer
        // 7 below.
        EXPECT_FALSE(input.attributes[1].set);
        EXPECT_EQ(input.layouts[5].stride, 12u);
        EXPECT_EQ(input.layouts[5].stepFunction, c.step);
        EXPECT_EQ(input.layouts[5].stepRate, 1u);
        EXPECT_EQ(input.layouts[6].stride, 16u) << "stride 0 reads 16 bytes of constant data";
        EXPECT_EQ(input.layouts[6].stepFunction, MTLStepFunctionConstant);
        EXPECT_EQ(input.layouts[6].stepRate, 0u);
        EXPECT_FALSE(input.layouts[7].set);
        EXPECT_EQ(input.indexType, c.metalIndexType);
        EXPECT_EQ(input.indexBufferIndex, c.indexBufferIndex);
    }
    // The three keys share one function and differ only in index type, which is enough for
    // separate entries.
    EXPECT_EQ(pipelines.Count(), 3u);
    const MTLComputePipelineStateRef plain = pipelines.Get(*device, kernel);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->descriptor().hasStageInput);
    EXPECT_EQ(pipelines.Count(), 4u) << "the function without stage input is a pipeline of its own";

    // A stream a channel reads but that is not bound leaves its attribute without a layout:
    // Metal refuses the pipeline once, and the refusal is kept.
    MetalComputePipelineKey unbound = key;
    // Channel 3 still reads stream 1, so attribute 2 points at buffer 6 while no layout is made
    // for it.
    unbound.stageInput.strides[1] = 255;
    LogCapture log;
    EXPECT_EQ(pipelines.Get(*device, unbound), nullptr);
    EXPECT_NE(log.ConsoleText().find("Metal: Error creating compute pipeline state: Stage input attribute 2 reads a buffer without a layout"), std::string::npos)
        << log.ConsoleText();
    // A fresh capture shows that the second request is answered from the map without a message.
    LogCapture again;
    EXPECT_EQ(pipelines.Get(*device, unbound), nullptr);
    EXPECT_TRUE(again.ConsoleText().empty());

    // The map held five entries: three indexed variants, the plain one and the refusal kept as
    // null. All share the function, so erasing by function would have emptied it.
    pipelines.Erase(plain);
    EXPECT_EQ(pipelines.Count(), 4u) << "the other entries hold other states";
}
