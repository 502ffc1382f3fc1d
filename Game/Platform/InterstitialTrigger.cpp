/*
 * Lends the ads manager a set of play statistics that the triggers share, refreshed from the
 * manager's current entry before each request.
 */
#include "Game/Platform/InterstitialTrigger.h"

#include <memory>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Platform
{
namespace
{
std::unique_ptr<AdPlayStats> s_SharedStats;
} // namespace

AdPlayStats& InterstitialTrigger::SharedStats()
{
    if (s_SharedStats == nullptr)
        s_SharedStats = std::make_unique<AdPlayStats>();
    return *s_SharedStats;
}

void InterstitialTrigger::ResetStatics()
{
    // References handed out earlier by SharedStats dangle after this; the next call to it makes a
    // new set.
    s_SharedStats.reset();
}

void InterstitialTrigger::RequestInterstitial()
{
    AdsManager& ads = AdsManager::Instance();
    AdPlayStats& stats = SharedStats();
    // Without an entry Init gets null; otherwise it gets a pointer to the manager's own entry, not
    // to a copy.
    stats.Init(ads.Entry().has_value() ? &*ads.Entry() : nullptr);
    ads.RequestInterstitial(&stats);
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::InterstitialTrigger, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "InterstitialTrigger")
{
    c.Method("RequestInterstitial", &Game::Platform::InterstitialTrigger::RequestInterstitial);
}
