#pragma once
// A pooled pop-up that either of its two buttons sends back to the object pool.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}

namespace Game::Map
{
class PooledPopup : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    // Returns the pop-up's object to the pool (its extras kept).
    void Close();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> FirstButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> SecondButton;

private:
    int m_FirstSubscription = -1;
    int m_SecondSubscription = -1;
};
} // namespace Game::Map
