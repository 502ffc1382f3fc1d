#pragma once
// What the game sees of the ads: the ads manager with its start-up-ad setting (none until
// the ads service makes one), its loading of an ad into a host object and its full-screen
// ad, and the panel that shows the start-up ad. Until the ads service fills them in, the
// setting is off, no ad loads, no full-screen ad is ready and the panel's run ends at once.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
using AdKeywordList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

// What loads and shows ads: the ads service installs one.
class IAdLoader
{
public:
    virtual ~IAdLoader() = default;
    virtual void LoadAd(const ScriptRuntime::Ref<NuvroEngine::GameObject>& host, const ScriptRuntime::Ref<System::String>& unitId,
                        const ScriptRuntime::Ref<AdKeywordList>& keywords) = 0;
    // Whether a full-screen ad has loaded and can be shown.
    virtual bool IsAdReady() const { return false; }
    // Shows the full-screen ad when one is ready.
    virtual void ShowAd() {}

    static IAdLoader* Installed();
    static void Install(IAdLoader* loader);
};

class AdsManager : public NuvroEngine::NovaBehaviour
{
public:
    // The awake manager, or null.
    static ScriptRuntime::Ref<AdsManager> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    bool ShowsStartupAd() const { return showStartupAd; }
    // Loads an ad of the unit into the host object with the keywords; nothing without an
    // installed loader.
    void LoadAd(ScriptRuntime::Ref<NuvroEngine::GameObject> host, ScriptRuntime::Ref<System::String> unitId, ScriptRuntime::Ref<AdKeywordList> keywords);
    // The service's full-screen ad: not ready and nothing shown without an installed one.
    bool IsAdReady() const;
    void ShowAd();

    bool showStartupAd;
};

class StartupAdPanel : public NuvroEngine::NovaBehaviour
{
public:
    // Shows the start-up ad when the service has one; ends when the panel is done.
    virtual ScriptRuntime::IEnumerator Run();
};
} // namespace Game::Core
