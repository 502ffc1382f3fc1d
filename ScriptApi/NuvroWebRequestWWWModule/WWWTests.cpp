// The legacy download class over the web module's scripted connection and file
// transport: reading early, errors, posts and disposal.

#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"

namespace
{
using NuvroEngine::WWW;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;

// Local file waits run without real time here: each step pumps the scripted connection, and the
// clock reads m_Seconds.
class WWWTest : public WebRequestScriptTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the step function uses the environment and connection it
        // prepares.
        WebRequestScriptTest::SetUp();
        WWW::SetLocalFileWait([this] { m_Environment.Pump(&m_Connection); }, [this] { return m_Seconds; });
    }
    void TearDown() override
    {
        // Both functions capture this fixture and are set on the WWW class, not on one object, so
        // they are cleared before the fixture goes away. This also drops a step that a test put in
        // their place.
        WWW::SetLocalFileWait(nullptr, nullptr);
        WebRequestScriptTest::TearDown();
    }
    // Runs the request of the WWW to its end.
    bool Finish(const Ref<WWW>& www) { return Run(www->m_Request); }

    // Stays at 0 unless a test's own step moves it, so with the default step the wait sees no time
    // pass.
    double m_Seconds = 0;
};

// Writes in binary mode, so the bytes on disk are exactly those of contents. A failed assertion
// returns from this helper, not from the test that called it.
void WriteFile(const std::string& path, const std::string& contents)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
}
} // namespace

TEST_F(WWWTest, ALocalFileReadAtOnceWaitsForItsText)
{
    const std::string folder = TestEnvironment::MakeTempFolder("www");
    // The name holds a space and the URL below has %20, so the read succeeds only if the path is
    // unescaped before the file is opened.
    WriteFile(folder + "/save data.txt", "saved");
    LogCapture log;
    Ref<WWW> www = ScriptRuntime::New<WWW>(Text("file://" + folder + "/save%20data.txt"));
    // Nothing has called Finish, so this first read has to drive the request to its end through
    // the wait step.
    EXPECT_EQ(www->text()->ToUtf8(), "saved");
    EXPECT_TRUE(www->isDone());
    EXPECT_FALSE(www->keepWaiting());
    EXPECT_EQ(www->error().Get(), nullptr);
    EXPECT_TRUE(log.Records().empty());
    www->Dispose();
}

TEST_F(WWWTest, ALocalFileWaitEndsAtItsBudget)
{
    const std::string folder = TestEnvironment::MakeTempFolder("www");
    WriteFile(folder + "/a.txt", "late");
    // A step that never lets the request run, and a clock that moves on.
    WWW::SetLocalFileWait([this] { m_Seconds += 1; }, [this] { return m_Seconds; });
    LogCapture log;
    Ref<WWW> www = ScriptRuntime::New<WWW>(Text("file://" + folder + "/a.txt"));
    EXPECT_EQ(www->text()->ToUtf8(), "");
    EXPECT_GT(m_Seconds, WWW::kLocalFileWaitBudgetSeconds);
    // Giving up is reported once, while the wait that succeeded in the test above logs nothing.
    ASSERT_EQ(log.Records().size(), 1u);
    // Running out of budget ends the wait, not the request, which is still unfinished.
    EXPECT_FALSE(www->isDone());
    www->Dispose();
}

// A remote URL is not waited for: the early read returns an empty text at once, and the same
// object gives the real text after Finish.
TEST_F(WWWTest, ARemoteUrlReadEarlyLogsOnceAndGivesNothing)
{
    m_Connection.Script("http://a.test/news", Body("hello"));
    LogCapture log;
    Ref<WWW> www = ScriptRuntime::New<WWW>(Text("http://a.test/news"));
    EXPECT_TRUE(www->keepWaiting());
    EXPECT_EQ(www->text()->ToUtf8(), "");
    EXPECT_EQ(log.Records().size(), 1u);
    // The early answer is an empty array, not null, so a script can take its length.
    EXPECT_EQ(www->bytes()->Length(), 0);
    EXPECT_EQ(www->error().Get(), nullptr) << "no error while not done";
    ASSERT_TRUE(Finish(www));
    EXPECT_FALSE(www->keepWaiting());
    EXPECT_EQ(www->text()->ToUtf8(), "hello");
    EXPECT_EQ(www->bytesDownloaded(), 5u);
    EXPECT_EQ(www->url()->ToUtf8(), "http://a.test/news");
    EXPECT_EQ(www->error().Get(), nullptr);
    www->Dispose();
}

