// The matchmaking client over the web module's scripted connection: what each request
// posts (fields in order, the token of a network or 64 zero bytes), what the callbacks
// get for good, failed and unreadable answers, the tokens kept for created networks, the
// https-only address, the install's source id, and the operations as scripts call them
// by name with delegate objects. The JSON reader is a fake that fills
// the reply the test names by its body.

#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequestAsyncOperation.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace MatchmakerClientTests
{
using namespace NuvroEngine::Networking::Match;
using ScriptRuntime::New;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using Texts = std::vector<std::string>;

// Scripted answers are registered under this address plus "/match/v3/" and the operation's path,
// so SetUp has to give the client the same base before a test sends anything.
constexpr char kBase[] = "https://mm.test";
// Base64 of 64 zero bytes.
const std::string kEmptyToken = std::string(86, 'A') + "==";

// The text of a token of 64 bytes of one value.
std::string TokenText(uint8_t fill)
{
    // 64 bytes are 21 groups of three and one byte over, so the text has 84 + 2 characters and two
    // '=' signs, 88 in all. A fill of 0 would give kEmptyToken, which is why the tests pass other
    // values when a stored token must be told from none.
    const std::vector<uint8_t> bytes(64, fill);
    return ScriptRuntime::EncodeBase64(bytes);
}

// What the last callback was given. A call count is kept beside the result because success is
// false by default: without the count, a callback that never ran would look like a reported
// failure.
struct Heard
{
    bool success = false;
    std::string info;
    Ref<MatchConnectionInfo> connection;
    Ref<SnapshotList> snapshots;
    int calls = 0;
};

// Holds a client whose engine calls are answered by fakes. A test scripts an answer, starts an
// operation, which leaves its coroutine in m_Routine, and then calls Finish, which carries the
// request out and lets the callback write to s_Heard.
class MatchmakerClientTest : public WebRequestScriptTest
{
protected:
    void SetUp() override
    {
        WebRequestScriptTest::SetUp();
        // s_Heard is static and outlives the fixture object, so it is cleared here and again in
        // TearDown.
        s_Heard = Heard();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The platform is read from the member at the time of the call, so a test can change
        // m_Platform after SetUp and the next operation sees the new value.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; });
        m_Fakes->Add<Ref<System::String>()>("NuvroEngine.Application::get_cloudProjectId()", [] { return System::String::New("project-7"); });
        // A missing key gives back the fallback object itself, so code that asks for a preference
        // can tell "not stored" by the default it passed.
        m_Fakes->Add<Ref<Object>(Object*, Object*)>("NuvroEngine.PlayerPrefs::GetString(System.String,System.String)", [this](Object* key, Object* fallback) {
            auto found = m_Preferences.find(static_cast<System::String*>(key)->ToUtf8());
            return found != m_Preferences.end() ? Ref<Object>(System::String::New(found->second).Get()) : Ref<Object>(fallback);
        });
        m_Fakes->Add<bool(Object*, Object*)>("NuvroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", [this](Object* key, Object* value) {
            m_Preferences[static_cast<System::String*>(key)->ToUtf8()] = static_cast<System::String*>(value)->ToUtf8();
            return true;
        });
        m_Fakes->Add<void()>("NuvroEngine.PlayerPrefs::Save()");
        m_Fakes->Add<bool(Object*)>("NuvroEngine.NovaBehaviour::IsObjectNovaBehaviour(NuvroEngine.Object)", [](Object*) { return true; }).Static();
        // The coroutine is stored and not stepped, so an operation returns before its request has
        // run. Just one is held: a test that starts a second must finish the first before that, or
        // it is lost.
        m_Fakes->Add<Ref<Object>(Object*, Object*)>("NuvroEngine.NovaBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
                                                      [this](Object*, Object* routine) {
                                                          m_Routine = ScriptRuntime::IEnumerator(static_cast<ScriptRuntime::Enumerator*>(routine));
                                                          return Ref<Object>();
                                                      });
        // The whole response body is the key into m_Replies. A body without an entry raises the
        // ArgumentException that unreadable JSON would give, and the failure test relies on
        // exactly this message.
        m_Fakes->Add<Object*(Object*, Object*, Object*)>("NuvroEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)",
                                                          [this](Object* json, Object* target, Object*) {
                                                              const std::string text = static_cast<System::String*>(json)->ToUtf8();
                                                              auto reader = m_Replies.find(text);
                                                              if (reader == m_Replies.end())
                                                                  ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "JSON parse error: Invalid value.");
                                                              reader->second(target);
                                                              return target;
                                                          });
        m_Client = New<MatchmakerClient>();
        // Gives the client a non-null native pointer. The behaviour fakes above ignore the object
        // they are called on, so the integer behind it is not read by them.
        m_Client->m_CachedPtr = &m_Native;
        // Comes after the fakes and the client are in place; kBase begins with https, as the
        // setter demands.
        m_Client->set_baseUri(Text(kBase));
    }
    void TearDown() override
    {
        // Script references are let go first, while the fakes and the runtime of the base fixture
        // still exist; the base TearDown runs last for the same reason.
        m_Routine = nullptr;
        m_Client = nullptr;
        s_Heard = Heard();
        // The token table is static as well. Dropping it keeps the tokens of one test out of the
        // next, where several tests expect a count of 0.
        MatchUtility::s_AccessTokens = nullptr;
        m_Fakes.reset();
        WebRequestScriptTest::TearDown();
    }
    // Steps the started reply coroutine to its end, playing the connection while it waits.
    void Finish() { FinishOver(&m_Connection); }
    // Takes the coroutine through its two steps: the first yields the web operation, then the
    // request is run to its end, and the second step reads the answer and calls the callback. A
    // failed ASSERT leaves this helper alone, so the calling test still goes on to its own checks.
    void FinishOver(TestWebConnection* connection)
    {
        ASSERT_NE(nullptr, m_Routine.Get()) << "a coroutine was started";
        ASSERT_TRUE(m_Routine->MoveNext());
        Ref<NuvroEngine::Networking::NuvroWebRequestAsyncOperation> operation =
            ScriptRuntime::StaticRefCast<NuvroEngine::Networking::NuvroWebRequestAsyncOperation>(m_Routine->get_Current());
        ASSERT_NE(nullptr, operation.Get());
        Ref<NuvroEngine::Networking::NuvroWebRequest> request = operation->webRequest();
        // With a scripted connection the request is played against it. The loopback test passes
        // null, and the request then goes over the connection that fixture installed.
        ASSERT_TRUE(m_Environment.Run(&Native(request), connection));
        ASSERT_TRUE(request->isDone());
        // The local references go before the last step, so that the coroutine finishes without
        // this helper still holding its request and operation.
        request = nullptr;
        operation = nullptr;
        // False means the coroutine yields exactly once. The callback runs inside this step, so
        // s_Heard is filled when it returns.
        EXPECT_FALSE(m_Routine->MoveNext());
        // Cleared so that the next Finish fails if no new coroutine was started, and so that a
        // later null check proves that nothing was begun.
        m_Routine = nullptr;
    }
    // The posted form's fields, "name=value" each, in order.
    Texts PostedFields(size_t exchange = 0)
    {
        // Exchanges pile up over a test: 0 is the first request sent, 1 the second. An index past
        // the end gives a marker text, so the caller's comparison fails with something readable.
        const std::vector<TestWebConnection::Exchange> exchanges = m_Connection.Exchanges();
        if (exchange >= exchanges.size())
            return {"no exchange"};
        Texts fields;
        std::string body = exchanges[exchange].body;
        size_t start = 0;
        // The comparison includes body.size() so that an empty body gives one empty field. For
        // "a=1&b=2", of length 7, the pieces are 0 to 3 and 4 to 7; start then becomes 8 and the
        // loop ends.
        while (start <= body.size())
        {
            size_t end = body.find('&', start);
            if (end == std::string::npos)
                end = body.size();
            // Unescaping comes after the split: an escaped '&' inside a value must not divide it.
            // It also brings back the '=', '+' and '/' of Base64 tokens for direct comparison.
            fields.push_back(NuvroEngine::Networking::NuvroWebRequest::UnescapeUrlText(Text(body.substr(start, end - start)))->ToUtf8());
            start = end + 1;
        }
        return fields;
    }
    static ConnectionInfoCallback ConnectionCallback()
    {
        // Each call replaces the earlier result but adds to the count, so a test that expects one
        // call per request resets s_Heard before the next one.
        return ConnectionInfoCallback([](bool success, Ref<System::String> info, Ref<MatchConnectionInfo> connection) {
            s_Heard.success = success;
            s_Heard.info = System::String::Utf8Of(info.Get());
            s_Heard.connection = connection;
            ++s_Heard.calls;
        });
    }
    static MatchBasicCallback BasicCallback()
    {
        return MatchBasicCallback([](bool success, Ref<System::String> info) {
            s_Heard.success = success;
            s_Heard.info = System::String::Utf8Of(info.Get());
            ++s_Heard.calls;
        });
    }
    static SnapshotListCallback ListCallback()
    {
        // The list is kept by reference, so a test can look into it after the coroutine has ended.
        return SnapshotListCallback([](bool success, Ref<System::String> info, Ref<SnapshotList> snapshots) {
            s_Heard.success = success;
            s_Heard.info = System::String::Utf8Of(info.Get());
            s_Heard.snapshots = snapshots;
            ++s_Heard.calls;
        });
    }
    // A create reply for the network with the token text.
    void ScriptCreateReply(const std::string& body, bool success, uint64_t network, const std::string& token)
    {
        // The body does double duty: it is what the connection answers and the key under which the
        // reader finds its reply, so each differing reply needs a body text of its own.
        m_Connection.Script(std::string(kBase) + "/match/v3/create", Body(body));
        // Captures copies because the function runs later, when Finish steps the coroutine, and
        // the caller's temporary strings are gone by then.
        m_Replies[body] = [=](Object* target) {
            auto* reply = static_cast<MatchCreateResponse*>(target);
            reply->success = success;
            reply->networkId = network;
            reply->accessTokenText = System::String::New(token);
            reply->address = System::String::New("203.0.113.9");
            reply->port = 4000;
        };
    }
    Ref<ScriptRuntime::Object> CreateMatch()
    {
        // The trailing 1200 and 3 are the score and the domain; the first test checks that they
        // are posted as "eloScore=1200" and "domain=3". A null result means that no coroutine was
        // started.
        return Ref<ScriptRuntime::Object>(
            m_Client->CreateMatch(Text("arena"), 4, true, Text("pw"), Text("1.2.3.4:5"), Text("10.0.0.2:5"), 1200, 3, ConnectionCallback()).Get());
    }

    // Static so that the callbacks, which capture nothing, can write to it.
    inline static Heard s_Heard;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Plays the saved preferences of one install; clearing it is how a test becomes another
    // install.
    std::map<std::string, std::string> m_Preferences;
    std::map<std::string, std::function<void(Object*)>> m_Replies;
    int32_t m_Platform = 8;
    int m_Native = 0;
    Ref<MatchmakerClient> m_Client;
    ScriptRuntime::IEnumerator m_Routine;
};

