/*
 * Shows the store pages, Game Center screens and information alerts, and reports to the game
 * through the hooks. A created screen gets the binding as its delegate and is held in a member;
 * its finish call resumes the engine, messages the title screen and moves the held controller to a
 * second member. Alerts take a simpler path: they share one controller whose texts are replaced.
 * The device profile supplies the system version that picks the store route and the languages that
 * give the country. The store settings have to be set before the artist page or the rating page is
 * opened.
 */
#include "Plugins/iOS/SocialBinding.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
// Version texts compared part by part as numbers: "10.0" is above "4.1".
int CompareVersions(const std::string& left, const std::string& right)
{
    const char* a = left.c_str();
    const char* b = right.c_str();
    // Runs until both texts are used up, with a missing part counting as 0, so "6" and "6.0" are
    // equal. For "5.1.1" against "6" the first parts already differ, 5 below 6, and the result is
    // -1.
    while (*a != '\0' || *b != '\0')
    {
        char* nextA = nullptr;
        char* nextB = nullptr;
        const long partA = *a != '\0' ? std::strtol(a, &nextA, 10) : 0;
        const long partB = *b != '\0' ? std::strtol(b, &nextB, 10) : 0;
        if (partA != partB)
            return partA < partB ? -1 : 1;
        a = *a != '\0' ? nextA : a;
        b = *b != '\0' ? nextB : b;
        // Anything but a dot after the number ends that side: "4.1b2" is read as 4 and 1, and the
        // rest is dropped. The jump to the end also keeps the loop finite, because strtol does not
        // advance on text without digits.
        if (*a == '.')
            ++a;
        else if (*a != '\0')
            a += std::string_view(a).size();
        if (*b == '.')
            ++b;
        else if (*b != '\0')
            b += std::string_view(b).size();
    }
    return 0;
}

std::string SystemVersion()
{
    return GetDeviceProfile().systemVersion;
}

// The region of the first preferred language ("en-US" gives "US"); empty without one.
std::string CountryCode()
{
    const std::vector<std::string>& languages = GetDeviceProfile().languages;
    if (languages.empty())
        return {};
    const std::string& language = languages.front();
    // The last separator counts, so a tag with a script in the middle, "zh-Hans-CN", still gives
    // "CN".
    const size_t dash = language.find_last_of("-_");
    return dash == std::string::npos ? std::string() : language.substr(dash + 1);
}

// The English text doubles as the key and comes back unchanged.
std::string LocalizedScreenText(const char* key)
{
    return key;
}

SocialStoreSettings s_StoreSettings;
} // namespace

void SocialBinding::SetStoreSettings(SocialStoreSettings settings)
{
    s_StoreSettings = std::move(settings);
}

bool SocialBinding::isGameCenterAvailable() const
{
    // The version is compared only once the framework has loaded; "4.1" itself is accepted,
    // "4.0.2" fails at its second part.
    return GameKitFrameworkLoad() && CompareVersions(SystemVersion(), "4.1") >= 0;
}

void SocialBinding::DisplayLeaderboards()
{
    // Opens without pausing the engine, although the shared finish call sends pause(0) for this
    // screen too.
    PresentGameCenter(GKGameCenterViewController::kViewStateLeaderboards);
}

void SocialBinding::DisplayAchievements()
{
    // The pause goes out before the screen is made and is taken back at once if that fails. After
    // a success the matching pause(0) comes from gameCenterViewControllerDidFinish.
    Hooks().pause(1);
    if (!PresentGameCenter(GKGameCenterViewController::kViewStateAchievements))
        Hooks().pause(0);
}

bool SocialBinding::PresentGameCenter(int64_t viewState)
{
    std::unique_ptr<GKGameCenterViewController> controller = GKGameCenterViewController::Create();
    if (controller == nullptr)
        return false;
    controller->setGameCenterDelegate(this);
    controller->setViewState(viewState);
    // The member owns the controller from here on, so delegate and view state are set before the
    // move.
    m_GameCenter = std::move(controller);
    std::printf(viewState == GKGameCenterViewController::kViewStateAchievements ? "Did present achievementsController\n" : "Did present\n");
    return true;
}

void SocialBinding::gameCenterViewControllerDidFinish(GKGameCenterViewController* controller)
{
    Hooks().pause(0);
    Hooks().sendMessage(kTitleObject, kDismissedMethod, kDismissedArgument);
    // The controller can be the caller here, so it is moved aside rather than destroyed during its
    // own call. m_GameCenter is empty afterwards; a controller other than the held one leaves it
    // alone.
    if (controller == m_GameCenter.get())
        m_ClosedGameCenter = std::move(m_GameCenter);
}

void SocialBinding::DisplayAchievementsUnavailable()
{
    showAlertWithTitle(LocalizedScreenText("Achievements Unavailable"), LocalizedScreenText("Please log in to Game Center to view achievements."));
}

void SocialBinding::DisplayLeaderboardsUnavailable()
{
    showAlertWithTitle(LocalizedScreenText("Leaderboards Unavailable"), LocalizedScreenText("Please log in to Game Center to view leaderboards."));
}

