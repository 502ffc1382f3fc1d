/*
 * Turns a click into a pause request and lets the manager's events, not the click, change how the
 * button looks. An accepted pause comes back through OnPauseChanged, which deactivates the object
 * and so runs OnDisable; resuming activates it and OnEnable subscribes to the click again. The
 * manager subscriptions are made in Start, which runs once, so hiding and showing does not double
 * them.
 */
#include "Game/Core/Services/PauseButton.h"

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void PauseButton::Awake()
{
    // An item or sprite set by code before waking is kept; only missing ones are looked up.
    if (m_UIItem == nullptr)
        if (Ref<Sprite2DToolkit::UIItemComponent> item = GetComponent<Sprite2DToolkit::UIItemComponent>(); item != nullptr)
            m_UIItem = &item->Item();
    if (m_Sprite == nullptr)
        if (Ref<Sprite2DToolkit::SpriteComponent> sprite = GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
            m_Sprite = &sprite->Sprite();
}

void PauseButton::OnEnable()
{
    // A handler id of 0 means not subscribed, which keeps a repeated enable from adding a second
    // click handler.
    if (m_UIItem != nullptr && m_ClickHandler == 0)
        m_ClickHandler = m_UIItem->OnClick.Add([this] { OnClick(); });
}

void PauseButton::OnDisable()
{
    if (m_UIItem != nullptr && m_ClickHandler != 0)
        m_UIItem->OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

void PauseButton::Start()
{
    Ref<PersistentAppManager> manager = PersistentAppManager::Instance();
    if (manager == nullptr)
        return;
    manager->add_PauseChanged(PersistentAppManager::FlagHandler(this, &PauseButton::OnPauseChanged));
    manager->add_ActiveStateChanged(PersistentAppManager::FlagHandler(this, &PauseButton::OnActiveStateChanged));
    m_ListensToManager = true;
}

void PauseButton::OnDestroy()
{
    // Harmless after an earlier disable, since the id is then already 0.
    OnDisable();
    // Returns before Instance() is asked, because that call could create a manager just for this
    // clean-up.
    if (!m_ListensToManager)
        return;
    m_ListensToManager = false;
    // A manager made afresh here holds no subscription of this button; removing is harmless.
    Ref<PersistentAppManager> manager = PersistentAppManager::Instance();
    if (manager == nullptr)
        return;
    manager->remove_PauseChanged(PersistentAppManager::FlagHandler(this, &PauseButton::OnPauseChanged));
    manager->remove_ActiveStateChanged(PersistentAppManager::FlagHandler(this, &PauseButton::OnActiveStateChanged));
}

void PauseButton::OnClick()
{
    PersistentAppManager::Instance()->Pause();
    // Runs even when Pause() refused. When it was accepted, the button is already hidden here, as
    // the event is raised inside Pause().
    PlayOneShotEffect(kClickSound);
}

void PauseButton::OnPauseChanged(bool paused)
{
    gameObject()->SetActive(!paused);
}

void PauseButton::OnActiveStateChanged(bool active)
{
    // A button without a sprite works until the allowed state changes, and then throws here.
    if (m_Sprite == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    m_Sprite->SetColor(active ? kAllowedColor : kBlockedColor);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::PauseButton, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "PauseButton")
{
    c.Method("Awake", &Game::Core::PauseButton::Awake);
    c.Method("OnEnable", &Game::Core::PauseButton::OnEnable);
    c.Method("OnDisable", &Game::Core::PauseButton::OnDisable);
    c.Method("Start", &Game::Core::PauseButton::Start);
    c.Method("OnDestroy", &Game::Core::PauseButton::OnDestroy);
}
