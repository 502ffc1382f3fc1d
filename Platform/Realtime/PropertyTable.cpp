/*
 * Keeps the entries in a plain vector that Set and Find scan from the front, so a lookup costs
 * time in proportion to the count. Merge goes through Set, and the typed getters share one
 * template over Find.
 */
#include "Platform/Realtime/PropertyTable.h"

namespace Realtime
{
void PropertyTable::Set(std::string_view key, PropertyValue value)
{
    for (Entry& entry : m_Entries)
        if (entry.first == key)
        {
            entry.second = std::move(value);
            return;
        }
    m_Entries.emplace_back(std::string(key), std::move(value));
}

// The pointer refers into the vector, so adding a new key may invalidate it.
const PropertyValue* PropertyTable::Find(std::string_view key) const
{
    for (const Entry& entry : m_Entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Merging {b: 5, c: 7} into {a: 1, b: 2} gives {a: 1, b: 5, c: 7}; keys missing from the changes
// stay.
void PropertyTable::Merge(const PropertyTable& changes)
{
    for (const Entry& entry : changes.m_Entries)
        Set(entry.first, entry.second);
}

namespace
{
// A missing key and a value of another type both give nullopt; an integer is not converted to a
// float.
template<typename T>
std::optional<T> Get(const PropertyTable& table, std::string_view key)
{
    const PropertyValue* value = table.Find(key);
    if (value == nullptr || !std::holds_alternative<T>(*value))
        return std::nullopt;
    return std::get<T>(*value);
}
} // namespace

std::optional<int32_t> PropertyTable::GetInt(std::string_view key) const
{
    return Get<int32_t>(*this, key);
}

std::optional<float> PropertyTable::GetFloat(std::string_view key) const
{
    return Get<float>(*this, key);
}

std::optional<std::string> PropertyTable::GetText(std::string_view key) const
{
    return Get<std::string>(*this, key);
}

std::optional<Bytes> PropertyTable::GetBytes(std::string_view key) const
{
    return Get<Bytes>(*this, key);
}
} // namespace Realtime
