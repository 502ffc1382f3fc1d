#pragma once
// The analytics core: the engine's analytics service object. It follows the analytics
// session, fetches the remote configuration, and runs a small state machine
//   0 none, 1 started, 2 configuring, 3 running, 4 paused, 5 stopped
// whose handlers send the lifecycle events ("appStart", "appInstall", "appUpdate",
// "appResume", "appRunning", "appPause", "appStop") and the device description, and hand
// every event to the dispatcher service. A configuration that disables analytics, or says
// the player opted out, stops collection and sending: pending events are discarded and the
// service pauses instead of running. The engine's analytics object (AnalyticsCoreStats.h)
// completes it with the session, the per-frame update and the engine's own events.
//
// The core is the dispatcher service's listener: the service's answers arrive on its worker
// and web threads and are posted to the main thread through the host before the core acts
// on them; the core posts its own follow-up the same way. What is still queued when the
// core goes is dropped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/ContinuousEventManager.h"
#include "Modules/NuvroAnalytics/DataDispatcher.h"
#include "Modules/NuvroAnalytics/DispatcherServiceListener.h"
#include "Runtime/Utilities/CoreString.h"

class AnalyticsConfigStore;
class IAnalytics;

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource;
class IAdsIdListener;

// The dispatcher service as the core drives it.
class IAnalyticsDispatcherService
{
public:
    typedef std::vector<std::pair<std::string, std::string>> Headers;
    virtual ~IAnalyticsDispatcherService() = default;
    virtual bool IsStarted() const = 0;
    virtual bool Start(const std::string& projectIdentifier, uint32_t flags) = 0;
    // Waits for the listener's calls under way.
    virtual void Stop() = 0;
    // The listener of the service's answers. Once either returns, a listener replaced or
    // removed is no longer called, nor is any call to it under way.
    virtual void SetListener(IDispatcherServiceListener* listener) = 0;
    // Clears the listener when it is the one given.
    virtual void RemoveListener(IDispatcherServiceListener* listener) = 0;
    virtual void BeginProducing(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec) = 0;
    // Replaces the session header of the containers opened from now on.
    virtual void SetSessionHeader(const std::string& sessionHeader) = 0;
    virtual void PauseProducing() = 0;
    virtual void StopProducing() = 0;
    virtual void StartNewSession() = 0;
    // Takes a reference of its own; false when the service refused the event.
    virtual bool QueueEvent(AnalyticsEventRecord* event) = 0;
    virtual void Flush() = 0;
    virtual void BeginDispatching(const DispatcherConfig& config, const Headers& extraHeaders) = 0;
    virtual void EndDispatching() = 0;
    // The cached file "config", reported through the listener's OnConfigLoaded.
    virtual void LoadCachedConfig() = 0;
    // Posts the body; the answer lands in the cached file and the listener's
    // OnConfigDownloaded follows.
    virtual void RequestConfig(const std::string& url, const Headers& headers, const std::string& body) = 0;
    virtual void WriteFile(const std::string& name, const std::string& text) = 0;
    // False when the file is missing or cannot be read.
    virtual bool ReadFile(const std::string& name, std::string& text) = 0;
    // The per-frame work of the service (main thread).
    virtual void Update() {}
    // The kind of data the service carries, before its first Start.
    virtual void SetDataKind(int32_t kind) { (void)kind; }
    // The service's statistics, members of the object being written.
    virtual void WriteStats(AnalyticsJsonWriter& writer) { (void)writer; }
};

// What the core reads of the engine. Null functions: no connect settings (nothing starts),
// no device description, nothing posted (the call runs at once).
struct AnalyticsCoreHost
{
    struct ConnectSettings
    {
        bool enabled = false;
        bool adsEnabled = false; // the ads record's switch
        // The analytics record's switch: without it a configuration is requested only once
        // a request body exists.
        bool initializeOnStartup = true;
        bool testMode = false;
        int32_t testInitMode = 0;
        core::string configUrl;
        core::string eventUrl;
        core::string eventOldUrl;
        core::string cloudProjectId;
        core::string productId; // 32 hexadecimal characters
        bool debugBuild = false;
        core::string buildGuid; // 32 hexadecimal characters, empty without build settings
        core::string engineVersion;
        core::string appVersion;
    };

