#pragma once
// The drop block of the game's settings: the numbers each drop type's reward is made with
// and the weights of the capsule's draw. The settings asset holds it; the application
// layer installs the source that hands it out when its library loads, and a read finds
// none while no source is installed.

#include <cstdint>

#include "Game/Battle/Drops/DropWeight.h"
#include "Game/Battle/Drops/LevelValue.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Battle
{
class DropSettings : public ScriptRuntime::Object
{
public:
    using LevelTable = System::Collections::Generic::List<LevelValue>;
    using WeightList = System::Collections::Generic::List<ScriptRuntime::Ref<DropWeight>>;
    using Source = ScriptRuntime::Ref<DropSettings> (*)();

    void ctor();

    // The last step of the level table, walking back from its end, whose threshold the
    // level reaches; (1, 1) when none does.
    LevelValue LookupByLevel(int32_t level) const;

    // The installed settings' block, or none (logged by the callers that need one).
    static ScriptRuntime::Ref<DropSettings> Current();
    // Installs the source (none uninstalls it).
    static void InstallSource(Source source);
    static Source InstalledSource();

    int32_t minimumAmount;
    float healFraction;
    ScriptRuntime::Ref<LevelTable> levelTable;
    int32_t batteryCount;
    int32_t typeSixCount;
    float typeSixValue;
    float typeSevenValue;
    ScriptRuntime::Ref<NuvroEngine::Object> typeSevenReference;
    int32_t typeSevenMinimum;
    float typeEightValue;
    float typeNineValue;
    int32_t typeNineCount;
    ScriptRuntime::Ref<WeightList> weights;
};
} // namespace Game::Battle
