#pragma once
// The shared list assets the registry hands out: random choices, generated names,
// titles by threshold and a running counter; the table of value ranges (the registry's
// rank table); and the table of named text pairs (the registry's daily mission pool).

#include <cstdint>

#include "Game/Core/Localization/TextKeyPair.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
template<typename T>
using ScriptList = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

class ChoiceEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Text;
    ScriptRuntime::Ref<System::String> Extra;
    int32_t Value;
};

class RandomChoiceAsset : public NuvroEngine::ScriptableObject
{
public:
    void ctor()
    {
        BaseAmount = 5000;
        Counter = -1;
    }

    ScriptRuntime::Ref<System::String> PickRandom();
    ScriptRuntime::Ref<System::String> RandomName();
    // The title of the highest threshold at most the value; below all, the lowest title;
    // "" without titles.
    ScriptRuntime::Ref<System::String> TitleFor(int32_t value);
    // The tag beside the first marker the value's title holds (in the markers' order,
    // letter case counting), else the fallback tag; an empty title gives the fallback tag
    // too. Markers, tags and the fallback are the asset's data; a marker without a tag
    // beside it is not tried.
    ScriptRuntime::Ref<System::String> TitleTagFor(int32_t value);
    ScriptRuntime::Ref<ChoiceEntry> EntryById(int32_t id);
    // 0 at the first call, then 1, 2 ...
    int32_t NextCounter() { return ++Counter; }

    int32_t BaseAmount;
    ScriptList<ScriptRuntime::Ref<ChoiceEntry>> EntriesById;
    ScriptList<ScriptRuntime::Ref<ChoiceEntry>> Choices;
    ScriptList<ScriptRuntime::Ref<ChoiceEntry>> Titles;
    ScriptList<ScriptRuntime::Ref<System::String>> NameStarts;
    ScriptList<ScriptRuntime::Ref<System::String>> NameMiddles;
    ScriptList<ScriptRuntime::Ref<System::String>> NameEnds;
    int32_t Counter;
    ScriptList<ScriptRuntime::Ref<System::String>> TitleMarkers;
    ScriptList<ScriptRuntime::Ref<System::String>> TitleTags;
    ScriptRuntime::Ref<System::String> FallbackTitleTag;
};

class RangeEntry : public ScriptRuntime::Object
{
public:
    int32_t Min;
    int32_t Max;
};

class RangeTable : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { Entries = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<RangeEntry>>>(); }

    // The first entry whose range holds the value, or none.
    ScriptRuntime::Ref<RangeEntry> Find(int32_t value);
    // The largest upper end, at least 1.
    int32_t MaxUpper();

    ScriptList<ScriptRuntime::Ref<RangeEntry>> Entries;
};

class NamedTextPairEntry : public ScriptRuntime::Object
{
public:
    static constexpr const char* kDefaultName = "Unknown";

    // The entry failed look-ups give: its name and both pairs' texts and keys are the
    // default literal.
    static ScriptRuntime::Ref<NamedTextPairEntry> Default();

    void ctor() { Name = System::String::New(""); }

    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<TextKeyPair> First;
    ScriptRuntime::Ref<TextKeyPair> Second;
};

class NamedTextPairTable : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { Entries = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<NamedTextPairEntry>>>(); }

    // The first entry of the name, or the default entry.
    ScriptRuntime::Ref<NamedTextPairEntry> Find(const std::string& name);
    bool Contains(const std::string& name);
    // An empty table raises argument-out-of-range.
    ScriptRuntime::Ref<NamedTextPairEntry> PickRandom();
    ScriptRuntime::Ref<System::String> ResolveKey(const std::string& name, bool second);

    ScriptList<ScriptRuntime::Ref<NamedTextPairEntry>> Entries;
};
} // namespace Game::Core
