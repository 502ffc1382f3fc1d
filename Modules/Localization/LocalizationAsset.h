#pragma once
// The translated strings of one locale: its ISO code, whether the asset is meant for
// the editor only, and the table from key to text. The only class of the module
// "Localization"; nothing in the player reads the table, the asset is loaded and
// written through the generic object machinery.
//
// Stream form after the name: "Locale ISO Code" (string), "Editor Asset" (bool, padded
// to 4), "String Table" (int32 count, then each key and value as strings), the
// entries in the table's own order.

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Utilities/CoreString.h"

struct ModuleCallbackRegistry;

struct StringKeyHash
{
    size_t operator()(const core::string& key) const { return std::hash<std::string_view>()(std::string_view(key.data(), key.size())); }
};

class LocalizationAsset : public NamedObject
{
public:
    typedef NamedObject Super;
    typedef std::unordered_map<core::string, core::string, StringKeyHash> StringTable;

    LocalizationAsset(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Reading empties the table first; of a key stored twice the first value is kept.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    const core::string& GetLocaleCode() const { return m_LocaleCode; }
    void SetLocaleCode(core::string_ref code) { m_LocaleCode.assign(code); }
    bool IsEditorAsset() const { return m_EditorAsset; }
    void SetEditorAsset(bool editorAsset) { m_EditorAsset = editorAsset; }
    const StringTable& GetStringTable() const { return m_StringTable; }
    void SetString(core::string_ref key, core::string_ref value) { m_StringTable[core::string(key)] = core::string(value); }

private:
    core::string m_LocaleCode;
    // Reserved for guarding the table; nothing waits on them yet.
    Semaphore m_TableLocks[2];
    StringTable m_StringTable;
    bool m_EditorAsset = true;
};

// Registers the class (ID 2083778819) under the module name "Localization".
void RegisterLocalizationClasses();
// Adds the module to the registry: its descriptor, a registration hook that does
// nothing, and the initialise and clean-up callbacks of its initialised flag.
void RegisterLocalizationModule(ModuleCallbackRegistry& registry);
// Whether the module initialise list has run (and the clean-up list not since).
bool IsLocalizationModuleInitialized();
