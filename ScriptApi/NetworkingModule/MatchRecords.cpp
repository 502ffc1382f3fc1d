/*
 * Builds matchmaking records, renders them as text and copies replies into separate objects, then
 * registers the types with the script runtime. Requests are filled through property accessors,
 * while replies expose their fields directly. A create or join reply goes through CopyConnection
 * into a MatchConnectionInfo, which turns the token text into a token object on the way; a list
 * entry becomes a MatchSnapshot. Text is built in layers: a derived request or reply asks its base
 * for its text and puts that in the first placeholder, so brackets nest. The methods named ctor
 * are ordinary member functions, registered as .ctor for scripts.
 */
#include "ScriptApi/NetworkingModule/MatchRecords.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine::Networking::Match
{
namespace
{
// These two words stand in for the password in the request texts, so the output tells whether one
// was set without showing it.
constexpr char kPasswordSet[] = "YES";
constexpr char kPasswordEmpty[] = "NO";

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Takes the class from the object itself, not from the method that asks. MatchRequest::ToString
// called on a MatchJoinRequest therefore starts with the name of MatchJoinRequest.
std::string ClassText(const ScriptRuntime::Object* object)
{
    return ScriptRuntime::GetObjectClass(object)->FullName();
}

// The null test must come first, because Length is read through the reference. A field that was
// never set thus counts the same as an empty string.
bool IsNullOrEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

std::string PasswordText(const Ref<System::String>& password)
{
    return IsNullOrEmpty(password) ? kPasswordEmpty : kPasswordSet;
}

// Spelled with a capital letter as .NET prints booleans. The values are already strings when they
// reach Formatted, so the formatter can't choose the spelling itself.
std::string Flag(bool value)
{
    return value ? "True" : "False";
}

// A missing collection counts as zero, so a record can still be printed after its collection
// reference has become null.
int32_t CountOf(const Ref<NamedValues>& values)
{
    return values.Get() != nullptr ? values->Count() : 0;
}

// The record's format filled with its arguments by the engine's composite formatting.
Ref<System::String> Formatted(const char* format, std::initializer_list<std::string> values)
{
    // Every value becomes a script string in an object array, and its position in the list is its
    // placeholder number. With "[{0}]-networkId:{1}" and the values A and B the result is
    // "[A]-networkId:B". Whoever adds a placeholder must add the value at the matching position,
    // or the later ones shift.
    Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(int32_t(values.size()));
    int32_t index = 0;
    for (const std::string& value : values)
        (*arguments.Get())[index++] = Ref<ScriptRuntime::Object>(Text(value).Get());
    return NuvroString::Format(Text(format), arguments);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

// One body serves both reply types because it relies only on field names they share; renaming a
// field in one of them stops this from compiling. The success field isn't consulted, so deciding
// whether a reply is worth copying is left to the caller.
template<typename Response>
void CopyConnection(MatchConnectionInfo& info, const Ref<Response>& response)
{
    // Raised before anything is written, so a null reply leaves info as it was. Scripts see the
    // exception they would expect from using a null reference.
    if (response.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    info.m_Address = response->address;
    info.m_Port = response->port;
    info.m_Domain = response->domain;
    info.m_NetworkId = MatchNetworkId(response->networkId);
    // The token object is always new. When the reply's text is null or can't be decoded, the
    // constructor falls back to a default array, so the connection info still gets a token object
    // rather than a null reference.
    info.m_AccessToken = ScriptRuntime::New<MatchAccessToken>(response->accessTokenText);
    info.m_NodeId = response->nodeId;
    info.m_RelayFlag = response->relayFlag;
}

// The base text is fetched with the qualified name MatchResponse::ToString. An unqualified call
// would pick the reply's own ToString, which calls this function again and would recurse without
// end.
template<typename Response>
Ref<System::String> ConnectionReplyText(Response& response)
{
    // The token text is reduced to "null" or "not null" and isn't printed itself. An empty token
    // also reads as "null", since the test is IsNullOrEmpty. Both ids go through FormattedId and
    // so appear in hexadecimal, unlike in MatchConnectionInfo::ToString.
    return Formatted("[{0}]-address:{1},port:{2},networkId:{3},accessTokenText:{4},nodeId:{5},relayFlag:{6}",
                     {Utf8(response.MatchResponse::ToString()), Utf8(response.address), std::to_string(response.port), FormattedId(uint64_t(response.networkId)),
                      IsNullOrEmpty(response.accessTokenText) ? "null" : "not null", FormattedId(uint64_t(response.nodeId)), Flag(response.relayFlag)});
}
} // namespace

// One number shared by all request objects. It is registered below as a static field, so it isn't
// part of the state of a single request.
int32_t MatchRequest::s_Version = 3;

std::string FormattedId(uint64_t id)
{
    // The text is always "0x" plus 16 digits, padded with zeros: 255 becomes 0x00000000000000FF.
    // That is 18 characters and a terminator, so 24 bytes are enough for the largest 64-bit value.
    // PRIX64 selects the right length modifier on each platform and upper-case digits.
    char text[24];
    std::snprintf(text, sizeof(text), "0x%016" PRIX64, id);
    return text;
}

void MatchAccessToken::ctor()
{
    // Also the fallback of the text constructor below, so both ways of building a token leave
    // m_Bytes pointing to an array.
    m_Bytes = ScriptRuntime::NewArray<uint8_t>(kTokenSize);
}

// Builds the token from Base64 text. The array gets the decoded length, not kTokenSize: "AQID"
// gives the three bytes 1, 2 and 3. Code that reads the bytes should therefore go by the array's
// own length.
void MatchAccessToken::ctor(Ref<System::String> accessTokenText)
{
    if (accessTokenText.Get() != nullptr)
    {
        // An optional without a value means that the text couldn't be decoded. That isn't reported
        // as an error; control simply drops to the fallback at the end.
        if (std::optional<std::vector<uint8_t>> bytes = ScriptRuntime::DecodeBase64(accessTokenText->ToUtf8()))
        {
            m_Bytes = ScriptRuntime::NewArray<uint8_t>(int32_t(bytes->size()));
            for (size_t i = 0; i < bytes->size(); ++i)
                (*m_Bytes.Get())[int32_t(i)] = (*bytes)[i];
            // Without this return the call below would replace the decoded bytes with a default
            // array.
            return;
        }
    }
    // Reached for null text and for text that failed to decode. This is a plain call of the
    // overload without parameters on the same object; it doesn't create a second token.
    ctor();
}

Ref<System::String> MatchAccessToken::GetByteString()
{
    // The way back from the text constructor: the bytes 1, 2 and 3 give "AQID" again. It encodes
    // what m_Bytes holds, so after the fallback the result represents the default array and not
    // the text that was passed in.
    return System::Convert::ToBase64String(m_Bytes.Get());
}

Ref<System::String> MatchRequest::ToString()
{
    // Only whether the token is empty is shown, not the token. The derived requests put this whole
    // text in their own first placeholder, so a destroy request reads
    // "[[class]-SourceID:...,domain:0]-networkId:0x..." when its domain is 0.
    return Formatted("[{0}]-SourceID:{1},projectID:{2},accessTokenString.IsEmpty:{3},domain:{4}",
                     {ClassText(this), FormattedId(uint64_t(m_SourceId)), Utf8(m_ProjectId), Flag(IsNullOrEmpty(m_AccessTokenText)), std::to_string(m_Domain)});
}

void MatchCreateRequest::ctor()
{
    // Scripts get a getter for the attributes but no setter, so the collection must exist before
    // they can add to it.
    m_Attributes = ScriptRuntime::New<NamedValues>();
}

Ref<System::String> MatchCreateRequest::ToString()
{
    // The labels differ from the field names: publicAddress and privateAddress show
    // m_FirstClientAddress and m_SecondClientAddress, and eloScore shows m_Score. For the
    // attributes only the count is printed.
    return Formatted("[{0}]-name:{1},size:{2},publicAddress:{3},privateAddress:{4},eloScore:{5},advertise:{6},HasPassword:{7},matchAttributes.Count:{8}",
                     {Utf8(MatchRequest::ToString()), Utf8(m_Name), std::to_string(m_Size), Utf8(m_FirstClientAddress), Utf8(m_SecondClientAddress),
                      std::to_string(m_Score), Flag(m_Advertise), PasswordText(m_Password), std::to_string(CountOf(m_Attributes))});
}

Ref<System::String> MatchJoinRequest::ToString()
{
    // Uses the same labels as the create request for the addresses, the score and the password, so
    // both kinds of request can be searched for in the same way.
    return Formatted("[{0}]-networkId:{1},publicAddress:{2},privateAddress:{3},eloScore:{4},HasPassword:{5}",
                     {Utf8(MatchRequest::ToString()), FormattedId(uint64_t(m_NetworkId)), Utf8(m_FirstClientAddress), Utf8(m_SecondClientAddress),
                      std::to_string(m_Score), PasswordText(m_Password)});
}

Ref<System::String> MatchDestroyRequest::ToString()
{
    return Formatted("[{0}]-networkId:{1}", {Utf8(MatchRequest::ToString()), FormattedId(uint64_t(m_NetworkId))});
}

Ref<System::String> MatchDropConnectionRequest::ToString()
{
    // Here the node id is printed as 16 hexadecimal digits, so node 5 reads 0x0000000000000005.
    // The list entry and connection info texts print the same node as plain 5.
    return Formatted("[{0}]-networkId:{1},nodeId:{2}", {Utf8(MatchRequest::ToString()), FormattedId(uint64_t(m_NetworkId)), FormattedId(uint64_t(m_NodeId))});
}

void MatchListRequest::ctor()
{
    // Three separate collections, so that filling one filter doesn't change the others. As with
    // the create request, scripts can fetch them but have no setter to supply their own.
    m_AttributeFilter1 = ScriptRuntime::New<NamedValues>();
    m_AttributeFilter2 = ScriptRuntime::New<NamedValues>();
    m_AttributeFilter3 = ScriptRuntime::New<NamedValues>();
}

Ref<System::String> MatchListRequest::ToString()
{
    // The last part gives the sizes of the three filters in order: two pairs in the first, none in
    // the second and one in the third read "filters:2/0/1". The pairs themselves aren't printed.
    return Formatted("[{0}]-pageSize:{1},pageNum:{2},nameFilter:{3},filterOutPrivateMatches:{4},eloScore:{5},filters:{6}/{7}/{8}",
                     {Utf8(MatchRequest::ToString()), std::to_string(m_PageSize), std::to_string(m_PageNumber), Utf8(m_NameFilter), Flag(m_ExcludePrivate),
                      std::to_string(m_Score), std::to_string(CountOf(m_AttributeFilter1)), std::to_string(CountOf(m_AttributeFilter2)),
                      std::to_string(CountOf(m_AttributeFilter3))});
}

Ref<System::String> MatchSetAttributesRequest::ToString()
{
    return Formatted("[{0}]-networkId:{1},isListed:{2}", {Utf8(MatchRequest::ToString()), FormattedId(uint64_t(m_NetworkId)), Flag(m_Listed)});
}

void MatchResponse::SetFailure(Ref<System::String> info)
{
    // The new text is appended to what extendedInfo already holds, with no separator: a reply
    // holding "a" that is failed with "b" ends up with "ab". Repeated calls therefore add up, and
    // earlier details are kept.
    success = false;
    extendedInfo = Text(Utf8(extendedInfo) + Utf8(info));
}

Ref<System::String> MatchResponse::ToString()
{
    // The class name comes from the object, so derived replies that embed this text show their own
    // name in the inner brackets.
    return Formatted("[{0}]-success:{1}-extendedInfo:{2}", {ClassText(this), Flag(success), Utf8(extendedInfo)});
}

Ref<System::String> MatchCreateResponse::ToString()
{
    // Create and join replies share one formatter, so a change there alters both texts.
    return ConnectionReplyText(*this);
}

Ref<System::String> MatchJoinResponse::ToString()
{
    return ConnectionReplyText(*this);
}

Ref<System::String> MatchDropConnectionResponse::ToString()
{
    return Formatted("[{0}]-networkId:{1}", {Utf8(MatchResponse::ToString()), FormattedId(uint64_t(networkId))});
}

Ref<System::String> MatchListEntryDirectConnect::ToString()
{
    // The casts turn both values into plain numbers for std::to_string: nodeId as an unsigned
    // 16-bit decimal, hostPriority as a signed number that can show a minus sign.
    return Formatted("[{0}]-nodeId:{1},publicAddress:{2},privateAddress:{3},hostPriority:{4}",
                     {ClassText(this), std::to_string(uint16_t(nodeId)), Utf8(firstAddress), Utf8(secondAddress), std::to_string(int32_t(hostPriority))});
}

Ref<System::String> MatchListEntry::ToString()
{
    // The list is needed for its count at the end of the text, so a null one raises before any
    // formatting is done. A null attributes reference is treated differently: CountOf prints it as
    // 0.
    if (directConnectEntries.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    // The neutral field names get their labels here: intValue1 is printed as averageEloScore,
    // intValue2 as maxSize, intValue3 as currentSize and flag as isPrivate. The values must stay
    // in this order to land under the right label.
    return Formatted("[{0}]-networkId:{1},name:{2},averageEloScore:{3},maxSize:{4},currentSize:{5},isPrivate:{6},matchAttributes.Count:{7},hostNodeId:{8},"
                     "directConnectInfos.Count:{9}",
                     {ClassText(this), FormattedId(uint64_t(networkId)), Utf8(name), std::to_string(intValue1), std::to_string(intValue2), std::to_string(intValue3),
                      Flag(flag), std::to_string(CountOf(attributes)), std::to_string(uint16_t(nodeId)), std::to_string(directConnectEntries->Count())});
}

void MatchListResponse::ctor()
{
    // Starts with an empty list, so a reply to which no match is added can be walked like any
    // other.
    matches = ScriptRuntime::New<EntryList>();
}

Ref<System::String> MatchListResponse::ToString()
{
    // The constructor creates the list, but matches is a field that can be reassigned, so a null
    // one is still handled and printed as 0.
    return Formatted("[{0}]-matches.Count:{1}", {Utf8(MatchResponse::ToString()), std::to_string(matches.Get() != nullptr ? matches->Count() : 0)});
}

void MatchConnectionInfo::ctor(Ref<MatchCreateResponse> response)
{
    // The two constructors differ only in the reply type they accept; the copying is the same for
    // both.
    CopyConnection(*this, response);
}

void MatchConnectionInfo::ctor(Ref<MatchJoinResponse> response)
{
    CopyConnection(*this, response);
}

Ref<System::String> MatchConnectionInfo::ToString()
{
    // Here the network id is decimal, not hexadecimal. Network 10 at address "host", port 7777,
    // node 1 and no relay gives "10 @ host:7777 [1,False]". Neither the domain nor the token
    // appears.
    return Formatted("{0} @ {1}:{2} [{3},{4}]", {std::to_string(uint64_t(m_NetworkId)), Utf8(m_Address), std::to_string(m_Port),
                                                  std::to_string(uint16_t(m_NodeId)), Flag(m_RelayFlag)});
}

void MatchSnapshotDirectConnect::ctor(Ref<MatchListEntryDirectConnect> entry)
{
    // The values are taken over once, so assigning new ones to the entry afterwards doesn't change
    // this object.
    m_NodeId = entry->nodeId;
    m_FirstAddress = entry->firstAddress;
    m_SecondAddress = entry->secondAddress;
    m_HostPriority = entry->hostPriority;
}

void MatchSnapshot::ctor(Ref<MatchListEntry> entry)
{
    // Checked before the first field is read, so a null entry surfaces as a script exception and
    // not as a native access through a null pointer.
    if (entry.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    m_NetworkId = MatchNetworkId(entry->networkId);
    m_NodeId = entry->nodeId;
    m_Name = entry->name;
    m_IntValue1 = entry->intValue1;
    m_IntValue2 = entry->intValue2;
    m_IntValue3 = entry->intValue3;
    m_Flag = entry->flag;
    // Only the reference is taken over, so the snapshot and the entry share one attribute
    // collection: a pair added through one is seen through the other. The direct connect list
    // below is rebuilt instead.
    m_Attributes = entry->attributes;
    // Created whether or not the entry has a list, so a null source list becomes an empty one
    // here. Otherwise each element is turned into its own MatchSnapshotDirectConnect, in the same
    // order: three entries give three new objects.
    m_DirectConnectEntries = ScriptRuntime::New<DirectConnectList>();
    if (entry->directConnectEntries.Get() != nullptr)
        for (int32_t i = 0; i < entry->directConnectEntries->Count(); ++i)
            m_DirectConnectEntries->Add(ScriptRuntime::New<MatchSnapshotDirectConnect>((*entry->directConnectEntries)[i]));
}
} // namespace NuvroEngine::Networking::Match

using namespace NuvroEngine::Networking::Match;


NUVRO_SCRIPT_STRUCT(MatchNetworkId, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchNetworkId")
{
    // Only this one value gets a name. Real ids are arbitrary numbers held in the enum type, and
    // they have no named constant.
    c.EnumValue("Invalid", MatchNetworkId::Invalid);
}
NUVRO_SCRIPT_STRUCT(MatchNodeId, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchNodeId")
{
    c.EnumValue("Invalid", MatchNodeId::Invalid);
}
NUVRO_SCRIPT_STRUCT(MatchSourceId, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchSourceId")
{
    c.EnumValue("Invalid", MatchSourceId::Invalid);
}
NUVRO_SCRIPT_STRUCT(MatchHostPriority, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchHostPriority")
{
    c.EnumValue("Invalid", MatchHostPriority::Invalid);
}

NUVRO_SCRIPT_CLASS(MatchAccessToken, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchAccessToken")
{
    // Scripts know this field as "array", although the native member is m_Bytes. It is also marked
    // as not serialized, so the bytes are left out when a token is serialized.
    c.Field("array", &MatchAccessToken::m_Bytes, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    // ctor has two overloads, so its bare address would be ambiguous. Each cast names the
    // signature to register, and both go under the same script name.
    c.Method(".ctor", static_cast<void (MatchAccessToken::*)()>(&MatchAccessToken::ctor));
    c.Method(".ctor", static_cast<void (MatchAccessToken::*)(Ref<System::String>)>(&MatchAccessToken::ctor));
    c.Method("GetByteString", &MatchAccessToken::GetByteString);
    c.Method("get_array", &MatchAccessToken::array);
}

NUVRO_SCRIPT_CLASS(MatchRequest, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchRequest")
{
    c.Field("m_SourceId", &MatchRequest::m_SourceId, ScriptRuntime::kFieldPrivate);
    c.Field("m_ProjectId", &MatchRequest::m_ProjectId, ScriptRuntime::kFieldPrivate);
    c.Field("m_AccessTokenText", &MatchRequest::m_AccessTokenText, ScriptRuntime::kFieldPrivate);
    c.Field("m_Domain", &MatchRequest::m_Domain, ScriptRuntime::kFieldPrivate);
    // Registered with StaticField and the static flag because it belongs to the class; the four
    // fields above are read from an object.
    c.StaticField("s_Version", &MatchRequest::s_Version, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("get_version", &MatchRequest::version);
    c.Method("get_sourceId", &MatchRequest::sourceId);
    c.Method("get_projectId", &MatchRequest::projectId);
    c.Method("get_accessTokenText", &MatchRequest::accessTokenText);
    c.Method("get_domain", &MatchRequest::domain);
    // Of the base properties, domain is the one with a setter here. Source id, project id and
    // token text can only be read through the registered methods.
    c.Method("set_domain", &MatchRequest::set_domain);
    c.Method("ToString", &MatchRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchCreateRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchCreateRequest")
{
    // A short name for the flag that every field of this class shares. The fields are private to
    // scripts, which go through the accessors below instead.
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Name", &MatchCreateRequest::m_Name, kept);
    c.Field("m_Size", &MatchCreateRequest::m_Size, kept);
    c.Field("m_FirstClientAddress", &MatchCreateRequest::m_FirstClientAddress, kept);
    c.Field("m_SecondClientAddress", &MatchCreateRequest::m_SecondClientAddress, kept);
    c.Field("m_Score", &MatchCreateRequest::m_Score, kept);
    c.Field("m_Advertise", &MatchCreateRequest::m_Advertise, kept);
    c.Field("m_Password", &MatchCreateRequest::m_Password, kept);
    c.Field("m_Attributes", &MatchCreateRequest::m_Attributes, kept);
    c.Method(".ctor", &MatchCreateRequest::ctor);
    // Each accessor is a template instance that takes the member pointer as its argument, so no
    // getter or setter is written by hand. The pointer must be the member that belongs to the
    // property name; a mix-up between two members of the same type would still compile.
    c.Method("get_name", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Name>);
    c.Method("set_name", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_Name>);
    c.Method("get_size", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Size>);
    c.Method("set_size", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_Size>);
    c.Method("get_firstClientAddress", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_FirstClientAddress>);
    c.Method("set_firstClientAddress", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_FirstClientAddress>);
    c.Method("get_secondClientAddress", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_SecondClientAddress>);
    c.Method("set_secondClientAddress", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_SecondClientAddress>);
    c.Method("get_score", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Score>);
    c.Method("set_score", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_Score>);
    c.Method("get_advertise", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Advertise>);
    c.Method("set_advertise", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_Advertise>);
    c.Method("get_password", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Password>);
    c.Method("set_password", &MatchCreateRequest::SetFieldValue<&MatchCreateRequest::m_Password>);
    // There is no set_attributes: scripts add to the collection that the constructor made.
    c.Method("get_attributes", &MatchCreateRequest::FieldValue<&MatchCreateRequest::m_Attributes>);
    c.Method("ToString", &MatchCreateRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchJoinRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchJoinRequest")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_NetworkId", &MatchJoinRequest::m_NetworkId, kept);
    c.Field("m_FirstClientAddress", &MatchJoinRequest::m_FirstClientAddress, kept);
    c.Field("m_SecondClientAddress", &MatchJoinRequest::m_SecondClientAddress, kept);
    c.Field("m_Score", &MatchJoinRequest::m_Score, kept);
    c.Field("m_Password", &MatchJoinRequest::m_Password, kept);
    // The join request has no attributes, size or advertise property, and unlike the create
    // request it registers no constructor of its own, as it has no collection to set up.
    c.Method("get_networkId", &MatchJoinRequest::FieldValue<&MatchJoinRequest::m_NetworkId>);
    c.Method("set_networkId", &MatchJoinRequest::SetFieldValue<&MatchJoinRequest::m_NetworkId>);
    c.Method("get_firstClientAddress", &MatchJoinRequest::FieldValue<&MatchJoinRequest::m_FirstClientAddress>);
    c.Method("set_firstClientAddress", &MatchJoinRequest::SetFieldValue<&MatchJoinRequest::m_FirstClientAddress>);
    c.Method("get_secondClientAddress", &MatchJoinRequest::FieldValue<&MatchJoinRequest::m_SecondClientAddress>);
    c.Method("set_secondClientAddress", &MatchJoinRequest::SetFieldValue<&MatchJoinRequest::m_SecondClientAddress>);
    c.Method("get_score", &MatchJoinRequest::FieldValue<&MatchJoinRequest::m_Score>);
    c.Method("set_score", &MatchJoinRequest::SetFieldValue<&MatchJoinRequest::m_Score>);
    c.Method("get_password", &MatchJoinRequest::FieldValue<&MatchJoinRequest::m_Password>);
    c.Method("set_password", &MatchJoinRequest::SetFieldValue<&MatchJoinRequest::m_Password>);
    c.Method("ToString", &MatchJoinRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchDestroyRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchDestroyRequest")
{
    c.Field("m_NetworkId", &MatchDestroyRequest::m_NetworkId, ScriptRuntime::kFieldPrivate);
    c.Method("get_networkId", &MatchDestroyRequest::FieldValue<&MatchDestroyRequest::m_NetworkId>);
    c.Method("set_networkId", &MatchDestroyRequest::SetFieldValue<&MatchDestroyRequest::m_NetworkId>);
    c.Method("ToString", &MatchDestroyRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchDropConnectionRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchDropConnectionRequest")
{
    c.Field("m_NetworkId", &MatchDropConnectionRequest::m_NetworkId, ScriptRuntime::kFieldPrivate);
    c.Field("m_NodeId", &MatchDropConnectionRequest::m_NodeId, ScriptRuntime::kFieldPrivate);
    c.Method("get_networkId", &MatchDropConnectionRequest::FieldValue<&MatchDropConnectionRequest::m_NetworkId>);
    c.Method("set_networkId", &MatchDropConnectionRequest::SetFieldValue<&MatchDropConnectionRequest::m_NetworkId>);
    c.Method("get_nodeId", &MatchDropConnectionRequest::FieldValue<&MatchDropConnectionRequest::m_NodeId>);
    c.Method("set_nodeId", &MatchDropConnectionRequest::SetFieldValue<&MatchDropConnectionRequest::m_NodeId>);
    c.Method("ToString", &MatchDropConnectionRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchListRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchListRequest")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_PageSize", &MatchListRequest::m_PageSize, kept);
    c.Field("m_PageNumber", &MatchListRequest::m_PageNumber, kept);
    c.Field("m_NameFilter", &MatchListRequest::m_NameFilter, kept);
    c.Field("m_ExcludePrivate", &MatchListRequest::m_ExcludePrivate, kept);
    c.Field("m_Score", &MatchListRequest::m_Score, kept);
    c.Field("m_AttributeFilter1", &MatchListRequest::m_AttributeFilter1, kept);
    c.Field("m_AttributeFilter2", &MatchListRequest::m_AttributeFilter2, kept);
    c.Field("m_AttributeFilter3", &MatchListRequest::m_AttributeFilter3, kept);
    // Has to be registered because it creates the filter collections that the getters below hand
    // out.
    c.Method(".ctor", &MatchListRequest::ctor);
    c.Method("get_pageSize", &MatchListRequest::FieldValue<&MatchListRequest::m_PageSize>);
    c.Method("set_pageSize", &MatchListRequest::SetFieldValue<&MatchListRequest::m_PageSize>);
    c.Method("get_pageNumber", &MatchListRequest::FieldValue<&MatchListRequest::m_PageNumber>);
    c.Method("set_pageNumber", &MatchListRequest::SetFieldValue<&MatchListRequest::m_PageNumber>);
    c.Method("get_nameFilter", &MatchListRequest::FieldValue<&MatchListRequest::m_NameFilter>);
    c.Method("set_nameFilter", &MatchListRequest::SetFieldValue<&MatchListRequest::m_NameFilter>);
    c.Method("get_excludePrivate", &MatchListRequest::FieldValue<&MatchListRequest::m_ExcludePrivate>);
    c.Method("set_excludePrivate", &MatchListRequest::SetFieldValue<&MatchListRequest::m_ExcludePrivate>);
    c.Method("get_score", &MatchListRequest::FieldValue<&MatchListRequest::m_Score>);
    c.Method("set_score", &MatchListRequest::SetFieldValue<&MatchListRequest::m_Score>);
    // The three filters have getters only, so a script changes their content and not the
    // reference.
    c.Method("get_attributeFilter1", &MatchListRequest::FieldValue<&MatchListRequest::m_AttributeFilter1>);
    c.Method("get_attributeFilter2", &MatchListRequest::FieldValue<&MatchListRequest::m_AttributeFilter2>);
    c.Method("get_attributeFilter3", &MatchListRequest::FieldValue<&MatchListRequest::m_AttributeFilter3>);
    c.Method("ToString", &MatchListRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchSetAttributesRequest, MatchRequest, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchSetAttributesRequest")
{
    // Just these two values are added to the base request; the class holds no attribute collection
    // despite its name.
    c.Field("m_NetworkId", &MatchSetAttributesRequest::m_NetworkId, ScriptRuntime::kFieldPrivate);
    c.Field("m_Listed", &MatchSetAttributesRequest::m_Listed, ScriptRuntime::kFieldPrivate);
    c.Method("get_networkId", &MatchSetAttributesRequest::FieldValue<&MatchSetAttributesRequest::m_NetworkId>);
    c.Method("set_networkId", &MatchSetAttributesRequest::SetFieldValue<&MatchSetAttributesRequest::m_NetworkId>);
    c.Method("get_listed", &MatchSetAttributesRequest::FieldValue<&MatchSetAttributesRequest::m_Listed>);
    c.Method("set_listed", &MatchSetAttributesRequest::SetFieldValue<&MatchSetAttributesRequest::m_Listed>);
    c.Method("ToString", &MatchSetAttributesRequest::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchResponse, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchResponse")
{
    // The class is flagged as serializable, and the derived replies each set the flag again in
    // their own registration. The fields carry no private flag, so scripts use them directly and
    // no accessors are needed.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("success", &MatchResponse::success);
    c.Field("extendedInfo", &MatchResponse::extendedInfo);
    c.Method("SetFailure", &MatchResponse::SetFailure);
    c.Method("ToString", &MatchResponse::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchBasicResponse, MatchResponse, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchBasicResponse")
{
    // Adds no fields: such a reply carries just the success flag and the text of its base.
    c.Flags(ScriptRuntime::kClassSerializable);
}

// Registers the fields that create and join replies have in common, so the two lists can't drift
// apart. It expands inside a registration body and uses the name c from there. The last line has
// no semicolon, because the place of use supplies it. A field added here must exist in both
// classes.
#define NUVRO_CONNECTION_REPLY_FIELDS(Reply)                  \
    c.Field("address", &Reply::address);                      \
    c.Field("port", &Reply::port);                            \
    c.Field("domain", &Reply::domain);                        \
    c.Field("networkId", &Reply::networkId);                  \
    c.Field("accessTokenText", &Reply::accessTokenText);      \
    c.Field("nodeId", &Reply::nodeId);                        \
    c.Field("relayFlag", &Reply::relayFlag);                  \
    c.Method("ToString", &Reply::ToString).Virtual()

NUVRO_SCRIPT_CLASS(MatchCreateResponse, MatchResponse, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchCreateResponse")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    NUVRO_CONNECTION_REPLY_FIELDS(MatchCreateResponse);
}

NUVRO_SCRIPT_CLASS(MatchJoinResponse, MatchResponse, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchJoinResponse")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The same set as for the create reply, which is what lets CopyConnection and
    // ConnectionReplyText work on either type.
    NUVRO_CONNECTION_REPLY_FIELDS(MatchJoinResponse);
}

#undef NUVRO_CONNECTION_REPLY_FIELDS

NUVRO_SCRIPT_CLASS(MatchDropConnectionResponse, MatchResponse, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchDropConnectionResponse")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // This reply has its own single field and doesn't take part in the connection copying above.
    c.Field("networkId", &MatchDropConnectionResponse::networkId);
    c.Method("ToString", &MatchDropConnectionResponse::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchListEntryDirectConnect, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchListEntryDirectConnect")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("nodeId", &MatchListEntryDirectConnect::nodeId);
    c.Field("firstAddress", &MatchListEntryDirectConnect::firstAddress);
    c.Field("secondAddress", &MatchListEntryDirectConnect::secondAddress);
    c.Field("hostPriority", &MatchListEntryDirectConnect::hostPriority);
    c.Method("ToString", &MatchListEntryDirectConnect::ToString);
}

NUVRO_SCRIPT_CLASS(MatchListEntry, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchListEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // These names match those that MatchSnapshot's constructor reads. A field added here reaches
    // the snapshot only when that constructor copies it too.
    c.Field("networkId", &MatchListEntry::networkId);
    c.Field("name", &MatchListEntry::name);
    c.Field("intValue1", &MatchListEntry::intValue1);
    c.Field("intValue2", &MatchListEntry::intValue2);
    c.Field("intValue3", &MatchListEntry::intValue3);
    c.Field("flag", &MatchListEntry::flag);
    c.Field("attributes", &MatchListEntry::attributes);
    c.Field("nodeId", &MatchListEntry::nodeId);
    c.Field("directConnectEntries", &MatchListEntry::directConnectEntries);
    c.Method("ToString", &MatchListEntry::ToString);
}

NUVRO_SCRIPT_CLASS(MatchListResponse, MatchResponse, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchListResponse")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("matches", &MatchListResponse::matches);
    // Needed so that a reply made by a script starts with an empty list and not a null one.
    c.Method(".ctor", &MatchListResponse::ctor);
    c.Method("ToString", &MatchListResponse::ToString).Virtual();
}

NUVRO_SCRIPT_CLASS(MatchConnectionInfo, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchConnectionInfo")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Address", &MatchConnectionInfo::m_Address, kept);
    c.Field("m_Port", &MatchConnectionInfo::m_Port, kept);
    c.Field("m_Domain", &MatchConnectionInfo::m_Domain, kept);
    c.Field("m_NetworkId", &MatchConnectionInfo::m_NetworkId, kept);
    c.Field("m_AccessToken", &MatchConnectionInfo::m_AccessToken, kept);
    c.Field("m_NodeId", &MatchConnectionInfo::m_NodeId, kept);
    c.Field("m_RelayFlag", &MatchConnectionInfo::m_RelayFlag, kept);
    // The casts choose between the two overloads; a caller's argument type, create reply or join
    // reply, then decides which constructor applies.
    c.Method(".ctor", static_cast<void (MatchConnectionInfo::*)(Ref<MatchCreateResponse>)>(&MatchConnectionInfo::ctor));
    c.Method(".ctor", static_cast<void (MatchConnectionInfo::*)(Ref<MatchJoinResponse>)>(&MatchConnectionInfo::ctor));
    c.Method("ToString", &MatchConnectionInfo::ToString);
    c.Method("get_address", &MatchConnectionInfo::address);
    c.Method("set_address", &MatchConnectionInfo::set_address);
    c.Method("get_port", &MatchConnectionInfo::port);
    c.Method("set_port", &MatchConnectionInfo::set_port);
    c.Method("get_domain", &MatchConnectionInfo::domain);
    c.Method("set_domain", &MatchConnectionInfo::set_domain);
    c.Method("get_networkId", &MatchConnectionInfo::networkId);
    c.Method("set_networkId", &MatchConnectionInfo::set_networkId);
    // The token can be set but has no getter registered, unlike the other six properties, which
    // have both.
    c.Method("set_accessToken", &MatchConnectionInfo::set_accessToken);
    c.Method("get_nodeId", &MatchConnectionInfo::nodeId);
    c.Method("set_nodeId", &MatchConnectionInfo::set_nodeId);
    c.Method("get_relayFlag", &MatchConnectionInfo::relayFlag);
    c.Method("set_relayFlag", &MatchConnectionInfo::set_relayFlag);
}

NUVRO_SCRIPT_CLASS(MatchSnapshotDirectConnect, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchSnapshotDirectConnect")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_NodeId", &MatchSnapshotDirectConnect::m_NodeId, kept);
    c.Field("m_FirstAddress", &MatchSnapshotDirectConnect::m_FirstAddress, kept);
    c.Field("m_SecondAddress", &MatchSnapshotDirectConnect::m_SecondAddress, kept);
    c.Field("m_HostPriority", &MatchSnapshotDirectConnect::m_HostPriority, kept);
    c.Method(".ctor", &MatchSnapshotDirectConnect::ctor);
    // Only setters are registered for these fields. Their values come from the constructor and can
    // be replaced afterwards, but no registered method reads them back.
    c.Method("set_nodeId", &MatchSnapshotDirectConnect::SetFieldValue<&MatchSnapshotDirectConnect::m_NodeId>);
    c.Method("set_firstAddress", &MatchSnapshotDirectConnect::SetFieldValue<&MatchSnapshotDirectConnect::m_FirstAddress>);
    c.Method("set_secondAddress", &MatchSnapshotDirectConnect::SetFieldValue<&MatchSnapshotDirectConnect::m_SecondAddress>);
    c.Method("set_hostPriority", &MatchSnapshotDirectConnect::SetFieldValue<&MatchSnapshotDirectConnect::m_HostPriority>);
}

NUVRO_SCRIPT_CLASS(MatchSnapshot, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchSnapshot")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_NetworkId", &MatchSnapshot::m_NetworkId, kept);
    c.Field("m_NodeId", &MatchSnapshot::m_NodeId, kept);
    c.Field("m_Name", &MatchSnapshot::m_Name, kept);
    c.Field("m_IntValue1", &MatchSnapshot::m_IntValue1, kept);
    c.Field("m_IntValue2", &MatchSnapshot::m_IntValue2, kept);
    c.Field("m_IntValue3", &MatchSnapshot::m_IntValue3, kept);
    c.Field("m_Flag", &MatchSnapshot::m_Flag, kept);
    c.Field("m_Attributes", &MatchSnapshot::m_Attributes, kept);
    c.Field("m_DirectConnectEntries", &MatchSnapshot::m_DirectConnectEntries, kept);
    c.Method(".ctor", &MatchSnapshot::ctor);
    // Three properties can be read: the network id, the name and the direct connect list. All nine
    // fields have a setter, so the other six can be written but not read through the registered
    // methods.
    c.Method("get_networkId", &MatchSnapshot::networkId);
    c.Method("get_name", &MatchSnapshot::name);
    c.Method("get_directConnectEntries", &MatchSnapshot::directConnectEntries);
    c.Method("set_networkId", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_NetworkId>);
    c.Method("set_nodeId", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_NodeId>);
    c.Method("set_name", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_Name>);
    c.Method("set_intValue1", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_IntValue1>);
    c.Method("set_intValue2", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_IntValue2>);
    c.Method("set_intValue3", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_IntValue3>);
    c.Method("set_flag", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_Flag>);
    c.Method("set_attributes", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_Attributes>);
    c.Method("set_directConnectEntries", &MatchSnapshot::SetFieldValue<&MatchSnapshot::m_DirectConnectEntries>);
}
