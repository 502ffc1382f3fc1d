// The service's JSON answers read into the reply records by the engine's JSON reader: the
// identifiers, the token text, and a listing's entries with their direct-connect lists.

#include "ScriptApi/NetworkingModule/MatchRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

namespace MatchRepliesJsonTests
{
using namespace NuvroEngine::Networking::Match;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Runs the real JSON reader on script objects. The base fixture is set up first, then the
// assemblies are named, and the JSON handlers and internal calls are registered before a test
// reads anything.
class MatchRepliesJsonTest : public ScriptTransferTest
{
protected:
    void SetUp() override
    {
        ScriptTransferTest::SetUp();
        // The module's image is one of the player's assemblies, as in the player.
        MakeManager({"NuvroEngine.dll", NovaTestClasses::kCoreImage, NovaTestClasses::kGameImage, "NuvroEngine.NetworkingModule.dll"}, {0, 2, 0, 2});
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
    }
    // Makes the reply first and then has the JSON written over it, the same way the request
    // coroutine fills its response. The reader gets it as a plain object, so the fields to fill
    // must come from the object's own class and not from the template argument.
    template<typename Reply>
    Ref<Reply> Read(const std::string& json)
    {
        Ref<Reply> reply = New<Reply>();
        NuvroEngine::JsonUtility::FromJsonOverwrite(System::String::New(json), Ref<ScriptRuntime::Object>(reply.Get()));
        return reply;
    }
};

TEST_F(MatchRepliesJsonTest, ACreateAnswerFillsItsIdentifiersAndToken)
{
    // The network identifier is larger than 32 bits can hold (about 4.29 billion), so a reader
    // that went through a 32-bit number would lose its upper part. The node identifier checks that
    // a plain number lands in a 16-bit enumeration.
    Ref<MatchCreateResponse> reply = Read<MatchCreateResponse>(
        R"({"success":true,"extendedInfo":"","address":"203.0.113.4","port":9001,"domain":2,"networkId":12345678901234,)"
        R"("accessTokenText":"AQID","nodeId":7,"relayFlag":true})");
    EXPECT_TRUE(reply->success);
    EXPECT_EQ("203.0.113.4", System::String::Utf8Of(reply->address.Get()));
    EXPECT_EQ(9001, reply->port);
    EXPECT_EQ(2, reply->domain);
    EXPECT_EQ(12345678901234ull, reply->networkId);
    EXPECT_EQ(MatchNodeId(7), reply->nodeId);
    EXPECT_TRUE(reply->relayFlag);
    EXPECT_EQ("AQID", System::String::Utf8Of(reply->accessTokenText.Get()));
}

TEST_F(MatchRepliesJsonTest, AListingFillsItsEntriesInOrder)
{
    // The first entry nests a list within the list; the second leaves out most keys, which must
    // neither fail the reading nor disturb the entry before it.
    Ref<MatchListResponse> reply = Read<MatchListResponse>(
        R"({"success":true,"matches":[{"networkId":11,"name":"arena","intValue1":3,"nodeId":1,)"
        R"("directConnectEntries":[{"nodeId":1,"firstAddress":"10.0.0.1","hostPriority":4}]},{"networkId":12,"name":"den"}]})");
    EXPECT_TRUE(reply->success);
    // The assertions on pointers and counts end the test at once, so the lines after them never
    // index a list that is missing or too short.
    ASSERT_NE(nullptr, reply->matches.Get());
    ASSERT_EQ(2, reply->matches->Count());
    Ref<MatchListEntry> first = (*reply->matches)[0];
    EXPECT_EQ(11u, first->networkId);
    EXPECT_EQ("arena", System::String::Utf8Of(first->name.Get()));
    EXPECT_EQ(3, first->intValue1);
    ASSERT_NE(nullptr, first->directConnectEntries.Get());
    ASSERT_EQ(1, first->directConnectEntries->Count());
    EXPECT_EQ("10.0.0.1", System::String::Utf8Of((*first->directConnectEntries)[0]->firstAddress.Get()));
    EXPECT_EQ(MatchHostPriority(4), (*first->directConnectEntries)[0]->hostPriority);
    EXPECT_EQ(12u, (*reply->matches)[1]->networkId);
    // An entry read from JSON can go straight into a snapshot, where its plain number becomes the
    // typed identifier.
    EXPECT_EQ(MatchNetworkId(11), New<MatchSnapshot>(first)->m_NetworkId);
}
} // namespace MatchRepliesJsonTests
