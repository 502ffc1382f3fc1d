// Handler registration: user types below 32 are refused, a user type is replaced, a
// system type keeps its first handler, and a missing handler never removes one.

#include "ScriptApi/Networking/NetworkHandlerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NetworkHandlerTableTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Points at the running fixture's m_Heard, because the handlers are plain functions with no object
// to write to. It is null outside SetUp and TearDown, so they may be invoked only while a test
// runs.
std::vector<std::string>* s_Heard = nullptr;

// Leaves its letter and the message type, so type 50 is heard as "A 50"; the letter tells which
// handler ran and the position in the list tells when.
void HeardA(Ref<NetworkMessage> message)
{
    s_Heard->push_back("A " + std::to_string(message->msgType));
}
void HeardB(Ref<NetworkMessage> message)
{
    s_Heard->push_back("B " + std::to_string(message->msgType));
}

class NetworkHandlerTableTest : public NetworkingScriptTest
{
protected:
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        s_Heard = &m_Heard;
        m_Table = New<NetworkHandlerTable>();
        // Two separate callback objects, so comparing pointers from GetHandler shows which
        // registration the table holds.
        m_A = NetworkMessageCallback::Of(&HeardA, "HeardA");
        m_B = NetworkMessageCallback::Of(&HeardB, "HeardB");
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so the references are dropped by hand before the
        // base class tears down.
        m_Table = nullptr;
        m_A = nullptr;
        m_B = nullptr;
        s_Heard = nullptr;
        NetworkingScriptTest::TearDown();
    }

    std::vector<std::string> m_Heard;
    Ref<NetworkHandlerTable> m_Table;
    Ref<NetworkMessageCallback> m_A;
    Ref<NetworkMessageCallback> m_B;
};

TEST_F(NetworkHandlerTableTest, UserRegistrationsStartAtThirtyTwoAndReplace)
{
    EXPECT_EQ(nullptr, m_Table->GetHandler(31).Get()) << "an empty table";
    m_Table->RegisterHandler(31, m_A);
    EXPECT_EQ(nullptr, m_Table->GetHandler(31).Get());
    EXPECT_TRUE(LogHas(0, "31")) << LogText();
    // 31 and 32 lie on either side of kHighestSystemType: the first was refused with a log entry
    // naming it, the second is stored.
    m_Table->RegisterHandler(32, m_A);
    EXPECT_EQ(m_A.Get(), m_Table->GetHandler(32).Get());
    m_Table->RegisterHandler(100, m_A);
    m_Table->RegisterHandler(100, m_B);
    EXPECT_EQ(m_B.Get(), m_Table->GetHandler(100).Get());

    m_Table->RegisterHandler(40, m_A);
    // Drops the entry that the refusal of 31 left, so the count of one below belongs to the null
    // handler alone.
    m_Log.clear();
    m_Table->RegisterHandler(40, nullptr);
    EXPECT_EQ(m_A.Get(), m_Table->GetHandler(40).Get()) << "a missing handler removes nothing";
    EXPECT_EQ(1, CountLog("0: "));
    EXPECT_EQ(m_Table->GetHandlers().Get(), m_Table->GetHandlers().Get()) << "the table's own dictionary";
}

TEST_F(NetworkHandlerTableTest, SystemRegistrationsKeepTheFirstSilently)
{
    // Type 35 is open to user registrations too, so the system route is not limited to types below
    // 32; the rule that the first handler stays applies there as well.
    m_Table->RegisterSystemHandler(35, m_A);
    m_Table->RegisterSystemHandler(35, m_B);
    EXPECT_EQ(m_A.Get(), m_Table->GetHandler(35).Get());
    EXPECT_TRUE(m_Log.empty()) << "no error, and no debug entry at the default level: " << LogText();
    m_Table->RegisterSystemHandler(-5, m_B);
    EXPECT_EQ(m_B.Get(), m_Table->GetHandler(-5).Get());

    // The same repeated registration as above, now with debug entries enabled, so the kept handler
    // can be seen in the log.
    LogFilter::set_currentLogLevel(1);
    m_Table->RegisterSystemHandler(35, m_B);
    EXPECT_TRUE(LogHas(3, "HeardB")) << "the debug entry names the method: " << LogText();
    m_Table->RegisterSystemHandler(36, nullptr);
    EXPECT_TRUE(LogHas(0, "36"));
    EXPECT_EQ(nullptr, m_Table->GetHandler(36).Get());
}

TEST_F(NetworkHandlerTableTest, ACombinedCallbackCallsItsFunctionsInOrder)
{
    // B comes first, so the expected order can only come from the arguments of Combine.
    Ref<NetworkMessageCallback> both = NetworkMessageCallback::Combine(m_B, m_A);
    Ref<NetworkMessage> message = New<NetworkMessage>();
    message->msgType = 50;
    both->Invoke(message);
    EXPECT_EQ((std::vector<std::string>{"B 50", "A 50"}), m_Heard);
    // An empty function gives no callback at all, so a callback from Of has something to call.
    EXPECT_EQ(nullptr, NetworkMessageCallback::Of(NetworkMessageCallback::Function(), "none").Get());

    Ref<NetworkReader> reader = New<NetworkReader>(Bytes({7}));
    message->reader = reader;
    // Both references name one record, so the reader set through the first is the one ReadMessage
    // uses.
    Ref<NetworkMessage> copy = message;
    EXPECT_EQ(7, copy->ReadMessage<IntegerMessage>()->value);
}
} // namespace NetworkHandlerTableTests
