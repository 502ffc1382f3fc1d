/*
 * Copies one section of the configuration store into a map of its own, so that readers need just
 * the binding's lock and not the store's. Attach registers static callbacks with the store; when
 * the section arrives they lead to Refresh, which replaces the map and queues a notice. Detach
 * undoes this in reverse and empties the map. The static readers look a key up under the lock and
 * convert its value, falling back to the caller's default.
 */
#include "Modules/NuvroAnalytics/RemoteSettingsBinding.h"

#include <cmath>

namespace
{
// The integer a value stands for; false for a value that has none.
bool IntegerOf(const AnalyticsConfigValue& value, int32_t& result)
{
    switch (value.kind)
    {
        case kConfigValueInt32:
        // Conversion through unsigned types wraps instead of clamping: 4294967298 reads as 2.
        case kConfigValueInt64: result = int32_t(uint32_t(uint64_t(value.intValue))); return true;
        case kConfigValueUInt64: result = int32_t(uint32_t(value.uintValue)); return true;
        case kConfigValueDouble:
        {
            // Converting a double outside the 64-bit range (or NaN) is undefined.
            const double truncated = std::trunc(value.doubleValue);
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is refused as well. A value of -2.7 has already become -2 here and passes.
            if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
                return false;
            result = int32_t(uint32_t(uint64_t(int64_t(truncated))));
            return true;
        }
        case kConfigValueBool: result = value.boolValue ? 1 : 0; return true;
        default: return false;
    }
}

bool DoubleOf(const AnalyticsConfigValue& value, double& result)
{
    switch (value.kind)
    {
        case kConfigValueInt32:
        case kConfigValueInt64: result = double(value.intValue); return true;
        case kConfigValueUInt64: result = double(value.uintValue); return true;
        case kConfigValueDouble: result = value.doubleValue; return true;
        case kConfigValueBool: result = value.boolValue ? 1.0 : 0.0; return true;
        default: return false;
    }
}
} // namespace

// A queued notice carries its function and values, not the binding, so that it may run
// after the binding is gone.
struct RemoteSettingsBinding::Notice
{
    // The notices queued here set one of the two functions and leave the other null; RunNotice
    // calls whichever is there.
    void (*updated)(bool);
    void (*completed)(bool, bool, int32_t);
    bool fromResponse;
    bool changed;
    int32_t status;
};

RemoteSettingsBinding::RemoteSettingsBinding(core::string_ref sectionName, bool mainBinding)
    : m_SectionName(sectionName.data(), sectionName.size()), m_MainBinding(mainBinding)
{
}

RemoteSettingsBinding::~RemoteSettingsBinding()
{
    // The store holds this object's address in its listener lists, so it has to be taken off them
    // before the memory goes.
    Detach();
}

void RemoteSettingsBinding::RunNotice(void* data)
{
    // Takes over the notice made by Queue and frees it on return, so a queued job must run exactly
    // once.
    std::unique_ptr<Notice> notice(static_cast<Notice*>(data));
    if (notice->updated != nullptr)
        notice->updated(notice->fromResponse);
    if (notice->completed != nullptr)
        notice->completed(notice->fromResponse, notice->changed, notice->status);
}

void RemoteSettingsBinding::Queue(const Notice& notice)
{
    // Without a post function the notice runs on the calling thread before Queue returns, and so
    // under the store's lock when it comes from Refresh.
    if (m_Notices.post != nullptr)
        m_Notices.post(&RunNotice, new Notice(notice));
    else
        RunNotice(new Notice(notice));
}

void RemoteSettingsBinding::Attach(AnalyticsConfigStore* store)
{
    if (m_Store != nullptr || store == nullptr)
        return;
    m_Store = store;
    // The reference keeps the store alive for as long as m_Store points to it; Detach gives it
    // back.
    RetainConfigStore(store);
    // Registering comes before the first Refresh, so a section that arrives between the two steps
    // is not missed.
    store->RegisterSectionListener(m_SectionName.c_str(), &SectionChanged, this);
    if (m_MainBinding)
    {
        store->GetBeforeRequestCallbacks().Register(&BeforeRequest, this);
        store->GetAppliedCallbacks().Register(&Applied, this);
    }
    // Refresh reads the store's own section object and needs this lock. Calling it here picks up a
    // section that was there before the binding attached.
    Mutex::AutoLock lock(store->GetLock());
    Refresh();
}

void RemoteSettingsBinding::Detach()
{
    AnalyticsConfigStore* store = m_Store;
    if (store == nullptr)
        return;
    store->UnregisterSectionListener(m_SectionName.c_str(), &SectionChanged, this);
    if (m_MainBinding)
    {
        store->GetBeforeRequestCallbacks().Unregister(&BeforeRequest, this);
        store->GetAppliedCallbacks().Unregister(&Applied, this);
    }
    {
        // Readers may be running on another thread, so the map is dropped under the binding's
        // lock. Afterwards they get their defaults.
        Mutex::AutoLock lock(m_Lock);
        m_Configuration.reset();
    }
    m_Store = nullptr;
    // Comes last because this may be the final reference, and the unregistering above still needs
    // the store.
    ReleaseConfigStore(store);
}

