/*
 * Answers the script's questions about the running application by calling the engine, and keeps
 * the handlers for its log, memory, focus and quit events. The add and remove methods change a
 * shared record under one lock. The callback methods registered at the end copy the handlers under
 * that lock and then run the copy without it. The level methods pass their work on to
 * SceneManager.
 */
#include "ScriptApi/CoreModule/Application.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using SceneManagement::LoadSceneMode;
using SceneManagement::SceneManager;

ScriptCall<ApplicationCalls::Quit> s_ApplicationQuit;
ScriptCall<ApplicationCalls::get_isPlaying> s_ApplicationIsPlaying;
ScriptCall<ApplicationCalls::get_platform> s_ApplicationPlatform;
ScriptCall<ApplicationCalls::get_isFocused> s_ApplicationIsFocused;
ScriptCall<ApplicationCalls::get_dataPath> s_DataPath;
ScriptCall<ApplicationCalls::get_streamingAssetsPath> s_StreamingAssetsPath;
ScriptCall<ApplicationCalls::get_persistentDataPath> s_PersistentDataPath;
ScriptCall<ApplicationCalls::get_systemLanguage> s_SystemLanguage;
ScriptCall<ApplicationCalls::get_internetReachability> s_InternetReachability;
ScriptCall<ApplicationCalls::set_runInBackground> s_SetRunInBackground;
ScriptCall<ApplicationCalls::get_nuvroVersion> s_NuvroVersion;
ScriptCall<ApplicationCalls::get_version> s_BundleVersion;
ScriptCall<ApplicationCalls::get_identifier> s_BundleIdentifier;
ScriptCall<ApplicationCalls::get_cloudProjectId> s_CloudProjectId;
ScriptCall<ApplicationCalls::OpenURL> s_OpenURL;
ScriptCall<ApplicationCalls::set_targetFrameRate> s_SetTargetFrameRate;
ScriptCall<ApplicationCalls::set_backgroundLoadingPriority> s_SetBackgroundLoadingPriority;
ScriptCall<ApplicationCalls::SetLogCallbackDefined> s_SetLogCallbackDefined;

// The class's events, one record per start of the script runtime: a stop frees every
// script object, so the record of an earlier start still refers to freed handlers and
// is retired untouched (kept reachable, never released) rather than reset.
struct ApplicationStatics
{
    // Compared with the runtime's current generation to tell whether this record still belongs to
    // the running start.
    uint64_t generation = 0;
    ScriptRuntime::Event<Ref<System::String>, Ref<System::String>, LogType> logMessage;
    ScriptRuntime::Event<Ref<System::String>, Ref<System::String>, LogType> logMessageThreaded;
    ScriptRuntime::Event<> lowMemory;
    ScriptRuntime::Event<bool> focusChanged;
    // A plain list rather than an Event, because each handler's answer has to be looked at
    // separately.
    std::vector<Application::WantsToQuitHandler> wantsToQuit;
    ScriptRuntime::Event<> quitting;
    // Links to the record of the start before, which keeps the whole chain reachable.
    ApplicationStatics* retired = nullptr;
};

// Guards the pointer below and the contents of the current record. Log callbacks may arrive off
// the main thread, so even a read of the handlers needs it. It is not recursive: taking it again
// on the same thread would hang.
std::mutex s_ApplicationStaticsLock;
ApplicationStatics* s_ApplicationStatics = nullptr;

// The current start's record; the caller holds the lock.
ApplicationStatics& ApplicationState()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // Replaces the record on the first use after a restart. If the record has generation 1 and the
    // runtime now reports 2, a fresh record with no handlers takes over and points to the old one,
    // so handlers added in the earlier start are no longer called.
    if (s_ApplicationStatics == nullptr || s_ApplicationStatics->generation != generation)
    {
        ApplicationStatics* fresh = new ApplicationStatics();
        fresh->generation = generation;
        fresh->retired = s_ApplicationStatics;
        s_ApplicationStatics = fresh;
    }
    return *s_ApplicationStatics;
}

// The handlers present now; invoked outside the lock so that a handler may subscribe.
template<typename Field>
Field ApplicationSnapshot(Field ApplicationStatics::*field)
{
    // The return value is copied before the lock is released. A handler added during the calls is
    // therefore first seen by the next snapshot, and one removed meanwhile still runs in this
    // round.
    std::lock_guard<std::mutex> lock(s_ApplicationStaticsLock);
    return ApplicationState().*field;
}

