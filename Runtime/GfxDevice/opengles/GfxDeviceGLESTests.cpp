// The OpenGL ES device: its tables without GL, and its slots on a real OpenGL ES context
// (Mesa's software rasteriser without a display), checked by reading pixels and buffers
// back. The context tests skip when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESTestPropertyIds.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The renderer asks for a level and the selected API number can lower it but not raise it: the ES
// 3 renderer with 3 gets ES 3.0, with 5 the AEP level, while the ES 2 renderer with 3 stays at ES
// 2.0. Numbers without a level of their own here (0 and 6) leave the renderer's full level. The
// desktop renderer keeps 4.5 with 3 selected, and a renderer that is not OpenGL gets no level.
TEST(GfxDeviceGLESTables, RendererAndSelectedApiChooseTheContextLevel)
{
    struct Case { int renderer; int selectedApi; GLContextLevel level; };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 3, kGLContextLevelES30}, {kGfxRendererOpenGLES3x, 2, kGLContextLevelES20},
        {kGfxRendererOpenGLES3x, 4, kGLContextLevelES31}, {kGfxRendererOpenGLES3x, 5, kGLContextLevelES31AEP},
        {kGfxRendererOpenGLES3x, 0, kGLContextLevelES31AEP}, {kGfxRendererOpenGLES3x, 6, kGLContextLevelES31AEP},
        {kGfxRendererOpenGLES20, 3, kGLContextLevelES20}, {kGfxRendererOpenGLCore, 3, kGLContextLevelGL45},
        {kGfxRendererMetal, 3, kGLContextLevelNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextLevelOfSelectedAPI(c.selectedApi, RequestedContextLevelOfRenderer(c.renderer)), c.level) << c.renderer << " " << c.selectedApi;
    // The way back from a level to a renderer. The second argument is the answer for a level that
    // belongs to no OpenGL renderer, so the None case returns the 8 it was given while the other
    // calls ignore theirs.
    EXPECT_EQ(RendererOfContextLevel(kGLContextLevelES20, 11), kGfxRendererOpenGLES20);
    EXPECT_EQ(RendererOfContextLevel(kGLContextLevelES31AEP, 8), kGfxRendererOpenGLES3x);
    EXPECT_EQ(RendererOfContextLevel(kGLContextLevelGL33, 8), kGfxRendererOpenGLCore);
    EXPECT_EQ(RendererOfContextLevel(kGLContextLevelNone, 8), 8);
    // The names are found by the level's number and begin with a space of their own. Text built
    // around them shows two spaces when it adds another, as the creation log does.
    EXPECT_STREQ(GetContextLevelName(2, false), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetContextLevelName(2, true), " <OpenGL ES 3.0 (no extensions)>");
    EXPECT_STREQ(GetContextLevelName(0, false), " <OpenGL>");
    EXPECT_STREQ(GetContextLevelName(12, false), " <OpenGL 4.5>");
}

TEST(GfxDeviceGLESTables, RenderTextureFormatsTakeTheirSRGBFormOnlyWhereOneExists)
{
    struct Case { int renderTextureFormat; bool srgb; GraphicsFormat format; };
    // The flag picks between two forms where a format has both: 0 gives 4 with it and 8 without,
    // 20 gives 57 and 59. For 2 the flag is set and the answer is still 48, which other tests here
    // use as a half-float format. Numbers without a format, 29 and -1, answer 0, and -1 must not
    // index a table.
    const Case cases[] = {{20, true, 57}, {20, false, 59}, {2, true, 48}, {0, true, 4}, {0, false, 8}, {26, true, 85}, {28, false, 21}, {29, false, 0}, {-1, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsFormatOfRenderTextureFormatGLES(c.renderTextureFormat, c.srgb), c.format) << c.renderTextureFormat;
}

TEST(GfxDeviceGLESTables, PrimitivesCountedPerTopology)
{
    // `n` is a vertex count and incomplete primitives are dropped: 7 vertices make 2 triangles,
    // and 9 make 2 quads, counted as 4 triangles. Strips need a check before subtracting, because
    // the count is unsigned: 1 - 2 for a triangle strip or 0 - 1 for a line strip would wrap to a
    // huge number instead of giving 0. An unknown topology counts 0.
    struct Case { int topology; uint32_t n; uint32_t primitives; };
    const Case cases[] = {{kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 1, 0}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveQuads, 9, 4},
        {kPrimitiveLines, 5, 2}, {kPrimitiveLineStrip, 7, 6}, {kPrimitiveLineStrip, 0, 0}, {kPrimitivePoints, 3, 3}, {9, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CountPrimitivesGLES(c.topology, c.n), c.primitives) << c.topology << " " << c.n;
}

TEST(GfxDeviceGLESTables, BoneCapacityGrowsInStepsOfEight)
{
    struct Case { int bones; int capacity; };
    // The values sit on both sides of a step: 72 is its own capacity and 73 goes on to 80. A
    // skeleton that changes by a few bones therefore keeps its capacity, and with it the way its
    // bones are stored.
    const Case cases[] = {{1, 8}, {8, 8}, {70, 72}, {72, 72}, {73, 80}};
    for (const Case& c : cases)
        EXPECT_EQ(TFBoneCapacity(c.bones), c.capacity) << c.bones;
}

// --- Counting entry points --------------------------------------------------------------------

struct DeviceGLCounts
{
    // SetUp assigns a fresh struct, so counts start at zero in each test. The `last` fields keep
    // the arguments of the latest call alone, so a test has to look at them before the next call
    // it makes.
    int memoryBarriers = 0;
    GLbitfield lastBarrier = 0;
    int polygonOffsets = 0;
    float lastOffsetFactor = 0, lastOffsetUnits = 0;
    int uniform4 = 0;
    int draws = 0;
    // A plain array draw stores 1 here, so a test can check the instance count without knowing
    // which of the two entry points the device took.
    int lastInstances = 0;
    int lastFirst = 0;
};
// The counters are global because a GL entry point is a bare function pointer and has no argument
// through which a test object could be passed.
DeviceGLCounts s_DeviceCounts;
// The real entry points, to which the counting ones forward. Each must be stored before its
// counting function is put in the device's table; otherwise the call would go through a null
// pointer or back into the counter itself.
PFNGLMEMORYBARRIERPROC s_DeviceRealMemoryBarrier;
PFNGLPOLYGONOFFSETPROC s_DeviceRealPolygonOffset;
PFNGLUNIFORM4FVPROC s_DeviceRealUniform4fv;
PFNGLDRAWARRAYSPROC s_DeviceRealDrawArrays;
PFNGLDRAWARRAYSINSTANCEDPROC s_DeviceRealDrawArraysInstanced;

// Counts and then makes the real call, so GL behaves as usual and a test can check buffers and
// pixels along with the counts. `GL_APIENTRY` has to match the pointer type, since the function
// stands in for a driver entry point.
void GL_APIENTRY DeviceCountingMemoryBarrier(GLbitfield bits)
{
    ++s_DeviceCounts.memoryBarriers;
    s_DeviceCounts.lastBarrier = bits;
    s_DeviceRealMemoryBarrier(bits);
}
void GL_APIENTRY DeviceCountingPolygonOffset(GLfloat factor, GLfloat units)
{
    ++s_DeviceCounts.polygonOffsets;
    s_DeviceCounts.lastOffsetFactor = factor;
    s_DeviceCounts.lastOffsetUnits = units;
    s_DeviceRealPolygonOffset(factor, units);
}
// One call counts as one however many vectors it carries: a whole `vec4` array uploaded at once
// adds 1, not its length.
void GL_APIENTRY DeviceCountingUniform4fv(GLint location, GLsizei count, const GLfloat* values)
{
    ++s_DeviceCounts.uniform4;
    s_DeviceRealUniform4fv(location, count, values);
}
// The first vertex is recorded as GL receives it. It differs from the range's own first vertex
// when the device adds the base vertex to it.
void GL_APIENTRY DeviceCountingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++s_DeviceCounts.draws;
    s_DeviceCounts.lastInstances = 1;
    s_DeviceCounts.lastFirst = first;
    s_DeviceRealDrawArrays(mode, first, count);
}
void GL_APIENTRY DeviceCountingDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    ++s_DeviceCounts.draws;
    s_DeviceCounts.lastInstances = instances;
    s_DeviceCounts.lastFirst = first;
    s_DeviceRealDrawArraysInstanced(mode, first, count, instances);
}

// Counts the device's array draws and their instances while it lives.
struct DrawCountingScope
{
    // Saves the table's pointers before replacing them. Two of these scopes must not overlap: the
    // second would save the counting functions as the real ones, and the first draw would then
    // call itself without end. Indexed draws use other entry points and are not counted.
    explicit DrawCountingScope(ApiLayerGLES& api) : m_Api(api)
    {
        s_DeviceRealDrawArrays = api.glDrawArrays;
        s_DeviceRealDrawArraysInstanced = api.glDrawArraysInstanced;
        api.glDrawArrays = DeviceCountingDrawArrays;
        api.glDrawArraysInstanced = DeviceCountingDrawArraysInstanced;
    }
    // Puts the pointers back while the device still exists: a scope that is a local of the test
    // body ends before TearDown deletes the device and its table.
    ~DrawCountingScope()
    {
        m_Api.glDrawArrays = s_DeviceRealDrawArrays;
        m_Api.glDrawArraysInstanced = s_DeviceRealDrawArraysInstanced;
    }
    ApiLayerGLES& m_Api;
};

// Read through a plain function because the services table holds function pointers. SetUp
// overwrites the value before it creates the device, so a change made in a test body has no effect
// on the device already there.
int s_DeviceSelectedApi = 3;
int DeviceSelectedApi() { return s_DeviceSelectedApi; }

// --- The device on a real context -----------------------------------------------------------

struct SkinTriangleGLES;

// Each test gets its own device with freshly reset capabilities, services and counters. The order
// is strict in both directions: global services come before the device that asks them, and what
// the device made is released before the device, which goes before the tables it used are reset.
class GfxDeviceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but googletest still calls TearDown.
        // TearDown therefore has to cope with a null `device` and empty lists.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the device tests that need one";
        // Several tests change capabilities, such as the attribute and texture unit limits or base
        // vertex support, and leave them changed. These resets keep one test's limits out of the
        // next test's device.
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        s_PropertyIds.clear();
        // The services are filled in after their reset and before the device exists: creation asks
        // for the selected API, and the names it returns must come from the test's own id table.
        GetGfxDeviceServices().getPropertyNameID = PropertyId;
        GetGfxDeviceServices().getSelectedRenderingAPI = DeviceSelectedApi;
        InitBuiltinShaderParamNames();
        // With the ES 3 renderer asked for below, 5 leads to the ES 3.1 AEP level. The creation
        // test finds that level in the log.
        s_DeviceSelectedApi = 5;
        {
            // The capture covers creation alone, and its text is kept for the one test that checks
            // it. The block ends the capture before the rest of SetUp runs.
            LogCapture creation;
            device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
            creationLog = creation.ConsoleText();
        }
        // A fatal failure in SetUp also keeps googletest from running the body, so tests can use
        // `device` without a check of their own.
        ASSERT_NE(device, nullptr);
        SetRealGfxDevice(device);
        InstallGlslGpuProgramFactory();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The program type that MakeProgram passes on creation. It is put in the list of types the
        // device supports, which is one entry long here.
        caps.gpuProgramTypes[0] = 4;
        caps.gpuProgramTypeCount = 1;
        s_DeviceCounts = DeviceGLCounts();
    }
    void TearDown() override
    {
        // Buffers and surfaces are released through the device that made them, so this has to come
        // before its deletion. A test that releases one of them itself must also take it off the
        // list, or it would be released a second time here.
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        for (RenderSurfaceHandle& surface : surfaces)
            device->DestroyRenderSurface(surface);
        buffers.clear();
        surfaces.clear();
        SetGlslGpuProgramFactory(nullptr);
        SetGLESContextLossHooks(GLESContextLossHooks());
        // The global pointer is cleared before the device is deleted, so that nothing reaches a
        // deleted object through it in between.
        SetRealGfxDevice(nullptr);
        // `device` may already be null, after a skip or in a test that deletes the device itself.
        // Deleting null does nothing, but such a test must leave both lists empty because the
        // loops above go through the pointer.
        delete device;
        device = nullptr;
        CleanupBuiltinShaderParamNames();
        SetCurrentNativeContextFunc(nullptr);
        ResetGfxDeviceServices();
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
        ClearCurrentContext();
    }

    ApiLayerGLES& Api() { return device->GetApi(); }

    // Without a texture the surface gets an empty id and is backed by a renderbuffer, which
    // programs cannot sample. The handle goes on the list for TearDown and the caller receives the
    // bare surface; wrap it in a handle again for calls that want one.
    RenderSurfaceBase* MakeColorTarget(int size, GraphicsFormat format = 8, int samples = 1, bool withTexture = true)
    {
        const TextureID id = withTexture ? device->CreateTextureID() : TextureID();
        RenderSurfaceHandle surface = device->CreateRenderColorSurface(id, size, size, samples, 1, kTexDim2D, format, 0);
        surfaces.push_back(surface);
        return surface.object;
    }
    // Binds level 0 with a viewport over the whole target. The size comes from the colour surface,
    // or from the depth surface when there is none, so at least one of the two must be given.
    void BindTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr, uint32_t flags = 0)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.depth = depth;
        setup.flags = flags;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, color != nullptr ? color->width : depth->width, color != nullptr ? color->height : depth->height});
    }
    // Reads the target that is bound now, with rows packed tightly: pixel (x, y) starts at byte (y
    // * size + x) * 4, and (0, 0) is the corner at clip position (-1, -1). The 0xCD filling keeps
    // a readback that wrote nothing from passing for black.
    std::vector<uint8_t> ReadRGBA(int size)
    {
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, 0xCD);
        ImageReference image(size, size, size * 4, 4, pixels.data());
        EXPECT_TRUE(device->ReadPixelsIntoImage(image, 0, 0, size, size));
        return pixels;
    }
    // The list takes the buffer, so tests leave its deletion to TearDown. A non-zero `id` is for
    // tests that bind the buffer by number; the compute resource list finds its buffer that way.
    GfxBuffer* MakeBuffer(size_t size, uint32_t target, uint32_t usage = kGfxBufferUsageStatic, const void* data = nullptr, ComputeBufferID id = 0)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.usage = usage;
        desc.stride = 4;
        desc.id = id;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->InitializeBuffer(buffer, data, 0);
        buffers.push_back(buffer);
        return buffer;
    }
    // The program is not put on any list: each test destroys it itself with DestroyGpuProgram. The
    // cast relies on the factory installed in SetUp making GLSL programs for type 4, and a null
    // result passes through it unchanged.
    GlslGpuProgramGLES* MakeProgram(const char* text, uint32_t flags = 0)
    {
        GpuProgramCreateInfo info;
        info.shaderName = "Test/Device";
        info.flags = flags;
        GpuProgram* program = CreateGpuProgramOfType(4, reinterpret_cast<const uint8_t*>(text), std::strlen(text), info);
        return static_cast<GlslGpuProgramGLES*>(program);
    }
    // Maps the GL buffer for reading, which makes GL finish its earlier writes to it first, and
    // copies all of it. If the mapping fails the bytes stay 0xEE, so a check against expected data
    // fails instead of reading zeros.
    std::vector<uint8_t> ReadBufferBytes(GfxBuffer* buffer)
    {
        DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
        std::vector<uint8_t> bytes(buffer->GetBufferSize(), 0xEE);
        if (const void* mapped = data->Map(0, bytes.size(), GL_MAP_READ_BIT))
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            data->Unmap();
        }
        return bytes;
    }

    // A quad over a 4x4 target textured with `texture` (point-sampled), read back.
    // The sampler's colour space is `colorSpace` (1: an sRGB texture under linear rendering).
    std::vector<uint8_t> DrawTextured(TextureID texture, int colorSpace = 0);
    SkinTriangleGLES MakeSkinTriangle();

    GfxDeviceGLES* device = nullptr;
    std::string creationLog;
    std::vector<GfxBuffer*> buffers;
    std::vector<RenderSurfaceHandle> surfaces;
};

