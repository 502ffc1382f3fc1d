/*
 * Runs the terms and privacy flow: a three-button alert either records acceptance and tells the
 * title screen, or opens a legal page over the paused engine. Opening a page from the alert sets a
 * flag in the user defaults; closing it resumes the engine, clears the flag and shows the last
 * custom alert again. The hooks and the legal address are state of the whole process, while the
 * remembered alert texts and the open page belong to the shared binding.
 */
#include "Plugins/iOS/SocialBinding.h"

#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "Classes/NuvroShell.h"
#include "Platform/Darwin/NetworkReachability.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/BaseClasses/NativeMessages.h"

namespace
{
bool SystemConnected()
{
    sockaddr_in zero;
    // The zero address names no particular host, so the query asks about network access in
    // general.
    std::memset(&zero, 0, sizeof zero);
    zero.sin_family = AF_INET;
    uint32_t flags = 0;
    // A failed query counts as offline, which makes the legal pages come from the bundle.
    return darwin::GetReachabilityFlags(reinterpret_cast<const sockaddr*>(&zero), &flags) && (flags & darwin::kReachabilityReachable) != 0;
}

SocialBindingHooks ProductHooks()
{
    SocialBindingHooks hooks;
    hooks.pause = &NuvroPause;
    hooks.sendMessage = &NuvroSendMessage;
    hooks.connected = &SystemConnected;
    return hooks;
}

SocialBindingHooks s_Hooks = ProductHooks();
std::string s_LegalAddress = SocialBinding::kDefaultLegalAddress;

bool DefaultsBool(const char* key)
{
    FoundationObjectRef value = NSUserDefaults::standardUserDefaults().valueForKey(key);
    // A missing value or one that is not a number reads as false.
    return value != nullptr && value->IsNumber() && value->boolValue();
}

void SetDefaultsBool(const char* key, bool value)
{
    NSUserDefaults::standardUserDefaults().setObject(FoundationObject::NumberWithBool(value), key);
}

// The bundle has no translations of the button texts: their keys show.
std::string LocalizedText(const char* key)
{
    return key;
}
} // namespace

void SocialWebViewController::updateWebView()
{
    // Both loading and every layout pass come here, so each pass replaces the web view and loads
    // the address afresh.
    m_WebView = std::make_unique<WebKit::WebView>();
    m_WebView->SetReferenceRect({0, kToolbarHeight, 0, 0});
    m_WebView->LoadUrl(m_Url);
}

void SocialWebViewController::closeWebUI()
{
    // This call must stay the last step: the binding's closeWebView destroys this controller
    // before it returns, so no member may be touched afterwards.
    if (m_Delegate != nullptr)
        m_Delegate->closeWebView(this);
}

SocialBinding& SocialBinding::sharedIntegration()
{
    // Never deleted, so alert callbacks that fetch the binding when pressed can still reach it
    // late in the process.
    static SocialBinding* s_Shared = new SocialBinding();
    return *s_Shared;
}

void SocialBinding::SetHooks(const SocialBindingHooks& hooks)
{
    // Each null hook falls back to the product's function, so s_Hooks never holds null and its
    // callers need no check.
    const SocialBindingHooks product = ProductHooks();
    s_Hooks.pause = hooks.pause != nullptr ? hooks.pause : product.pause;
    s_Hooks.sendMessage = hooks.sendMessage != nullptr ? hooks.sendMessage : product.sendMessage;
    s_Hooks.connected = hooks.connected != nullptr ? hooks.connected : product.connected;
}

const SocialBindingHooks& SocialBinding::Hooks()
{
    return s_Hooks;
}

void SocialBinding::SetLegalAddress(std::string address)
{
    // An anchor is appended directly to this text, so the address must not carry a fragment of its
    // own. A page already open keeps its address.
    s_LegalAddress = std::move(address);
}

void SocialBinding::ResetForTests()
{
    // Only the binding's own members are cleared; the hooks, the legal address and the stored
    // defaults keep their values.
    m_LastHeader.clear();
    m_LastMsg.clear();
    m_LastTOU.clear();
    m_LastPP.clear();
    m_LastAccept.clear();
    m_Page.reset();
    m_AlertView.reset();
    m_GameCenter.reset();
    m_ClosedGameCenter.reset();
    m_Store.reset();
    m_ClosedStore.reset();
}

void SocialBinding::DisplayTermsOfServicePrivacyPolicy()
{
    // Goes straight to ShowTermsAlert, so the standard texts never replace the remembered custom
    // ones.
    ShowTermsAlert("", kStandardMessage, LocalizedText("Terms of Use"), LocalizedText("Privacy Policy"), LocalizedText("Accept"));
}