template<typename Handler, typename Field>
void AddApplicationHandler(Field ApplicationStatics::*field, const Handler& handler)
{
    std::lock_guard<std::mutex> lock(s_ApplicationStaticsLock);
    (ApplicationState().*field).Add(handler);
}

template<typename Handler, typename Field>
void RemoveApplicationHandler(Field ApplicationStatics::*field, const Handler& handler)
{
    std::lock_guard<std::mutex> lock(s_ApplicationStaticsLock);
    (ApplicationState().*field).Remove(handler);
}
} // namespace

void Application::Quit()
{
    Quit(0);
}

void Application::Quit(int32_t exitCode)
{
    s_ApplicationQuit(exitCode);
}

bool Application::isPlaying()
{
    return s_ApplicationIsPlaying();
}

bool Application::isFocused()
{
    return s_ApplicationIsFocused();
}

Ref<System::String> Application::dataPath()
{
    return s_DataPath();
}

Ref<System::String> Application::streamingAssetsPath()
{
    return s_StreamingAssetsPath();
}

Ref<System::String> Application::persistentDataPath()
{
    return s_PersistentDataPath();
}

SystemLanguage Application::systemLanguage()
{
    // The engine's number is cast as it is, so the enum's values must match the engine's. The same
    // holds for internetReachability and platform.
    return static_cast<SystemLanguage>(s_SystemLanguage());
}

NetworkReachability Application::internetReachability()
{
    return static_cast<NetworkReachability>(s_InternetReachability());
}

RuntimePlatform Application::platform()
{
    return static_cast<RuntimePlatform>(s_ApplicationPlatform());
}

void Application::set_runInBackground(bool value)
{
    s_SetRunInBackground(value);
}

Ref<System::String> Application::nuvroVersion()
{
    return s_NuvroVersion();
}

Ref<System::String> Application::version()
{
    return s_BundleVersion();
}

Ref<System::String> Application::identifier()
{
    return s_BundleIdentifier();
}

Ref<System::String> Application::cloudProjectId()
{
    return s_CloudProjectId();
}

void Application::OpenURL(Ref<System::String> url)
{
    // The parameter holds its reference until the method returns, so the raw pointer stays valid
    // during the call.
    s_OpenURL(url.Get());
}

void Application::set_targetFrameRate(int32_t value)
{
    s_SetTargetFrameRate(value);
}

void Application::set_backgroundLoadingPriority(int32_t priority)
{
    s_SetBackgroundLoadingPriority(priority);
}

bool Application::isMobilePlatform()
{
    const int32_t value = static_cast<int32_t>(platform());
    // For 18 to 20 the platform number alone does not decide, so the device type is asked: 19 is
    // mobile on a handheld and not on anything else. Values 8 and 11 are mobile whatever the
    // device, and every other number gives false.
    if (value >= 18 && value <= 20)
        return SystemInfo::deviceType() == DeviceType::Handheld;
    return value == 8 || value == 11;
}

int32_t Application::sceneCount()
{
    return SceneManager::sceneCountInBuildSettings();
}

int32_t Application::activeSceneBuildIndex()
{
    return SceneManager::GetActiveScene().buildIndex();
}

Ref<System::String> Application::activeSceneName()
{
    return SceneManager::GetActiveScene().name();
}

void Application::LoadLevel(int32_t index)
{
    SceneManager::LoadScene(index, LoadSceneMode::Single);
}

Ref<AsyncOperation> Application::LoadLevelAsync(Ref<System::String> levelName)
{
    return SceneManager::LoadSceneAsync(std::move(levelName), LoadSceneMode::Single);
}