// Packed values for a program with loose values only: (count << 16 | position) and the
// elements, ended by 0xFFFF, then empty sections for its constant buffers, textures,
// buffers and samplers.
struct PackedValues
{
    std::vector<uint32_t> words;
    // Writes a count of 1 with the position, then always four elements, the missing ones as zero.
    // `{0, 1, 0, 1}` at position 0 becomes 0x10000 followed by the bits of those four floats. At
    // most four values fit the local array. Returning the object lets calls be chained.
    PackedValues& Vector(int position, std::initializer_list<float> values)
    {
        words.push_back((1u << 16) | uint32_t(position));
        float element[4] = {};
        int i = 0;
        for (float v : values)
            element[i++] = v;
        for (float v : element)
        {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            words.push_back(bits);
        }
        return *this;
    }
    // The result points into `words`, so it is valid as long as the object lives. With a temporary
    // that is the end of the calling statement, and the device must have taken the values by then.
    // Without loose values or constant buffers the stream is 0xFFFF, 0, 0xFFFFFFFF, 0. Call it
    // once per object, since each call appends another ending.
    const uint8_t* Finish(int constantBuffers = 0)
    {
        words.push_back(0xFFFF);
        for (int i = 0; i < constantBuffers; ++i)
            words.push_back(0xFFFF);
        words.push_back(0);           // textures
        words.push_back(0xFFFFFFFFu); // buffers
        words.push_back(0);           // samplers
        return reinterpret_cast<const uint8_t*>(words.data());
    }
};

// Both stages are in one text and the macros VERTEX and FRAGMENT choose between them. `_Color` is
// the program's sole loose value, so tests pack it at position 0.
const char* const kColorProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 color;
void main() { color = _Color; }
#endif
)";

const char* const kTexturedProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 uv;
void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv); }
#endif
)";

// The x range -1..1 is halved and moved per instance: instance 0 covers -1..0, the left half, in
// red, and instance 1 covers 0..1, the right half, in blue. The pixels thus show which instances
// were drawn.
const char* const kInstancedProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
flat out int instance;
void main() { gl_Position = vec4(in_POSITION0.x * 0.5 - 0.5 + float(gl_InstanceID), in_POSITION0.y, 0.0, 1.0); instance = gl_InstanceID; }
#endif
#ifdef FRAGMENT
precision highp float;
flat in int instance;
out vec4 color;
void main() { color = instance == 0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }
#endif
)";

// A full-target quad as two triangles: position (x, y) and texture coordinate (u, v).
const float kQuadVertices[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1};

// A vertex is 16 bytes, the position at offset 0 and the texture coordinate at offset 8, two
// floats each. Without `texcoord` the coordinate stays in the buffer and is stepped over, so the
// stream's stride is 16 either way.
VertexChannelsInfo QuadLayout(bool texcoord)
{
    VertexChannelsInfo layout{};
    layout.channels[0] = ChannelInfo{0, 0, 0, 2};
    if (texcoord)
        layout.channels[4] = ChannelInfo{0, 8, 0, 2};
    return layout;
}

// Brings everything the draw needs: a program, a new 4x4 target, the quad and the fixed states.
// The target stays bound and lives until TearDown, the program is destroyed before returning. An
// empty result means the program could not be made or used, so check for it before indexing.
std::vector<uint8_t> GfxDeviceGLESTest::DrawTextured(TextureID texture, int colorSpace)
{
    GfxTextureSamplerSettings point;
    point.filterMode = 0;
    point.colorSpace = colorSpace;
    point.wrapU = point.wrapV = 1;
    device->SetTextureParams(texture, kTexDim2D, point);
    GlslGpuProgramGLES* program = MakeProgram(kTexturedProgram);
    EXPECT_NE(program, nullptr);
    // The packed stream below holds exactly one texture record, bound where the program's first
    // texture parameter says. A program with another number of textures would not match it.
    if (program == nullptr || program->GetParameters().GetTextureParams().size() != 1)
        return {};
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    GfxBuffer* vertices = MakeBuffer(sizeof(kQuadVertices), kGfxBufferTargetVertex, kGfxBufferUsageStatic, kQuadVertices);
    // The same stream layout as PackedValues writes, with one texture: no loose values, a texture
    // count of 1, the 16-byte record as four words, then empty sections for buffers and samplers,
    // eight words in all.
    std::vector<uint32_t> words = {0xFFFF, 1};
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.bindPoint = program->GetParameters().GetTextureParams()[0].index;
    uint32_t record[4];
    std::memcpy(record, &binding, 16);
    words.insert(words.end(), record, record + 4);
    words.push_back(0xFFFFFFFFu);
    words.push_back(0);
    device->BindGlslProgram(program, reinterpret_cast<const uint8_t*>(words.data()));
    // The caller may have left other states behind, so blending, culling and depth are all set
    // here. Culling is off so that the quad shows whatever its winding.
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    GfxDepthState always;
    always.depthWrite = false;
    always.depthFunc = 8;
    device->SetDepthState(device->CreateDepthState(always));
    VertexStreamSource stream{vertices, 16};
    DrawBuffersRange range;
    range.vertexCount = 6;
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, device->GetVertexDeclaration(QuadLayout(true)));
    std::vector<uint8_t> pixels = ReadRGBA(4);
    device->DestroyGpuProgram(program);
    return pixels;
}

TEST_F(GfxDeviceGLESTest, CreationLogsTheLevelAndTheRendererFollowsIt)
{
    // The text comes from SetUp's capture, since the device already exists when the body starts.
    EXPECT_NE(creationLog.find("OPENGL LOG: Creating OpenGL ES "), std::string::npos) << creationLog;
    EXPECT_NE(creationLog.find("graphics device ; Context level  <OpenGL ES 3.1 AEP> ; Context handle "), std::string::npos) << creationLog;
    // The handle is the context's address, whole and unsigned, and ends its line.
    const std::string handle = "Context handle " + std::to_string(static_cast<unsigned long long>(device->GetApi().GetContextHandle())) + "\n";
    EXPECT_NE(creationLog.find(handle), std::string::npos) << creationLog << " lacks " << handle;
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_TRUE(device->ShouldPresentAfterDraw());
    // sRGB writing is switched on the framebuffer only at desktop levels: an ES device
    // reports it off whatever was asked.
    device->SetSRGBWrite(true);
    EXPECT_FALSE(device->GetSRGBWrite());
    device->SetSRGBWrite(false);
    // The shell's context is OpenGL ES 3 now: an OpenGL ES 2 device cannot have its own
    // context, so Init fails and no device is made.
    LogCapture refused;
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererOpenGLES20), nullptr);
    EXPECT_TRUE(refused.Contains("OpenGL ES 2 was asked for"));
}

TEST_F(GfxDeviceGLESTest, PluginRenderingChecksErrorsAndEndsWithAFullInvalidation)
{
    // Equal descriptors share one state object, so this is also the object the device falls back
    // to after a reset. The pointer can be compared directly below.
    const DeviceBlendState* opaque = device->CreateBlendState(GfxBlendState());
    GfxBlendState additive;
    additive.renderTarget[0].srcBlend = 1;
    additive.renderTarget[0].dstBlend = 1;
    // The additive state is current when the plug-in starts. Finding the default one afterwards
    // therefore proves that the device dropped what it remembered and did not merely leave it
    // alone.
    device->SetBlendState(device->CreateBlendState(additive));
    device->BeforePluginRendering();
    // 0xFFFF is no capability that glEnable knows, so GL records an error. AfterPluginRendering
    // has to read it out both to report it and to keep it from being blamed on the device's next
    // call, hence the last check that no error is left.
    Api().glEnable(0xFFFF); // the plug-in leaves an error behind
    LogCapture capture;
    device->AfterPluginRendering();
    EXPECT_TRUE(capture.Contains("OPENGL NATIVE PLUG-IN ERROR"));
    EXPECT_EQ(device->GetState().currentBlend, opaque) << "the reset blend state is current again";
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
bool s_ContextLost = false;
bool s_ContextQueryAnswers = true;
std::vector<std::pair<bool, bool>> s_Reuploads;
bool QueryTestContextLost(bool& lost)
{
    lost = s_ContextLost;
    return s_ContextQueryAnswers;
}
// Called by the device in place of the engine's reload. Keeping the calls in order lets the test
// check their sequence as well as their flags.
void RecordReupload(bool upload, bool recreateRenderTextures) { s_Reuploads.emplace_back(upload, recreateRenderTextures); }
}

