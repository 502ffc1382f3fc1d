// The player program: stands for a device (-device names its profile), starts the shell
// and the engine on a bundle (the one the build writes unless -bundle names another) as
// the application's launch does, plays an input timeline (-input), runs frames on the
// display link at the display's rate (or on a virtual clock with -fixed-step) and ends
// with applicationWillTerminate after -frames N frames or at SIGTERM. Bad options or an
// unusable device profile exit with status 2, data the player cannot start on (or an
// input timeline it cannot play) with status 1, a script's quit with status 0. Frames
// are presented off-screen, or into an X11 window with -window.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "Classes/InputTimeline.h"
#include "Classes/NuvroAppController.h"
#include "Classes/NuvroShell.h"
#include "Classes/PlayerDevice.h"
#include "Classes/PlayerFrame.h"
#include "Classes/PlayerOptions.h"
#include "Classes/TimelinePlayback.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplicationDelegate.h"
#include "Platform/UIKit/UITextInput.h"
#include "Runtime/Input/Clock.h"
#include "Runtime/Input/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/PlayerLoop.h"

#ifndef NUVRO_DEFAULT_BUNDLE_PATH
#define NUVRO_DEFAULT_BUNDLE_PATH "."
#endif

namespace
{
// The virtual clock of -fixed-step: each display refresh moves it on by one period.
ManualClock s_VirtualClock(0.0);
int s_FramesRun = 0;
// The capture of the last frame: its file, and why it failed (empty when it did not).
std::string s_CapturePath;
std::string s_CaptureError;
// Wall-clock readings at the end of the first and of the last frame.
double s_FirstFrameEnd = 0.0;
double s_LastFrameEnd = 0.0;

void CaptureLastFrame()
{
    if (s_CapturePath.empty())
        return;
    if (!CapturePlayerFrame(s_CapturePath, s_CaptureError) && s_CaptureError.empty())
        s_CaptureError = "the capture failed";
    if (s_CaptureError.empty())
        PrintConsole("Captured frame %d into %s\n", s_FramesRun, s_CapturePath.c_str());
}

void AdvanceVirtualClock(double seconds, void*)
{
    s_VirtualClock.Advance(seconds);
}

void OnTerminationSignal(int)
{
    RequestApplicationTermination();
}

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// The application's home: Documents/, Library/ and Library/Caches/ below it.
bool UseHome(const std::string& home)
{
    if (!MakeFolder(home) || !MakeFolder(home + "/Documents") || !MakeFolder(home + "/Library") || !MakeFolder(home + "/Library/Caches"))
        return false;
    return setenv("HOME", home.c_str(), 1) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    NuvroStartClock();
    // The engine keeps the argument arrays for the life of the process.
    static PlayerArguments arguments;
    core::string error;
    if (!SplitPlayerArguments(argc, argv, arguments, error))
    {
        std::fprintf(stderr, "nuvro-player: %s (see --help)\n", error.c_str());
        return 2;
    }
    ParseCommandLine(int(arguments.engine.size()), arguments.engine.data());
    PlayerOptions options;
    if (!ReadPlayerOptions(options, error))
    {
        std::fprintf(stderr, "nuvro-player: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    }
    if (!options.homePath.empty() && !UseHome(options.homePath.c_str()))
    {
        std::fprintf(stderr, "nuvro-player: -home %s: the folder cannot be made\n", options.homePath.c_str());
        return 2;
    }
    if (!options.deviceProfilePath.empty() && !PlayerLoadDeviceProfile(options.deviceProfilePath, error))
    {
        std::fprintf(stderr, "nuvro-player: device profile %s: %s\n", options.deviceProfilePath.c_str(), error.c_str());
        return 2;
    }
    static InputTimeline timeline;
    if (!options.inputPath.empty())
    {
        std::string reason;
        if (!LoadInputTimeline(options.inputPath.c_str(), timeline, reason))
        {
            std::fprintf(stderr, "nuvro-player: input timeline %s: %s\n", options.inputPath.c_str(), reason.c_str());
            return 1;
        }
    }

    // The engine resolves relative paths against its own folders, so a capture path is made
    // absolute against the folder the player was started in.
    if (!options.capturePath.empty())
    {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(options.capturePath.c_str(), failure);
        s_CapturePath = failure ? std::string(options.capturePath.c_str()) : absolute.string();
    }
    // The layers present into windows instead of pbuffers; chosen before any context.
    if (options.window && !EnableWindowPresentation())
    {
        std::fprintf(stderr, "nuvro-player: -window: no X display to show the frames on\n");
        return 1;
    }
    // A frame size stands the player for a screen of that size.
    if (options.frameWidth > 0 && options.frameHeight > 0)
        PlayerSetScreenSize(options.frameWidth, options.frameHeight);
    const core::string bundlePath = options.bundlePath.empty() ? core::string(NUVRO_DEFAULT_BUNDLE_PATH) : options.bundlePath;
    NSBundle::SetMainBundlePath(bundlePath.c_str());
    PrintConsole("Nuvro player starting on %s\n", bundlePath.c_str());
    PlayerStartDeviceServices();
    // The boot configuration's overrides: the arguments, then those after "--".
    static std::vector<const char*> bootArguments;
    bootArguments.assign(arguments.engine.begin() + 1, arguments.engine.end());
    bootArguments.insert(bootArguments.end(), arguments.boot.begin(), arguments.boot.end());
    NuvroStartRuntime(bundlePath.c_str(), int(arguments.engine.size()), arguments.engine.data(), int(bootArguments.size()), bootArguments.data());
    std::printf("-> registered nova modules %p\n", static_cast<const void*>(&arguments));
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, &OnTerminationSignal);

    Clock& clock = options.fixedStep ? static_cast<Clock&>(s_VirtualClock) : GetSystemClock();
    if (options.fixedStep)
    {
        // Virtual time goes on from the moment the run starts; the engine's time follows it.
        s_VirtualClock.Advance(GetSystemClock().GetElapsedSeconds());
        SetShellEngineClock(&s_VirtualClock);
        NuvroAppController::SetDisplayClock(&s_VirtualClock, &AdvanceVirtualClock, nullptr);
        UIDelayedCalls::shared().SetClock(&s_VirtualClock);
    }
    const double launchTime = clock.GetElapsedSeconds();
    const int frames = options.frames;
    NuvroAppController::SetFrameObserver([frames] {
        ++s_FramesRun;
        s_LastFrameEnd = GetSystemClock().GetElapsedSeconds();
        if (s_FramesRun == 1)
            s_FirstFrameEnd = s_LastFrameEnd;
        const TimeManager& time = GetTimeManager();
        PrintConsole("Frame %d: time %.4f s, delta %.4f s\n", time.GetFrameCount(), time.GetCurTime(), double(time.GetDeltaTime()));
        if (s_FramesRun >= frames)
        {
            CaptureLastFrame();
            UIMainRunLoop::shared().terminate();
        }
    });
    static TimelinePlayback playback(timeline);
    UIMainRunLoop::shared().setInputSource([&clock, launchTime, frames] {
        NuvroAppController* controller = NuvroAppController::Current();
        if (controller == nullptr || !controller->isEngineReady())
            return;
        if (frames == 0)
            UIMainRunLoop::shared().terminate();
        playback.Deliver(clock.GetElapsedSeconds() - launchTime, *controller);
    });

    UIApplicationLaunchOptions launchOptions;
    launchOptions.url = options.launchURL.c_str();
    SetApplicationLaunchOptions(launchOptions);
    const int status = UIApplicationMain(argc, argv, nullptr, AppControllerClassName);
    if (status != 0)
        return status;
    if (!s_CapturePath.empty() && s_FramesRun == 0)
        s_CaptureError = "no frame was drawn to capture";
    if (!s_CaptureError.empty())
    {
        std::fprintf(stderr, "nuvro-player: -capture %s: %s\n", s_CapturePath.c_str(), s_CaptureError.c_str());
        return 1;
    }
    PrintConsole("Ran %d frames through the player loop of %d systems\n", s_FramesRun, kPlayerLoopSystemCount);
    // For information only: the wall time between the ends of the first and the last frame.
    if (s_FramesRun > 1)
        PrintConsole("Mean frame time: %.2f ms\n", 1000.0 * (s_LastFrameEnd - s_FirstFrameEnd) / (s_FramesRun - 1));
    PrintConsole("Nuvro player shut down after %d frames\n", s_FramesRun);
    return 0;
}
