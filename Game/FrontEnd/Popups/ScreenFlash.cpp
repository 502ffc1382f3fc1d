/*
 * Runs a flash as one coroutine that sets the colour, switches the renderer on, waits for the
 * alpha fade and switches the renderer off. The handle in running and the tween in m_Fade belong
 * to the same flash, so Flash stops both before it starts another. Instance finds an object only
 * once its Awake has run.
 */
#include "Game/FrontEnd/Popups/ScreenFlash.h"

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<ScreenFlash> s_ScreenFlashInstance;
}

Ref<ScreenFlash> ScreenFlash::Instance()
{
    return Ref<ScreenFlash>(s_ScreenFlashInstance.Get());
}

void ScreenFlash::ResetStatics()
{
    s_ScreenFlashInstance.Clear();
}

void ScreenFlash::Awake()
{
    s_ScreenFlashInstance.Set(Ref<ScreenFlash>(this));
    if (sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f});
    if (overlayRenderer != nullptr)
        overlayRenderer->set_enabled(false);
}

void ScreenFlash::OnDestroy()
{
    KillFade();
    // An instance that woke later has taken the slot, and destroying the older one must leave it
    // there.
    if (s_ScreenFlashInstance.Get() == this)
        s_ScreenFlashInstance.Clear();
}

void ScreenFlash::Flash(float r, float g, float b, float a, float duration)
{
    if (running.Get() != nullptr)
    {
        StopCoroutine(running);
        // The stopped routine's fade would go on writing the sprite's alpha.
        KillFade();
    }
    running = StartCoroutine(FlashRoutine(r, g, b, a, duration));
}

void ScreenFlash::KillFade()
{
    if (m_Fade != nullptr)
        m_Fade->Kill();
    m_Fade = nullptr;
}

ScriptRuntime::IEnumerator ScreenFlash::FlashRoutine(float r, float g, float b, float a, float duration)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{r, g, b, a});
    if (overlayRenderer != nullptr)
        overlayRenderer->set_enabled(true);
    if (sprite != nullptr)
    {
        // Only the alpha moves: a flash of alpha 0.8 over 0.5 s goes from 0.8 to 0 and keeps its
        // red, green and blue.
        m_Fade = Tweening::Fade(sprite->Sprite(), 0.0f, duration);
        co_yield Tweening::WaitForTweenCompletion::For(m_Fade);
        // The fade has ended, so a later KillFade finds nothing to kill.
        m_Fade = nullptr;
    }
    if (overlayRenderer != nullptr)
        overlayRenderer->set_enabled(false);
    // This turns IsFlashing false and lets the next Flash start without stopping anything.
    running = nullptr;
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::ScreenFlash, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "ScreenFlash")
{
    using Game::FrontEnd::ScreenFlash;
    c.Field("sprite", &ScreenFlash::sprite);
    c.Field("overlayRenderer", &ScreenFlash::overlayRenderer);
    c.Field("running", &ScreenFlash::running);
    c.Method("Awake", &ScreenFlash::Awake);
    c.Method("OnDestroy", &ScreenFlash::OnDestroy);
    c.Method("Flash", &ScreenFlash::Flash);
    c.Method("get_Instance", &ScreenFlash::Instance);
}
