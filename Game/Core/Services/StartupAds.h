#pragma once
// What the start-up scene sees of the ads: the ads manager with its start-up-ad setting
// (none until the ads service makes one) and the panel that shows the start-up ad. Until
// the ads service fills them in, the setting is off and the panel's run ends at once.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class AdsManager : public NuvroEngine::NovaBehaviour
{
public:
    // The awake manager, or null.
    static ScriptRuntime::Ref<AdsManager> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    bool ShowsStartupAd() const { return showStartupAd; }

    bool showStartupAd;
};

class StartupAdPanel : public NuvroEngine::NovaBehaviour
{
public:
    // Shows the start-up ad when the service has one; ends when the panel is done.
    virtual ScriptRuntime::IEnumerator Run();
};
} // namespace Game::Core
