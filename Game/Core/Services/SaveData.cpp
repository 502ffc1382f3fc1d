/*
 * Implements the save record as two lists searched from the front, together with its conversion to
 * and from serialization data. Lookups and setters go through FirstEntry and deletions through
 * RemoveEntries, so both judge keys by their text. Writing copies each list into an array, and
 * reading fills the lists that the constructor has just made. GameSerializableClasses ties these
 * conversions to the stream names, while the two entry classes are stored by the fields registered
 * at the end.
 */
#include "Game/Core/Services/SaveData.h"

#include <string>
#include <utility>

#include "Game/Core/Services/SaveStreamNames.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

// A null key equals only another null key, so an entry stored under null can be found again by
// null. Other keys must match in every UTF-16 unit, case included.
bool SameKey(const System::String* a, const System::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->View() == b->View();
}

// Unlike SameKey, a null on either side never matches, so entries with a null key survive the
// deletions by substring.
bool KeyContains(const System::String* key, const System::String* text)
{
    return key != nullptr && text != nullptr && key->View().find(text->View()) != std::u16string_view::npos;
}

// The result points at an entry the list still owns and is meant for immediate use. Null entries,
// which data read back may contain, are skipped, and a null list counts as having no entries.
template<typename Entry>
Entry* FirstEntry(const ScriptList<Ref<Entry>>& entries, const System::String* key)
{
    if (entries.Get() == nullptr)
        return nullptr;
    for (Ref<Entry>& entry : *entries.Get())
        if (entry.Get() != nullptr && SameKey(entry->key.Get(), key))
            return entry.Get();
    return nullptr;
}

// Removes from the last index down, then gives back spare storage unless the list still
// fills nine tenths of it.
template<typename Entry, typename Match>
void RemoveEntries(const ScriptList<Ref<Entry>>& entries, Match match)
{
    if (entries.Get() == nullptr)
        return;
    List<Ref<Entry>>& list = *entries.Get();
    // RemoveAt moves the later entries down by one; going backwards, those have already been
    // visited, so neighbouring matches are not missed. Null entries stay in place.
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (list[i].Get() != nullptr && match(list[i]->key.Get()))
            list.RemoveAt(i);
    // With capacity 10, nine entries left give 90 < 90 and the storage stays; eight give 80 < 90
    // and it shrinks to 8. The 64-bit products cannot overflow. The test runs even when nothing
    // was removed.
    if (int64_t(list.Count()) * 10 < int64_t(list.Capacity()) * 9)
        list.set_Capacity(list.Count());
}

template<typename Entry>
Ref<ScriptRuntime::Object> EntriesArray(const ScriptList<Ref<Entry>>& entries)
{
    // A null list is written as an empty array, so the reader still finds an array under the name.
    // The array refers to the same entry objects as the list; only the references are copied.
    const int32_t count = entries.Get() != nullptr ? entries->Count() : 0;
    Ref<ScriptRuntime::Array<Ref<Entry>>> array = ScriptRuntime::NewArray<Ref<Entry>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*array)[i] = (*entries.Get())[i];
    return Ref<ScriptRuntime::Object>(array.Get());
}

void LogReadError(const char* what, const ScriptRuntime::ScriptException& exception)
{
    auto* error = static_cast<System::Exception*>(exception.GetException());
    // The exception may carry no object, in which case the log line ends with an empty message.
    const std::string message = error != nullptr ? System::String::Utf8Of(error->m_Message) : std::string();
    NuvroEngine::Debug::LogError(System::String::New(std::string("Save data: ") + what + ": " + message));
}

// The list from the array under the name. A missing name is logged and the empty array
// is added under it; adding raises when the name holds something else, which leaves that
// error to the caller.
template<typename Entry>
void ReadEntries(ScriptRuntime::SerializationInfo& info, const char* name, ScriptList<Ref<Entry>>& entries)
{
    Ref<ScriptRuntime::Object> value;
    try
    {
        value = info.GetValue(name, ScriptRuntime::ArrayClassOf<Ref<Entry>>());
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        LogReadError((std::string("the entries under '") + name + "' could not be read").c_str(), exception);
        info.AddValue(name, Ref<ScriptRuntime::Object>(ScriptRuntime::NewArray<Ref<Entry>>(0).Get()));
        return;
    }
    auto* array = static_cast<ScriptRuntime::Array<Ref<Entry>>*>(value.Get());
    // A null stored under the name is accepted without a log line and leaves the list empty.
    if (array == nullptr)
        return;
    // Makes room once for the whole array. The list must exist and be empty, as it is straight
    // after the constructor. Entries are added unchecked, null ones included.
    entries->set_Capacity(array->Length());
    for (Ref<Entry>& entry : *array)
        entries->Add(entry);
}

