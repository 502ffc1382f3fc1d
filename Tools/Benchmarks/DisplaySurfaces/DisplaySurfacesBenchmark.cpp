// The main display's present on a 750 × 1334 screen: at screen size (the frame is copied
// to the layer's presentation surface) and with a 75 % target that is first blitted into
// the back buffer, beside one bare glBlitFramebuffer of the screen's size between two
// framebuffers, and one into a pbuffer (what a present's copy costs by itself: Mesa's
// blit into a window-system surface is far slower than between renderbuffers). Every
// iteration ends with glFinish, so the GPU work is counted.

#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <memory>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLContext.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Measures the display manager's present against raw blits in the same GL context. One Display,
// built on first use, brings up the device, the view and the rendering surface, and all four
// benchmarks share it. If that setup stops early, ready stays false and each benchmark reports an
// error instead of running. The present benchmarks first resize the shared surface, while the blit
// benchmarks create their own framebuffers and release them after the loop.
constexpr int kScreenWidth = 750, kScreenHeight = 1334;

// The display manager with the main view on a 375 × 667 point screen at scale 2.
struct Display
{
    // Members are destroyed in reverse order, so the device outlives the view and the window.
    RecordingGfxDevice device;
    std::unique_ptr<UIView> window;
    std::unique_ptr<NuvroView> view;
    bool ready = false;

