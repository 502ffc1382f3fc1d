#pragma once
// Test implementation of the ad server: records every load (kind, ad unit, request) and
// answers each kind as scripted: loaded, failed with a message, or not at all. Installs
// itself while it lives.

#include <mutex>
#include <string>
#include <vector>

#include "Platform/AdsKit/AdsKit.h"

namespace AdsKit
{
class TestAdServer final : public AdServer
{
public:
    enum class Answer
    {
        kLoaded,
        kFailed,
        kNone,
    };
    struct Load
    {
        std::string kind; // "banner", "interstitial", "native"
        std::string adUnit;
        AdRequest request;
    };

    TestAdServer() { AdServer::Install(this); }
    ~TestAdServer() override { AdServer::Install(nullptr); }

    void LoadBanner(BannerView& banner, const AdRequest& request) override;
    void LoadInterstitial(InterstitialAd& interstitial, const AdRequest& request) override;
    void LoadNative(NativeAdLoader& loader, const AdRequest& request) override;

    std::vector<Load> Loads() const;

    Answer bannerAnswer = Answer::kNone;
    Answer interstitialAnswer = Answer::kNone;
    Answer nativeAnswer = Answer::kNone;
    std::string failure = "No fill";
    CustomNativeAd nativeAd;

private:
    void Record(const char* kind, const std::string& adUnit, const AdRequest& request);

    mutable std::mutex m_Mutex;
    std::vector<Load> m_Loads;
};
} // namespace AdsKit