// Goes through the three answers in turn. Not lost returns true and reloads nothing, unknown
// returns false, and lost returns true after a reload. The loss is reported by the hook alone: the
// real context keeps working, so the clear at the end can be read back from it.
TEST_F(GfxDeviceGLESTest, ALostContextForgetsItsObjectsAndRendersAgain)
{
    GLESContextLossHooks hooks;
    hooks.queryContextLost = QueryTestContextLost;
    SetGLESContextLossHooks(hooks);
    GetGfxDeviceServices().reuploadTextures = RecordReupload;
    s_Reuploads.clear();
    s_ContextLost = false;
    s_ContextQueryAnswers = true;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_TRUE(s_Reuploads.empty()) << "a context that was not lost reloads nothing";

    s_ContextQueryAnswers = false;
    EXPECT_FALSE(device->HandleInvalidState()) << "the platform could not tell";

    // A loss: pooled buffers are forgotten, the engine reloads, rendering goes on.
    GfxBuffer* buffer = MakeBuffer(64, kGfxBufferTargetVertex);
    // Deleting hands the buffer's storage to the pool, where it waits. That gives the loss
    // something to forget, and the pending count of 0 below shows it did. The list is cleared
    // because TearDown would delete the buffer again.
    device->DeleteBuffer(buffer);
    buffers.clear();
    s_ContextQueryAnswers = true;
    s_ContextLost = true;
    {
        LogCapture capture;
        EXPECT_TRUE(device->HandleInvalidState());
        EXPECT_TRUE(capture.Contains("Cannot reload shaders on this platform"));
    }
    // Textures are uploaded again, then render textures (and meshes) made anew.
    EXPECT_EQ(s_Reuploads, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_EQ(DataBufferPoolGLES::Get().GetPendingCount(), 0u);
    // Binding a target goes through the framebuffer manager, so a new one must exist before
    // rendering can go on.
    ASSERT_NE(device->GetFramebufferManager(), nullptr);
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    const std::vector<uint8_t> pixels = ReadRGBA(4);
    // Byte 2 is the blue of the first pixel, the one colour the clear sets.
    EXPECT_EQ(pixels[2], 255);
}

namespace
{
std::vector<int32_t> s_DeviceEvents;
void RecordDeviceEvent(int32_t eventType) { s_DeviceEvents.push_back(eventType); }
}

// The plug-in observers hear a device go (1) and the next one come (0), which also tells
// plug-ins the renderer.
TEST_F(GfxDeviceGLESTest, ObserversHearTheDeviceGoAndCome)
{
    EXPECT_EQ(GetPluginGraphicsInterface()->GetRendererId(), int32_t(kGfxRendererOpenGLES3x));
    s_DeviceEvents.clear();
    // Registered after SetUp has made the first device, so that device's own coming is not in the
    // list.
    GetPluginGraphicsInterface()->AddDeviceEventCallback(RecordDeviceEvent);
    // TearDown and SetUp are called by hand to replace the device within one test. The fixture's
    // own TearDown later releases the second one. Removing the callback before that keeps the
    // recorder from outliving the test that uses it.
    TearDown();
    SetUp();
    GetPluginGraphicsInterface()->RemoveDeviceEventCallback(RecordDeviceEvent);
    EXPECT_EQ(s_DeviceEvents, (std::vector<int32_t>{1, 0}));
}

TEST_F(GfxDeviceGLESTest, EndFrameRepeatsThePoolsFrameEndEveryTime)
{
    const uint32_t frame = DataBufferPoolGLES::Get().GetCurrentFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    // There is no BeginFrame before this one. The device stays outside a frame, yet the pool moves
    // on all the same, which is why its frame number has grown by 2 at the end.
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_EQ(DataBufferPoolGLES::Get().GetCurrentFrame(), frame + 2);
}

TEST_F(GfxDeviceGLESTest, EqualDescriptorsShareOneStateObject)
{
    GfxBlendState blend;
    // The change is in target 2, not target 0: the lookup has to compare the whole descriptor.
    // Comparing the first target alone would hand out the default state here.
    blend.renderTarget[2].dstBlend = 5;
    EXPECT_EQ(device->CreateBlendState(blend), device->CreateBlendState(blend));
    EXPECT_NE(device->CreateBlendState(blend), device->CreateBlendState(GfxBlendState()));
    GfxDepthState depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.readMask = 7;
    EXPECT_EQ(device->CreateStencilState(stencil), device->CreateStencilState(stencil));
    GfxRasterState raster;
    raster.slopeScaledDepthBias = 0.5f;
    EXPECT_EQ(device->CreateRasterState(raster), device->CreateRasterState(raster));
    EXPECT_NE(device->CreateRasterState(raster), device->CreateRasterState(GfxRasterState()));
}

TEST_F(GfxDeviceGLESTest, GlobalDepthBiasIsAddedAndTruncated)
{
    s_DeviceRealPolygonOffset = Api().glPolygonOffset;
    Api().glPolygonOffset = DeviceCountingPolygonOffset;
    // The global bias is added to that of the raster state: 0.25 + 1.0 gives the factor 1.25. The
    // units are cut to a whole number after adding, so 1.5 + 1 becomes 2. Cutting 1.5 first would
    // also give 2, but rounding the sum would give 3.
    device->SetGlobalDepthBias(1.5f, 0.25f);
    GfxRasterState raster;
    raster.depthBias = 1;
    raster.slopeScaledDepthBias = 1.0f;
    device->SetRasterState(device->CreateRasterState(raster));
    EXPECT_EQ(s_DeviceCounts.polygonOffsets, 1);
    EXPECT_FLOAT_EQ(s_DeviceCounts.lastOffsetFactor, 1.25f);
    EXPECT_FLOAT_EQ(s_DeviceCounts.lastOffsetUnits, 2.0f) << "1.5 + 1 = 2.5, truncated";
    device->SetRasterState(nullptr);
    EXPECT_EQ(s_DeviceCounts.polygonOffsets, 1) << "the biased state is current already";
    Api().glPolygonOffset = s_DeviceRealPolygonOffset;
}

TEST_F(GfxDeviceGLESTest, MaskedBlendAndDummyDepthUseTheFixedStates)
{
    GfxBlendState masked;
    // A write mask of 0 on target 0 is enough to select the fixed state without colour writes. The
    // change to target 1 below keeps the descriptor from being simply equal to that state's own,
    // so the choice must come from the mask.
    masked.renderTarget[0].writeMask = 0;
    masked.renderTarget[1].srcBlend = 5;
    device->SetBlendState(device->CreateBlendState(masked));
    EXPECT_EQ(device->GetState().currentBlend, device->GetState().noColorBlendState);

    RenderSurfaceBase* color = MakeColorTarget(4);
    // Flag 0x40 makes a depth surface that exists in name only. While it is bound, a state that
    // would test or write depth is replaced by the default one, which passes everything and writes
    // nothing.
    RenderSurfaceHandle dummy = device->CreateRenderDepthSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, 2, 0x40);
    surfaces.push_back(dummy);
    BindTarget(color, dummy.object);
    GfxDepthState writing;
    writing.depthWrite = true;
    writing.depthFunc = 2;
    device->SetDepthState(device->CreateDepthState(writing));
    const DeviceDepthState* current = device->GetState().currentDepth;
    EXPECT_EQ(current, device->GetState().defaultDepthState);
    EXPECT_FALSE(current->sourceState.depthWrite);
    // The common part of the state holds the descriptor and the derived type the GL values made
    // from it. The cast reaches the function that GL is actually given.
    EXPECT_EQ(static_cast<const DeviceDepthStateGLES*>(current)->depthFunc, GLenum(GL_ALWAYS));
}

TEST_F(GfxDeviceGLESTest, OneSetupBoundTwiceSwitchesOnceUnlessBoundAtOnce)
{
    RenderSurfaceBase* color = MakeColorTarget(4);
    // The counter is reset so that it covers this test's binds alone. The second bind has an equal
    // setup and is dropped, which leaves it at 1.
    device->GetFrameStats().ResetFull();
    BindTarget(color);
    BindTarget(color);
    EXPECT_EQ(device->GetFrameStats().GetDrawCounter(kGfxStatRenderTargetChanges), 1u);
    // Flag 0x10 asks for the bind to happen at once. It counts as a change although the target is
    // already the current one.
    BindTarget(color, nullptr, 0x10);
    EXPECT_EQ(device->GetFrameStats().GetDrawCounter(kGfxStatRenderTargetChanges), 2u);
    LogCapture capture;
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, 2, 0);
    surfaces.push_back(depth);
    // A depth surface passed to the colour resolve is turned away with a message; depth has its
    // own call, ResolveDepthIntoTexture.
    device->ResolveColorSurface(depth, RenderSurfaceHandle(color));
    EXPECT_TRUE(capture.Contains("RenderTexture: Resolving non-color surfaces."));
}

TEST_F(GfxDeviceGLESTest, ADepthResolveCopiesTheBoundDepthIntoATexture)
{
    RenderSurfaceBase* color = MakeColorTarget(4);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), 4, 4, 1, 1, kTexDim2D, 2, 0);
    // The destination has a texture because it is sampled below, while the source has none and can
    // only be copied. The source is bound as the current depth before the resolve, which copies
    // from there.
    RenderSurfaceHandle resolved = device->CreateRenderDepthSurface(device->CreateTextureID(), 4, 4, 1, 1, kTexDim2D, 2, 0);
    surfaces.push_back(depth);
    surfaces.push_back(resolved);
    BindTarget(color, depth.object);
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.25f, 0);
    device->ResolveDepthIntoTexture(depth, resolved);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
    // Sampled as a texture, the resolved depth reads back in red.
    const std::vector<uint8_t> pixels = DrawTextured(resolved.object->textureID);
    ASSERT_FALSE(pixels.empty());
    // 0.25 of 255 is 63.75, stored as 64. The first and the last pixel are checked, so a copy that
    // covered a part of the surface would show.
    EXPECT_NEAR(pixels[0], 64, 1);
    EXPECT_NEAR(pixels[15 * 4], 64, 1);
}

TEST_F(GfxDeviceGLESTest, AClearReadsBackAsTheClearColour)
{
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> pixels = ReadRGBA(4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        EXPECT_EQ(pixels[i], 255);
        // 0.5 of 255 is 127.5, which may be stored as 127 or 128. The other channels are exact
        // ends of the range and allow no difference.
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
}

TEST_F(GfxDeviceGLESTest, ATexturedQuadShowsItsTexels)
{
    const TextureID texture = device->CreateTextureID();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 8, 1, 0);
    const std::vector<uint8_t> pixels = DrawTextured(texture);
    // The texel of each 2x2 quarter of the target.
    auto at = [&](int x, int y) { return std::vector<uint8_t>(pixels.begin() + (y * 4 + x) * 4, pixels.begin() + (y * 4 + x) * 4 + 4); };
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(3, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(at(0, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(at(3, 3), (std::vector<uint8_t>{255, 255, 255, 255}));
    // The quad's six vertices are counted as two triangles. The device is new in each test, so
    // this one draw is all the counter holds.
    EXPECT_EQ(device->GetFrameStats().GetDrawCounter(kGfxStatTriangles), 2u);
    // DrawTextured destroyed its program while it was the current one. The device must drop its
    // pointer then, or the next bind would compare against a deleted object.
    EXPECT_EQ(device->GetCurrentProgram(), nullptr) << "the drawing program is gone";
    device->DeleteTexture(texture);
}

// Formats the device stores differently from their bytes: BGRA is stored as RGBA and read
// through a swizzle; a format the device lacks goes up converted into its fallback.
TEST_F(GfxDeviceGLESTest, TexturesReadBackInTheirOwnChannelOrder)
{
    const GraphicsFormat bgra = GetGraphicsFormat(kTexFormatBGRA32, false);
    const GraphicsFormat rgb = GetGraphicsFormat(kTexFormatRGB24, false);
    ASSERT_TRUE(GetGraphicsCaps().IsFormatSupported(bgra, 0, 0));
    // One 1x1 texel in each format, all showing red 200, green 100, blue 50.
    const uint8_t bgraTexel[4] = {50, 100, 200, 255};
    const uint8_t rgbTexel[3] = {200, 100, 50};

    // Clearing bit 0 makes the device claim that it lacks the RGB format, whatever the driver can
    // do. The upload then has to take the fallback path.
    GetGraphicsCaps().formatUsage[rgb] &= ~1u;
    // The services table takes a plain function pointer, to which a lambda converts only when it
    // captures nothing. A static can be used without a capture. The lambda sends the RGB format to
    // 8 and leaves the others as they are.
    static GraphicsFormat s_Rgb = rgb;
    GetGfxDeviceServices().getFallbackFormat = [](GraphicsFormat format) { return format == s_Rgb ? GraphicsFormat(8) : format; };
    struct Case { GraphicsFormat format; const uint8_t* texel; size_t size; };
    const Case cases[] = {{bgra, bgraTexel, 4}, {rgb, rgbTexel, 3}};
    for (const Case& c : cases)
    {
        const TextureID texture = device->CreateTextureID();
        // The size is that of the caller's bytes, 3 for the RGB texel, and not of the fallback,
        // which needs 4. The alpha that the source lacks must come out as 255.
        device->UploadTexture2D(texture, kTexDim2D, c.texel, c.size, 1, 1, c.format, 1, 0);
        const std::vector<uint8_t> pixels = DrawTextured(texture);
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{200, 100, 50, 255})) << "format " << c.format;
        device->DeleteTexture(texture);
    }
    // An empty id finds no record, so callers can look up a surface's id without checking first
    // that it has a texture.
    EXPECT_EQ(device->FindTextureRecord(TextureID()), nullptr);
}

// An sRGB texture sampled for linear rendering reads decoded, (200, 100, 50) as about
// (147, 32, 8); one sampled for gamma rendering, or a plain texture, reads its bytes.
TEST_F(GfxDeviceGLESTest, AnSRGBTextureIsDecodedOnlyWhenItsColourSpaceAsksForIt)
{
    if (!GetGraphicsCapsGLES().hasSRGBDecode)
        GTEST_SKIP() << "This context has no sRGB decode control";
    const uint8_t texel[4] = {200, 100, 50, 255};
    struct Case { bool srgbFormat; int colorSpace; std::vector<uint8_t> expected; };
    // Worked for red: 200 / 255 is 0.784, and ((0.784 + 0.055) / 1.055) to the power 2.4 is about
    // 0.578, which is 147 of 255. Alpha is never decoded. The second case holds the same sRGB
    // texture and reads its plain bytes; switching that per texture is what needs the decode
    // control checked above.
    const Case cases[] = {
        {true, 1, {147, 32, 8, 255}},
        {true, 0, {200, 100, 50, 255}},
        {false, 0, {200, 100, 50, 255}},
    };
    for (const Case& c : cases)
    {
        const GraphicsFormat format = GetGraphicsFormat(kTexFormatRGBA32, c.srgbFormat);
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, texel, sizeof(texel), 1, 1, format, 1, 0);
        const std::vector<uint8_t> pixels = DrawTextured(texture, c.colorSpace);
        ASSERT_FALSE(pixels.empty());
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(pixels[size_t(k)], c.expected[size_t(k)], 1) << "sRGB format " << c.srgbFormat << ", colour space " << c.colorSpace << ", channel " << k;
        device->DeleteTexture(texture);
    }
}

// This device has no dynamic vertex buffer: a blit quad is refused and drawing it does
// nothing, so blits on it give up instead of taking the process down.
TEST_F(GfxDeviceGLESTest, BlitQuadsAreRefusedWithoutADynamicVertexBuffer)
{
    ASSERT_FALSE(device->HasDynamicVBO());
    // A refused fill returns false and the draw after it must still do nothing. The error check
    // proves that no half-prepared draw reached GL.
    EXPECT_FALSE(FillBlitQuad(*device, false, 0, 0, 1, 1));
    DrawBlitQuad(*device);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

const char* const kTintedTextureProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 uv;
void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv) * _Color; }
#endif
)";

