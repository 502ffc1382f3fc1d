#pragma once
// The records the matchmaking client exchanges with the matchmaking service (namespace
// NuvroEngine.Networking.Match): one request per operation, the replies the service's
// JSON answers are read into (their field names are the answers' keys), the records
// handed to callers, the identifier types and a match network's access token. Text
// forms never show a password or a token, only whether one is there.

#include <cstdint>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Networking::Match
{
using ScriptRuntime::Ref;

enum class MatchNetworkId : uint64_t
{
    Invalid = UINT64_MAX,
};
enum class MatchNodeId : uint16_t
{
    Invalid = 0,
};
enum class MatchSourceId : uint64_t
{
    Invalid = UINT64_MAX,
};
enum class MatchHostPriority : int32_t
{
    Invalid = INT32_MAX,
};

using NamedValues = System::Collections::Generic::Dictionary<Ref<System::String>, int64_t>;

template<typename Member>
struct RecordFieldOf;
template<typename Record, typename Value>
struct RecordFieldOf<Value Record::*>
{
    using Type = Value;
};

// The script accessors of a record's own fields, registered per field.
#define NUVRO_MATCH_RECORD_ACCESSORS                                 \
    template<auto Field>                                             \
    auto FieldValue() const                                          \
    {                                                                \
        return this->*Field;                                         \
    }                                                                \
    template<auto Field>                                             \
    void SetFieldValue(typename RecordFieldOf<decltype(Field)>::Type value) \
    {                                                                \
        this->*Field = std::move(value);                             \
    }
using ByteArray = ScriptRuntime::Array<uint8_t>;

// The identifier in the one number format of the text forms: 0x and 16 hex digits.
std::string FormattedId(uint64_t id);

class MatchAccessToken : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kTokenSize = 64;

    void ctor();
    // The Base64 decoding of the text; 64 zero bytes when it is none (null included).
    void ctor(Ref<System::String> accessTokenText);
    Ref<System::String> GetByteString();
    Ref<ByteArray> array() { return m_Bytes; }

    Ref<ByteArray> m_Bytes;
};

class MatchRequest : public ScriptRuntime::Object
{
public:
    static int32_t s_Version;

    static int32_t version() { return s_Version; }
    MatchSourceId sourceId() const { return m_SourceId; }
    Ref<System::String> projectId() { return m_ProjectId; }
    Ref<System::String> accessTokenText() { return m_AccessTokenText; }
    int32_t domain() const { return m_Domain; }
    void set_domain(int32_t value) { m_Domain = value; }
    virtual Ref<System::String> ToString();

    MatchSourceId m_SourceId;
    Ref<System::String> m_ProjectId;
    Ref<System::String> m_AccessTokenText;
    int32_t m_Domain;
};

class MatchCreateRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    void ctor();
    Ref<System::String> ToString() override;

    Ref<System::String> m_Name;
    uint32_t m_Size;
    Ref<System::String> m_FirstClientAddress;
    Ref<System::String> m_SecondClientAddress;
    int32_t m_Score;
    bool m_Advertise;
    Ref<System::String> m_Password;
    Ref<NamedValues> m_Attributes;
};

class MatchJoinRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    Ref<System::String> ToString() override;

    MatchNetworkId m_NetworkId;
    Ref<System::String> m_FirstClientAddress;
    Ref<System::String> m_SecondClientAddress;
    int32_t m_Score;
    Ref<System::String> m_Password;
};

class MatchDestroyRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    Ref<System::String> ToString() override;

    MatchNetworkId m_NetworkId;
};

class MatchDropConnectionRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    Ref<System::String> ToString() override;

    MatchNetworkId m_NetworkId;
    MatchNodeId m_NodeId;
};

class MatchListRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    void ctor();
    Ref<System::String> ToString() override;

    int32_t m_PageSize;
    int32_t m_PageNumber;
    Ref<System::String> m_NameFilter;
    bool m_ExcludePrivate;
    int32_t m_Score;
    Ref<NamedValues> m_AttributeFilter1;
    Ref<NamedValues> m_AttributeFilter2;
    Ref<NamedValues> m_AttributeFilter3;
};

class MatchSetAttributesRequest : public MatchRequest
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    Ref<System::String> ToString() override;

    MatchNetworkId m_NetworkId;
    bool m_Listed;
};

class MatchResponse : public ScriptRuntime::Object
{
public:
    // Marks the reply failed and appends the text to its information.
    void SetFailure(Ref<System::String> info);
    virtual Ref<System::String> ToString();

    bool success;
    Ref<System::String> extendedInfo;
};

class MatchBasicResponse : public MatchResponse
{
};

