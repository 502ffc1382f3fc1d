/*
 * Turns engine callbacks into changes of one session state and keeps the session's id and count as
 * text in the preferences. The callbacks below receive the service as user data and lead to
 * SetSessionState, which accepts or drops the request, opens a new session where one is due, and
 * then tells the native listeners before the scripts. The cloud user id does not depend on the
 * session state: it is looked up on the first request and cached. The callback lists hold a raw
 * pointer to the service, so registration has to end with the object.
 */
#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"

#include <uuid/uuid.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// These keys name values already stored on devices. Renaming one would lose the previous session
// id, restart the count or give the player a new cloud user id.
const char kSessionIdKey[] = "nuvro.player_sessionid";
const char kSessionCountKey[] = "nuvro.player_session_count";
const char kCloudUserIdKey[] = "nuvro.cloud_userid";
const char kEmptyCloudUserId[] = "00000000000000000000000000000000";
// A pause longer than this ends the session: the next resume starts a new one.
const int64_t kSessionTimeoutMs = 1800000;

AnalyticsSessionService* s_Instance = nullptr;

void OnPauseChanged(const void* userData, bool paused)
{
    // The callback signature passes user data as const, but Register supplied a non-const service,
    // so casting the const away is valid.
    auto* service = static_cast<AnalyticsSessionService*>(const_cast<void*>(userData));
    if (paused)
        service->SetSessionState(kAnalyticsSessionPaused, kAnalyticsSessionReasonPause);
    else
        service->SetSessionState(kAnalyticsSessionResumed, kAnalyticsSessionReasonResume);
}

void OnPlayerQuit(const void* userData)
{
    static_cast<AnalyticsSessionService*>(const_cast<void*>(userData))->SetSessionState(kAnalyticsSessionStopped, kAnalyticsSessionReasonQuit);
}

void OnExitPlayMode(const void* userData)
{
    static_cast<AnalyticsSessionService*>(const_cast<void*>(userData))->SetSessionState(kAnalyticsSessionStopped, kAnalyticsSessionReasonExitPlayMode);
}

void OnReleaseRuntimeData(const void* userData)
{
    static_cast<AnalyticsSessionService*>(const_cast<void*>(userData))->SetSessionState(kAnalyticsSessionStopped, kAnalyticsSessionReasonReleaseRuntimeData);
}

void OnSceneLoaded(const void* userData, int, const int32_t*, size_t, int loadKind)
{
    // Other load kinds leave the session alone. A second load of kind 2 or 4 while the state is
    // still Started is dropped by SetSessionState and counts no further session.
    if (loadKind == 2 || loadKind == 4)
        static_cast<AnalyticsSessionService*>(const_cast<void*>(userData))->SetSessionState(kAnalyticsSessionStarted, kAnalyticsSessionReasonSceneLoaded);
}

void OnPreferencesDeleteAll(const void* userData, int32_t phase)
{
    static_cast<AnalyticsSessionService*>(const_cast<void*>(userData))->OnPreferencesDeleteAll(phase);
}

// An unsigned decimal number; anything else reads as the default.
uint64_t ParseUInt64(const core::string& text, uint64_t defaultValue)
{
    // strtoull itself would skip leading spaces and accept a sign, turning "-1" into the largest
    // 64-bit value, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return defaultValue;
    // strtoull sets errno on overflow but does not clear it on success, so a stale error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Rejects overflow and trailing text: "12x" stops at the x and gives the default, as does
    // 18446744073709551616, which is one past the largest value.
    if (errno != 0 || end == nullptr || *end != '\0')
        return defaultValue;
    return value;
}

core::string EnginePersistentDataPath()
{
    return GetPersistentDataPath();
}

core::string EngineCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->m_CloudProjectId : core::string();
}

bool ReadWholeFile(const core::string& path, core::string& text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    size_t read = 0;
    // fread returns 0 both at the end and on an error, so a true result means that the file could
    // be opened, not that it held any text.
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    return true;
}
} // namespace

