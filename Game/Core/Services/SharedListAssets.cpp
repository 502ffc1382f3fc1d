/*
 * Answers queries over lists held by data assets: random picks, joined names, titles by threshold,
 * ranges by value and text pairs by name. The queries reach their main list through CheckedList,
 * which turns a missing list into a script exception, while a search without a match ends in null,
 * a fallback or a shared default entry. Searches run front to back, so the first match wins;
 * titles differ, as a copy is sorted by threshold first. The registrations at the end bind the
 * types and their fields to script names.
 */
#include "Game/Core/Services/SharedListAssets.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
template<typename T>
System::Collections::Generic::List<T>& CheckedList(const ScriptList<T>& list)
{
    if (list.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *list.Get();
}

// The upper bound is exclusive, so a list of 3 gives index 0, 1 or 2. The result refers to the
// element inside the list, not to a copy.
template<typename T>
T& RandomOf(const ScriptList<T>& list)
{
    System::Collections::Generic::List<T>& items = CheckedList(list);
    return items[NuvroEngine::Random::Range(0, items.Count())];
}

// Makes a new pair on each call, so the default entry's First and Second are separate objects.
Ref<TextKeyPair> DefaultPair()
{
    Ref<TextKeyPair> pair = ScriptRuntime::New<TextKeyPair>();
    pair->Text = System::String::New(NamedTextPairEntry::kDefaultName);
    pair->Key = System::String::New(NamedTextPairEntry::kDefaultName);
    return pair;
}

// Held by a count of its own for the run of one script runtime.
ScriptRuntime::RunObject<NamedTextPairEntry> s_DefaultTextPairEntry;
} // namespace

