#pragma once
// The ad scene: it shows the ready banner for five seconds between two fades of its colour
// overlay and moves on to the next scene; offline, or with no banner ready, it moves on at
// once.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class AdSplashScene : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr const char* kStartLog = "Ad scene: showing the banner";
    static constexpr const char* kNoBannerLog = "Ad scene: no banner ready, moving on";
    static constexpr const char* kLeaveLog = "Ad scene: moving on";

    ScriptRuntime::IEnumerator Start();
    // Waits five seconds, fades the overlay from white to black and loads the next scene.
    ScriptRuntime::IEnumerator Hold();
    // Fades the overlay in from black, then holds the banner when one shows.
    ScriptRuntime::IEnumerator ShowSequence();
    void Continue();
    void Hide();

    ScriptRuntime::Ref<System::String> nextScene;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> overlay;

private:
    ScriptRuntime::IEnumerator Fade(Sprite2D::Color from, Sprite2D::Color to);
    void SetOverlay(Sprite2D::Color colour);
    void LoadNextScene();
};
} // namespace Game::Platform
