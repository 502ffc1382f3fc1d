#pragma once
// A table of (key, value) pairs read by threshold: the pair of the highest key that a value
// reaches. The entries are kept in rising key order by whoever fills them.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Battle
{
class ThresholdTable : public ScriptRuntime::Object
{
public:
    struct Pair
    {
        int32_t key;
        int32_t value;
        bool operator==(const Pair& other) const { return key == other.key && value == other.value; }
    };

    // What a value below every key (or an empty table) reads.
    static constexpr Pair kBelowAll{1, 1};

    // The last entry whose key is at most x; kBelowAll when there is none.
    Pair Lookup(int32_t x) const;

    std::vector<Pair> Entries;
};
} // namespace Game::Battle
