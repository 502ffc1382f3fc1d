#pragma once
// Stand-in for the mobile ads SDK: requests built with extras and the child-directed flag,
// banner views, interstitials and native ad loaders. Loads go to the installed ad server
// (AdServer); without one nothing answers and every load stays pending, as offline.
// Callbacks run on the caller's thread, from the server's answer.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AdsKit
{
struct AdRequest
{
    bool childDirected = false;
    std::vector<std::pair<std::string, std::string>> extras;
};

class AdRequestBuilder
{
public:
    AdRequestBuilder& TagForChildDirectedTreatment(bool childDirected);
    AdRequestBuilder& AddExtra(std::string key, std::string value);
    AdRequest Build() const { return m_Request; }

private:
    AdRequest m_Request;
};

// Banner positions as the SDK numbers them.
enum class AdPosition
{
    kTop = 0,
    kBottom = 1,
    kCenter = 6,
};

struct AdSize
{
    int width = 0;
    int height = 0;
};

class BannerView
{
public:
    BannerView(std::string adUnit, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show() { m_Visible = true; }
    void Hide() { m_Visible = false; }
    // Frees the view's resources; a destroyed view ignores every later call.
    void Destroy();

    const std::string& AdUnit() const { return m_AdUnit; }
    AdSize Size() const { return m_Size; }
    AdPosition Position() const { return m_Position; }
    bool Visible() const { return m_Visible && !m_Destroyed; }
    bool Destroyed() const { return m_Destroyed; }

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;

    // Banner views made and not yet destroyed, in this process.
    static int LiveCount();

private:
    std::string m_AdUnit;
    AdSize m_Size;
    AdPosition m_Position;
    bool m_Visible = true;
    bool m_Destroyed = false;
};

class InterstitialAd
{
public:
    explicit InterstitialAd(std::string adUnit) : m_AdUnit(std::move(adUnit)) {}
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return m_Loaded && !m_Destroyed; }
    // Shows a loaded interstitial once; counts the showings.
    void Show();
    void Destroy() { m_Destroyed = true; }

    const std::string& AdUnit() const { return m_AdUnit; }
    int ShowCount() const { return m_ShowCount; }

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;

private:
    friend class AdServer;
    std::string m_AdUnit;
    bool m_Loaded = false;
    bool m_Destroyed = false;
    int m_ShowCount = 0;
};

// A loaded custom-template native ad: its template and its assets by key.
struct CustomNativeAd
{
    std::string templateId;
    std::vector<std::pair<std::string, std::string>> images; // key, image location
    std::vector<std::pair<std::string, std::string>> texts;
    // The asset of the key, or "".
    std::string ImageAsset(const std::string& key) const;
    std::string TextAsset(const std::string& key) const;
};

class NativeAdLoader
{
public:
    NativeAdLoader(std::string adUnit, std::vector<std::string> templateIds)
        : m_AdUnit(std::move(adUnit)), m_TemplateIds(std::move(templateIds))
    {
    }
    void LoadAd(const AdRequest& request);

    const std::string& AdUnit() const { return m_AdUnit; }
    const std::vector<std::string>& TemplateIds() const { return m_TemplateIds; }

    std::function<void(const CustomNativeAd&)> onCustomAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;

private:
    std::string m_AdUnit;
    std::vector<std::string> m_TemplateIds;
};

// Where loads go. The test implementation records them and answers as scripted.
class AdServer
{
public:
    virtual ~AdServer() = default;
    virtual void LoadBanner(BannerView& banner, const AdRequest& request) = 0;
    virtual void LoadInterstitial(InterstitialAd& interstitial, const AdRequest& request) = 0;
    virtual void LoadNative(NativeAdLoader& loader, const AdRequest& request) = 0;

    // Null: loads stay pending.
    static void Install(AdServer* server);
    static AdServer* Installed();

protected:
    static void MarkLoaded(InterstitialAd& interstitial) { interstitial.m_Loaded = true; }
};
} // namespace AdsKit
