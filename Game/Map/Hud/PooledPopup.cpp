/*
 * Both buttons' clicks lead to Close, which hands the object back to the pool. The subscriptions
 * last only while the component is enabled: OnEnable adds them and keeps their ids, OnDisable
 * removes them by those ids, so each reuse from the pool starts with one subscription per button.
 */
#include "Game/Map/Hud/PooledPopup.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
namespace
{
// The button's click holds the pop-up by a plain pointer: the pop-up removes it when it
// is disabled, before it can go.
int SubscribeClose(const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& button, PooledPopup* popup)
{
    // A missing button gives -1, an id that UnsubscribeClose skips.
    return button != nullptr ? button->Item().OnClick.Add([popup] { popup->Close(); }) : -1;
}

void UnsubscribeClose(const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& button, int& id)
{
    if (button != nullptr && id >= 0)
        button->Item().OnClick.Remove(id);
    // Forgetting the id keeps a second disable from removing a subscription it no longer holds.
    id = -1;
}
} // namespace

void PooledPopup::OnEnable()
{
    m_FirstSubscription = SubscribeClose(FirstButton, this);
    m_SecondSubscription = SubscribeClose(SecondButton, this);
}

void PooledPopup::OnDisable()
{
    UnsubscribeClose(FirstButton, m_FirstSubscription);
    UnsubscribeClose(SecondButton, m_SecondSubscription);
}

void PooledPopup::Close()
{
    Game::Core::ObjectPool::Release(gameObject(), false);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::PooledPopup, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "PooledPopup")
{
    using Game::Map::PooledPopup;
    c.Field("FirstButton", &PooledPopup::FirstButton);
    c.Field("SecondButton", &PooledPopup::SecondButton);
    c.Method("OnEnable", &PooledPopup::OnEnable);
    c.Method("OnDisable", &PooledPopup::OnDisable);
    c.Method("Close", &PooledPopup::Close);
}
