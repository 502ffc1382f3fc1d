// A frame of 1,000 draws that alternate two blend states and four colours, drawn through
// the OpenGL ES device and as the same draws made with direct GL calls. Every entry point
// of the device's table is wrapped by a counter, so the device's GL calls per draw are
// reported beside the direct form's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogCapture.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kDrawsPerFrame = 1000;

// Each call through a wrapped entry adds one, whoever makes it. BM_DeviceFrame reads the
// difference over its own loop, so calls made earlier don't enter its figure.
uint64_t s_GLCalls = 0;
void* s_RealEntries[512];

// Each Index gives a separate function, so a plain function pointer can find its own real entry
// without carrying any state. The cast must restore the exact signature that WrapEntry deduced
// from the slot.
template<int Index, typename R, typename... A>
R GL_APIENTRY CountingEntry(A... arguments)
{
    ++s_GLCalls;
    return reinterpret_cast<R(GL_APIENTRY*)(A...)>(s_RealEntries[Index])(arguments...);
}

// Saves the real pointer under Index, then puts the counter in its place. An entry that is null
// stays null. Run it once per slot: a second pass would save the counter as its own real entry,
// and the next call would recurse without end.
template<int Index, typename R, typename... A>
void WrapEntry(R(GL_APIENTRY*& slot)(A...))
{
    static_assert(Index < 512, "more entry points than counter slots");
    if (slot == nullptr)
        return;
    s_RealEntries[Index] = reinterpret_cast<void*>(slot);
    slot = &CountingEntry<Index, R, A...>;
}

void WrapAllEntries(ApiLayerGLES& api)
{
// __COUNTER__ yields a new number at each expansion, so no two entries of the list share an Index.
#define GLES_ENTRY(name, type) WrapEntry<__COUNTER__>(api.name);
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.inc"
#undef GLES_ENTRY
}

const char* const kProgram = R"(#version 300 es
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

const float kTriangle[] = {-1, -1, 0, 0, 1, -1, 0, 0, 0, 1, 0, 0};
const float kColors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};

int PropertyIdOf(const char* name) { return std::strcmp(name, "_Color") == 0 ? 100 : 101; }

// The device, program, buffers and states that both benchmarks draw with. Create fills it in, and
// Frame needs a Create that succeeded.
struct DeviceScene
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    GfxBuffer* vertices = nullptr;
    RenderSurfaceHandle target;
    VertexDeclaration* declaration = nullptr;
    const DeviceBlendState* blends[2] = {};
    // One ready-made block of nine 32-bit words per colour: a header, four floats, then four words
    // that close the values and list no textures.
    uint32_t packed[4][9] = {};

    bool Create()
    {
        if (!HasGLDevice())
            return false;
        GetGfxDeviceServices().getPropertyNameID = PropertyIdOf;
        LogCapture quiet;
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        if (device == nullptr)
            return false;
        SetRealGfxDevice(device);
        InstallGlslGpuProgramFactory();
        GetGraphicsCaps().gpuProgramTypes[0] = 4;
        GetGraphicsCaps().gpuProgramTypeCount = 1;
        GpuProgramCreateInfo info;
        program = static_cast<GlslGpuProgramGLES*>(CreateGpuProgramOfType(4, reinterpret_cast<const uint8_t*>(kProgram), std::strlen(kProgram), info));
        if (program == nullptr || !program->IsSupported())
            return false;
        target = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 8, 0);
        GfxBufferDesc desc;
        desc.size = sizeof(kTriangle);
        desc.target = kGfxBufferTargetVertex;
        vertices = device->CreateBuffer(desc);
        device->InitializeBuffer(vertices, kTriangle, 0);
        VertexChannelsInfo layout{};
        layout.channels[0] = ChannelInfo{0, 0, 0, 4};
        declaration = device->GetVertexDeclaration(layout);
        GfxBlendState additive;
        additive.renderTarget[0].dstBlend = 1;
        blends[0] = device->CreateBlendState(GfxBlendState());
        blends[1] = device->CreateBlendState(additive);
        for (int c = 0; c < 4; ++c)
        {
            // The header holds the element count in the high half and the parameter's position in
            // the low half: one element at position 0 gives 0x10000.
            packed[c][0] = (1u << 16) | 0u;
            std::memcpy(&packed[c][1], kColors[c], 16);
            packed[c][5] = 0xFFFF;
            packed[c][6] = 0;
            packed[c][7] = 0xFFFFFFFFu;
            packed[c][8] = 0;
        }
        RenderTargetSetup setup;
        setup.color[0] = target.object;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->BindGlslProgram(program, reinterpret_cast<const uint8_t*>(packed[0]));
        // Wrapping comes last, so the setup calls above reach GL uncounted. From here on,
        // everything that goes through this table is counted.
        WrapAllEntries(device->GetApi());
        return true;
    }

    // The blend state changes every fourth draw and the colour on every draw. Draw 6, for example,
    // uses blends[1], as 6 / 4 is odd, and packed[2].
    void Frame()
    {
        // The stride of 16 bytes is one vertex of kTriangle, four floats.
        VertexStreamSource stream{vertices, 16};
        DrawBuffersRange range;
        range.vertexCount = 3;
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            device->SetBlendState(blends[(i / 4) & 1]);
            device->ApplyPackedValues(reinterpret_cast<const uint8_t*>(packed[i & 3]));
            device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        }
        device->GetApi().glFlush();
    }
};

