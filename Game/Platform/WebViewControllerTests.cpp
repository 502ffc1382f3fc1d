// The legal pages in the web view stand-in: online the web page, offline the holder's text
// at the base address whose fragment is scrolled to after the fade (as a string literal);
// a page that fails is never shown; its close button destroys the view. The terms button opens the
// first page through the scene's holder, and logs an error without one.

#include "Game/Platform/WebViewController.h"
#include "Game/Platform/WebViewButton.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/WebKit/WebView.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::LegalPagesHolder;
using Game::Platform::WebViewController;
using ScriptRuntime::Ref;

// Puts the holder and the controller on one game object, as WebViewButton expects to find them,
// and starts each test offline.
class WebViewControllerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // The lambda reads m_Reachability at each call, so a test can go online after SetUp by
        // changing the field. Its initial 0 takes the offline branch.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_internetReachability()", [this] { return m_Reachability; });
        Ref<NuvroEngine::GameObject> legal = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("legal"));
        m_Holder = legal->AddComponent<LegalPagesHolder>();
        m_Holder->termsText = System::String::New("<p>terms</p>");
        m_Holder->privacyText = System::String::New("<p>privacy</p>");
        m_Controller = legal->AddComponent<WebViewController>();
    }
    void TearDown() override
    {
        m_Controller = nullptr;
        m_Holder = nullptr;
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
        // Checked after the controller's object is destroyed, so a view that outlives its
        // controller fails whichever test left it behind.
        EXPECT_EQ(0, WebKit::WebView::LiveCount());
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    int32_t m_Reachability = 0;
    Ref<LegalPagesHolder> m_Holder;
    Ref<WebViewController> m_Controller;
};

TEST_F(WebViewControllerTest, OfflineTheHoldersTextIsShownAndScrolledToItsFragmentAfterTheFade)
{
    struct Case
    {
        const char* name;
        bool privacy;
        const char* text;
        const char* fragment;
        const char* title;
    };
    for (const Case& test : {Case{"privacy", true, "<p>privacy</p>", "textBox_priv", WebViewController::kPrivacyTitle},
                             Case{"terms", false, "<p>terms</p>", "textBox_tou_a", WebViewController::kTermsTitle}})
    {
        SCOPED_TRACE(test.name);
        // Goes through the virtual page methods, which also proves that the first page is the
        // terms and the second the privacy policy.
        test.privacy ? m_Controller->ShowSecondPage() : m_Controller->ShowFirstPage();
        WebKit::WebView* view = m_Controller->View();
        ASSERT_NE(nullptr, view);
        EXPECT_FALSE(view->ToolbarShown());
        EXPECT_EQ(test.title, System::String::Utf8Of(m_Controller->title));
        // The pass before closed its view, so this one is new and has recorded a single load.
        ASSERT_EQ(1u, view->Loads().size());
        EXPECT_EQ(test.text, view->Loads()[0].html);
        view->AnswerLoad(200);
        EXPECT_FALSE(view->Visible());
        EXPECT_TRUE(view->Scripts().empty()) << "nothing scrolls before the fade ends";
        EXPECT_FLOAT_EQ(0.1f, view->FadeSeconds());
        view->EndFade();
        EXPECT_TRUE(view->Visible());
        ASSERT_EQ(1u, view->Scripts().size());
        EXPECT_EQ(WebViewController::ScrollScriptFor(test.fragment), view->Scripts()[0]);
        // The comparison above uses the same function as the controller, so the literal argument
        // is checked separately, with its quotes and brackets.
        EXPECT_NE(std::string::npos, view->Scripts()[0].find(std::string("(\"") + test.fragment + "\")"));
        m_Controller->Close();
        EXPECT_EQ(nullptr, m_Controller->View());
        EXPECT_EQ(0, WebKit::WebView::LiveCount());
    }
}