// A pass hands the device its two sheets: the program reads the material's texture and
// colour from the first, and what the first lacks from the second.
TEST_F(GfxDeviceGLESTest, APassesSheetsReachTheProgramFirstSheetFirst)
{
    const TextureID texture = device->CreateTextureID();
    // A white texture leaves the tint unchanged, so the pixel read back is `_Color` itself.
    const uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 8, 1, 0);
    GlslGpuProgramGLES* program = MakeProgram(kTintedTextureProgram);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    GfxBuffer* vertices = MakeBuffer(sizeof(kQuadVertices), kGfxBufferTargetVertex, kGfxBufferUsageStatic, kQuadVertices);
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    GfxShaderProgramSet programs;
    // The GLSL program sits in slot 1 of the set, with its parameter table in the same slot. The
    // device needs both: the table tells it which sheet properties the program reads and where
    // they go.
    programs.programs[1] = program;
    programs.params[1] = &program->GetParameters();

    ShaderPropertySheet material(kMemTempAlloc);
    ShaderPropertySheet global(kMemTempAlloc);
    material.SetTextureWithID(PropertyId("_MainTex"), texture.m_ID, kShaderTexDim2D, 0);
    global.SetVector(PropertyId("_Color"), Vector4f(0, 1, 0, 1));
    // The program has no `_Unused`. A property it does not read must neither take a texture unit
    // nor disturb the others.
    global.SetTextureWithID(PropertyId("_Unused"), texture.m_ID, kShaderTexDim2D, 0);
    ShaderPropertySheet tinted(kMemTempAlloc);
    // The copy takes the material's texture along, and the colour is added to the copy alone.
    // `material` stays without a colour, as the first case needs.
    tinted = material;
    tinted.SetVector(PropertyId("_Color"), Vector4f(1, 0, 0, 1));
    // No texture and no second sheet. A sampler on an empty unit reads (0, 0, 0, 1), so the blue
    // tint times that gives opaque black. A texture left on the unit by the case before would show
    // blue.
    ShaderPropertySheet untextured(kMemTempAlloc);
    untextured.SetVector(PropertyId("_Color"), Vector4f(0, 0, 1, 1));
    struct Case { const ShaderPropertySheet* first; const ShaderPropertySheet* second; std::vector<uint8_t> pixel; };
    const Case cases[] = {
        {&material, &global, {0, 255, 0, 255}},     // texture from the first, colour from the second
        {&tinted, &global, {255, 0, 0, 255}},       // the first sheet's colour wins
        {&untextured, nullptr, {0, 0, 0, 255}},     // no texture anywhere: the unit is left empty
    };
    for (const Case& c : cases)
    {
        // Half grey in all channels is none of the expected results, so a draw that is dropped
        // cannot pass.
        device->Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1.0f, 0);
        device->SetShadersThreadable(programs, c.first, c.second);
        ASSERT_EQ(device->GetCurrentProgram(), program);
        VertexStreamSource stream{vertices, 16};
        DrawBuffersRange range;
        range.vertexCount = 6;
        device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, device->GetVertexDeclaration(QuadLayout(true)));
        const std::vector<uint8_t> pixels = ReadRGBA(4);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), c.pixel) << (&c - cases);
    }
    // A set without a GLSL program unbinds.
    device->SetShadersThreadable(GfxShaderProgramSet(), &material, &global);
    // Passing an empty set also has to happen before the program is destroyed here, which leaves
    // the device without a reference to it.
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    device->DestroyGpuProgram(program);
    device->DeleteTexture(texture);
}

TEST_F(GfxDeviceGLESTest, AnInstancedQuadDrawsEachInstanceAndCountsZeroAsOne)
{
    // Declared first, so it is the last local to go and its pointers are restored after all draws
    // of the test.
    const DrawCountingScope counting(Api());
    GlslGpuProgramGLES* program = MakeProgram(kInstancedProgram);
    ASSERT_NE(program, nullptr);
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    GfxBuffer* vertices = MakeBuffer(sizeof(kQuadVertices), kGfxBufferTargetVertex, kGfxBufferUsageStatic, kQuadVertices);
    device->BindGlslProgram(program, PackedValues().Finish());
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    VertexStreamSource stream{vertices, 16};
    VertexDeclaration* declaration = device->GetVertexDeclaration(QuadLayout(false));

    DrawBuffersRange range;
    range.vertexCount = 6;
    // The count 0 comes from ranges that do not use instancing. Handing it to GL as it is would
    // draw nothing.
    range.instanceCount = 0;
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
    EXPECT_EQ(s_DeviceCounts.lastInstances, 1) << "an instance count of 0 draws one";
    std::vector<uint8_t> pixels = ReadRGBA(4);
    EXPECT_EQ(pixels[0], 255);
    // Offset 3 * 4 + 2 is the blue of pixel (3, 0). It is in the right half, which this program
    // fills in instance 1 alone.
    EXPECT_EQ(pixels[3 * 4 + 2], 0) << "the right half is not drawn by one instance";

    range.instanceCount = 2;
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
    EXPECT_EQ(s_DeviceCounts.lastInstances, 2);
    pixels = ReadRGBA(4);
    EXPECT_EQ(pixels[0], 255) << "instance 0 on the left";
    EXPECT_EQ(pixels[3 * 4 + 2], 255) << "instance 1 on the right";

    const int draws = s_DeviceCounts.draws;
    device->GetFrameStats().ResetFull();
    // A range without a vertex declaration cannot be drawn. It must reach neither GL nor the
    // statistics, hence the two checks on separate counters.
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, nullptr);
    EXPECT_EQ(s_DeviceCounts.draws, draws) << "no declaration, no draw";
    EXPECT_EQ(device->GetFrameStats().GetDrawCounter(kGfxStatDrawCalls), 0u);
    device->DestroyGpuProgram(program);
}

// An unindexed range starts at its first vertex plus its base vertex, whether the base
// vertex reaches the draw call or the attribute offsets: strips written into a shared
// buffer are drawn through the base vertex alone.
TEST_F(GfxDeviceGLESTest, AnUnindexedRangeStartsAtItsFirstVertexPlusItsBaseVertex)
{
    const DrawCountingScope counting(Api());
    GlslGpuProgramGLES* program = MakeProgram(kInstancedProgram);
    ASSERT_NE(program, nullptr);
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    // Six collapsed vertices, then the quad (drawn over the left half by this program):
    // only a draw that skips the first six covers it.
    std::vector<float> data(6 * 4, 0.0f);
    // A vertex is four floats, so the quad begins at vertex 6, byte 96. The six vertices before it
    // all lie at one point and cover no pixel.
    data.insert(data.end(), std::begin(kQuadVertices), std::end(kQuadVertices));
    GfxBuffer* vertices = MakeBuffer(uint32_t(data.size() * sizeof(float)), kGfxBufferTargetVertex, kGfxBufferUsageStatic, data.data());
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    VertexStreamSource stream{vertices, 16};
    VertexDeclaration* declaration = device->GetVertexDeclaration(QuadLayout(false));
    const struct
    {
        bool baseVertexDraws;
        uint32_t firstVertex, baseVertex;
        // The first vertex GL should be given. With base vertex support the sum goes into the
        // call: 2 + 4 = 6. Without it the call gets 2, and the base vertex moves the attribute
        // offsets by 4 * 16 = 64 bytes; both ways the draw begins at vertex 6.
        int glFirst;
    } cases[] = {
        {true, 0, 6, 6},
        {true, 2, 4, 6},
        {false, 0, 6, 0},
        {false, 2, 4, 2},
    };
    for (const auto& c : cases)
    {
        // Switches the path by changing the capability on a live device. It is left as the last
        // case set it, and SetUp's reset clears it for the next test.
        GetGraphicsCapsGLES().hasBaseVertex = c.baseVertexDraws;
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        device->BindGlslProgram(program, PackedValues().Finish());
        DrawBuffersRange range;
        range.firstVertex = c.firstVertex;
        range.baseVertex = c.baseVertex;
        range.vertexCount = 6;
        device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        EXPECT_EQ(s_DeviceCounts.lastFirst, c.glFirst) << c.baseVertexDraws << " " << c.firstVertex;
        const std::vector<uint8_t> pixels = ReadRGBA(4);
        EXPECT_EQ(pixels[0], 255) << c.baseVertexDraws << " " << c.firstVertex << ": the quad is drawn";
        // Byte 3 * 4 * 4 belongs to pixel (0, 3), which lies in the quad's second triangle. It
        // shows that all six vertices were read from the right place.
        EXPECT_EQ(pixels[3 * 4 * 4], 255) << c.baseVertexDraws << " " << c.firstVertex << ": to its far corner";
    }
    device->DestroyGpuProgram(program);
}

TEST_F(GfxDeviceGLESTest, SinglePassStereoDrawsBothEyes)
{
    const DrawCountingScope counting(Api());
    GlslGpuProgramGLES* instanced = MakeProgram(kInstancedProgram);
    GlslGpuProgramGLES* plain = MakeProgram(kColorProgram);
    ASSERT_NE(instanced, nullptr);
    ASSERT_NE(plain, nullptr);
    RenderSurfaceBase* color = MakeColorTarget(4);
    BindTarget(color);
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    GfxBuffer* vertices = MakeBuffer(sizeof(kQuadVertices), kGfxBufferTargetVertex, kGfxBufferUsageStatic, kQuadVertices);
    VertexStreamSource stream{vertices, 16};
    VertexDeclaration* declaration = device->GetVertexDeclaration(QuadLayout(false));
    DrawBuffersRange range;
    range.vertexCount = 6;

    // Instanced stereo: one draw with both eyes' instances, an instance count of 0 as one.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device->BindGlslProgram(instanced, PackedValues().Finish());
    // In this mode the device doubles the instance count. The range asks for a single draw, so GL
    // gets 2 and the program puts one instance in each half of the target.
    device->SetSinglePassStereo(kSinglePassStereoInstancing);
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
    EXPECT_EQ(s_DeviceCounts.draws, 1);
    EXPECT_EQ(s_DeviceCounts.lastInstances, 2);
    std::vector<uint8_t> pixels = ReadRGBA(4);
    EXPECT_EQ(pixels[0], 255) << "the left eye's instance";
    EXPECT_EQ(pixels[3 * 4 + 2], 255) << "the right eye's instance";
    EXPECT_EQ(device->GetFrameStats().GetDrawCounter(kGfxStatDrawCalls), 1u);

    // Side by side: one draw per eye, each in its eye's viewport; the device keeps its own.
    device->SetSinglePassStereo(kSinglePassStereoNone);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // Each eye gets a single column of the 4x4 target, x = 0 and x = 3. The columns between stay
    // black only if both draws were really held to their eye's viewport and not to the device's
    // full one.
    device->SetStereoViewport(kStereoscopicEyeLeft, RectInt{0, 0, 1, 4});
    device->SetStereoViewport(kStereoscopicEyeRight, RectInt{3, 0, 1, 4});
    device->SetSinglePassStereo(kSinglePassStereoSideBySide);
    device->BindGlslProgram(plain, PackedValues().Vector(0, {0, 1, 0, 1}).Finish());
    // The instanced draw above has already been counted, so the count starts again for the two
    // draws of this mode.
    s_DeviceCounts.draws = 0;
    device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
    EXPECT_EQ(s_DeviceCounts.draws, 2);
    EXPECT_EQ(s_DeviceCounts.lastInstances, 1);
    pixels = ReadRGBA(4);
    EXPECT_EQ(pixels[1], 255) << "the left eye's column";
    EXPECT_EQ(pixels[1 * 4 + 1], 0) << "between the eyes' viewports";
    EXPECT_EQ(pixels[3 * 4 + 1], 255) << "the right eye's column";
    const RectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 4) << "eye viewports are not the device's";
    // Switched off before the end, so nothing drawn later is split between the eyes.
    device->SetSinglePassStereo(kSinglePassStereoNone);

    device->DestroyGpuProgram(instanced);
    device->DestroyGpuProgram(plain);
}

TEST_F(GfxDeviceGLESTest, ChannelsBeyondTheAttributeLimitWarnOncePerChannel)
{
    GfxBuffer* vertices = MakeBuffer(256, kGfxBufferTargetVertex);
    VertexChannelsInfo layout{};
    // Five one-float channels at offsets 0 to 16 make the 20-byte vertex below. With the limit
    // lowered to 3, attributes 0 to 2 are accepted, and 3 and 4 are each reported under their own
    // number.
    for (int channel = 0; channel < 5; ++channel)
        layout.channels[channel] = ChannelInfo{0, uint8_t(channel * 4), 0, 1};
    GetGraphicsCaps().maxVertexAttributes = 3;
    VertexStreamSource stream{vertices, 20};
    LogCapture capture;
    // The mask 0x1F asks for channels 0 to 4, all five of the layout. The call returns normally:
    // extra channels are reported and left out, not treated as a failure of the whole setup.
    device->SetupVertexAttributes(0x1F, layout, &stream, 1, 0, 4);
    EXPECT_NE(capture.ConsoleText().find("OpenGL warning: Trying to bind too many vertex attributes (got 3 max is 3)."), std::string::npos);
    EXPECT_NE(capture.ConsoleText().find("(got 4 max is 3)"), std::string::npos);
}

