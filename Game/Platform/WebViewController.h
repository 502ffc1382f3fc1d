#pragma once
// The in-app web view as the game finds it in a scene: the terms of use and the privacy
// policy (its first and second page). Online it loads their web pages; offline the page
// texts of the scene's LegalPagesHolder, with a base address whose fragment names the
// part of the text to scroll to once the view has faded in. A page that does not answer
// with a success status is never shown. The screen's close button closes the view.

#include <memory>
#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/WebKit/WebView.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
// The offline texts of the legal pages (HTML), one per scene.
class LegalPagesHolder : public NuvroEngine::NovaBehaviour
{
public:
    // The scene's holder, or none.
    static ScriptRuntime::Ref<LegalPagesHolder> Find();

    ScriptRuntime::Ref<System::String> termsText;
    ScriptRuntime::Ref<System::String> privacyText;
};

class WebViewController : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int kFirstSuccessStatus = 200;
    static constexpr int kLastSuccessStatus = 299;
    static constexpr float kShowFadeSeconds = 0.1f;
    static constexpr const char* kTermsTitle = "Terms of Use";
    static constexpr const char* kPrivacyTitle = "Privacy Policy";
    static constexpr const char* kTermsAddress = "https://legal.nuvro.example/terms.html";
    static constexpr const char* kPrivacyAddress = "https://legal.nuvro.example/privacy.html";
    static constexpr const char* kTermsBaseAddress = "file:///legal/priv_tou.html#textBox_tou_a";
    static constexpr const char* kPrivacyBaseAddress = "file:///legal/priv_tou.html#textBox_priv";

    ~WebViewController() override;

    // Connects the close button to Close; OnDestroy lets it go.
    void Start();
    void OnDestroy();

    virtual void ShowFirstPage() { OpenTermsOfUsePage(); }
    virtual void ShowSecondPage() { OpenPrivacyPolicyPage(); }

    void OpenTermsOfUsePage();
    void OpenPrivacyPolicyPage();
    void EnsureWebView();
    void OnPageFinished(int status, const std::string& url);
    void ScrollToFragment();
    bool OnShouldClose();
    void Close();

    // The script that scrolls the page to the named element; the name is passed as a
    // string literal, so no text of an address becomes script.
    static std::string ScrollScriptFor(const std::string& fragment);

    WebKit::WebView* View() const { return m_WebView.get(); }
    bool ScreenShown() const { return m_ScreenShown; }

    ScriptRuntime::Ref<System::String> title;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;

private:
    void OpenPage(const char* pageTitle, const char* address, const char* baseAddress, bool privacy);
    void DestroyWebView();

    std::unique_ptr<WebKit::WebView> m_WebView;
    bool m_ScreenShown = false;
    int m_CloseHandler = 0;
};
} // namespace Game::Platform