// The reply of a create and of a join: where and how to reach the match.
class MatchCreateResponse : public MatchResponse
{
public:
    Ref<System::String> ToString() override;

    Ref<System::String> address;
    int32_t port;
    int32_t domain;
    // A plain number: the engine's serialized fields take no 64-bit enumerations.
    uint64_t networkId;
    Ref<System::String> accessTokenText;
    MatchNodeId nodeId;
    bool relayFlag;
};

class MatchJoinResponse : public MatchResponse
{
public:
    Ref<System::String> ToString() override;

    Ref<System::String> address;
    int32_t port;
    int32_t domain;
    // A plain number: the engine's serialized fields take no 64-bit enumerations.
    uint64_t networkId;
    Ref<System::String> accessTokenText;
    MatchNodeId nodeId;
    bool relayFlag;
};

class MatchDropConnectionResponse : public MatchResponse
{
public:
    Ref<System::String> ToString() override;

    // A plain number: the engine's serialized fields take no 64-bit enumerations.
    uint64_t networkId;
};

class MatchListEntryDirectConnect : public ScriptRuntime::Object
{
public:
    Ref<System::String> ToString();

    MatchNodeId nodeId;
    Ref<System::String> firstAddress;
    Ref<System::String> secondAddress;
    MatchHostPriority hostPriority;
};

class MatchListEntry : public ScriptRuntime::Object
{
public:
    using DirectConnectList = System::Collections::Generic::List<Ref<MatchListEntryDirectConnect>>;

    // The list of direct-connect entries must be there.
    Ref<System::String> ToString();

    // A plain number: the engine's serialized fields take no 64-bit enumerations.
    uint64_t networkId;
    Ref<System::String> name;
    int32_t intValue1;
    int32_t intValue2;
    int32_t intValue3;
    bool flag;
    Ref<NamedValues> attributes;
    MatchNodeId nodeId;
    Ref<DirectConnectList> directConnectEntries;
};

class MatchListResponse : public MatchResponse
{
public:
    using EntryList = System::Collections::Generic::List<Ref<MatchListEntry>>;

    void ctor();
    Ref<System::String> ToString() override;

    Ref<EntryList> matches;
};

class MatchConnectionInfo : public ScriptRuntime::Object
{
public:
    void ctor(Ref<MatchCreateResponse> response);
    void ctor(Ref<MatchJoinResponse> response);
    Ref<System::String> ToString();
    Ref<System::String> address() { return m_Address; }
    void set_address(Ref<System::String> value) { m_Address = std::move(value); }
    int32_t port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    int32_t domain() const { return m_Domain; }
    void set_domain(int32_t value) { m_Domain = value; }
    MatchNetworkId networkId() const { return m_NetworkId; }
    void set_networkId(MatchNetworkId value) { m_NetworkId = value; }
    // The token has a setter and no getter: callers never read it back.
    void set_accessToken(Ref<MatchAccessToken> value) { m_AccessToken = std::move(value); }
    MatchNodeId nodeId() const { return m_NodeId; }
    void set_nodeId(MatchNodeId value) { m_NodeId = value; }
    bool relayFlag() const { return m_RelayFlag; }
    void set_relayFlag(bool value) { m_RelayFlag = value; }

    Ref<System::String> m_Address;
    int32_t m_Port;
    int32_t m_Domain;
    MatchNetworkId m_NetworkId;
    Ref<MatchAccessToken> m_AccessToken;
    MatchNodeId m_NodeId;
    bool m_RelayFlag;
};

class MatchSnapshotDirectConnect : public ScriptRuntime::Object
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    void ctor(Ref<MatchListEntryDirectConnect> entry);

    MatchNodeId m_NodeId;
    Ref<System::String> m_FirstAddress;
    Ref<System::String> m_SecondAddress;
    MatchHostPriority m_HostPriority;
};

class MatchSnapshot : public ScriptRuntime::Object
{
public:
    NUVRO_MATCH_RECORD_ACCESSORS
    using DirectConnectList = System::Collections::Generic::List<Ref<MatchSnapshotDirectConnect>>;

    void ctor(Ref<MatchListEntry> entry);
    MatchNetworkId networkId() const { return m_NetworkId; }
    Ref<System::String> name() { return m_Name; }
    Ref<DirectConnectList> directConnectEntries() { return m_DirectConnectEntries; }

    MatchNetworkId m_NetworkId;
    MatchNodeId m_NodeId;
    Ref<System::String> m_Name;
    int32_t m_IntValue1;
    int32_t m_IntValue2;
    int32_t m_IntValue3;
    bool m_Flag;
    Ref<NamedValues> m_Attributes;
    Ref<DirectConnectList> m_DirectConnectEntries;
};
} // namespace NuvroEngine::Networking::Match
