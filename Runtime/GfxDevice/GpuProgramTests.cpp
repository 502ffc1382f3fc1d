/*
 * Checks how GPU programs are created under different renderers, with one fake backend function
 * installed for both the GLSL and the Metal path. The fixture registers a recording device as the
 * real one and lists two program types in the caps, so a fixture test only has to pick a renderer.
 * Results are judged by the returned pointer, the fake's call count and the captured log.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
constexpr const char* kUnrecognised =
    "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Nuvro version.";

int s_BackendCalls = 0;
// Reports back through the global counter, which SetUp resets. It writes 6 into the create info
// but not into the program, which lets a test see whether the factory carries the value over.
GpuProgram* MakeBackendProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo& info)
{
    ++s_BackendCalls;
    info.backendValue = 6;
    GpuProgram* program = new GpuProgram();
    program->m_NotSupported = true; // returned even when unusable
    return program;
}

class GpuProgramFactoryTest : public GfxDeviceTest
{
protected:
    void UseRenderer(GfxDeviceRenderer renderer)
    {
        device.SetRenderer(renderer);
        SetRealGfxDevice(&device);
    }
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        s_BackendCalls = 0;
        SetGlslGpuProgramFactory(&MakeBackendProgram);
        SetMetalGpuProgramFactory(&MakeBackendProgram);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gpuProgramTypes[0] = 4;
        caps.gpuProgramTypes[1] = 3;
        caps.gpuProgramTypeCount = 2;
    }
    void TearDown() override
    {
        // The device is a fixture member and is destroyed after TearDown, so the global pointer to
        // it is cleared first.
        SetRealGfxDevice(nullptr);
        SetGlslGpuProgramFactory(nullptr);
        SetMetalGpuProgramFactory(nullptr);
        GfxDeviceTest::TearDown();
    }
    RecordingGfxDevice device;
};
}

TEST_F(GpuProgramFactoryTest, UsableTypesFollowTheRendererAndTheCaps)
{
    // The expected 0 does not promise a program: on Metal, types 0 and 26 give 0 here, yet
    // creating them in the next test yields null and a log entry.
    struct Case { GfxDeviceRenderer renderer; int type; int usable; };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 4, 0}, {kGfxRendererOpenGLES3x, 2, 1}, {kGfxRendererOpenGLCore, 3, 0}, {kGfxRendererMetal, 4, 1},
        {kGfxRendererMetal, 23, 0}, {kGfxRendererMetal, 24, 0}, {kGfxRendererOpenGLES20, 23, 1},
        {kGfxRendererMetal, 15, 1}, {kGfxRendererMetal, 22, 1}, {kGfxRendererMetal, 25, 1}, {kGfxRendererMetal, 1, 1},
        {kGfxRendererMetal, 9, 1}, {kGfxRendererMetal, 13, 1}, {kGfxRendererMetal, 14, 1},
        {kGfxRendererMetal, 0, 0}, {kGfxRendererMetal, 26, 0}, {kGfxRendererMetal, 400, 0},
    };
    for (const Case& c : cases)
    {
        UseRenderer(c.renderer);
        EXPECT_EQ(CheckGpuProgramUsable(c.type), c.usable) << int(c.renderer) << " type " << c.type;
    }
    UseRenderer(kGfxRendererNull);
    for (int type = 0; type < 30; ++type)
        EXPECT_EQ(CheckGpuProgramUsable(type), 0) << type;
}

TEST_F(GpuProgramFactoryTest, ProgramsComeFromTheirBackendOrNotAtAll)
{
    const uint8_t blob[4] = {1, 2, 3, 4};
    GpuProgramCreateInfo info;
    info.vertexInputs[3] = 7;
    LogCapture capture;

    UseRenderer(kGfxRendererOpenGLES3x);
    GpuProgram* glsl = device.CreateGpuProgram(4, blob, sizeof(blob), info);
    ASSERT_NE(glsl, nullptr);
    EXPECT_FALSE(glsl->IsSupported());
    delete glsl;
    // Not in the caps' list: null, silently.
    EXPECT_EQ(CreateGpuProgramOfType(2, blob, sizeof(blob), info), nullptr);
    EXPECT_EQ(CreateGpuProgramOfType(23, nullptr, 0, info), nullptr);

    UseRenderer(kGfxRendererMetal);
    // An empty vertex program is a dummy, never null, and the backend is not asked.
    GpuProgram* dummy = CreateGpuProgramOfType(23, nullptr, 0, info);
    // dynamic_cast gives null for a null pointer as well as for another class, so this one check
    // covers both.
    ASSERT_NE(dynamic_cast<GpuProgramDummyMetal*>(dummy), nullptr);
    EXPECT_TRUE(dummy->IsSupported());
    EXPECT_EQ(dummy->m_VertexInputs[3], 7);
    EXPECT_EQ(dummy->m_VertexInputs[0], -1);
    delete dummy;
    // The single call is the OpenGL ES one for type 4; the two null results and the dummy added
    // none.
    EXPECT_EQ(s_BackendCalls, 1);
    // An empty fragment program goes to the backend like any other; its value is copied.
    GpuProgram* fragment = CreateGpuProgramOfType(24, nullptr, 0, info);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->m_BackendValue, 6);
    delete fragment;
    for (int type : {1, 9, 10, 12, 15, 22, 25, 4})
        EXPECT_EQ(CreateGpuProgramOfType(type, blob, sizeof(blob), info), nullptr) << type;
    // A type that does not suit the renderer fails without this log entry, even type 4, which is
    // in the caps' list but is refused on Metal.
    EXPECT_EQ(capture.Count(kUnrecognised), 0);

    for (int type : {0, 13, 14, 26})
        EXPECT_EQ(CreateGpuProgramOfType(type, blob, sizeof(blob), info), nullptr) << type;
    EXPECT_EQ(capture.Count(kUnrecognised), 4);
}

TEST(GpuProgramCreateInfo, OwnsTheBackendSetAndStartsAtItsDefaults)
{
    GpuProgramCreateInfo info;
    EXPECT_EQ(info.backendParams, nullptr);
    EXPECT_EQ(info.backendValue, -1);
    EXPECT_EQ(info.vertexInputs[13], -1);
    // No delete follows, since the info keeps the set it returns a reference to.
    GpuProgramParamSet& created = info.CreateBackendParams();
    EXPECT_EQ(info.backendParams, &created);
    GpuProgram program;
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.m_ProgramKind, -1);
    EXPECT_EQ(program.m_SecondKind, 1);
}
