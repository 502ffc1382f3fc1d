#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord TextAsset::s_Type;

namespace
{
// Marks the text for the editor's text serialization.
constexpr uint32_t kScriptMetaFlags = 0x4000001;
} // namespace

TextAsset::TextAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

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