TEST_F(MatchmakerClientTest, ACreatePostsItsFieldsInOrderAndKeepsTheToken)
{
    const std::string token = TokenText(0xB1);
    ScriptCreateReply("{create 1}", true, 77, token);
    CreateMatch();
    Finish();
    const Texts fields = PostedFields();
    // The count is checked before the indexing and the slice below, because begin() + 3 on a
    // shorter list would run past its end.
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ("version=3", fields[0]) << "the version comes first";
    EXPECT_EQ("projectId=project-7", fields[1]);
    EXPECT_TRUE(fields[2].starts_with("sourceId=")) << fields[2];
    // The source id is random, so just its prefix is checked above. The rest is compared as one
    // list, which fixes the order and also catches an extra field. A create belongs to no network
    // yet and sends "0" as its token, and booleans are posted as "True" or "False".
    EXPECT_EQ((Texts{"accessTokenString=0", "domain=3", "name=arena", "size=4", "advertise=True", "password=pw", "publicAddress=1.2.3.4:5",
                     "privateAddress=10.0.0.2:5", "eloScore=1200"}),
              Texts(fields.begin() + 3, fields.end()));
    EXPECT_EQ("POST", m_Connection.Exchanges()[0].method);

    EXPECT_EQ(1, s_Heard.calls);
    EXPECT_TRUE(s_Heard.success);
    ASSERT_NE(nullptr, s_Heard.connection.Get());
    EXPECT_EQ(MatchNetworkId(77), s_Heard.connection->m_NetworkId);
    EXPECT_EQ(4000, s_Heard.connection->m_Port);
    // The token went from text to bytes and back, so equal text shows that nothing was lost on the
    // way.
    EXPECT_EQ(token, MatchUtility::GetAccessTokenForNetwork(MatchNetworkId(77))->GetByteString()->ToUtf8());

    // A second create of the network replaces the token; a failed one stores nothing.
    const std::string second = TokenText(0xC2);
    ScriptCreateReply("{create 2}", true, 77, second);
    CreateMatch();
    Finish();
    EXPECT_EQ(second, MatchUtility::GetAccessTokenForNetwork(MatchNetworkId(77))->GetByteString()->ToUtf8());
    // This reply carries a well-formed token for network 78 but reports failure, so it is the
    // success flag that must keep the token out of the table.
    ScriptCreateReply("{create 3}", false, 78, second);
    CreateMatch();
    Finish();
    EXPECT_FALSE(s_Heard.success);
    ASSERT_NE(nullptr, s_Heard.connection.Get()) << "a failed reply still gives its connection details";
    EXPECT_EQ(MatchNetworkId(78), s_Heard.connection->m_NetworkId);
    EXPECT_EQ(kEmptyToken, MatchUtility::GetAccessTokenForNetwork(MatchNetworkId(78))->GetByteString()->ToUtf8());
    // One entry, for network 77. Since the count comes after the lookup of 78, it also shows that
    // asking for an unknown network adds nothing.
    EXPECT_EQ(1, MatchUtility::Tokens()->Count());
}

