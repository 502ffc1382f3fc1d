/*
 * Keeps one overlay registered for the run, from Awake to OnDestroy, and lets Show and Hide
 * bracket a cut-in. Show takes a copy from the pool, turns on the camera and the flash, starts the
 * fade and puts the copy in place; Hide switches these off and returns the copy. The two are
 * linked by m_Content, which holds a single copy, so each Show needs its Hide before the next
 * Show.
 */
#include "Game/Battle/CutInOverlay.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Color;

namespace
{
ScriptRuntime::RunObject<CutInOverlay> s_CutInOverlay;

Color ToEngineColor(Sprite2D::Color color)
{
    return Color{color.r, color.g, color.b, color.a};
}
} // namespace

Ref<CutInOverlay> CutInOverlay::Instance()
{
    // The engine check turns a destroyed overlay into null, so callers need only a null test.
    CutInOverlay* overlay = s_CutInOverlay.Get();
    return NuvroEngine::Object::op_Implicit(overlay) ? Ref<CutInOverlay>(overlay) : nullptr;
}

void CutInOverlay::ResetStatics()
{
    s_CutInOverlay.Set(nullptr);
}

void CutInOverlay::Awake()
{
    s_CutInOverlay.Set(Ref<CutInOverlay>(this));
    // The camera on this same object replaces whatever the overlayCamera field held.
    m_OverlayCamera = GetComponent<NuvroEngine::Camera>();
    if (m_FlashSprite != nullptr)
        m_FlashSprite->gameObject()->SetActive(false);
}

void CutInOverlay::OnDestroy()
{
    // Another overlay may have registered itself in the meantime; its entry must survive the end
    // of this one.
    if (s_CutInOverlay.Get() == this)
        s_CutInOverlay.Set(nullptr);
}

Color CutInOverlay::FlashColor() const
{
    return ToEngineColor(m_FlashSprite->Sprite().GetColor());
}

void CutInOverlay::set_FlashColor(Color value)
{
    m_FlashSprite->Sprite().SetColor(Sprite2D::Color{value.r, value.g, value.b, value.a});
}

void CutInOverlay::Show(Ref<ScriptRuntime::Object> prefab)
{
    Ref<NuvroEngine::GameObject> prefabObject = NuvroEngine::AsCast<NuvroEngine::GameObject>(prefab.Get());
    if (prefabObject == nullptr)
        return;
    // At least one free copy of the prefab, made once and reused after.
    Core::ObjectPool::Instance()->CreatePool(prefabObject, 1);
    Ref<NuvroEngine::GameObject> copy = Core::ObjectPool::SpawnByName(prefabObject->name(), NuvroEngine::Vector3{0, 0, 0}, true);
    if (copy == nullptr)
        return;
    m_Content = copy->transform();
    if (m_OverlayCamera != nullptr)
        m_OverlayCamera->set_enabled(true);
    // The fade starts from the current colour, so full white has to be set first; the last fade
    // may have left the alpha at 0.
    set_FlashColor(Color{1, 1, 1, 1});
    m_FlashSprite->gameObject()->SetActive(true);
    Ref<CutInOverlay> self(this);
    std::shared_ptr<Tween::Tweener<float>> flash = Tweening::TweenHost::Manager().Alpha(
        [self] { return Tween::Color{self->FlashColor().r, self->FlashColor().g, self->FlashColor().b, self->FlashColor().a}; },
        [self](Tween::Color colour) { self->set_FlashColor(Color{colour.r, colour.g, colour.b, colour.a}); }, 0.0f, kFlashSeconds);
    // The accessors hold a reference to the overlay, and the alive test lets the tween notice that
    // the engine object is gone.
    flash->SetEase(Tween::Ease::kInSine).SetTarget(&m_FlashSprite->Sprite()).SetTargetAlive([self] { return NuvroEngine::Object::op_Implicit(self.Get()); });
    // The parent change keeps the world position, so the local position is zeroed afterwards to
    // bring the copy onto the anchor.
    m_Content->SetParent(m_ContentAnchor, true);
    m_Content->set_localPosition(NuvroEngine::Vector3{0, 0, 0});
    copy->SetActive(true);
}

void CutInOverlay::Hide()
{
    if (m_OverlayCamera != nullptr)
        m_OverlayCamera->set_enabled(false);
    if (m_FlashSprite != nullptr)
        m_FlashSprite->gameObject()->SetActive(false);
    // Camera and flash are already off by now even when nothing was shown. Clearing m_Content at
    // the end makes a repeated Hide stop here, so a copy isn't released twice.
    if (m_Content == nullptr)
        return;
    Ref<NuvroEngine::GameObject> shown = m_Content->gameObject();
    shown->SetActive(false);
    Core::ObjectPool::Release(shown);
    m_Content = nullptr;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::CutInOverlay, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "CutInOverlay")
{
    using Game::Battle::CutInOverlay;
    c.Field("flashSprite", &CutInOverlay::m_FlashSprite);
    c.Field("contentAnchor", &CutInOverlay::m_ContentAnchor);
    c.Field("overlayCamera", &CutInOverlay::m_OverlayCamera);
    c.Field("content", &CutInOverlay::m_Content);
    c.Method("Awake", &CutInOverlay::Awake);
    c.Method("OnDestroy", &CutInOverlay::OnDestroy);
    c.Method("Show", &CutInOverlay::Show);
    c.Method("Hide", &CutInOverlay::Hide);
    c.Method("get_FlashColor", &CutInOverlay::FlashColor);
    c.Method("set_FlashColor", &CutInOverlay::set_FlashColor);
}
