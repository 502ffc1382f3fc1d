/*
 * Checks the descriptors made from pipe keys and the caching of pipelines in the vertex program.
 * The fixture supplies a working key and pass; each test changes a few fields and either inspects
 * a fresh descriptor or requests pipelines. Descriptor tests cover blending, coverage, vertex
 * layouts and tessellation. The cache tests count how often the builder callback runs, which shows
 * whether an answer came from the cache.
 */
#include "Runtime/GfxDevice/metal/MetalPipelineState.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Attributes 0 and 2 are what reflection reports for this function; the layout test relies on
// those indices.
const char kVertexSource[] = "struct In { float4 p [[attribute(0)]]; float2 uv [[attribute(2)]]; };\nvertex float4 vert(In in [[stage_in]]) { return in.p; }\n";
const char kFragmentSource[] = "fragment half4 frag() { return half4(0); }\n";

// The starting key has both programs, the identity remap, no declaration and no blend state; the
// pass has one BGRA8 target and a single sample. GoogleTest constructs a new fixture for every
// test, so changed vertex inputs, headers and cached pipelines don't carry over, and pipeline
// counts start from nothing.
class MetalPipelineTest : public MetalTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the programs below are compiled on its device.
        MetalTest::SetUp();
        MetalProgramContext context{device.get(), false};
        // The length leaves out the string's terminating zero, hence the - 1.
        ASSERT_TRUE(vertex.CreateFromSource(context, 1, kVertexSource, sizeof(kVertexSource) - 1, "vert"));
        ASSERT_TRUE(fragment.CreateFromSource(context, 2, kFragmentSource, sizeof(kFragmentSource) - 1, "frag"));
        key.vertexProgram = &vertex;
        key.fragmentProgram = &fragment;
        key.fragmentRemapKey = kMetalIdentityRemapKey;
        pass.colorCount = 1;
        pass.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
    }
    // Builds from the current key and pass on every call, so a test can change a field and
    // describe again. It uses EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    MTLRenderPipelineDescriptor Describe()
    {
        MTLRenderPipelineDescriptor descriptor;
        EXPECT_TRUE(MakeMetalRenderPipelineDescriptor(key, pass, descriptor));
        return descriptor;
    }

    GpuProgramMetal vertex, fragment;
    MetalPipeKey key;
    MetalPassSignature pass;
};
}

TEST_F(MetalPipelineTest, BlendEntriesOtherThanOpaqueEnableBlending)
{
    struct Case
    {
        const char* name;
        GfxBlendTargetState entry;
        MTLPixelFormat format;
        bool blending;
        uint32_t writeMask;
    };
    GfxBlendTargetState opaque;
    GfxBlendTargetState masked;
    // The factors and operations stay opaque, so the mask is the only reason for this entry to
    // leave the default path.
    masked.writeMask = 0;
    GfxBlendTargetState alpha;
    // Factors 5 and 10 select source alpha and one minus source alpha. Operation 4 is Max, the
    // last value passed through unchanged, and 20 lies beyond it and falls back to Add.
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    alpha.blendOp = 4;
    alpha.blendOpAlpha = 20;
    const Case cases[] = {
        {"opaque default", opaque, MTLPixelFormatBGRA8Unorm, false, 15},
        {"write mask 0 alone", masked, MTLPixelFormatBGRA8Unorm, true, 0},
        {"alpha blending", alpha, MTLPixelFormatRGBA16Float, true, 15},
        {"format that does not blend", alpha, MTLPixelFormatR32Uint, false, 15},
    };
    // Outlives the loop: the last case's state is described once more below.
    DeviceBlendState caseBlend;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind.
        caseBlend = DeviceBlendState();
        caseBlend.sourceState.renderTarget[0] = c.entry;
        key.blend = &caseBlend;
        pass.colorFormats[0] = uint16_t(c.format);
        // A new capture for each case, so that the message of one case cannot count for another.
        LogCapture log;
        MTLRenderPipelineDescriptor descriptor = Describe();
        const MTLRenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[0];
        EXPECT_EQ(descriptor.colorPixelFormats[0], c.format);
        EXPECT_EQ(attachment.blendingEnabled, c.blending);
        EXPECT_EQ(attachment.writeMask, c.writeMask);
        // Compares two booleans: the message must appear for the integer format and must be absent
        // for the others.
        EXPECT_EQ(log.ConsoleText().find("Metal: Blending not supported for format " + std::to_string(int(c.format)) + "\n") != std::string::npos,
            c.format == MTLPixelFormatR32Uint);
    }
    // The key and pass still hold the last case, alpha blending on R32Uint. The entry asks for
    // factor 5, yet the attachment shows the default One.
    EXPECT_EQ(Describe().colorAttachments[0].sourceRGBBlendFactor, MTLBlendFactorOne) << "an integer target keeps the defaults";
    pass.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
    DeviceBlendState blend;
    blend.sourceState.renderTarget[0] = alpha;
    key.blend = &blend;
    MTLRenderPipelineDescriptor blended = Describe();
    EXPECT_EQ(blended.colorAttachments[0].sourceRGBBlendFactor, MTLBlendFactorSourceAlpha);
    EXPECT_EQ(blended.colorAttachments[0].destinationRGBBlendFactor, MTLBlendFactorOneMinusSourceAlpha);
    EXPECT_EQ(blended.colorAttachments[0].rgbBlendOperation, MTLBlendOperationMax);
    EXPECT_EQ(blended.colorAttachments[0].alphaBlendOperation, MTLBlendOperationAdd) << "logical and advanced operations add";
}

