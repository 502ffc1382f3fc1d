// The matchmaking records: access tokens from good and bad Base64, failure texts that
// accumulate, snapshots that copy direct-connect entries into new objects, and text forms
// that never carry a secret.

#include "ScriptApi/NetworkingModule/MatchRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace MatchRecordTests
{
using namespace NuvroEngine::Networking::Match;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Copies the token's bytes out, so that comparisons go by content and not by array object. The
// token must already hold an array, which both constructors give it.
std::vector<uint8_t> BytesOf(const Ref<MatchAccessToken>& token)
{
    return std::vector<uint8_t>(token->m_Bytes.Get()->begin(), token->m_Bytes.Get()->end());
}

// Each test runs in a script domain of its own, because strings and records can only be made while
// one exists. The references are locals of the test bodies, so they are gone before TearDown shuts
// the runtime down.
class MatchRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Match record tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(MatchRecordsTest, ATokenFromTextThatIsNoBase64Is64ZeroBytes)
{
    const std::vector<uint8_t> zeros(64, 0);
    struct Case
    {
        const char* what;
        Ref<System::String> text;
    };
    // Each text fails for a different reason: no text at all, characters outside the Base64
    // alphabet, five characters where groups of four are needed, and padding in the first of two
    // groups. The last has a valid length of eight, so a check of the length alone would let it
    // through.
    const Case cases[] = {{"null", Ref<System::String>()}, {"not Base64", Text("not*base64!")}, {"bad length", Text("QUJD=")}, {"pad inside", Text("QQ==QUJD")}};
    for (const Case& c : cases)
    {
        Ref<MatchAccessToken> token = New<MatchAccessToken>(c.text);
        EXPECT_EQ(zeros, BytesOf(token)) << c.what;
        const std::string text = token->GetByteString()->ToUtf8();
        // 64 bytes encode to 88 characters: 21 groups of three bytes give 84, and the one byte
        // left over gives two more characters and "==".
        EXPECT_EQ(88u, text.size()) << c.what;
        EXPECT_TRUE(text.ends_with("==")) << text;
    }
    // The constructor without arguments gives the same 64 zero bytes as the fallback for
    // undecodable text.
    EXPECT_EQ(zeros, BytesOf(New<MatchAccessToken>()));
    EXPECT_TRUE(BytesOf(New<MatchAccessToken>(Text(""))).empty()) << "the empty text is Base64 of nothing";

    Ref<MatchAccessToken> original = New<MatchAccessToken>(Text("AAECKlKAPmvNULcHDZ5TKlEOGkXTQERMKGllFujeYo1gPKWwCAYqEkqnJuvoHR4uDTJoFnT0Rxx9PKh0CY6+Jb=="));
    ASSERT_EQ(64u, BytesOf(original).size());
    EXPECT_EQ(63, BytesOf(original)[63]);
    // The written text must be readable by the constructor again: same bytes, but in an array of
    // its own, so that changing one token can't change the other.
    Ref<MatchAccessToken> copy = New<MatchAccessToken>(original->GetByteString());
    EXPECT_EQ(BytesOf(original), BytesOf(copy));
    EXPECT_NE(original->m_Bytes.Get(), copy->m_Bytes.Get());
}

TEST_F(MatchRecordsTest, SetFailureClearsSuccessAndAppends)
{
    Ref<MatchCreateResponse> response = New<MatchCreateResponse>();
    response->success = true;
    // Nothing has set extendedInfo yet, so the first text must come out alone, with nothing in
    // front of it.
    response->SetFailure(Text("first"));
    EXPECT_FALSE(response->success);
    EXPECT_EQ("first", response->extendedInfo->ToUtf8());
    // The space belongs to the argument: SetFailure puts no separator between texts, so a caller
    // that wants one brings it along.
    response->SetFailure(Text(" then second"));
    EXPECT_EQ("first then second", response->extendedInfo->ToUtf8());
    // A null text adds nothing, and the texts gathered before it stay.
    response->SetFailure(Ref<System::String>());
    EXPECT_EQ("first then second", response->extendedInfo->ToUtf8());
}

TEST_F(MatchRecordsTest, ASnapshotMakesNewDirectConnectEntriesInOrder)
{
    Ref<MatchListEntry> entry = New<MatchListEntry>();
    entry->networkId = 77;
    entry->name = Text("arena");
    entry->attributes = New<NamedValues>();
    // The entry has no direct-connect list at this point. The snapshot still gets an empty list,
    // so its readers can count and loop without a null check.
    Ref<MatchSnapshot> bare = New<MatchSnapshot>(entry);
    ASSERT_NE(nullptr, bare->m_DirectConnectEntries.Get());
    EXPECT_EQ(0, bare->m_DirectConnectEntries->Count());
    // Unlike the direct-connect entries, the attributes are shared: a change made through the
    // entry's dictionary shows in the snapshot too.
    EXPECT_EQ(entry->attributes.Get(), bare->m_Attributes.Get()) << "the same dictionary";
    EXPECT_EQ(MatchNetworkId(77), bare->m_NetworkId);

    entry->directConnectEntries = New<MatchListEntry::DirectConnectList>();
    // Two different nodes, 4 and 9, with addresses ending in the same numbers, make a swapped
    // order or an entry copied twice show up below.
    for (int node : {4, 9})
    {
        Ref<MatchListEntryDirectConnect> direct = New<MatchListEntryDirectConnect>();
        direct->nodeId = MatchNodeId(node);
        direct->firstAddress = Text("10.0.0." + std::to_string(node));
        entry->directConnectEntries->Add(direct);
    }
    Ref<MatchSnapshot> snapshot = New<MatchSnapshot>(entry);
    ASSERT_EQ(2, snapshot->m_DirectConnectEntries->Count());
    for (int32_t i = 0; i < 2; ++i)
    {
        // The two entry types are unrelated classes, so both pointers are cast to their common
        // base before their identity is compared.
        EXPECT_NE(static_cast<ScriptRuntime::Object*>((*entry->directConnectEntries)[i].Get()),
                  static_cast<ScriptRuntime::Object*>((*snapshot->m_DirectConnectEntries)[i].Get()));
        EXPECT_EQ((*entry->directConnectEntries)[i]->nodeId, (*snapshot->m_DirectConnectEntries)[i]->m_NodeId);
        EXPECT_EQ((*entry->directConnectEntries)[i]->firstAddress->ToUtf8(), (*snapshot->m_DirectConnectEntries)[i]->m_FirstAddress->ToUtf8());
    }
    // A missing list is accepted, but a missing entry raises.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { New<MatchSnapshot>(Ref<MatchListEntry>()); }));
}

TEST_F(MatchRecordsTest, TextFormsShowNoSecretAndNeedTheDirectConnectList)
{
    Ref<MatchListEntry> entry = New<MatchListEntry>();
    // The text form reads the list's count without a null check of its own, so an entry without a
    // list raises here, although a snapshot can be made from the same entry. An empty list is
    // enough to make it work.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { entry->ToString(); }));
    entry->directConnectEntries = New<MatchListEntry::DirectConnectList>();
    EXPECT_NE(std::string::npos, entry->ToString()->ToUtf8().find("directConnectInfos.Count:0"));

    const std::string password = "hunter2-secret";
    const std::string token = "c2VjcmV0LXRva2VuLXRleHQ=";
    Ref<MatchCreateRequest> create = New<MatchCreateRequest>();
    create->m_Password = Text(password);
    create->m_AccessTokenText = Text(token);
    create->m_Name = Text("arena");
    Ref<MatchJoinRequest> join = New<MatchJoinRequest>();
    join->m_Password = Text(password);
    join->m_AccessTokenText = Text(token);
    Ref<MatchCreateResponse> created = New<MatchCreateResponse>();
    created->accessTokenText = Text(token);
    created->networkId = 0x1234;
    Ref<MatchJoinResponse> joined = New<MatchJoinResponse>();
    joined->accessTokenText = Text(token);
    // Made from the create reply, so the secret arrives here as decoded bytes and not as text; its
    // text form is held to the same rule.
    Ref<MatchConnectionInfo> info = New<MatchConnectionInfo>(created);

    // The order matters to the checks further down: index 0 is the create request and index 2 the
    // create reply.
    const std::vector<std::string> texts = {create->ToString()->ToUtf8(), join->ToString()->ToUtf8(), created->ToString()->ToUtf8(),
                                            joined->ToString()->ToUtf8(), info->ToString()->ToUtf8()};
    for (const std::string& text : texts)
    {
        EXPECT_EQ(std::string::npos, text.find(password)) << text;
        EXPECT_EQ(std::string::npos, text.find(token)) << text;
        // The start of the token is searched for as well, so that a text form showing a shortened
        // token fails too.
        EXPECT_EQ(std::string::npos, text.find("c2VjcmV0")) << text;
    }
    EXPECT_NE(std::string::npos, texts[0].find("NuvroEngine.Networking.Match.MatchCreateRequest")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("name:arena")) << texts[0];
    // The identifier is padded to the full 16 digits, so 0x1234 gets twelve zeros in front.
    EXPECT_NE(std::string::npos, texts[2].find("networkId:0x0000000000001234")) << texts[2];

    // Without a password the text says so, and differs from one with a password.
    Ref<MatchCreateRequest> open = New<MatchCreateRequest>();
    // Name and token are the same as in the first request, which leaves the password as the only
    // field set differently and so the only source of a difference in the text.
    open->m_Name = Text("arena");
    open->m_AccessTokenText = Text(token);
    EXPECT_NE(texts[0], open->ToString()->ToUtf8());
}

TEST_F(MatchRecordsTest, ConnectionInfoCopiesTheReplyAndDecodesItsToken)
{
    // The numeric fields get values that differ from one another, so a constructor that mixed up
    // two of them would fail.
    Ref<MatchJoinResponse> joined = New<MatchJoinResponse>();
    joined->address = Text("203.0.113.5");
    joined->port = 9000;
    joined->domain = 3;
    joined->networkId = 42;
    joined->nodeId = MatchNodeId(7);
    joined->relayFlag = true;
    joined->accessTokenText = Text("AQID");
    Ref<MatchConnectionInfo> info = New<MatchConnectionInfo>(joined);
    EXPECT_EQ("203.0.113.5", info->m_Address->ToUtf8());
    EXPECT_EQ(9000, info->m_Port);
    EXPECT_EQ(3, info->m_Domain);
    EXPECT_EQ(MatchNetworkId(42), info->m_NetworkId);
    EXPECT_EQ(MatchNodeId(7), info->m_NodeId);
    EXPECT_TRUE(info->m_RelayFlag);
    // Text that decodes keeps its own length: four characters give three bytes, with no filling up
    // to 64. The 64 zero bytes stand in only for text that can't be decoded.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), BytesOf(info->m_AccessToken));
    // The null reference is typed because the constructor is overloaded for the create and the
    // join reply; a bare null would not say which is meant.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { New<MatchConnectionInfo>(Ref<MatchJoinResponse>()); }));
}
} // namespace MatchRecordTests
