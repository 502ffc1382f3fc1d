/*
 * Each load is first recorded under the mutex, then answered at once on the calling thread as its
 * kind's setting says. With kNone, or with the matching callback unset, the load is recorded and
 * no callback runs.
 */
#include "Platform/AdsKit/TestAdServer.h"

namespace AdsKit
{
void TestAdServer::Record(const char* kind, const std::string& adUnit, const AdRequest& request)
{
    // Held only for the append, so a callback run by the answer can call Loads() or start another
    // load without deadlock.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Loads.push_back({kind, adUnit, request});
}

std::vector<TestAdServer::Load> TestAdServer::Loads() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The copy is made under the lock, so later loads do not change what the caller holds.
    return m_Loads;
}

void TestAdServer::LoadBanner(BannerView& banner, const AdRequest& request)
{
    Record("banner", banner.AdUnit(), request);
    if (bannerAnswer == Answer::kLoaded && banner.onAdLoaded)
        banner.onAdLoaded();
    else if (bannerAnswer == Answer::kFailed && banner.onAdFailedToLoad)
        banner.onAdFailedToLoad(failure);
}

void TestAdServer::LoadInterstitial(InterstitialAd& interstitial, const AdRequest& request)
{
    Record("interstitial", interstitial.AdUnit(), request);
    if (interstitialAnswer == Answer::kLoaded)
    {
        // Marked before the callback, so a handler can call Show() straight away.
        MarkLoaded(interstitial);
        if (interstitial.onAdLoaded)
            interstitial.onAdLoaded();
    }
    else if (interstitialAnswer == Answer::kFailed && interstitial.onAdFailedToLoad)
        interstitial.onAdFailedToLoad(failure);
}

void TestAdServer::LoadNative(NativeAdLoader& loader, const AdRequest& request)
{
    Record("native", loader.AdUnit(), request);
    if (nativeAnswer == Answer::kLoaded && loader.onCustomAdLoaded)
        loader.onCustomAdLoaded(nativeAd);
    else if (nativeAnswer == Answer::kFailed && loader.onAdFailedToLoad)
        loader.onAdFailedToLoad(failure);
}
} // namespace AdsKit
