/*
 * Runs the ad scene as coroutines that recolour an overlay, wait, and then load the next scene.
 * Start goes straight to Hold, while ShowSequence first fades in from black and enters Hold only
 * when the manager shows a banner. Continue makes the same choice without fades, and checks the
 * network first. The paths that leave the scene end in LoadNextScene, which takes its target from
 * the nextScene field.
 */
#include "Game/Platform/AdSplashScene.h"

#include "Game/Platform/AdsManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Platform
{
namespace
{
constexpr Sprite2D::Color kOverlayWhite{1, 1, 1, 1};
constexpr Sprite2D::Color kOverlayBlack{0, 0, 0, 1};

void LogAdScene(const char* line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}

Sprite2D::Color LerpColour(Sprite2D::Color from, Sprite2D::Color to, float t)
{
    // Clamped so that a t outside 0 to 1 gives one of the two end colours and no channel
    // overshoots. White to black at 0.25 gives 0.75 in red, green and blue, with alpha staying at
    // 1.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}
} // namespace

ScriptRuntime::IEnumerator AdSplashScene::Start()
{
    LogAdScene(kStartLog);
    co_yield Hold();
}

ScriptRuntime::IEnumerator AdSplashScene::Hold()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHoldSeconds);
    // The scene is loaded only after the nested fade has run, so the change happens behind a black
    // overlay.
    co_yield Fade(kOverlayWhite, kOverlayBlack);
    LoadNextScene();
    LogAdScene(kLeaveLog);
}

ScriptRuntime::IEnumerator AdSplashScene::ShowSequence()
{
    SetOverlay(kOverlayBlack);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kFadeSeconds);
    co_yield Fade(kOverlayBlack, kOverlayWhite);
    if (AdsManager::Instance().ShowBanner())
    {
        co_yield Hold();
        // Hold has already loaded the next scene, so returning here keeps the load below from
        // running a second time.
        co_return;
    }
    LogAdScene(kNoBannerLog);
    LoadNextScene();
}

void AdSplashScene::Continue()
{
    // Offline, the manager isn't asked for a banner at all.
    if (NuvroEngine::Application::internetReachability() == NuvroEngine::NetworkReachability::NotReachable)
    {
        LoadNextScene();
        return;
    }
    if (!AdsManager::Instance().ShowBanner())
    {
        LogAdScene(kNoBannerLog);
        LoadNextScene();
    }
}

void AdSplashScene::Hide()
{
    AdsManager::Instance().HideBanner();
}

ScriptRuntime::IEnumerator AdSplashScene::Fade(Sprite2D::Color from, Sprite2D::Color to)
{
    // One step a frame: the colour at twice the elapsed time covers the fade in half a second.
    float elapsed = 0;
    while (elapsed < kFadeSeconds)
    {
        // The factor 2 is one over kFadeSeconds, so the two must change together. With frames of
        // 0.2 seconds t runs 0, 0.4, 0.8, and the loop ends at 0.6 seconds.
        SetOverlay(LerpColour(from, to, elapsed * 2.0f));
        co_yield nullptr;
        elapsed += NuvroEngine::Time::deltaTime();
    }
    // The last step in the loop falls short of the target, so the end colour is set exactly here.
    SetOverlay(to);
}

void AdSplashScene::SetOverlay(Sprite2D::Color colour)
{
    // Without an overlay the fades still take their time but draw nothing.
    if (overlay != nullptr)
        overlay->Sprite().SetColor(colour);
}

void AdSplashScene::LoadNextScene()
{
    NuvroEngine::SceneManagement::SceneManager::LoadScene(nextScene);
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::AdSplashScene, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "AdSplashScene")
{
    c.Field("nextScene", &Game::Platform::AdSplashScene::nextScene);
    c.Field("overlay", &Game::Platform::AdSplashScene::overlay);
    c.Method("Start", &Game::Platform::AdSplashScene::Start);
    c.Method("Hold", &Game::Platform::AdSplashScene::Hold);
    c.Method("ShowSequence", &Game::Platform::AdSplashScene::ShowSequence);
    c.Method("Continue", &Game::Platform::AdSplashScene::Continue);
    c.Method("Hide", &Game::Platform::AdSplashScene::Hide);
}
