/*
 * Turns a configuration text into a map of typed values and tells listeners about it. ApplyConfig
 * hashes the text and calls ParseAndNotify only when the hash differs from the last one; there the
 * old values are dropped, the new ones converted and the section listeners called, all under
 * m_Lock. The applied callbacks run after that on each call, changed or not. The readers look up
 * top-level keys and fall back when the key is missing or its kind does not fit.
 */
#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"

#include <cmath>

#include "Runtime/Utilities/SpookyHash.h"

// Recurses into containers, with the top-level members at depth 1. A null, or a container at the
// depth limit, keeps the kind of a default-made value; scalars at that depth are still converted.
void ConvertConfigValue(const AnalyticsConfigJson& json, AnalyticsConfigValue& value, int depth)
{
    // Clears what an earlier member of the same name left in this slot, so the last of equal names
    // wins without a mix of both.
    value = AnalyticsConfigValue();
    // The narrowest kind is asked first because rapidjson answers yes to several: 5 is also an
    // Int64 and a Uint64. So 5 becomes Int32, 3000000000 Int64 and 9223372036854775808 UInt64.
    if (json.IsInt())
    {
        value.kind = kConfigValueInt32;
        value.intValue = json.GetInt();
    }
    else if (json.IsInt64())
    {
        value.kind = kConfigValueInt64;
        value.intValue = json.GetInt64();
    }
    else if (json.IsUint64())
    {
        value.kind = kConfigValueUInt64;
        value.uintValue = json.GetUint64();
    }
    else if (json.IsDouble())
    {
        value.kind = kConfigValueDouble;
        value.doubleValue = json.GetDouble();
    }
    else if (json.IsBool())
    {
        value.kind = kConfigValueBool;
        value.boolValue = json.GetBool();
    }
    else if (json.IsString())
    {
        value.kind = kConfigValueString;
        value.stringValue.assign(json.GetString(), json.GetStringLength());
    }
    else if (depth >= kMaxConfigValueDepth)
    {
        return;
    }
    else if (json.IsObject())
    {
        value.kind = kConfigValueObject;
        for (AnalyticsConfigJson::ConstMemberIterator member = json.MemberBegin(); member != json.MemberEnd(); ++member)
        {
            core::string name(member->name.GetString(), member->name.GetStringLength());
            ConvertConfigValue(member->value, value.objectValue[name], depth + 1);
        }
    }
    else if (json.IsArray())
    {
        value.kind = kConfigValueArray;
        value.arrayValue.resize(json.Size());
        for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
            ConvertConfigValue(json[i], value.arrayValue[i], depth + 1);
    }
}

// Creates the entry on first use. The reference outlives the lock taken here, so the callers below
// hold m_Lock themselves while they use it; the mutex must therefore allow the same thread to lock
// it again.
AnalyticsConfigStore::SectionCallbacks& AnalyticsConfigStore::GetSectionCallbacks(const char* section)
{
    Mutex::AutoLock lock(m_Lock);
    return m_Sections.try_emplace(section).first->second;
}

void AnalyticsConfigStore::RegisterSectionListener(const char* section, SectionCallbacks::UserDataFunction listener, const void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    GetSectionCallbacks(section).Register(listener, userData);
}

void AnalyticsConfigStore::UnregisterSectionListener(const char* section, SectionCallbacks::UserDataFunction listener, const void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    GetSectionCallbacks(section).Unregister(listener, userData);
}

void AnalyticsConfigStore::ApplyConfig(core::string_ref text, bool fromResponse, bool success, int32_t responseStatus)
{
    bool changed = false;
    if (success)
    {
        uint64_t hash[2] = {0, 0};
        SpookyHash::Hash128(text.data(), text.size(), &hash[0], &hash[1]);
        if (hash[0] != m_LastHash[0] || hash[1] != m_LastHash[1])
        {
            // Stored before parsing, so a text that does not parse also counts as seen and is not
            // tried again when it arrives a second time.
            m_LastHash[0] = hash[0];
            m_LastHash[1] = hash[1];
            ParseAndNotify(text, fromResponse);
            changed = true;
        }
    }
    m_Applied.Invoke(fromResponse, changed, responseStatus);
}

