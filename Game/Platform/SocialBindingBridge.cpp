/*
 * Carries the game's social requests to the plug-in's native entries and to the active social
 * platform. Most plug-in requests are dropped off the device, and some need a network connection
 * or a signed-in player as well. Answers come back through static events, not return values: a
 * sign-in runs from Authenticate to OnAuthenticated and on to AuthenticationResult. One bridge
 * object is installed for the game, but the operations keep no state in it.
 */
#include "Game/Platform/SocialBindingBridge.h"

#include <utility>

#include "Game/Platform/PluginEntryCalls.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

namespace Game::Platform
{
namespace
{
using NuvroEngine::SocialPlatforms::ActiveSocialPlatform;
using NuvroEngine::SocialPlatforms::BoolCallback;
using NuvroEngine::SocialPlatforms::LocalUser;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptCall;

// Not owned: the installer must keep the bridge alive as long as Current may be used. It is null
// until Install is called.
SocialBindingBridge* s_InstalledSocialBindingBridge = nullptr;

ScriptCall<PluginEntryCalls::SocialIsGameCenterAvailable> s_IsGameCenterAvailable;
ScriptCall<PluginEntryCalls::SocialOpenInAppWarning> s_OpenInAppWarning;
ScriptCall<PluginEntryCalls::SocialDisplayStoreProduct> s_DisplayStoreProduct;
ScriptCall<PluginEntryCalls::SocialDisplayTermsOfServicePrivacyPolicy> s_DisplayTermsAlert;
ScriptCall<PluginEntryCalls::SocialGetLocale> s_GetLocale;
ScriptCall<PluginEntryCalls::SocialDisplayTermsIfNotAccepted> s_DisplayTermsIfNotAccepted;
ScriptCall<PluginEntryCalls::SocialDisplayRateThisGame> s_DisplayRateThisGame;
ScriptCall<PluginEntryCalls::SocialOpenNoInternetAlertView> s_OpenNoInternetAlert;
ScriptCall<PluginEntryCalls::SocialDisplayMoreQMGames> s_DisplayMoreGames;
ScriptCall<PluginEntryCalls::SocialDisplayAchievements> s_DisplayAchievements;

bool OnDevice()
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) == SocialBindingBridge::kDevicePlatform;
}

// Any kind of connection counts; this tells nothing about whether a particular server answers.
bool Online()
{
    return NuvroEngine::Application::internetReachability() != NuvroEngine::NetworkReachability::NotReachable;
}

void Log(const char* line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}
} // namespace

// constinit makes these ready before dynamic initialisation starts. GameCenterSocialBridge's
// installer adds handlers from a static constructor in another source file, where the order of
// construction is not fixed.
constinit ScriptRuntime::InterlockedEvent<bool> SocialBindingBridge::AchievementsResult;
constinit ScriptRuntime::InterlockedEvent<bool> SocialBindingBridge::MoreGamesResult;
constinit ScriptRuntime::InterlockedEvent<bool> SocialBindingBridge::AuthenticationResult;

SocialBindingBridge* SocialBindingBridge::Current()
{
    return s_InstalledSocialBindingBridge;
}

void SocialBindingBridge::Install(SocialBindingBridge* bridge)
{
    s_InstalledSocialBindingBridge = bridge;
}

bool SocialBindingBridge::IsGameCenterAvailable()
{
    // The platform test comes first, so the native entry is not called off the device. Its byte
    // result is true for any non-zero value.
    return OnDevice() && s_IsGameCenterAvailable() != 0;
}

void SocialBindingBridge::ShowInAppPurchaseInfo()
{
    if (OnDevice())
        s_OpenInAppWarning();
}

void SocialBindingBridge::ShowStoreProduct(const System::String* productId)
{
    if (!OnDevice())
        return;
    // The copy is a named local, so the pointer stays valid until the entry returns and is freed
    // on leaving. A null id reaches the entry as null.
    const PluginText product(productId);
    s_DisplayStoreProduct(product.Get());
}

void SocialBindingBridge::ShowTermsAlert(const System::String* title, const System::String* message, const System::String* termsButton,
                                         const System::String* privacyButton, const System::String* acceptButton)
{
    if (!OnDevice())
        return;
    const PluginText titleText(title), messageText(message), termsText(termsButton), privacyText(privacyButton), acceptText(acceptButton);
    s_DisplayTermsAlert(titleText.Get(), messageText.Get(), termsText.Get(), privacyText.Get(), acceptText.Get());
}

void SocialBindingBridge::RequestLocale()
{
    if (OnDevice())
        s_GetLocale();
}

void SocialBindingBridge::ShowTermsIfNotAccepted()
{
    if (OnDevice())
        s_DisplayTermsIfNotAccepted();
}

void SocialBindingBridge::RateThisGame()
{
    if (!OnDevice())
        return;
    // Without a connection the player gets the no-internet alert in place of the rating request.
    if (Online())
        s_DisplayRateThisGame();
    else
        s_OpenNoInternetAlert();
}

// Returns false on each path, so the value says nothing about success. Offline, MoreGamesResult
// hears false; online off the device, nothing happens.
bool SocialBindingBridge::ShowMoreGames()
{
    if (!Online())
        MoreGamesResult.Invoke(false);
    else if (OnDevice())
        s_DisplayMoreGames();
    return false;
}

bool SocialBindingBridge::IsAuthenticated()
{
    // The device player always has a local user; a missing one fails as a null reference.
    Ref<LocalUser> user = ActiveSocialPlatform::Instance()->localUser();
    return user->authenticated();
}

void SocialBindingBridge::Authenticate()
{
    // Off the device or already signed in, no request goes out and AuthenticationResult stays
    // silent, so a caller must not wait for it. The platform is tested first, which keeps the
    // local user from being read off the device.
    if (!OnDevice() || IsAuthenticated())
        return;
    ActiveSocialPlatform::Instance()->localUser()->Authenticate(BoolCallback::Of(BoolCallback::Handler(&SocialBindingBridge::OnAuthenticated)));
}

void SocialBindingBridge::OnAuthenticated(bool success)
{
    // The banner is switched off before the event is raised, so handlers that go on to use
    // achievements already find it off.
    if (success)
        NuvroEngine::SocialPlatforms::GameCenter::GameCenterPlatform::SetShowsDefaultAchievementBanner(false);
    AuthenticationResult.Invoke(success);
}

void SocialBindingBridge::ShowAchievements()
{
    if (IsAuthenticated())
    {
        Log(kShowAchievementsLog);
        s_DisplayAchievements();
        return;
    }
    Log(kNotSignedInLog);
    // The request goes out first, then false is reported without waiting for its answer. A
    // listener on both events, as GameCenterSocialBridge has, can therefore hear two results for
    // one call: this false and later the sign-in's own.
    Authenticate();
    AchievementsResult.Invoke(false);
}

void SocialBindingBridge::ReportScore(Ref<System::String> leaderboardId, int32_t score)
{
    // Scores of zero or below are dropped without notice, as are those of a player who is not
    // signed in.
    if (!IsAuthenticated() || score <= 0)
        return;
    // The null callback means the outcome of the report is not passed on to anyone.
    ActiveSocialPlatform::Instance()->ReportScore(static_cast<int64_t>(score), std::move(leaderboardId), nullptr);
}
} // namespace Game::Platform