TEST_F(GfxDeviceGLESTest, TexturesOutOfRangeOrMissingBindNothing)
{
    LogCapture capture;
    GfxTextureBinding bindings[2];
    // 0x100000 is 1048576, one past the largest id a table can hold, and is reported. 4321 is in
    // range but was never created, so it is passed over without that message. Both must leave
    // their unit empty.
    bindings[0].texture = TextureID(0x100000);
    bindings[0].bindPoint = 0;
    bindings[1].texture = TextureID(4321);
    bindings[1].bindPoint = 1;
    device->SetTextures(1, 2, bindings);
    EXPECT_EQ(capture.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"), 1);
    EXPECT_EQ(Api().GetBoundTexture(0), 0u);
    EXPECT_EQ(Api().GetBoundTexture(1), 0u);
    GfxTextureSamplerSettings settings;
    // Parameters for an id without a texture are dropped. They must not create a record, because
    // the device would then take the id for a real texture.
    device->SetTextureParams(TextureID(4321), TextureDimension(1), settings);
    device->SetTextureParams(TextureID(4321), TextureDimension(7), settings);
    EXPECT_EQ(device->FindTextureRecord(TextureID(4321)), nullptr);
}

TEST_F(GfxDeviceGLESTest, SparseTexturesWithoutTheCapabilityAreRefused)
{
    ASSERT_FALSE(GetGraphicsCapsGLES().hasSparseTextures) << "this test expects a device without sparse textures";
    const TextureID texture = device->CreateTextureID();
    LogCapture capture;
    // A refusal still returns a tile size of 1x1 instead of zeros, so a caller that divides by it
    // does not divide by zero.
    const SparseTextureInfo info = device->CreateSparseTexture(texture, 256, 256, 8, 1);
    EXPECT_EQ(info.tileWidth, 1);
    EXPECT_EQ(info.tileHeight, 1);
    EXPECT_TRUE(capture.Contains("Sparse textures are not supported by this device"));
    const uint8_t tile[16] = {};
    // A caller may ignore the refusal and upload a tile anyway. That must do nothing, and must not
    // quietly make an ordinary texture for the id.
    device->UploadSparseTextureTile(texture, 0, 0, 0, tile, sizeof(tile), 8);
    EXPECT_EQ(device->FindTextureRecord(texture), nullptr) << "no texture was made";
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
struct PluginUpdateLog
{
    std::vector<int> events;
    // Copies of the request as the plug-in saw it at the begin event, one for each layout. Only
    // the one chosen by `second` is filled in a run.
    PluginTextureUpdateV1 seenFirst{};
    PluginTextureUpdateV2 seenSecond{};
    bool supply = false;
    bool second = false;
};
PluginUpdateLog s_PluginUpdate;
const uint8_t kPluginTexels[16] = {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};

// Plays the plug-in. It records both events, but answers the begin event alone. The request is
// copied before its first pointer-sized bytes are replaced with the address of the texels, because
// that write destroys part of what the test wants to look at. A null address tells the device that
// there is no new data.
void RecordPluginTextureUpdate(int eventId, void* data)
{
    s_PluginUpdate.events.push_back(eventId);
    if (eventId != kPluginTextureUpdateBeginV1 && eventId != kPluginTextureUpdateBeginV2)
        return;
    void* supplied = s_PluginUpdate.supply ? const_cast<uint8_t*>(kPluginTexels) : nullptr;
    if (s_PluginUpdate.second)
    {
        std::memcpy(&s_PluginUpdate.seenSecond, data, sizeof(PluginTextureUpdateV2));
        std::memcpy(data, &supplied, sizeof(void*));
    }
    else
    {
        std::memcpy(&s_PluginUpdate.seenFirst, data, sizeof(PluginTextureUpdateV1));
        std::memcpy(data, &supplied, sizeof(void*));
    }
}
}

TEST_F(GfxDeviceGLESTest, APluginFillsATextureBetweenItsTwoEvents)
{
    const uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    struct Case { bool second; bool supply; std::vector<int> events; uint8_t red; };
    // Events 7 and 8 belong to the first layout, 9 and 10 to the second. The texture starts with
    // red 255 and the plug-in's texels have red 10. In the last case no data is supplied: the end
    // event still comes, and the texture keeps its 255.
    const Case cases[] = {{false, true, {7, 8}, 10}, {true, true, {9, 10}, 10}, {true, false, {9, 10}, 255}};
    for (const Case& c : cases)
    {
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 8, 1, 0);
        s_PluginUpdate = PluginUpdateLog();
        s_PluginUpdate.supply = c.supply;
        s_PluginUpdate.second = c.second;
        GfxPluginCustomTextureUpdateParams params;
        params.callback = RecordPluginTextureUpdate;
        // Element 0 of the parameters selects the layout and the request starts at element 8. The
        // bytes are copied in because the parameter block is plain storage without the request's
        // type.
        params.parameters[0] = c.second ? 1 : 0;
        if (c.second)
        {
            PluginTextureUpdateV2 request{};
            request.textureID = texture.m_ID;
            std::memcpy(params.parameters + 8, &request, sizeof(request));
        }
        else
        {
            PluginTextureUpdateV1 request{};
            request.textureID = texture.m_ID;
            std::memcpy(params.parameters + 8, &request, sizeof(request));
        }
        device->IssuePluginCustomTextureUpdate(params);
        EXPECT_EQ(s_PluginUpdate.events, c.events);
        const uint32_t width = c.second ? s_PluginUpdate.seenSecond.width : s_PluginUpdate.seenFirst.width;
        const uint32_t format = c.second ? s_PluginUpdate.seenSecond.format : s_PluginUpdate.seenFirst.format;
        const uint32_t bytes = c.second ? s_PluginUpdate.seenSecond.bytesPerPixel : s_PluginUpdate.seenFirst.bytesPerPixel;
        // The request carried the texture id and zeros elsewhere. Size, format and bytes per pixel
        // were therefore filled in by the device from what it knows of the texture, before it
        // called the plug-in.
        EXPECT_EQ(width, 2u);
        EXPECT_EQ(format, 8u);
        EXPECT_EQ(bytes, 4u);
        const std::vector<uint8_t> pixels = DrawTextured(texture);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[0], c.red) << "second layout " << c.second << ", data " << c.supply;
        device->DeleteTexture(texture);
    }
}

TEST_F(GfxDeviceGLESTest, CopiesNeedTheSameBlockSize)
{
    const TextureID rgba8 = device->CreateTextureID(), float32 = device->CreateTextureID(), half4 = device->CreateTextureID();
    // One block of 128 bytes serves all three uploads. The 4-byte formats 8 and 49 use half of it
    // for their 16 texels, the 8-byte format 48 all of it.
    std::vector<uint8_t> bytes(4 * 4 * 8, 0x40);
    device->UploadTexture2D(rgba8, kTexDim2D, bytes.data(), 4 * 4 * 4, 4, 4, 8, 1, 0);
    device->UploadTexture2D(float32, kTexDim2D, bytes.data(), 4 * 4 * 4, 4, 4, 49, 1, 0);
    device->UploadTexture2D(half4, kTexDim2D, bytes.data(), 4 * 4 * 8, 4, 4, 48, 1, 0);
    LogCapture capture;
    // The formats differ, but a copy moves raw blocks, so the block size decides. Equal sizes pass
    // without a message, while 4 bytes to 8 is refused below.
    device->CopyTexture(rgba8, float32);
    EXPECT_FALSE(capture.Contains("Graphics.CopyTexture")) << "4 bytes to 4 bytes is one group";
    device->CopyTexture(rgba8, half4);
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=32856, blockSize=4 ; dst=34842, blockSize=8)"))
        << (capture.Records().empty() ? "" : capture.Records().back().message);
    device->CopyTexture(TextureID(999), rgba8);
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture could not find source GL texture object."));
    // A 4x4 rectangle that starts at (2, 2) reaches to 6 in a texture 4 wide. It is refused with a
    // message before GL is asked to copy.
    device->CopyTextureRegion(rgba8, 0, 0, 0, 2, 2, 4, 4, float32, 0, 0, 0, 0, 0);
    EXPECT_TRUE(capture.Contains("region outside")) << "a rectangle past the source is refused";
    for (TextureID id : {rgba8, float32, half4})
        device->DeleteTexture(id);
}

TEST_F(GfxDeviceGLESTest, UnmappedWritesLandExactlyWhereTheyWereBegun)
{
    // Without range mapping the device lends out memory of its own and uploads it when the write
    // ends. The offset given at the start must be kept until then, since EndBufferWrite is told
    // the size alone.
    GetGraphicsCapsGLES().hasMapBufferRange = false;
    const std::vector<uint8_t> zeros(128, 0);
    GfxBuffer* buffer = MakeBuffer(128, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, zeros.data());
    uint8_t* write = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 64, 16));
    ASSERT_NE(write, nullptr);
    for (int i = 0; i < 16; ++i)
        write[i] = uint8_t(i + 1);
    device->EndBufferWrite(buffer, 16);
    // Restored before the check because ReadBufferBytes maps the buffer.
    GetGraphicsCapsGLES().hasMapBufferRange = true;
    const std::vector<uint8_t> bytes = ReadBufferBytes(buffer);
    // Bytes 64 to 79 hold 1 to 16, so byte i holds i - 63. Checking the whole buffer also catches
    // an upload that landed at offset 0 or ran past its 16 bytes.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(bytes[size_t(i)], i >= 64 && i < 80 ? uint8_t(i - 63) : 0) << i;

    LogCapture capture;
    // 120 + 16 is 136, more than the 128 bytes there are. The write is refused with null, so it
    // must not be ended either.
    EXPECT_EQ(device->BeginBufferWrite(buffer, 120, 16), nullptr);
    EXPECT_TRUE(capture.Contains("do not fit a buffer of 128 bytes"));
    // A mapped write of the whole rest of the buffer (size 0).
    uint8_t* rest = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 96, 0));
    ASSERT_NE(rest, nullptr);
    std::memset(rest, 0x77, 32);
    device->EndBufferWrite(buffer, 32);
    EXPECT_EQ(ReadBufferBytes(buffer)[127], 0x77);
}

// Four invocations each add `_Add` plus their index to their own element. The `+=` reads the old
// value, so a second dispatch depends on the first one's writes being visible to it.
const char* const kStorageWriteProgram = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
uniform uint _Add;
void main() { values[gl_LocalInvocationID.x] += _Add + gl_LocalInvocationID.x; }
)";

TEST_F(GfxDeviceGLESTest, AStorageWriteGetsOneBarrierAtTheNextDispatchThatReadsIt)
{
    if (!GetGraphicsCapsGLES().hasComputeShaders)
        GTEST_SKIP() << "The context runs no compute programs";
    // The indirect mask is the draw mask plus 0x40, the bit for command buffers. The dispatch mask
    // lacks 0x403 of the draw mask, the bits for vertex arrays, index arrays and the framebuffer,
    // none of which a dispatch reads.
    EXPECT_EQ(kGLESBarriersForDraw, 0x3C2Fu);
    EXPECT_EQ(kGLESBarriersForIndirectDraw, 0x3C6Fu);
    EXPECT_EQ(kGLESBarriersForDispatch, 0x382Cu);
    s_DeviceRealMemoryBarrier = Api().glMemoryBarrier;
    Api().glMemoryBarrier = DeviceCountingMemoryBarrier;

    ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kStorageWriteProgram), std::strlen(kStorageWriteProgram), "test");
    ASSERT_NE(program, 0u);
    const uint32_t zeros[4] = {};
    GfxBuffer* buffer = MakeBuffer(16, kGfxBufferTargetStructured, kGfxBufferUsageStatic, zeros, 77);
    ComputeProgramParameter add;
    add.type = 5;
    // The handle points to data that begins with the GL program's name. The test reads the name
    // from there to ask GL for the location itself.
    add.offset = Api().glGetUniformLocation(reinterpret_cast<const GLuint*>(program)[0], "_Add");
    add.rowCount = 1;
    add.colCount = 1;
    const uint32_t ten = 10;
    device->SetComputeUniformParam(program, add, 4, &ten);

    // Whatever uploads left pending, the first dispatch settles; then the write.
    device->BindComputeBuffer(buffer, 0, ~0ull, true, true);
    device->DispatchComputeProgram(program, 1, 1, 1);
    // Taken after the first dispatch, so the barrier that settles the uploads is not counted with
    // the one this test is about.
    const int barriers = s_DeviceCounts.memoryBarriers;
    const uint64_t serial = device->GetState().barrierSerial;
    // The buffer is bound for writing again, and the program reads what the first dispatch wrote.
    // That costs exactly one barrier, with the storage bit among its bits, and moves the device's
    // serial on by one.
    device->BindComputeBuffer(buffer, 0, ~0ull, true, true);
    device->DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(s_DeviceCounts.memoryBarriers, barriers + 1);
    EXPECT_NE(s_DeviceCounts.lastBarrier & GL_SHADER_STORAGE_BARRIER_BIT, 0u);
    EXPECT_EQ(device->GetState().barrierSerial, serial + 1);

    uint32_t values[4] = {};
    // The readback must also wait for the last write. For element 3 it gives 2 * (10 + 3) = 26.
    device->GetComputeBufferData(buffer, values, sizeof(values), 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], 2 * (10 + i)) << "two dispatches each added 10 + i";
    Api().glMemoryBarrier = s_DeviceRealMemoryBarrier;
    device->DestroyComputeProgram(program);
    // The handle is passed by reference and comes back as 0, so it cannot be used again by
    // mistake.
    EXPECT_EQ(program, 0u);
}

TEST_F(GfxDeviceGLESTest, KernelResourcesResolveFromTheProgramAndBindForADispatch)
{
    if (!GetGraphicsCapsGLES().hasComputeShaders)
        GTEST_SKIP() << "The context runs no compute programs";
    ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kStorageWriteProgram), std::strlen(kStorageWriteProgram), "test");
    ASSERT_NE(program, 0u);
    ComputeShaderKernel kernel;
    dynamic_array<ComputeShaderCB> constantBuffers;
    dynamic_array<ComputeProgramParameter> deviceParams;
    // The record is a set of pointers to the three locals, which the device fills. They have to
    // live until the call returns, and here are read afterwards.
    ComputeKernelRecord record{&kernel, &constantBuffers, &deviceParams};
    bool resolved = false;
    device->ResolveComputeProgramResources(program, record, resolved);
    // The size of 4 is read from the linked program, where the shader text gave it as
    // `local_size_x`; nothing in this test tells the device.
    EXPECT_EQ(kernel.threadGroupSize[0], 4u);
    ASSERT_EQ(deviceParams.size(), 1u);
    EXPECT_EQ(deviceParams[0].name, PropertyId("_Add"));
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    // A storage buffer is known by the name of its block, `Data`, not by that of the array inside
    // it.
    EXPECT_EQ(kernel.inBuffers[0].name, PropertyId("Data"));
    EXPECT_EQ(kernel.inBuffers[0].bindPoint, 0);

    const uint32_t start[4] = {1, 1, 1, 1};
    GfxBuffer* buffer = MakeBuffer(16, kGfxBufferTargetStructured, kGfxBufferUsageStatic, start, 78);
    const uint32_t five = 5;
    device->SetComputeUniformParam(program, deviceParams[0], 4, &five);
    // The list names buffers by id. 78 is the id given to MakeBuffer above, and the bind point is
    // the one found in the program, so the dispatch works without a number written twice.
    const int32_t handles[1] = {78};
    const int32_t bindPoints[1] = {kernel.inBuffers[0].bindPoint};
    ComputeResourceList resources;
    resources.bufferCount = 1;
    resources.bufferHandles = handles;
    resources.bufferBindPoints = bindPoints;
    device->BindComputeResourceList(resources);
    device->DispatchComputeProgram(program, 1, 1, 1);
    uint32_t values[4] = {};
    device->GetComputeBufferData(buffer, values, sizeof(values), 0);
    // One dispatch over elements that start at 1: element 3 becomes 1 + 5 + 3 = 9.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], 1 + 5 + i);
    device->DestroyComputeProgram(program);
}

// Red is x / 3, so the columns get 0, 85, 170 and 255, and each invocation writes one pixel of the
// 4x4 target.
const char* const kImageWriteProgram = R"(#version 310 es
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) writeonly uniform highp image2D _Out;
void main() { imageStore(_Out, ivec2(gl_GlobalInvocationID.xy), vec4(float(gl_GlobalInvocationID.x) / 3.0, 0.0, 1.0, 1.0)); }
)";