// Lets the same text be parsed and announced again by the next successful ApplyConfig; the values
// held now stay.
void AnalyticsConfigStore::ClearLastHash()
{
    m_LastHash[0] = 0;
    m_LastHash[1] = 0;
}

void AnalyticsConfigStore::ParseAndNotify(core::string_ref text, bool fromResponse)
{
    m_FromResponse = fromResponse;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());

    Mutex::AutoLock lock(m_Lock);
    // Happens even if the text did not parse: rapidjson then leaves the document null, no values
    // are added, and each section is told it is not present.
    m_Values.clear();
    if (document.IsObject())
    {
        for (AnalyticsConfigJson::ConstMemberIterator member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        {
            core::string name(member->name.GetString(), member->name.GetStringLength());
            ConvertConfigValue(member->value, m_Values[name], 1);
        }
    }
    // Runs after the conversion, so a listener that reads the store sees the new values. The
    // document is a local of this function, so a listener must not keep references into it.
    for (auto& [name, callbacks] : m_Sections)
    {
        const bool present = document.IsObject() && document.HasMember(name.c_str());
        callbacks.Invoke(name.c_str(), document, fromResponse, present);
    }
}

// Takes no lock. The pointer leads into m_Values and dies when the next changed text clears the
// map, so hold GetLock() for as long as it is used.
const AnalyticsConfigValue* AnalyticsConfigStore::FindConfigValue(const char* key) const
{
    auto found = m_Values.find(key);
    return found != m_Values.end() ? &found->second : nullptr;
}

// Strings are not parsed, so "12" gives the default. 2.9 gives 2 and -2.9 gives -2.
int64_t AnalyticsConfigStore::GetConfigInt64(const char* key, int64_t defaultValue) const
{
    const AnalyticsConfigValue* value = FindConfigValue(key);
    if (value == nullptr)
        return defaultValue;
    switch (value->kind)
    {
    case kConfigValueInt32:
    case kConfigValueInt64:
        return value->intValue;
    case kConfigValueUInt64:
        return static_cast<int64_t>(value->uintValue);
    case kConfigValueDouble:
        // Truncated toward zero; a double outside the 64-bit range has no integer value.
        if (std::isnan(value->doubleValue) || value->doubleValue >= 9223372036854775808.0 || value->doubleValue < -9223372036854775808.0)
            return defaultValue;
        return static_cast<int64_t>(value->doubleValue);
    case kConfigValueBool:
        return value->boolValue ? 1 : 0;
    default:
        return defaultValue;
    }
}

double AnalyticsConfigStore::GetConfigDouble(const char* key, double defaultValue) const
{
    const AnalyticsConfigValue* value = FindConfigValue(key);
    if (value == nullptr)
        return defaultValue;
    switch (value->kind)
    {
    case kConfigValueDouble:
        return value->doubleValue;
    case kConfigValueInt32:
    case kConfigValueInt64:
        return static_cast<double>(value->intValue);
    case kConfigValueUInt64:
        return static_cast<double>(value->uintValue);
    case kConfigValueBool:
        return value->boolValue ? 1.0 : 0.0;
    default:
        return defaultValue;
    }
}

// Returns a copy, which stays valid after the next configuration; a number is not turned into
// text.
core::string AnalyticsConfigStore::GetConfigString(const char* key, core::string_ref defaultValue) const
{
    const AnalyticsConfigValue* value = FindConfigValue(key);
    if (value != nullptr && value->kind == kConfigValueString)
        return value->stringValue;
    return core::string(defaultValue);
}

// Null stands both for a missing key and for a value of another kind. The map belongs to the store
// and has the same lifetime as the result of FindConfigValue.
const std::map<core::string, AnalyticsConfigValue>* AnalyticsConfigStore::GetConfigObject(const char* key) const
{
    const AnalyticsConfigValue* value = FindConfigValue(key);
    return value != nullptr && value->kind == kConfigValueObject ? &value->objectValue : nullptr;
}

AnalyticsConfigStore* CreateConfigStore()
{
    return new AnalyticsConfigStore();
}

void RetainConfigStore(AnalyticsConfigStore* store)
{
    store->Retain();
}

// Deletes the store when Release answers true, so the caller must not use its pointer afterwards.
void ReleaseConfigStore(AnalyticsConfigStore* store)
{
    if (store->Release())
        delete store;
}