TEST_F(MatchmakerClientTest, RequestsForAnUnknownNetworkSendTheEmptyToken)
{
    m_Connection.Script(std::string(kBase) + "/match/v3/destroy", Body("{ok}"));
    // The cast goes to the response type the replies share, so the same function serves the
    // destroy and the attributes answers of this test.
    m_Replies["{ok}"] = [](Object* target) { static_cast<MatchResponse*>(target)->success = true; };
    m_Client->DestroyMatch(MatchNetworkId(5), 2, BasicCallback());
    Finish();
    const Texts fields = PostedFields();
    // Six fields: version, project, source, token, domain and network. The token is at index 3, as
    // in the other requests.
    ASSERT_EQ(6u, fields.size()) << testing::PrintToString(fields);
    EXPECT_EQ("accessTokenString=" + kEmptyToken, fields[3]);
    EXPECT_EQ((Texts{"domain=2", "networkID=5"}), Texts(fields.begin() + 4, fields.end()));
    EXPECT_TRUE(s_Heard.success);

    // With a stored token, its text goes instead.
    const std::string token = TokenText(0xD3);
    MatchUtility::SetAccessTokenForNetwork(MatchNetworkId(6), New<MatchAccessToken>(Text(token)));
    m_Connection.Script(std::string(kBase) + "/match/v3/attributes", Body("{ok}"));
    m_Client->SetMatchAttributes(MatchNetworkId(6), false, 2, BasicCallback());
    Finish();
    // Index 1, since the destroy request above is exchange 0 of the same connection.
    const Texts attributes = PostedFields(1);
    ASSERT_EQ(7u, attributes.size());
    EXPECT_EQ("accessTokenString=" + token, attributes[3]);
    // The slice starts at 5 and leaves out the domain at index 4; the network and the flag are the
    // two fields that remain of the seven.
    EXPECT_EQ((Texts{"networkID=6", "isListed=False"}), Texts(attributes.begin() + 5, attributes.end()));
}

