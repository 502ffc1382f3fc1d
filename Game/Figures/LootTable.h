#pragma once
// A figure's level table: one entry per level, from level 1, with the experience at which
// the level starts and the one at which the next begins.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class LevelEntry : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t minXp, int32_t maxXp)
    {
        MinXp = minXp;
        MaxXp = maxXp;
    }

    int32_t MinXp;
    int32_t MaxXp;
};

class LootTable : public NuvroEngine::ScriptableObject
{
public:
    using LevelList = System::Collections::Generic::List<ScriptRuntime::Ref<LevelEntry>>;

    void ctor();

    int32_t Count() const { return Levels->Count(); }
    // The entry of a level counted from 1; none outside the table.
    ScriptRuntime::Ref<LevelEntry> GetLevel(int32_t level) const;

    ScriptRuntime::Ref<LevelList> Levels;
};
} // namespace Game::Figures