TEST_F(MetalPipelineTest, AlphaToCoverageNeedsTwoSamplesAndTargetsShareEntryZero)
{
    DeviceBlendState blend;
    blend.sourceState.alphaToMask = true;
    // Mask 7 makes entry 0 differ from the opaque default, so its use by the second target can be
    // seen in the descriptor.
    blend.sourceState.renderTarget[0].writeMask = 7;
    key.blend = &blend;
    pass.colorCount = 2;
    pass.colorFormats[1] = MTLPixelFormatRGBA8Unorm;
    struct Case
    {
        uint8_t samples;
        bool coverage;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{4, true}})
    {
        pass.sampleCount = c.samples;
        EXPECT_EQ(Describe().alphaToCoverageEnabled, c.coverage) << int(c.samples);
    }
    EXPECT_EQ(Describe().colorAttachments[1].writeMask, 7u) << "entry 0 serves every target";
    // Target 1 now reads its own entry, which is still the opaque default, so blending stays off.
    blend.sourceState.separateMRTBlend = true;
    EXPECT_FALSE(Describe().colorAttachments[1].blendingEnabled);
    // The loop left the sample count at 4, so the missing blend state alone turns coverage off.
    key.blend = nullptr;
    EXPECT_FALSE(Describe().alphaToCoverageEnabled);
}

TEST_F(MetalPipelineTest, VertexLayoutsFollowTheDeclarationAndTheStrides)
{
    // Without a declaration the reflected attributes read one constant block.
    MTLRenderPipelineDescriptor constant = Describe();
    // The fixture's key has no declaration, so attributes 0 and 2 both read the 16-byte block in
    // buffer 0.
    EXPECT_TRUE(constant.vertexDescriptor.layouts[0].set);
    EXPECT_EQ(constant.vertexDescriptor.layouts[0].stride, 16u);
    EXPECT_EQ(constant.vertexDescriptor.layouts[0].stepFunction, MTLVertexStepFunctionConstant);
    EXPECT_TRUE(constant.vertexDescriptor.attributes[2].set);

    VertexChannelsInfo channels;
    // The values are stream, offset, format and dimension. Three streams are used so that each can
    // be given a different kind of stride below.
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    channels.channels[3] = ChannelInfo{1, 4, kVertexFormatUNorm8, 4};
    channels.channels[4] = ChannelInfo{2, 0, kVertexFormatFloat16, 2};
    VertexDeclarationMetal declaration(channels);
    // Maps channels to attribute indices: channel 3 feeds attribute 2 and channel 4 feeds
    // attribute 5. The expectations below are indexed by attribute, not by channel.
    vertex.m_VertexInputs[0] = 0;
    vertex.m_VertexInputs[3] = 2;
    vertex.m_VertexInputs[4] = 5;
    key.declaration = &declaration;
    // Stream n is read from buffer 4 + n, so streams 0, 1 and 2 land in buffers 4, 5 and 6.
    key.firstBufferIndex = 4;
    // One stream for each case: 12 is an ordinary per-vertex stride, 0 means constant data and 255
    // an unbound stream.
    key.strides[0] = 12;
    key.strides[1] = 0;
    key.strides[2] = 255;
    MTLRenderPipelineDescriptor laid = Describe();
    const MTLVertexDescriptor& vertexDescriptor = laid.vertexDescriptor;
    EXPECT_EQ(vertexDescriptor.attributes[0].format, MTLVertexFormatFloat3);
    EXPECT_EQ(vertexDescriptor.attributes[0].bufferIndex, 4u);
    EXPECT_EQ(vertexDescriptor.attributes[2].format, MTLVertexFormatUChar4Normalized);
    EXPECT_EQ(vertexDescriptor.attributes[2].offset, 4u);
    EXPECT_EQ(vertexDescriptor.attributes[2].bufferIndex, 5u);
    EXPECT_EQ(vertexDescriptor.attributes[5].format, MTLVertexFormatHalf2);
    // Buffer 0 belongs to the layout without a declaration and must not be set here.
    EXPECT_FALSE(vertexDescriptor.layouts[0].set);
    EXPECT_EQ(vertexDescriptor.layouts[4].stride, 12u);
    EXPECT_EQ(vertexDescriptor.layouts[4].stepFunction, MTLVertexStepFunctionPerVertex);
    EXPECT_EQ(vertexDescriptor.layouts[5].stride, 16u) << "stride 0: constant data";
    EXPECT_EQ(vertexDescriptor.layouts[5].stepFunction, MTLVertexStepFunctionConstant);
    EXPECT_EQ(vertexDescriptor.layouts[5].stepRate, 0u);
    EXPECT_FALSE(vertexDescriptor.layouts[6].set) << "stride 255: the stream is not bound";
}

