// The showcase frame beside its drawing floor. The player starts on its default bundle as
// `nuvro-player --fixed-step --size 320x180` does, on the OpenGL ES device over Mesa's
// software rasteriser, and runs its first 60 frames (the figure has bent, the sparks fly,
// the label shows the frame number). Between two display ticks the rows then run:
//   Engine/ShowcaseFrame  one frame through the player loop (NuvroRunFrame with the main
//                         display's context current, its present included), then glFinish
//   Plain/ShowcaseDraws   the same clears, blits and draws, with the same buffers' bytes,
//                         shader texts, textures and uniform values, captured from one
//                         engine frame and drawn by a plain GLES program (ShowcaseDraws.h)
//                         in a context of its own, its present a copy of the frame into a
//                         renderbuffer of the screen's size, then glFinish
// The virtual clock stands while the rows run, so every frame draws the same scene.
// With `-nographics`, Engine/ShowcaseFrameNullDevice is the same frame on the null device.

#include "Tools/Benchmarks/Player/ShowcaseBenchmark.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/NuvroAppController.h"
#include "Classes/NuvroShell.h"
#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/PlayerLaunch.h"
#include "Classes/PlayerOptions.h"
#include "Platform/UIKit/UIApplicationDelegate.h"
#include "Platform/UIKit/UITextInput.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Player/ShowcaseCapture.h"
#include "Tools/Benchmarks/Player/ShowcaseDraws.h"

namespace
{
// The frame the rows start after: the scene as the third golden image shows it.
constexpr int kFramesBeforeRows = 60;

int s_Argc = 0;
char** s_Argv = nullptr;
int s_Status = 0;
bool s_NullDevice = false;
bool s_RecordsShaders = false;
std::string s_CaptureError;
showcase::CapturedFrame s_Captured;
showcase::PlainDraws s_Plain;
const char s_DelayedCallTarget = 0;

GfxDeviceGLES* GLESDevice()
{
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return nullptr;
    return static_cast<GfxDeviceGLES*>(&device);
}

// The device's programs are built after its caps: their texts are recorded from here.
void OnGraphicsCaps()
{
    if (GfxDeviceGLES* device = GLESDevice())
    {
        showcase::RecordShaderTexts(device->GetApi());
        s_RecordsShaders = true;
    }
}

void EngineFrame()
{
    const DisplayConnection* display = DisplayManager::Instance().mainDisplay();
    const NuvroDisplaySurfaceBase* surface = display != nullptr ? display->surface() : nullptr;
    if (surface != nullptr && GLESDevice() != nullptr)
    {
        ScopedCurrentContextGLES current(*surface);
        NuvroRunFrame();
        glFinish();
        return;
    }
    NuvroRunFrame();
}

void BM_EngineShowcaseFrame(benchmark::State& state)
{
    for (auto _ : state)
        EngineFrame();
    const GfxFrameStatsRecord& stats = NuvroAppController::LastPresentedFrameStats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}

void BM_PlainShowcaseDraws(benchmark::State& state)
{
    if (!s_CaptureError.empty())
    {
        state.SkipWithError(s_CaptureError.c_str());
        return;
    }
    s_Plain.Enter();
    for (auto _ : state)
        s_Plain.Draw();
    s_Plain.Leave();
    state.counters["draws"] = s_Plain.DrawCount();
}

// How far the plain program's frame is from the engine's: the engine's context stays current
// on the layer's presentation surface, which holds the frame it presented last.
void PrintPlainFrameDifference()
{
    GLint width = 0, height = 0;
    s_Plain.Enter();
    const std::vector<uint8_t> plain = s_Plain.ReadPresented(width, height);
    s_Plain.Leave();
    std::vector<uint8_t> engine(plain.size());
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, engine.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    size_t differing = 0, largest = 0;
    for (size_t pixel = 0; pixel < plain.size() / 4; ++pixel)
    {
        size_t difference = 0;
        for (size_t channel = 0; channel < 3; ++channel)
        {
            const int a = plain[pixel * 4 + channel], b = engine[pixel * 4 + channel];
            difference = std::max(difference, size_t(a > b ? a - b : b - a));
        }
        differing += difference != 0 ? 1 : 0;
        largest = std::max(largest, difference);
    }
    std::printf("The plain program's %dx%d frame differs from the engine's in %zu pixels (by up to %zu of 255)\n", width, height, differing, largest);
}

void CaptureFrame()
{
    GfxDeviceGLES* device = GLESDevice();
    if (device == nullptr)
    {
        s_CaptureError = "the player did not start on the OpenGL ES device";
        return;
    }
    if (!s_RecordsShaders)
    {
        s_CaptureError = "the shader texts were not recorded";
        return;
    }
    showcase::BeginFrameCapture(device->GetApi());
    EngineFrame();
    if (!showcase::EndFrameCapture(device->GetApi(), s_Captured, s_CaptureError))
        return;
    const DisplayConnection* display = DisplayManager::Instance().mainDisplay();
    ScopedCurrentContextGLES current(*display->surface());
    std::printf("Captured frame: %d draws, %zu buffers, %zu programs, %zu textures, %zu framebuffers\n", s_Captured.drawCount, s_Captured.buffers.size(),
        s_Captured.programs.size(), s_Captured.textures.size(), s_Captured.framebuffers.size());
    if (!s_Plain.Create(s_Captured, s_CaptureError))
    {
        std::printf("The plain program cannot draw the frame: %s\n", s_CaptureError.c_str());
        return;
    }
    PrintPlainFrameDifference();
}

void RunRows()
{
    if (s_NullDevice)
        benchmark::RegisterBenchmark("Engine/ShowcaseFrameNullDevice", &BM_EngineShowcaseFrame)->Unit(benchmark::kMicrosecond);
    else
    {
        CaptureFrame();
        RegisterAlternatingRounds({{"Engine/ShowcaseFrame", &BM_EngineShowcaseFrame}, {"Plain/ShowcaseDraws", &BM_PlainShowcaseDraws}}, 7,
            [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMicrosecond); });
    }
    s_Status = RunBenchmarks(s_Argc, s_Argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/ShowcaseFrame", "Plain/ShowcaseDraws");
    });
    UIMainRunLoop::shared().terminate();
}

