// The receiver of app URLs: queries become dictionaries of unescaped texts, bounded in
// entries and lengths; malformed ones raise and deliver nothing; a dictionary that arrives
// before any handler waits for the first flush and is delivered once.

#include "Game/Platform/URLSchemeHandler.h"

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::DeepLinkParameters;
using Game::Platform::URLSchemeHandler;
using ScriptRuntime::Ref;
using Texts = std::map<std::string, std::string>;

// The deliveries in order of arrival. They live at file scope because Hear is a free function and
// has no fixture to write to.
std::vector<Texts> s_Delivered;

// Copies the script dictionary into a sorted std::map, so the tests compare contents and do not
// depend on the order of the entries.
void Hear(Ref<DeepLinkParameters> parameters)
{
    Texts texts;
    for (const auto& entry : parameters->Entries())
        texts[System::String::Utf8Of(entry.key)] = System::String::Utf8Of(entry.value);
    s_Delivered.push_back(texts);
}

class URLSchemeHandlerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // The statics are reset before the component is created, because the first test expects
        // Instance() to be this new handler already.
        URLSchemeHandler::ResetStatics();
        s_Delivered.clear();
        m_Handler = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(URLSchemeHandler::kObjectName))->AddComponent<URLSchemeHandler>();
    }
    void TearDown() override
    {
        // The delegate is built anew from the same function as in Subscribe, and that is what lets
        // Remove find it.
        URLSchemeHandler::Handlers().Remove(ScriptRuntime::Delegate<void(Ref<DeepLinkParameters>)>(&Hear));
        m_Handler = nullptr;
        DestroyCreatedGameObjects();
        URLSchemeHandler::ResetStatics();
        // The log call was given a pointer to m_Log, and the objects are gone by now, so the fakes
        // are dropped while m_Log still exists.
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    void Subscribe() { URLSchemeHandler::Handlers().Add(ScriptRuntime::Delegate<void(Ref<DeepLinkParameters>)>(&Hear)); }
    void Open(const std::string& url) { m_Handler->OnOpenWithUrl(System::String::New(url)); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    Ref<URLSchemeHandler> m_Handler;
};

TEST_F(URLSchemeHandlerTest, TheQueryBecomesADictionaryOfUnescapedTexts)
{
    EXPECT_EQ(m_Handler.Get(), URLSchemeHandler::Instance().Get());
    Subscribe();
    struct Case
    {
        const char* url;
        Texts parameters;
    };
    // A URL without a query still delivers, with an empty dictionary. A part splits at its first
    // "=", so "k=a=b" gives k the value "a=b", and "empty=" gives an empty text. The escapes
    // %C3%A9 become the two UTF-8 bytes of one letter.
    const Case cases[] = {
        {"nuvro://open?a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}},
        {"nuvro://open", {}},
        {"nuvro://open?", {}},
        {"nuvro://open?a=1?b=2", {{"a", "1"}}},
        {"nuvro://open?k=a=b", {{"k", "a=b"}}},
        {"nuvro://open?name=%C3%A9t%C3%A9&empty=", {{"name", "\xC3\xA9t\xC3\xA9"}, {"empty", ""}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.url);
        s_Delivered.clear();
        Open(test.url);
        ASSERT_EQ(1u, s_Delivered.size());
        EXPECT_EQ(test.parameters, s_Delivered[0]);
        EXPECT_EQ(test.url, System::String::Utf8Of(m_Handler->lastUrl));
    }
}

TEST_F(URLSchemeHandlerTest, AMalformedOrOversizedQueryRaisesAndDeliversNothing)
{
    std::string many = "nuvro://open?";
    // The loop includes kMaxEntries itself, so it writes 33 entries against a bound of 32.
    for (int32_t i = 0; i <= URLSchemeHandler::kMaxEntries; ++i)
        many += "k" + std::to_string(i) + "=v&";
    // Without the trailing "&" no empty last part remains, so the entry count is the only thing
    // wrong with this query.
    many.pop_back();
    const std::string longKey = "nuvro://open?" + std::string(URLSchemeHandler::kMaxKeyLength + 1, 'k') + "=1";
    const std::string longValue = "nuvro://open?k=" + std::string(URLSchemeHandler::kMaxValueLength + 1, 'v');
    for (const std::string& url : {std::string("nuvro://open?a"), std::string("nuvro://open?a=1&a=2"), many, longKey, longValue})
    {
        SCOPED_TRACE(url.substr(0, 40));
        // With no handler attached this valid URL waits in pending, which gives the malformed one
        // something to drop.
        Open("nuvro://open?held=1");
        ASSERT_NE(nullptr, m_Handler->pending.Get());
        EXPECT_THROW(Open(url), ScriptRuntime::ScriptException);
        EXPECT_EQ(nullptr, m_Handler->pending.Get()) << "the held dictionary is dropped";
    }
    Subscribe();
    m_Handler->FlushPending();
    EXPECT_TRUE(s_Delivered.empty());

    // A URL too long to read and an empty one are logged and change nothing.
    Open("nuvro://open?a=1");
    // With a handler attached, a valid URL is delivered at once and needs no flush.
    ASSERT_EQ(1u, s_Delivered.size());
    // The 15 characters before the value bring this URL to 4111, past the bound of 4096. Its value
    // is over kMaxValueLength too, but no exception comes, so the URL's length is judged before
    // its query is parsed.
    Open("nuvro://open?a=" + std::string(URLSchemeHandler::kMaxUrlLength, 'x'));
    Open("");
    EXPECT_EQ(1u, s_Delivered.size());
    EXPECT_EQ("nuvro://open?a=1", System::String::Utf8Of(m_Handler->lastUrl));
}

TEST_F(URLSchemeHandlerTest, AURLBeforeAnyHandlerIsDeliveredOnceOnTheFirstFlush)
{
    // A flush with nothing waiting must not count as the first one: the URLs opened after it still
    // have to be delivered.
    m_Handler->FlushPending();
    Open("nuvro://open?first=1");
    Open("nuvro://open?second=2");
    EXPECT_TRUE(s_Delivered.empty());
    Subscribe();
    m_Handler->FlushPending();
    m_Handler->FlushPending();
    ASSERT_EQ(1u, s_Delivered.size()) << "only the latest URL waits, and it is delivered once";
    EXPECT_EQ((Texts{{"second", "2"}}), s_Delivered[0]);

    m_Handler->ClearLastUrl(false);
    EXPECT_NE(nullptr, m_Handler->lastUrl.Get());
    m_Handler->ClearLastUrl(true);
    EXPECT_EQ(nullptr, m_Handler->lastUrl.Get());
}
} // namespace