TEST_F(WWWTest, ErrorsAndBodies)
{
    TestWebConnection::Response missing = Body("not here");
    // A 404 is a finished exchange with a body, unlike the platform error below, where no usable
    // response exists.
    missing.status = 404;
    m_Connection.Script("http://a.test/missing", missing);
    TestWebConnection::Response offline;
    offline.platformError = -1009;
    // Given a body on purpose, to show that a failed transfer exposes neither text nor bytes.
    offline.body = "ignored";
    m_Connection.Script("http://a.test/offline", offline);

    Ref<WWW> notFound = ScriptRuntime::New<WWW>(Text("http://a.test/missing"));
    ASSERT_TRUE(Finish(notFound));
    EXPECT_EQ(notFound->text()->ToUtf8(), "not here") << "an HTTP error keeps its body";
    EXPECT_EQ(notFound->error()->ToUtf8(), "404 Not Found");

    Ref<WWW> failed = ScriptRuntime::New<WWW>(Text("http://a.test/offline"));
    ASSERT_TRUE(Finish(failed));
    EXPECT_EQ(failed->text()->ToUtf8(), "");
    EXPECT_EQ(failed->bytes()->Length(), 0);
    EXPECT_EQ(failed->error()->ToUtf8(), "No Internet Connection");
    notFound->Dispose();
    failed->Dispose();
}

TEST_F(WWWTest, Posts)
{
    // An empty array is refused, whereas the null array further down is accepted and sends a POST
    // with an empty body.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { ScriptRuntime::New<WWW>(Text("http://a.test/"), ScriptRuntime::NewArray<uint8_t>(0)); }), "System.ArgumentException");

    m_Connection.Script("http://a.test/raw", {});
    m_Connection.Script("http://a.test/none", {});
    m_Connection.Script("http://a.test/form", {});
    Ref<ByteArrayForTests> data = ScriptRuntime::NewArray<uint8_t>(3);
    (*data.Get())[0] = 'x';
    (*data.Get())[1] = '=';
    (*data.Get())[2] = '1';
    Ref<WWW> raw = ScriptRuntime::New<WWW>(Text("http://a.test/raw"), data);
    Ref<WWW> none = ScriptRuntime::New<WWW>(Text("http://a.test/none"), Ref<ByteArrayForTests>());
    Ref<NuvroEngine::WebForm> form = ScriptRuntime::New<NuvroEngine::WebForm>();
    form->AddField(Text("k"), Text("v w"));
    Ref<WWW> posted = ScriptRuntime::New<WWW>(Text("http://a.test/form"), form);
    ASSERT_TRUE(Finish(raw));
    ASSERT_TRUE(Finish(none));
    ASSERT_TRUE(Finish(posted));
    // The three objects are created and finished in the same order, so the exchanges are raw, none
    // and form.
    const std::vector<TestWebConnection::Exchange> exchanges = m_Connection.Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0].method, "POST");
    EXPECT_EQ(exchanges[0].body, "x=1");
    // The raw bytes get the form content type although the caller gave no header.
    EXPECT_STREQ(exchanges[0].headers.Get("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(exchanges[1].method, "POST");
    EXPECT_EQ(exchanges[1].body, "");
    // A form field writes its space as %20, while EscapeUrlText, tested below, writes a plus sign.
    EXPECT_EQ(exchanges[2].body, "k=v%20w");
    raw->Dispose();
    none->Dispose();
    posted->Dispose();
}

TEST_F(WWWTest, AfterDisposalOnlyKeepWaitingAnswers)
{
    m_Connection.Script("http://a.test/", {});
    Ref<WWW> www = ScriptRuntime::New<WWW>(Text("http://a.test/"));
    www->Dispose();
    // A second Dispose has to be harmless.
    www->Dispose();
    // Answers false instead of raising, so a loop that waits on a disposed object comes to an end.
    EXPECT_FALSE(www->keepWaiting());
    const char* kNull = "System.NullReferenceException";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { www->isDone(); }), kNull);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { www->text(); }), kNull);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { www->bytes(); }), kNull);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { www->error(); }), kNull);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { www->url(); }), kNull);
}

TEST_F(WWWTest, TextEscapesDefaultToUtf8)
{
    // The accented letter is two bytes in UTF-8, so it becomes two escapes, in lower-case hex.
    EXPECT_EQ(WWW::EscapeUrlText(Text("a b\xC3\xA9"))->ToUtf8(), "a+b%c3%a9");
    EXPECT_EQ(WWW::UnescapeUrlText(Text("a+b%c3%a9"))->ToUtf8(), "a b\xC3\xA9");
    Ref<System::Text::Encoding> latin = System::Text::Encoding::GetEncoding(std::string_view("iso-8859-1"));
    // In Latin-1 the same letter is the single byte E9, so the encoding decides how many escapes
    // come out.
    EXPECT_EQ(WWW::EscapeUrlText(Text("\xC3\xA9"), latin)->ToUtf8(), "%e9");
    EXPECT_EQ(WWW::UnescapeUrlText(Text("%e9"), latin)->ToUtf8(), "\xC3\xA9");
}
