// The player connection's script side: handlers per message type registered with the
// engine once, peers told to a late handler, messages without handlers logged, the
// empty GUID refused, and waits that unregister on every way out.

#include "ScriptApi/CoreModule/Networking/PlayerConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/DebugBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "ScriptApi/CoreModule/Networking/TestConnectionNativeApi.h"

namespace ConnectionTests
{
using namespace NuvroEngine::Networking::PlayerConnection;

// The listener methods append here in the order they are called, so comparing the whole vector
// checks the order of calls as well as their content. It is shared by the tests and SetUp empties
// it.
std::vector<std::string> s_ConnectionHeard;
std::vector<int32_t> s_HideFlags;

// Handlers that write down what they hear. A message becomes one line of handler name, player id
// and byte values, so player 3 sending 7 and 9 to First gives "first 3 7 9". First and Second
// differ in that name alone, which lets a test tell apart two handlers of one message type.
class ConnectionListener : public ScriptRuntime::Object
{
public:
    void First(Ref<ConnectionMessageArgs> message) { Heard("first", message); }
    void Second(Ref<ConnectionMessageArgs> message) { Heard("second", message); }
    void Connected(int32_t playerId) { s_ConnectionHeard.push_back("connected " + std::to_string(playerId)); }
    void Disconnected(int32_t playerId) { s_ConnectionHeard.push_back("disconnected " + std::to_string(playerId)); }

private:
    static void Heard(const char* which, const Ref<ConnectionMessageArgs>& message)
    {
        std::string text = std::string(which) + " " + std::to_string(message->playerId);
        // Null data must be caught before the loop dereferences it. Such a line ends after the
        // player id, as in "second 4", and so would one for an empty array.
        if (message->data.Get() != nullptr)
            for (uint8_t byte : *message->data.Get())
                text += " " + std::to_string(byte);
        s_ConnectionHeard.push_back(text);
    }
};

// The engine's creation of a data object: bound, then constructed.
ScriptRuntime::Ref<ScriptRuntime::Object> CreateDataObject(ScriptRuntime::Object* type)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> made(ScriptRuntime::AllocateObject(ScriptRuntime::ClassFromTypeObject(type)));
    // The cached pointer is set before the constructor runs, so the constructor already sees a
    // bound object. There is no engine object here, so the script object's own address serves as
    // the non-null value.
    static_cast<NuvroEngine::Object*>(made.Get())->m_CachedPtr = made.Get();
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::RunConstructor(made.Get(), &exception);
    return made;
}
// Nothing is left to bind, because CreateDataObject has set the cached pointer itself.
void BindDataObject(ScriptRuntime::Object*) {}
// Keeps the flags in a list instead of applying them, so a test can check both their value and how
// often they were set.
void RecordHideFlags(ScriptRuntime::Object*, int32_t flags)
{
    s_HideFlags.push_back(flags);
}
} // namespace ConnectionTests

NUVRO_SCRIPT_CLASS(ConnectionTests::ConnectionListener, ScriptRuntime::Object, "Game.ConnectionTests.dll", "ConnectionTests", "ConnectionListener") {}

namespace
{
using namespace NuvroEngine::Networking::PlayerConnection;
using NuvroEngine::Networking::PlayerConnection::MessageHandler;
using ConnectionTests::ConnectionListener;
using ConnectionTests::s_ConnectionHeard;
using Heards = std::vector<std::string>;
using NuvroEngine::Networking::PlayerConnection::MessageHandler;

// Both ids are in lower case with hyphens, the form ToText writes, because tests compare them as
// text with the recorded calls. They differ in the last digit alone.
const char kFirstId[] = "4fa3c0de-0000-4000-8000-00000000000a";
const char kSecondId[] = "4fa3c0de-0000-4000-8000-00000000000b";

// Puts a recording native api behind PlayerConnection and answers the creation of data objects
// with the functions above. Tests then play the engine by calling the static callbacks and read
// the outcome from the two records, m_Native->calls and s_ConnectionHeard.
class PlayerConnectionTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterScriptLogInternalCalls();
        RegisterDebugBindingsInternalCalls();
        RegisterCoreBindingsInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &ConnectionTests::CreateDataObject);
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObject", &ConnectionTests::BindDataObject);
        ScriptRuntime::AddInternalCall("NuvroEngine.Object::set_hideFlags", &ConnectionTests::RecordHideFlags);
        m_Native = ScriptRuntime::New<TestConnectionNativeApi>();
        // The override is in place before a test first asks for the singleton, so calls made while
        // the singleton is set up go to the recorder too.
        PlayerConnection::SetNativeApiOverride(m_Native);
        m_Listener = ScriptRuntime::New<ConnectionListener>();
        s_ConnectionHeard.clear();
        ConnectionTests::s_HideFlags.clear();
    }
    void TearDown() override
    {
        // The override is static and would otherwise outlast the test. It and both references are
        // dropped before the base fixture shuts down, since they hold script objects.
        PlayerConnection::SetNativeApiOverride(nullptr);
        m_Native = nullptr;
        m_Listener = nullptr;
        ScriptHostTest::TearDown();
    }
    static System::Guid Id(const char* text) { return System::Guid::Parse(text); }
    // Hands over a message as the engine does, as an address and a size. The vector is a by-value
    // parameter, so the address is good until the callback returns and no longer.
    static void Deliver(const char* id, std::vector<uint8_t> bytes, uint64_t playerId)
    {
        PlayerConnection::MessageCallbackInternal(reinterpret_cast<intptr_t>(bytes.data()), bytes.size(), playerId, System::String::New(id));
    }

    Ref<TestConnectionNativeApi> m_Native;
    Ref<ConnectionListener> m_Listener;
};

