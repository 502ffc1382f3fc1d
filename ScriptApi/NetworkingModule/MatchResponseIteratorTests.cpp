// The matchmaking response coroutine: a failed request or bad JSON arrives at the handler
// as a failed response, an empty body as a fresh one, and the request is disposed of on
// every way out.

#include "ScriptApi/NetworkingModule/MatchResponseIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/NuvroWebRequestModule/TestNuvroWebRequest.h"

namespace MatchTests
{
using ScriptRuntime::Ref;

// A response as the transport module's classes are: a success flag, an information
// text and the answer's fields.
class TestMatchResponse : public ScriptRuntime::Object
{
public:
    void SetFailure(Ref<System::String> info)
    {
        success = false;
        extendedInfo = System::String::New((System::String::Utf8Of(extendedInfo)) + info->ToUtf8());
    }
    bool success = true;
    Ref<System::String> extendedInfo;
    int32_t matchSize = 0;
};

std::vector<std::string> s_MatchHeard;
Ref<TestMatchResponse> s_Handled;
std::vector<std::string> s_Parsed;

void Handle(Ref<TestMatchResponse> response, NuvroEngine::Networking::Match::MatchDataCallback<int32_t> callback)
{
    s_Handled = response;
    s_MatchHeard.push_back(std::string("handled ") + (response->success ? "success" : "failure") +
                           (response->extendedInfo.Get() != nullptr ? " " + response->extendedInfo->ToUtf8() : ""));
    callback(response->success, response->extendedInfo, response->matchSize);
}
void UserCallback(bool success, Ref<System::String>, int32_t size)
{
    s_MatchHeard.push_back(std::string("user ") + (success ? "true " : "false ") + std::to_string(size));
}

// The JSON module's read: "{...}" fills the size, anything else is bad JSON.
ScriptRuntime::Object* ReadJson(ScriptRuntime::Object* json, ScriptRuntime::Object* target, ScriptRuntime::Object*)
{
    const std::string text = static_cast<System::String*>(json)->ToUtf8();
    s_Parsed.push_back(text);
    if (text.empty() || text.front() != '{')
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "JSON parse error: Invalid value.");
    static_cast<TestMatchResponse*>(target)->matchSize = 4;
    return target;
}
} // namespace MatchTests

NUVRO_SCRIPT_CLASS(MatchTests::TestMatchResponse, ScriptRuntime::Object, "Game.MatchTests.dll", "MatchTests", "TestMatchResponse")
{
    c.Field("success", &MatchTests::TestMatchResponse::success);
    c.Field("extendedInfo", &MatchTests::TestMatchResponse::extendedInfo);
    c.Field("matchSize", &MatchTests::TestMatchResponse::matchSize);
}

namespace
{
using namespace MatchTests;
using NuvroEngine::Networking::TestNuvroWebRequest;
using Iterator = NuvroEngine::Networking::Match::MatchResponseIterator<TestMatchResponse, NuvroEngine::Networking::Match::MatchDataCallback<int32_t>>;
using Heards = std::vector<std::string>;

class MatchResponseIteratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Match response tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.JsonUtility::FromJsonInternal", &ReadJson);
        s_MatchHeard.clear();
        s_Parsed.clear();
        m_Request = ScriptRuntime::New<TestNuvroWebRequest>();
    }
    void TearDown() override
    {
        s_Handled = nullptr;
        m_Request = nullptr;
        ScriptRuntime::Shutdown();
    }
    Ref<Iterator> Start()
    {
        return NuvroEngine::Networking::Match::MatchResponseCoroutine<TestMatchResponse>(
            Ref<NuvroEngine::Networking::NuvroWebRequest>(m_Request.Get()), Iterator::Handler(&Handle),
            NuvroEngine::Networking::Match::MatchDataCallback<int32_t>(&UserCallback));
    }

    Ref<TestNuvroWebRequest> m_Request;
};

TEST_F(MatchResponseIteratorTest, AnswersReachTheHandlerAsResponses)
{
    struct Case
    {
        bool httpError;
        const char* body;
        Heards heard;
        Heards parsed;
    };
    const Case cases[] = {
        {false, "{\"matchSize\":4}", {"handled success", "user true 4"}, {"{\"matchSize\":4}"}},
        {false, "", {"handled success", "user true 0"}, {}},
        {false, "<html>", {"handled failure Exception parsing the answer: JSON parse error: Invalid value.", "user false 0"}, {"<html>"}},
        {true, "<html>", {"handled failure Request error:[HTTP/1.1 500 Internal Server Error] Raw response:[<html>]", "user false 0"}, {}},
    };
    for (const Case& test : cases)
    {
        m_Request = ScriptRuntime::New<TestNuvroWebRequest>();
        m_Request->httpError = test.httpError;
        m_Request->errorText = test.httpError ? "HTTP/1.1 500 Internal Server Error" : "";
        m_Request->body = test.body;
        s_MatchHeard.clear();
        s_Parsed.clear();
        Ref<Iterator> iterator = Start();
        EXPECT_TRUE(iterator->MoveNext());
        EXPECT_NE(nullptr, iterator->get_Current().Get()) << "waits for the send operation";
        EXPECT_EQ(Heards{}, s_MatchHeard);
        EXPECT_FALSE(iterator->MoveNext());
        EXPECT_EQ(test.heard, s_MatchHeard) << test.body;
        EXPECT_EQ(test.parsed, s_Parsed) << "an error answer is never parsed";
        EXPECT_EQ(1, m_Request->sends);
        EXPECT_EQ(1, m_Request->disposals);
        EXPECT_FALSE(iterator->MoveNext());
        EXPECT_EQ(2u, s_MatchHeard.size()) << "handled once";
    }
}

TEST_F(MatchResponseIteratorTest, TheRequestIsDisposedOfOnEveryWayOut)
{
    // Disposed of while waiting: no answer is read, nothing is handled.
    Ref<Iterator> waiting = Start();
    EXPECT_TRUE(waiting->MoveNext());
    waiting->Dispose();
    EXPECT_FALSE(waiting->MoveNext());
    EXPECT_EQ(Heards{}, s_MatchHeard);
    EXPECT_EQ(1, m_Request->disposals);
    waiting->Dispose();
    EXPECT_EQ(1, m_Request->disposals) << "once";

    // Reading the answer raises something other than a JSON error: it leaves MoveNext,
    // the handler is not called, the request is given up all the same.
    m_Request = ScriptRuntime::New<TestNuvroWebRequest>();
    m_Request->bodyFails = true;
    Ref<Iterator> failing = Start();
    EXPECT_TRUE(failing->MoveNext());
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { failing->MoveNext(); }));
    EXPECT_EQ(Heards{}, s_MatchHeard);
    EXPECT_EQ(1, m_Request->disposals);

    EXPECT_EQ("System.NotSupportedException", ScriptRuntime::ScriptExceptionRaisedBy([&] { failing->Reset(); }));
}
} // namespace
