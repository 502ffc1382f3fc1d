#pragma once
// The shared configuration list: entries found by number, second number, key or name
// (the first in list order), and a running number. The entries' unnamed texts, lists and
// references belong to the screens that read them and are filled in with those.

#include <cstdint>
#include <string>
#include <utility>

#include "Game/Core/Services/SharedListAssets.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
class SharedConfigEntry : public NuvroEngine::ScriptableObject
{
public:
    void ctor();
    // Gives the new value: 0 at the first call.
    int32_t NextCounter() { return ++counter; }

    int32_t number;
    NuvroEngine::Vector3 offsetA;
    NuvroEngine::Vector3 offsetB;
    NuvroEngine::Color textColor;
    NuvroEngine::Color outlineColor;
    int32_t altNumber;
    ScriptRuntime::Ref<System::String> key;
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> secondKey;
    int32_t valueA;
    int32_t valueB;
    int32_t counter;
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

// An object handed from a conversation trigger to the map's navigation.
class ObjectMessage : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Object> Target;
};
} // namespace Game::Core
