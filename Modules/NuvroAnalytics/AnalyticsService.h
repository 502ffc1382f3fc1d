#pragma once
// The engine's analytics service as the script bindings reach it: whether it exists,
// custom events by name or from a script event's native data, and the remote settings it
// receives. Until the service is built the null service answers: no analytics, every
// event refused as "not initialized", and no remote settings. Main thread.

#include <cstdint>

enum AnalyticsResult : int32_t
{
    kAnalyticsResultOk = 0,
    kAnalyticsResultNotInitialized = 1,
    kAnalyticsResultAnalyticsDisabled = 2,
    kAnalyticsResultTooManyItems = 3,
    kAnalyticsResultSizeLimitReached = 4,
    kAnalyticsResultTooManyRequests = 5,
    kAnalyticsResultInvalidData = 6,
    kAnalyticsResultUnsupportedPlatform = 7,
};

// The native record behind a script custom event.
class UserCustomEvent;
class RemoteSettingsBinding;

class IAnalyticsService
{
public:
    virtual ~IAnalyticsService() = default;
    virtual bool IsInitialized() const = 0;
    virtual AnalyticsResult SendCustomEventName(const char* name) = 0;
    virtual AnalyticsResult SendCustomEvent(const UserCustomEvent& data) = 0;
    // The service's remote settings; null until the service sets them up.
    virtual RemoteSettingsBinding* GetRemoteSettings() { return nullptr; }
};

// The installed service; the null service until one is installed. Null restores it.
IAnalyticsService& GetAnalyticsService();
void SetAnalyticsService(IAnalyticsService* service);