// The host struct is copied, but the objects it points to are not, so they must outlive the
// service.
AnalyticsSessionService::AnalyticsSessionService(const AnalyticsSessionHost& host) : m_Host(host)
{
    // The preferences are dereferenced without a check wherever they are used, which makes this
    // the one pointer a host has to supply.
    DebugAssert(m_Host.preferences != nullptr);
    Register();
}

AnalyticsSessionService::~AnalyticsSessionService()
{
    Unregister();
}

void AnalyticsSessionService::Register()
{
    if (m_Registered)
        return;
    m_Registered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Each entry pairs a function with this object as user data, and Unregister must name the same
    // pair to remove it.
    callbacks.playerPauseChanged.Register(&OnPauseChanged, this);
    callbacks.playerQuit.Register(&OnPlayerQuit, this);
    callbacks.exitPlayMode.Register(&OnExitPlayMode, this);
    callbacks.releaseRuntimeData.Register(&OnReleaseRuntimeData, this);
    callbacks.didLoadSceneObjects.Register(&OnSceneLoaded, this);
    if (m_Host.preferencesDeleteAll != nullptr)
        m_Host.preferencesDeleteAll->Register(&::OnPreferencesDeleteAll, this);
}

// Mirrors Register entry by entry. A callback added there needs its counterpart here, or its list
// would keep a pointer to a destroyed service.
void AnalyticsSessionService::Unregister()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerPauseChanged.Unregister(&OnPauseChanged, this);
    callbacks.playerQuit.Unregister(&OnPlayerQuit, this);
    callbacks.exitPlayMode.Unregister(&OnExitPlayMode, this);
    callbacks.releaseRuntimeData.Unregister(&OnReleaseRuntimeData, this);
    callbacks.didLoadSceneObjects.Unregister(&OnSceneLoaded, this);
    if (m_Host.preferencesDeleteAll != nullptr)
        m_Host.preferencesDeleteAll->Unregister(&::OnPreferencesDeleteAll, this);
}

uint64_t AnalyticsSessionService::NowMs() const
{
    NuvroEngine::Analytics::AnalyticsTimeSource& clock = m_Host.clock != nullptr ? *m_Host.clock : NuvroEngine::Analytics::GetSystemAnalyticsTimeSource();
    return clock.GetNowMilliseconds();
}

void AnalyticsSessionService::NewUuid(uint8_t bytes[16]) const
{
    if (m_Host.newUuid != nullptr)
    {
        m_Host.newUuid(bytes);
        return;
    }
    uuid_t uuid;
    uuid_generate_random(uuid);
    std::memcpy(bytes, uuid, 16);
}

// A missing key yields the default's own text, which parses back to the default, and stored text
// that is not a plain number falls back to it as well.
uint64_t AnalyticsSessionService::GetInt64Pref(const char* key, uint64_t defaultValue)
{
    const core::string defaultText = FormatString("%llu", static_cast<unsigned long long>(defaultValue));
    return ParseUInt64(m_Host.preferences->GetString(key, defaultText), defaultValue);
}

void AnalyticsSessionService::SetInt64Pref(const char* key, uint64_t value)
{
    m_Host.preferences->SetString(key, FormatString("%llu", static_cast<unsigned long long>(value)));
}

