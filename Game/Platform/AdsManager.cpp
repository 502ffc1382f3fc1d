/*
 * Turns the game's ad requests into ads SDK loads and keeps the play statistics in the player
 * preferences. A banner or interstitial request needs an entry from SetConfig: without one it is
 * only noted, and SetConfig replays it through FlushPending. With an entry, the request replaces
 * the SDK object, attaches the callbacks, builds the extras and loads; the callbacks then lead
 * back into the manager, which hides a loaded banner and shows a loaded interstitial. Native ads
 * take a separate path that is not held. The statistics are loaded by Init, and each save adds
 * this run's part to the loaded base.
 */
#include "Game/Platform/AdsManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Game/Platform/URLSchemeCheck.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::Platform
{
namespace
{
constexpr AdsKit::AdSize kPhoneBanner{300, 250};
constexpr AdsKit::AdSize kTabletBanner{600, 400};

// Built by the first Instance() call. A reference taken from Instance() is dead after
// ResetStatics().
std::unique_ptr<AdsManager> s_AdsManager;

void Log(const std::string& line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}

void LogError(const std::string& line)
{
    NuvroEngine::Debug::LogError(System::String::New(line));
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    // The separator goes in only once there is text, so {"a", "b"} gives "a,b" and an empty list
    // gives an empty string, which RequestBanner replaces with its placeholder.
    std::string joined;
    for (const std::string& part : parts)
    {
        if (!joined.empty())
            joined += separator;
        joined += part;
    }
    return joined;
}

int32_t LoadStat(const char* key)
{
    ScriptRuntime::Ref<System::String> name = System::String::New(key);
    if (!NuvroEngine::PlayerPrefs::HasKey(name))
        return 0;
    const int32_t value = NuvroEngine::PlayerPrefs::GetInt(name);
    Log(std::string("Ad statistics: ") + key + " = " + std::to_string(value));
    return value;
}
} // namespace

std::string AdPlayStats::BucketOf(int32_t value, const std::vector<int32_t>& thresholds)
{
    // 12 over {5, 10, 20}: index 0 fails because 12 is not below 10, index 1 matches 10 <= 12 <
    // 20, and the result is "1".
    for (size_t i = 0; i < thresholds.size(); ++i)
    {
        // Takes values at or below the first threshold. Without it 3 over {5, 10, 20} would match
        // no range and fall through to the last index, giving "2" instead of "0".
        if (value <= thresholds[i] && thresholds[i] == thresholds[0])
            return std::to_string(i);
        // The last threshold has no upper neighbour, so this must come before the read of
        // thresholds[i + 1]. 500 over {5, 10, 20} ends here with "2".
        if (i + 1 == thresholds.size())
            return std::to_string(i);
        if (thresholds[i] <= value && value < thresholds[i + 1])
            return std::to_string(i);
    }
    // Reached only with an empty list, since the last index of any other list returns above.
    return std::to_string(value);
}

void AdPlayStats::Init(const AdsAppEntry* entry)
{
    if (entry == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Ad statistics: no app entry yet"));
        return;
    }
    runThresholds = entry->runThresholds;
    minuteThresholds = entry->minuteThresholds;
    thirdThresholds = entry->thirdThresholds;
    minutes = LoadStat(kMinutesKey);
    runs = LoadStat(kRunsKey);
    third = LoadStat(kThirdKey);
    // This run's part restarts together with the freshly loaded base. Keeping the old start after
    // a save and a second Init would count the same minutes twice.
    thirdThisRun = 0;
    runStartTicks = System::DateTime::Now().Ticks();
    m_Initialised = true;
}

namespace
{
// Takes 64 bits so that callers can add before the limit applies: 2147483647 runs plus one arrives
// as 2147483648 and is stored as 2147483647.
void SaveStat(const char* key, int64_t value)
{
    // A counter past the preference's range stays at its end instead of wrapping.
    const int32_t written = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(key), written);
    Log(std::string("Ad statistics saved: ") + key + " = " + std::to_string(written));
}
} // namespace

void AdPlayStats::SaveMinutes() const
{
    // Divided as floating point to keep the fraction for the rounding: 90 seconds are 1.5 and
    // count as 2 minutes, 150 seconds are 2.5 and also count as 2.
    const double elapsedMinutes = static_cast<double>(System::DateTime::Now().Ticks() - runStartTicks) / (60.0 * System::DateTime::kTicksPerSecond);
    // nearbyint rounds half to even in the default rounding mode.
    SaveStat(kMinutesKey, static_cast<int64_t>(minutes) + static_cast<int64_t>(std::nearbyint(elapsedMinutes)));
}

void AdPlayStats::SaveRuns() const
{
    SaveStat(kRunsKey, static_cast<int64_t>(runs) + 1);
}

