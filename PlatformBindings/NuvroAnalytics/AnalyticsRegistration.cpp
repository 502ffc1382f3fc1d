/*
 * Connects the analytics module to the engine: small adapter functions wrap the player
 * preferences, device identifiers, probes and script proxies, and the initialise callback hands
 * them over as function pointers. Initialisation creates the session service, then the analytics
 * core, then publishes the core as the engine's analytics interface; clean-up goes through these
 * in reverse. One flag, shared by both callbacks, makes a repeated start or an early clean-up do
 * nothing. Registration itself creates no service.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsRegistration.h"

#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "PlatformBindings/NuvroAnalytics/AnalyticsEngineEvents.h"
#include "PlatformBindings/NuvroAnalytics/AnalyticsPlatformProbes.h"
#include "PlatformBindings/NuvroAnalytics/ContinuousEventScriptCollectors.h"
#include "Modules/NuvroAnalytics/GlobalAnalytics.h"
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptInvokers.h"

namespace
{
// Holds no data of its own; every call goes straight to the static PlayerPrefs functions, so one
// instance serves the whole module.
class PlayerPrefsSessionPreferences final : public IAnalyticsSessionPreferences
{
public:
    core::string GetString(const core::string& key, const core::string& defaultValue) override { return PlayerPrefs::GetString(key, defaultValue); }
    void SetString(const core::string& key, const core::string& value) override { PlayerPrefs::SetString(key, value); }
    void Sync() override { PlayerPrefs::Sync(); }
};

// The session host receives this object's address, so it has static storage and stays valid after
// the initialise callback returns.
PlayerPrefsSessionPreferences s_Preferences;
ModuleDescriptor s_NuvroAnalyticsModule = {"NuvroAnalytics", false};
// True between a start and the next clean-up.
bool s_Loaded = false;

// Scripts take signed 64-bit values, so the unsigned id and time are cast. The bits stay the same:
// an id of 2^63 or more shows up in scripts as a negative number.
void NotifySessionScripts(int32_t state, uint64_t sessionId, uint64_t elapsedMs, bool sessionChanged)
{
    // A change that comes before the script classes are loaded is dropped, not kept for later.
    if (GetNuvroAnalyticsScriptingClasses().analyticsSessionInfo_CallSessionStateChanged == nullptr)
        return;
    Scripting::NuvroEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(
        state, static_cast<int64_t>(sessionId), static_cast<int64_t>(elapsedMs), sessionChanged);
}

// The remote-settings notices reach scripts only once their classes are loaded.
void NotifyBeforeFetch()
{
    if (GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsBeforeFetchFromServer != nullptr)
        Scripting::NuvroEngine::RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer();
}

void NotifyUpdated(bool fromResponse)
{
    if (GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdated != nullptr)
        Scripting::NuvroEngine::RemoteSettingsProxy::RemoteSettingsUpdated(fromResponse);
}

// Each notice tests its own method pointer, the one its proxy call needs, rather than one pointer
// for all three.
void NotifyCompleted(bool fromResponse, bool changed, int32_t status)
{
    if (GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdateCompleted != nullptr)
        Scripting::NuvroEngine::RemoteSettingsProxy::RemoteSettingsUpdateCompleted(fromResponse, changed, status);
}

// The app version is added only after the engine's settings were read; on failure this function
// leaves that field alone.
bool ReadConnectSettingsWithAppVersion(NuvroEngine::Analytics::AnalyticsCoreHost::ConnectSettings& settings)
{
    if (!NuvroEngine::Analytics::ReadEngineConnectSettings(settings))
        return false;
    settings.appVersion = ReadBundleReleaseNumber();
    return true;
}

// Reports success on every call, since the collecting function has no failure result to pass on.
bool CollectIdentity(NuvroEngine::Analytics::DeviceIdentity& identity)
{
    identity = NuvroEngine::Analytics::CollectDeviceIdentity();
    return true;
}

void CollectDetails(NuvroEngine::Analytics::DeviceDetails& details)
{
    details = NuvroEngine::Analytics::CollectDeviceDetails();
}

// The device answers at once; a device without an identifier leaves the listener untold.
void RequestAdvertisingId(NuvroEngine::Analytics::IAdsIdListener& listener)
{
    // The listener is called from inside the request, so it must be ready for the answer before it
    // asks.
    const char* identifier = NuvroGetAdvertisingIdentifier();
    if (identifier != nullptr)
        listener.OnAdsIdReceived(identifier, NuvroIsAdvertisingTrackingEnabled(), core::string());
}

// A null identifier becomes an empty string, so the caller gets a string either way.
core::string VendorIdentifier()
{
    const char* identifier = NuvroGetVendorIdentifier();
    return identifier != nullptr ? core::string(identifier) : core::string();
}

bool HasPersistentDataPath()
{
    return !GetPersistentDataPath().empty();
}

// Reads the key that WriteValuesPreference sets; the two literals must stay equal or the stored
// values are no longer found. A missing entry gives an empty string.
core::string ReadValuesPreference()
{
    return PlayerPrefs::GetString("nuvro.analytics_values", core::string());
}

void WriteValuesPreference(const core::string& text)
{
    PlayerPrefs::SetString("nuvro.analytics_values", text);
}

void InitializeNuvroAnalytics()
{
    if (s_Loaded)
        return;
    // Set before anything is created, so an initialise call arriving during the creation below
    // returns at once.
    s_Loaded = true;
    AnalyticsSessionHost host;
    host.preferences = &s_Preferences;
    host.preferencesDeleteAll = &GetPlayerPrefsDeleteAllCallbacks();
    host.notifyScripts = &NotifySessionScripts;
    CreateAnalyticsSessionService(host);
    NuvroEngine::Analytics::AnalyticsCoreHost core;
    core.readConnectSettings = &ReadConnectSettingsWithAppVersion;
    core.collectDeviceIdentity = &CollectIdentity;
    core.collectDeviceDetails = &CollectDetails;
    core.requestAdvertisingId = &RequestAdvertisingId;
    core.vendorIdentifier = &VendorIdentifier;
    core.forwardEngineEvent = &NuvroEngine::Analytics::ForwardEngineEvent;
    core.hasPersistentDataPath = &HasPersistentDataPath;
    core.readValuesPreference = &ReadValuesPreference;
    core.writeValuesPreference = &WriteValuesPreference;
    RemoteSettingsNotices notices;
    notices.beforeFetch = &NotifyBeforeFetch;
    notices.updated = &NotifyUpdated;
    notices.completed = &NotifyCompleted;
    NuvroEngine::Analytics::CreateGlobalAnalytics(core, notices);
    // With no core object, neither the factories nor the interface are set. Otherwise the script
    // type factories go in first, so that whoever reaches the core through the interface finds its
    // table filled.
    if (NuvroEngine::Analytics::AnalyticsCoreStats* analytics = NuvroEngine::Analytics::GetGlobalAnalytics())
    {
        NuvroEngine::Analytics::ContinuousEvent::RegisterScriptTypeFactories(analytics->GetContinuousEventManager());
        // The engine's analytics interface while the object lives.
        SetIAnalytics(analytics);
    }
}

// The interface is cleared first, so the engine cannot reach the core through it during
// destruction. Resetting the flag lets a later initialise call build everything again.
void CleanupNuvroAnalytics()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    SetIAnalytics(nullptr);
    NuvroEngine::Analytics::DestroyGlobalAnalytics();
    DestroyAnalyticsSessionService();
}

// Exists for its constructor, which pairs the module name with the registration function; the name
// is the same as in the descriptor above.
ModuleDeclaration s_NuvroAnalyticsDeclaration("NuvroAnalytics", &RegisterNuvroAnalyticsModule);
} // namespace

void RegisterNuvroAnalyticsModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_NuvroAnalyticsModule);
    registry.moduleInitialize.Register(&InitializeNuvroAnalytics);
    registry.moduleCleanup.Register(&CleanupNuvroAnalytics);
}
