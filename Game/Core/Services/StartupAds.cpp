/*
 * Keeps one awake ads manager and one installed ad loader in file-level pointers and passes each
 * ad request from the first to the second. The manager registers itself in Awake and leaves in
 * OnDestroy, while the loader comes and goes through Install. Every forwarded call tests the
 * loader first, so the manager works with none installed.
 */
#include "Game/Core/Services/StartupAds.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
namespace
{
AdsManager* s_AdsManager = nullptr;
IAdLoader* s_AdLoader = nullptr;
} // namespace

IAdLoader* IAdLoader::Installed()
{
    return s_AdLoader;
}

void IAdLoader::Install(IAdLoader* loader)
{
    s_AdLoader = loader;
}

ScriptRuntime::Ref<AdsManager> AdsManager::Instance()
{
    return ScriptRuntime::Ref<AdsManager>(s_AdsManager);
}

void AdsManager::ResetStatics()
{
    s_AdsManager = nullptr;
}

void AdsManager::Awake()
{
    s_AdsManager = this;
}

void AdsManager::OnDestroy()
{
    // With two managers the one that awoke last holds the pointer, so destroying the earlier one
    // must leave it alone.
    if (s_AdsManager == this)
        s_AdsManager = nullptr;
}

void AdsManager::LoadAd(ScriptRuntime::Ref<NuvroEngine::GameObject> host, ScriptRuntime::Ref<System::String> unitId, ScriptRuntime::Ref<AdKeywordList> keywords)
{
    if (s_AdLoader != nullptr)
        s_AdLoader->LoadAd(host, unitId, keywords);
}

bool AdsManager::IsAdReady() const
{
    return s_AdLoader != nullptr && s_AdLoader->IsAdReady();
}

void AdsManager::ShowAd()
{
    if (s_AdLoader != nullptr)
        s_AdLoader->ShowAd();
}

ScriptRuntime::IEnumerator StartupAdPanel::Run()
{
    // The co_return makes this a coroutine that finishes without yielding once.
    co_return;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AdsManager, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AdsManager")
{
    c.Field("showStartupAd", &Game::Core::AdsManager::showStartupAd);
    c.Method("Awake", &Game::Core::AdsManager::Awake);
    c.Method("OnDestroy", &Game::Core::AdsManager::OnDestroy);
    c.Method("LoadAd", &Game::Core::AdsManager::LoadAd);
    c.Method("IsAdReady", &Game::Core::AdsManager::IsAdReady);
    c.Method("ShowAd", &Game::Core::AdsManager::ShowAd);
}

NUVRO_SCRIPT_CLASS(Game::Core::StartupAdPanel, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "StartupAdPanel")
{
    c.Method("Run", &Game::Core::StartupAdPanel::Run).Virtual();
}