TEST_F(PlayerConnectionTest, HandlersOfOneTypeRegisterWithTheEngineOnce)
{
    Ref<PlayerConnection> connection = PlayerConnection::Singleton();
    ASSERT_NE(nullptr, connection.Get());
    // The second call must find the first object. The single entry in the hide flags confirms that
    // creation ran once.
    EXPECT_EQ(connection.Get(), PlayerConnection::Singleton().Get());
    EXPECT_EQ(std::vector<int32_t>{61}, ConnectionTests::s_HideFlags);

    const MessageHandler first(m_Listener, &ConnectionListener::First);
    const MessageHandler second(m_Listener, &ConnectionListener::Second);
    connection->RegisterMessageHandler(Id(kFirstId), first);
    connection->RegisterMessageHandler(Id(kFirstId), second);
    // The second handler raises the subscriber count from 1 to 2 and adds no engine call.
    EXPECT_EQ(Heards{std::string("RegisterInternal ") + kFirstId}, m_Native->calls);
    Deliver(kFirstId, {7, 9}, 3);
    EXPECT_EQ((Heards{"first 3 7 9", "second 3 7 9"}), s_ConnectionHeard);

    // Both records are emptied so that the comparisons below see just what unregistering causes.
    m_Native->calls.clear();
    s_ConnectionHeard.clear();
    connection->UnregisterMessageHandler(Id(kFirstId), first);
    EXPECT_EQ(Heards{}, m_Native->calls) << "one subscriber is left";
    Deliver(kFirstId, {}, 4);
    EXPECT_EQ((Heards{"second 4"}), s_ConnectionHeard) << "no bytes arrive as no data";
    connection->UnregisterMessageHandler(Id(kFirstId), second);
    // The count falls from 1 to 0 here, and that is what tells the engine.
    EXPECT_EQ(Heards{std::string("UnregisterInternal ") + kFirstId}, m_Native->calls);

    // A message nobody subscribes to is logged and reaches no handler.
    s_ConnectionHeard.clear();
    LogCapture log;
    Deliver(kFirstId, {1}, 4);
    EXPECT_EQ(Heards{}, s_ConnectionHeard);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(PlayerConnectionTest, ALateConnectedHandlerHearsOfEveryPeerAtOnce)
{
    // The peers arrive before the test has asked for the singleton, yet their ids are found in it
    // below. Taking 5 before 2 shows that a late handler is told in connection order and not in
    // numeric order.
    PlayerConnection::ConnectedCallbackInternal(5);
    PlayerConnection::ConnectedCallbackInternal(2);
    Ref<PlayerConnection> connection = PlayerConnection::Singleton();
    connection->AddConnectedHandler(ConnectionHandler(m_Listener, &ConnectionListener::Connected));
    // Adding this handler replays nothing; it hears of later disconnects.
    connection->AddDisconnectedHandler(ConnectionHandler(m_Listener, &ConnectionListener::Disconnected));
    EXPECT_EQ((Heards{"connected 5", "connected 2"}), s_ConnectionHeard);
    PlayerConnection::ConnectedCallbackInternal(8);
    PlayerConnection::DisconnectedCallback(5);
    EXPECT_EQ((Heards{"connected 5", "connected 2", "connected 8", "disconnected 5"}), s_ConnectionHeard);
    // The ids were 5, 2, 8, and removing 5 leaves 2, 8 with their order kept, so index 0 now holds
    // 2.
    EXPECT_EQ(2, connection->m_ConnectedPlayerIds->Count());
    EXPECT_EQ(2, (*connection->m_ConnectedPlayerIds.Get())[0]);
}

TEST_F(PlayerConnectionTest, TheEmptyIdIsRefusedAndTheEnginesConnectionIsInert)
{
    Ref<PlayerConnection> connection = PlayerConnection::Singleton();
    const MessageHandler first(m_Listener, &ConnectionListener::First);
    const System::Guid empty = System::Guid::Empty();
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { connection->RegisterMessageHandler(empty, first); }));
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { connection->Send(empty, nullptr); }));
    // TrySend raises for the empty id as well; its false result is kept for a send that did not go
    // through.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { connection->TrySend(empty, nullptr); }));
    // The id is checked before the native api is reached, so three refused calls leave no trace in
    // the record.
    EXPECT_EQ(Heards{}, m_Native->calls);

    // Null data is accepted with a real id, and Send addresses the message to player id 0.
    connection->Send(Id(kSecondId), nullptr);
    EXPECT_EQ(Heards{std::string("SendMessage ") + kSecondId + " 0"}, m_Native->calls);

    // Clearing the override sends the same singleton back to the engine's own calls from the next
    // use on. The recorder would answer true to both questions below, so the two false results
    // show that the switch took effect.
    PlayerConnection::SetNativeApiOverride(nullptr);
    EXPECT_FALSE(connection->HasConnection());
    EXPECT_FALSE(connection->TrySend(Id(kSecondId), ScriptRuntime::NewArray<uint8_t>(2)));
    connection->OnEnable();
    // The repeated call checks that enabling an initialized connection again does no harm.
    connection->OnEnable();
    EXPECT_TRUE(connection->m_Initialized);
}

