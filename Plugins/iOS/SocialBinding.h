#pragma once
// The plug-in's shared object, here its terms-of-use and privacy acceptance: a three-button
// alert (terms, privacy, accept) whose acceptance is kept in the user defaults and told to
// the title screen, and the legal page shown full screen over the paused engine (the web
// page online, the bundle's page offline). A page opened from the alert brings the last
// custom alert back when it closes.

#include <memory>
#include <string>

#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/WebView.h"

class UIAlertController;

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

// The publisher's store settings: its artist identifier (decimal text) and artist page,
// and the store address of this app's page for rating.
struct SocialStoreSettings
{
    std::string artistIdentifier = "284417353";
    std::string artistPageAddress = "https://apps.apple.com/developer/id284417353";
    std::string rateAddress = "https://apps.apple.com/app/id1000000000?action=write-review";
};

class SocialBinding : public SocialWebViewControllerDelegate, public GKGameCenterControllerDelegate, public SKStoreProductViewControllerDelegate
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

    static constexpr const char* kEpisodesObject = "EpisodesChecker";
    static constexpr const char* kDismissedMethod = "DismissedViewController";
    static constexpr const char* kDismissedArgument = "didDismiss";
    static constexpr const char* kProductErrorMethod = "DismissedEpisodesWithError";
    static constexpr const char* kLocaleMethod = "CurrentLocale";

    static SocialBinding& sharedIntegration();
    static void SetHooks(const SocialBindingHooks& hooks);
    static void SetLegalAddress(std::string address);
    static void SetStoreSettings(SocialStoreSettings settings);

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

    bool isGameCenterAvailable() const;
    void DisplayLeaderboards();
    void DisplayAchievements();
    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override;
    void DisplayLeaderboardsUnavailable();
    void DisplayAchievementsUnavailable();
    // The product is the leading integer of the text once its end lines are trimmed (0
    // when it does not start with one).
    void DisplayItunesProduct(const std::string& identifier);
    static int32_t ProductNumberOf(const std::string& identifier);
    void DisplayMoreQMGames();
    void DisplayRateThisGame();
    void productViewControllerDidFinish(SKStoreProductViewController* controller) override;
    // One information alert, made on first use; a later one changes its texts.
    void showAlertWithTitle(const std::string& title, const std::string& message);
    void OpenNoInternetAlertView();
    void OpenInAppWarning();
    // Sends the device's country ("US" without one) to the title screen, then the episodes.
    void GetLocale();

    GKGameCenterViewController* ShownGameCenter() const { return m_GameCenter.get(); }
    SKStoreProductViewController* ShownStore() const { return m_Store.get(); }
    UIAlertController* InformationAlert() const { return m_AlertView.get(); }

    // The page shown, or null.
    SocialWebViewController* ShownPage() const { return m_Page.get(); }
    // Back to the first use's state (tests).
    void ResetForTests();

private:
    void ShowTermsAlert(const std::string& title, const std::string& message, const std::string& termsButton,
                        const std::string& privacyButton, const std::string& acceptButton);
    void OpenPage(const char* anchor, bool local);
    void Present(const std::string& url);
    bool PresentGameCenter(int64_t viewState);
    static const SocialBindingHooks& Hooks();

    std::string m_LastHeader;
    std::string m_LastMsg;
    std::string m_LastTOU;
    std::string m_LastPP;
    std::string m_LastAccept;
    std::unique_ptr<SocialWebViewController> m_Page;
    std::shared_ptr<UIAlertController> m_AlertView;
    // A closed screen is kept until the next one: it is inside its own callback when it closes.
    std::unique_ptr<GKGameCenterViewController> m_GameCenter;
    std::unique_ptr<GKGameCenterViewController> m_ClosedGameCenter;
    std::unique_ptr<SKStoreProductViewController> m_Store;
    std::unique_ptr<SKStoreProductViewController> m_ClosedStore;
};
