#pragma once
// Small components that switch a look between two states: the interactable tint of a button
// (its clickable part, sprite and label greyed while not interactable), the renderer toggle
// of the district map (a sprite tinted, hidden by a clear off colour, with a behaviour
// enabled only while on), and the colour proxy through which tweens and animations drive a
// toolkit sprite's colour.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class InteractableTint : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr NuvroEngine::Color kDisabledColour{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor();
    void Awake() { Initialise(); }
    // Takes the enabled colours from the sprite and label once, then applies the state.
    void Initialise();
    void Apply();
    void SetInteractable(bool value);
    bool Interactable() const { return m_Interactable; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
    ScriptRuntime::Ref<RichText::RichTextBase> m_Label;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Target;
    NuvroEngine::Color m_DisabledSpriteColor;
    NuvroEngine::Color m_DisabledTextColor;
    NuvroEngine::Color m_DisabledOutlineColor;
    NuvroEngine::Color m_EnabledSpriteColor;
    NuvroEngine::Color m_EnabledTextColor;
    NuvroEngine::Color m_EnabledOutlineColor;
    bool m_Initialised;
    bool m_Interactable;
};

class RendererToggle : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { m_On = true; }
    bool On() const { return m_On; }
    void SetOn(bool value);
    void Refresh();
    // The renderer of the sprite's object, looked up on first use.
    ScriptRuntime::Ref<NuvroEngine::Renderer> SpriteRenderer();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Target;
    NuvroEngine::Color m_OnColor;
    NuvroEngine::Color m_OffColor;
    ScriptRuntime::Ref<NuvroEngine::Renderer> m_Renderer;
    bool m_On;
};

class SpriteColorProxy : public NuvroEngine::NovaBehaviour
{
public:
    NuvroEngine::Color Color();
    void SetColor(NuvroEngine::Color value);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
};
} // namespace Game::Collection