// Adapts the member function to the plain function the class list takes. The cast is unchecked and
// holds because this function is registered for SaveData alone.
void WriteSaveData(ScriptRuntime::Object* object, ScriptRuntime::SerializationInfo& info)
{
    static_cast<SaveData*>(object)->WriteSerialized(info);
}

Ref<ScriptRuntime::Object> ReadSaveData(ScriptRuntime::SerializationInfo& info)
{
    return SaveData::FromSerialized(info);
}
} // namespace

void SaveObjectEntry::ctor(Ref<System::String> entryKey, Ref<ScriptRuntime::Object> entryValue)
{
    key = std::move(entryKey);
    value = std::move(entryValue);
}

Ref<SaveObjectEntry> SaveObjectEntry::Clone() const
{
    return ScriptRuntime::New<SaveObjectEntry>(key, value);
}

void SaveIntEntry::ctor(Ref<System::String> entryKey, int32_t entryValue)
{
    key = std::move(entryKey);
    value = entryValue;
}

Ref<SaveIntEntry> SaveIntEntry::Clone() const
{
    return ScriptRuntime::New<SaveIntEntry>(key, value);
}

// Every field is set here, as the header gives them no initial values. The setters and ReadEntries
// use the lists without a null check and rely on this having made them.
void SaveData::ctor()
{
    LoadedVersion = -1;
    Revision = -1;
    Tag = System::String::Empty();
    ObjectEntries = ScriptRuntime::New<List<Ref<SaveObjectEntry>>>();
    IntEntries = ScriptRuntime::New<List<Ref<SaveIntEntry>>>();
    FormatVersion = kFormatVersion;
}

Ref<SaveData> SaveData::FromSerialized(ScriptRuntime::SerializationInfo& info)
{
    Ref<SaveData> record = ScriptRuntime::New<SaveData>();
    // Read first and outside any try, so data without a usable version raises before an entry is
    // touched. Only LoadedVersion takes the stored number: a record read as version 1 keeps
    // FormatVersion 2 and is written back as 2.
    record->LoadedVersion = info.GetInt32(SaveStreamNames::kVersion);
    try
    {
        record->Revision = info.GetInt32(SaveStreamNames::kRevision);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        LogReadError("the revision could not be read", exception);
    }
    ReadEntries(info, SaveStreamNames::kObjectEntries, record->ObjectEntries);
    ReadEntries(info, SaveStreamNames::kIntEntries, record->IntEntries);
    return record;
}

void SaveData::WriteSerialized(ScriptRuntime::SerializationInfo& info) const
{
    info.AddValue(SaveStreamNames::kVersion, FormatVersion);
    info.AddValue(SaveStreamNames::kRevision, Revision);
    info.AddValue(SaveStreamNames::kObjectEntries, EntriesArray(ObjectEntries));
    info.AddValue(SaveStreamNames::kIntEntries, EntriesArray(IntEntries));
}

void SaveData::SetObject(Ref<System::String> key, Ref<ScriptRuntime::Object> entryValue)
{
    // The lookup borrows the key before either branch moves anything. A key found keeps its place
    // in the list and only its value changes; an int entry under the same key is left alone.
    if (SaveObjectEntry* entry = FirstEntry(ObjectEntries, key.Get()))
        entry->value = std::move(entryValue);
    else
        ObjectEntries->Add(ScriptRuntime::New<SaveObjectEntry>(std::move(key), std::move(entryValue)));
}

void SaveData::SetInt(Ref<System::String> key, int32_t entryValue)
{
    if (SaveIntEntry* entry = FirstEntry(IntEntries, key.Get()))
        entry->value = entryValue;
    else
        IntEntries->Add(ScriptRuntime::New<SaveIntEntry>(std::move(key), entryValue));
}

Ref<ScriptRuntime::Object> SaveData::GetObject(const System::String* key) const
{
    const SaveObjectEntry* entry = FirstEntry(ObjectEntries, key);
    // Null means either no entry or an entry holding null; HasKey tells the two apart.
    return entry != nullptr ? entry->value : nullptr;
}

Ref<System::String> SaveData::GetString(const System::String* key, Ref<System::String> defaultValue) const
{
    const SaveObjectEntry* entry = FirstEntry(ObjectEntries, key);
    if (entry == nullptr)
        return defaultValue;
    // From here the entry exists, so the default no longer applies: an entry holding null or
    // another kind of object gives null. The comparison asks for exactly the string class, which
    // makes the cast below valid.
    const ScriptRuntime::Object* text = entry->value.Get();
    if (text == nullptr || GetObjectClass(text) != ScriptRuntime::ClassOf<System::String>())
        return nullptr;
    return Ref<System::String>(static_cast<System::String*>(entry->value.Get()));
}