TEST_F(GfxDeviceGLESTest, AComputeImageWriteReadsBackFromTheTarget)
{
    if (!GetGraphicsCapsGLES().hasComputeShaders)
        GTEST_SKIP() << "The context runs no compute programs";
    s_DeviceRealMemoryBarrier = Api().glMemoryBarrier;
    Api().glMemoryBarrier = DeviceCountingMemoryBarrier;
    ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kImageWriteProgram), std::strlen(kImageWriteProgram), "test");
    ASSERT_NE(program, 0u);
    RenderSurfaceBase* target = MakeColorTarget(4);
    // Binding as an image needs a texture behind the target, which MakeColorTarget makes by
    // default; a renderbuffer could not be written this way.
    device->BindImageTexture(target->textureID, 0, 0);
    device->DispatchComputeProgram(program, 1, 1, 1);
    BindTarget(target);
    // Counted after the target is bound, so the one barrier that follows is the readback's own. It
    // carries the framebuffer bit and nothing else: the pixels are read through a framebuffer, and
    // image writes are not visible there without it.
    const int before = s_DeviceCounts.memoryBarriers;
    const std::vector<uint8_t> pixels = ReadRGBA(4);
    EXPECT_EQ(s_DeviceCounts.memoryBarriers, before + 1);
    EXPECT_EQ(s_DeviceCounts.lastBarrier, GLbitfield(GL_FRAMEBUFFER_BARRIER_BIT)) << "the readback waits for the image write";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* pixel = &pixels[size_t(y * 4 + x) * 4];
            EXPECT_NEAR(pixel[0], x * 85, 1) << x << "," << y;
            EXPECT_EQ(pixel[2], 255);
        }
    Api().glMemoryBarrier = s_DeviceRealMemoryBarrier;
    device->DestroyComputeProgram(program);
}

TEST_F(GfxDeviceGLESTest, ComputeParametersAreCountedAgainstTheirShape)
{
    if (!GetGraphicsCapsGLES().hasComputeShaders)
        GTEST_SKIP() << "The context runs no compute programs";
    // Both uniforms are used in `main` on purpose. The linker may remove an unused one, and its
    // location would then be -1.
    const char* text = "#version 310 es\nlayout(local_size_x = 1) in;\nlayout(std430, binding = 0) buffer D { vec4 v[]; };\nuniform mat4 _M[2];\nuniform vec3 _V;\n"
                       "void main() { v[0] = _M[1][3] + vec4(_V, 0.0); }\n";
    ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text), "test");
    ASSERT_NE(program, 0u);
    const GLuint name = reinterpret_cast<const GLuint*>(program)[0];
    ComputeProgramParameter matrices;
    matrices.offset = Api().glGetUniformLocation(name, "_M");
    matrices.arraySize = 2;
    matrices.rowCount = 4;
    matrices.colCount = 4;
    std::vector<float> floats(40, 0.0f);
    // Element 16 + 12 is the first value of the second matrix's last column. Finding it there
    // later shows that the array went up whole and in order.
    floats[16 + 12] = 3.0f;
    LogCapture capture;
    // Two 4x4 matrices are 32 floats. With 40 the first 32 are set and the rest dropped with a
    // warning. With 24 nothing is set, because half a matrix would be left over from an earlier
    // value.
    device->SetComputeUniformParam(program, matrices, 40 * 4, floats.data());
    EXPECT_TRUE(capture.Contains("ComputeShader: Trying to set uniform with 40 elements whereas only 32 were expected. The excess data is being discarded."));
    device->SetComputeUniformParam(program, matrices, 24 * 4, floats.data());
    EXPECT_TRUE(capture.Contains("ComputeShader: Trying to set uniform with 24 elements whereas 32 were expected. Could not set uniform."));
    ComputeProgramParameter vector;
    vector.offset = Api().glGetUniformLocation(name, "_V");
    vector.rowCount = 1;
    vector.colCount = 3;
    const float v[3] = {1.0f, 2.0f, 4.0f};
    // The capture already holds the two warnings, so the number of records is compared instead of
    // asking for an empty log.
    const size_t errors = capture.Records().size();
    device->SetComputeUniformParam(program, vector, sizeof(v), v);
    EXPECT_EQ(capture.Records().size(), errors) << "a single vector is one element";
    GLfloat read[3] = {};
    Api().glGetUniformfv(name, vector.offset, read);
    EXPECT_EQ(read[2], 4.0f);
    GLfloat row[16] = {};
    // The location after the array's own is its element 1. The value is still 3 after the short
    // call, which shows that call changed nothing.
    Api().glGetUniformfv(name, matrices.offset + 1, row);
    EXPECT_EQ(row[12], 3.0f) << "the second matrix was set";
    device->DestroyComputeProgram(program);

    // Index 8 is past the last random write slot. It is reported, and the device must not count
    // itself as having such targets afterwards.
    device->SetRandomWriteTarget(8, TextureID(12), 0);
    EXPECT_TRUE(capture.Contains("Random write target index out of bounds"));
    EXPECT_FALSE(device->HasRandomWriteTargets());
}

// The array size is a macro that a variant can define before the text is compiled; 2 is the size
// when none does. Each size makes a different GL program out of the same source.
const char* const kPlaceholderProgram = R"(#version 300 es
#ifdef VERTEX
#ifndef NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE
#define NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE 2
#endif
in vec4 in_POSITION0;
uniform vec4 _Offsets[NUVRO_RUNTIME_INSTANCING_ARRAY_SIZE];
void main() { gl_Position = in_POSITION0 + _Offsets[0]; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 color;
void main() { color = _Color; }
#endif
)";

TEST_F(GfxDeviceGLESTest, VariantsAreBuiltOncePerInstancingArraySize)
{
    GlslGpuProgramGLES* plain = MakeProgram(kColorProgram);
    ASSERT_NE(plain, nullptr);
    // SelectVariant answers whether the current variant changed. This text has no placeholder, so
    // there is nothing to build and the count stays 1.
    EXPECT_FALSE(plain->SelectVariant(16)) << "no placeholders, one variant";
    EXPECT_EQ(plain->GetVariantCount(), 1u);

    GlslGpuProgramGLES* instanced = MakeProgram(kPlaceholderProgram, kGpuProgramFlagInstancing);
    ASSERT_NE(instanced, nullptr);
    ASSERT_TRUE(instanced->IsSupported());
    // Other sizes are compiled later, when first asked for. That works only as long as the program
    // has kept the text of its stages.
    ASSERT_TRUE(instanced->KeepsStageSources());
    EXPECT_TRUE(instanced->SelectVariant(16));
    EXPECT_FALSE(instanced->SelectVariant(16)) << "the same size again changes nothing";
    EXPECT_EQ(instanced->GetVariantCount(), 2u);
    EXPECT_EQ(instanced->GetCurrentVariantKey(), 16u);
    // Size 0 goes back to the variant built first. It is found again, not built again, so the
    // count stays at 2.
    EXPECT_TRUE(instanced->SelectVariant(0));
    EXPECT_EQ(instanced->GetVariantCount(), 2u);
    device->DestroyGpuProgram(plain);
    device->DestroyGpuProgram(instanced);
}

TEST_F(GfxDeviceGLESTest, UniformsUploadOnlyWhatChangedSinceTheVariantsLastUpload)
{
    GlslGpuProgramGLES* program = MakeProgram(kPlaceholderProgram, kGpuProgramFlagInstancing);
    ASSERT_NE(program, nullptr);
    // The order of the value parameters comes from the linked program and not from the text. The
    // position is therefore looked up by name.
    int colorPosition = -1;
    const auto& values = program->GetParameters().GetValueParams();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].name == "_Color")
            colorPosition = int(i);
    ASSERT_GE(colorPosition, 0);
    s_DeviceRealUniform4fv = Api().glUniform4fv;
    Api().glUniform4fv = DeviceCountingUniform4fv;
    const GLuint first = program->GetGLProgram();
    // Asks GL for the value stored in a given program, which need not be the current one. Uniforms
    // belong to the GL program, so each variant keeps its own copy.
    auto colorOf = [&](GLuint name) {
        GLfloat color[4] = {};
        Api().glGetUniformfv(name, Api().glGetUniformLocation(name, "_Color"), color);
        return color[0];
    };

    device->BindGlslProgram(program, PackedValues().Vector(colorPosition, {0.25f, 0, 0, 1}).Finish());
    device->BeforeDrawCall();
    // Both loose values are `vec4`, and the `_Offsets` array goes up in one call. The number of
    // calls is thus the number of entries.
    EXPECT_EQ(s_DeviceCounts.uniform4, int(values.size())) << "the first apply uploads every entry";
    EXPECT_EQ(colorOf(first), 0.25f);
    // Packing the same value again must cost nothing. The device compares with what it last
    // uploaded and leaves GL alone.
    device->ApplyPackedValues(PackedValues().Vector(colorPosition, {0.25f, 0, 0, 1}).Finish());
    device->BeforeDrawCall();
    EXPECT_EQ(s_DeviceCounts.uniform4, int(values.size())) << "an equal value makes no call";

    // A, B, A: the value set while B was current reaches A when A comes back.
    device->SetInstancingArraySize(8);
    device->BeforeDrawCall();
    const GLuint second = program->GetGLProgram();
    ASSERT_NE(second, first);
    EXPECT_EQ(colorOf(second), 0.25f) << "a new variant uploads every entry";
    // Set while the second variant is current, so the first still holds 0.25 in GL. When the first
    // comes back it has to notice that the value is newer than its own last upload, or it would
    // draw with the old colour.
    device->ApplyPackedValues(PackedValues().Vector(colorPosition, {0.75f, 0, 0, 1}).Finish());
    device->BeforeDrawCall();
    EXPECT_EQ(colorOf(second), 0.75f);
    device->SetInstancingArraySize(0);
    device->BeforeDrawCall();
    EXPECT_EQ(program->GetGLProgram(), first);
    EXPECT_EQ(colorOf(first), 0.75f);
    Api().glUniform4fv = s_DeviceRealUniform4fv;
    device->DestroyGpuProgram(program);
}

const char* const kMatrixProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
uniform mat3 _Rotation;
uniform vec4 _Unset;
void main() { gl_Position = vec4(_Rotation * in_POSITION0.xyz, 1.0) + _Unset; }
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";

// `_Unset` is read by the vertex stage so that it survives linking. It is never packed, which
// makes it the value that has to arrive as zero.
TEST_F(GfxDeviceGLESTest, LooseThreeByThreeMatricesUploadAndUnsetValuesAreZero)
{
    GlslGpuProgramGLES* program = MakeProgram(kMatrixProgram);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    int rotation = -1;
    const auto& values = program->GetParameters().GetValueParams();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].name == "_Rotation")
            rotation = int(i);
    ASSERT_GE(rotation, 0);
    ASSERT_EQ(values[size_t(rotation)].rows, 3);
    // A 3x3 arrives as a column-major 4x4; its upper-left 3x3 is kept.
    std::vector<uint32_t> words = {(1u << 16) | uint32_t(rotation)};
    // The matrix holds 1 to 16 by columns: (1, 2, 3, 4), (5, 6, 7, 8) and so on. Dropping the
    // fourth value of each column and the last column leaves 1, 2, 3, 5, 6, 7, 9, 10, 11.
    for (int i = 0; i < 16; ++i)
    {
        const float v = float(i + 1);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        words.push_back(bits);
    }
    // The same ending as PackedValues::Finish writes. It is spelled out here because that helper
    // packs vectors alone.
    words.insert(words.end(), {0xFFFF, 0, 0xFFFFFFFFu, 0});
    device->BindGlslProgram(program, reinterpret_cast<const uint8_t*>(words.data()));
    device->BeforeDrawCall();
    const GLuint name = program->GetGLProgram();
    GLfloat matrix[9] = {};
    Api().glGetUniformfv(name, Api().glGetUniformLocation(name, "_Rotation"), matrix);
    const float expected[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix[i], expected[i]) << i;
    // Starts at -1 so that a query which writes nothing cannot pass for an uploaded zero.
    GLfloat unset[4] = {-1, -1, -1, -1};
    Api().glGetUniformfv(name, Api().glGetUniformLocation(name, "_Unset"), unset);
    for (float v : unset)
        EXPECT_EQ(v, 0.0f) << "a value never set uploads as zero";
    device->DestroyGpuProgram(program);
}

TEST_F(GfxDeviceGLESTest, TheTextureUnitLimitIsInclusive)
{
    const char* text = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _A;
uniform sampler2D _B;
out vec4 color;
void main() { color = texture(_A, vec2(0.5)) + texture(_B, vec2(0.5)); }
#endif
)";
    // The program uses two samplers. A limit of 2 admits it and a limit of 1 does not. The limit
    // is looked at when a program is made, so it can be lowered between the two.
    GetGraphicsCaps().maxTextureUnits = 2;
    GlslGpuProgramGLES* atLimit = MakeProgram(text);
    ASSERT_NE(atLimit, nullptr);
    EXPECT_TRUE(atLimit->IsSupported());
    GetGraphicsCaps().maxTextureUnits = 1;
    LogCapture capture;
    GlslGpuProgramGLES* beyond = MakeProgram(text);
    // Exceeding the limit still gives a program object, marked as unsupported. Callers have to ask
    // IsSupported, and the object must be destroyed like any other.
    ASSERT_NE(beyond, nullptr);
    EXPECT_FALSE(beyond->IsSupported());
    EXPECT_NE(capture.ConsoleText().find("exceeds the number of texture image units"), std::string::npos);
    device->DestroyGpuProgram(atLimit);
    device->DestroyGpuProgram(beyond);
}

TEST_F(GfxDeviceGLESTest, AMultisampledTargetResolvesIntoATexture)
{
    // Made without a texture, so the samples are in a renderbuffer. The driver may choose another
    // sample count than 4, and the check below asks only for more than one.
    RenderSurfaceBase* multisampled = MakeColorTarget(4, 8, 4, false);
    RenderSurfaceBase* resolved = MakeColorTarget(4, 8, 1, true);
    ASSERT_GT(multisampled->samples, 1);
    BindTarget(multisampled);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    device->ResolveColorSurface(RenderSurfaceHandle(multisampled), RenderSurfaceHandle(resolved));
    // Pixels are read from the bound target, so the destination is bound to look at it. All 16
    // pixels must be green, since a partial resolve would leave some of them untouched.
    BindTarget(resolved);
    const std::vector<uint8_t> pixels = ReadRGBA(4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)), (std::vector<uint8_t>{0, 255, 0, 255})) << i;
}