TEST_F(WebViewControllerTest, OnlineAPageThatFailsIsNeverShownAndCloseDestroysTheView)
{
    // Any value other than NotReachable takes the online branch.
    m_Reachability = 2;
    // The button has to be in place before Start, which connects nothing when closeButton is null.
    m_Controller->closeButton = m_Controller->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
    m_Controller->Start();
    // 199 and 300 lie just outside the accepted range; 404 and 500 are ordinary failures.
    for (int status : {404, 199, 300, 500})
    {
        SCOPED_TRACE(status);
        m_Controller->OpenTermsOfUsePage();
        WebKit::WebView* view = m_Controller->View();
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(1u, view->Loads().size());
        EXPECT_EQ(WebViewController::kTermsAddress, view->Loads()[0].url);
        // Empty HTML shows that the page was requested by address and the holder's text was not
        // used, although a holder is in the scene.
        EXPECT_TRUE(view->Loads()[0].html.empty());
        view->AnswerLoad(status);
        // No fade was started for a failed page, so ending one must neither show the view nor run
        // the scroll.
        view->EndFade();
        EXPECT_FALSE(view->Visible());
        EXPECT_TRUE(view->Scripts().empty());
        EXPECT_TRUE(m_Controller->ScreenShown()) << "the screen stays, so its close button still works";
        // Closing by a click also proves that Start connected the handler, and it leaves no view,
        // so the next status gets a new one.
        m_Controller->closeButton->Item().SimulateClick();
        EXPECT_EQ(nullptr, m_Controller->View());
        EXPECT_FALSE(m_Controller->ScreenShown());
    }
    m_Controller->OpenPrivacyPolicyPage();
    ASSERT_NE(nullptr, m_Controller->View());
    // The last status that still counts as success.
    m_Controller->View()->AnswerLoad(299);
    m_Controller->View()->EndFade();
    EXPECT_TRUE(m_Controller->View()->Visible());
    EXPECT_TRUE(m_Controller->View()->Scripts().empty()) << "an address without a fragment scrolls nowhere";
    // This is the other way to close: the view asks through onShouldClose, and OnShouldClose
    // agrees and drops the view.
    EXPECT_TRUE(m_Controller->View()->RequestClose());
    EXPECT_EQ(nullptr, m_Controller->View());
}

// ScrollScriptFor is static and works on plain strings, so this test needs neither the script
// runtime nor the fixture.
TEST(WebViewScrollScriptTest, TheFragmentIsAnEscapedStringLiteral)
{
    struct Case
    {
        const char* fragment;
        const char* literal;
    };
    const Case cases[] = {
        {"textBox_priv", "(\"textBox_priv\");"},
        {"a\");alert(1);//", "(\"a\\\");alert(1);//\");"},
        {"back\\slash", "(\"back\\\\slash\");"},
        {"</script><b>", "(\"\\u003c/script\\u003e\\u003cb\\u003e\");"},
        {"line\nbreak\x01", "(\"line\\u000abreak\\u0001\");"},
        {"sep\xE2\x80\xA8", "(\"sep\\u2028\");"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.fragment);
        const std::string script = WebViewController::ScrollScriptFor(test.fragment);
        // The subtraction below is unsigned, so a script shorter than the literal would wrap round
        // to a huge offset and make substr throw.
        ASSERT_GE(script.size(), std::string(test.literal).size());
        EXPECT_EQ(test.literal, script.substr(script.size() - std::string(test.literal).size()));
    }
}

TEST_F(WebViewControllerTest, TheTermsButtonOpensTheFirstPageThroughTheHolderAndLogsAnErrorWithoutOne)
{
    // The button gets a game object of its own, so it can reach the controller only through the
    // holder in the scene.
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("terms button"));
    Ref<Game::Platform::WebViewButton> button = host->AddComponent<Game::Platform::WebViewButton>();
    button->button = host->AddComponent<Sprite2DToolkit::UIItemComponent>();
    button->Start();
    button->button->Item().SimulateClick();
    ASSERT_NE(nullptr, m_Controller->View());
    EXPECT_EQ(WebViewController::kTermsTitle, System::String::Utf8Of(m_Controller->title));
    ASSERT_EQ(1u, m_Controller->View()->Loads().size());
    EXPECT_EQ("<p>terms</p>", m_Controller->View()->Loads()[0].html);
    m_Controller->Close();

    // Destroys the holder component alone. The controller is still alive on the same object, so an
    // empty View() afterwards means that the lookup stopped the click.
    NuvroEngine::Object::DestroyImmediate(m_Holder.Get());
    m_Log.clear();
    button->button->Item().SimulateClick();
    EXPECT_EQ(nullptr, m_Controller->View()) << "nothing opens";
    // The log was cleared after the first opening, so the whole of it must be this one error,
    // without any line from OpenPage.
    EXPECT_EQ(std::vector<std::string>{std::string("0: ") + Game::Platform::WebViewButton::kNoHolderError}, m_Log);
}
} // namespace