TEST_F(MatchmakerClientTest, FailedAndUnreadableAnswersReachTheCallbackAsFailures)
{
    struct Case
    {
        const char* what;
        int64_t status;
        const char* body;
        std::vector<const char*> infoHolds;
    };
    // The first case fails in the transfer, and its text must hold both the status and the
    // server's body. The second arrives with status 200 and fails when the reader raises, which
    // must end as a callback and not as an exception out of the coroutine.
    const Case cases[] = {
        {"HTTP error", 503, "service down", {"503", "service down"}},
        {"bad JSON", 200, "<html>", {"JSON parse error: Invalid value."}},
    };
    for (const Case& c : cases)
    {
        TestWebConnection::Response response = Body(c.body);
        response.status = c.status;
        m_Connection.Script(std::string(kBase) + "/match/v3/join", response);
        s_Heard = Heard();
        m_Client->JoinMatch(MatchNetworkId(9), Text("pw"), Text("a"), Text("b"), 0, 0, ConnectionCallback());
        Finish();
        EXPECT_EQ(1, s_Heard.calls) << c.what;
        EXPECT_FALSE(s_Heard.success) << c.what;
        for (const char* expected : c.infoHolds)
            EXPECT_NE(std::string::npos, s_Heard.info.find(expected)) << c.what << ": " << s_Heard.info;
        // A join can bring a token too, so a failed one must leave the table empty.
        EXPECT_EQ(0, MatchUtility::Tokens()->Count()) << c.what;
    }
}