// A multisampled target made with its texture (one that programs sample) is attached as a
// multisampled texture: as a plain 2D texture its framebuffer would be incomplete and the
// clear would reach nothing.
TEST_F(GfxDeviceGLESTest, AMultisampledTextureTargetIsAttachedAsOneAndResolves)
{
    // The difference from the test before is the last argument: here the four samples are in a
    // texture. The error check at the end covers the attachment as well as the resolve.
    RenderSurfaceBase* multisampled = MakeColorTarget(4, 8, 4, true);
    RenderSurfaceBase* resolved = MakeColorTarget(4, 8, 1, true);
    ASSERT_GT(multisampled->samples, 1);
    BindTarget(multisampled);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    device->ResolveColorSurface(RenderSurfaceHandle(multisampled), RenderSurfaceHandle(resolved));
    BindTarget(resolved);
    const std::vector<uint8_t> pixels = ReadRGBA(4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)), (std::vector<uint8_t>{0, 255, 0, 255})) << i;
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

// Pixels read back into images of other formats, from one-sample and multisampled
// targets of bytes and of half floats.
TEST_F(GfxDeviceGLESTest, ReadbackConvertsIntoTheImageFormat)
{
    struct Case { GraphicsFormat target; int samples; TextureFormat image; std::vector<uint8_t> expected; };
    // The clear colour is (0, 1, 0.2, 1), and 0.2 of 255 is 51. Each row lists one pixel in the
    // image's own byte order: ARGB32 puts alpha first, BGRA32 blue first, and the half-float image
    // takes two bytes per channel.
    const Case cases[] = {
        {8, 1, kTexFormatRGB24, {0, 255, 51}},
        {8, 4, kTexFormatRGB24, {0, 255, 51}},
        {8, 1, kTexFormatARGB32, {255, 0, 255, 51}},
        {8, 4, kTexFormatBGRA32, {51, 255, 0, 255}},
        {kFormatR16G16B16A16_SFloat, 1, kTexFormatRGBA32, {0, 255, 51, 255}},
        // Half 1.0 is 0x3C00, 0.2 is 0x3266 (little-endian bytes).
        {kFormatR16G16B16A16_SFloat, 1, kTexFormatRGBAHalf, {0, 0, 0, 0x3C, 0x66, 0x32, 0, 0x3C}},
    };
    for (const Case& c : cases)
    {
        // Multisampled targets are made without a texture here, so that path reads from a
        // renderbuffer.
        RenderSurfaceBase* color = MakeColorTarget(4, c.target, c.samples, c.samples == 1);
        BindTarget(color);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0.2f, 1), 1.0f, 0);
        const int bytes = GetBytesFromTextureFormat(c.image);
        // The rectangle lands at (1, 1) of a 3x3 image; the rest keeps its marker.
        std::vector<uint8_t> pixels(size_t(9 * bytes), 0xCD);
        // Rows are packed without padding: an RGB24 row is 9 bytes, not a multiple of the 4 that
        // GL aligns rows to by default. A readback that ignored this would shift the second row.
        ImageReference image(3, 3, 3 * bytes, c.image, pixels.data());
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 2, 2, 1, 1)) << c.target << " " << c.image;
        // Pixel (1, 1) of the 3x3 image, where the 2x2 rectangle begins. In RGB24 that is byte 12.
        // Pixel (0, 0) is outside the rectangle and must keep its 0xCD.
        const uint8_t* at = pixels.data() + (1 * 3 + 1) * bytes;
        ASSERT_EQ(size_t(bytes), c.expected.size());
        for (int i = 0; i < bytes; ++i)
            EXPECT_NEAR(at[i], c.expected[size_t(i)], 1) << "byte " << i << " of target " << c.target << " samples " << c.samples << " image " << c.image;
        EXPECT_EQ(pixels[0], 0xCD) << "outside the rectangle";
    }
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, AutomaticMipmapsAreMadeOnceAPassRenderedIntoTheTarget)
{
    const TextureID id = device->CreateTextureID();
    // Flag 0x82 makes a target with automatic mipmaps. A 4x4 texture then has three levels: 4, 2
    // and 1.
    RenderSurfaceHandle mipmapped = device->CreateRenderColorSurface(id, 4, 4, 1, 1, kTexDim2D, 8, 0x82);
    surfaces.push_back(mipmapped);
    ASSERT_NE(device->FindTextureRecord(id), nullptr);
    EXPECT_EQ(device->FindTextureRecord(id)->mipCount, 3);
    BindTarget(mipmapped.object);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    RenderSurfaceBase* other = MakeColorTarget(4);
    // Binding another target ends the pass over the first, which is when its smaller levels have
    // to be filled. The other target is cleared to black, so reading the wrong one could not give
    // green.
    BindTarget(other);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Built by hand because BindTarget sets no mip level. Level 1 of the 4x4 texture is 2x2, hence
    // the size read back below.
    RenderTargetSetup level1;
    level1.color[0] = mipmapped.object;
    level1.colorCount = 1;
    level1.mipLevel = 1;
    device->SetRenderTargets(level1);
    const std::vector<uint8_t> pixels = ReadRGBA(2);
    for (size_t i = 0; i < pixels.size(); i += 4)
        EXPECT_EQ(pixels[i + 1], 255) << "mip 1 holds the green of mip 0";
}

TEST_F(GfxDeviceGLESTest, SurfacesSharingATextureDeleteItWithTheLastOne)
{
    RenderSurfaceBase* first = MakeColorTarget(4);
    const TextureID firstId = first->textureID;
    const TextureID secondId = device->CreateTextureID();
    // The duplicate has an id and a record of its own, but the GL texture behind both is the same.
    // Something must count the users of that name, since either surface may go first.
    RenderSurfaceHandle second = DuplicateRenderSurface(*device, secondId, first);
    ASSERT_NE(device->FindTextureRecord(secondId), nullptr);
    const GLuint name = device->FindTextureRecord(firstId)->name;
    EXPECT_EQ(device->FindTextureRecord(secondId)->name, name);
    // Destroyed through the fixture's list, which is then cleared so that TearDown does not
    // destroy it again. `second` was never on the list and is destroyed by hand below.
    device->DestroyRenderSurface(surfaces[0]);
    surfaces.clear();
    EXPECT_EQ(device->FindTextureRecord(firstId), nullptr) << "the first id's record goes";
    ASSERT_NE(device->FindTextureRecord(secondId), nullptr);
    EXPECT_EQ(Api().glIsTexture(name), GL_TRUE) << "the texture stays for the second surface";
    device->DestroyRenderSurface(second);
    EXPECT_EQ(device->FindTextureRecord(secondId), nullptr);
    EXPECT_EQ(Api().glIsTexture(name), GL_FALSE);
}

namespace
{
// A VR device that makes the textures of its surfaces itself and releases them itself.
class TextureMakingVRDevice : public IVRDevice
{
public:
    // Receives the name the device made for the surface and replaces it with a texture of its own.
    // Returning true says that the surface should use the new name. It needs a current context, as
    // it calls GL through the current API layer.
    bool CreateSurfaceTexture(unsigned int& glTextureName, RenderSurfaceBase& surface) override
    {
        ApiLayerGLES& api = *GetCurrentApiLayerGLES();
        given = glTextureName;
        made = api.CreateTexture(GL_TEXTURE_2D, 8, 1, 1, surface.width, surface.height, 1);
        glTextureName = made;
        return true;
    }
    // Returning true tells the device that the release is taken care of, so it must not delete the
    // GL texture. Nothing is deleted here, so that the test can see the texture is still alive.
    bool ReleaseSurfaceTexture(RenderSurfaceBase&) override
    {
        ++released;
        return true;
    }
    GLuint given = 0, made = 0;
    int released = 0;
};
}

TEST_F(GfxDeviceGLESTest, TheVRDeviceMakesAndReleasesTheTexturesItOwns)
{
    // The VR device is a global pointer and `vr` is a local. The previous one is put back at the
    // end so that the pointer does not outlast the object.
    IVRDevice* previous = GetIVRDevice();
    TextureMakingVRDevice vr;
    SetIVRDevice(&vr);
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle surface = device->CreateRenderColorSurface(id, 4, 4, 1, 1, kTexDim2D, 8, kSurfaceCreateVRTexture);
    ASSERT_TRUE(surface.IsValid());
    ASSERT_NE(device->FindTextureRecord(id), nullptr);
    EXPECT_EQ(device->FindTextureRecord(id)->name, vr.made) << "the surface uses the VR device's texture";
    // The device had already made a name when it asked. Once the VR device put its own in place,
    // nobody else would delete the first one.
    EXPECT_EQ(Api().glIsTexture(vr.given), GL_FALSE) << "the name made for it is deleted";
    BindTarget(surface.object);
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(ReadRGBA(4)[0], 255);
    // Another target is bound first, so the surface destroyed next is not the current one.
    BindTarget(MakeColorTarget(4));
    device->DestroyRenderSurface(surface);
    EXPECT_EQ(vr.released, 1);
    EXPECT_EQ(device->FindTextureRecord(id), nullptr);
    EXPECT_EQ(Api().glIsTexture(vr.made), GL_TRUE) << "the VR device releases its texture itself";
    Api().DeleteTexture(vr.made);
    SetIVRDevice(previous);
}

// A framebuffer made and bound behind the device's back (a VR plug-in's): the device finds
// the texture behind its first colour attachment, none behind a renderbuffer or the
// default framebuffer, and GL's binding is the plug-in's again afterwards.
TEST_F(GfxDeviceGLESTest, TheTextureBehindAForeignFramebufferIsFoundWithoutMovingItsBinding)
{
    ApiLayerGLES& api = Api();
    // Made through the API layer, so no texture id or record exists for it. The device can learn
    // of it only by asking GL about the framebuffer.
    const GLuint texture = api.CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    GLuint renderbuffer = api.CreateRenderbuffer(1, 8, 4, 4);
    GLuint framebuffers[2] = {0, 0};
    api.glGenFramebuffers(2, framebuffers);
    api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The second framebuffer is the last one bound and stays so during the queries. The answers
    // must be the same for it, for the first and for 0, and both the read and the draw binding
    // must still name it after each.
    api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));

    struct Case { const char* what; uint32_t framebuffer; uint32_t texture; };
    const Case cases[] = {{"texture", framebuffers[0], texture}, {"renderbuffer", framebuffers[1], 0}, {"default", 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetNativeFramebufferColorTexture(c.framebuffer), c.texture) << c.what;
        GLint read = 0, draw = 0;
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        EXPECT_EQ(GLuint(read), framebuffers[1]) << c.what;
        EXPECT_EQ(GLuint(draw), framebuffers[1]) << c.what;
    }
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));

    api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    api.glDeleteFramebuffers(2, framebuffers);
    api.DeleteRenderbuffer(renderbuffer);
    // DeleteTexture takes the name by reference and may change it, while `texture` is a constant.
    // A copy is handed over.
    GLuint name = texture;
    api.DeleteTexture(name);
    // The device is deleted within the test to see what the query answers without one. `device` is
    // set to null for TearDown, and this test put nothing on the fixture's lists.
    SetRealGfxDevice(nullptr);
    delete device;
    device = nullptr;
    EXPECT_EQ(GetNativeFramebufferColorTexture(framebuffers[0]), 0u) << "the device took its answers back";
}

// Grabs from sampled textures, renderbuffers, multisampled and half-float targets into a
// byte texture: each lands at the destination's origin with the source's colour.
TEST_F(GfxDeviceGLESTest, AGrabCopiesTheCurrentTargetIntoATexture)
{
    struct Case { const char* what; GraphicsFormat source; int samples; bool withTexture; int size; };
    // The rows are chosen for the different ways to copy: from a texture or a renderbuffer, with
    // samples to resolve, and with a format that must be converted. Part and whole are separate
    // because a grab of the entire target may take a shorter way.
    const Case cases[] = {
        {"sampled texture", 8, 1, true, 2},
        {"renderbuffer", 8, 1, false, 2},
        {"multisampled part", 8, 4, false, 2},
        {"multisampled whole", 8, 4, false, 4},
        {"half float part", kFormatR16G16B16A16_SFloat, 1, true, 2},
        {"half float whole", kFormatR16G16B16A16_SFloat, 1, true, 4},
    };
    GfxBlendState additive;
    additive.renderTarget[0].srcBlend = 1;
    additive.renderTarget[0].dstBlend = 1;
    for (const Case& c : cases)
    {
        RenderSurfaceBase* source = MakeColorTarget(4, c.source, c.samples, c.withTexture);
        RenderSurfaceBase* destination = MakeColorTarget(4);
        // The destination starts at zero, so pixels outside the grab can be told from copied ones.
        // The source is bound last because a grab reads the current target.
        BindTarget(destination);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        BindTarget(source);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0.2f, 1), 1.0f, 0);
        const DeviceBlendState* blend = device->CreateBlendState(additive);
        // A copy made by drawing needs a blend state of its own. The additive state is set before
        // the grab and must be the current one after it, or the caller's next draw would blend
        // wrongly.
        device->SetBlendState(blend);
        device->GrabIntoRenderSurface(RenderSurfaceHandle(destination), 0, 0, c.size, c.size);
        EXPECT_EQ(device->GetState().currentBlend, blend) << c.what << ": the caller's blend state stays";
        EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        device->SetBlendState(device->CreateBlendState(GfxBlendState()));
        BindTarget(destination);
        const std::vector<uint8_t> pixels = ReadRGBA(4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(pixels[size_t(i)], (std::vector<int>{0, 255, 51, 255})[size_t(i)], 1) << c.what << ": channel " << i << " inside the grab";
        if (c.size < 4)
        {
            // The green of pixel (3, 3). A 2x2 grab at the origin must not reach it.
            EXPECT_EQ(pixels[(3 * 4 + 3) * 4 + 1], 0) << c.what << ": outside the grab";
        }
    }
}

