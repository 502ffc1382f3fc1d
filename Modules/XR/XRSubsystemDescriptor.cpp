/*
 * Turns one list of a manifest's JSON text into descriptor fields. ReadXRDescriptorList parses the
 * text, sizes the caller's list and lets each descriptor read its element through
 * RapidJsonElement, which keeps RapidJSON's types out of the descriptor classes.
 */
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <rapidjson/document.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Refers to a value inside the parsed document and owns nothing, so it must not outlive that
// document. Strings are copied out, and descriptors can therefore stay after parsing.
class RapidJsonElement final : public XRJsonElement
{
public:
    explicit RapidJsonElement(const rapidjson::Value& value) : m_Value(value) {}

    bool ReadBool(const char* key, bool& value) const override
    {
        const rapidjson::Value* member = Find(key);
        if (member == nullptr || !member->IsBool())
            return false;
        value = member->GetBool();
        return true;
    }
    bool ReadString(const char* key, core::string& value) const override
    {
        const rapidjson::Value* member = Find(key);
        if (member == nullptr || !member->IsString())
            return false;
        value.assign(member->GetString(), member->GetStringLength());
        return true;
    }
    std::unique_ptr<XRJsonElement> ReadObject(const char* key) const override
    {
        const rapidjson::Value* member = Find(key);
        if (member == nullptr || !member->IsObject())
            return nullptr;
        return std::make_unique<RapidJsonElement>(*member);
    }

private:
    const rapidjson::Value* Find(const char* key) const
    {
        // FindMember requires an object. For a list element such as 5, every lookup fails here and
        // the descriptor keeps its defaults.
        if (!m_Value.IsObject())
            return nullptr;
        const auto found = m_Value.FindMember(key);
        return found != m_Value.MemberEnd() ? &found->value : nullptr;
    }

    const rapidjson::Value& m_Value;
};
} // namespace

// The results of the lookups are ignored: an absent or mistyped member leaves the field as it was.
void XRSubsystemDescriptor::ReadFields(const XRJsonElement& element)
{
    element.ReadString("id", id);
    element.ReadBool("overrideLegacyVR", overrideLegacyVR);
    if (std::unique_ptr<XRJsonElement> managedInfo = element.ReadObject("managedInfo"))
    {
        managedInfo->ReadString("supportName", supportName);
        managedInfo->ReadString("supportVersion", supportVersion);
    }
    ReadKindFields(element);
}

void ReadXRDescriptorList(const char* text, const char* listKey, XRJsonListReader& list)
{
    if (text == nullptr)
        return;
    rapidjson::Document document;
    document.Parse(text);
    if (document.HasParseError() || !document.IsObject())
        return;
    // Read through the constant view: both iterators are then of one kind.
    const rapidjson::Value& root = document;
    const auto found = root.FindMember(listKey);
    if (found == root.MemberEnd())
        return;
    const rapidjson::Value& node = found->value;
    // A null list empties the reader, while a missing key returned above without touching it.
    if (node.IsNull())
    {
        list.Resize(0);
        return;
    }
    if (!node.IsArray())
    {
        ErrorString("Unexpected node type.");
        return;
    }
    // Resizing comes first because At needs an existing descriptor: an array of three elements
    // fills indices 0 to 2.
    list.Resize(node.Size());
    for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
        list.At(i).ReadFields(RapidJsonElement(node[i]));
}
