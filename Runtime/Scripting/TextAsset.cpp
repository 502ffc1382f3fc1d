/*
 * Implements the text asset and the two calls by which scripts read it. Each call gets the native
 * asset from the wrapper's cached pointer, then builds a new managed string or byte array from
 * m_Script. The same string is the one field that TransferFields hands to serialization.
 */
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "ScriptApi/Calls/CoreModule/TextAssetCalls.h"

TypeRecord TextAsset::s_Type;

namespace
{
// Marks the text for the editor's text serialization.
constexpr uint32_t kScriptMetaFlags = 0x4000001;

// Raises a null reference into the script when the wrapper has no native object, so callers may
// use the result without a check.
const TextAsset& SelfTextAsset(ScriptingObjectPtr self)
{
    // The cached pointer was stored as an Object pointer, so the untyped value must become an
    // Object before it is cast down to TextAsset.
    const TextAsset* asset = static_cast<const TextAsset*>(static_cast<const Object*>(Scripting::GetCachedPtr(self)));
    if (asset == nullptr)
        Scripting::RaiseNullReference();
    return *asset;
}

ScriptRuntime::Ref<System::String> TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    const core::string& text = SelfTextAsset(self).GetScript();
    // The length is passed explicitly, so a zero byte does not end the text.
    return System::String::New(std::string_view(text.data(), text.size()));
}

ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    return ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>(static_cast<ScriptRuntime::Array<uint8_t>*>(SelfTextAsset(self).GetBytesArray()));
}

} // namespace

TextAsset::TextAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

ScriptingArrayPtr TextAsset::GetBytesArray() const
{
    const int length = static_cast<int>(m_Script.size());
    // Byte arrays are built as the typed array the internal call hands to scripts.
    ScriptRuntime::ArrayClassOf<uint8_t>();
    ScriptingArrayPtr bytes = Scripting::NewArray(GetCoreScriptingClasses().byteClass, 1, length);
    // An empty text still gives an array, of length 0; only the copy is skipped.
    if (bytes != nullptr && length > 0)
        std::memcpy(Scripting::GetArrayElementAddress(bytes, 0, 1), m_Script.data(), static_cast<size_t>(length));
    return bytes;
}

template<typename Fields>
void TextAsset::TransferFields(Fields& fields)
{
    fields.String("m_Script", m_Script, kScriptMetaFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(TextAsset)

void RegisterTextAssetClass()
{
    RegisterObjectClass({&TextAsset::s_Type, NamedObject::GetTypeStatic(), "TextAsset", "", "Core", 49, sizeof(TextAsset), &ProduceObjectOfType<TextAsset>});
}

void RegisterTextAssetInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TextAssetCalls, NUVRO_TEXT_ASSET_CALLS);
}
