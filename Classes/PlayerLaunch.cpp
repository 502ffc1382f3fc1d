#include "Classes/PlayerLaunch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Classes/FatalSignalReport.h"
#include "Classes/InputTimeline.h"
#include "Classes/NuvroAppController.h"
#include "Classes/NuvroShell.h"
#include "Classes/PlayerDevice.h"
#include "Classes/PlayerFrame.h"
#include "Classes/TimelinePlayback.h"
#include "Game/Core/Helpers/ListExtensions.h"
#include "Modules/Audio/AudioManager.h"
#include "Platform/Base/Clock.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplicationDelegate.h"
#include "Platform/UIKit/UITextInput.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/Camera/CameraFrameCounts.h"
#include "Runtime/Input/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Scripting/ScriptingLookupReport.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#ifndef NUVRO_DEFAULT_BUNDLE_PATH
#define NUVRO_DEFAULT_BUNDLE_PATH "."
#endif

namespace
{
// The virtual clock of -fixed-step: each display refresh moves it on by one period.
ManualClock s_VirtualClock(0.0);
int s_FramesRun = 0;
// The capture of the last frame: its file, and why it failed (empty when it did not).
// With capture frames, the path is the folder they go into, and the failed file's path
// is kept with the reason.
std::string s_CapturePath;
std::string s_CaptureError;
std::vector<int> s_CaptureFrames;
std::string s_FailedCapturePath;
// The file the mixed sound goes to; empty for the sound device.
std::string s_AudioOutPath;
// The bundle's script names the program does not have (its assemblies and run-on-load
// methods), counted after the first frame: the run then ends with a failure.
int s_MissingScripts = 0;
// Wall-clock readings at the end of the first and of the last frame.
double s_FirstFrameEnd = 0.0;
double s_LastFrameEnd = 0.0;

const char* FramesWord(int count)
{
    return count == 1 ? "frame" : "frames";
}

// What the last frame drew, once at the end of the run, so that a user sees the scene is
// real: the device's counts of its present and the cameras' culling.
void PrintLastFrameCounts()
{
    const GfxFrameStatsRecord& device = NuvroAppController::LastPresentedFrameStats();
    const CameraFrameCounts& cameras = NuvroAppController::LastPresentedCameraCounts();
    PrintConsole("Last frame drew: %d draw calls, %d batches, %d triangles, %u visible renderers, %u lights, %u shadow casters\n", device.drawCalls,
                 device.batches, device.triangles, cameras.visibleRenderers, cameras.lights, cameras.shadowCasters);
}

void CaptureFrameInto(const std::string& path)
{
    if (!CapturePlayerFrame(path, s_CaptureError) && s_CaptureError.empty())
        s_CaptureError = "the capture failed";
    if (s_CaptureError.empty())
        PrintConsole("Captured frame %d into %s\n", s_FramesRun, path.c_str());
    else
        s_FailedCapturePath = path;
}

// Called after each frame is presented: the frame goes to its file when it is one of the
// capture frames, or, without them, when it is the last.
void CaptureFrame(bool last)
{
    if (s_CapturePath.empty() || !s_CaptureError.empty())
        return;
    if (s_CaptureFrames.empty())
    {
        if (last)
            CaptureFrameInto(s_CapturePath);
        return;
    }
    if (std::find(s_CaptureFrames.begin(), s_CaptureFrames.end(), s_FramesRun) == s_CaptureFrames.end())
        return;
    std::error_code failure;
    std::filesystem::create_directories(s_CapturePath, failure);
    CaptureFrameInto(s_CapturePath + "/" + CapturedFrameFileName(s_FramesRun));
}

// The file output has no device to pace its mix: after each frame the kit mixes up to
// the run's time, so that with a fixed step the file holds exactly the frames' sound.
void MixAudioOutput(double runSeconds, bool lastFrame)
{
    AudioManager* audio = GetAudioManagerPtr();
    if (s_AudioOutPath.empty() || audio == nullptr)
        return;
    audio->MixOutputFile(runSeconds);
    if (lastFrame)
        PrintConsole("Mixed %.3f s of sound (%d Hz, mix period %d frames) into %s\n", runSeconds, audio->GetOutputSampleRate(),
                     audio->GetDSPBufferSize(), s_AudioOutPath.c_str());
}

void AdvanceVirtualClock(double seconds, void*)
{
    s_VirtualClock.Advance(seconds);
}

void OnTerminationSignal(int)
{
    RequestApplicationTermination();
}

// The application's home: Documents/, Library/ and Library/Caches/ below it.
bool UseHome(const std::string& home)
{
    std::error_code failure;
    std::filesystem::create_directories(home + "/Documents", failure);
    if (!failure)
        std::filesystem::create_directories(home + "/Library/Caches", failure);
    return !failure && setenv("HOME", home.c_str(), 1) == 0;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}
} // namespace