void RemoteSettingsBinding::Refresh()
{
    // The section belongs to the store, so the store's lock must stay held until SetConfiguration
    // has received its copy.
    const Configuration* section = m_Store != nullptr ? m_Store->GetConfigObject(m_SectionName.c_str()) : nullptr;
    if (section == nullptr)
        return;
    SetConfiguration(*section);
    m_LastFromResponse = m_Store->IsFromResponse();
    // Queued after the new values are in place, so a script that reads its settings from the
    // notice finds them updated.
    if (m_Notices.updated != nullptr)
        Queue({m_Notices.updated, nullptr, m_LastFromResponse, false, 0});
}

void RemoteSettingsBinding::OnUpdateCompleted(bool fromResponse, bool changed, int32_t status)
{
    if (m_Notices.completed != nullptr)
        Queue({nullptr, m_Notices.completed, fromResponse, changed, status});
}

void RemoteSettingsBinding::SectionChanged(const void* self, const char*, const AnalyticsConfigJson&, bool, bool present)
{
    // The store passes back the pointer given at registration. It came from a non-const binding,
    // so casting the const away is allowed. A configuration without the section leaves the old
    // values alone.
    if (present)
        static_cast<RemoteSettingsBinding*>(const_cast<void*>(self))->Refresh();
}

void RemoteSettingsBinding::BeforeRequest(const void* self)
{
    const auto* binding = static_cast<const RemoteSettingsBinding*>(self);
    // Called directly and not through Queue, so the script's function has returned before the
    // store's callback does.
    if (binding->m_Notices.beforeFetch != nullptr)
        binding->m_Notices.beforeFetch();
}

void RemoteSettingsBinding::Applied(const void* self, bool fromResponse, bool changed, int32_t status)
{
    static_cast<RemoteSettingsBinding*>(const_cast<void*>(self))->OnUpdateCompleted(fromResponse, changed, status);
}

void RemoteSettingsBinding::SetConfiguration(Configuration configuration)
{
    // During a Refresh the store's lock is already held, so the order is store first, binding
    // second. Code holding m_Lock must not go on to take the store's lock.
    Mutex::AutoLock lock(m_Lock);
    m_Configuration = std::make_unique<Configuration>(std::move(configuration));
}

bool RemoteSettingsBinding::HasConfiguration()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Configuration != nullptr;
}

// The pointer leads into the current map and lasts until the next SetConfiguration or Detach, so
// callers finish with it under the lock.
const AnalyticsConfigValue* RemoteSettingsBinding::Find(const char* key) const
{
    if (m_Configuration == nullptr || key == nullptr)
        return nullptr;
    auto found = m_Configuration->find(key);
    return found != m_Configuration->end() ? &found->second : nullptr;
}

int32_t RemoteSettingsBinding::GetInt(RemoteSettingsBinding* binding, const char* key, int32_t defaultValue)
{
    if (binding == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(binding->m_Lock);
    const AnalyticsConfigValue* value = binding->Find(key);
    int32_t result = defaultValue;
    if (value == nullptr || !IntegerOf(*value, result))
        return defaultValue;
    return result;
}

float RemoteSettingsBinding::GetFloat(RemoteSettingsBinding* binding, const char* key, float defaultValue)
{
    if (binding == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(binding->m_Lock);
    const AnalyticsConfigValue* value = binding->Find(key);
    double result = double(defaultValue);
    if (value == nullptr || !DoubleOf(*value, result))
        return defaultValue;
    return float(result);
}

bool RemoteSettingsBinding::GetBool(RemoteSettingsBinding* binding, const char* key, bool defaultValue)
{
    if (binding == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(binding->m_Lock);
    const AnalyticsConfigValue* value = binding->Find(key);
    int32_t result = 0;
    // A double goes through the integer conversion first: 0.9 becomes 0 and reads as false, 1.5
    // becomes 1 and reads as true.
    if (value == nullptr || !IntegerOf(*value, result))
        return defaultValue;
    return result != 0;
}

core::string RemoteSettingsBinding::GetString(RemoteSettingsBinding* binding, const char* key, core::string_ref defaultValue)
{
    const core::string fallback(defaultValue.data(), defaultValue.size());
    if (binding == nullptr)
        return fallback;
    Mutex::AutoLock lock(binding->m_Lock);
    const AnalyticsConfigValue* value = binding->Find(key);
    if (value == nullptr || value->kind != kConfigValueString)
        return fallback;
    // Copied out before the lock is released, so the caller's string does not depend on the map.
    return value->stringValue;
}

bool RemoteSettingsBinding::HasKey(RemoteSettingsBinding* binding, const char* key)
{
    if (binding == nullptr)
        return false;
    Mutex::AutoLock lock(binding->m_Lock);
    return binding->Find(key) != nullptr;
}
