#pragma once
// The remote settings the analytics service receives: typed values by key, none until the
// first configuration arrives. The service replaces the configuration from its own work;
// scripts read it on the main thread, so every access takes the store's lock. A reader
// without a store, without a configuration or without the key answers its default.

#include <cstdint>
#include <map>
#include <memory>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class RemoteSettings
{
public:
    typedef std::map<core::string, AnalyticsConfigValue> Configuration;

    void SetConfiguration(Configuration configuration);
    bool HasConfiguration();

    // An integer as it is, cut to its low 32 bits when wider; a double truncated towards
    // zero to 64 bits and then cut (NaN, the infinities and doubles outside the 64-bit range
    // give the default); a bool as 0 or 1; any other value the default.
    static int32_t GetInt(RemoteSettings* store, const char* key, int32_t defaultValue);
    static float GetFloat(RemoteSettings* store, const char* key, float defaultValue);
    // True for a value whose integer conversion is not 0.
    static bool GetBool(RemoteSettings* store, const char* key, bool defaultValue);
    // Only a string value; any other the default.
    static core::string GetString(RemoteSettings* store, const char* key, core::string_ref defaultValue);
    static bool HasKey(RemoteSettings* store, const char* key);

private:
    // The key's value, or null; the caller holds the lock.
    const AnalyticsConfigValue* Find(const char* key) const;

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
