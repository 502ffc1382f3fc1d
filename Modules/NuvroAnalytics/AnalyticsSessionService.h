#pragma once
// The player's analytics session: its id, the number of sessions on this device, the
// play time of the current session and the cloud user id. Engine lifecycle events (pause,
// resume, quit, end of play, run-time data release, scene loads) become session state
// changes, each broadcast on GlobalCallbacks::analyticsSessionChanged and then to scripts.
// The ids and the count live in the player preferences under "nuvro.*" keys and survive a
// script's deletion of every preference. Main thread only.

#include <cstdint>

#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Utilities/CoreString.h"

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource;
}

enum AnalyticsSessionState : int32_t
{
    kAnalyticsSessionStopped = 0,
    kAnalyticsSessionStarted = 1,
    kAnalyticsSessionPaused = 2,
    kAnalyticsSessionResumed = 3,
};

enum AnalyticsSessionReason : int32_t
{
    kAnalyticsSessionReasonPause = 0,
    kAnalyticsSessionReasonResume = 1,
    kAnalyticsSessionReasonQuit = 2,
    kAnalyticsSessionReasonExitPlayMode = 3,
    kAnalyticsSessionReasonReleaseRuntimeData = 4,
    kAnalyticsSessionReasonSceneLoaded = 5,
};

// The player preferences as the session keeps its values there (strings only).
class IAnalyticsSessionPreferences
{
public:
    virtual ~IAnalyticsSessionPreferences() = default;
    virtual core::string GetString(const core::string& key, const core::string& defaultValue) = 0;
    virtual void SetString(const core::string& key, const core::string& value) = 0;
    virtual void Sync() = 0;
};

// What the service reaches outside this library. The preferences are required; the other
// members may stay null (no deletion hook, no script notification, the system clock, a
// random UUID, the engine's persistent data path and the player settings' project id).
struct AnalyticsSessionHost
{
    IAnalyticsSessionPreferences* preferences = nullptr;
    CallbackList<int32_t>* preferencesDeleteAll = nullptr;
    void (*notifyScripts)(int32_t state, uint64_t sessionId, uint64_t elapsedMs, bool sessionChanged) = nullptr;
    NuvroEngine::Analytics::AnalyticsTimeSource* clock = nullptr;
    void (*newUuid)(uint8_t bytes[16]) = nullptr;
    core::string (*persistentDataPath)() = nullptr;
    core::string (*cloudProjectId)() = nullptr;
};

class AnalyticsSessionService
{
public:
    explicit AnalyticsSessionService(const AnalyticsSessionHost& host);
    ~AnalyticsSessionService();
    AnalyticsSessionService(const AnalyticsSessionService&) = delete;
    AnalyticsSessionService& operator=(const AnalyticsSessionService&) = delete;

    void SetSessionState(AnalyticsSessionState requested, AnalyticsSessionReason reason);

    AnalyticsSessionState GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    int64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    uint64_t GetSessionCount() const { return m_SessionCount; }
    uint64_t GetSessionElapsedMs() const;
    const core::string& GetCloudUserId();

    // The deletion of every preference: 0 before (the values are kept), 1 after (they
    // are written back).
    void OnPreferencesDeleteAll(int32_t phase);

    // The 16 bytes of a UUID hashed with CityHash64, top bit clear.
    static uint64_t NewSessionId(const uint8_t uuid[16]);
    // Four 32-bit words of the UUID, each as eight lowercase hexadecimal digits.
    static core::string MakeCloudUserId(const uint8_t uuid[16]);
    // The text after "\"userid\":\"" up to the next double quote; empty without either.
    static core::string FindLegacyUserId(const core::string& text);

private:
    void Register();
    void Unregister();
    uint64_t NowMs() const;
    void NewUuid(uint8_t bytes[16]) const;
    uint64_t GetInt64Pref(const char* key, uint64_t defaultValue);
    void SetInt64Pref(const char* key, uint64_t value);
    core::string ReadLegacyCloudUserId() const;

    AnalyticsSessionHost m_Host;
    bool m_Registered = false;
    AnalyticsSessionState m_State = kAnalyticsSessionStopped;
    uint64_t m_SessionId = 0;
    int64_t m_PreviousSessionId = 0;
    uint64_t m_SessionCount = 0;
    uint64_t m_Elapsed = 0;
    uint64_t m_ResumeTime = 0;
    uint64_t m_PauseTime = 0;
    core::string m_CloudUserId;

    // The values kept across a deletion of every preference.
    core::string m_KeptCloudUserId;
    uint64_t m_KeptSessionId = 0;
    uint64_t m_KeptSessionCount = 0;
};

// The process-wide instance: created once (a second call does nothing), destroyed with
// its registrations; null when there is none.
void CreateAnalyticsSessionService(const AnalyticsSessionHost& host);
void DestroyAnalyticsSessionService();
AnalyticsSessionService* GetAnalyticsSessionService();
