/*
 * Shows the legal pages in a web view that is created on the first opening and kept until it is
 * closed. OpenPage sets the view's callbacks, then loads either the web address or the holder's
 * text. The answer arrives in OnPageFinished, which fades the view in on success, and the end of
 * the fade leads to ScrollToFragment. Both ways of closing, the button's Close and the view's own
 * OnShouldClose, end in DestroyWebView.
 */
#include "Game/Platform/WebViewController.h"

#include <cstdio>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/WebKit/WebView.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Platform
{
namespace
{
const WebKit::ViewRect kReferenceRect{0, 0, 1, 1};

void LogPage(const std::string& line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}

// A JavaScript string literal: quotes, backslashes, every control character and the line
// separators escaped, "<" and ">" too so the text can never close a script element.
std::string JavaScriptLiteral(const std::string& text)
{
    std::string literal = "\"";
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
        // control characters below; as unsigned values they are copied unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
        {
            literal += '\\';
            literal += static_cast<char>(c);
        }
        else if (c < 0x20 || c == 0x7F || c == '<' || c == '>')
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            literal += escaped;
        }
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        {
            // U+2028 is the bytes E2 80 A8 and U+2029 is E2 80 A9. The three bytes become one
            // escape, and the index skips the two that follow the first.
            literal += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        }
        else
            literal += static_cast<char>(c);
    }
    return literal + "\"";
}
} // namespace

ScriptRuntime::Ref<LegalPagesHolder> LegalPagesHolder::Find()
{
    return NuvroEngine::Object::FindObjectOfType<LegalPagesHolder>();
}

WebViewController::~WebViewController() = default;

void WebViewController::Start()
{
    // Zero means not connected, so a repeated Start adds no second handler. The handler captures
    // this, which is why OnDestroy has to remove it from the button.
    if (closeButton != nullptr && m_CloseHandler == 0)
        m_CloseHandler = closeButton->Item().OnClick.Add([this] { Close(); });
}

void WebViewController::OnDestroy()
{
    if (closeButton != nullptr && m_CloseHandler != 0)
        closeButton->Item().OnClick.Remove(m_CloseHandler);
    m_CloseHandler = 0;
}

void WebViewController::OpenTermsOfUsePage()
{
    OpenPage(kTermsTitle, kTermsAddress, kTermsBaseAddress, false);
}

void WebViewController::OpenPrivacyPolicyPage()
{
    OpenPage(kPrivacyTitle, kPrivacyAddress, kPrivacyBaseAddress, true);
}

// Opening a second page while one is open loads it into the same view, since EnsureWebView creates
// a view only when there is none.
void WebViewController::OpenPage(const char* pageTitle, const char* address, const char* baseAddress, bool privacy)
{
    title = System::String::New(pageTitle);
    m_ScreenShown = true;
    EnsureWebView();
    m_WebView->SetReferenceRect(kReferenceRect);
    // Set on every opening, because OnPageFinished clears its own callback, and before the load,
    // so that no answer can come too early.
    m_WebView->onPageFinished = [this](int status, const std::string& url) { OnPageFinished(status, url); };
    m_WebView->onShouldClose = [this] { return OnShouldClose(); };
    if (NuvroEngine::Application::internetReachability() != NuvroEngine::NetworkReachability::NotReachable)
    {
        LogPage(std::string("Web page online: ") + address);
        m_WebView->LoadUrl(address);
        return;
    }
    LogPage(std::string("Web page offline: ") + baseAddress);
    ScriptRuntime::Ref<LegalPagesHolder> holder = LegalPagesHolder::Find();
    ScriptRuntime::Ref<System::String> text = holder == nullptr ? nullptr : (privacy ? holder->privacyText : holder->termsText);
    // The base address does more than resolve links: its fragment, such as "textBox_priv", is what
    // ScrollToFragment later reads from the view's current URL.
    m_WebView->LoadHtml(System::String::Utf8Of(text), baseAddress);
}

