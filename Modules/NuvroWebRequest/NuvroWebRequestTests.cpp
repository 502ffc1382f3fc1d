#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"

namespace
{
std::vector<std::string> s_Events;

class RecordingHandler : public DownloadHandler
{
public:
    ~RecordingHandler() override { s_Events.push_back("destroyed"); }

protected:
    void OnScriptObjectDetaching() override { s_Events.push_back("detach"); }
    void OnScriptObjectAttached(ScriptingObjectPtr) override { s_Events.push_back("attach"); }
};

TEST(NuvroWebRequest, AttachingHandlersCountsReferencesUntilTheRequestIsSent)
{
    s_Events.clear();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    RecordingHandler* first = new RecordingHandler();
    RecordingHandler* second = new RecordingHandler();

    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // The same handler again: nothing changes.
    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // A new one releases the old one.
    EXPECT_EQ(request->SetDownloadHandler(second), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);

    // Once sent, the handler stays.
    request->SetState(NuvroWebRequest::kStateSent);
    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultAlreadySent);
    EXPECT_EQ(request->GetDownloadHandler(), second);
    EXPECT_EQ(first->GetReferenceCount(), 1);

    // The last reference of the request releases its handler.
    request->AddRef();
    request->Release();
    EXPECT_EQ(second->GetReferenceCount(), 2);
    request->Release();
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_TRUE(s_Events.empty());
    first->Release();
    second->Release();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"destroyed", "destroyed"}));
}

TEST(DownloadHandler, TheScriptObjectIsDetachedBeforeItIsReplacedOrTheHandlerGoes)
{
    s_Events.clear();
    RecordingHandler* handler = new RecordingHandler();
    handler->SetScriptObject(nullptr);
    EXPECT_TRUE(s_Events.empty()) << "no object held, none given";
    int wrapperA = 0;
    int wrapperB = 0;
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperA));
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    EXPECT_EQ(handler->GetScriptObject(), reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    handler->Release();
    // The destructor lets go of the object after the derived handler is gone.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"attach", "detach", "attach", "destroyed"}));
}

TEST(NuvroWebRequest, HeadersAreFoundIgnoringCase)
{
    const WebRequestHeaders headers = {{"content-type", "text/plain"}, {"content-length", "12"}, {"Content-Length", "99"}};
    const struct
    {
        const char* name;
        int index; // -1: not found
    } cases[] = {{"Content-Length", 1}, {"CONTENT-TYPE", 0}, {"Content", -1}, {"content-lengthx", -1}, {"", -1}};
    for (const auto& c : cases)
    {
        const auto found = FindHeader(headers, c.name);
        EXPECT_EQ(found == headers.end() ? -1 : int(found - headers.begin()), c.index) << c.name;
    }
    const WebRequestHeaders none;
    EXPECT_TRUE(FindHeader(none, "Content-Length") == none.end());
}
} // namespace