// Drops a request for the current state and, while stopped, any request except Started. A dropped
// request touches neither the times nor the preferences.
void AnalyticsSessionService::SetSessionState(AnalyticsSessionState requested, AnalyticsSessionReason reason)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (requested == m_State)
    {
        // A quit while stopped is told again so that listeners can finish their work.
        if (m_State == kAnalyticsSessionStopped && reason == kAnalyticsSessionReasonQuit)
            callbacks.analyticsSessionChanged.Invoke(m_State, m_SessionId, m_Elapsed, m_SessionCount, reason);
        return;
    }
    // A pause or resume that arrives before the first session or after its end has no session to
    // act on.
    if (m_State == kAnalyticsSessionStopped && requested != kAnalyticsSessionStarted)
        return;

    const uint64_t now = NowMs();
    m_State = requested;
    bool sessionChanged = false;
    if (requested == kAnalyticsSessionStarted || requested == kAnalyticsSessionResumed)
    {
        m_ResumeTime = now;
        // The signed difference matters if the clock moves backwards: a pause at 5000 and a resume
        // at 4000 give -1000, which is below the limit, where the unsigned value would be huge and
        // end the session.
        const int64_t paused = static_cast<int64_t>(now - m_PauseTime);
        // The limit itself still continues the session: 1800000 ms keeps it and 1800001 ms
        // replaces it. A Started request opens a new session whatever the pause, and id 0 means
        // that none has been made yet.
        if (paused > kSessionTimeoutMs || requested == kAnalyticsSessionStarted || m_SessionId == 0)
        {
            sessionChanged = true;
            m_Elapsed = 0;
            uint8_t uuid[16];
            NewUuid(uuid);
            m_SessionId = NewSessionId(uuid);
            // Must be read before the new id is written under the same key below, or the session
            // would name itself as its predecessor.
            m_PreviousSessionId = static_cast<int64_t>(GetInt64Pref(kSessionIdKey, 0));
            // The count in memory is the fallback, so it goes on even if the stored one is gone or
            // unreadable: with 7 in memory and no stored value the result is 8.
            m_SessionCount = GetInt64Pref(kSessionCountKey, m_SessionCount) + 1;
            SetInt64Pref(kSessionCountKey, m_SessionCount);
            SetInt64Pref(kSessionIdKey, m_SessionId);
            m_Host.preferences->Sync();
        }
    }
    else
    {
        if (m_ResumeTime != 0)
            m_Elapsed += now - m_ResumeTime;
        m_PauseTime = now;
    }

    // The members are already updated here, so a listener that queries the service during the call
    // sees the new state, id and count.
    callbacks.analyticsSessionChanged.Invoke(m_State, m_SessionId, m_Elapsed, m_SessionCount, reason);
    if (m_Host.notifyScripts != nullptr)
        m_Host.notifyScripts(m_State, m_SessionId, m_Elapsed, sessionChanged);
}

// While the session runs, the span since the last start or resume is added on the fly and not
// stored: 2000 ms stored, a resume at 10000 and a clock at 10500 give 2500.
uint64_t AnalyticsSessionService::GetSessionElapsedMs() const
{
    if (m_State != kAnalyticsSessionStarted && m_State != kAnalyticsSessionResumed)
        return m_Elapsed;
    return m_Elapsed + (m_ResumeTime != 0 ? NowMs() - m_ResumeTime : 0);
}

// Tries the cached id, the preferences, the legacy files and finally a new UUID, in that order.
// The returned reference is to the member, so it must not be kept beyond the service's life.
const core::string& AnalyticsSessionService::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    m_CloudUserId = m_Host.preferences->GetString(kCloudUserIdKey, core::string());
    // An all-zero id counts as missing, and the assignment below replaces it so that it does not
    // stay in the cache.
    if (!m_CloudUserId.empty() && m_CloudUserId != kEmptyCloudUserId)
        return m_CloudUserId;
    m_CloudUserId = ReadLegacyCloudUserId();
    if (!m_CloudUserId.empty())
    {
        // Copied to the preferences so that a later lookup can end there without reading the
        // legacy file.
        m_Host.preferences->SetString(kCloudUserIdKey, m_CloudUserId);
        return m_CloudUserId;
    }
    uint8_t uuid[16];
    NewUuid(uuid);
    m_CloudUserId = MakeCloudUserId(uuid);
    m_Host.preferences->SetString(kCloudUserIdKey, m_CloudUserId);
    // A random id cannot be derived a second time, so it is synchronised as soon as it is made.
    m_Host.preferences->Sync();
    return m_CloudUserId;
}

