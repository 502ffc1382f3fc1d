#pragma once
// One entry of the shared configuration list. What its unnamed texts, numbers, lists and
// references mean belongs to the screens that read them; their values are data of the
// asset files.

#include <cstdint>

#include "Game/Battle/EntrySettings/BattleEntrySettings.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "Game/Map/MapLocation.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
class SharedConfigEntry : public NuvroEngine::ScriptableObject
{
public:
    // The initial text of labelText.
    static constexpr const char* kInitialLabel = "Default";

    void ctor();
    // Gives the new value: 0 at the first call.
    int32_t NextCounter() { return ++counter; }

    // In declaration order, which the asset files are read in.
    int32_t number;
    // An opponent's texts: the second, when not empty, is shown in place of the first.
    ScriptRuntime::Ref<System::String> primaryText;
    ScriptRuntime::Ref<System::String> secondaryText;
    ScriptRuntime::Ref<System::String> textC;
    ScriptRuntime::Ref<System::String> textD;
    ScriptRuntime::Ref<System::String> textE;
    int32_t numberA;
    int32_t numberB;
    ScriptRuntime::Ref<System::String> labelText;
    int32_t valueC;
    NuvroEngine::Vector3 offsetA;
    NuvroEngine::Vector3 offsetB;
    ScriptList<ScriptRuntime::Ref<System::String>> listA;
    ScriptRuntime::Ref<NuvroEngine::Object> objectA;
    ScriptList<int32_t> listB;
    ScriptList<float> listC;
    int32_t valueD;
    NuvroEngine::Color textColor;
    NuvroEngine::Color outlineColor;
    ScriptRuntime::Ref<Battle::BattleEntrySettings> settings;
    int32_t numberC;
    int32_t altNumber;
    ScriptRuntime::Ref<System::String> key;
    ScriptRuntime::Ref<System::String> name;
    // The localisation key of the name shown for the entry; empty shows the name itself.
    ScriptRuntime::Ref<System::String> displayNameKey;
    int32_t valueA;
    int32_t valueB;
    int32_t counter;
    ScriptRuntime::Ref<NuvroEngine::Object> refA;
    ScriptRuntime::Ref<NuvroEngine::Object> refB;
    ScriptList<ScriptRuntime::Ref<System::String>> listD;
    ScriptRuntime::Ref<NuvroEngine::Object> refC;
    // A map place's entry: the prefab of its visual and the stages it may take.
    ScriptRuntime::Ref<System::String> prefabPath;
    ScriptList<ScriptRuntime::Ref<Map::MapLocationPreset>> locationPresets;
};
} // namespace Game::Core