void Application::add_logMessageReceived(const LogMessageHandler& handler)
{
    AddApplicationHandler(&ApplicationStatics::logMessage, handler);
    // Comes after the handler is stored, so that the first message the engine reports because of
    // this call already finds it.
    s_SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(const LogMessageHandler& handler)
{
    // Removes the handler only. The engine's log callback stays on, since the threaded event uses
    // the same switch and may still have handlers.
    RemoveApplicationHandler(&ApplicationStatics::logMessage, handler);
}

void Application::add_logMessageReceivedThreaded(const LogMessageHandler& handler)
{
    AddApplicationHandler(&ApplicationStatics::logMessageThreaded, handler);
    s_SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceivedThreaded(const LogMessageHandler& handler)
{
    RemoveApplicationHandler(&ApplicationStatics::logMessageThreaded, handler);
}

void Application::add_lowMemory(const LowMemoryHandler& handler)
{
    AddApplicationHandler(&ApplicationStatics::lowMemory, handler);
}

void Application::remove_lowMemory(const LowMemoryHandler& handler)
{
    RemoveApplicationHandler(&ApplicationStatics::lowMemory, handler);
}

void Application::add_focusChanged(const FocusChangedHandler& handler)
{
    AddApplicationHandler(&ApplicationStatics::focusChanged, handler);
}

void Application::remove_focusChanged(const FocusChangedHandler& handler)
{
    RemoveApplicationHandler(&ApplicationStatics::focusChanged, handler);
}

void Application::add_wantsToQuit(const WantsToQuitHandler& handler)
{
    // An empty handler is dropped here, because Internal_ApplicationWantsToQuit calls every entry
    // without testing it.
    if (!handler)
        return;
    std::lock_guard<std::mutex> lock(s_ApplicationStaticsLock);
    ApplicationState().wantsToQuit.push_back(handler);
}

void Application::remove_wantsToQuit(const WantsToQuitHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_ApplicationStaticsLock);
    std::vector<WantsToQuitHandler>& handlers = ApplicationState().wantsToQuit;
    // Searches from the back and removes one entry, the latest equal one: taking A out of A, B, A
    // leaves A, B. Counting down inside the test keeps the unsigned index from wrapping, and an
    // empty list is never entered.
    for (size_t i = handlers.size(); i-- > 0;)
        if (handlers[i] == handler)
        {
            handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void Application::add_quitting(const QuittingHandler& handler)
{
    AddApplicationHandler(&ApplicationStatics::quitting, handler);
}

void Application::remove_quitting(const QuittingHandler& handler)
{
    RemoveApplicationHandler(&ApplicationStatics::quitting, handler);
}

// Asks the handlers in the order they were added whether the application may quit. The first one
// to answer false ends the round and the later ones are not asked; with no handlers the answer is
// true.
bool Application::Internal_ApplicationWantsToQuit()
{
    const std::vector<WantsToQuitHandler> handlers = ApplicationSnapshot(&ApplicationStatics::wantsToQuit);
    for (const WantsToQuitHandler& handler : handlers)
    {
        // The try block surrounds one handler, not the loop, so a script exception is logged and
        // the next handler is still asked. A handler that throws thus does not hold up quitting.
        // Exceptions of other types are not caught here.
        try
        {
            if (!handler())
                return false;
        }
        catch (ScriptRuntime::ScriptException& exception)
        {
            Ref<ScriptRuntime::Object> raised = exception.TakeException();
            // The cast is unchecked and relies on the thrown script object being a
            // System::Exception.
            Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(raised.Get())));
        }
    }
    return true;
}

void Application::CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type, bool invokedOnMainThread)
{
    // Handlers of the plain event run only for messages from the main thread; the threaded ones
    // get every message, on whatever thread reported it. A main-thread message therefore reaches
    // both, plain handlers first. The second snapshot is taken after those have run, so a threaded
    // handler they add already receives this message.
    if (invokedOnMainThread)
        ApplicationSnapshot(&ApplicationStatics::logMessage).Invoke(logString, stackTrace, type);
    ApplicationSnapshot(&ApplicationStatics::logMessageThreaded).Invoke(logString, stackTrace, type);
}

void Application::CallLowMemory()
{
    ApplicationSnapshot(&ApplicationStatics::lowMemory).Invoke();
}

void Application::Internal_ApplicationQuit()
{
    ApplicationSnapshot(&ApplicationStatics::quitting).Invoke();
}

void Application::InvokeFocusChanged(bool focus)
{
    ApplicationSnapshot(&ApplicationStatics::focusChanged).Invoke(focus);
}

void Application::InvokeOnBeforeRender()
{
}
} // namespace NuvroEngine

// These three are registered by name alone, with no fields to list.
NUVRO_SCRIPT_STRUCT(NuvroEngine::RuntimePlatform, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RuntimePlatform") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::SystemLanguage, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SystemLanguage") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::NetworkReachability, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NetworkReachability") {}

// Only the callback entry points are listed, not the getters or the add and remove methods. They
// are found by these strings, so a renamed C++ method must keep its string here.
NUVRO_SCRIPT_CLASS(NuvroEngine::Application, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Application")
{
    using NuvroEngine::Application;
    c.Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit);
    c.Method("CallLogCallback", &Application::CallLogCallback);
    c.Method("CallLowMemory", &Application::CallLowMemory);
    c.Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit);
    c.Method("InvokeFocusChanged", &Application::InvokeFocusChanged);
    c.Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender);
}
