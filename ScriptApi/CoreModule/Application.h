#pragma once
// The script face of the running application: quitting, the platform, the scene
// shortcuts, and the application-wide events the engine raises into scripts (log
// messages on the main thread and on every thread, low memory, focus changes, the quit
// request with its veto, the quit itself and the before-render step). Subscriptions are
// safe from any thread; an invocation sees the handlers present when it starts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class AsyncOperation;

enum class RuntimePlatform : int32_t
{
    IPhonePlayer = 8,
};

// The device's language as the platform reports it; 42 when it is none the engine knows.
enum class SystemLanguage : int32_t
{
    English = 10,
    Unknown = 42,
};

// How the internet can be reached now.
enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class Application : public ScriptRuntime::Object
{
public:
    using LogMessageHandler = ScriptRuntime::Delegate<void(Ref<System::String>, Ref<System::String>, LogType)>;
    using LowMemoryHandler = ScriptRuntime::Delegate<void()>;
    using FocusChangedHandler = ScriptRuntime::Delegate<void(bool)>;
    using WantsToQuitHandler = ScriptRuntime::Delegate<bool()>;
    using QuittingHandler = ScriptRuntime::Delegate<void()>;

    static void Quit();
    static void Quit(int32_t exitCode);
    static bool isPlaying();
    static bool isEditor() { return false; }
    static RuntimePlatform platform();
    static bool isFocused();
    // The bundle's data folder, its streaming assets ("Raw" inside it), and the folder
    // the game keeps its files in (empty when the platform gives none).
    static Ref<System::String> dataPath();
    static Ref<System::String> streamingAssetsPath();
    static Ref<System::String> persistentDataPath();
    static SystemLanguage systemLanguage();
    static NetworkReachability internetReachability();
    static void set_runInBackground(bool value);
    // The engine's version text, and the bundle's version and identifier.
    static Ref<System::String> nuvroVersion();
    static Ref<System::String> version();
    static Ref<System::String> identifier();
    static Ref<System::String> cloudProjectId();
    static void OpenURL(Ref<System::String> url);
    static void set_targetFrameRate(int32_t value);
    static void set_backgroundLoadingPriority(int32_t priority);
    // Hand-held devices: the iPhone player and platform 11 always; 18 to 20 when the
    // device reports itself hand-held.
    static bool isMobilePlatform();

    // The scenes of the build and the active scene, through the scene manager.
    static int32_t sceneCount();
    static int32_t activeSceneBuildIndex();
    static Ref<System::String> activeSceneName();
    static void LoadLevel(int32_t index);
    static Ref<AsyncOperation> LoadLevelAsync(Ref<System::String> levelName);

    // The first subscription to either log event turns the engine's log listener on,
    // for good.
    static void add_logMessageReceived(const LogMessageHandler& handler);
    static void remove_logMessageReceived(const LogMessageHandler& handler);
    static void add_logMessageReceivedThreaded(const LogMessageHandler& handler);
    static void remove_logMessageReceivedThreaded(const LogMessageHandler& handler);
    static void add_lowMemory(const LowMemoryHandler& handler);
    static void remove_lowMemory(const LowMemoryHandler& handler);
    static void add_focusChanged(const FocusChangedHandler& handler);
    static void remove_focusChanged(const FocusChangedHandler& handler);
    static void add_wantsToQuit(const WantsToQuitHandler& handler);
    static void remove_wantsToQuit(const WantsToQuitHandler& handler);
    static void add_quitting(const QuittingHandler& handler);
    static void remove_quitting(const QuittingHandler& handler);

    // Called by the engine. The quit request asks every veto handler in order: one that
    // answers false refuses the quit, one that throws is logged and the next is asked.
    static bool Internal_ApplicationWantsToQuit();
    // Main-thread messages reach the log handlers, then every message the threaded ones.
    static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type, bool invokedOnMainThread);
    static void CallLowMemory();
    static void Internal_ApplicationQuit();
    static void InvokeFocusChanged(bool focus);
    // No script registers before-render callbacks, so the step calls nothing.
    static void InvokeOnBeforeRender();
};
} // namespace NuvroEngine
