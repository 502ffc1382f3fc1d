#pragma once
// The remote settings of one configuration section, as scripts read them: typed values by
// key, none until a configuration brings the section (one without it keeps what came
// before). The binding follows the configuration store while attached: the store calls
// Refresh from its own work with its lock held, and scripts read on the main thread, so
// every read takes the binding's lock. A reader without a binding, without settings or
// without the key answers its default.
//
// The scripts' notices: the main binding tells them before each configuration request (at
// once) and after every applied configuration; every binding tells them when its section
// arrives, also when it attaches to a store that already holds it. Those two are queued
// through `post`, which hands a job to the main thread (null runs it at once).

#include <cstdint>
#include <map>
#include <memory>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

struct RemoteSettingsNotices
{
    void (*beforeFetch)() = nullptr;
    void (*updated)(bool fromResponse) = nullptr;
    void (*completed)(bool fromResponse, bool changed, int32_t status) = nullptr;
    void (*post)(void (*job)(void*), void* data) = nullptr;
};

class RemoteSettingsBinding
{
public:
    typedef std::map<core::string, AnalyticsConfigValue> Configuration;

    RemoteSettingsBinding(core::string_ref sectionName, bool mainBinding);
    ~RemoteSettingsBinding();
    RemoteSettingsBinding(const RemoteSettingsBinding&) = delete;
    RemoteSettingsBinding& operator=(const RemoteSettingsBinding&) = delete;

    void SetNotices(const RemoteSettingsNotices& notices) { m_Notices = notices; }

    // Ignored while attached or without a store; takes a reference on the store.
    void Attach(AnalyticsConfigStore* store);
    // Forgets the settings and lets the store go.
    void Detach();
    bool IsAttached() const { return m_Store != nullptr; }
    // Takes the section's values from the store; the caller holds the store's lock.
    void Refresh();
    void OnUpdateCompleted(bool fromResponse, bool changed, int32_t status);

    void SetConfiguration(Configuration configuration);
    bool HasConfiguration();

    // An integer as it is, cut to its low 32 bits when wider; a double truncated towards
    // zero to 64 bits and then cut (NaN, the infinities and doubles outside the 64-bit range
    // give the default); a bool as 0 or 1; any other value the default.
    static int32_t GetInt(RemoteSettingsBinding* binding, const char* key, int32_t defaultValue);
    static float GetFloat(RemoteSettingsBinding* binding, const char* key, float defaultValue);
    // True for a value whose integer conversion is not 0.
    static bool GetBool(RemoteSettingsBinding* binding, const char* key, bool defaultValue);
    // Only a string value; any other the default.
    static core::string GetString(RemoteSettingsBinding* binding, const char* key, core::string_ref defaultValue);
    static bool HasKey(RemoteSettingsBinding* binding, const char* key);

private:
    struct Notice;
    static void RunNotice(void* notice);
    void Queue(const Notice& notice);
    static void SectionChanged(const void* self, const char* section, const AnalyticsConfigJson& document, bool fromResponse, bool present);
    static void BeforeRequest(const void* self);
    static void Applied(const void* self, bool fromResponse, bool changed, int32_t status);
    // The key's value, or null; the caller holds the lock.
    const AnalyticsConfigValue* Find(const char* key) const;

    core::string m_SectionName;
    bool m_MainBinding;
    RemoteSettingsNotices m_Notices;
    AnalyticsConfigStore* m_Store = nullptr;
    bool m_LastFromResponse = false;
    Mutex m_Lock;
    std::unique_ptr<Configuration> m_Configuration;
};

// A remote configuration object handed to scripts: the configuration key it follows.
class RemoteConfigSettings
{
public:
    explicit RemoteConfigSettings(core::string_ref configKey)
        : m_ConfigKey(configKey.data(), configKey.size())
    {
    }
    virtual ~RemoteConfigSettings() = default;
    const core::string& GetConfigKey() const { return m_ConfigKey; }

private:
    core::string m_ConfigKey;
};