void AdPlayStats::SaveThird() const
{
    SaveStat(kThirdKey, static_cast<int64_t>(third) + thirdThisRun);
}

AdsManager& AdsManager::Instance()
{
    if (s_AdsManager == nullptr)
        s_AdsManager = std::make_unique<AdsManager>();
    return *s_AdsManager;
}

void AdsManager::ResetStatics()
{
    s_AdsManager.reset();
}

void AdsManager::SetConfig(const AdsAppEntry* entry)
{
    if (entry == nullptr)
    {
        Log("Ads: no app entry in the configuration");
        // m_Configured stays true here, so banner and interstitial requests test m_Entry as well
        // and go back to being held.
        m_Entry.reset();
        return;
    }
    // The entry must be in place before FlushPending, or the replayed requests would only be held
    // again.
    m_Entry = *entry;
    m_Configured = true;
    FlushPending();
}

void AdsManager::FlushPending()
{
    if (m_PendingBanner.has_value())
    {
        // Cleared before the call because RequestBanner sets the mark anew when it cannot go
        // ahead; clearing afterwards would lose that.
        m_PendingBanner.reset();
        RequestBanner();
    }
    if (m_PendingInterstitial)
    {
        m_PendingInterstitial = false;
        // The pointer given with the held request was not kept, so the manager's own statistics
        // stand in. They need not be initialised: RequestInterstitial only tests for null.
        RequestInterstitial(&m_Stats);
    }
}

// Requires m_Entry to hold a value; both callers check that first. The entry's extras go in ahead
// of the manager's own pairs.
AdsKit::AdRequest AdsManager::BuildRequest(const std::string& installedApps) const
{
    AdsKit::AdRequestBuilder builder;
    builder.TagForChildDirectedTreatment(true);
    if (m_Entry->extras.has_value())
    {
        for (const auto& [key, value] : *m_Entry->extras)
        {
            Log("Ads extra: " + key + " = " + value);
            builder.AddExtra(key, value);
        }
    }
    builder.AddExtra(kFixedKey, kFixedValue);
    builder.AddExtra(kBuildTagKey, buildTag);
    builder.AddExtra(kContentIdKey, m_Entry->contentId);
    builder.AddExtra(kInstalledAppsKey, installedApps);
    return builder.Build();
}

void AdsManager::RequestBanner()
{
    if (!m_Configured || !m_Entry.has_value())
    {
        Log("Ads: banner requested before the configuration; held");
        m_PendingBanner = PendingBannerRequest{};
        return;
    }
    Log("Ads: banner " + m_Entry->adUnit + " for " + m_Entry->contentId);
    // A new request replaces the banner view: the old one is destroyed, never left behind.
    if (m_Banner != nullptr)
        m_Banner->Destroy();
    // Cleared before the new view exists, since ShowBanner relies on this flag and would otherwise
    // show a view that has not loaded.
    m_BannerLoaded = false;
    m_Banner = std::make_unique<AdsKit::BannerView>(m_Entry->adUnit, isPhone ? kPhoneBanner : kTabletBanner, AdsKit::AdPosition::kCenter);
    // Handlers are attached, and m_Banner assigned, before LoadAd: an answer may arrive during
    // that call, and OnBannerLoaded uses m_Banner.
    m_Banner->onAdLoaded = [this] { OnBannerLoaded(); };
    m_Banner->onAdFailedToLoad = [](const std::string& message) { LogError("Ads: banner failed to load: " + message); };

    const std::vector<std::string> installed = GetInstalledApps();
    const std::string installedText = installed.empty() ? std::string(kNoAppsPlaceholder) : Join(installed, kAppSeparator);
    Log("Ads: installed apps " + installedText);
    // A banner needs at least one extra. The unloaded view stays in m_Banner, and ShowBanner keeps
    // returning false.
    if (!m_Entry->extras.has_value() || m_Entry->extras->empty())
    {
        LogError("Ads: the app entry has no extras; no banner is requested");
        return;
    }
    m_Banner->LoadAd(BuildRequest(installedText));
}

bool AdsManager::ShowBanner()
{
    if (!m_BannerLoaded || m_Banner == nullptr)
        return false;
    m_Banner->Show();
    return true;
}

void AdsManager::HideBanner()
{
    if (m_Banner != nullptr)
        m_Banner->Hide();
}

void AdsManager::DestroyBanner()
{
    if (m_Banner != nullptr)
        m_Banner->Destroy();
    m_BannerLoaded = false;
}

void AdsManager::OnBannerLoaded()
{
    // Hidden on arrival so that the banner appears only when ShowBanner is called.
    m_Banner->Hide();
    m_BannerLoaded = true;
    Log("Ads: banner loaded");
}

