#pragma once
// The shared configuration list: entries found by number, second number, key or name
// (the first in list order), and a running number.

#include <cstdint>
#include <string>

#include "Game/App/SharedConfigEntry.h"
#include "Game/Core/Services/SharedListAssets.h"

namespace Game::Core
{
class SharedConfig : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { lastNumber = -1; }

    // Each scans the entries in order; a missing list raises a null reference.
    ScriptRuntime::Ref<SharedConfigEntry> GetEntry(int32_t number);
    ScriptRuntime::Ref<SharedConfigEntry> FindByAltNumber(int32_t number);
    ScriptRuntime::Ref<SharedConfigEntry> FindByKey(const std::string& key);
    ScriptRuntime::Ref<SharedConfigEntry> FindByName(const std::string& name);
    // Gives the new value: 0 at the first call.
    int32_t NextNumber() { return ++lastNumber; }

    ScriptList<ScriptRuntime::Ref<SharedConfigEntry>> entries;
    int32_t lastNumber;
};
} // namespace Game::Core
