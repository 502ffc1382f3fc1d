#pragma once
// Callers that want the device's advertising identifier register a listener; the
// service fetches the identifier from the platform layer and answers every pending
// listener at once, oldest first.

#include <list>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class AdvertisingIdentifierRequests;

class AdvertisingIdentifierListener
{
public:
    virtual ~AdvertisingIdentifierListener() = default;
    // Called with the service's mutex held.
    virtual void OnAdvertisingIdentifier(AdvertisingIdentifierRequests& service, bool trackingEnabled, const core::string& error) = 0;
};

class AdvertisingIdentifierRequests
{
public:
    static AdvertisingIdentifierRequests& Instance();

    // Any thread. Always true.
    bool Request(AdvertisingIdentifierListener* listener);

    const core::string& GetIdentifier() const { return m_Identifier; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }
    size_t GetPendingCount();

private:
    core::string m_Identifier{kMemString};
    bool m_TrackingEnabled = false;
    core::string m_Error{kMemString};
    std::list<AdvertisingIdentifierListener*> m_Pending;
    Mutex m_Mutex;
};

// Texts of the application bundle, filled from the platform layer on first request.
class ApplicationInfo
{
public:
    static ApplicationInfo& Instance();

    core::string GetBundleIdentifier();
    core::string GetBundleVersion();
    // Falls back to the bundle version when the bundle has none.
    core::string GetShortVersionString();
    // Forgets the cached texts (tests stage another bundle).
    void Reset();

private:
    core::string m_BundleIdentifier{kMemString};
    core::string m_BundleVersion{kMemString};
    core::string m_ShortVersion{kMemString};
    bool m_HasBundleIdentifier = false;
    bool m_HasBundleVersion = false;
    bool m_HasShortVersion = false;
    Mutex m_Mutex;
};
