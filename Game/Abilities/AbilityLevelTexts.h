#pragma once
// What an ability's per-level texts are composed from: the level entries of its
// description list (each with the level, counted from 0, at which its first and its
// second value are shown, and its sub-entries, whose levels count from 1), and the
// closure that picks, for one level index, the first entry and then the first sub-entry
// that belong to it. The builder sets the closure's level before each level's search.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Abilities
{
class AbilityTextSubEntry : public ScriptRuntime::Object
{
public:
    int32_t FirstValueLevel;
    int32_t SecondValueLevel;
};

class AbilityTextEntry : public ScriptRuntime::Object
{
public:
    using SubEntryList = System::Collections::Generic::List<ScriptRuntime::Ref<AbilityTextSubEntry>>;

    int32_t FirstValueLevel;
    int32_t SecondValueLevel;
    ScriptRuntime::Ref<SubEntryList> SubEntries;
};

class AbilityTextLevelClosure : public ScriptRuntime::Object
{
public:
    // The entry shows a value at the level index.
    bool IsEntryForLevel(const ScriptRuntime::Ref<AbilityTextEntry>& entry) const
    {
        return entry->FirstValueLevel == levelIndex || entry->SecondValueLevel == levelIndex;
    }
    // The sub-entry shows a value at the level index, its levels counting from 1.
    bool IsSubEntryForLevel(const ScriptRuntime::Ref<AbilityTextSubEntry>& subEntry) const
    {
        return subEntry->FirstValueLevel == levelIndex + 1 || subEntry->SecondValueLevel == levelIndex + 1;
    }

    int32_t levelIndex;
};
} // namespace Game::Abilities