    // The order matters: the profile and the chosen API are set before the view is made, and the
    // GL context exists before the rendering surface is created. An early return leaves ready
    // false.
    Display()
    {
        if (!HasGLDevice())
            return;
        DeviceProfile profile;
        // Points times scale must give the pixel constants above: 375 × 2 = 750 and 667 × 2 =
        // 1334.
        profile.screenWidth = 375.0f;
        profile.screenHeight = 667.0f;
        profile.scale = 2.0f;
        SetDeviceProfile(profile);
        NuvroSetSelectedRenderingAPI(apiOpenGLES3);
        NuvroRenderingView::InitializeForAPI(apiOpenGLES3);
        SetRealGfxDevice(&device);
        if (NuvroCreateContextEAGL(3) != 1)
            return;
        DisplayManager& manager = DisplayManager::Initialize();
        window = std::make_unique<UIView>(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
        view = NuvroView::initFromMainScreen();
        manager.mainDisplay()->createWithWindow(window.get(), view.get());
        InitRenderingGLES();
        NuvroGfxInitedCallback();
        view->recreateRenderingSurface();
        ready = manager.mainDisplay()->surfaceGLES() != nullptr;
    }
    // The manager goes first, while the device, window and view still exist; then the global
    // device pointer is cleared before the device itself is destroyed. This also runs when the
    // constructor returned early.
    ~Display()
    {
        DisplayManager::DestroyForTests();
        SetRealGfxDevice(nullptr);
    }
    void Resize(int width, int height)
    {
        RenderingSurfaceParams params;
        params.renderW = width;
        params.renderH = height;
        DisplayManager::Instance().mainDisplay()->recreateSurface(params);
    }
};

Display& GetDisplay()
{
    static Display s_Display;
    return s_Display;
}

void PresentAt(benchmark::State& state, int width, int height)
{
    Display& display = GetDisplay();
    if (!display.ready)
    {
        state.SkipWithError("no EGL device");
        return;
    }
    // Every run sets its size again, because the display is shared and the alternating runs leave
    // it at the other benchmark's size.
    display.Resize(width, height);
    DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
    // Taken after the resize, so that the context belongs to the surface as it now stands.
    EAGLContext::setCurrentContext(main.surfaceGLES()->context.get());
    for (auto _ : state)
    {
        main.present();
        glFinish();
    }
}

void BM_PresentAtScreenSize(benchmark::State& state)
{
    PresentAt(state, -1, -1);
}

void BM_PresentWithBlit(benchmark::State& state)
{
    // Integer arithmetic cuts off the halves: 750 gives 562 and 1334 gives 1000.
    PresentAt(state, kScreenWidth * 3 / 4, kScreenHeight * 3 / 4);
}

void BM_BareBlit(benchmark::State& state)
{
    Display& display = GetDisplay();
    if (!display.ready)
    {
        state.SkipWithError("no EGL device");
        return;
    }
    EAGLContext::setCurrentContext(DisplayManager::Instance().mainDisplay()->surfaceGLES()->context.get());
    GLuint renderbuffers[2], framebuffers[2];
    glGenRenderbuffers(2, renderbuffers);
    glGenFramebuffers(2, framebuffers);
    // Two framebuffers with the same format and size, so the blit neither converts nor scales and
    // is a plain copy.
    for (int i = 0; i < 2; ++i)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[i]);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    for (auto _ : state)
    {
        glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(2, renderbuffers);
}

// Makes a pbuffer the current surface of the display's own context, so that framebuffer 0 is a
// window-system surface while the source is still a renderbuffer.
void BM_BareBlitToPbuffer(benchmark::State& state)
{
    Display& display = GetDisplay();
    if (!display.ready)
    {
        state.SkipWithError("no EGL device");
        return;
    }
    EAGLContext* context = DisplayManager::Instance().mainDisplay()->surfaceGLES()->context.get();
    EAGLContext::setCurrentContext(context);
    // The display is asked for after the context is made current, since EGL reports the one
    // belonging to the current context.
    EGLDisplay eglDisplay = eglGetCurrentDisplay();
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    const EGLint size[] = {EGL_WIDTH, kScreenWidth, EGL_HEIGHT, kScreenHeight, EGL_NONE};
    // Choosing a config can succeed with no match, so the count is tested as well; in either case
    // no surface is created and the benchmark is skipped.
    EGLSurface pbuffer = eglChooseConfig(eglDisplay, configAttributes, &config, 1, &count) && count > 0 ? eglCreatePbufferSurface(eglDisplay, config, size) : EGL_NO_SURFACE;
    if (pbuffer == EGL_NO_SURFACE || !eglMakeCurrent(eglDisplay, pbuffer, pbuffer, eglGetCurrentContext()))
    {
        state.SkipWithError("no pbuffer");
        return;
    }
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Framebuffer 0 now stands for the pbuffer made current above, so the draw side of the blit
    // goes there.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (auto _ : state)
    {
        glBlitFramebuffer(0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    // Detaches the pbuffer but keeps the context current. EGL puts off destroying a surface while
    // it is current, so this comes before the destroy call.
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
    eglDestroySurface(eglDisplay, pbuffer);
}
}

int main(int argc, char** argv)
{
    // The presents and the blits run in turns, so that each side of a pair sees the same load:
    // the software rasteriser's speed follows the host's. Their work is done on the
    // rasteriser's threads, so the runs are timed, and their iterations counted, by the clock.
    RegisterAlternatingRounds({{"Display/PresentScreenSize", &BM_PresentAtScreenSize},
                               {"Display/PresentBlit75", &BM_PresentWithBlit},
                               {"RawGL/BlitScreenSize", &BM_BareBlit},
                               {"RawGL/BlitToPbuffer", &BM_BareBlitToPbuffer}},
                              7, [](benchmark::internal::Benchmark* run) { run->UseRealTime()->Unit(benchmark::kMicrosecond); });
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The library adds real_time to the names of rows timed by the clock, so the suffix here
        // must go if UseRealTime above does.
        reporter.PrintPair("Display/PresentScreenSize/real_time", "RawGL/BlitScreenSize/real_time");
        reporter.PrintPair("Display/PresentBlit75/real_time", "RawGL/BlitScreenSize/real_time");
        reporter.PrintPair("Display/PresentScreenSize/real_time", "RawGL/BlitToPbuffer/real_time");
        reporter.PrintPair("Display/PresentBlit75/real_time", "RawGL/BlitToPbuffer/real_time");
    });
}
