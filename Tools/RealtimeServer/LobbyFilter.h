#pragma once
// The lobby filter of a random join: conditions on integer room properties joined by AND,
// each "KEY BETWEEN LOW AND HIGH" or "KEY OP VALUE" with OP one of = <> < > <= >=. Keys are
// letters, digits and underscores; values are 32-bit integers, a leading minus allowed. A
// room matches when every condition's key is one of its lobby keys, holds an integer and
// meets the condition.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Realtime/PropertyTable.h"

namespace RealtimeServer
{
class LobbyFilter
{
public:
    // None for a text outside the grammar; an empty text is a filter that every room meets.
    static std::optional<LobbyFilter> Parse(std::string_view text);

    bool Matches(const Realtime::PropertyTable& properties, const std::vector<std::string>& lobbyKeys) const;

private:
    enum class Op
    {
        Equal,
        NotEqual,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual,
        Between,
    };
    struct Condition
    {
        std::string key;
        Op op;
        int32_t low;
        int32_t high;
    };
    std::vector<Condition> m_Conditions;
};
} // namespace RealtimeServer
