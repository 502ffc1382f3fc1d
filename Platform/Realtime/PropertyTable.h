#pragma once
// A property table of the realtime service: keys with typed values (32-bit integer, float,
// bool, text or bytes), kept in the order they were first set, as rooms and players carry
// them. A merge sets each key of the other table, so a changed key keeps its place.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Realtime
{
using Bytes = std::vector<uint8_t>;
using PropertyValue = std::variant<int32_t, float, bool, std::string, Bytes>;

class PropertyTable
{
public:
    using Entry = std::pair<std::string, PropertyValue>;

    void Set(std::string_view key, PropertyValue value);
    const PropertyValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    void Merge(const PropertyTable& changes);

    // The value of the key when it holds that type.
    std::optional<int32_t> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<std::string> GetText(std::string_view key) const;
    std::optional<Bytes> GetBytes(std::string_view key) const;

    size_t Count() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_Entries; }
    std::vector<Entry>& MutableEntries() { return m_Entries; }

    friend bool operator==(const PropertyTable&, const PropertyTable&) = default;

private:
    std::vector<Entry> m_Entries;
};
} // namespace Realtime
