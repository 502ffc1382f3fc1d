#pragma once
// The shared configuration list: entries found by number, second number, key or name
// (the first in list order), and a running number. What the entries' unnamed texts,
// numbers, lists and references mean belongs to the screens that read them; their values
// are data of the asset files.

#include <cstdint>
#include <string>
#include <utility>

#include "Game/Battle/EntrySettings/BattleEntrySettings.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "Game/Map/EntryState/MapEntryState.h"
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
    ScriptRuntime::Ref<System::String> textA;
    ScriptRuntime::Ref<System::String> textB;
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
    ScriptRuntime::Ref<System::String> secondKey;
    int32_t valueA;
    int32_t valueB;
    int32_t counter;
    ScriptRuntime::Ref<NuvroEngine::Object> refA;
    ScriptRuntime::Ref<NuvroEngine::Object> refB;
    ScriptList<ScriptRuntime::Ref<System::String>> listD;
    ScriptRuntime::Ref<NuvroEngine::Object> refC;
};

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

// Three numbers and a text handed between screens.
class ConfigRecord : public ScriptRuntime::Object
{
public:
    void ctor() { Text = System::String::New(""); }
    void ctor(int32_t first, int32_t second, int32_t third, ScriptRuntime::Ref<System::String> text)
    {
        First = first;
        Second = second;
        Third = third;
        Text = std::move(text);
    }

    int32_t First;
    int32_t Second;
    int32_t Third;
    ScriptRuntime::Ref<System::String> Text;
};

// A number, a text and the district map's state, kept together in the map's data.
class EntryData : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t Number;
    ScriptRuntime::Ref<System::String> Text;
    ScriptRuntime::Ref<Map::MapEntryState> State;
};

// An object handed from a conversation trigger to the map's navigation.
class ObjectMessage : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Object> Target;
};
} // namespace Game::Core
