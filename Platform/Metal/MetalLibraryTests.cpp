/*
 * Runs shader text through the device's library reader and checks what comes back: function names,
 * types, patch data, attribute indices, errors and pipeline checks. Each test gets a device,
 * compiles one or more sources into libraries, then looks functions up by name. The last test goes
 * one step further and puts a looked-up function in a pipeline descriptor, which the device
 * compares with the vertex layout. Pointers that later lines dereference are mostly guarded with
 * ASSERT, so a failed compile ends the test there.
 */
#include <gtest/gtest.h>

#include "Platform/Metal/Metal.h"

namespace
{
// Shared by two tests below. The attribute indices 0 and 3 leave a gap, so a result holding
// positions (0, 1) cannot pass for one holding indices. Both vertex functions take VertexIn, and
// neither reads uv in its body, yet both are expected to report two attributes: the struct's
// declaration counts, not its use.
const char kShaders[] = R"(#include <metal_stdlib>
using namespace metal;
struct VertexIn { float4 position [[attribute(0)]]; float2 uv [[attribute(3)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut vert(VertexIn in [[stage_in]]) { VertexOut out; out.position = in.position; return out; }
fragment half4 frag(VertexOut in [[stage_in]]) { return half4(1.0h); }
kernel void clearBuffer(device uint* data [[buffer(0)]], uint id [[thread_position_in_grid]]) { data[id] = 0; }
[[patch(triangle, 3)]]
vertex VertexOut domain(VertexIn in [[stage_in]]) { VertexOut out; return out; }
)";
}

TEST(MetalLibrary, TheReaderFindsFunctionsPatchesAndAttributes)
{
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    NSErrorRef error;
    MTLCompileOptions options;
    options.fastMathEnabled = false;
    MTLLibraryRef library = device->newLibraryWithSource(kShaders, options, &error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_FALSE(library->Options().fastMathEnabled);
    // Names are compared in the order of the text, and the structs must not appear among them.
    EXPECT_EQ(library->functionNames(), (std::vector<std::string>{"vert", "frag", "clearBuffer", "domain"}));

    struct Case
    {
        const char* name;
        MTLFunctionType type;
        MTLPatchType patch;
        int32_t controlPoints;
        // Expected size of vertexAttributes(). It is 0 for frag although frag has a stage_in
        // parameter, because VertexOut has no attribute(n) field.
        size_t attributes;
    };
    const Case cases[] = {
        {"vert", MTLFunctionTypeVertex, MTLPatchTypeNone, 0, 2},
        {"frag", MTLFunctionTypeFragment, MTLPatchTypeNone, 0, 0},
        {"clearBuffer", MTLFunctionTypeKernel, MTLPatchTypeNone, 0, 0},
        {"domain", MTLFunctionTypeVertex, MTLPatchTypeTriangle, 3, 2},
    };
    for (const Case& c : cases)
    {
        // Adds the function's name to a failure message, since the checks in the loop share the
        // same lines for all four cases.
        SCOPED_TRACE(c.name);
        MTLFunctionRef function = library->newFunctionWithName(c.name);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->functionType(), c.type);
        EXPECT_EQ(function->patchType(), c.patch);
        EXPECT_EQ(function->patchControlPointCount(), c.controlPoints);
        EXPECT_EQ(function->vertexAttributes().size(), c.attributes);
    }
    EXPECT_EQ(library->newFunctionWithName("VertexOut"), nullptr) << "a struct is no function";
    EXPECT_EQ(library->newFunctionWithName("missing"), nullptr);
    // The values are the numbers written in attribute(n), not positions in the struct.
    EXPECT_EQ(library->newFunctionWithName("vert")->vertexAttributes(), (std::vector<uint32_t>{0, 3}));
}

// A post-tessellation vertex function reads its control points and its patch's own data
// as stage input: fields of the struct named in patch_control_point<...> per control
// point, the other attribute fields per patch.
TEST(MetalLibrary, PatchFunctionsReadControlPointAndPatchAttributes)
{
    static const char kPatchShader[] = R"(struct ControlPoint { float4 position [[attribute(0)]]; half2 uv [[attribute(4)]]; };
struct PatchIn { patch_control_point<ControlPoint> controlPoints; float edge [[attribute(2)]]; uint3 id [[attribute(5)]]; };
[[patch(quad, 4)]]
vertex float4 domain(PatchIn patchIn [[stage_in]]) { return float4(0); }
vertex float4 plain(float4 p [[attribute(1)]]) { return p; }
)";
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    NSErrorRef error;
    MTLLibraryRef library = device->newLibraryWithSource(kPatchShader, MTLCompileOptions(), &error);
    ASSERT_NE(library, nullptr);
    const std::vector<MTLAttribute> attributes = library->newFunctionWithName("domain")->stageInputAttributes();
    struct Expected
    {
        uint32_t index;
        MTLDataType type;
        bool controlPoint;
    };
    // Compared position by position, so order matters: the two control point fields come first,
    // then the entries that are not control point data.
    const Expected expected[] = {
        {0, MTLDataTypeFloat4, true}, {4, MTLDataTypeHalf2, true}, {2, MTLDataTypeFloat, false}, {5, MTLDataTypeUInt3, false}, {1, MTLDataTypeFloat4, false}};
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(attributes.size(), std::size(expected));
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(attributes[i].attributeIndex, expected[i].index);
        EXPECT_EQ(attributes[i].attributeType, expected[i].type);
        EXPECT_EQ(attributes[i].patchControlPointData, expected[i].controlPoint);
        // The two flags are opposites: an attribute belongs to a control point or to the patch,
        // not to both.
        EXPECT_EQ(attributes[i].patchData, !expected[i].controlPoint);
    }
    EXPECT_TRUE(library->newFunctionWithName("plain")->stageInputAttributes().empty()) << "only patch functions have stage input here";
}