Ref<System::String> RandomChoiceAsset::PickRandom()
{
    Ref<ChoiceEntry>& entry = RandomOf(Choices);
    // A null element raises, while a null Text in a present element is handed on as null.
    if (entry.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return entry->Text;
}

// Joins one random part of each list in the order start, middle, end: "Al", "ba" and "ro" give
// "Albaro". All three lists must exist and hold an element, but a null element merely adds
// nothing.
Ref<System::String> RandomChoiceAsset::RandomName()
{
    std::string name;
    for (const ScriptList<Ref<System::String>>* part : {&NameStarts, &NameMiddles, &NameEnds})
    {
        Ref<System::String>& text = RandomOf(*part);
        if (text.Get() != nullptr)
            name += text->ToUtf8();
    }
    return System::String::New(name);
}

Ref<System::String> RandomChoiceAsset::TitleFor(int32_t value)
{
    // Only the references are copied, so sorting leaves the asset's own list in its order.
    std::vector<Ref<ChoiceEntry>> sorted;
    for (Ref<ChoiceEntry>& entry : CheckedList(Titles))
        sorted.push_back(entry);
    if (sorted.empty())
        return System::String::New("");
    // The sort is stable and the walk below runs backwards, so of equal thresholds the one listed
    // last wins. With two entries at 10, the value 12 gives the later one, but the value 5 falls
    // through to front() and gives the earlier.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<ChoiceEntry>& a, const Ref<ChoiceEntry>& b) { return a->Value < b->Value; });
    for (auto entry = sorted.rbegin(); entry != sorted.rend(); ++entry)
        if ((*entry)->Value <= value)
            return (*entry)->Text;
    return sorted.front()->Text;
}

Ref<System::String> RandomChoiceAsset::TitleTagFor(int32_t value)
{
    Ref<System::String> title = TitleFor(value);
    const std::string text = System::String::Utf8Of(title);
    if (!text.empty() && TitleMarkers.Get() != nullptr && TitleTags.Get() != nullptr)
    {
        // Markers and tags are matched by index, so the shorter list sets the limit: four markers
        // and three tags make three pairs.
        const int32_t pairs = std::min(TitleMarkers->Count(), TitleTags->Count());
        for (int32_t i = 0; i < pairs; ++i)
        {
            Ref<System::String> marker = (*TitleMarkers.Get())[i];
            // This is a substring test, so an empty marker text matches any title that gets here.
            if (marker.Get() != nullptr && text.find(marker->ToUtf8()) != std::string::npos)
                return (*TitleTags.Get())[i];
        }
    }
    return FallbackTitleTag.Get() != nullptr ? FallbackTitleTag : System::String::New("");
}

// Value serves as the id here, whereas in Titles it is the threshold.
Ref<ChoiceEntry> RandomChoiceAsset::EntryById(int32_t id)
{
    for (Ref<ChoiceEntry>& entry : CheckedList(EntriesById))
        if (entry.Get() != nullptr && entry->Value == id)
            return entry;
    return nullptr;
}

// Both ends belong to the range. With 0 to 10 listed before 5 to 40, the value 7 gives the former
// and 11 the latter.
Ref<RangeEntry> RangeTable::Find(int32_t value)
{
    for (Ref<RangeEntry>& entry : CheckedList(Entries))
        if (entry.Get() != nullptr && entry->Min <= value && value <= entry->Max)
            return entry;
    return nullptr;
}

int32_t RangeTable::MaxUpper()
{
    // The start value is the floor, which stands when the table is empty or all its ranges end
    // below 1.
    int32_t upper = 1;
    for (Ref<RangeEntry>& entry : CheckedList(Entries))
        if (entry.Get() != nullptr)
            upper = std::max(upper, entry->Max);
    return upper;
}

// Built on the first call and then shared, so a change to the returned object shows in later
// failed look-ups too.
Ref<NamedTextPairEntry> NamedTextPairEntry::Default()
{
    return s_DefaultTextPairEntry.GetOrMake([] {
        Ref<NamedTextPairEntry> entry = ScriptRuntime::New<NamedTextPairEntry>();
        entry->Name = System::String::New(kDefaultName);
        entry->First = DefaultPair();
        entry->Second = DefaultPair();
        return entry;
    });
}

// A miss gives the default entry instead of null, which lets ResolveKey use the result unchecked.
Ref<NamedTextPairEntry> NamedTextPairTable::Find(const std::string& name)
{
    for (Ref<NamedTextPairEntry>& entry : CheckedList(Entries))
        if (entry.Get() != nullptr && entry->Name.Get() != nullptr && entry->Name->ToUtf8() == name)
            return entry;
    return NamedTextPairEntry::Default();
}

// Find hides a miss behind the default entry, so this is the way to ask whether a name is listed.
// Its match condition has to stay the same as Find's.
bool NamedTextPairTable::Contains(const std::string& name)
{
    for (Ref<NamedTextPairEntry>& entry : CheckedList(Entries))
        if (entry.Get() != nullptr && entry->Name.Get() != nullptr && entry->Name->ToUtf8() == name)
            return true;
    return false;
}

Ref<NamedTextPairEntry> NamedTextPairTable::PickRandom()
{
    return RandomOf(Entries);
}

Ref<System::String> NamedTextPairTable::ResolveKey(const std::string& name, bool second)
{
    Ref<NamedTextPairEntry> entry = Find(name);
    Ref<TextKeyPair>& pair = second ? entry->Second : entry->First;
    // A listed entry may lack the chosen pair; the default entry has both.
    if (pair.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return pair->ResolvedKey();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::ChoiceEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ChoiceEntry")
{
    // Stored inline in the list assets' entry lists.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Text", &Game::Core::ChoiceEntry::Text);
    c.Field("Extra", &Game::Core::ChoiceEntry::Extra);
    c.Field("Value", &Game::Core::ChoiceEntry::Value);
}

NUVRO_SCRIPT_CLASS(Game::Core::RandomChoiceAsset, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "RandomChoiceAsset")
{
    using Game::Core::RandomChoiceAsset;
    c.Field("BaseAmount", &RandomChoiceAsset::BaseAmount);
    c.Field("EntriesById", &RandomChoiceAsset::EntriesById);
    c.Field("Choices", &RandomChoiceAsset::Choices);
    c.Field("Titles", &RandomChoiceAsset::Titles);
    c.Field("NameStarts", &RandomChoiceAsset::NameStarts);
    c.Field("NameMiddles", &RandomChoiceAsset::NameMiddles);
    c.Field("NameEnds", &RandomChoiceAsset::NameEnds);
    c.Field("Counter", &RandomChoiceAsset::Counter);
    c.Field("TitleMarkers", &RandomChoiceAsset::TitleMarkers);
    c.Field("TitleTags", &RandomChoiceAsset::TitleTags);
    c.Field("FallbackTitleTag", &RandomChoiceAsset::FallbackTitleTag);
    c.Method("ctor", &RandomChoiceAsset::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::RangeEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "RangeEntry")
{
    c.Field("Min", &Game::Core::RangeEntry::Min);
    c.Field("Max", &Game::Core::RangeEntry::Max);
}

NUVRO_SCRIPT_CLASS(Game::Core::RangeTable, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "RangeTable")
{
    c.Field("Entries", &Game::Core::RangeTable::Entries);
    c.Method("ctor", &Game::Core::RangeTable::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::NamedTextPairEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "NamedTextPairEntry")
{
    c.Field("Name", &Game::Core::NamedTextPairEntry::Name);
    c.Field("First", &Game::Core::NamedTextPairEntry::First);
    c.Field("Second", &Game::Core::NamedTextPairEntry::Second);
    c.Method("ctor", &Game::Core::NamedTextPairEntry::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Core::NamedTextPairTable, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "NamedTextPairTable")
{
    c.Field("Entries", &Game::Core::NamedTextPairTable::Entries);
    c.Method("ctor", &Game::Core::NamedTextPairTable::ctor);
}
