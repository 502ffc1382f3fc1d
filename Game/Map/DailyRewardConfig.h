#pragma once
// The daily reward calendar's configuration asset: one entry per calendar slot (slot i
// is day i + 1), five when made. An entry of kind 0 grants its amount; any other kind
// grants a figure pack. The amount is also the number printed on the slot.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class DailyRewardEntry : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kAmountKind = 0;

    int32_t Kind;
    int32_t Amount;
};

class DailyRewardConfig : public NuvroEngine::ScriptableObject
{
public:
    static constexpr int32_t kSlotCount = 5;

    void ctor();
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<DailyRewardEntry>>> GetEntries() const { return Entries; }

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<DailyRewardEntry>>> Entries;
};
} // namespace Game::Core