TEST_F(MatchmakerClientTest, AListReplyWithoutItsListFailsInsteadOfRaising)
{
    m_Connection.Script(std::string(kBase) + "/match/v3/list", Body("{no list}"));
    m_Replies["{no list}"] = [](Object* target) {
        auto* reply = static_cast<MatchListResponse*>(target);
        reply->success = true;
        // A reply comes with an empty list already made, as the second half of this test shows by
        // adding to it. The null has to be set by hand to act out an answer whose list is missing.
        reply->matches = nullptr;
    };
    m_Client->ListMatches(0, 20, Text(""), false, 0, 0, ListCallback());
    Finish();
    EXPECT_EQ(1, s_Heard.calls);
    EXPECT_FALSE(s_Heard.success);
    EXPECT_FALSE(s_Heard.info.empty());
    // A failed listing still gives the caller a list that is empty and not null, so script code
    // may read its count without a check.
    ASSERT_NE(nullptr, s_Heard.snapshots.Get());
    EXPECT_EQ(0, s_Heard.snapshots->Count());

    m_Connection.Script(std::string(kBase) + "/match/v3/list", Body("{two}"));
    m_Replies["{two}"] = [](Object* target) {
        auto* reply = static_cast<MatchListResponse*>(target);
        reply->success = true;
        for (uint64_t network : {11u, 12u})
        {
            Ref<MatchListEntry> entry = New<MatchListEntry>();
            entry->networkId = network;
            reply->matches->Add(entry);
        }
    };
    m_Client->ListMatches(1, 20, Text("ar"), true, 5, 0, ListCallback());
    Finish();
    EXPECT_TRUE(s_Heard.success);
    ASSERT_EQ(2, s_Heard.snapshots->Count());
    // The snapshots keep the order of the reply's entries.
    EXPECT_EQ(MatchNetworkId(11), (*s_Heard.snapshots)[0]->m_NetworkId);
    EXPECT_EQ(MatchNetworkId(12), (*s_Heard.snapshots)[1]->m_NetworkId);
    const Texts fields = PostedFields(1);
    ASSERT_EQ(10u, fields.size()) << testing::PrintToString(fields);
    EXPECT_EQ("accessTokenString=0", fields[3]);
    // The arguments 1 and 20 are page number and page size, but the size is posted first. Five
    // common fields come before these, which makes ten.
    EXPECT_EQ((Texts{"pageSize=20", "pageNum=1", "nameFilter=ar", "filterOutPrivateMatches=True", "eloScore=5"}), Texts(fields.begin() + 5, fields.end()));
}

