#pragma once
// Small look-ups the player data's operations share over its lists of texts and records.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures::PlayerDataLists
{
using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

// The position of the first text equal to the key (ordinal), or -1.
inline int32_t IndexOfText(TextList& list, const std::string& key)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() != nullptr && list[i]->ToUtf8() == key)
            return i;
    return -1;
}

inline bool HoldsText(TextList& list, const std::string& key)
{
    return IndexOfText(list, key) >= 0;
}

// The position of the first record with the id, or -1.
template<typename Record>
int32_t IndexOfId(System::Collections::Generic::List<ScriptRuntime::Ref<Record>>& list, int32_t id)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() != nullptr && list[i]->Id == id)
            return i;
    return -1;
}
} // namespace Game::Figures::PlayerDataLists
