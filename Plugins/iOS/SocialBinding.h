#pragma once
// The plug-in's shared object, here its terms-of-use and privacy acceptance: a three-button
// alert (terms, privacy, accept) whose acceptance is kept in the user defaults and told to
// the title screen, and the legal page shown full screen over the paused engine (the web
// page online, the bundle's page offline). A page opened from the alert brings the last
// custom alert back when it closes.

#include <memory>
#include <string>

#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/WebView.h"

class SocialWebViewController;

class SocialWebViewControllerDelegate
{
public:
    virtual ~SocialWebViewControllerDelegate() = default;
    virtual void closeWebView(SocialWebViewController* controller) = 0;
};

class SocialWebViewController : public UIViewController
{
public:
    static constexpr int kToolbarTag = 33;
    static constexpr float kToolbarHeight = 38;

    explicit SocialWebViewController(std::string url) : m_Url(std::move(url)) {}

    const std::string& url() const { return m_Url; }
    SocialWebViewControllerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(SocialWebViewControllerDelegate* delegate) { m_Delegate = delegate; }

    // Portrait, upside down, landscape left and right.
    uint32_t supportedInterfaceOrientations() const override { return 30; }
    bool shouldAutorotate() const override { return true; }
    bool prefersStatusBarHidden() const override { return true; }
    void viewDidLoad() { updateWebView(); }
    void viewDidLayoutSubviews() override { updateWebView(); }
    // Builds the page's web view below the toolbar and loads the address.
    void updateWebView();
    // The close button's action.
    void closeWebUI();

    WebKit::WebView* webView() const { return m_WebView.get(); }

private:
    std::string m_Url;
    SocialWebViewControllerDelegate* m_Delegate = nullptr;
    std::unique_ptr<WebKit::WebView> m_WebView;
};

// What the binding asks of the engine and the system; the product's are the shell's pause,
// the native message queue and the system's reachability.
struct SocialBindingHooks
{
    void (*pause)(int pause) = nullptr;
    void (*sendMessage)(const char* objectName, const char* methodName, const char* argument) = nullptr;
    bool (*connected)() = nullptr;
};

class SocialBinding : public SocialWebViewControllerDelegate
{
public:
    static constexpr int kTermsAlertTag = 33;
    static constexpr const char* kAcceptedKey = "AcceptedQMTerms";
    static constexpr const char* kShownKey = "QMTermsShown";
    static constexpr const char* kStandardMessage = "By using this game, you agree to Quillmark's Terms of Use and Privacy Policy.";
    static constexpr const char* kTitleObject = "TitleScreenController";
    static constexpr const char* kAcceptedMethod = "AcceptedTerms";
    static constexpr const char* kAcceptedArgument = "didAccept";
    static constexpr const char* kTermsAnchor = "#textBox_tou_a";
    static constexpr const char* kPrivacyAnchor = "#textBox_priv";
    // The publisher's legal page (a setting).
    static constexpr const char* kDefaultLegalAddress = "https://legal.quillmark.example/legal/priv_tou.html";

    static SocialBinding& sharedIntegration();
    static void SetHooks(const SocialBindingHooks& hooks);
    static void SetLegalAddress(std::string address);

    void DisplayTermsOfServicePrivacyPolicy();
    void DisplayTermsOfServicePrivacyPolicy(const std::string& title, const std::string& message, const std::string& termsButton,
                                            const std::string& privacyButton, const std::string& acceptButton);
    void DisplayTermsOfServicePrivacyPolicyLast();
    void alertViewDidDismissWithButtonIndex(int tag, int buttonIndex);

    void OpenTermsOfUse();
    void OpenPrivacyPolicy();
    void OpenTermsOfUseLocal();
    void OpenPrivacyPolicyLocal();
    bool connected() const;

    void closeWebView(SocialWebViewController* controller) override;

    // The page shown, or null.
    SocialWebViewController* ShownPage() const { return m_Page.get(); }
    // Back to the first use's state (tests).
    void ResetForTests();

private:
    void ShowTermsAlert(const std::string& title, const std::string& message, const std::string& termsButton,
                        const std::string& privacyButton, const std::string& acceptButton);
    void OpenPage(const char* anchor, bool local);
    void Present(const std::string& url);

    std::string m_LastHeader;
    std::string m_LastMsg;
    std::string m_LastTOU;
    std::string m_LastPP;
    std::string m_LastAccept;
    std::unique_ptr<SocialWebViewController> m_Page;
};