    IAnalyticsDispatcherService* dispatcher = nullptr;
    AnalyticsConfigStore* configStore = nullptr;
    AnalyticsTimeSource* clock = nullptr;
    // False without connect settings.
    bool (*readConnectSettings)(ConnectSettings& settings) = nullptr;
    // The run has none of "batchmode", "runTests", "runEditorTests", "automated".
    bool (*isInteractiveRun)() = nullptr;
    bool (*collectDeviceIdentity)(DeviceIdentity& identity) = nullptr;
    void (*collectDeviceDetails)(DeviceDetails& details) = nullptr;
    void (*postToMainThread)(void (*job)(void*), void* data) = nullptr;
    // Asks for the device's advertising identifier; the listener is told the answer once,
    // unless the device has none.
    void (*requestAdvertisingId)(IAdsIdListener& listener) = nullptr;
    // The device's vendor identifier, empty when it has none; null function: none.
    core::string (*vendorIdentifier)() = nullptr;
    // Turns a module's record handed to the engine's analytics interface into the event's
    // parameters and sends it through the interface; null function: no record is readable.
    int (*forwardEngineEvent)(IAnalytics& analytics, const char* eventName, const void* parameters) = nullptr;
    // Without a persistent data path the values live in the player preference
    // "nuvro.analytics_values" instead of the service's file; null functions: a path exists.
    bool (*hasPersistentDataPath)() = nullptr;
    core::string (*readValuesPreference)() = nullptr;
    void (*writeValuesPreference)(const core::string& text) = nullptr;
};

// What asks the device for its advertising identifier is told the answer here: the
// identifier, whether tracking is allowed, and an error text (empty on success).
class IAdsIdListener
{
public:
    virtual void OnAdsIdReceived(const core::string& id, bool trackingEnabled, const core::string& error) = 0;
    virtual ~IAdsIdListener() = default;
};

// The lower level of the analytics core: the state machine, the configuration and the
// event path. What it leaves open (the session service, the enabled services, the
// dispatcher's data kind) the engine's analytics object answers (AnalyticsCoreStats.h).
class BaseNuvroAnalytics : public IDispatcherServiceListener, protected IAnalyticsEventTarget, protected ContinuousEvent::IContinuousEventService
{
public:
    enum State : int32_t
    {
        kStateNone = 0,
        kStateStarted = 1,
        kStateConfiguring = 2,
        kStateRunning = 3,
        kStatePaused = 4,
        kStateStopped = 5,
    };

    explicit BaseNuvroAnalytics(const AnalyticsCoreHost& host);
    ~BaseNuvroAnalytics() override;
    BaseNuvroAnalytics(const BaseNuvroAnalytics&) = delete;
    BaseNuvroAnalytics& operator=(const BaseNuvroAnalytics&) = delete;

    // The state machine: true when a handler ran.
    bool SetState(int32_t requested);
    State GetState() const { return static_cast<State>(m_State.load()); }
    virtual bool StopService();

    // The dispatcher service's answers, on its threads: posted to the main thread, where
    // ApplyConfigDownloaded and ApplyConfigLoaded take them.
    void OnConfigDownloaded(const std::string& path, const std::string& etag, bool modified, int32_t status) override;
    void OnConfigLoaded(const std::string& name, const std::string& text, bool success) override;
    // On the worker while the dispatcher stops: 1 when the permitted "dispatcherStats" event
    // was handed to the service (flushed at once, accepted although producing has stopped).
    int OnDispatcherStatsRequested() override;

    // Main thread.
    void ApplyConfigLoaded(const std::string& text, bool success);
    void ApplyConfigDownloaded(int32_t status, const std::string& entityTag);
    void OnConfigReceived();
    // Lets the service's next stop send the final "dispatcherStats" event under the
    // permit: its worker writes the statistics once the last request is settled. Before
    // the stop; a later start forgets an unused permit.
    void PermitDispatcherStats(const AnalyticsEventPermit& permit);

