#pragma once
// A text or byte blob shipped with the game. The text may hold any bytes, zero included;
// its length is the byte count.
//
// Stored form after the name: "m_Script" (string: int32 byte length, the bytes, padding
// to 4). Scripts read the text as UTF-8 (get_text) or as a copy of the bytes (get_bytes).

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

class TextAsset : public NamedObject
{
public:
    typedef NamedObject Super;

    TextAsset(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    const core::string& GetScript() const { return m_Script; }
    void SetText(core::string_ref text) { m_Script.assign(text); }
    // A new System.Byte[] holding a copy of the text's bytes (empty for an empty text);
    // null when the core library has no byte class.
    ScriptingArrayPtr GetBytesArray() const;

private:
    core::string m_Script{kMemString};
};

// Registers the class (ID 49).
void RegisterTextAssetClass();
// The script-side "get_text" and "get_bytes" of the text asset.
void RegisterTextAssetInternalCalls();