void SocialBinding::DisplayTermsOfServicePrivacyPolicy(const std::string& title, const std::string& message, const std::string& termsButton,
                                                       const std::string& privacyButton, const std::string& acceptButton)
{
    // Remembered so that closeWebView can have the same alert rebuilt once a legal page closes.
    m_LastHeader = title;
    m_LastMsg = message;
    m_LastTOU = termsButton;
    m_LastPP = privacyButton;
    m_LastAccept = acceptButton;
    ShowTermsAlert(title, message, termsButton, privacyButton, acceptButton);
}

void SocialBinding::DisplayTermsOfServicePrivacyPolicyLast()
{
    // The header doubles as the sign that a custom alert is remembered, so an empty one shows
    // nothing.
    if (m_LastHeader.empty())
        return;
    ShowTermsAlert(m_LastHeader, m_LastMsg, m_LastTOU, m_LastPP, m_LastAccept);
}

void SocialBinding::ShowTermsAlert(const std::string& title, const std::string& message, const std::string& termsButton,
                                   const std::string& privacyButton, const std::string& acceptButton)
{
    std::shared_ptr<UIAlertController> alert = UIAlertController::alertControllerWithTitle(title, message, 1);
    const std::string buttons[] = {termsButton, privacyButton, acceptButton};
    // A button's position here is the index that alertViewDidDismissWithButtonIndex switches on: 0
    // terms, 1 privacy, 2 accept. Reordering the array means changing that switch too. The action
    // captures only the index and looks the binding up when pressed.
    for (int index = 0; index < 3; ++index)
        alert->addAction({buttons[index], 0, [index] { SocialBinding::sharedIntegration().alertViewDidDismissWithButtonIndex(kTermsAlertTag, index); }});
    UIApplication::sharedApplication().presentFromRootViewController(*alert);
}

void SocialBinding::alertViewDidDismissWithButtonIndex(int tag, int buttonIndex)
{
    if (tag != kTermsAlertTag)
        return;
    switch (buttonIndex)
    {
    case 2:
        // Acceptance is stored before the title screen is told, so the default is already set when
        // the message is handled.
        SetDefaultsBool(kAcceptedKey, true);
        s_Hooks.sendMessage(kTitleObject, kAcceptedMethod, kAcceptedArgument);
        break;
    case 1:
        OpenPrivacyPolicy();
        // Opening returns once the page is up, not when it closes, so the flag is in place by the
        // time closeWebView reads it.
        SetDefaultsBool(kShownKey, true);
        break;
    case 0:
        OpenTermsOfUse();
        SetDefaultsBool(kShownKey, true);
        break;
    default:
        break;
    }
}

bool SocialBinding::connected() const
{
    return s_Hooks.connected();
}

void SocialBinding::OpenTermsOfUse()
{
    // The connection is checked on each opening, so the same button can show the web page once and
    // the bundle's page the next time.
    OpenPage(kTermsAnchor, !connected());
}

void SocialBinding::OpenPrivacyPolicy()
{
    OpenPage(kPrivacyAnchor, !connected());
}

void SocialBinding::OpenTermsOfUseLocal()
{
    OpenPage(kTermsAnchor, true);
}

void SocialBinding::OpenPrivacyPolicyLocal()
{
    OpenPage(kPrivacyAnchor, true);
}

void SocialBinding::OpenPage(const char* anchor, bool local)
{
    if (!local)
    {
        Present(s_LegalAddress + anchor);
        return;
    }
    // The bundle has one page for both texts, and the anchor picks the part to show.
    const std::string folder = NSBundle::mainBundle().bundlePath() + "/Data/Raw/";
    // A file address that keeps the anchor.
    Present("file://" + folder + "priv_tou.html" + anchor);
}

void SocialBinding::Present(const std::string& url)
{
    // Paired with pause(0) in closeWebView, which resumes the engine when this page closes.
    s_Hooks.pause(1);
    m_Page = std::make_unique<SocialWebViewController>(url);
    // Without a delegate closeWebUI does nothing, so the page could not be closed and the engine
    // would stay paused.
    m_Page->setDelegate(this);
    m_Page->viewDidLoad();
    std::printf("Did present web view\n");
}

void SocialBinding::closeWebView(SocialWebViewController* controller)
{
    // Only the page now shown may close. A second close of the same page finds m_Page already
    // moved out and changes nothing, so the engine is not resumed twice.
    if (controller == nullptr || controller != m_Page.get())
        return;
    // The controller is inside its own close action: free it once that returns.
    std::unique_ptr<SocialWebViewController> closing = std::move(m_Page);
    s_Hooks.pause(0);
    if (DefaultsBool(kShownKey))
    {
        // The flag is used up by this close, so a page opened later from outside the alert closes
        // without bringing the alert back.
        SetDefaultsBool(kShownKey, false);
        DisplayTermsOfServicePrivacyPolicyLast();
    }
}