TEST_F(PlayerConnectionTest, AWaitUnregistersItsHandlerOnEveryWayOut)
{
    Ref<PlayerConnection> connection = PlayerConnection::Singleton();
    // With a timeout of 0 the wait ends before its first poll, but the handler has been registered
    // by then and must still be taken back.
    EXPECT_FALSE(connection->WaitForMessage(Id(kFirstId), 0));
    EXPECT_EQ((Heards{std::string("RegisterInternal ") + kFirstId, std::string("UnregisterInternal ") + kFirstId}), m_Native->calls) << "no poll";

    m_Native->calls.clear();
    // The message arrives from inside Poll, on the same thread, so the wait ends after one poll
    // and the 60000 ms are not used up.
    m_Native->onPoll = [] { Deliver(kFirstId, {1}, 1); };
    EXPECT_TRUE(connection->WaitForMessage(Id(kFirstId), 60000));
    EXPECT_EQ((Heards{std::string("RegisterInternal ") + kFirstId, "Poll", std::string("UnregisterInternal ") + kFirstId}), m_Native->calls);
    // Removing the last handler also takes the subscription out of the list, so repeated waits do
    // not make it grow.
    EXPECT_EQ(0, connection->m_Events->m_Subscriptions->Count());
    m_Native->onPoll = nullptr;
}

TEST(GuidText, ReadsBothFormsAndRefusesOthers)
{
    // One text to parse. The written field is what ToText must give back; it is null for a refused
    // text and is not read then.
    struct Case
    {
        const char* text;
        bool valid;
        const char* written;
    };
    // Accepted are 32 digits with or without hyphens, in either case, and the all-zero id; output
    // is always lower case with hyphens. Refused texts include one that is a digit short, one with
    // a plus in place of a hyphen and one with the letter g.
    const Case cases[] = {
        {"4fa3c0de-0000-4000-8000-00000000000a", true, "4fa3c0de-0000-4000-8000-00000000000a"},
        {"4FA3C0DE00004000800000000000000A", true, "4fa3c0de-0000-4000-8000-00000000000a"},
        {"00000000-0000-0000-0000-000000000000", true, "00000000-0000-0000-0000-000000000000"},
        {"4fa3c0de-0000-4000-8000-00000000000", false, nullptr},
        {"4fa3c0de+0000-4000-8000-00000000000a", false, nullptr},
        {"4fa3c0de-0000-4000-8000-00000000000g", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& test : cases)
    {
        System::Guid parsed;
        // The text is added to the failure message because the cases share this line.
        EXPECT_EQ(test.valid, System::Guid::TryParse(test.text, &parsed)) << test.text;
        if (test.valid)
        {
            EXPECT_EQ(test.written, parsed.ToText());
        }
    }
}
} // namespace