// With data path "/data" and project "p1" this tries /data/Nuvro/p1/Analytics/values, then
// /data/Nuvro/p1/Cloud/Analytics/values. The second is read only if the first cannot be opened; a
// first file without an id ends the search.
core::string AnalyticsSessionService::ReadLegacyCloudUserId() const
{
    const core::string dataPath = m_Host.persistentDataPath != nullptr ? m_Host.persistentDataPath() : EnginePersistentDataPath();
    const core::string projectId = m_Host.cloudProjectId != nullptr ? m_Host.cloudProjectId() : EngineCloudProjectId();
    core::string text;
    if (!ReadWholeFile(JoinPath(FormatString("%s/Nuvro/%s/Analytics", dataPath.c_str(), projectId.c_str()), "values"), text)
        && !ReadWholeFile(JoinPath(FormatString("%s/Nuvro/%s/Cloud/Analytics", dataPath.c_str(), projectId.c_str()), "values"), text))
        return core::string();
    return FindLegacyUserId(text);
}

// A literal text search, not a JSON parse: a space after the colon prevents a match, and the first
// match wins. In {"userid":"abc"} the pattern is found at 1, the value starts at 11 and the
// closing quote is at 14, which leaves three characters.
core::string AnalyticsSessionService::FindLegacyUserId(const core::string& text)
{
    static const char kPattern[] = "\"userid\":\"";
    // sizeof counts the terminating zero, which is not part of the searched text.
    const size_t patternLength = sizeof(kPattern) - 1;
    const size_t match = text.find(kPattern);
    if (match == core::string::npos)
        return core::string();
    const size_t start = match + patternLength;
    const size_t end = text.find('"', start);
    if (end == core::string::npos)
        return core::string();
    return text.substr(start, end - start);
}

uint64_t AnalyticsSessionService::NewSessionId(const uint8_t uuid[16])
{
    // Clearing the top bit keeps the id non-negative when it is held as int64_t, as the previous
    // session id is.
    return CityHash64(uuid, 16) & 0x7fffffffffffffffull;
}

core::string AnalyticsSessionService::MakeCloudUserId(const uint8_t uuid[16])
{
    core::string text;
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = 0;
        // Copying the bytes avoids a misaligned read and takes them in the machine's order, so the
        // same UUID gives different text on a big-endian machine. The zero padding below keeps the
        // result at 32 digits.
        std::memcpy(&value, uuid + word * 4, 4);
        text += FormatString("%08x", value);
    }
    return text;
}

void AnalyticsSessionService::OnPreferencesDeleteAll(int32_t phase)
{
    // The values are taken from the preferences, not from the members, so what is restored is what
    // was stored. Phase 1 relies on a phase 0 just before it, since it writes whatever was kept
    // last.
    if (phase == 0)
    {
        m_KeptCloudUserId = m_Host.preferences->GetString(kCloudUserIdKey, core::string());
        m_KeptSessionId = GetInt64Pref(kSessionIdKey, 0);
        m_KeptSessionCount = GetInt64Pref(kSessionCountKey, 0);
        return;
    }
    if (phase != 1)
        return;
    // Empty text and zero mean that nothing was stored, so a key that was absent before the
    // deletion is not created after it.
    if (!m_KeptCloudUserId.empty())
        m_Host.preferences->SetString(kCloudUserIdKey, m_KeptCloudUserId);
    if (m_KeptSessionId != 0)
        SetInt64Pref(kSessionIdKey, m_KeptSessionId);
    if (m_KeptSessionCount != 0)
        SetInt64Pref(kSessionCountKey, m_KeptSessionCount);
}

void CreateAnalyticsSessionService(const AnalyticsSessionHost& host)
{
    // While an instance exists, a different host is ignored; it has to be destroyed before another
    // host can take effect.
    if (s_Instance == nullptr)
        s_Instance = new AnalyticsSessionService(host);
}

void DestroyAnalyticsSessionService()
{
    // The destructor removes the callbacks before the memory is freed. Deleting null does nothing,
    // so a repeated call has no effect.
    delete s_Instance;
    s_Instance = nullptr;
}

AnalyticsSessionService* GetAnalyticsSessionService()
{
    return s_Instance;
}