void SocialBinding::OpenNoInternetAlertView()
{
    showAlertWithTitle("No Network Connectivity", "An Internet connection is required.");
}

void SocialBinding::OpenInAppWarning()
{
    showAlertWithTitle("In-App Purchases",
                       "This app includes the option for adults to unlock or buy additional in-game items with real money to enhance game play. "
                       "You may disable in-app purchases by adjusting your device settings.");
}

void SocialBinding::showAlertWithTitle(const std::string& title, const std::string& message)
{
    // The OK button is added only when the alert is created, so reuse never gives it a second one.
    if (m_AlertView != nullptr)
    {
        m_AlertView->setTitle(title);
        m_AlertView->setMessage(message);
    }
    else
    {
        m_AlertView = UIAlertController::alertControllerWithTitle(title, message, 1);
        m_AlertView->addAction({LocalizedScreenText("OK"), 1, nullptr});
    }
    // An alert still on screen just shows the new texts; presenting it again is needed only after
    // it was closed.
    if (!m_AlertView->isPresented())
        UIApplication::sharedApplication().presentFromRootViewController(*m_AlertView);
}

int32_t SocialBinding::ProductNumberOf(const std::string& identifier)
{
    size_t begin = 0;
    size_t end = identifier.size();
    // Only line breaks are cut here; a text made of nothing else becomes empty and ends up as 0.
    while (begin < end && (identifier[begin] == '\n' || identifier[begin] == '\r'))
        ++begin;
    while (end > begin && (identifier[end - 1] == '\n' || identifier[end - 1] == '\r'))
        --end;
    // The leading integer, as the system's text-to-integer reads it: spaces, a sign, digits.
    const std::string trimmed = identifier.substr(begin, end - begin);
    size_t at = 0;
    while (at < trimmed.size() && (trimmed[at] == ' ' || trimmed[at] == '\t'))
        ++at;
    bool negative = false;
    // At most one sign is taken, so "--5" stops at the second one and gives 0.
    if (at < trimmed.size() && (trimmed[at] == '+' || trimmed[at] == '-'))
        negative = trimmed[at++] == '-';
    int64_t value = 0;
    for (; at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9'; ++at)
    {
        value = value * 10 + (trimmed[at] - '0');
        // Checking after each digit keeps the 64-bit value far from overflow. "99999999999" passes
        // the limit at its tenth digit and returns INT32_MAX; "-2147483648" also leaves here, with
        // INT32_MIN as its exact value.
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void SocialBinding::DisplayItunesProduct(const std::string& identifier)
{
    auto store = std::make_unique<SKStoreProductViewController>();
    store->setModalPresentationStyle(SKStoreProductViewController::kModalPresentationPageSheet);
    store->setDelegate(this);
    // The callback captures nothing and reaches the game through the hooks alone. A failed load
    // resumes the engine, but the page stays held until its finish call.
    store->loadProductWithItemIdentifier(ProductNumberOf(identifier), [](bool loaded, const std::string& error) {
        if (loaded)
            return;
        Hooks().pause(0);
        Hooks().sendMessage(kTitleObject, kProductErrorMethod, error.c_str());
    });
    Hooks().pause(1);
    m_Store = std::move(store);
}

void SocialBinding::DisplayMoreQMGames()
{
    // The store controller exists from iOS 6 on. Below that the address is opened instead, with no
    // pause and no held screen; "6.0" equals "6" and takes the in-game page.
    if (CompareVersions(SystemVersion(), "6") < 0)
    {
        UIApplication::sharedApplication().openURL(s_StoreSettings.artistPageAddress);
        return;
    }
    auto store = std::make_unique<SKStoreProductViewController>();
    store->setDelegate(this);
    // The identifier is kept as text and read as a decimal number; without leading digits it is 0.
    // No callback is passed, so a failed load is not reported from here.
    store->loadProductWithItemIdentifier(std::strtoll(s_StoreSettings.artistIdentifier.c_str(), nullptr, 10), nullptr);
    Hooks().pause(1);
    m_Store = std::move(store);
    std::printf("Did present\n");
}

void SocialBinding::DisplayRateThisGame()
{
    UIApplication::sharedApplication().openURL(s_StoreSettings.rateAddress);
}

void SocialBinding::productViewControllerDidFinish(SKStoreProductViewController* controller)
{
    std::printf("Dismissed store product view controller\n");
    Hooks().pause(0);
    if (controller == m_Store.get())
        m_ClosedStore = std::move(m_Store);
    // Sent after the held store was moved away, so a receiver that asks during the message no
    // longer finds it shown.
    Hooks().sendMessage(kTitleObject, kDismissedMethod, kDismissedArgument);
}

void SocialBinding::GetLocale()
{
    std::string country = CountryCode();
    // Covers both an empty language list and a first language without a region, such as "en".
    if (country.empty())
        country = "US";
    Hooks().sendMessage(kTitleObject, kLocaleMethod, country.c_str());
    Hooks().sendMessage(kEpisodesObject, kLocaleMethod, country.c_str());
}