DeviceScene& Scene()
{
    // Both benchmarks share this one scene. The initialiser of the second static runs Create on
    // the first call only, so a failed creation isn't tried again.
    static DeviceScene s_Scene;
    static const bool s_Created = s_Scene.Create();
    (void)s_Created;
    return s_Scene;
}

void BM_DeviceFrame(benchmark::State& state)
{
    DeviceScene& scene = Scene();
    if (scene.program == nullptr)
    {
        state.SkipWithError("no EGL device with an OpenGL ES 3 context");
        return;
    }
    // Taken after Scene(), so that creating the device on first use stays out of the count.
    const uint64_t before = s_GLCalls;
    for (auto _ : state)
        scene.Frame();
    state.counters["GLCallsPerDraw"] = double(s_GLCalls - before) / double(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DeviceFrame)->Name("Device/Frame1000Draws")->Unit(benchmark::kMicrosecond);

// The same frame as direct GL calls: what a hand-written renderer that already knows
// which state changes would issue.
void BM_RawFrame(benchmark::State& state)
{
    DeviceScene& scene = Scene();
    if (scene.program == nullptr)
    {
        state.SkipWithError("no EGL device with an OpenGL ES 3 context");
        return;
    }
    // The direct calls go through the same wrapped table, so both timings carry the counter's
    // cost. The loop binds no program, target or vertex input and draws with what the context
    // already holds.
    ApiLayerGLES& api = scene.device->GetApi();
    const GLuint program = scene.program->GetGLProgram();
    const GLint location = api.glGetUniformLocation(program, "_Color");
    uint64_t calls = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            // Blending can only change at a multiple of four, so the other three draws of each
            // group skip the test and the calls.
            if ((i & 3) == 0)
            {
                if (((i / 4) & 1) != 0)
                {
                    api.glEnable(GL_BLEND);
                    api.glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
                }
                else
                    api.glDisable(GL_BLEND);
                // Counted by hand rather than from s_GLCalls. A frame has 250 groups, half with
                // two blend calls and half with one, which makes 375. With two calls for each of
                // the 1,000 draws that is 2,375, or 2.375 per draw.
                calls += ((i / 4) & 1) != 0 ? 2 : 1;
            }
            api.glUniform4fv(location, 1, kColors[i & 3]);
            api.glDrawArrays(GL_TRIANGLES, 0, 3);
            calls += 2;
        }
        api.glFlush();
    }
    state.counters["GLCallsPerDraw"] = double(calls) / double(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawFrame)->Name("RawGL/Frame1000Draws")->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The pair is found by name, so these strings must match the names given at registration.
        reporter.PrintPair("Device/Frame1000Draws", "RawGL/Frame1000Draws");
    });
}
