/*
 * Fades a full-screen sprite with one alpha tween at a time and reports the end of a fade that
 * runs to completion. Fade stores the callback and the tween; the tween's completion leads to
 * OnFadeComplete, which clears the tween, switches off an overlay that ended transparent and then
 * calls back. Awake or Reset finds the component references, and Fade needs the sprite reference
 * to be set.
 */
#include "Game/Battle/ScreenFader.h"

#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// The overlay's further component: the first behaviour on the object other than the fader.
Ref<NuvroEngine::Behaviour> OtherBehaviourOf(ScreenFader& fader)
{
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Behaviour>>> behaviours = fader.GetComponents<NuvroEngine::Behaviour>();
    // The list includes the fader itself, so it is skipped by address; if nothing else is found
    // the result is null.
    for (const Ref<NuvroEngine::Behaviour>& behaviour : *behaviours.Get())
        if (behaviour.Get() != &fader)
            return behaviour;
    return nullptr;
}
} // namespace

void ScreenFader::Awake()
{
    // Looks up only the empty references, so ones already assigned are kept; Reset overwrites all
    // three.
    if (m_Sprite == nullptr)
        m_Sprite = GetComponent<Sprite2DToolkit::SpriteComponent>();
    if (m_TouchArea == nullptr)
        m_TouchArea = GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (m_ExtraBehaviour == nullptr)
        m_ExtraBehaviour = OtherBehaviourOf(*this);
}

void ScreenFader::Reset()
{
    m_Sprite = GetComponent<Sprite2DToolkit::SpriteComponent>();
    m_TouchArea = GetComponent<Sprite2DToolkit::UIItemComponent>();
    m_ExtraBehaviour = OtherBehaviourOf(*this);
}

std::shared_ptr<Tween::Tween> ScreenFader::Fade(const FadedCallback& onFaded, float targetAlpha, float duration)
{
    m_OnFaded = onFaded;
    if (m_ActiveFade != nullptr)
    {
        std::shared_ptr<Tween::Tween> cancelled = std::move(m_ActiveFade);
        cancelled->Kill(false);
    }
    // An earlier fade to zero leaves the object inactive, so it is switched on before the new
    // tween starts.
    if (!gameObject()->activeSelf())
        gameObject()->SetActive(true);
    std::shared_ptr<Tween::Tweener<float>> fade = Tweening::Fade(m_Sprite->Sprite(), targetAlpha, duration);
    fade->SetEase(Tween::Ease::kLinear).SetUnscaled(m_IgnoreTimeScale);
    // The closure carries its own reference to the fader, and the check inside skips the
    // completion if the engine object is gone by then.
    Ref<ScreenFader> self(this);
    fade->OnComplete([self] {
        if (NuvroEngine::Object::op_Implicit(self.Get()))
            self->OnFadeComplete();
    });
    m_ActiveFade = fade;
    return fade;
}

void ScreenFader::OnFadeComplete()
{
    // Cleared first, so IsFading already answers false while the callback runs.
    m_ActiveFade = nullptr;
    if (m_Sprite->Sprite().Alpha() <= 0.0f)
        gameObject()->SetActive(false);
    if (m_OnFaded)
    {
        FadedCallback callback = m_OnFaded;
        callback();
        m_OnFaded = nullptr;
    }
}

void ScreenFader::set_IgnoreTimeScale(bool value)
{
    if (value == m_IgnoreTimeScale)
        return;
    m_IgnoreTimeScale = value;
    // The running tween took its time mode when it was created, so a change has to be passed on to
    // it.
    if (m_ActiveFade != nullptr)
        m_ActiveFade->SetUnscaled(value);
}
} // namespace Game::Battle

namespace
{
void TraverseScreenFader(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The pending callback is not among the fields registered below, so its references are
    // reported here.
    static_cast<Game::Battle::ScreenFader*>(object)->m_OnFaded.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::ScreenFader, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ScreenFader")
{
    using Game::Battle::ScreenFader;
    c.Traverse(&TraverseScreenFader);
    c.Field("sprite", &ScreenFader::m_Sprite);
    c.Field("touchArea", &ScreenFader::m_TouchArea);
    c.Field("extraBehaviour", &ScreenFader::m_ExtraBehaviour);
    c.Field("ignoreTimeScale", &ScreenFader::m_IgnoreTimeScale);
    c.Method("ctor", &ScreenFader::ctor);
    c.Method("Awake", &ScreenFader::Awake);
    c.Method("Reset", &ScreenFader::Reset);
    c.Method("OnFadeComplete", &ScreenFader::OnFadeComplete);
    c.Method("get_IgnoreTimeScale", &ScreenFader::IgnoreTimeScale);
    c.Method("set_IgnoreTimeScale", &ScreenFader::set_IgnoreTimeScale);
    c.Method("get_Sprite", &ScreenFader::Sprite);
    c.Method("get_TouchArea", &ScreenFader::TouchArea);
    c.Method("get_ExtraBehaviour", &ScreenFader::ExtraBehaviour);
}
