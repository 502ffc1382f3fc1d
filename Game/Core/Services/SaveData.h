#pragma once
// The record of the game's saved values: a typed key/value store with one list of entries
// holding an object (in practice a string) and one list of entries holding a 32-bit int.
// Keys compare by ordinal text; one key may stand in both lists; the first entry with a
// key wins, and the setters never make a second one (data read back is taken as it is,
// duplicates included).
//
// The save files hold one record in the binary object-graph format; the record writes four
// members, in this order: the format version (int), the revision (int), the object entries
// (an array of SaveObjectEntry) and the int entries (an array of SaveIntEntry).
// LoadedVersion and Tag are not written. The stream names are fixed in SaveStreamNames.h.
//
// The save system's names for the same members: ExtraValue is Revision, Note is Tag,
// Strings is ObjectEntries, Ints is IntEntries, Copy is Clone, and SaveStringEntry is
// SaveObjectEntry.

#include <cstdint>

#include "Game/Core/Services/SharedListAssets.h"
#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class SaveObjectEntry : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<System::String> entryKey, ScriptRuntime::Ref<ScriptRuntime::Object> entryValue);
    // A new entry with the same key and the same (shared) value.
    ScriptRuntime::Ref<SaveObjectEntry> Clone() const;

    ScriptRuntime::Ref<System::String> key;
    ScriptRuntime::Ref<ScriptRuntime::Object> value;
};
using SaveStringEntry = SaveObjectEntry;

class SaveIntEntry : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<System::String> entryKey, int32_t entryValue);
    ScriptRuntime::Ref<SaveIntEntry> Clone() const;

    ScriptRuntime::Ref<System::String> key;
    int32_t value;
};

class SaveData : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kFormatVersion = 2;

    // LoadedVersion -1, Revision -1, Tag empty, both lists empty, FormatVersion 2.
    void ctor();
    // The record read from serialization data: a missing or non-integer version raises
    // (the caller handles it); a missing revision is logged and stays -1; a missing entry
    // array is logged, left empty and the empty array added to the data, while an array
    // of another type under its name raises.
    static ScriptRuntime::Ref<SaveData> FromSerialized(ScriptRuntime::SerializationInfo& info);
    void WriteSerialized(ScriptRuntime::SerializationInfo& info) const;

    void SetObject(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<ScriptRuntime::Object> entryValue);
    void SetInt(ScriptRuntime::Ref<System::String> key, int32_t entryValue);
    ScriptRuntime::Ref<ScriptRuntime::Object> GetObject(const System::String* key) const;
    // The object under the key when it is a string, null when it is another object; the
    // default when no object entry has the key.
    ScriptRuntime::Ref<System::String> GetString(const System::String* key, ScriptRuntime::Ref<System::String> defaultValue) const;
    int32_t GetInt(const System::String* key, int32_t defaultValue) const;
    bool HasKey(const System::String* key) const;
    void DeleteKey(const System::String* key);
    void DeleteObjectKeysContaining(const System::String* text);
    void DeleteIntKeysContaining(const System::String* text);
    // A new record with LoadedVersion, Revision and Tag and copies of every entry in
    // order; its FormatVersion is its own.
    ScriptRuntime::Ref<SaveData> Clone() const;

    // The save system's names.
    int32_t& ExtraValue() { return Revision; }
    ScriptRuntime::Ref<System::String>& Note() { return Tag; }
    ScriptList<ScriptRuntime::Ref<SaveObjectEntry>>& Strings() { return ObjectEntries; }
    ScriptList<ScriptRuntime::Ref<SaveIntEntry>>& Ints() { return IntEntries; }
    ScriptRuntime::Ref<SaveData> Copy() const { return Clone(); }

    int32_t LoadedVersion;
    int32_t Revision;
    ScriptRuntime::Ref<System::String> Tag;
    ScriptList<ScriptRuntime::Ref<SaveObjectEntry>> ObjectEntries;
    ScriptList<ScriptRuntime::Ref<SaveIntEntry>> IntEntries;
    int32_t FormatVersion;
};

// The game's serializable classes, under their stream names (SaveStreamNames.h): what the
// save files and stored objects may hold. Readers of saves take nothing else.
ScriptRuntime::SerializableClassList GameSerializableClasses();
} // namespace Game::Core
