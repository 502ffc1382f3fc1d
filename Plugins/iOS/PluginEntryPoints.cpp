/*
 * Forwards flat C calls to the one shared SocialBinding and converts values at the boundary: C
 * strings become std::string and a bool becomes 1 or 0. No state is kept here. Apart from the
 * conditional terms entry, which first reads the user defaults, each entry passes straight to one
 * binding method.
 */
#include "Plugins/iOS/PluginEntryPoints.h"

#include <string>

#include "Platform/Foundation/NSUserDefaults.h"
#include "Plugins/iOS/SocialBinding.h"

namespace
{
// Constructing a std::string from a null pointer is undefined behaviour, so null is turned into
// the empty text before a binding method sees it. The result is a copy, so the caller's buffer is
// not needed once it is made.
std::string TextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

SocialBinding& Binding()
{
    return SocialBinding::sharedIntegration();
}
} // namespace

extern "C" uint8_t SocialIsGameCenterAvailable()
{
    return Binding().isGameCenterAvailable() ? 1 : 0;
}

extern "C" void SocialDisplayMoreQMGames()
{
    Binding().DisplayMoreQMGames();
}

extern "C" void SocialDisplayAchievementsUnavailable()
{
    Binding().DisplayAchievementsUnavailable();
}

extern "C" void SocialDisplayLeaderboardsUnavailable()
{
    Binding().DisplayLeaderboardsUnavailable();
}

extern "C" void SocialOpenPrivacyPolicy()
{
    Binding().OpenPrivacyPolicy();
}

extern "C" void SocialOpenTermsOfUse()
{
    Binding().OpenTermsOfUse();
}

extern "C" void SocialOpenNoInternetAlertView()
{
    Binding().OpenNoInternetAlertView();
}

extern "C" void SocialOpenInAppWarning()
{
    Binding().OpenInAppWarning();
}

extern "C" void SocialDisplayLeaderboards()
{
    Binding().DisplayLeaderboards();
}

extern "C" void SocialDisplayAchievements()
{
    Binding().DisplayAchievements();
}

extern "C" void SocialDisplayRateThisGame()
{
    Binding().DisplayRateThisGame();
}

extern "C" void SocialDisplayTermsIfNotAccepted()
{
    FoundationObjectRef accepted = NSUserDefaults::standardUserDefaults().valueForKey(SocialBinding::kAcceptedKey);
    // Only a number that reads as true suppresses the alert. An absent value, a false one or one
    // of another type counts as not accepted.
    if (accepted != nullptr && accepted->IsNumber() && accepted->boolValue())
        return;
    // The overload without arguments shows the standard texts and leaves the remembered custom
    // alert as it was.
    Binding().DisplayTermsOfServicePrivacyPolicy();
}

extern "C" void SocialDisplayTermsOfServicePrivacyPolicy(const char* title, const char* message, const char* termsButton, const char* privacyButton,
                                                         const char* acceptButton)
{
    // This overload also remembers its five texts, so the binding can show the same alert again
    // after a legal page closes.
    Binding().DisplayTermsOfServicePrivacyPolicy(TextOf(title), TextOf(message), TextOf(termsButton), TextOf(privacyButton), TextOf(acceptButton));
}

extern "C" void SocialDisplayStoreProduct(const char* productIdentifier)
{
    // A null identifier arrives as the empty text, which the binding reads as product 0.
    Binding().DisplayItunesProduct(TextOf(productIdentifier));
}

extern "C" void SocialGetLocale()
{
    Binding().GetLocale();
}
