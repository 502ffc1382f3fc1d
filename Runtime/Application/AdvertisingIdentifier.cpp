/*
 * Answers queries about the application and its advertising identifier from the platform calls.
 * Request queues a listener, fetches the identifier, then stores it and notifies the whole queue
 * under one lock. ApplicationInfo instead fetches each text once and serves it from its cache
 * until Reset, with one mutex guarding texts and flags.
 */
#include "Runtime/Application/AdvertisingIdentifier.h"

#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
LazyStaticObject<AdvertisingIdentifierRequests> s_AdvertisingRequests(kMemManager, "Managers", "AdvertisingIdentifierRequests");
LazyStaticObject<ApplicationInfo> s_ApplicationInfo(kMemManager, "Managers", "ApplicationInfo");
}

AdvertisingIdentifierRequests& AdvertisingIdentifierRequests::Instance()
{
    return *s_AdvertisingRequests;
}

// The listener is queued before the fetch, and the platform is asked without the lock, so other
// threads can queue meanwhile. With two overlapping calls, the first to take the lock again
// answers both listeners, and the second finds an empty queue.
bool AdvertisingIdentifierRequests::Request(AdvertisingIdentifierListener* listener)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Pending.push_back(listener);
    }
    core::string identifier = GetSystemInformationCalls().getAdvertisingIdentifier();
    bool tracking = GetSystemInformationCalls().isAdvertisingTrackingEnabled();
    Mutex::AutoLock lock(m_Mutex);
    m_Identifier = identifier;
    m_TrackingEnabled = tracking;
    for (AdvertisingIdentifierListener* pending : m_Pending)
    {
        // A null listener is accepted: the call then just refreshes the stored values.
        if (pending != nullptr)
            pending->OnAdvertisingIdentifier(*this, m_TrackingEnabled, m_Error);
    }
    m_Pending.clear();
    return true;
}

size_t AdvertisingIdentifierRequests::GetPendingCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Pending.size();
}

ApplicationInfo& ApplicationInfo::Instance()
{
    return *s_ApplicationInfo;
}

core::string ApplicationInfo::GetBundleIdentifier()
{
    Mutex::AutoLock lock(m_Mutex);
    // A separate flag marks the text as fetched, so an empty answer is cached too and not asked
    // for again.
    if (!m_HasBundleIdentifier)
    {
        m_BundleIdentifier = GetSystemInformationCalls().getBundleIdentifier();
        m_HasBundleIdentifier = true;
    }
    return m_BundleIdentifier;
}

core::string ApplicationInfo::GetBundleVersion()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_HasBundleVersion)
    {
        m_BundleVersion = GetSystemInformationCalls().getBundleVersion();
        m_HasBundleVersion = true;
    }
    return m_BundleVersion;
}

core::string ApplicationInfo::GetShortVersionString()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_HasShortVersion)
    {
        m_ShortVersion = GetSystemInformationCalls().getBundleShortVersion();
        // Asks the platform directly, since GetBundleVersion would lock m_Mutex a second time. The
        // fallback is stored as the short version and leaves the bundle version's own cache
        // unfilled.
        if (m_ShortVersion.empty())
            m_ShortVersion = GetSystemInformationCalls().getBundleVersion();
        m_HasShortVersion = true;
    }
    return m_ShortVersion;
}

void ApplicationInfo::Reset()
{
    Mutex::AutoLock lock(m_Mutex);
    m_BundleIdentifier.clear();
    m_BundleVersion.clear();
    m_ShortVersion.clear();
    // Clearing the flags is what makes the next getter ask the platform again.
    m_HasBundleIdentifier = m_HasBundleVersion = m_HasShortVersion = false;
}