TEST_F(GfxDeviceGLESTest, PoseCapacityKeepsTheMethodUntilItNoLongerFits)
{
    TransformFeedbackSkinPoseBuffer pose;
    std::vector<Matrix4x4f> bones(80, Matrix4x4f::identity);
    pose.Update(bones.data(), 70);
    // 70 bones round up to 72, and the first update chooses how the bones are stored. 72 bones fit
    // the same capacity and change nothing. 73 need 80, so the method in use is asked whether it
    // can hold them; it is chosen anew only if it cannot.
    EXPECT_EQ(pose.GetCapacity(), 72);
    EXPECT_EQ(pose.GetMethodChoices(), 1);
    pose.Update(bones.data(), 72);
    EXPECT_EQ(pose.GetCapacityChecks(), 0) << "the same capacity keeps the method unchecked";
    pose.Update(bones.data(), 73);
    EXPECT_EQ(pose.GetCapacity(), 80);
    EXPECT_EQ(pose.GetCapacityChecks(), 1);
}

TEST_F(GfxDeviceGLESTest, TwoBoneWeightsAreNormalisedBeforeBlending)
{
    GPUSkinPoseBuffer* created = device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(created, nullptr);
    Matrix4x4f bones[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    // Elements 12 to 14 of the column-major matrix are its translation, so 12 moves along x and 13
    // along y. Two directions keep the share of each bone apart in the result.
    bones[0].GetPtr()[12] = 1.0f; // bone 0 moves x by 1
    bones[1].GetPtr()[13] = 1.0f; // bone 1 moves y by 1
    device->UpdateGPUSkinPoseBuffer(created, bones, 2);
    // One triangle: position (3 floats), then bone indices and weights (2 floats each).
    const float rest[] = {-1, -1, 0, 0, 1, 0.6f, 0.2f, 0, -1, 0, 0, 1, 0.6f, 0.2f, -1, 0, 0, 0, 1, 0.6f, 0.2f};
    GfxBuffer* source = MakeBuffer(sizeof(rest), kGfxBufferTargetVertex, kGfxBufferUsageStatic, rest);
    GfxBuffer* destination = MakeBuffer(3 * 12, kGfxBufferTargetVertex);
    VertexChannelsInfo layout{};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    // Channels 5 and 6 are the bone indices and the weights, two floats each at bytes 12 and 20.
    // With the position that makes the 28-byte vertex; the indices are floats as well.
    layout.channels[5] = ChannelInfo{0, 12, 0, 2};
    layout.channels[6] = ChannelInfo{0, 20, 0, 2};
    VertexStreamSource stream{source, 28};
    // Draws need a complete framebuffer even with rasterisation off.
    RenderSurfaceBase* color = MakeColorTarget(8);
    BindTarget(color);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Binding a target only records it. This call brings the pending state to GL, because Skin
    // issues its draw without going through DrawBuffers.
    device->BeforeDrawCall();
    ASSERT_TRUE(device->GetSkinning().Skin(&stream, 1, layout, *static_cast<TransformFeedbackSkinPoseBuffer*>(created), 3, 2, destination, kTFSkinPosition));
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> bytes = ReadBufferBytes(destination);
    float skinned[9];
    std::memcpy(skinned, bytes.data(), sizeof(skinned));
    // 0.6 and 0.2 blend as 0.75 and 0.25: every vertex moves by (0.75, 0.25).
    const float expected[9] = {-0.25f, -0.75f, 0, 0.75f, -0.75f, 0, -0.25f, 0.25f, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(skinned[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(device->GetSkinning().GetProgramCount(), 1u);

    // The skinned triangle drawn: a pixel it covers only after skinning is red, one the
    // rest pose covered stays black.
    GlslGpuProgramGLES* program = MakeProgram(kColorProgram);
    ASSERT_NE(program, nullptr);
    device->BindGlslProgram(program, PackedValues().Vector(0, {1, 0, 0, 1}).Finish());
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    VertexChannelsInfo positions{};
    positions.channels[0] = ChannelInfo{0, 0, 0, 3};
    // The buffer that the skinning wrote is read as a vertex stream, one position of 12 bytes per
    // vertex.
    VertexStreamSource skinnedStream{destination, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, 2, &skinnedStream, 1, &range, 1, device->GetVertexDeclaration(positions));
    const std::vector<uint8_t> pixels = ReadRGBA(8);
    // Pixel (4, 2) of the 8x8 target has its centre at (0.125, -0.375). The skinned triangle has
    // its long side on x + y = 0 and contains it; the rest pose ends at x + y = -1 and does not.
    // Pixel (0, 0) is the reverse.
    EXPECT_EQ(pixels[(2 * 8 + 4) * 4], 255) << "covered by the skinned triangle";
    EXPECT_EQ(pixels[0], 0) << "covered by the rest pose only";
    device->DestroyGpuProgram(program);
    device->DeleteGPUSkinPoseBuffer(created);
}

// The skinning test triangle: position (3 floats), then bone indices 0 and 1 and weights
// 0.6 and 0.2; skinned by two bones that move x and y by dx and dy.
struct SkinTriangleGLES
{
    // Both buffers belong to the fixture's list and go in TearDown, so the struct can be copied
    // and dropped freely.
    GfxBuffer* source = nullptr;
    GfxBuffer* destination = nullptr;
    VertexChannelsInfo layout{};
    VertexStreamSource stream{};
};

namespace
{
// Bone 0 moves by `dx` along x and bone 1 by `dy` along y. The update uploads the pose, so each
// call replaces what the next skinning reads.
void SetSkinBones(GfxDevice& device, GPUSkinPoseBuffer* pose, float dx, float dy)
{
    Matrix4x4f bones[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    bones[0].GetPtr()[12] = dx;
    bones[1].GetPtr()[13] = dy;
    device.UpdateGPUSkinPoseBuffer(pose, bones, 2);
}

// Where the triangle's first vertex (-1, -1) goes: 0.6 and 0.2 blend as 0.75 and 0.25.
void ExpectSkinnedBy(const std::vector<uint8_t>& bytes, float dx, float dy, const char* what)
{
    float skinned[9];
    std::memcpy(skinned, bytes.data(), sizeof(skinned));
    // Elements 0 and 1 are the first vertex, 6 and 7 the third, which rests at (-1, 0). With dx =
    // 3 and dy = 6 the first goes to (-1 + 2.25, -1 + 1.5) = (1.25, 0.5).
    EXPECT_NEAR(skinned[0], -1 + 0.75f * dx, 1e-5f) << what;
    EXPECT_NEAR(skinned[1], -1 + 0.25f * dy, 1e-5f) << what;
    EXPECT_NEAR(skinned[6], -1 + 0.75f * dx, 1e-5f) << what;
    EXPECT_NEAR(skinned[7], 0 + 0.25f * dy, 1e-5f) << what;
}
}

// Leaves the context ready for a direct Skin call: an 8x8 target is bound and the pending state
// has been applied. The destination holds three positions of 12 bytes and starts without contents.
SkinTriangleGLES GfxDeviceGLESTest::MakeSkinTriangle()
{
    static const float rest[] = {-1, -1, 0, 0, 1, 0.6f, 0.2f, 0, -1, 0, 0, 1, 0.6f, 0.2f, -1, 0, 0, 0, 1, 0.6f, 0.2f};
    SkinTriangleGLES triangle;
    triangle.source = MakeBuffer(sizeof(rest), kGfxBufferTargetVertex, kGfxBufferUsageStatic, rest);
    triangle.destination = MakeBuffer(3 * 12, kGfxBufferTargetVertex);
    triangle.layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    triangle.layout.channels[5] = ChannelInfo{0, 12, 0, 2};
    triangle.layout.channels[6] = ChannelInfo{0, 20, 0, 2};
    triangle.stream = VertexStreamSource{triangle.source, 28};
    // Draws need a complete framebuffer even with rasterisation off.
    BindTarget(MakeColorTarget(8));
    device->BeforeDrawCall();
    return triangle;
}

// Every bone store skins alike; the device's skinning slot queues and, as the frame's last
// request, runs the job.
TEST_F(GfxDeviceGLESTest, EachBoneStoreSkinsTheTriangle)
{
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // A copy of all capabilities, since `caps` refers to the global ones. It also tells what the
    // context can really do while the cases below pretend otherwise.
    const GraphicsCapsGLES saved = caps;
    struct Case { TFMethodKind kind; int uniformComponents; bool uniformBuffers; };
    // The capabilities steer the choice of store. The context's own uniform limit leads to plain
    // uniforms. 16 components are too few for even 8 bone matrices, so the pose goes to a uniform
    // buffer, or to a texture when those are switched off too.
    const Case cases[] = {{kTFMethodUniform, saved.maxVertexUniformComponents, saved.hasUniformBuffers}, {kTFMethodUniformBuffer, 16, true}, {kTFMethodTexture, 16, false}};
    for (const Case& c : cases)
    {
        // Set before the pose is made and updated, because the first update is what chooses the
        // store.
        caps.maxVertexUniformComponents = c.uniformComponents;
        caps.hasUniformBuffers = c.uniformBuffers && saved.hasUniformBuffers;
        // A context without uniform buffers cannot run that case. Passing over it is better than
        // claiming a capability GL does not have.
        if (c.uniformBuffers && !saved.hasUniformBuffers)
            continue;
        const SkinTriangleGLES triangle = MakeSkinTriangle();
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        SetSkinBones(*device, pose, 1, 1);
        EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethodKind(), c.kind);
        GPUSkinningInfo info;
        info.output = triangle.destination;
        info.vertexCount = 3;
        info.bonesPerVertex = 2;
        info.streams = &triangle.stream;
        info.streamCount = 1;
        info.layout = &triangle.layout;
        info.pose = pose;
        info.skinFlags = kTFSkinPosition;
        device->SkinOnGPU(info, false);
        EXPECT_EQ(device->GetSkinning().GetQueuedJobCount(), 1u) << "queued until the frame's last request";
        // An empty request that carries nothing but the mark of the frame's last one. It runs what
        // is queued and must not be queued as a job itself.
        device->SkinOnGPU(GPUSkinningInfo(), true);
        EXPECT_EQ(device->GetSkinning().GetQueuedJobCount(), 0u);
        EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR)) << "kind " << c.kind;
        ExpectSkinnedBy(ReadBufferBytes(triangle.destination), 1, 1, c.kind == kTFMethodUniform ? "uniforms" : c.kind == kTFMethodUniformBuffer ? "uniform buffer" : "texture");
        device->DeleteGPUSkinPoseBuffer(pose);
    }
    caps = saved;
}

// The texture store takes its three textures in turn, each skin reading the pose uploaded
// just before it; a pose deleted with jobs queued takes them along.
TEST_F(GfxDeviceGLESTest, TheBoneTexturesTakeTurns)
{
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const GraphicsCapsGLES saved = caps;
    // Too few uniform components and no uniform buffers leave the texture as the store, as the
    // third case of the test above shows.
    caps.maxVertexUniformComponents = 16;
    caps.hasUniformBuffers = false;
    const SkinTriangleGLES triangle = MakeSkinTriangle();
    GPUSkinPoseBuffer* created = device->CreateGPUSkinPoseBuffer();
    auto& pose = *static_cast<TransformFeedbackSkinPoseBuffer*>(created);
    std::vector<int> used;
    // Four rounds over three textures give 0, 1, 2, 0, so the last round reuses one. Each round
    // moves the bones by other amounts, and a skin that read an earlier pose's texture would miss
    // its expected position.
    for (int round = 0; round < 4; ++round)
    {
        SetSkinBones(*device, created, float(round), float(2 * round));
        ASSERT_EQ(pose.GetMethodKind(), kTFMethodTexture);
        used.push_back(static_cast<TextureTFMethod*>(pose.GetMethod())->GetCurrentTexture());
        ASSERT_TRUE(device->GetSkinning().Skin(&triangle.stream, 1, triangle.layout, pose, 3, 2, triangle.destination, kTFSkinPosition));
        ExpectSkinnedBy(ReadBufferBytes(triangle.destination), float(round), float(2 * round), "round");
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));

    // The final `false` queues the job instead of running it. A queued job refers to its pose, so
    // deleting the pose has to remove the job, or a later run would use a deleted object.
    ASSERT_TRUE(device->GetSkinning().Skin(&triangle.stream, 1, triangle.layout, pose, 3, 2, triangle.destination, kTFSkinPosition, false));
    EXPECT_EQ(device->GetSkinning().GetQueuedJobCount(), 1u);
    device->DeleteGPUSkinPoseBuffer(created);
    EXPECT_EQ(device->GetSkinning().GetQueuedJobCount(), 0u);
    caps = saved;
}
}

// The rendering context moves to a borrowing thread and back: giving it back leaves the
// thread without a context, so another thread can take it up.
TEST_F(GfxDeviceGLESTest, ABorrowedContextIsCurrentOnTheBorrowerUntilGivenBack)
{
    void* mainContext = GetCurrentNativeGLContext();
    ASSERT_NE(mainContext, nullptr);
    // EGL lets a context be current on one thread at a time. This thread has to let go of it
    // before the other can borrow it.
    device->ReturnRenderContext();
    EXPECT_EQ(GetCurrentNativeGLContext(), nullptr);
    void* borrowed = nullptr;
    // Starts as a non-null marker: only a query that really ran on the thread and found no context
    // can turn it into null.
    void* afterReturn = reinterpret_cast<void*>(1);
    // The thread works on locals of this test by reference. Joining at once keeps them alive for
    // it and makes their values readable here without a lock.
    std::thread([&] {
        device->BorrowRenderContext();
        borrowed = GetCurrentNativeGLContext();
        device->ReturnRenderContext();
        afterReturn = GetCurrentNativeGLContext();
    }).join();
    EXPECT_EQ(borrowed, mainContext);
    EXPECT_EQ(afterReturn, nullptr);
    // Taken back on the main thread because TearDown deletes GL objects and needs the context
    // current here.
    device->BorrowRenderContext();
    EXPECT_EQ(GetCurrentNativeGLContext(), mainContext);
}