std::string DefaultPlayerHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/nuvro";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/nuvro";
    return std::string();
}

std::string ResolvePlayerBundlePath(const core::string& bundleOption)
{
    if (bundleOption.empty())
        return NUVRO_DEFAULT_BUNDLE_PATH;
    std::string path = AbsolutePath(bundleOption.c_str());
    // "bundle/" and "bundle" name the same folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string DescribeMissingBundleData(const std::string& bundlePath)
{
    std::error_code failure;
    if (!std::filesystem::is_directory(bundlePath, failure))
        return "the bundle folder " + bundlePath + " does not exist";
    // The managers lie loose in Data, or in the data archive that is mounted over it.
    const std::string managers = bundlePath + "/Data/globalgamemanagers";
    if (!std::filesystem::is_regular_file(managers, failure) && !std::filesystem::is_regular_file(bundlePath + "/Data/" + kPlayerDataArchiveName, failure))
        return "the bundle has no " + managers;
    return std::string();
}

int RunPlayer(const PlayerOptions& options, const std::vector<const char*>& bootOverrides)
{
    // Engine time counts from the first reading; a host that read the clock earlier keeps it.
    NuvroStartClock();
    // The engine resolves relative paths against its own folders: the home is absolute.
    const std::string home = options.homePath.empty() ? DefaultPlayerHome() : AbsolutePath(options.homePath.c_str());
    if (!home.empty() && !UseHome(home))
    {
        if (options.homePath.empty())
        {
            std::fprintf(stderr, "nuvro-player: the application's home %s cannot be made (give another with --home)\n", home.c_str());
            return 1;
        }
        std::fprintf(stderr, "nuvro-player: -home %s: the folder cannot be made\n", home.c_str());
        return 2;
    }
    core::string error;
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

    s_CapturePath = options.capturePath.empty() ? std::string() : AbsolutePath(options.capturePath.c_str());
    s_CaptureFrames = options.captureFrames;
    s_AudioOutPath = options.audioOutPath.empty() ? std::string() : AbsolutePath(options.audioOutPath.c_str());
    if (!s_AudioOutPath.empty())
    {
        // Refused here rather than by the kit, which would fall back to no sound.
        std::FILE* file = std::fopen(s_AudioOutPath.c_str(), "wb");
        if (file == nullptr)
        {
            std::fprintf(stderr, "nuvro-player: -audio-out %s: the file cannot be written\n", s_AudioOutPath.c_str());
            return 2;
        }
        std::fclose(file);
    }
    AudioManager::SetOutputFile(s_AudioOutPath.c_str());
    SetGLESExtensionListPrinted(options.printGLESExtensions);
    // The layers present into windows instead of pbuffers; chosen before any context.
    if (options.window && !EnableWindowPresentation())
    {
        std::fprintf(stderr, "nuvro-player: -window: no X display to show the frames on\n");
        return 1;
    }
    // A frame size stands the player for a screen of that size.
    if (options.frameWidth > 0 && options.frameHeight > 0)
        PlayerSetScreenSize(options.frameWidth, options.frameHeight);
    const std::string bundlePath = ResolvePlayerBundlePath(options.bundlePath);
    // The engine's own message follows; this line says which path it could not read.
    if (const std::string missing = DescribeMissingBundleData(bundlePath); !missing.empty())
        std::fprintf(stderr, "nuvro-player: %s\n", missing.c_str());
    NSBundle::SetMainBundlePath(bundlePath.c_str());
    PrintConsole("Nuvro player starting on %s\n", bundlePath.c_str());
    PlayerStartDeviceServices();
    // After the crash reporter's handlers, so that the console hears of a crash first.
    InstallFatalSignalReport();
    // The boot configuration's overrides: the engine's arguments, then those after "--".
    const int engineCount = GetCommandLineArgumentCount();
    const char* const* engineArguments = GetCommandLineArguments();
    static std::vector<const char*> bootArguments;
    bootArguments.assign(engineArguments + (engineCount > 0 ? 1 : 0), engineArguments + engineCount);
    bootArguments.insert(bootArguments.end(), bootOverrides.begin(), bootOverrides.end());
    NuvroStartRuntime(bundlePath.c_str(), engineCount, engineArguments, int(bootArguments.size()), bootArguments.data());
    std::printf("-> registered nova modules %p\n", static_cast<const void*>(&bootArguments));
    // The game's draws come from the scripts' one generator, and its list shuffles from one
    // of their own; both seeded before the first scene wakes, one seed and one timeline on
    // the fixed step replay the same run.
    GetScriptingRandom().SetSeed(static_cast<uint32_t>(options.seed));
    Game::Core::ListExtensions::SetRunSeed(static_cast<uint32_t>(options.seed));
    PrintConsole("Random seed: %d\n", options.seed);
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
    // Frames are numbered as the frame count counts them, from 1.
    NuvroAppController::SetFrameObserver([frames, &clock, launchTime] {
        ++s_FramesRun;
        MixAudioOutput(clock.GetElapsedSeconds() - launchTime, s_FramesRun >= frames);
        s_LastFrameEnd = GetSystemClock().GetElapsedSeconds();
        if (s_FramesRun == 1)
            s_FirstFrameEnd = s_LastFrameEnd;
        const TimeManager& time = GetTimeManager();
        PrintConsole("Frame %d: time %.4f s, delta %.4f s\n", s_FramesRun, time.GetCurTime(), double(time.GetDeltaTime()));
        // The first scene and its run-on-load methods are loaded by now: a scene built of
        // scripts the program does not have would only draw an empty frame.
        if (s_FramesRun == 1)
            s_MissingScripts = Scripting::ReportUnopenedScriptAssemblies() + Scripting::GetMissingRunOnLoadMethodCount();
        if (s_MissingScripts > 0)
        {
            UIMainRunLoop::shared().terminate();
            return;
        }
        CaptureFrame(s_FramesRun >= frames);
        if (s_FramesRun >= frames)
        {
            PrintLastFrameCounts();
            UIMainRunLoop::shared().terminate();
        }
    });
    static TimelinePlayback playback(timeline);
    UIMainRunLoop::shared().setInputSource([&clock, launchTime] {
        NuvroAppController* controller = NuvroAppController::Current();
        if (controller == nullptr || !controller->isEngineReady())
            return;
        playback.Deliver(clock.GetElapsedSeconds() - launchTime, *controller);
    });

    UIApplicationLaunchOptions launchOptions;
    launchOptions.url = options.launchURL.c_str();
    SetApplicationLaunchOptions(launchOptions);
    const int status = UIApplicationMain(0, nullptr, nullptr, AppControllerClassName);
    if (status != 0)
        return status;
    if (s_MissingScripts > 0)
    {
        std::fprintf(stderr, "nuvro-player: the bundle names scripts this program does not have (see the errors above); the run ended after frame 1\n");
        return 1;
    }
    if (!s_CapturePath.empty() && s_FramesRun == 0)
        s_CaptureError = "no frame was drawn to capture";
    // A run that ended early (the application was told to terminate) leaves frames out.
    if (s_CaptureError.empty() && !s_CaptureFrames.empty() && s_FramesRun < s_CaptureFrames.back())
        s_CaptureError = "the run ended after frame " + std::to_string(s_FramesRun) + ", before frame " + std::to_string(s_CaptureFrames.back());
    if (!s_CaptureError.empty())
    {
        std::fprintf(stderr, "nuvro-player: -capture %s: %s\n", s_FailedCapturePath.empty() ? s_CapturePath.c_str() : s_FailedCapturePath.c_str(),
                     s_CaptureError.c_str());
        return 1;
    }
    PrintConsole("Ran %d %s through the player loop of %d systems\n", s_FramesRun, FramesWord(s_FramesRun), kPlayerLoopSystemCount);
    // For information only: the wall time between the ends of the first and the last frame.
    if (s_FramesRun > 1)
        PrintConsole("Mean frame time: %.2f ms\n", 1000.0 * (s_LastFrameEnd - s_FirstFrameEnd) / (s_FramesRun - 1));
    PrintConsole("Nuvro player shut down after %d %s\n", s_FramesRun, FramesWord(s_FramesRun));
    return 0;
}