TEST(MetalLibrary, ErrorLinesFailTheCompileAndWarningsStillMakeALibrary)
{
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    NSErrorRef error;
    // The function after the #error line is well formed, so the null result comes from that line
    // alone.
    EXPECT_EQ(device->newLibraryWithSource("#error no such type\nvertex float4 v() {}", MTLCompileOptions(), &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().find("no such type"), std::string::npos);

    // The spaces before #warning are part of the test: an indented directive still has to be
    // recognised.
    MTLLibraryRef warned = device->newLibraryWithSource("  #warning unused variable\nfragment half4 f() {}", MTLCompileOptions(), &error);
    ASSERT_NE(warned, nullptr);
    // A non-null error does not mean failure here, since a warning fills it beside a usable
    // library. Callers have to test the library pointer instead.
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().find("unused variable"), std::string::npos);
    EXPECT_NE(warned->newFunctionWithName("f"), nullptr);

    MTLLibraryRef empty = device->newLibraryWithSource("", MTLCompileOptions(), &error);
    ASSERT_NE(empty, nullptr) << "an empty text is an empty library";
    // The variable still held the warning from the call before, so this also shows that a compile
    // without messages resets it to null.
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(empty->functionNames().empty());
    // Three compiles were requested above, so the expected 3 includes the one that returned null.
    EXPECT_EQ(device->LibrariesCompiled(), 3u);
}

TEST(MetalLibrary, PipelinesAreCheckedAgainstTheVertexFunction)
{
    // Refused pipelines may leave recorded validation errors. Clearing at both ends keeps this
    // test's results apart from its neighbours'.
    MetalClearValidationErrors();
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    MTLLibraryRef library = device->newLibraryWithSource(kShaders, MTLCompileOptions(), nullptr);
    ASSERT_NE(library, nullptr);
    MTLRenderPipelineDescriptor descriptor;
    descriptor.colorPixelFormats[0] = MTLPixelFormatBGRA8Unorm;
    descriptor.vertexFunction = library->newFunctionWithName("vert");
    // A stride of 16 bytes is one float4, the format of attribute 0 set up next.
    descriptor.vertexDescriptor.layouts[0] = MTLVertexBufferLayoutDescriptor{true, 16, MTLVertexStepFunctionPerVertex, 1};
    descriptor.vertexDescriptor.attributes[0] = MTLVertexAttributeDescriptor{true, MTLVertexFormatFloat4, 0, 0};
    NSErrorRef error;
    EXPECT_EQ(device->newRenderPipelineStateWithDescriptor(descriptor, &error), nullptr) << "attribute 3 is read but not described";
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().find("vertex attribute 3"), std::string::npos);

    // Attribute 3 is now described, but it points at buffer 1 while only layouts[0] is set, so the
    // refusal moves from the attribute to its buffer.
    descriptor.vertexDescriptor.attributes[3] = MTLVertexAttributeDescriptor{true, MTLVertexFormatFloat2, 16, 1};
    EXPECT_EQ(device->newRenderPipelineStateWithDescriptor(descriptor, &error), nullptr) << "buffer 1 has no layout";
    // Only the buffer index changes between the refused call and the accepted one, which ties the
    // refusal to the missing layout.
    descriptor.vertexDescriptor.attributes[3].bufferIndex = 0;
    EXPECT_NE(device->newRenderPipelineStateWithDescriptor(descriptor, &error), nullptr);
    EXPECT_EQ(error, nullptr);
    // The descriptor passed a moment ago with the default factor of 16, so 64 is the sole cause of
    // this refusal.
    descriptor.maxTessellationFactor = 64;
    EXPECT_EQ(device->newRenderPipelineStateWithDescriptor(descriptor, &error), nullptr);
    MetalClearValidationErrors();
}
