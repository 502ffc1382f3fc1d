/*
 * Turns a button's click event into a polled wait: construction hooks a flag to the click, and the
 * poll that finds the flag set or the button gone unhooks it and ends the wait.
 */
#include "Game/Toolkits/Sprite2D/ClickWait.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Sprite2DToolkit
{
void ClickWait::ctor(ScriptRuntime::Ref<UIItemComponent> button)
{
    m_Button = std::move(button);
    m_Clicked = std::make_shared<bool>(false);
    // Without a button the alive token stays null, which keepWaiting takes as a button that is
    // gone.
    if (m_Button == nullptr)
        return;
    Sprite2D::UIItem& item = m_Button->Item();
    m_ButtonAlive = item.AliveToken();
    m_Handler = item.OnClick.Add([clicked = m_Clicked] { *clicked = true; });
}

void ClickWait::StopListening()
{
    // The token is checked before m_Item is followed; the -1 set below makes a repeated call do
    // nothing.
    if (m_Handler >= 0 && m_ButtonAlive != nullptr && *m_ButtonAlive)
        m_Button->m_Item->OnClick.Remove(m_Handler);
    m_Handler = -1;
}

bool ClickWait::keepWaiting()
{
    const bool buttonGone = m_ButtonAlive == nullptr || !*m_ButtonAlive;
    if (!buttonGone && !*m_Clicked)
        return true;
    StopListening();
    return false;
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ClickWait, NuvroEngine::CustomYieldInstruction, "Game.Toolkits.dll", "Sprite2DToolkit", "ClickWait")
{
    using Sprite2DToolkit::ClickWait;
    c.Field("button", &ClickWait::m_Button, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &ClickWait::ctor);
    c.Method("get_keepWaiting", &ClickWait::keepWaiting).Virtual();
}
