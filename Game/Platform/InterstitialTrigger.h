#pragma once
// Asks for an interstitial with play statistics of its own: one set shared by every trigger,
// made on first use apart from the manager's, initialised from the manager's entry each time.

#include "Game/Platform/AdsManager.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class InterstitialTrigger : public NuvroEngine::NovaBehaviour
{
public:
    static AdPlayStats& SharedStats();
    static void ResetStatics();

    void RequestInterstitial();
};
} // namespace Game::Platform
