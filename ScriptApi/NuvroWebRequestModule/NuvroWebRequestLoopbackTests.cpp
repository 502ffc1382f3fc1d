// The script web request end to end: the shell's URL connection against a loopback HTTP
// server, through the engine's request, transport and redirect handling.

#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace
{
// Puts the real URL connection in place of a scripted one, so requests travel over actual sockets
// to the loopback server.
class WebRequestLoopback : public WebRequestScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the connection is installed, and TearDown undoes the
        // two in reverse.
        WebRequestScriptRuntimeTest::SetUp();
        InstallWWWConnection();
    }
    void TearDown() override
    {
        RemoveWWWConnection();
        WebRequestScriptRuntimeTest::TearDown();
    }
    // Runs the native request behind the script object; the tests assert the result before they
    // read any state.
    bool Finish(const ScriptRuntime::Ref<NuvroEngine::Networking::NuvroWebRequest>& request) { return m_Environment.Run(&Native(request)); }
};
} // namespace

TEST_F(WebRequestLoopback, GetNotFoundAndRedirect)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request, size_t) {
        if (request.target == "/hello")
            return LoopbackHttpServer::Response(200, {{"Content-Type", "text/plain; charset=utf-8"}}, "hello there");
        // The relative Location is resolved against /old/place: ".." leaves /old/ for the root,
        // giving /new/place?x=1, the target matched next.
        if (request.target == "/old/place")
            return LoopbackHttpServer::Response(302, {{"Location", "../new/place?x=1"}}, "moved");
        if (request.target == "/new/place?x=1")
            return LoopbackHttpServer::Response(200, {}, "arrived");
        // Every target not matched above ends here, which is what /missing relies on.
        return LoopbackHttpServer::Response(404, {}, "no such page");
    });
    // Keeps the plain-http warning off the console.
    LogCapture quiet;
    using Request = NuvroEngine::Networking::NuvroWebRequest;

    ScriptRuntime::Ref<Request> hello = Request::Get(Text(server.Url("/hello")));
    ScriptRuntime::Ref<NuvroEngine::AsyncOperation> operation = hello->SendWebRequest();
    ASSERT_TRUE(Finish(hello));
    EXPECT_FALSE(hello->isNetworkError() || hello->isHttpError());
    EXPECT_EQ(hello->responseCode(), 200);
    EXPECT_EQ(hello->downloadedText()->ToUtf8(), "hello there");
    EXPECT_EQ(hello->error().Get(), nullptr);

    ScriptRuntime::Ref<Request> missing = Request::Get(Text(server.Url("/missing")));
    operation = missing->SendWebRequest();
    ASSERT_TRUE(Finish(missing));
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_EQ(missing->error()->ToUtf8(), "HTTP error 404: Not Found");
    EXPECT_EQ(missing->downloadedText()->ToUtf8(), "no such page");

    ScriptRuntime::Ref<Request> moved = Request::Get(Text(server.Url("/old/place")));
    operation = moved->SendWebRequest();
    ASSERT_TRUE(Finish(moved));
    EXPECT_EQ(moved->responseCode(), 200);
    // After a redirect the request reports the URL it ended at, not the one it was created with.
    EXPECT_EQ(moved->url()->ToUtf8(), server.Url("/new/place?x=1"));
    EXPECT_EQ(moved->downloadedText()->ToUtf8(), "arrived");
    // The operation still refers to the last request through m_Request, so it is let go before the
    // requests are disposed.
    operation = nullptr;
    hello->Dispose();
    missing->Dispose();
    moved->Dispose();
    // One request each for /hello and /missing, and two for the redirect: /old/place and then
    // /new/place?x=1.
    EXPECT_EQ(server.Requests().size(), 4u);
}