void WebViewController::EnsureWebView()
{
    if (m_WebView != nullptr)
        return;
    m_WebView = std::make_unique<WebKit::WebView>();
    m_WebView->HideToolbar();
    m_WebView->SetReferenceRect(kReferenceRect);
}

void WebViewController::OnPageFinished(int status, const std::string& url)
{
    LogPage("Web page finished with " + std::to_string(status) + " at " + (m_WebView != nullptr ? m_WebView->CurrentUrl() : url));
    if (m_WebView == nullptr)
        return;
    // Only the first answer after an opening is handled. Later loads in the same view go unheard
    // until OpenPage sets the callback again.
    m_WebView->onPageFinished = nullptr;
    // Both bounds count as success: 200 and 299 are shown, 199 and 300 are not.
    if (status < kFirstSuccessStatus || status > kLastSuccessStatus)
    {
        NuvroEngine::Debug::LogError(System::String::New("Web page failed: " + url));
        // The view stays hidden but exists, and m_ScreenShown stays true until the close button or
        // the next opening.
        return;
    }
    m_WebView->Show(kShowFadeSeconds, [this] { ScrollToFragment(); });
}

std::string WebViewController::ScrollScriptFor(const std::string& fragment)
{
    // A name attribute is tried first and an id second. If the page has neither, the script does
    // nothing.
    return "(function(name){var e=document.getElementsByName(name)[0]||document.getElementById(name);if(e)e.scrollIntoView();})(" +
           JavaScriptLiteral(fragment) + ");";
}

void WebViewController::ScrollToFragment()
{
    if (m_WebView == nullptr)
        return;
    const std::string& url = m_WebView->CurrentUrl();
    // The text after the last "#" is the fragment. The online addresses have none, so they return
    // here without running a script.
    const size_t mark = url.rfind('#');
    if (mark == std::string::npos)
        return;
    m_WebView->EvaluateJavaScript(ScrollScriptFor(url.substr(mark + 1)));
}

bool WebViewController::OnShouldClose()
{
    if (m_WebView != nullptr)
        m_WebView->onShouldClose = nullptr;
    DestroyWebView();
    return true;
}

// Works without a view too: then it only sets m_ScreenShown back to false.
void WebViewController::Close()
{
    DestroyWebView();
}

void WebViewController::DestroyWebView()
{
    m_ScreenShown = false;
    // The view may be inside one of its own events: free it after the event returns.
    std::unique_ptr<WebKit::WebView> view = std::move(m_WebView);
    // m_WebView is already empty here, so View() gives none and the next opening builds a new
    // view.
    if (view != nullptr)
    {
        view->onPageFinished = nullptr;
        view->onShouldClose = nullptr;
    }
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::LegalPagesHolder, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "LegalPagesHolder")
{
    c.Field("termsText", &Game::Platform::LegalPagesHolder::termsText);
    c.Field("privacyText", &Game::Platform::LegalPagesHolder::privacyText);
}

NUVRO_SCRIPT_CLASS(Game::Platform::WebViewController, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "WebViewController")
{
    c.Field("title", &Game::Platform::WebViewController::title);
    c.Field("closeButton", &Game::Platform::WebViewController::closeButton);
    c.Method("Start", &Game::Platform::WebViewController::Start);
    c.Method("OnDestroy", &Game::Platform::WebViewController::OnDestroy);
    c.Method("ShowFirstPage", &Game::Platform::WebViewController::ShowFirstPage).Virtual();
    c.Method("ShowSecondPage", &Game::Platform::WebViewController::ShowSecondPage).Virtual();
    c.Method("OpenTermsOfUsePage", &Game::Platform::WebViewController::OpenTermsOfUsePage);
    c.Method("OpenPrivacyPolicyPage", &Game::Platform::WebViewController::OpenPrivacyPolicyPage);
    c.Method("Close", &Game::Platform::WebViewController::Close);
}
