/*
 * Runs a coroutine that fades an element out, holds for the wait time when the device is online
 * and an ad is ready, fades the element back in and asks the ads manager to show its ad. The
 * request follows in each branch, so the checks decide just the wait and the log text. The
 * registration at the end makes the settings and Run reachable by name.
 */
#include "Game/Abilities/Shared/AdBreak.h"

#include "Game/Core/Services/StartupAds.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
void LogAdBreak(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

void AdBreak::ctor()
{
    m_FadeTime = kDefaultFadeTime;
    m_WaitTime = kDefaultWaitTime;
}

ScriptRuntime::IEnumerator AdBreak::Run()
{
    // Without an element both fades are skipped and take no time.
    if (m_FadedElement != nullptr)
        co_yield Tweening::WaitForTweenCompletion::For(Tweening::Fade(m_FadedElement, 0.0f, m_FadeTime));

    Ref<Core::AdsManager> ads = Core::AdsManager::Instance();
    // The connection is tested first, so offline the manager is not asked about readiness.
    if (NuvroEngine::Application::internetReachability() == NuvroEngine::NetworkReachability::NotReachable)
        LogAdBreak(kOfflineText);
    else if (ads == nullptr || !ads->IsAdReady())
        LogAdBreak(kNotReadyText);
    else
    {
        LogAdBreak(NuvroEngine::ValueTypeRules::FormatFloats(kWaitingFormat, &m_WaitTime, 1)->ToUtf8());
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(m_WaitTime);
        LogAdBreak(kWaitedText);
    }

    if (m_FadedElement != nullptr)
        co_yield Tweening::WaitForTweenCompletion::For(Tweening::Fade(m_FadedElement, 1.0f, m_FadeTime));
    // Fetched again because the waits above span frames in which the instance may have changed.
    ads = Core::AdsManager::Instance();
    if (ads != nullptr)
        ads->ShowAd();
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AdBreak, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AdBreak")
{
    using Game::Abilities::AdBreak;
    c.Field("fadedElement", &AdBreak::m_FadedElement);
    c.Field("fadeTime", &AdBreak::m_FadeTime);
    c.Field("waitTime", &AdBreak::m_WaitTime);
    c.Method("ctor", &AdBreak::ctor);
    c.Method("Run", &AdBreak::Run);
}