TEST_F(MetalPipelineTest, TessellationFactorsAreCappedAtSixteen)
{
    MetalProgramHeader header;
    header.maxTessellationFactor = 64;
    header.tessellationPartitionMode = 2;
    header.tessellationWinding = 1;
    // The tessellation settings are read from the vertex program's header, not from the key; the
    // key only says that the pipeline is tessellated.
    vertex.SetHeader(header);
    key.tessellated = 1;
    MTLRenderPipelineDescriptor descriptor = Describe();
    EXPECT_EQ(descriptor.maxTessellationFactor, 16u);
    EXPECT_EQ(descriptor.tessellationPartitionMode, 2u);
    EXPECT_EQ(descriptor.tessellationOutputWindingOrder, 1u);
    EXPECT_FALSE(descriptor.tessellationFactorScaleEnabled);
}

// A tessellated pipeline's vertex function reads what the pre-pass wrote: control points
// packed at the first buffer index (each attribute aligned to its size), per-patch data at
// the next one; the vertex program learns both strides.
TEST_F(MetalPipelineTest, TessellatedPipelinesReadControlPointsAndPatchDataFromThePrePass)
{
    // The half2 with attribute index 1 is declared before the float4 with index 0, so the expected
    // offsets show that packing follows the order of declaration and not the attribute index.
    static const char kDomainSource[] = R"(struct ControlPoint { half2 uv [[attribute(1)]]; float4 position [[attribute(0)]]; half edge [[attribute(3)]]; };
struct PatchIn { patch_control_point<ControlPoint> points; float3 centre [[attribute(4)]]; };
[[patch(triangle, 3)]]
vertex float4 domain(PatchIn in [[stage_in]]) { return float4(0); }
)";
    GpuProgramMetal domain;
    MetalProgramContext context{device.get(), true};
    ASSERT_TRUE(domain.CreateFromSource(context, 1, kDomainSource, sizeof(kDomainSource) - 1, "domain"));
    key.vertexProgram = &domain;
    key.tessellated = 1;
    // Control points are expected in buffer 3 and per-patch data in buffer 4.
    key.firstBufferIndex = 3;
    const MTLRenderPipelineDescriptor descriptor = Describe();
    const MTLVertexDescriptor& input = descriptor.vertexDescriptor;
    // half2 at 0, float4 at 16 (aligned to 16), half at 32; 34 rounded up to 16.
    EXPECT_EQ(input.attributes[1].format, MTLVertexFormatHalf2);
    EXPECT_EQ(input.attributes[1].offset, 0u);
    EXPECT_EQ(input.attributes[0].format, MTLVertexFormatFloat4);
    EXPECT_EQ(input.attributes[0].offset, 16u);
    EXPECT_EQ(input.attributes[3].format, MTLVertexFormatHalf);
    EXPECT_EQ(input.attributes[3].offset, 32u);
    EXPECT_EQ(input.attributes[0].bufferIndex, 3u);
    EXPECT_EQ(input.layouts[3].stride, 48u);
    EXPECT_EQ(input.layouts[3].stepFunction, MTLVertexStepFunctionPerPatchControlPoint);
    EXPECT_EQ(input.attributes[4].format, MTLVertexFormatFloat3);
    EXPECT_EQ(input.attributes[4].bufferIndex, 4u);
    // The patch data is a single float3: it starts at 0, ends at 12, and 12 is already a multiple
    // of its own size.
    EXPECT_EQ(input.layouts[4].stride, 12u);
    EXPECT_EQ(input.layouts[4].stepFunction, MTLVertexStepFunctionPerPatch);
    // Nothing here sets the strides directly; they reached the program while Describe built the
    // descriptor.
    EXPECT_EQ(domain.GetControlPointStride(), 48u);
    EXPECT_EQ(domain.GetPatchDataStride(), 12u);
}

