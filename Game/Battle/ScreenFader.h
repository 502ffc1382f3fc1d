#pragma once
// A full-screen sprite overlay that dims or clears the view by tweening the sprite's
// alpha, with a touch area callers listen to while the screen is dimmed. A fade that ends
// fully transparent switches the overlay off; a new fade cancels the running one, whose
// callback then never runs.

#include <memory>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class ScreenFader : public NuvroEngine::NovaBehaviour
{
public:
    using FadedCallback = ScriptRuntime::Delegate<void()>;

    virtual ~ScreenFader() = default;

    void ctor() {}
    void Awake();
    void Reset();

    std::shared_ptr<Tween::Tween> Fade(const FadedCallback& onFaded, float targetAlpha, float duration);
    void OnFadeComplete();

    bool IgnoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_IgnoreTimeScale(bool value);
    const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& Sprite() const { return m_Sprite; }
    const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& TouchArea() const { return m_TouchArea; }
    const ScriptRuntime::Ref<NuvroEngine::Behaviour>& ExtraBehaviour() const { return m_ExtraBehaviour; }
    bool IsFaded() const { return m_Sprite != nullptr && m_Sprite->Sprite().Alpha() > 0.0f; }
    bool IsFading() const { return m_ActiveFade != nullptr; }

    std::shared_ptr<Tween::Tween> m_ActiveFade;
    FadedCallback m_OnFaded;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchArea;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_ExtraBehaviour;
    bool m_IgnoreTimeScale;
};
} // namespace Game::Battle
