#pragma once
// The game's side of advertising: the app's entry of the downloaded ads configuration,
// the centred banner, the interstitial and custom-template native ads, requested through
// the ads SDK. Requests made before the configuration arrives are held, one of each kind,
// and made when it does. Every request is marked child-directed and carries no play
// statistics, no device class and no identifier of the player or the device. The installed
// sibling apps are asked of the URL check, which reports none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AdsKit/AdsKit.h"

namespace Game::Platform
{
struct AdsAppEntry
{
    std::string key;
    std::string name;
    std::string scheme;
    std::string adUnit;
    std::string contentId;
    std::string displayKey;
    std::vector<int32_t> runThresholds;
    std::vector<int32_t> minuteThresholds;
    std::vector<int32_t> thirdThresholds;
    // Absent in the configuration: no extras dictionary at all.
    std::optional<std::vector<std::pair<std::string, std::string>>> extras;
};

struct AdsConfig
{
    std::vector<AdsAppEntry> apps;
    // The most installed sibling apps a request reports; -1 is no limit.
    int32_t maxApps = -1;
};

// Play statistics kept in the player preferences: minutes played and runs in earlier
// runs, and a third counter. A save writes the loaded value plus this run's part and leaves
// the loaded values as they are, so saving again in the same run writes the same base.
class AdPlayStats
{
public:
    static constexpr const char* kMinutesKey = "AdStatsMinutes";
    static constexpr const char* kRunsKey = "AdStatsRuns";
    static constexpr const char* kThirdKey = "AdStatsThird";

    // The bucket of a value over ascending thresholds, as decimal text: below the second
    // threshold is bucket 0, at or above the last one the last bucket; without thresholds
    // the value itself.
    static std::string BucketOf(int32_t value, const std::vector<int32_t>& thresholds);

    // Copies the entry's thresholds and loads the stored values (missing ones are 0);
    // without an entry it only warns.
    void Init(const AdsAppEntry* entry);
    bool Initialised() const { return m_Initialised; }

    // The loaded minutes plus this run's so far, in whole minutes rounded half to even.
    void SaveMinutes() const;
    // The loaded runs plus this one.
    void SaveRuns() const;
    // The loaded third counter plus this run's.
    void SaveThird() const;

    std::vector<int32_t> runThresholds;
    std::vector<int32_t> minuteThresholds;
    std::vector<int32_t> thirdThresholds;
    int32_t minutes = 0;
    int32_t runs = 0;
    int32_t third = 0;
    int32_t thirdThisRun = 0;
    // When Init ran, as date ticks.
    int64_t runStartTicks = 0;

private:
    bool m_Initialised = false;
};

// A banner asked for before the configuration arrived.
struct PendingBannerRequest
{
};

class AdsManager
{
public:
    static constexpr const char* kBuildTagKey = "build";
    static constexpr const char* kContentIdKey = "content";
    static constexpr const char* kInstalledAppsKey = "apps";
    static constexpr const char* kFixedKey = "source";
    static constexpr const char* kFixedValue = "nuvro";
    static constexpr const char* kNoAppsPlaceholder = "none";
    static constexpr const char* kAppSeparator = ",";
    static constexpr const char* kSchemeSuffix = "://";
    static constexpr const char* kNativeImageKey = "Image";
    static constexpr const char* kNativeTextKey = "Text";

    static AdsManager& Instance();
    // A fresh manager (between tests).
    static void ResetStatics();

    // With an entry: keep it, become configured and make the held requests. Without one:
    // log and forget the entry in use.
    void SetConfig(const AdsAppEntry* entry);
    // The whole configuration, whose apps are checked for installed siblings.
    void SetLoadedConfig(AdsConfig config) { m_LoadedConfig = std::move(config); }
    const AdsConfig& LoadedConfig() const { return m_LoadedConfig; }

    void RequestBanner();
    bool ShowBanner();
    void HideBanner();
    void DestroyBanner();

    void RequestInterstitial(const AdPlayStats* stats);
    void ShowInterstitialIfLoaded();
    void DestroyInterstitial();

    void RequestNativeAd(const std::string& targetName, const std::string& adUnit, const std::vector<std::string>* templateIds);

    void InitStats();
    std::vector<std::string> GetInstalledApps() const;

    void OnBannerLoaded();
    void OnInterstitialLoaded();
    void OnNativeAdLoaded(const AdsKit::CustomNativeAd* ad);

    bool Configured() const { return m_Configured; }
    const std::optional<AdsAppEntry>& Entry() const { return m_Entry; }
    bool BannerLoaded() const { return m_BannerLoaded; }
    bool HasPendingBanner() const { return m_PendingBanner.has_value(); }
    bool HasPendingInterstitial() const { return m_PendingInterstitial; }
    AdsKit::BannerView* Banner() const { return m_Banner.get(); }
    AdsKit::InterstitialAd* Interstitial() const { return m_Interstitial.get(); }
    const AdPlayStats& Stats() const { return m_Stats; }
    AdPlayStats& MutableStats() { return m_Stats; }
    const std::string& NativeTexture() const { return m_NativeTexture; }
    const std::string& NativeText() const { return m_NativeText; }
    const std::string& NativeTarget() const { return m_NativeTarget; }

    std::string buildTag;
    bool isPhone = true;

private:
    void FlushPending();
    // Child-directed, the entry's extras, the fixed pair, the build tag, the content and
    // the installed-apps text.
    AdsKit::AdRequest BuildRequest(const std::string& installedApps) const;

    bool m_Configured = false;
    std::optional<AdsAppEntry> m_Entry;
    AdsConfig m_LoadedConfig;
    std::unique_ptr<AdsKit::BannerView> m_Banner;
    std::unique_ptr<AdsKit::InterstitialAd> m_Interstitial;
    std::unique_ptr<AdsKit::NativeAdLoader> m_NativeLoader;
    bool m_BannerLoaded = false;
    std::optional<PendingBannerRequest> m_PendingBanner;
    bool m_PendingInterstitial = false;
    AdPlayStats m_Stats;
    std::string m_NativeTexture;
    std::string m_NativeText;
    std::string m_NativeTarget;
};
} // namespace Game::Platform