TEST_F(MetalPipelineTest, PipelinesAreMadeOncePerKeyAndFailuresStay)
{
    MTLRenderPipelineStateRef state = vertex.GetPipelineState(key, [&] { return CreateRenderPipelineState(*device, key, pass); });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->descriptor().vertexFunction->name(), "vert");
    EXPECT_EQ(state->descriptor().fragmentFunction->name(), "frag");
    int made = 0;
    // The builder would return null and raise the count, so getting the first state back with a
    // count of 0 shows that it never ran.
    EXPECT_EQ(vertex.GetPipelineState(key, [&] { ++made; return nullptr; }), state);
    EXPECT_EQ(made, 0);

    MetalPipeKey remapped = key;
    // Only the remap differs, which is enough to make a new key. The vertex program gains a second
    // pipeline and the fragment program a second function.
    remapped.fragmentRemapKey = 0x0123456701234576ull;
    EXPECT_NE(vertex.GetPipelineState(remapped, [&] { return CreateRenderPipelineState(*device, remapped, pass); }), nullptr);
    EXPECT_EQ(fragment.GetCachedFunctionCount(), 2u) << "the fragment function compiled for the second remap";

    // A sample count the device lacks: refused once, with a message, then answered from the cache.
    MetalPassSignature eight = pass;
    eight.sampleCount = 8;
    MetalPipeKey failing = key;
    // The sample count belongs to the pass and is not part of the key. Without a different pass
    // index the lookup would find the working pipeline made above and the failure would never be
    // tried.
    failing.passIndex = 1;
    LogCapture log;
    EXPECT_EQ(vertex.GetPipelineState(failing, [&] { return CreateRenderPipelineState(*device, failing, eight); }), nullptr);
    EXPECT_NE(log.ConsoleText().find("Metal: Error creating pipeline state (): newRenderPipelineStateWithDescriptor: sample count not supported\n"), std::string::npos)
        << log.ConsoleText();
    log.Clear();
    // The same failing key again: the builder is not called and no second message is printed, so
    // the null itself was cached.
    EXPECT_EQ(vertex.GetPipelineState(failing, [&] { ++made; return CreateRenderPipelineState(*device, failing, eight); }), nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(log.ConsoleText().empty());
    // The original key, the remapped one and the failed one; a cached failure counts as an entry.
    EXPECT_EQ(vertex.GetPipelineCount(), 3u);

    MetalPipeKey noFragment = key;
    // Calls the creation function directly, without the cache. The missing program is caught
    // before the device is asked for anything.
    noFragment.fragmentProgram = nullptr;
    EXPECT_EQ(CreateRenderPipelineState(*device, noFragment, pass), nullptr);
}

TEST_F(MetalPipelineTest, ThreadsShareOnePipelinePerKey)
{
    // Four threads ask for the same eight keys in different orders: each key is made once
    // and every thread gets the same pipeline for it.
    constexpr int kKeys = 8, kThreads = 4;
    // Atomic because the builder may run on any of the four threads.
    std::atomic<int> made{0};
    // Each thread writes only its own row, so the rows need no lock; the main thread reads them
    // after joining.
    MTLRenderPipelineStateRef seen[kThreads][kKeys];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
            {
                for (int i = 0; i < kKeys; ++i)
                {
                    // The step t + 1 gives each thread its own order, and the round shifts it.
                    // With t = 1, round 0 visits 0, 2, 4, 6 twice and round 1 visits 1, 3, 5, 7,
                    // so over 50 rounds every thread reaches all eight keys.
                    const int index = (i * (t + 1) + round) % kKeys;
                    MetalPipeKey k = key;
                    // The pass index alone tells the keys apart; the pipelines they describe are
                    // otherwise identical.
                    k.passIndex = uint16_t(index);
                    MTLRenderPipelineStateRef state = vertex.GetPipelineState(k, [&] {
                        ++made;
                        return CreateRenderPipelineState(*device, k, pass);
                    });
                    // The first answer for a key is remembered, and every later one must be the
                    // same object.
                    if (seen[t][index] == nullptr)
                        seen[t][index] = state;
                    else if (seen[t][index] != state)
                        ADD_FAILURE() << "key " << index << " changed its pipeline";
                }
            }
        });
    }
    // Joining makes the threads' writes to seen visible here before the checks read them.
    for (std::thread& thread : threads)
        thread.join();
    // The threads make 4 × 50 × 8 = 1600 requests in total, and only the first for each key may
    // reach the builder.
    EXPECT_EQ(made.load(), kKeys);
    EXPECT_EQ(vertex.GetPipelineCount(), size_t(kKeys));
    // Agreement within a thread was checked in the loop; this compares the threads with each
    // other, key by key.
    for (int i = 0; i < kKeys; ++i)
    {
        EXPECT_NE(seen[0][i], nullptr);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]);
    }
}
