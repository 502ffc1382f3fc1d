/*
 * Routes banner, interstitial and native loads to the one installed server, which answers through
 * the ad object's own callbacks. A load without a server is dropped, not queued, so installing one
 * later does not revive it.
 */
#include "Platform/AdsKit/AdsKit.h"

namespace AdsKit
{
namespace
{
// Not owned: whoever installs a server must clear it before the server dies.
AdServer* s_Server = nullptr;
int s_LiveBanners = 0;

std::string Find(const std::vector<std::pair<std::string, std::string>>& assets, const std::string& key)
{
    for (const auto& [assetKey, value] : assets)
    {
        // The first match wins when a key is repeated; a missing key looks the same as an empty
        // value.
        if (assetKey == key)
            return value;
    }
    return {};
}
} // namespace

AdRequestBuilder& AdRequestBuilder::TagForChildDirectedTreatment(bool childDirected)
{
    m_Request.childDirected = childDirected;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::AddExtra(std::string key, std::string value)
{
    m_Request.extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

BannerView::BannerView(std::string adUnit, AdSize size, AdPosition position)
    : m_AdUnit(std::move(adUnit)), m_Size(size), m_Position(position)
{
    ++s_LiveBanners;
}

BannerView::~BannerView()
{
    Destroy();
}

void BannerView::Destroy()
{
    // The destructor calls this again after an explicit Destroy(), so the guard keeps the live
    // count from dropping twice for one banner.
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    --s_LiveBanners;
}

int BannerView::LiveCount()
{
    return s_LiveBanners;
}

void BannerView::LoadAd(const AdRequest& request)
{
    if (!m_Destroyed && s_Server != nullptr)
        s_Server->LoadBanner(*this, request);
}

void InterstitialAd::LoadAd(const AdRequest& request)
{
    if (!m_Destroyed && s_Server != nullptr)
        s_Server->LoadInterstitial(*this, request);
}

void InterstitialAd::Show()
{
    if (!IsLoaded())
        return;
    ++m_ShowCount;
    // Showing uses up the load: after one load, two Show() calls leave the count at 1.
    m_Loaded = false;
}

std::string CustomNativeAd::ImageAsset(const std::string& key) const
{
    return Find(images, key);
}

std::string CustomNativeAd::TextAsset(const std::string& key) const
{
    return Find(texts, key);
}

void NativeAdLoader::LoadAd(const AdRequest& request)
{
    if (s_Server != nullptr)
        s_Server->LoadNative(*this, request);
}

void AdServer::Install(AdServer* server)
{
    s_Server = server;
}

AdServer* AdServer::Installed()
{
    return s_Server;
}
} // namespace AdsKit
