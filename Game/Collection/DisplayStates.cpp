/*
 * Applies two-state looks to toolkit sprites, labels and behaviours, and registers the components
 * with the script runtime. The tint captures the enabled colours before its first change, then
 * picks between the captured and the disabled set whenever its state flips. The toggle keeps no
 * captured colours: it redraws from its two configured ones on each call. Sprite colours are read
 * and written through the shared tint helpers, which the colour proxy exposes directly.
 */
#include "Game/Collection/DisplayStates.h"

#include "Game/Collection/SpriteTint.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

// Starts as interactable, so the first Apply writes back the colours just captured and changes
// nothing visible in the sprite.
void InteractableTint::ctor()
{
    m_DisabledSpriteColor = kDisabledColour;
    m_DisabledTextColor = kDisabledColour;
    m_DisabledOutlineColor = kDisabledColour;
    m_Interactable = true;
}

void InteractableTint::Initialise()
{
    // A second capture while greyed would store the grey as the enabled colour, and the original
    // look would be lost.
    if (m_Initialised)
        return;
    m_EnabledSpriteColor = SpriteColour(m_Sprite);
    m_EnabledTextColor = m_Label->color();
    // The label keeps its outline as a Color32, while the fields hold Color, so it is converted
    // here and back again in Apply.
    m_EnabledOutlineColor = NuvroEngine::Color32::op_Implicit(m_Label->outlineColor());
    Apply();
    m_Initialised = true;
}

void InteractableTint::Apply()
{
    m_Target->set_enabled(m_Interactable);
    TintSprite(m_Sprite, m_Interactable ? m_EnabledSpriteColor : m_DisabledSpriteColor);
    m_Label->set_color(m_Interactable ? m_EnabledTextColor : m_DisabledTextColor);
    m_Label->set_outlineColor(NuvroEngine::Color32::op_Implicit(m_Interactable ? m_EnabledOutlineColor : m_DisabledOutlineColor));
}

void InteractableTint::SetInteractable(bool value)
{
    // Must come before the state changes: a first call with false captures the colours and applies
    // the enabled look, and then the lines below grey it.
    Initialise();
    // An unchanged state writes nothing, so a colour set from elsewhere in the meantime stays.
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    Apply();
}

// Redraws even when the value is unchanged, so calling it again picks up edited colours.
void RendererToggle::SetOn(bool value)
{
    m_On = value;
    Refresh();
}

Ref<NuvroEngine::Renderer> RendererToggle::SpriteRenderer()
{
    if (m_Renderer == nullptr)
        m_Renderer = m_Sprite->gameObject()->GetComponent<NuvroEngine::Renderer>();
    return m_Renderer;
}

void RendererToggle::Refresh()
{
    if (m_On)
    {
        // An earlier off state with a clear colour may have disabled the renderer, and tinting
        // alone would not bring it back.
        SpriteRenderer()->set_enabled(true);
        TintSprite(m_Sprite, m_OnColor);
        m_Target->set_enabled(true);
        return;
    }
    // A clear off colour hides the sprite instead of tinting it.
    if (m_OffColor.a <= 0.0f)
        SpriteRenderer()->set_enabled(false);
    else
        TintSprite(m_Sprite, m_OffColor);
    m_Target->set_enabled(false);
}

NuvroEngine::Color SpriteColorProxy::Color()
{
    return SpriteColour(m_Sprite);
}

void SpriteColorProxy::SetColor(NuvroEngine::Color value)
{
    TintSprite(m_Sprite, value);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::InteractableTint, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "InteractableTint")
{
    using Game::Collection::InteractableTint;
    c.Field("Sprite", &InteractableTint::m_Sprite);
    c.Field("Label", &InteractableTint::m_Label);
    c.Field("Target", &InteractableTint::m_Target);
    c.Field("DisabledSpriteColor", &InteractableTint::m_DisabledSpriteColor);
    c.Field("DisabledTextColor", &InteractableTint::m_DisabledTextColor);
    c.Field("DisabledOutlineColor", &InteractableTint::m_DisabledOutlineColor);
    c.Field("EnabledSpriteColor", &InteractableTint::m_EnabledSpriteColor);
    c.Field("EnabledTextColor", &InteractableTint::m_EnabledTextColor);
    c.Field("EnabledOutlineColor", &InteractableTint::m_EnabledOutlineColor);
    c.Field("Initialised", &InteractableTint::m_Initialised);
    c.Field("Interactable", &InteractableTint::m_Interactable);
    c.Method("ctor", &InteractableTint::ctor);
    c.Method("Awake", &InteractableTint::Awake);
    c.Method("Initialise", &InteractableTint::Initialise);
    c.Method("Apply", &InteractableTint::Apply);
    c.Method("SetInteractable", &InteractableTint::SetInteractable);
    c.Method("get_Interactable", &InteractableTint::Interactable);
}

NUVRO_SCRIPT_CLASS(Game::Collection::RendererToggle, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "RendererToggle")
{
    using Game::Collection::RendererToggle;
    c.Field("Sprite", &RendererToggle::m_Sprite);
    c.Field("Target", &RendererToggle::m_Target);
    c.Field("OnColor", &RendererToggle::m_OnColor);
    c.Field("OffColor", &RendererToggle::m_OffColor);
    // The cached renderer is not serialized; SpriteRenderer finds it again when it is null.
    c.Field("m_Renderer", &RendererToggle::m_Renderer, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("On", &RendererToggle::m_On);
    c.Method("ctor", &RendererToggle::ctor);
    c.Method("get_On", &RendererToggle::On);
    c.Method("set_On", &RendererToggle::SetOn);
    c.Method("Refresh", &RendererToggle::Refresh);
}

NUVRO_SCRIPT_CLASS(Game::Collection::SpriteColorProxy, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SpriteColorProxy")
{
    using Game::Collection::SpriteColorProxy;
    c.Field("Sprite", &SpriteColorProxy::m_Sprite);
    c.Method("get_Color", &SpriteColorProxy::Color);
    c.Method("set_Color", &SpriteColorProxy::SetColor);
}