    AnalyticsEventSubmission& GetSubmission() { return m_Submission; }
    AnalyticsConfigStore* GetConfigStore() const { return m_Host.configStore; }
    // Started with the service, reset when it runs, advanced by its update, flushed when it
    // pauses or stops.
    ContinuousEvent::Manager& GetContinuousEventManager() { return m_ContinuousEvents; }
    const core::string& GetAppId() const { return m_AppId; }
    const CommonHeader& GetCommonHeader() const { return m_Header; }
    const ConfigValue& GetConfig() const { return m_Config; }
    const BasePersistentValues& GetPersistentValues() const { return m_Values; }
    bool IsConfigReceived() const { return m_ConfigReceived.load(); }
    bool IsAnalyticsEnabled() const { return m_AnalyticsEnabled; }
    int32_t GetRunningInterval() const { return m_RunningInterval; }
    void SetInitializeOnStartup(bool initialize) { m_InitializeOnStartup = initialize; }

protected:
    // Whether a new application version counts as a device change and an update.
    virtual bool TracksAppVersion() const { return false; }
    // With the service prefix and the event version.
    virtual void SendEvent(BaseAnalyticsEvent& event, bool important);
    virtual uint64_t GetPreviousSessionId() const = 0;
    // Tells the dispatcher service which kind of data it carries.
    virtual void SetDispatcherDataKind() = 0;
    virtual bool HasEnabledServices() const = 0;
    virtual void OnStart();
    virtual void OnRequestConfig(int32_t previous);
    virtual void OnRun();
    virtual void OnRunningTick(bool save);
    virtual void OnPause();
    virtual void OnStop();
    // Adds "local_time_offset" and sends the event as not important.
    virtual void AddRunningParams(BaseAnalyticsEventWithParam& event);
    virtual void SendImportantEvent(BaseAnalyticsEvent& event) { SendEvent(event, true); }
    // Applies the configuration's section "connect".
    virtual void OnConnectConfig(const char* section, const rapidjson::Value& document);
    std::string WriteCommonHeader() const;
    // Each level's destructor calls it first: the service's threads may be calling in, and
    // their calls must be over before a level goes.
    void StopListeningToDispatcher();

    bool ReadConnectSettings();
    void Initialise();
    bool IsInteractive() const { return m_Host.isInteractiveRun == nullptr || m_Host.isInteractiveRun(); }
    double NowSeconds() const;

    AnalyticsCoreHost m_Host;
    AnalyticsEventSubmission m_Submission;
    AnalyticsCoreHost::ConnectSettings m_Settings;
    core::string m_ConfiguredProjectId;
    CommonHeader m_Header;
    ConfigValue m_Config;
    PersistentValues m_Values;
    bool m_NewSession = false;
    bool m_AnalyticsEnabled = true;
    uint32_t m_RunningTimerStart = 0;
    size_t m_RunningIntervalIndex = 0;
    int32_t m_RunningInterval = 3600;
    double m_LastTickTime = 0.0;
    uint64_t m_SessionId = 0;
    uint64_t m_SessionCount = 0;
    ContinuousEvent::Manager m_ContinuousEvents{*this};

private:
    void CheckDeviceInfo(bool installedBefore);
    // Compares the identity with the last one seen, and keeps it as the last. Unless nothing
    // changed or the event's hash is the stored one, fills the event's remaining device
    // facts and gives the event's hash; otherwise gives the stored hash.
    uint32_t DeviceInfoChanged(DeviceIdentity& last, const DeviceIdentity& identity, DeviceInfoEvent& event, uint32_t storedHash, bool trackAppVersion);
    void SendLifecycleEvent(const char* name, bool important, int32_t flags = 1);
    void SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion);
    void BuildConfigRequest();
    // Posts the built request body to the configured end point.
    void SendConfigRequest();
    void LoadPersistentValues();
    void SavePersistentValues();
    bool ValuesInPreferences() const;
    struct MainThreadStep;
    // Runs the step on the main thread, unless the core is gone by then.
    void Post(MainThreadStep* step);
    static void RunMainThreadStep(void* step);
    DispatcherConfig MakeDispatcherConfig() const;

    static void ConnectSectionChanged(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);

    // The event submission's view of the dispatcher service.
    bool IsDispatcherInitialized() const override;
    bool IsRunning() const override;
    void DispatchEventRecord(AnalyticsEventRecord* record) override;

    // The continuous event manager's view of the service.
    bool IsEventAllowed(const core::string& fullName) override;
    LimitEventConfig& GetEventLimits(const core::string& fullName) override;
    void SendContinuousEvent(const core::string& prefix, const core::string& eventName, uint32_t version, bool custom,
                             const ContinuousEvent::EventData& event) override;

    std::atomic<int32_t> m_State{kStateNone};
    bool m_TransitionInProgress = false;
    bool m_ListeningToConnect = false;
    int32_t m_InitMode = 0;
    core::string m_AppId;
    bool m_ValuesLoaded = false;
    std::atomic<bool> m_ConfigRequestIssued{false};
    std::atomic<bool> m_ConfigReceived{false};
    bool m_InitializeOnStartup = true;
    std::string m_ConfigRequestBody;
    DeviceIdentity m_LastDevice;
    // What posted steps find: cleared when the core goes.
    std::shared_ptr<std::atomic<BaseNuvroAnalytics*>> m_StepTarget;
    // Given by the main thread, taken by the service's worker.
    std::mutex m_StatsMutex;
    bool m_HasStatsPermit = false;
    AnalyticsEventPermit m_StatsPermit;
};
} // namespace NuvroEngine::Analytics