int32_t SaveData::GetInt(const System::String* key, int32_t defaultValue) const
{
    const SaveIntEntry* entry = FirstEntry(IntEntries, key);
    return entry != nullptr ? entry->value : defaultValue;
}

bool SaveData::HasKey(const System::String* key) const
{
    return FirstEntry(ObjectEntries, key) != nullptr || FirstEntry(IntEntries, key) != nullptr;
}

// Removes every entry with the key from both lists, duplicates included. If only the first went, a
// later duplicate would become the value that lookups return.
void SaveData::DeleteKey(const System::String* key)
{
    RemoveEntries(ObjectEntries, [key](const System::String* entryKey) { return SameKey(entryKey, key); });
    RemoveEntries(IntEntries, [key](const System::String* entryKey) { return SameKey(entryKey, key); });
}

void SaveData::DeleteObjectKeysContaining(const System::String* text)
{
    RemoveEntries(ObjectEntries, [text](const System::String* entryKey) { return KeyContains(entryKey, text); });
}

void SaveData::DeleteIntKeysContaining(const System::String* text)
{
    RemoveEntries(IntEntries, [text](const System::String* entryKey) { return KeyContains(entryKey, text); });
}

Ref<SaveData> SaveData::Clone() const
{
    Ref<SaveData> copy = ScriptRuntime::New<SaveData>();
    copy->LoadedVersion = LoadedVersion;
    copy->Revision = Revision;
    copy->Tag = Tag;
    // A null entry is copied as null, so positions in the copy match the original. A null list
    // becomes the empty list the new record already has.
    if (ObjectEntries.Get() != nullptr)
        for (Ref<SaveObjectEntry>& entry : *ObjectEntries.Get())
            copy->ObjectEntries->Add(entry.Get() != nullptr ? entry->Clone() : nullptr);
    if (IntEntries.Get() != nullptr)
        for (Ref<SaveIntEntry>& entry : *IntEntries.Get())
            copy->IntEntries->Add(entry.Get() != nullptr ? entry->Clone() : nullptr);
    return copy;
}

ScriptRuntime::SerializableClassList GameSerializableClasses()
{
    ScriptRuntime::SerializableClassList classes;
    // The record is written and read by the two functions given here, and the entry classes below
    // by their registered fields. A new class that saves may hold has to be added to this list.
    classes.AddMemberClass(ScriptRuntime::ClassOf<SaveData>(), SaveStreamNames::kRecordClass, SaveStreamNames::kLibrary, &WriteSaveData, &ReadSaveData);
    classes.AddFieldClass(ScriptRuntime::ClassOf<SaveObjectEntry>(), SaveStreamNames::kObjectEntryClass, SaveStreamNames::kLibrary);
    classes.AddFieldClass(ScriptRuntime::ClassOf<SaveIntEntry>(), SaveStreamNames::kIntEntryClass, SaveStreamNames::kLibrary);
    return classes;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SaveObjectEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SaveObjectEntry")
{
    using Game::Core::SaveObjectEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    // These names go into the stream, so they come from the shared constants and not from literals
    // as in the record's own registration below.
    c.Field(Game::Core::SaveStreamNames::kEntryKey, &SaveObjectEntry::key);
    c.Field(Game::Core::SaveStreamNames::kEntryValue, &SaveObjectEntry::value);
    c.Method("Clone", &SaveObjectEntry::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Core::SaveIntEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SaveIntEntry")
{
    using Game::Core::SaveIntEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field(Game::Core::SaveStreamNames::kEntryKey, &SaveIntEntry::key);
    c.Field(Game::Core::SaveStreamNames::kEntryValue, &SaveIntEntry::value);
    c.Method("Clone", &SaveIntEntry::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Core::SaveData, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SaveData")
{
    using Game::Core::SaveData;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("LoadedVersion", &SaveData::LoadedVersion);
    c.Field("Revision", &SaveData::Revision);
    // Marked as not serialized, in line with WriteSerialized, which leaves the tag out; a record
    // read back has the constructor's empty tag.
    c.Field("Tag", &SaveData::Tag, ScriptRuntime::kFieldPublic | ScriptRuntime::kFieldNotSerialized);
    c.Field("ObjectEntries", &SaveData::ObjectEntries);
    c.Field("IntEntries", &SaveData::IntEntries);
    c.Field("FormatVersion", &SaveData::FormatVersion);
    c.Method("SetInt", &SaveData::SetInt);
    c.Method("SetObject", &SaveData::SetObject);
    c.Method("Clone", &SaveData::Clone);
}