TEST_F(MatchmakerClientTest, NothingIsSentWithoutACallbackOrOnTheUnsupportedPlatform)
{
    // A missing callback gives a null result and no exception, for both kinds of callback tried
    // here.
    EXPECT_EQ(nullptr, m_Client->CreateMatch(Text("a"), 2, true, Text(""), Text(""), Text(""), 0, 0, ConnectionInfoCallback()).Get());
    EXPECT_EQ(nullptr, m_Client->DestroyMatch(MatchNetworkId(1), 0, MatchBasicCallback()).Get());
    // From here on the callbacks are valid, so the platform alone makes the operations decline.
    m_Platform = kPlatformWithoutMatchmaking;
    EXPECT_EQ(nullptr, CreateMatch().Get());
    EXPECT_EQ(nullptr, m_Client->ListMatches(0, 20, Text(""), false, 0, 0, ListCallback()).Get());
    EXPECT_EQ(nullptr, m_Routine.Get());
    EXPECT_EQ(0u, m_Connection.CountExchanges());
}

// Each operation found by its name and parameter count, called with a delegate object as
// a script passes one: the request goes out and the callback runs on the calling thread,
// inside the coroutine's step.
TEST_F(MatchmakerClientTest, TheOperationsCalledByNameTakeDelegateObjectsAndCallBackOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // Static for the same reason as s_Heard: the callbacks below capture nothing. It is reset
    // before each case so that an old thread id cannot pass for a new one.
    static std::thread::id s_CalledOn;
    Ref<Object> connectionCallback(ScriptRuntime::BoxDelegate(ConnectionInfoCallback([](bool success, Ref<System::String>, Ref<MatchConnectionInfo> connection) {
        s_CalledOn = std::this_thread::get_id();
        s_Heard.success = success;
        s_Heard.connection = connection;
        ++s_Heard.calls;
    })));
    Ref<Object> basicCallback(ScriptRuntime::BoxDelegate(MatchBasicCallback([](bool success, Ref<System::String>) {
        s_CalledOn = std::this_thread::get_id();
        s_Heard.success = success;
        ++s_Heard.calls;
    })));
    Ref<Object> listCallback(ScriptRuntime::BoxDelegate(SnapshotListCallback([](bool success, Ref<System::String>, Ref<SnapshotList> snapshots) {
        s_CalledOn = std::this_thread::get_id();
        s_Heard.success = success;
        s_Heard.snapshots = snapshots;
        ++s_Heard.calls;
    })));
    // One body serves all operations. Only the success flag is set, so the other fields of each
    // reply keep the values they were made with.
    m_Replies["{ok}"] = [](Object* target) { static_cast<MatchResponse*>(target)->success = true; };

    Ref<System::String> name = Text("arena");
    Ref<System::String> password = Text("pw");
    Ref<System::String> address = Text("1.2.3.4:5");
    // Invoke takes an array of pointers: a value goes by the address of its variable, an object as
    // its own pointer. These locals must therefore live until the last case has run.
    uint32_t size = 4;
    bool yes = true;
    int32_t number = 1;
    MatchNetworkId network = MatchNetworkId(21);
    MatchNodeId node = MatchNodeId(3);
    Ref<MatchCreateRequest> create = New<MatchCreateRequest>();
    create->m_Name = name;
    create->m_Password = password;
    create->m_FirstClientAddress = address;
    create->m_SecondClientAddress = address;
    Ref<MatchJoinRequest> join = New<MatchJoinRequest>();
    join->m_NetworkId = network;
    join->m_Password = password;
    join->m_FirstClientAddress = address;
    join->m_SecondClientAddress = address;
    Ref<MatchDestroyRequest> destroy = New<MatchDestroyRequest>();
    destroy->m_NetworkId = network;
    Ref<MatchDropConnectionRequest> drop = New<MatchDropConnectionRequest>();
    drop->m_NetworkId = network;
    drop->m_NodeId = node;
    Ref<MatchListRequest> list = New<MatchListRequest>();
    list->m_NameFilter = name;
    Ref<MatchSetAttributesRequest> attributes = New<MatchSetAttributesRequest>();
    attributes->m_NetworkId = network;

    struct Case
    {
        const char* method;
        const char* path;
        std::vector<void*> arguments;
    };
    // Each operation appears twice, once with its values spread out and once with a request
    // object. The parameter count picks the overload: CreateMatch has 9 in the first form and 2 in
    // the second.
    const Case cases[] = {
        {"CreateMatch", "create", {name.Get(), &size, &yes, password.Get(), address.Get(), address.Get(), &number, &number, connectionCallback.Get()}},
        {"CreateMatch", "create", {create.Get(), connectionCallback.Get()}},
        {"JoinMatch", "join", {&network, password.Get(), address.Get(), address.Get(), &number, &number, connectionCallback.Get()}},
        {"JoinMatch", "join", {join.Get(), connectionCallback.Get()}},
        {"DestroyMatch", "destroy", {&network, &number, basicCallback.Get()}},
        {"DestroyMatch", "destroy", {destroy.Get(), basicCallback.Get()}},
        {"DropConnection", "drop-connection", {&network, &node, &number, basicCallback.Get()}},
        {"DropConnection", "drop-connection", {drop.Get(), basicCallback.Get()}},
        {"ListMatches", "list", {&number, &number, name.Get(), &yes, &number, &number, listCallback.Get()}},
        {"ListMatches", "list", {list.Get(), listCallback.Get()}},
        {"SetMatchAttributes", "attributes", {&network, &yes, &number, basicCallback.Get()}},
        {"SetMatchAttributes", "attributes", {attributes.Get(), basicCallback.Get()}},
    };
    size_t exchanges = 0;
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.method) + " of " + std::to_string(c.arguments.size()) + " parameters";
        const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<MatchmakerClient>(), c.method, int(c.arguments.size()));
        ASSERT_NE(nullptr, method) << what;
        m_Connection.Script(std::string(kBase) + "/match/v3/" + c.path, Body("{ok}"));
        s_Heard = Heard();
        s_CalledOn = std::thread::id();
        // A copy, because the case is const and Invoke wants a pointer to changeable entries.
        std::vector<void*> arguments = c.arguments;
        Object* exception = nullptr;
        Ref<Object> result(ScriptRuntime::Invoke(method, m_Client.Get(), arguments.data(), &exception));
        ASSERT_EQ(nullptr, exception) << what;
        EXPECT_EQ(0, s_Heard.calls) << what << ": the callback waits for the answer";
        Finish();
        // Exactly one more exchange per case: a request that was sent twice, or not at all, shows
        // here.
        EXPECT_EQ(++exchanges, m_Connection.CountExchanges()) << what;
        EXPECT_EQ(1, s_Heard.calls) << what;
        EXPECT_TRUE(s_Heard.success) << what;
        EXPECT_EQ(mainThread, s_CalledOn) << what;
    }

    // A null delegate object sends nothing; an object of another callback type is refused.
    for (Object* callback : {static_cast<Object*>(nullptr), listCallback.Get()})
    {
        void* arguments[] = {&network, &number, callback};
        Object* exception = nullptr;
        ScriptRuntime::Invoke(ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<MatchmakerClient>(), "DestroyMatch", 3), m_Client.Get(), arguments, &exception);
        EXPECT_EQ(callback == nullptr ? "" : "System.InvalidCastException",
                  exception != nullptr ? ScriptRuntime::GetObjectClass(exception)->FullName() : std::string());
    }
    // The last Finish cleared m_Routine, so null here proves that neither of the two calls started
    // a coroutine.
    EXPECT_EQ(nullptr, m_Routine.Get());
    EXPECT_EQ(exchanges, m_Connection.CountExchanges());
}

