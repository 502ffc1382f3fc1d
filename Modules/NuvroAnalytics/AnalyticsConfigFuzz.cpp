// Feeds arbitrary text to the analytics configuration store, as a downloaded or cached
// configuration would arrive: the text is applied, every section listener sees the parsed
// document, and every kept value is read through the store's readers.

#include <cstddef>
#include <cstdint>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"

namespace
{
void VisitSection(const void*, const char*, const AnalyticsConfigJson& document, bool, bool present)
{
    if (present && !document.IsObject())
        __builtin_trap();
}

size_t CountValues(const AnalyticsConfigValue& value, int depth)
{
    if (depth > kMaxConfigValueDepth)
        __builtin_trap();
    size_t count = 1;
    for (const AnalyticsConfigValue& element : value.arrayValue)
        count += CountValues(element, depth + 1);
    for (const auto& member : value.objectValue)
        count += CountValues(member.second, depth + 1);
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnalyticsConfigStore* store = CreateConfigStore();
    for (const char* section : {"analytics", "connect", "performance", "prefs"})
        store->RegisterSectionListener(section, &VisitSection, nullptr);
    store->ApplyConfig(core::string_ref(reinterpret_cast<const char*>(data), size), true, true, 200);
    {
        Mutex::AutoLock lock(store->GetLock());
        size_t count = 0;
        for (const auto& member : store->GetValues())
        {
            count += CountValues(member.second, 1);
            (void)store->GetConfigInt64(member.first.c_str(), 0);
            (void)store->GetConfigDouble(member.first.c_str(), 0.0);
            (void)store->GetConfigString(member.first.c_str(), "");
            (void)store->GetConfigObject(member.first.c_str());
        }
        // Every kept value stands for at least one byte of the text.
        if (count > size)
            __builtin_trap();
    }
    ReleaseConfigStore(store);
    return 0;
}
