#pragma once
// The analytics configuration the service fetches and keeps on disk. A new text is
// applied only when its content changed (by its 128-bit hash): it is parsed once, its
// top-level members are kept as typed values, and the listeners of each section (a
// top-level key such as "connect", "analytics", "performance" or "prefs") are told whether
// the text holds their section. The store is shared by reference count between its
// owners, which release it from different threads.
//
// ApplyConfig runs on the dispatcher's worker thread; readers and the registration of
// listeners run on the main thread. The values and the notification of sections are
// guarded by the store's recursive lock, so section listeners run with it held and may
// read values; other readers take it themselves (GetLock).
//
// Texts are parsed with RapidJSON without recursion, NaN and the infinities accepted as
// numbers, as the engine's JSON reader does; that reader's library sits above this one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Utilities/CoreString.h"

typedef rapidjson::Value AnalyticsConfigJson;

enum AnalyticsConfigValueKind : int32_t
{
    kConfigValueNull = 0,   // null, or anything not listed
    kConfigValueInt32 = 1,  // an integer that fits signed 32 bits
    kConfigValueInt64 = 2,  // any other integer that fits signed 64 bits
    kConfigValueUInt64 = 3, // an integer that fits only unsigned 64 bits
    kConfigValueDouble = 4,
    kConfigValueBool = 5,
    kConfigValueString = 6,
    kConfigValueArray = 7,
    kConfigValueObject = 8,
};

// One converted JSON value; arrays and objects hold their members converted the same way.
struct AnalyticsConfigValue
{
    int32_t kind = kConfigValueNull;
    int64_t intValue = 0; // kinds 1 and 2
    uint64_t uintValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    core::string stringValue;
    std::vector<AnalyticsConfigValue> arrayValue;
    std::map<core::string, AnalyticsConfigValue> objectValue;
};

// Converts a parsed value. Members nested deeper than kMaxConfigValueDepth count as null,
// so that a crafted text cannot exhaust the stack.
inline constexpr int kMaxConfigValueDepth = 64;
void ConvertConfigValue(const AnalyticsConfigJson& json, AnalyticsConfigValue& value, int depth = 0);

class AnalyticsConfigStore
{
public:
    // (section name, parsed document, from response, whether the document has the section)
    typedef CallbackList<const char*, const AnalyticsConfigJson&, bool, bool> SectionCallbacks;
    // (from response, changed, response status)
    typedef CallbackList<bool, bool, int32_t> AppliedCallbacks;
    typedef CallbackList<> BeforeRequestCallbacks;

    AnalyticsConfigStore() = default;
    AnalyticsConfigStore(const AnalyticsConfigStore&) = delete;
    AnalyticsConfigStore& operator=(const AnalyticsConfigStore&) = delete;

    // The section's listeners, created empty on first request. Registering through
    // RegisterSectionListener and UnregisterSectionListener takes the lock, so that it
    // cannot meet a notification on the worker.
    SectionCallbacks& GetSectionCallbacks(const char* section);
    void RegisterSectionListener(const char* section, SectionCallbacks::UserDataFunction listener, const void* userData);
    void UnregisterSectionListener(const char* section, SectionCallbacks::UserDataFunction listener, const void* userData);
    BeforeRequestCallbacks& GetBeforeRequestCallbacks() { return m_BeforeRequest; }
    AppliedCallbacks& GetAppliedCallbacks() { return m_Applied; }

    // With success, a text whose hash differs from the last one is parsed and its sections
    // notified; the applied listeners hear of every text, changed or not.
    void ApplyConfig(core::string_ref text, bool fromResponse, bool success, int32_t responseStatus);
    // Forgets the last text's hash, so that the same text is applied again.
    void ClearLastHash();
    bool IsFromResponse() const { return m_FromResponse; }

    // Readers: callers hold the lock.
    Mutex& GetLock() { return m_Lock; }
    const AnalyticsConfigValue* FindConfigValue(const char* key) const;
    int64_t GetConfigInt64(const char* key, int64_t defaultValue) const;
    double GetConfigDouble(const char* key, double defaultValue) const;
    core::string GetConfigString(const char* key, core::string_ref defaultValue) const;
    const std::map<core::string, AnalyticsConfigValue>* GetConfigObject(const char* key) const;
    const std::map<core::string, AnalyticsConfigValue>& GetValues() const { return m_Values; }

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Answers whether this was the last reference.
    bool Release() { return m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

private:
    void ParseAndNotify(core::string_ref text, bool fromResponse);

    std::map<core::string, SectionCallbacks> m_Sections;
    BeforeRequestCallbacks m_BeforeRequest;
    AppliedCallbacks m_Applied;
    uint64_t m_LastHash[2] = {0, 0};
    std::map<core::string, AnalyticsConfigValue> m_Values;
    std::atomic<int32_t> m_ReferenceCount{1};
    Mutex m_Lock;
    bool m_FromResponse = false;
};

// The core creates the store with one reference; the last release destroys it.
AnalyticsConfigStore* CreateConfigStore();
void RetainConfigStore(AnalyticsConfigStore* store);
void ReleaseConfigStore(AnalyticsConfigStore* store);