TEST_F(MatchmakerClientTest, OnlyAnHttpsAddressIsTaken)
{
    // The refused texts cover plain http, another scheme, no scheme and the empty string.
    for (const char* refused : {"http://mm.test", "ftp://mm.test", "mm.test/match", ""})
        EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Client->set_baseUri(Text(refused)); })) << refused;
    // A refused address must leave the earlier one in force.
    EXPECT_EQ(std::string(kBase), m_Client->baseUri()->ToUtf8());
    EXPECT_EQ(std::string(kDefaultMatchmakingAddress).rfind("https://", 0), 0u);
}

TEST_F(MatchmakerClientTest, TheSourceIdIsRandomPerInstallAndKept)
{
    // The first call finds no preference, makes an id and stores it; the second must read the same
    // one back.
    const MatchSourceId first = MatchUtility::GetSourceId();
    EXPECT_EQ(first, MatchUtility::GetSourceId()) << "the same install, the same id";
    ASSERT_EQ(1u, m_Preferences.count(kSourceIdPreference));
    // The id is stored as the decimal text of its 64-bit value.
    EXPECT_EQ(std::to_string(uint64_t(first)), m_Preferences[kSourceIdPreference]);

    // A different id after clearing shows that the preference is the one place the id is kept; a
    // copy held in memory would give the first one again.
    m_Preferences.clear();  // another install
    const MatchSourceId second = MatchUtility::GetSourceId();
    EXPECT_NE(first, second);
    m_Preferences[kSourceIdPreference] = "not a number";
    EXPECT_NE(MatchSourceId(0), MatchUtility::GetSourceId()) << "a damaged preference is made anew";
    // The damaged text must be overwritten too, or the next start would again make a different id.
    EXPECT_NE("not a number", m_Preferences[kSourceIdPreference]);
}
// Over the shell's connection and TLS against a loopback server whose certificate the
// system does not trust: the client's request is refused before anything is sent, and
// the caller hears of it as a failed reply.
class MatchmakerClientLoopbackTest : public MatchmakerClientTest
{
protected:
    void SetUp() override
    {
        // The real connection is installed on top of the finished base fixture and removed before
        // that fixture is torn down.
        MatchmakerClientTest::SetUp();
        InstallWWWConnection();
    }
    void TearDown() override
    {
        RemoveWWWConnection();
        MatchmakerClientTest::TearDown();
    }
};

TEST_F(MatchmakerClientLoopbackTest, AnUntrustedServerGetsNoRequestAndTheCallerAFailure)
{
    const LoopbackHttpServer::TlsIdentity identity = LoopbackHttpServer::MakeSelfSignedIdentity("127.0.0.1");
    // The handler would answer 200, so a failure can only come from the connection and not from
    // what the server says.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, size_t) { return LoopbackHttpServer::Response(200, {}, "{}"); }, identity);
    // The setter takes https alone, so the server's address has to be an https one for the test to
    // get this far.
    m_Client->set_baseUri(Text(server.Url("")));
    CreateMatch();
    // Null in place of the scripted connection sends the request through the installed one to the
    // loopback server.
    FinishOver(nullptr);
    EXPECT_EQ(1, s_Heard.calls);
    EXPECT_FALSE(s_Heard.success);
    EXPECT_FALSE(s_Heard.info.empty());
    EXPECT_TRUE(server.Requests().empty()) << "no form, no token, reaches a server the system does not trust";
    EXPECT_EQ(0, MatchUtility::Tokens()->Count());
}
} // namespace MatchmakerClientTests