void AdsManager::RequestInterstitial(const AdPlayStats* stats)
{
    if (!m_Configured || !m_Entry.has_value())
    {
        Log("Ads: interstitial requested before the configuration; held");
        m_PendingInterstitial = true;
        return;
    }
    // Tested after the configuration, so an early request with null is still held. Nothing in the
    // statistics enters the request.
    if (stats == nullptr)
    {
        LogError("Ads: interstitial requested without play statistics");
        return;
    }
    if (m_Interstitial != nullptr)
        m_Interstitial->Destroy();
    m_Interstitial = std::make_unique<AdsKit::InterstitialAd>(m_Entry->adUnit);
    m_Interstitial->onAdLoaded = [this] { OnInterstitialLoaded(); };
    const std::string installedText = Join(GetInstalledApps(), kAppSeparator);
    Log("Ads: installed apps " + installedText);
    // Only a missing dictionary stops the interstitial; an empty one still loads, unlike for the
    // banner.
    if (!m_Entry->extras.has_value())
    {
        LogError("Ads: the app entry has no extras; no interstitial is requested");
        return;
    }
    m_Interstitial->LoadAd(BuildRequest(installedText));
    Log("Ads: interstitial " + m_Entry->adUnit + " for " + m_Entry->contentId);
}

void AdsManager::ShowInterstitialIfLoaded()
{
    if (m_Interstitial != nullptr && m_Interstitial->IsLoaded())
        m_Interstitial->Show();
}

void AdsManager::DestroyInterstitial()
{
    if (m_Interstitial != nullptr)
        m_Interstitial->Destroy();
}

void AdsManager::OnInterstitialLoaded()
{
    ShowInterstitialIfLoaded();
    Log("Ads: interstitial loaded");
}

void AdsManager::RequestNativeAd(const std::string& targetName, const std::string& adUnit, const std::vector<std::string>* templateIds)
{
    // Not held like the other two kinds: the request is dropped and the caller has to ask again.
    if (!m_Configured)
    {
        LogError("Ads: native ad requested before the configuration");
        return;
    }
    Log("Ads: native ad " + adUnit + " for " + targetName);
    m_NativeTarget = targetName;
    if (templateIds == nullptr || templateIds->empty())
    {
        LogError("Ads: native ad requested without templates");
        return;
    }
    for (const std::string& id : *templateIds)
        Log("Ads: native template " + id);
    m_NativeLoader = std::make_unique<AdsKit::NativeAdLoader>(adUnit, *templateIds);
    m_NativeLoader->onCustomAdLoaded = [this](const AdsKit::CustomNativeAd& ad) { OnNativeAdLoaded(&ad); };
    m_NativeLoader->onAdFailedToLoad = [](const std::string& message) { LogError("Ads: native ad failed to load (NativeAdLoader): " + message); };
    // Child-directed like every other request; no extras.
    m_NativeLoader->LoadAd(AdsKit::AdRequestBuilder().TagForChildDirectedTreatment(true).Build());
}

void AdsManager::OnNativeAdLoaded(const AdsKit::CustomNativeAd* ad)
{
    if (ad == nullptr)
    {
        Log("Ads: native ad loaded empty");
        return;
    }
    m_NativeTexture = ad->ImageAsset(kNativeImageKey);
    m_NativeText = ad->TextAsset(kNativeTextKey);
    Log("Ads: native ad of template " + ad->templateId);
}

void AdsManager::InitStats()
{
    // Starts from a blank object, so without an entry the statistics end up uninitialised rather
    // than keeping older values.
    m_Stats = AdPlayStats();
    m_Stats.Init(m_Entry.has_value() ? &*m_Entry : nullptr);
}

std::vector<std::string> AdsManager::GetInstalledApps() const
{
    std::vector<std::string> installed;
    for (const AdsAppEntry& app : m_LoadedConfig.apps)
    {
        if (URLSchemeCheck::IsAvailable(System::String::New(app.scheme + kSchemeSuffix)))
            installed.push_back(app.scheme);
    }
    const int32_t maxApps = m_LoadedConfig.maxApps;
    if (maxApps <= -1)
        return installed;
    if (maxApps == 0)
    {
        Log("Ads: installed apps are not reported");
        installed.clear();
    }
    else if (static_cast<size_t>(maxApps) < installed.size())
    {
        Log("Ads: " + std::to_string(installed.size()) + " installed apps, reporting " + std::to_string(maxApps));
        // Every app has been checked by now; the limit only cuts the report, keeping the first
        // ones in configuration order.
        installed.resize(static_cast<size_t>(maxApps));
        Log("Ads: reporting " + std::to_string(installed.size()) + " installed apps");
    }
    return installed;
}
} // namespace Game::Platform