// Between display ticks, once the player has run its first frames.
void WaitForFrames()
{
    const NuvroAppController* controller = NuvroAppController::Current();
    const TimeManager* time = GetTimeManagerPtr();
    if (controller == nullptr || !controller->isEngineReady() || time == nullptr || time->GetFrameCount() < kFramesBeforeRows)
    {
        UIDelayedCalls::shared().performAfterDelay(&s_DelayedCallTarget, 1.0 / 60.0, &WaitForFrames);
        return;
    }
    RunRows();
}
} // namespace

int RunShowcaseRows(int argc, char** argv, bool nullDevice)
{
    s_Argc = argc;
    s_Argv = argv;
    s_NullDevice = nullDevice;
    static std::vector<const char*> engineArguments = {argv[0]};
    if (nullDevice)
        engineArguments.push_back("-nographics");
    ParseCommandLine(int(engineArguments.size()), engineArguments.data());
    char home[] = "/tmp/nuvro-showcase-XXXXXX";
    if (mkdtemp(home) == nullptr)
    {
        std::fprintf(stderr, "PlayerBenchmark: no home folder for the player\n");
        return 1;
    }
    PlayerOptions options;
    options.frames = 1 << 30;
    options.fixedStep = true;
    options.frameWidth = 320;
    options.frameHeight = 180;
    options.homePath = home;
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Register(&OnGraphicsCaps);
    UIDelayedCalls::shared().performAfterDelay(&s_DelayedCallTarget, 0.0, &WaitForFrames);
    const int status = RunPlayer(options, {});
    std::string removal = std::string("rm -rf '") + home + "'";
    if (std::system(removal.c_str()) != 0)
        std::fprintf(stderr, "PlayerBenchmark: %s was not removed\n", home);
    return status != 0 ? status : s_Status;
}
