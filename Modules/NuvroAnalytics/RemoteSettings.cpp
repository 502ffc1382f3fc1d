/*
 * Keeps a map of typed values behind a lock and converts a value to the type the caller asks for.
 * SetConfiguration swaps in a whole new map; the static readers lock the store, look the key up
 * with Find and convert the value before the lock is released. A missing store, map or key, or a
 * value that does not convert, ends in the caller's default.
 */
#include "Modules/NuvroAnalytics/RemoteSettings.h"

#include <cmath>

namespace
{
// The integer a value stands for; false for a value that has none.
bool IntegerOf(const AnalyticsConfigValue& value, int32_t& result)
{
    switch (value.kind)
    {
        case kConfigValueInt32:
        // The casts through unsigned types keep the low 32 bits, so 4294967297 gives 1 and
        // 4294967295 gives -1.
        case kConfigValueInt64: result = int32_t(uint32_t(uint64_t(value.intValue))); return true;
        case kConfigValueUInt64: result = int32_t(uint32_t(value.uintValue)); return true;
        case kConfigValueDouble:
        {
            // Converting a double outside the 64-bit range (or NaN) is undefined.
            const double truncated = std::trunc(value.doubleValue);
            // NaN fails both comparisons, so the negated test rejects it too. The upper bound is
            // exclusive because 2 to the power of 63 no longer fits a signed 64-bit integer.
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

void RemoteSettings::SetConfiguration(Configuration configuration)
{
    Mutex::AutoLock lock(m_Lock);
    // Replaces the map instead of merging, so keys absent from the new one are gone. The old map
    // dies here, which is why a pointer from Find must not be used after the lock is released.
    m_Configuration = std::make_unique<Configuration>(std::move(configuration));
}

bool RemoteSettings::HasConfiguration()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Configuration != nullptr;
}

const AnalyticsConfigValue* RemoteSettings::Find(const char* key) const
{
    if (m_Configuration == nullptr || key == nullptr)
        return nullptr;
    auto found = m_Configuration->find(key);
    return found != m_Configuration->end() ? &found->second : nullptr;
}

int32_t RemoteSettings::GetInt(RemoteSettings* store, const char* key, int32_t defaultValue)
{
    if (store == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(store->m_Lock);
    const AnalyticsConfigValue* value = store->Find(key);
    int32_t result = defaultValue;
    if (value == nullptr || !IntegerOf(*value, result))
        return defaultValue;
    return result;
}

float RemoteSettings::GetFloat(RemoteSettings* store, const char* key, float defaultValue)
{
    if (store == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(store->m_Lock);
    const AnalyticsConfigValue* value = store->Find(key);
    double result = double(defaultValue);
    if (value == nullptr || !DoubleOf(*value, result))
        return defaultValue;
    return float(result);
}

bool RemoteSettings::GetBool(RemoteSettings* store, const char* key, bool defaultValue)
{
    if (store == nullptr)
        return defaultValue;
    Mutex::AutoLock lock(store->m_Lock);
    const AnalyticsConfigValue* value = store->Find(key);
    int32_t result = 0;
    // Shares the integer conversion, so 0.5 is truncated to 0 and reads as false, while a string
    // or NaN gives the default.
    if (value == nullptr || !IntegerOf(*value, result))
        return defaultValue;
    return result != 0;
}

core::string RemoteSettings::GetString(RemoteSettings* store, const char* key, core::string_ref defaultValue)
{
    const core::string fallback(defaultValue.data(), defaultValue.size());
    if (store == nullptr)
        return fallback;
    Mutex::AutoLock lock(store->m_Lock);
    const AnalyticsConfigValue* value = store->Find(key);
    if (value == nullptr || value->kind != kConfigValueString)
        return fallback;
    // The returned string is built while the lock is still held, so a new configuration cannot
    // free the source during the copy.
    return value->stringValue;
}

// Tells whether the key exists, whatever its kind: a string value counts here although GetInt
// would answer its default for it.
bool RemoteSettings::HasKey(RemoteSettings* store, const char* key)
{
    if (store == nullptr)
        return false;
    Mutex::AutoLock lock(store->m_Lock);
    return store->Find(key) != nullptr;
}
